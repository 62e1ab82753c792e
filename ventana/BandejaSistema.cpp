/*
 * Answers two questions about the desktop's notification area, taking a simulated answer first
 * where one is set and asking the system otherwise.
 */
#include "BandejaSistema.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>

#include "EntornoVentana.h"

bool bandejaDisponible() {
    if (const auto* s = serviciosVentanaSimulados(); s && s->bandejaDisponible) return *s->bandejaDisponible;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool anfitrionStatusNotifier() {
    if (const auto* s = serviciosVentanaSimulados(); s && s->anfitrionStatusNotifier) return *s->anfitrionStatusNotifier;
    const QDBusConnection sesion = QDBusConnection::sessionBus();
    if (!sesion.isConnected() || !sesion.interface()) return false;
    // A failed D-Bus call yields a default false here, so it counts as no watcher.
    return sesion.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}
