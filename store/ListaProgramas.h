#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ArchivoTexto.h"

// Hands each header line's name of a settings file's text to `anadir`, in file order: a line
// of at least three characters that begins with "[" gives its characters from the second to
// the next-to-last. Lines end as LineasTexto.h says (CRLF, LF or a lone CR); a Ctrl-Z where a
// line begins ends the text. A UTF-8 byte-order mark at the start is no part of the
// first line. Names are handed over in UTF-8: a line that is not valid UTF-8 is in
// Windows-1252 (a byte a character), as the INI engine reads it.
void listarProgramas(std::string_view texto, const std::function<void(const std::string&)>& anadir);

// listarProgramas over the settings file at `ruta`, read under a shared lock, and then, when
// given, `conTexto` over the same text: one read serves the list and a second look at the file
// (the running programs, say). Either function may be empty. A missing file (or a folder of that
// name) gives no names and no call of `conTexto`. Throws EInOutError when the file cannot be
// opened or read (EArchivoBloqueado, "Otro programa tiene bloqueado el archivo…", when another
// process holds its lock past the wait); the names of the whole lines read before a failed read are handed over first.
void leerListaProgramas(const std::string& ruta, const std::function<void(const std::string&)>& anadir,
                        const std::function<void(std::string_view)>& conTexto = {});

// The same over `archivo`, already open and locked for reading (std::nullopt: no file), as
// abrirArchivoIniEnUso gives the settings file in use.
void leerListaProgramas(std::optional<ArchivoBloqueado> archivo, const std::function<void(const std::string&)>& anadir,
                        const std::function<void(std::string_view)>& conTexto = {});
