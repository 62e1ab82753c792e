/*
 * Presents a QIcon and a tip text to a StatusNotifier host over D-Bus and turns the host's clicks
 * into Qt signals. The first mostrar puts the item and its menu on the session bus, takes the
 * service name and announces it; later ones replace the images and emit NewIcon. Hosts read the
 * state through the properties, so the images and tip strings are stored before the signal that
 * makes a host read them again. visible_ tells whether the item is exported, and gates both hiding
 * and repeated announcements.
 */
#include "ElementoNotificador.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QImage>
#include <unistd.h>

#include "MenuExportado.h"

namespace {

const QString kVigilante = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kRutaElemento = QStringLiteral("/StatusNotifierItem");
const QString kRutaMenu = QStringLiteral("/MenuBar");

// The sizes that hosts draw at, from a panel's smallest to a large one.
constexpr int kLados[] = {16, 22, 32, 48};

// Width and height are taken from the image obtained, not from the side asked for, since an icon
// may give a smaller pixmap. An icon with no image yields an empty list.
ImagenesSni imagenesDe(const QIcon& icono) {
    ImagenesSni imagenes;
    for (const int lado : kLados) {
        const QImage imagen = icono.pixmap(lado).toImage().convertToFormat(QImage::Format_ARGB32);
        if (imagen.isNull()) continue;
        ImagenSni sni{imagen.width(), imagen.height(), {}};
        sni.pixeles.reserve(imagen.width() * imagen.height() * 4);
        for (int y = 0; y < imagen.height(); ++y) {
            for (int x = 0; x < imagen.width(); ++x) {
                const QRgb p = imagen.pixel(x, y);
                // Writing channel by channel fixes the order A, R, G, B whatever the machine's
                // byte order: opaque red becomes FF FF 00 00.
                for (const int canal : {qAlpha(p), qRed(p), qGreen(p), qBlue(p)}) sni.pixeles.append(char(canal));
            }
        }
        imagenes << sni;
    }
    return imagenes;
}

// The interface lets the text carry markup (b, i, u, br, a...): a program's "&" or "<" is
// written as an entity, so that a host that reads markup shows it as typed.
QString sinMarcado(const QString& texto) {
    // "&" has to go first: after "<" it would turn "&lt;" into "&amp;lt;".
    QString escrito = texto;
    return escrito.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

}  // namespace

ElementoNotificador::ElementoNotificador(QMenu* menu, QObject* padre)
    : IconoBandeja(padre), menu_(new MenuExportado(menu, this)) {
    // Counts the items of this process, so that a second one gets a name of its own, ending in -2.
    static int numero = 0;
    servicio_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++numero);
    qDBusRegisterMetaType<ImagenSni>();
    qDBusRegisterMetaType<ImagenesSni>();
    qDBusRegisterMetaType<PistaSni>();
    MenuExportado::registrarTipos();
    connect(menu_, &MenuExportado::porAbrirse, this, &IconoBandeja::menuPorAbrirse);
    // A panel that restarts brings a new watcher, which knows nothing of the items before it.
    auto* vigilante = new QDBusServiceWatcher(kVigilante, QDBusConnection::sessionBus(),
                                              QDBusServiceWatcher::WatchForRegistration, this);
    connect(vigilante, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // The name and objects are still on the bus, so only the announcement is repeated.
        if (visible_) anunciar();
    });
}

// Takes the menu's object off the bus while menu_, a child of this object, still exists.
ElementoNotificador::~ElementoNotificador() { ocultar(); }

QDBusObjectPath ElementoNotificador::rutaMenu() const { return QDBusObjectPath(kRutaMenu); }

void ElementoNotificador::mostrar(const QIcon& imagen) {
    imagenes_ = imagenesDe(imagen);
    if (visible_) {
        emit NewIcon();
        return;
    }
    visible_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The objects and the name come before the announcement, so that a host can read the item as
    // soon as it hears of it.
    bus.registerObject(kRutaElemento, this, QDBusConnection::ExportScriptableContents);
    bus.registerObject(kRutaMenu, menu_, QDBusConnection::ExportAllContents);
    bus.registerService(servicio_);
    anunciar();
}

void ElementoNotificador::ocultar() {
    if (!visible_) return;
    visible_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(servicio_);
    bus.unregisterObject(kRutaMenu);
    bus.unregisterObject(kRutaElemento);
}

// "Velora\nA\nB" gives the title "Velora" and the text "A\nB"; without a line break the text is
// empty. An unchanged tip sends no signal.
void ElementoNotificador::ponerPista(const QString& pista) {
    const QString titulo = pista.section(u'\n', 0, 0);
    const QString texto = sinMarcado(pista.section(u'\n', 1));
    if (titulo == tituloPista_ && texto == textoPista_) return;
    tituloPista_ = titulo;
    textoPista_ = texto;
    emit NewToolTip();
}

void ElementoNotificador::anunciar() const {
    QDBusMessage llamada = QDBusMessage::createMethodCall(kVigilante, QStringLiteral("/StatusNotifierWatcher"), kVigilante,
                                                         QStringLiteral("RegisterStatusNotifierItem"));
    llamada << servicio_;
    // NoBlock sends without waiting for a reply, so an absent watcher does not hold up the window.
    QDBusConnection::sessionBus().call(llamada, QDBus::NoBlock);
}

// The window's handlers run from the event loop (the window connects them so), not inside
// the call that the bus is delivering.
void ElementoNotificador::Activate(int, int) { emit ventanaPedida(); }
void ElementoNotificador::SecondaryActivate(int, int) {}
void ElementoNotificador::ContextMenu(int, int) { emit menuPedido(); }
void ElementoNotificador::Scroll(int, const QString&) {}

// The order of the fields makes the D-Bus signature, and operator>> has to read them in the same
// order.
QDBusArgument& operator<<(QDBusArgument& argumento, const ImagenSni& imagen) {
    argumento.beginStructure();
    argumento << imagen.ancho << imagen.alto << imagen.pixeles;
    argumento.endStructure();
    return argumento;
}

const QDBusArgument& operator>>(const QDBusArgument& argumento, ImagenSni& imagen) {
    argumento.beginStructure();
    argumento >> imagen.ancho >> imagen.alto >> imagen.pixeles;
    argumento.endStructure();
    return argumento;
}

QDBusArgument& operator<<(QDBusArgument& argumento, const PistaSni& pista) {
    argumento.beginStructure();
    argumento << pista.nombreIcono << pista.imagenes << pista.titulo << pista.texto;
    argumento.endStructure();
    return argumento;
}

const QDBusArgument& operator>>(const QDBusArgument& argumento, PistaSni& pista) {
    argumento.beginStructure();
    argumento >> pista.nombreIcono >> pista.imagenes >> pista.titulo >> pista.texto;
    argumento.endStructure();
    return argumento;
}
