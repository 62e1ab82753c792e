#pragma once

#include <functional>
#include <string>

// Scans the header lines of the settings file at `ruta` and hands each name to `anadir`, in
// file order: a line of at least three characters that begins with "[" gives its characters
// from the second to the next-to-last. A missing file (or a folder of that name) gives no
// names. Throws EInOutError when the file cannot be opened or read; names handed over before
// the failure stay handed over.
void leerListaProgramas(const std::string& ruta, const std::function<void(const std::string&)>& anadir);
