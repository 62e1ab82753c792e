#pragma once

#include <string>

// The date of a date-time value in the regional short date format. Throws EConvertError
// ("'<valor>' no es una fecha válida") for NAN, INF or a date outside the years 1 to 9999.
std::string fechaATexto(double fechaHora);

// The time of day of a date-time value in the time-of-day text form of the regional settings
// (milliseconds dropped). Throws EConvertError ("'NAN' no es una hora válida") for NAN or INF.
std::string horaATexto(double fechaHora);

// Reads the time-of-day text form: a time of day (whole part 0). Throws EConvertError
// ("'<texto>' no es una hora válida") when the text does not conform.
double textoAHora(const std::string& texto);
