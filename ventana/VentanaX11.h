#pragma once

#include <QString>

class QWidget;

// What the window manager is told about the window beyond what Qt tells it, on X11 only;
// elsewhere it does nothing. The window must have its native window (from its showEvent on).
//
// - The window's functions in _MOTIF_WM_HINTS: move, minimise and close, but neither resize
//   nor maximise, and no resize handles; a window manager then offers neither for it.
// - Its icon name, _NET_WM_ICON_NAME and WM_ICON_NAME, by which taskbars name it.
//
// Qt writes its own functions when it makes the native window and when the window's flags
// change, and makes a new native window, without the icon name, at the first show after the
// stay-on-top hint changed: call this after each.
void avisarAlGestorDeVentanas(QWidget* ventana, const QString& nombreIcono);
