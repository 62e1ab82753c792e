/*
 * Asks the desktop afresh on each call, through Qt or the session bus, unless serviciosSimulados()
 * holds an answer to that particular question.
 */
#include "BandejaSistema.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>

#include "Entorno.h"

bool bandejaDisponible() {
    if (const auto* s = serviciosSimulados(); s && s->bandejaDisponible) return *s->bandejaDisponible;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool anfitrionStatusNotifier() {
    if (const auto* s = serviciosSimulados(); s && s->anfitrionStatusNotifier) return *s->anfitrionStatusNotifier;
    const QDBusConnection sesion = QDBusConnection::sessionBus();
    // Without a session bus there is nobody to ask, which counts as no host.
    if (!sesion.isConnected() || !sesion.interface()) return false;
    return sesion.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}
