#include "BandejaSistema.h"

#include <QSystemTrayIcon>

namespace {
std::optional<bool>& sustituto() {
    static std::optional<bool> valor;
    return valor;
}
}  // namespace

bool bandejaDisponible() {
    if (sustituto()) return *sustituto();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void sustituirBandejaDisponible(std::optional<bool> disponible) { sustituto() = disponible; }
