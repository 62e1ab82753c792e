#pragma once

#include <string>
#include <vector>

#include "Sesiones.h"

// The forms in which the history is shown and exported. The columns are the same in all of
// them: programa, inicio, fin, minutos, precio_hora, importe.

// The amount in whole cents, rounded half away from zero (53.255 -> 5326).
long long centimos(double importe);

// The amount to the cent with "." ("53.20"), or with the regional decimal mark ("53,20").
std::string importeSinRegion(double importe);
std::string importeRegional(double importe);

// A span of minutes as hours and minutes, "1:30" (rounded to the minute).
std::string duracionHorasMinutos(double minutos);

// RFC 4180 CSV, UTF-8, CRLF line ends, with a header row: "inicio" and "fin" in ISO 8601 local
// time with the offset, numbers with "." whatever the regional settings, the amount to the
// cent.
std::string sesionesEnCsv(const std::vector<Sesion>& sesiones);

// A JSON array of objects with the same keys, numbers as JSON numbers.
std::string sesionesEnJson(const std::vector<Sesion>& sesiones);

// An aligned text table in the regional forms (date, times, amounts): Programa, Fecha, Inicio,
// Fin, Duración, Precio hora, Importe; then the total of each program and the overall total.
std::string sesionesEnTexto(const std::vector<Sesion>& sesiones);

// The local date-time value of an instant as the session lived it (its stored offset).
double fechaHoraDeSesion(std::int64_t instante, int desfase);
