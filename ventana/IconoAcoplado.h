#pragma once

#include "IconoBandeja.h"

class QMenu;

// The icon as a QSystemTrayIcon that a panel docks (XEmbed): a double-click asks for the
// window, a right click for `menu`, which the icon shows itself. Hidden, a child of `padre`.
IconoBandeja* crearIconoAcoplado(QMenu* menu, QObject* padre);
