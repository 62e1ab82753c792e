#include "BandejaSistema.h"

#include <QSystemTrayIcon>

#include "Entorno.h"

bool bandejaDisponible() {
    if (const auto* s = serviciosSimulados(); s && s->bandejaDisponible) return *s->bandejaDisponible;
    return QSystemTrayIcon::isSystemTrayAvailable();
}
