// The main window's popup-menu modes: stay-on-top, hidden in the notification area with an
// icon there, and shown again; and the icon's own mouse actions, tip and menu items.

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "BandejaSistema.h"
#include "ElementoNotificador.h"
#include "IconoAcoplado.h"
#include "ModeloProgramas.h"
#include "UnidadMenuPrincipal.h"
#include "VentanaX11.h"

namespace {
const QString kPistaBandeja = QStringLiteral("Velora (por Quirvant)");
}  // namespace

TformMenuPrincipal::~TformMenuPrincipal() { FormDestroy(); }

void TformMenuPrincipal::crearIconoBandeja(bool statusNotifier) {
    // The window's popup menu is the icon's menu too: a StatusNotifier host that draws only the
    // menus that items export over D-Bus shows it on its own.
    bandeja_ = statusNotifier ? static_cast<IconoBandeja*>(new ElementoNotificador(PopupMenu1, this))
                              : crearIconoAcoplado(PopupMenu1, this);
    bandeja_->setObjectName(QStringLiteral("bandeja"));
    // Queued: showing the window hides the icon, whose docked widget is still inside its mouse
    // handler as it reports the double-click, and whose D-Bus object is still answering the
    // host's call.
    connect(
        bandeja_, &IconoBandeja::ventanaPedida, this, [this] { guarded(&TformMenuPrincipal::LButtonDblClk); },
        Qt::QueuedConnection);
    connect(
        bandeja_, &IconoBandeja::menuPedido, this, [this] { guarded(&TformMenuPrincipal::RButtonUp); },
        Qt::QueuedConnection);
    // At once: the host reads the items as this call returns.
    connect(bandeja_, &IconoBandeja::menuPorAbrirse, this, [this] { guarded(&TformMenuPrincipal::TPistaTimer); });
}

void TformMenuPrincipal::crearMenuBandeja() {
    separadorParar_ = new QAction(PopupMenu1);
    separadorParar_->setSeparator(true);
    separadorSalir_ = new QAction(PopupMenu1);
    separadorSalir_->setSeparator(true);
    mnuSalir = new QAction(QStringLiteral("Salir"), PopupMenu1);
    mnuSalir->setObjectName(QStringLiteral("mnuSalir"));
    for (QAction* a : {separadorParar_, separadorSalir_, mnuSalir}) a->setVisible(false);
    PopupMenu1->insertActions(separadorHistorial_, {separadorParar_, separadorSalir_, mnuSalir});
    connect(mnuSalir, &QAction::triggered, this, [this] { guarded(&TformMenuPrincipal::mnuSalirClick); });
    // The running programs as the file has them now, not as of the last minute's read.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        if (mnuMostrar->isVisible()) guarded(&TformMenuPrincipal::TPistaTimer);
    });
}

void TformMenuPrincipal::ponerPista() {
    ponerItemsBandeja();
    if (bandeja_) bandeja_->ponerPista(textoPista(listaProgramas_->enMarcha()));
}

