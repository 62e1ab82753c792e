#include "Regional.h"

namespace {
ConfiguracionRegional& enVigor() {
    static ConfiguracionRegional configuracion;
    return configuracion;
}
}

const ConfiguracionRegional& configuracionRegional() { return enVigor(); }

void instalarConfiguracionRegional(const ConfiguracionRegional& configuracion) { enVigor() = configuracion; }
