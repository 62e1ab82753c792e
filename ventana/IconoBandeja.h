#pragma once

#include <QObject>

class QIcon;

// The window's icon in the desktop's notification area, whichever kind of area that is: a
// panel that docks the icon's own window (XEmbed, through QSystemTrayIcon), or a
// StatusNotifier host that draws what an item describes over D-Bus (ElementoNotificador.h).
// Made hidden; nothing of it throws. The window picks the kind (IconoAcoplado.h for the other).
class IconoBandeja : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Puts the icon in the notification area with `imagen`, or changes its image where it is
    // there already: one icon either way.
    virtual void mostrar(const QIcon& imagen) = 0;
    // Takes it out of the notification area; nothing when it is not there.
    virtual void ocultar() = 0;
    // Whether it is in the notification area (as far as the window asked).
    virtual bool visible() const = 0;
    // The tip: its first line is the title, the lines after it the text below.
    virtual void ponerPista(const QString& pista) = 0;

signals:
    // The user asks for the window: a double-click on a docked icon, the host's activation
    // (a click) of a StatusNotifier item.
    void ventanaPedida();
    // The user asks for the menu: a right click on a docked icon, the host's request for the
    // item's context menu.
    void menuPedido();
    // A StatusNotifier host is about to draw the icon's menu itself, inside its call: the
    // menu's items may be brought up to date now. (A docked icon's menu is the QMenu itself,
    // which says so with aboutToShow.)
    void menuPorAbrirse();
};