void TformMenuPrincipal::ponerItemsBandeja() {
    const std::vector<ProgramaEnMarcha>& enMarcha = listaProgramas_->enMarcha();
    std::vector<QAction*> items;
    if (!masEnMarcha_) {
        masEnMarcha_ = new QAction(PopupMenu1);
        masEnMarcha_->setObjectName(QStringLiteral("mnuMasEnMarcha"));
        masEnMarcha_->setEnabled(false);
        PopupMenu1->insertAction(separadorSalir_, masEnMarcha_);
    }
    std::vector<QAction*> sobrantes = mnuParar_;
    const std::size_t mostrados = std::min(enMarcha.size(), kMaxPararBandeja);
    for (std::size_t i = 0; i < mostrados; ++i) {
        const ProgramaEnMarcha& p = enMarcha[i];
        const QString nombre = QString::fromStdString(p.nombre);
        const auto propio = std::find_if(sobrantes.begin(), sobrantes.end(),
                                         [&](const QAction* a) { return a->data().toString() == nombre; });
        if (propio != sobrantes.end()) {
            items.push_back(*propio);
            sobrantes.erase(propio);
            continue;
        }
        // The name as typed, with its "&" doubled: a name is no access letter.
        auto* item = new QAction(QStringLiteral("Parar «%1»").arg(QString(nombre).replace(u'&', QStringLiteral("&&"))),
                                 PopupMenu1);
        item->setData(nombre);
        connect(item, &QAction::triggered, this, [this, nombre = p.nombre] {
            nombreBandeja_ = nombre;
            guarded(&TformMenuPrincipal::mnuPararBandejaClick);
        });
        items.push_back(item);
    }
    if (items != mnuParar_) {
        for (QAction* a : mnuParar_) PopupMenu1->removeAction(a);
        PopupMenu1->insertActions(masEnMarcha_, QList<QAction*>(items.begin(), items.end()));
        // Later: the item may be the one whose click is being handled.
        for (QAction* a : sobrantes) a->deleteLater();
        mnuParar_ = std::move(items);
    }
    const std::size_t mas = enMarcha.size() - mostrados;
    masEnMarcha_->setText(mas == 1 ? QStringLiteral("Y 1 programa más en marcha (Mostrar)")
                                   : QStringLiteral("Y %1 programas más en marcha (Mostrar)").arg(mas));
    const bool oculta = mnuMostrar->isVisible();
    masEnMarcha_->setVisible(oculta && mas > 0);
    for (QAction* a : mnuParar_) a->setVisible(oculta);
    separadorParar_->setVisible(oculta && !mnuParar_.empty());
    separadorSalir_->setVisible(oculta);
    mnuSalir->setVisible(oculta);
}

void TformMenuPrincipal::mnuPararBandejaClick() {
    // A click's operation is under way (the menu is a window of its own, whose clicks go
    // through): one at a time.
    if (ocupado_) return;
    parar(nombreBandeja_);
}

// The window closes as "&Salir" closes it. Qt ends the application when its last visible
// window closes, and this one is hidden already: the application is told to end as well.
void TformMenuPrincipal::mnuSalirClick() {
    BCerrarClick();
    QCoreApplication::quit();
}

QString TformMenuPrincipal::textoPista(const std::vector<ProgramaEnMarcha>& enMarcha) {
    QString tip = kPistaBandeja;
    for (const ProgramaEnMarcha& p : enMarcha) {
        tip += u'\n' + QString::fromStdString(p.nombre) + QStringLiteral(": desde ") + QString::fromStdString(desdeEnTexto(p));
        if (const std::string tiempo = tiempoEnMarchaEnTexto(p); !tiempo.empty())
            tip += QStringLiteral(" (%1)").arg(QString::fromStdString(tiempo));
    }
    return tip;
}

void TformMenuPrincipal::TPistaTimer() {
    // Another copy of Velora or the command line may start or stop programs meanwhile. A read
    // that fails leaves the tip and the icons as they were: the tip is no place for an error,
    // and this runs every minute with nobody at the window.
    if (ocupado_) return;  // a click's operation waits for the file; its end reads it
    std::vector<ProgramaEnMarcha> enMarcha;
    try {
        enMarcha = programasEnMarcha();
    } catch (const std::exception&) {
        return;
    }
    marcarEnMarcha(enMarcha);
}

void TformMenuPrincipal::iconoBandeja(std::uint16_t accion, const QString& tip) {
    if (accion == NIM_ADD) {
        // The kind of notification area is asked each time, as the panel may have changed
        // since the last hide.
        const bool statusNotifier = anfitrionStatusNotifier();
        if (bandeja_ && (qobject_cast<ElementoNotificador*>(bandeja_) != nullptr) != statusNotifier) {
            delete bandeja_;
            bandeja_ = nullptr;
        }
        if (!bandeja_) crearIconoBandeja(statusNotifier);
        bandeja_->ponerPista(tip);
        // The window's icon is the application's unless the window was given its own.
        bandeja_->mostrar(windowIcon());
    } else if (accion == NIM_DELETE && bandeja_) {
        bandeja_->ocultar();
    }
}

