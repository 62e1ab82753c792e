#pragma once

#include <QString>

// Whether `ruta` (a folder or a file, which need not exist: its nearest existing folder is
// asked) lies on one of the kernel's own file systems, whose files are not files to save into
// or to list: processes (/proc), devices and kernel objects (/sys), the device folder (/dev)
// and the like. Decided by the file system's type as the kernel reports it, not by the path's
// name, so a link to such a folder or another mount of it is one too. Throws nothing; a path
// that cannot be examined at all answers false.
bool enSistemaDeArchivosDelNucleo(const QString& ruta);
