#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "ArchivoTexto.h"

// The year files: the sessions of closed months live beside the settings file, one file per
// year, named after it ("velora.INI" -> "velora-2025.INI"), so that a click reads and rewrites
// only the current month's. They are INI text as the settings file is, read and written by the
// same engine, with one section per program that holds only session keys.

// The year file of `anio` beside the settings file `rutaIni`: its name less a final ".INI"
// (any letter case), "-", the year in four digits, ".INI" ("/d/velora.INI", 2025 ->
// "/d/velora-2025.INI"; "/d/horas" -> "/d/horas-2025.INI").
std::string rutaArchivoAnual(const std::string& rutaIni, int anio);

// The years whose files lie beside the settings file `rutaIni` (names as rutaArchivoAnual gives
// them, years 1 to 9999), in ascending order; none when the folder cannot be listed (the reads
// of each file then say what fails).
std::vector<int> aniosConArchivo(const std::string& rutaIni);

// Throws EArchivoRechazado when the year file `ruta`, of status `estado` (fstat, links
// followed), is not to be used, as the settings file is not: another user's file in a folder
// that others may write, or, beside the per-user settings file, one that rechazoArchivoDelUsuario
// refuses. The message names it and says that nothing was read from it or changed.
void comprobarArchivoAnual(const std::string& ruta, const struct stat& estado);

// The year file `ruta` opened for reading as the settings file is (ArchivoBloqueado::abrirParaLeer:
// links, kind and size), then comprobarArchivoAnual; std::nullopt when there is none. Throws as
// those, every message naming the file.
std::optional<ArchivoBloqueado> abrirArchivoAnual(const std::string& ruta);
