#include "ListaProgramas.h"

void leerListaProgramas(const std::string&, const std::function<void(const std::string&)>&) {}
