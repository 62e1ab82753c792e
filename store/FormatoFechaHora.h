#pragma once

#include <string>

// The date of a date-time value in the regional short date format. Throws EConvertError
// ("'<valor>' no es una fecha válida") for NAN, INF or a date outside the years 1 to 9999.
std::string fechaATexto(double fechaHora);

// Reads the date text form back: the date that the text gives in the regional short date
// format, as a date-time value (a whole number of days). Numbers have at most two digits, or
// four for a year written with three or more letters; a year of one or two digits is taken in
// the century that puts it nearest to the year of `hoy` (a date-time value), a tie going to
// the earlier one, and a format without a year takes `hoy`'s. Month and day names are
// compared without regard to case; a day name is only checked to be one. Blanks around the
// text are ignored. Throws EConvertError ("'<texto>' no es una fecha válida") when the text
// does not follow the format or names no day of the calendar (1 January 1 to 31 December 9999).
double textoAFecha(const std::string& texto, double hoy);

// The time of day of a date-time value in the time-of-day text form of the regional settings
// (milliseconds dropped). Throws EConvertError ("'NAN' no es una hora válida") for NAN or INF.
std::string horaATexto(double fechaHora);

// Reads the time-of-day text form: a time of day (whole part 0). Throws EConvertError
// ("'<texto>' no es una hora válida") when the text does not conform.
double textoAHora(const std::string& texto);
