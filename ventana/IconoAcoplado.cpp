#include "IconoAcoplado.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace {

// Qt reports a right click as Context and a double-click as DoubleClick (its first press has
// come before as Trigger); a single click, the middle button and moves do nothing.
class IconoAcoplado : public IconoBandeja {
public:
    IconoAcoplado(QMenu* menu, QObject* padre) : IconoBandeja(padre), icono_(new QSystemTrayIcon(this)) {
        icono_->setContextMenu(menu);
        connect(icono_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
            if (motivo == QSystemTrayIcon::Context) emit menuPedido();
            else if (motivo == QSystemTrayIcon::DoubleClick) emit ventanaPedida();
        });
    }
    void mostrar(const QIcon& imagen) override {
        icono_->setIcon(imagen);
        icono_->show();
    }
    void ocultar() override { icono_->hide(); }
    bool visible() const override { return icono_->isVisible(); }
    void ponerPista(const QString& pista) override { icono_->setToolTip(pista); }

private:
    QSystemTrayIcon* icono_;
};

}  // namespace

IconoBandeja* crearIconoAcoplado(QMenu* menu, QObject* padre) { return new IconoAcoplado(menu, padre); }
