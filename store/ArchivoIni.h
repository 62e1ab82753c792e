#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IniTexto.h"

// One locked read of the file at `ruta`: the value of `clave` in `seccion` as it reads back
// (one pair of enclosing quotes removed, cut to 2,047 characters), or std::nullopt when the
// file, the section or the key is missing. Never creates the file. Throws EInOutError (worded
// after the system's error code) when the file exists but cannot be opened or read, and
// EArchivoRechazado for a link of another user's, a file too large or one that never ends
// (ArchivoTexto.h).
std::optional<std::string> leerValorArchivoIni(const std::string& ruta, const std::string& seccion,
                                               const std::string& clave);

// One locked, atomic read-modify-write of the file at `ruta`. Throws EIniFileException when it
// cannot be written, its message the cause and the file or folder that refused it (see
// mensajeFalloArchivo: "No queda espacio en el disco: no se puede escribir el archivo «<ruta>»",
// "Permiso denegado: la carpeta «…» no admite escritura", "Otro programa tiene bloqueado el
// archivo «<ruta>»…"); the old file then stays whole. A section, key or value that cannot be
// stored (see motivoRechazoIni, and a character that a Windows-1252 file lacks) is refused the
// same way, the reason first ("Un valor no puede contener saltos de línea: no se escribe en el
// archivo «<ruta>»"), nothing written.
// A file that the store will not use throws EArchivoRechazado as leerValorArchivoIni does, and
// so do a lock file that others could hold (CerrojoIni), another user's file in a folder that
// others may write (otrosEscribenEnCarpeta), another user's file in a folder with the sticky bit
// where this user cannot put a new file in its place, and a per-user file that
// rechazoArchivoDelUsuario refuses. A missing per-user file (rutaIniPorUsuario) is made mode
// 0600, its missing folders 0700.
void escribirValorArchivoIni(const std::string& ruta, const std::string& seccion, const std::string& clave,
                             const std::string& valor);

// One locked read of the file at `ruta`: every key line of the first section named `seccion`,
// as leerSeccionIni gives them, or std::nullopt when the file or the section is missing. Throws
// as leerValorArchivoIni.
std::optional<std::vector<ClaveIni>> leerSeccionArchivoIni(const std::string& ruta, const std::string& seccion);

// One read-decide-write of a section under the writers' lock (CerrojoIni): `decidir` gets the
// section's keys, its own to keep (std::nullopt when the file or the section is missing), and
// answers the values to store; they are written in one atomic replace of the file (a new file
// with an unpredictable name beside it, renamed over it), as escribirValorArchivoIni writes one.
// The text is searched for the section once, for the read and the write alike. An empty answer
// writes nothing and needs no write access: a user who cannot open the lock file reads without
// it. A second process's access waits for the lock and then sees the new file. `decidir` may be called once more, under the lock, when
// the file is missing at first; what it throws passes on with nothing written. It must not
// access the settings file itself. Throws EInOutError when the file exists but cannot be opened
// or read, and EIniFileException (worded as for escribirValorArchivoIni) when it cannot be
// locked or written, the old file then staying whole; EArchivoRechazado as
// escribirValorArchivoIni.
// With `quiere`, `decidir` gets only the key lines that it takes (SeccionBuscadaIni::claves).
void modificarSeccionArchivoIni(const std::string& ruta, const std::string& seccion,
                                const std::function<std::vector<CambioIni>(std::optional<std::vector<ClaveIni>>)>& decidir,
                                const std::function<bool(std::string_view)>& quiere = {});
