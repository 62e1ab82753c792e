// The meter: "&Iniciar" stores the start in the program's record, "&Parar" adds the time since
// it to the total (programas/). Nothing is kept in memory between the two clicks.

#include <QSystemTrayIcon>
#include <cmath>

#include "EleccionInstante.h"
#include "Errores.h"
#include "FormatoFechaHora.h"
#include "Reloj.h"

#include "ModeloProgramas.h"
#include "UnidadMenuPrincipal.h"

// After each, the drop-down list's icon of that program and the notification-area tip follow
// what the click did, without filling the list again (which would empty the typed name) and
// without reading the file again.

void TformMenuPrincipal::BIniciarClick() {
    const std::string nombre = nombrePrograma();
    const Respuesta respuesta = sinBloquear([&] { return iniciarPrograma(nombre); });
    if (respuesta.iniciado) {
        listaProgramas_->marcarUno(*respuesta.iniciado, true);
        ponerPista();
    }
    mostrar(respuesta);
}

void TformMenuPrincipal::BPararClick() { parar(nombrePrograma()); }

void TformMenuPrincipal::parar(const std::string& nombre) {
    // Time the machine slept during the span, and a meter left running for more than 12 hours
    // (over a night, a weekend), are asked about before any time is added. Each question is asked
    // from the operation's thread; the box opens on the window's. The safe answer is the default:
    // Enter bills nothing that was not worked.
    const auto preguntar = [this](const std::string& pregunta, const QStringList& botones, int predeterminado) {
        int eleccion = -1;
        enHiloDeVentana(
            [&] { eleccion = dialogos_.pregunta(this, QString::fromStdString(pregunta), botones, predeterminado); });
        return eleccion;
    };
    PreguntasParada preguntas;
    preguntas.suspension = [this](const std::string& pregunta) { return preguntarSuspension(pregunta); };
    preguntas.larga = [&](const std::string& pregunta) {
        switch (preguntar(pregunta,
                          {QStringLiteral("&Sumar todo"), QStringLiteral("Parar a &otra hora…"), QStringLiteral("&Cancelar")},
                          1)) {
        case 0: return ParadaLarga::sumarTodo;
        case 1: return ParadaLarga::otraHora;
        default: return ParadaLarga::cancelar;
        }
    };
    const Respuesta respuesta = sinBloquear([&] { return pararPrograma(nombre, preguntas); });
    if (respuesta.pedirHoraParada) {
        pararA(nombre);
        return;
    }
    trasParada(nombre, respuesta);
}

AnteSuspension TformMenuPrincipal::preguntarSuspension(const std::string& pregunta) {
    int eleccion = -1;
    enHiloDeVentana([&] {
        eleccion = dialogos_.pregunta(
            this, QString::fromStdString(pregunta),
            {QStringLiteral("&No sumarlo"), QStringLiteral("&Sumarlo"), QStringLiteral("&Cancelar")}, 0);
    });
    switch (eleccion) {
    case 0: return AnteSuspension::noSumar;
    case 1: return AnteSuspension::sumar;
    default: return AnteSuspension::cancelar;
    }
}

void TformMenuPrincipal::mnuPararAClick() { pararA(nombrePrograma()); }

void TformMenuPrincipal::pararA(const std::string& nombre) {
    const std::optional<std::int64_t> inicio = inicioDelContador(nombre);
    if (!inicio) {
        // Not running, or a start that the record cannot tell: the operation says which.
        mostrar(sinBloquear([&] { return pararProgramaA(nombre, instanteUtc()); }));
        return;
    }
    const double hoy = std::trunc(ahoraFechaHora());
    QStringList fechas{QString::fromStdString(fechaATexto(hoy))};
    if (const auto local = fechaHoraLocalDeInstante(*inicio); local && std::trunc(*local) != hoy)
        fechas << QString::fromStdString(fechaATexto(*local));
    const auto respuesta =
        dialogos_.fechaHora(this, QStringLiteral("Parar a las…"),
                            QStringLiteral("¿A qué hora dejó de trabajar en «%1»? El contador está en marcha desde %2.")
                                .arg(QString::fromStdString(nombre),
                                     QString::fromStdString(desdeEnTexto(ProgramaEnMarcha{
                                         nombre, horaATexto(fechaHoraLocalDeInstante(*inicio).value_or(hoy)),
                                         fechaATexto(fechaHoraLocalDeInstante(*inicio).value_or(hoy))}))),
                            fechas, QString::fromStdString(horaATexto(ahoraFechaHora())));
    if (!respuesta) return;
    std::optional<FechaHoraEscrita> escrita;
    try {
        escrita = FechaHoraEscrita::deFechaHora(textoAFecha(respuesta->first.trimmed().toStdString(), hoy) +
                                                textoAHora(respuesta->second.trimmed().toStdString()));
    } catch (const EConvertError& e) {
        dialogos_.mensaje(this, QString::fromStdString(e.what()) + QStringLiteral(". No se ha cambiado nada."));
        return;
    }
    // A time that the clocks skip is refused; one that they show twice is asked about.
    const InstanteEscrito instante = instanteDeFechaHora(*escrita, eleccionConPregunta(dialogos_, this));
    if (!instante.instante) {
        if (!instante.mensaje.empty()) dialogos_.mensaje(this, QString::fromStdString(instante.mensaje));
        return;
    }
    trasParada(nombre, sinBloquear([&] { return pararProgramaA(nombre, *instante.instante); }));
}

void TformMenuPrincipal::trasParada(const std::string& nombre, const Respuesta& respuesta) {
    if (respuesta.minutosSumados) {
        listaProgramas_->marcarUno({nombre, {}, {}}, false);
        ponerPista();
    }
    mostrar(respuesta);
}
