#include "FormatoFechaHora.h"

#include "Errores.h"

std::string fechaATexto(double) { return {}; }
std::string horaATexto(double) { return {}; }
double textoAHora(const std::string& texto) { throw EConvertError("'" + texto + "' no es una hora válida"); }
