#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ArchivoIni.h"
#include "Sesiones.h"

// Closed months' sessions in the year files (ArchivosAnuales.h). A write of the settings file
// that finds sessions starting in a month before the present one (the month of the start as the
// session lived it, by its stored offset: the date that its value spells) moves them to the file
// of that year, under the settings file's lock, so that clicks, which read only the settings file,
// cost what the present month costs. "Minutos" stays the all-time total in the settings file.
// The readers of a period read the year files that it reaches; a session found both in the
// settings file and in a year file (a move cut short) counts once.

// The move that a write of the settings file `rutaIni`, whose text is `texto`, makes along
// (modificarSeccionArchivoIni): the sessions of the first section of each name that start in a
// closed month, each to the file of its year, every line of such a key leaving the settings file.
// A line that does not read as a session stays where it is, and so does a key of `seccion` that
// `cambios` (the write's own) change or remove. The present month is the local clock's
// (ahoraFechaHora).
std::vector<TrasladoIni> trasladoDeMesesCerrados(const std::string& rutaIni, std::string_view texto,
                                                 const std::string& seccion, const std::vector<CambioIni>& cambios);

// The years of the files beside `rutaIni` that hold sessions of `periodo` (every file for a
// period with an open end on that side).
std::vector<int> aniosDelPeriodo(const std::string& rutaIni, const Periodo& periodo);

// Whether a read of the year files that `leido` reaches (aniosDelPeriodo) holds every session of
// `pedido` too: a view that changes its period reads again only when it does not.
bool alcanceCubre(const Periodo& leido, const Periodo& pedido);

// The session key lines of the year files of `anios` beside `rutaIni`, by program: one entry per
// name (the first section of each name in each file, names compared as the settings file compares
// them), in the order first met, files read in the order given. Throws as abrirArchivoAnual and
// ArchivoBloqueado::leer, the message naming the file that failed.
std::vector<SeccionIni> leerSesionesAnuales(const std::string& rutaIni, const std::vector<int>& anios);

// The same for one program.
std::vector<ClaveIni> leerSesionesAnualesDe(const std::string& rutaIni, const std::vector<int>& anios,
                                            const std::string& programa);

// A session removed from a year file is taken out of two files: first the settings file, which
// loses its minutes from "Minutos" (and its line, if the session is there too) and gains a mark
// in the program's section, "Quitada <instante>=<año>", then the year file without it. Readers
// pass over a year file's session whose key is marked, so that a kill between the two leaves
// totals and sessions in step; a later write drops the mark once that year file no longer holds
// the key (trasladoDeMesesCerrados), removing it there first if it still does.
inline constexpr char kPrefijoQuitada[] = "Quitada ";
std::string claveQuitada(std::int64_t instante);
std::optional<std::int64_t> instanteDeClaveQuitada(std::string_view clave);

// Appends to a program's keys in the settings file (`claves`, its marks among them) the lines of
// its year files (`anuales`) whose key is not marked; sesionesDe then reads a key found in both
// once, from the settings file.
void anadirSesionesAnuales(std::vector<ClaveIni>& claves, std::vector<ClaveIni>&& anuales);
// The same for a reader of the sessions as their lines come: the lines of `anuales` whose key the
// program's keys in the settings file (`claves`, its marks among them) do not mark go to
// `lector`, after the settings file's own.
void anadirSesionesAnuales(SesionesDeSeccion& lector, const std::vector<ClaveIni>& claves,
                           const std::vector<ClaveIni>& anuales);

// The year files beside `rutaIni` that may hold a session sharing time with the span from `desde`
// to `hasta` (ms since 1970 UTC), or starting at either: the years of both ends and the one
// before (a session begun in December and still running in January).
std::vector<int> aniosDelTramo(const std::string& rutaIni, std::int64_t desde, std::int64_t hasta);
