#pragma once

#include <string>

// The date of a date-time value in the regional short date format.
std::string fechaATexto(double fechaHora);

// The time of day of a date-time value in the time-of-day text form of the regional settings
// (milliseconds dropped).
std::string horaATexto(double fechaHora);

// Reads the time-of-day text form: a time of day (whole part 0). Throws EConvertError
// ("'<texto>' no es una hora válida") when the text does not conform.
double textoAHora(const std::string& texto);
