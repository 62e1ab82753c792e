#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "FormatoSalida.h"
#include "Sesiones.h"

// The forms in which the history is shown and exported. The columns are the same in all of
// them: programa, inicio, fin, minutos, precio_hora, importe.

// What follows a deleted program's name where a list shows it with the others (`velora lista`,
// the history's program list).
inline constexpr char kMarcaEliminado[] = " (eliminado)";

// An amount's whole cents, rounded half away from zero as std::llround rounds, for an amount
// whose cents a long long holds.
long long centimos(double importe);

// The amount to the cent with "." ("53.20"), or with the regional decimal mark ("53,20"). An
// amount beyond the cents that a long long holds is written as its shortest text ("1e+300"), one
// that is not finite as the empty text.
std::string importeSinRegion(double importe);
std::string importeRegional(double importe);

// A span of minutes as hours and minutes, "1:30" (rounded to the minute). Minutes beyond what a
// long long holds are written as the hours' shortest text, and those that are not finite as the
// empty text.
std::string duracionHorasMinutos(double minutos);

// The sessions in one of the forms for scripts (FormatoSalida.h), with the columns programa,
// inicio and fin (ISO 8601 local time with the offset in force at each), minutos, precio_hora
// and importe (to the cent, centimosDe). Minutes are exact, or with `paraPersonas` (a file that
// the window exports) as people read them (minutosParaPersonas).
std::string sesionesEnFormato(const std::vector<Sesion>& sesiones, FormatoSalida formato, bool paraPersonas = false);
// The same written to `salida` a megabyte at a time: a listing many times the file's size (a
// long name on each row) is never held whole.
void sesionesEnFormato(const std::vector<Sesion>& sesiones, FormatoSalida formato, std::ostream& salida);

// The sessions as a file for a spreadsheet of the regional settings in force: where the decimal
// mark is ",", fields separated by ";" and numbers with "," (as a spreadsheet of such a locale
// reads a CSV), else the CSV form with minutes as people read them.
std::string sesionesParaHojaDeCalculo(const std::vector<Sesion>& sesiones);

// An aligned text table in the regional forms (date, times, amounts): Programa, Fecha, Inicio,
// Fin, Duración, Precio hora, Importe; then the total of each program and the overall total.
// For a terminal: the names' control characters are escaped (TextoVisible.h).
std::string sesionesEnTexto(const std::vector<Sesion>& sesiones);
void sesionesEnTexto(const std::vector<Sesion>& sesiones, std::ostream& salida);

// The local date-time value of an instant as the session lived it (its stored offset).
double fechaHoraDeSesion(std::int64_t instante, int desfase);
