#pragma once

#include "ConfiguracionRegional.h"

// The regional settings in force for every text form. Until instalarConfiguracionRegional is
// called they are ConfiguracionRegional's defaults; the store never reads the locale itself. A
// test's stand-in settings (Entorno.h) take their place while they are set.
const ConfiguracionRegional& configuracionRegional();
void instalarConfiguracionRegional(const ConfiguracionRegional& configuracion);
