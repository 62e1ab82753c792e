#pragma once

#include <string>
#include <string_view>

// The messages of a failed access to a file, in Spanish: the cause, worded after the system's
// error code (mensajeErrorES, ArchivoTexto.h), then what it stopped, naming the file or its
// folder. What the failure left as it was is said by the caller, which knows what it was doing
// (the window's error box, the command line).

// The step of an access that failed.
enum class PasoES {
    leer,              // opening the file to read it, or reading it
    bloquear,          // taking its lock
    escribir,          // writing the file itself (its permission, its disk)
    escribirEnCarpeta  // making a new file in its folder, or renaming one over it
};

// A path as a message quotes it: between « and », written as textoVisible writes it, so that the
// message is valid UTF-8 and no control character of the path reaches a terminal.
std::string rutaCitada(std::string_view ruta);

// Why the step `paso` of an access to the file `ruta` failed with the system error `codigo`:
//   "Permiso denegado: no se puede leer el archivo «/x/velora.INI»"
//   "Otro programa tiene bloqueado el archivo «/x/velora.INI» y no lo ha soltado en 5 segundos"
//     (EWOULDBLOCK while taking the lock)
//   "No queda espacio en el disco: no se puede escribir el archivo «/x/velora.INI»"
//   "Permiso denegado: el archivo «/x/velora.INI» no admite escritura"
//   "Permiso denegado: la carpeta «/x» no admite escritura" (escribirEnCarpeta)
std::string mensajeFalloArchivo(int codigo, PasoES paso, std::string_view ruta);

// A path as a shell reads it back, for the commands that a message gives: in single quotes; or,
// when it holds a character that a message shows escaped (TextoVisible.h), in bash's $'...'
// with those bytes written \xHH, so that the command stays exact and the message valid UTF-8:
// $'/tmp/d\xff\x1b[2J'.
std::string entreComillas(const std::string& ruta);
