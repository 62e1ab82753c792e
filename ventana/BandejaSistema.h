#pragma once

// Whether the desktop has a notification area that can hold the application's icon. Asked at
// each use, since a panel may come and go while the application runs; a test may stand in for
// the answer (Entorno.h). Throws nothing.
bool bandejaDisponible();

// Whether the notification area is a StatusNotifier host, which shows the icons of the D-Bus
// session bus's StatusNotifierWatcher (org.kde.StatusNotifierWatcher) rather than windows
// docked into a panel. Such a host reports a click on the icon but no double-click. Asked at
// each use; false without a session bus; a test may stand in for the answer (Entorno.h).
// Throws nothing.
bool anfitrionStatusNotifier();
