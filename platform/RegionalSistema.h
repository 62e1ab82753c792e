#pragma once

#include "ConfiguracionRegional.h"

class QLocale;

// Maps a Qt locale onto the regional settings; a one-character setting that the locale gives
// as longer than one character keeps its default.
ConfiguracionRegional configuracionDesdeLocale(const QLocale& locale);

// The system's regional settings (QLocale::system()).
ConfiguracionRegional configuracionDelSistema();
