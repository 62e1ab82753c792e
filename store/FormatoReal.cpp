#include "FormatoReal.h"

#include "Errores.h"

std::string realATexto(double) { return {}; }
std::string extendidoATexto(long double) { return {}; }
double textoAReal(const std::string& texto) { throw EConvertError("'" + texto + "' no es un valor de coma flotante válido"); }