void TformMenuPrincipal::mnuPonerEncimaClick() {
    const Qt::WindowFlags banderas = windowFlags() ^ Qt::WindowStaysOnTopHint;
    if (QWindow* nativa = windowHandle()) {
        // The hint changes on the native window in place. QWidget::setWindowFlags would make a
        // new native window at once, which the window manager then places anew, a frame's
        // height lower each time. (Qt still makes a new one at the next show after a hide, in
        // the same place.)
        overrideWindowFlags(banderas);
        nativa->setFlags(banderas);
        // Qt has written its own window-manager functions again.
        avisarAlGestorDeVentanas(this, windowIconText());
    } else {
        setWindowFlags(banderas);
    }
    // The mark is inverted on its own, not read from the flag: both start off, so they agree.
    mnuPonerEncima->setChecked(!mnuPonerEncima->isChecked());
}

void TformMenuPrincipal::mnuOcultarClick() {
    // Without a notification area a hidden window could not be reached again, nor the program
    // ended: the window is minimised instead and stays in the shown mode.
    if (!bandejaDisponible()) {
        showMinimized();
        return;
    }
    THora->stop();
    // Qt may activate the hidden window meanwhile, and then moves its focus off the hidden
    // controls to the first push button, where a letter alone presses one: the focus is put
    // back where it was when the window comes back.
    focoAlOcultar_ = focusWidget();
    hide();  // a hidden window has no taskbar button either
    mnuOcultar->setVisible(false);
    mnuMostrar->setVisible(true);
    mnuPonerEncima->setVisible(false);
    // The items that act on the window's program name wait for the window.
    for (QAction* a : {separadorHistorial_, mnuPararA, mnuHistorial, mnuInactividad->menuAction()}) a->setVisible(false);
    ponerItemsBandeja();
    // The tip as the list last read it; the read right after brings it up to date.
    iconoBandeja(NIM_ADD, textoPista(listaProgramas_->enMarcha()));
    TPistaTimer();
    TPista->start();
}

void TformMenuPrincipal::mnuMostrarClick() {
    THora->start();
    TPista->stop();
    TPistaTimer();
    show();
    // After a change of stay-on-top Qt has made a new native window as it showed it, with its
    // own window-manager functions and no icon name.
    avisarAlGestorDeVentanas(this, windowIconText());
    raise();
    activateWindow();
    QWidget* foco = focoAlOcultar_ ? focoAlOcultar_.data() : static_cast<QWidget*>(txtProgramas);
    foco->setFocus(Qt::ActiveWindowFocusReason);
    // The focus frame too, as the keyboard left it: styles draw it only in a window whose focus
    // the keyboard has moved, and Qt forgets that of a window that it hides.
    setAttribute(Qt::WA_KeyboardFocusChange, true);
    foco->update();
    mnuOcultar->setVisible(true);
    mnuPonerEncima->setVisible(true);
    mnuMostrar->setVisible(false);
    for (QAction* a : {separadorHistorial_, mnuPararA, mnuHistorial, mnuInactividad->menuAction()}) a->setVisible(true);
    ponerItemsBandeja();
    iconoBandeja(NIM_DELETE, QString());
}

void TformMenuPrincipal::FormDestroy() { iconoBandeja(NIM_DELETE, QString()); }

void TformMenuPrincipal::RButtonUp() {
    // Qt's popup takes the pointer and keyboard itself and closes on a click elsewhere, so the
    // window need not come to the foreground first.
    PopupMenu1->popup(QCursor::pos());
}

void TformMenuPrincipal::LButtonDblClk() { mnuMostrarClick(); }
