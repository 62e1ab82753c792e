#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QString>

#include "IconoBandeja.h"

class MenuExportado;
class QMenu;
class QDBusArgument;

// An image as the StatusNotifier interface carries it: (iiay), width, height and the pixels
// as ARGB32 in network byte order.
struct ImagenSni {
    int ancho = 0;
    int alto = 0;
    QByteArray pixeles;
};
using ImagenesSni = QList<ImagenSni>;
// The tooltip: (sa(iiay)ss), an icon by name and by images, a title and a text.
struct PistaSni {
    QString nombreIcono;
    ImagenesSni imagenes;
    QString titulo;
    QString texto;
};
Q_DECLARE_METATYPE(ImagenSni)
Q_DECLARE_METATYPE(PistaSni)

// The icon as a StatusNotifier item of our own on the session bus: the service
// org.kde.StatusNotifierItem-<pid>-<n> with the object /StatusNotifierItem
// (org.kde.StatusNotifierItem) and the icon's menu at /MenuBar (MenuExportado.h), announced to
// the StatusNotifierWatcher when shown, and again whenever a watcher comes to the bus while it
// is; hiding it takes the service off the bus, which the watcher reports to its hosts. Qt's
// own item would put the whole tip into the tooltip's title; here the first line is the title
// and the running programs are the text. The host's activation (a click) asks for the window
// and its context-menu request for the menu; the middle click and the wheel do nothing.
// Without a session bus it is made all the same, and shows nowhere.
class ElementoNotificador : public IconoBandeja {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ categoria)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ titulo)
    Q_PROPERTY(QString Status READ estado)
    Q_PROPERTY(QString IconName READ nombreIcono)
    Q_PROPERTY(ImagenesSni IconPixmap READ imagenes)
    Q_PROPERTY(PistaSni ToolTip READ pistaSni)
    Q_PROPERTY(QDBusObjectPath Menu READ rutaMenu)
    Q_PROPERTY(bool ItemIsMenu READ esMenu)

public:
    ElementoNotificador(QMenu* menu, QObject* padre);
    ~ElementoNotificador() override;

    void mostrar(const QIcon& imagen) override;
    void ocultar() override;
    bool visible() const override { return visible_; }
    void ponerPista(const QString& pista) override;

    // The service's name on the bus.
    QString servicio() const { return servicio_; }
    MenuExportado* menu() const { return menu_; }

    QString categoria() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("velora"); }
    QString titulo() const { return QStringLiteral("Velora"); }
    QString estado() const { return QStringLiteral("Active"); }
    QString nombreIcono() const { return {}; }  // the images say it; a name might not be installed
    ImagenesSni imagenes() const { return imagenes_; }
    PistaSni pistaSni() const { return {{}, {}, tituloPista_, textoPista_}; }
    QDBusObjectPath rutaMenu() const;
    bool esMenu() const { return false; }

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientacion);

signals:
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewStatus(const QString& estado);  // the status stays Active while shown

private:
    // Asks the watcher, where there is one, to show the item.
    void anunciar() const;

    QString servicio_;
    MenuExportado* menu_;
    bool visible_ = false;
    ImagenesSni imagenes_;
    QString tituloPista_;
    QString textoPista_;
};

QDBusArgument& operator<<(QDBusArgument& argumento, const ImagenSni& imagen);
const QDBusArgument& operator>>(const QDBusArgument& argumento, ImagenSni& imagen);
QDBusArgument& operator<<(QDBusArgument& argumento, const PistaSni& pista);
const QDBusArgument& operator>>(const QDBusArgument& argumento, PistaSni& pista);
