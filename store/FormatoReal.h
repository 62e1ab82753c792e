#pragma once

#include <string>

// The floating-point text form: general format with at most 15 significant digits, the
// regional decimal separator, no thousands separator; fixed notation for magnitudes from
// 0.0001 up to 1E15, scientific otherwise ("5E-5", "1E15"); "NAN", "INF", "-INF".
std::string realATexto(double valor);

// The same form for a value held with a 64-bit significand, formatted without first being
// rounded to a double (the report's amount, the meter's sum).
std::string extendidoATexto(long double valor);

// Reads the floating-point text form with the regional decimal separator. Throws
// EConvertError ("'<texto>' no es un valor de coma flotante válido") when the text does not
// conform, and EOverflow ("Desbordamiento de coma flotante") when it conforms but lies
// beyond the range of a double.
double textoAReal(const std::string& texto);

// Reads a number stored in the settings file, which copies of the program under other regional
// settings may have written: as textoAReal, except that a text holding only one of "." and ","
// takes that one as its decimal separator ("2.5" and "2,5" both read as 2.5, whatever the
// regional separator). Throws as textoAReal.
double textoARealGuardado(const std::string& texto);
