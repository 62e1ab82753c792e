/*
 * Keeps one process-wide set of regional settings, handed out by reference unless the simulated
 * services carry a set of their own.
 */
#include "Regional.h"

#include "Entorno.h"

namespace {
ConfiguracionRegional& enVigor() {
    static ConfiguracionRegional configuracion;
    return configuracion;
}
}

const ConfiguracionRegional& configuracionRegional() {
    if (const auto* s = serviciosSimulados(); s && s->regional) return *s->regional;
    return enVigor();
}

void instalarConfiguracionRegional(const ConfiguracionRegional& configuracion) { enVigor() = configuracion; }
