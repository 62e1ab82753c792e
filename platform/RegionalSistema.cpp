#include "RegionalSistema.h"

#include <QLocale>

ConfiguracionRegional configuracionDesdeLocale(const QLocale&) { return {}; }

ConfiguracionRegional configuracionDelSistema() { return configuracionDesdeLocale(QLocale::system()); }
