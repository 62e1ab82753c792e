#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// A file refused because another user may have put it in its place or may replace it; what()
// says why in Spanish, naming the folder at fault ("la carpeta /tmp admite archivos de cualquier
// usuario y el archivo es de otro (uid 1001)").
class EArchivoAjeno : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens the regular file at `ruta` for reading (close-on-exec) when no user but this one (by its
// effective id) and root can have put it there or can replace it: the file and every folder that
// holds it, up to the root, belong to this user or to root, and none takes anyone else's writes
// (group or others, access lists included, which show in the group bits), save a folder with the
// sticky bit such as /tmp, where only an entry's owner may rename or delete it. A symbolic link at
// `ruta` is refused, not followed. The checks are made on the opened file and on the folders
// that really hold it, walked up by "..", so neither a link along the path nor a rename made
// after the open can pass off another file; load the file through its descriptor
// ("/proc/self/fd/N") to use the one checked.
// Returns the descriptor, which the caller closes, or std::nullopt when there is no file at
// `ruta` (or no folder on the way to it). Throws EArchivoAjeno when the file is refused, and
// std::system_error with the errno when an open or a status fails otherwise (EACCES...).
std::optional<int> abrirArchivoDeConfianza(const std::string& ruta);
