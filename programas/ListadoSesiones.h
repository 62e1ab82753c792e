#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FormatoSalida.h"
#include "OperacionesPrograma.h"

// The sessions that `velora sesiones` lists: those of every program, or of one, that start in a
// period.

// Every program's sessions that start in `periodo` (or the named program's: the first section of
// that name), programs in the file's order and each one's sessions by their start (file order
// among equal starts), put in `sesiones`, from the history (recorrerHistorial). A name with no
// record is answered, with no sessions; so is a damaged session line among the programs listed
// (mensajeSesionDanada), which bills nothing until it is mended. Throws as leerHistorial.
Respuesta sesionesDelPeriodo(const std::optional<std::string>& nombre, const Periodo& periodo,
                             std::vector<Sesion>& sesiones);

// The same sessions in `formato`, one of the forms for scripts, put in `salida`: the text that
// sesionesEnFormato writes of them. Answers and throws as sesionesDelPeriodo.
Respuesta sesionesDelPeriodoEnFormato(const std::optional<std::string>& nombre, const Periodo& periodo,
                                      FormatoSalida formato, std::string& salida);
