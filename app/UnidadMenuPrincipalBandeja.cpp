// The main window's popup-menu modes: stay-on-top, hidden in the notification area with an
// icon there, and shown again; and the icon's own mouse actions.

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "BandejaSistema.h"
#include "UnidadMenuPrincipal.h"

namespace {
const QString kPistaBandeja = QStringLiteral("Velora (por Quirvant)");
}  // namespace

TformMenuPrincipal::~TformMenuPrincipal() { FormDestroy(); }

void TformMenuPrincipal::crearIconoBandeja() {
    bandeja_ = new QSystemTrayIcon(this);
    bandeja_->setObjectName(QStringLiteral("bandeja"));
    // Qt reports a right click on the icon as Context and a double-click as DoubleClick (its
    // first press has come before as Trigger). A single click, the middle button and moves
    // do nothing. Queued, because showing the window deletes the icon's own widget, which is
    // still inside its mouse handler when it reports the double-click.
    connect(
        bandeja_, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason motivo) {
            if (motivo == QSystemTrayIcon::Context) guarded(&TformMenuPrincipal::RButtonUp);
            else if (motivo == QSystemTrayIcon::DoubleClick) guarded(&TformMenuPrincipal::LButtonDblClk);
        },
        Qt::QueuedConnection);
}

void TformMenuPrincipal::iconoBandeja(std::uint16_t accion, const QString& tip) {
    if (accion == NIM_ADD) {
        // The window's icon is the application's unless the window was given its own.
        bandeja_->setIcon(windowIcon());
        bandeja_->setToolTip(tip);
        bandeja_->show();
    } else if (accion == NIM_DELETE) {
        bandeja_->hide();
    }
}

void TformMenuPrincipal::mnuPonerEncimaClick() {
    // Changing a window's flags hides it; it is shown again where it was.
    const bool visible = isVisible();
    const QPoint lugar = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, !windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    move(lugar);
    if (visible) show();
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
    hide();  // a hidden window has no taskbar button either
    mnuOcultar->setVisible(false);
    mnuMostrar->setVisible(true);
    mnuPonerEncima->setVisible(false);
    iconoBandeja(NIM_ADD, kPistaBandeja);
}

void TformMenuPrincipal::mnuMostrarClick() {
    THora->start();
    show();
    raise();
    activateWindow();
    mnuOcultar->setVisible(true);
    mnuPonerEncima->setVisible(true);
    mnuMostrar->setVisible(false);
    iconoBandeja(NIM_DELETE, QString());
}

void TformMenuPrincipal::FormDestroy() { iconoBandeja(NIM_DELETE, QString()); }

void TformMenuPrincipal::RButtonUp() {
    // Qt's popup takes the pointer and keyboard itself and closes on a click elsewhere, so the
    // window need not come to the foreground first.
    PopupMenu1->popup(QCursor::pos());
}

void TformMenuPrincipal::LButtonDblClk() { mnuMostrarClick(); }
