// The question after a spell away from the desk: the window watches the desktop's idle time
// while a meter runs and, at the first input after the threshold, asks what to do with that
// time. The decision and the changes are the operations' (programas/); the window shows them.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>

#include "ConfiguracionVentana.h"
#include "ModeloProgramas.h"
#include "Reloj.h"
#include "UbicacionIni.h"
#include "UnidadMenuPrincipal.h"

void TformMenuPrincipal::crearMenuInactividad() {
    mnuInactividad = PopupMenu1->addMenu(QStringLiteral("Preguntar tras inactividad"));
    mnuInactividad->setObjectName(QStringLiteral("mnuInactividad"));
    mnuSinInactividad = mnuInactividad->addAction(QStringLiteral("Este escritorio no informa de la inactividad"));
    mnuSinInactividad->setObjectName(QStringLiteral("mnuSinInactividad"));
    mnuSinInactividad->setEnabled(false);
    mnuSinInactividad->setVisible(false);
    auto* grupo = new QActionGroup(mnuInactividad);
    for (const int segundos : kUmbralesInactividad) {
        QAction* item = mnuInactividad->addAction(segundos == 0 ? QStringLiteral("Nunca")
                                                                : QStringLiteral("%1 min").arg(segundos / 60));
        item->setObjectName(QStringLiteral("mnuInactividad%1").arg(segundos / 60));
        item->setCheckable(true);
        grupo->addAction(item);
        connect(item, &QAction::triggered, this, [this, segundos] {
            umbralElegido_ = segundos;
            guarded(&TformMenuPrincipal::mnuUmbralInactividadClick);
        });
        mnuUmbrales_.push_back(item);
    }
    connect(mnuInactividad, &QMenu::aboutToShow, this, [this] { ponerMenuInactividad(); });

    TInactividad = new QTimer(this);
    TInactividad->setObjectName(QStringLiteral("TInactividad"));
    TInactividad->setInterval(1000);
    connect(TInactividad, &QTimer::timeout, this, [this] { guarded(&TformMenuPrincipal::TInactividadTimer); });
    // A file that cannot be read leaves the default in force; the error shows where the user
    // changes the threshold.
    try {
        umbralInactividad_ = leerUmbralInactividad();
    } catch (const std::exception&) {
        umbralInactividad_ = kUmbralPorDefecto;
    }
    if (umbralInactividad_ > 0) TInactividad->start();
}

void TformMenuPrincipal::ponerMenuInactividad() {
    // Looked for again each time: a desktop's services may have come up since.
    const bool disponible = inactividad_.buscar() != InactividadEscritorio::Fuente::ninguna;
    mnuSinInactividad->setVisible(!disponible);
    for (std::size_t i = 0; i < mnuUmbrales_.size(); ++i) {
        mnuUmbrales_[i]->setEnabled(disponible);
        mnuUmbrales_[i]->setChecked(kUmbralesInactividad[i] == umbralInactividad_);
    }
}

void TformMenuPrincipal::mnuUmbralInactividadClick() {
    // The mark follows the stored threshold, whatever the write does.
    const int anterior = umbralInactividad_;
    try {
        guardarUmbralInactividad(umbralElegido_);
    } catch (...) {
        for (std::size_t i = 0; i < mnuUmbrales_.size(); ++i)
            mnuUmbrales_[i]->setChecked(kUmbralesInactividad[i] == anterior);
        throw;
    }
    umbralInactividad_ = umbralElegido_;
    inactivoDesde_.reset();
    if (umbralInactividad_ > 0) TInactividad->start();
    else TInactividad->stop();
}

void TformMenuPrincipal::TInactividadTimer() {
    // Not while a click waits for the file, or the question is open (its box runs this timer).
    if (ocupado_ || preguntandoInactividad_ || umbralInactividad_ <= 0) return;
    if (listaProgramas_->enMarcha().empty()) {
        inactivoDesde_.reset();
        return;
    }
    if (!guardiaInactividad_) guardiaInactividad_.emplace(rutaArchivoIni());
    if (!guardiaInactividad_->tomar()) {  // another copy of the window asks
        inactivoDesde_.reset();
        return;
    }
    const std::optional<std::int64_t> inactivo = inactividad_.milisegundos();
    if (!inactivo) {
        inactivoDesde_.reset();
        return;
    }
    const std::int64_t ahora = instanteUtc();
    if (*inactivo >= std::int64_t{umbralInactividad_} * 1000) {
        if (!inactivoDesde_) inactivoDesde_ = ahora - *inactivo;
        return;
    }
    if (!inactivoDesde_) return;
    // Input again: the idle time ran from its start to this input.
    const std::int64_t desde = *inactivoDesde_;
    inactivoDesde_.reset();
    preguntarInactividad(desde, ahora - *inactivo);
}

void TformMenuPrincipal::preguntarInactividad(std::int64_t desde, std::int64_t hasta) {
    std::optional<PreguntaInactividad> pregunta;
    sinBloquear([&] {
        pregunta = preguntaInactividad(desde, hasta);
        return Respuesta{};
    });
    if (!pregunta) return;
    preguntandoInactividad_ = true;
    // The safe answer is the default, and the close box's too: nobody was at the desk, so
    // nothing of that time is billed unless the user says so.
    const int eleccion = dialogos_.pregunta(this, QString::fromStdString(pregunta->texto),
                                            {QStringLiteral("Quitar ese tiempo y seguir"),
                                             QStringLiteral("Quitar ese tiempo y parar"), QStringLiteral("Contarlo")},
                                            0);
    preguntandoInactividad_ = false;
    const TiempoInactivo respuesta = eleccion == 1   ? TiempoInactivo::quitarYParar
                                     : eleccion == 2 ? TiempoInactivo::contarlo
                                                     : TiempoInactivo::quitarYSeguir;
    std::vector<Respuesta> respuestas;
    sinBloquear([&] {
        respuestas = responderInactividad(*pregunta, respuesta);
        return Respuesta{};
    });
    for (std::size_t i = 0; i < respuestas.size(); ++i) {
        const Respuesta& r = respuestas[i];
        if (r.iniciado) listaProgramas_->marcarUno(*r.iniciado, true);
        else if (r.minutosSumados) listaProgramas_->marcarUno({pregunta->programas[i].nombre, {}, {}}, false);
    }
    ponerPista();
    for (const Respuesta& r : respuestas) mostrar(r);
}
