#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormatoSalida.h"
#include "OperacionesPrograma.h"

// The sessions that `velora sesiones` lists: those of every program, or of one, that start in a
// period.

// Every program's sessions that start in `periodo` (or the named program's: the first section of
// that name), programs in the file's order and each one's sessions by their start (file order
// among equal starts), put in `sesiones`, from leerHistorial. A name with no record is answered,
// with no sessions. Throws as leerHistorial.
Respuesta sesionesDelPeriodo(const std::optional<std::string>& nombre, const Periodo& periodo,
                             std::vector<Sesion>& sesiones);

// The same sessions in `formato`, one of the forms for scripts, put in `salida`: the text that
// sesionesEnFormato writes of them, from one locked read of the settings file. The rows are
// written straight from the file's text (sesionesDeTextoEnFormato), or, with
// ViasRapidas::listadoDirecto off, through sesionesDelPeriodo. Answers and throws as
// sesionesDelPeriodo.
Respuesta sesionesDelPeriodoEnFormato(const std::optional<std::string>& nombre, const Periodo& periodo,
                                      FormatoSalida formato, std::string& salida);

// The text that sesionesDelPeriodoEnFormato writes for the settings file's text `texto`, read in
// one pass: each section's session lines, and nothing built for its other keys. std::nullopt
// when `nombre` names no section.
std::optional<std::string> sesionesDeTextoEnFormato(std::string_view texto, const std::optional<std::string>& nombre,
                                                    const Periodo& periodo, FormatoSalida formato);
