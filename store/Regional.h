#pragma once

#include "ConfiguracionRegional.h"

// The regional settings in force for every text form. Until instalarConfiguracionRegional is
// called they are ConfiguracionRegional's defaults; the store never reads the locale itself.
const ConfiguracionRegional& configuracionRegional();
void instalarConfiguracionRegional(const ConfiguracionRegional& configuracion);
