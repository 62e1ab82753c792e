#pragma once

#include <functional>
#include <string>

// Scans the header lines of the settings file at `ruta` and hands each name to `anadir`, in
// file order: a line of at least three characters that begins with "[" gives its characters
// from the second to the next-to-last. A UTF-8 byte-order mark at the start of the file is no
// part of its first line. Names are handed over in UTF-8: a file that is not valid UTF-8 is in
// Windows-1252 (a byte a character), read through that code page as the INI engine reads it.
// A missing file (or a folder of that name) gives no names. Throws EInOutError when the file
// cannot be opened or read; names handed over before the failure stay handed over, and names
// held back until the file's encoding was known are handed over first, as UTF-8 unless the
// bytes read so far already ruled it out.
void leerListaProgramas(const std::string& ruta, const std::function<void(const std::string&)>& anadir);
