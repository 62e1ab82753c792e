// The window and the settings file: following the changes that another copy or the command line
// makes to it, and waiting for its lock without stopping the window.

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <exception>
#include <thread>

#include "ArchivoIni.h"
#include "ModeloProgramas.h"
#include "UbicacionIni.h"
#include "UnidadMenuPrincipal.h"
#include "VigilanteArchivo.h"

namespace {

// A change comes as a burst of events (a replace makes a temporary file, writes it, renames
// it): the file is read once they have settled.
constexpr int kCalmaMs = 150;
// A click shows that it waits for the file once it has taken this long: a click that finds the
// file free takes a few milliseconds, and no sign flickers by.
constexpr int kAntesDeLaEsperaMs = 200;

bool esEntrada(QEvent::Type tipo) {
    switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

void TformMenuPrincipal::vigilarArchivo() { vigilante_->vigilar(); }

void TformMenuPrincipal::TArchivoTimer() {
    // A click's own operation is under way: its end reads the file anyway, and a read here
    // would wait on the window's thread for the lock it waits for.
    if (ocupado_) {
        TArchivo->start(kCalmaMs);
        return;
    }
    NombresLista lista;
    std::vector<ProgramaEnMarcha> enMarcha;
    try {
        enMarcha = leerListaYEnMarcha([&lista](const std::string& nombre) { lista.anadir(nombre); });
    } catch (const std::exception&) {
        vigilarArchivo();
        TArchivo->start(kReintentoArchivoMs);
        return;
    }
    vigilarArchivo();
    lista.ordenar();
    if (!(lista == listaProgramas_->nombres())) {
        // Filling the model empties the combo box's text and may choose an entry: the name being
        // typed, its cursor and its selection are put back.
        QLineEdit* campo = txtProgramas->lineEdit();
        const QString texto = campo->text();
        const int cursor = campo->cursorPosition();
        const int inicioSeleccion = campo->selectionStart();
        const int largoSeleccion = campo->selectedText().size();
        listaProgramas_->ponerNombres(std::move(lista));
        txtProgramas->setCurrentIndex(-1);
        campo->setText(texto);
        if (inicioSeleccion >= 0 && largoSeleccion > 0) {
            // The cursor stays at the selection's far end, as inline completion leaves it.
            if (cursor == inicioSeleccion) campo->setSelection(inicioSeleccion + largoSeleccion, -largoSeleccion);
            else campo->setSelection(inicioSeleccion, largoSeleccion);
        } else {
            campo->setCursorPosition(cursor);
        }
    }
    marcarEnMarcha(enMarcha);
}

Respuesta TformMenuPrincipal::sinBloquear(const std::function<Respuesta()>& operacion) {
    Respuesta respuesta;
    std::exception_ptr error;
    QEventLoop bucle;
    ocupado_ = true;
    qApp->installEventFilter(this);
    TEspera->start();
    std::thread hilo([&] {
        try {
            respuesta = operacion();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bucle.exec();
    hilo.join();
    TEspera->stop();
    mostrarEspera(false);
    qApp->removeEventFilter(this);
    ocupado_ = false;
    if (error) std::rethrow_exception(error);
    return respuesta;
}

void TformMenuPrincipal::enHiloDeVentana(const std::function<void()>& accion) {
    if (QThread::currentThread() == thread()) {
        accion();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        this,
        [&] {
            // The user answers a dialog now, not the file: no busy signs, and the dialog's
            // clicks go through (they reach another window, which the filter lets by).
            const bool enEspera = TEspera->isActive() || esperaALaVista_;
            TEspera->stop();
            mostrarEspera(false);
            try {
                accion();
            } catch (...) {
                error = std::current_exception();
            }
            if (enEspera) TEspera->start();
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
}

void TformMenuPrincipal::mostrarEspera(bool activa) {
    if (activa == esperaALaVista_) return;
    esperaALaVista_ = activa;
    if (activa) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // Over the labels' row; a window cut short of it shows that row meanwhile.
        if (alturaCliente_ < kAlturaCompacta) setFixedSize(escalado(kAncho), escalado(kAlturaCompacta));
        LEspera->raise();
        LEspera->show();
    } else {
        QApplication::restoreOverrideCursor();
        LEspera->hide();
        fijarAlturaCliente(alturaCliente_);
    }
}

bool TformMenuPrincipal::entradaRetenida(QObject* destino, const QEvent* evento) const {
    if (!ocupado_ || !esEntrada(evento->type())) return false;
    // The window's own widgets, and its shortcuts (the access keys of the hidden report
    // buttons); dialogs are windows of their own and go on.
    auto* widget = qobject_cast<QWidget*>(destino);
    if (!widget && destino->parent()) widget = qobject_cast<QWidget*>(destino->parent());
    return widget && widget->window() == this;
}

void TformMenuPrincipal::crearVigilancia() {
    TArchivo = new QTimer(this);
    TArchivo->setObjectName(QStringLiteral("TArchivo"));
    TArchivo->setSingleShot(true);
    TArchivo->setInterval(kCalmaMs);
    connect(TArchivo, &QTimer::timeout, this, [this] { guarded(&TformMenuPrincipal::TArchivoTimer); });

    vigilante_ = new VigilanteArchivo(this);
    connect(vigilante_, &VigilanteArchivo::cambio, TArchivo, qOverload<>(&QTimer::start));

    TEspera = new QTimer(this);
    TEspera->setObjectName(QStringLiteral("TEspera"));
    TEspera->setSingleShot(true);
    TEspera->setInterval(kAntesDeLaEsperaMs);
    connect(TEspera, &QTimer::timeout, this, [this] { mostrarEspera(true); });
}
