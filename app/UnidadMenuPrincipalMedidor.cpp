// The meter: "&Iniciar" stores a tick reading in the program's record, "&Parar" adds the time
// since that reading to its total. Nothing is kept in memory between the two clicks.

#include <QComboBox>
#include <cmath>
#include <optional>

#include "Errores.h"
#include "FormatoFechaHora.h"
#include "Medidor.h"
#include "Reloj.h"
#include "UnidadMenuPrincipal.h"
#include "UnidadProcedimientos.h"

namespace {

// The latest start's local date and time ("Fecha inicio" and "Hora inicio") as a date-time
// value, or std::nullopt when either is missing or does not read back in the regional forms.
std::optional<double> fechaHoraDeInicio(const std::string& nombre) {
    const std::string fecha = leerCadenaIni(nombre, "Fecha inicio", "");
    const std::string hora = leerCadenaIni(nombre, "Hora inicio", "");
    if (fecha.empty() || hora.empty()) return std::nullopt;
    try {
        return textoAFecha(fecha, ahoraFechaHora()) + textoAHora(hora);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

}  // namespace

void TformMenuPrincipal::BIniciarClick() {
    if (nombrePrograma().empty()) {
        mensaje("Debe seleccionar un programa.");
        txtProgramas->setFocus();
        return;
    }
    const std::string activo = leerCadenaIni(nombrePrograma(), "Activo", "");
    if (activo == "N") {
        escribirCadenaIni(nombrePrograma(), "Activo", "S");
        // One reading of the clock gives both the date and the time of day, so that a start
        // at midnight cannot pair one day's date with the next day's time.
        const double ahora = ahoraFechaHora();
        escribirFechaIni(nombrePrograma(), "Fecha inicio", std::trunc(ahora));
        escribirHoraIni(nombrePrograma(), "Hora inicio", ahora);
        escribirRealIni(nombrePrograma(), "Inicio temporizador", static_cast<double>(leerContadorTicks()));
        return;
    }
    if (activo.empty()) {
        mensaje("El programa no existe, añádalo primero.");
        return;
    }
    const double inicio = leerHoraIni(nombrePrograma(), "Hora inicio", ahoraFechaHora());
    dialogos_.mensaje(this, QStringLiteral("El programa ya ha sido iniciado a las: ")
                                + QString::fromStdString(horaATexto(inicio)));
}

void TformMenuPrincipal::BPararClick() {
    if (nombrePrograma().empty()) {
        mensaje("Debe seleccionar un programa.");
        txtProgramas->setFocus();
        return;
    }
    if (leerCadenaIni(nombrePrograma(), "Activo", "") == "N") {
        const double fin = leerHoraIni(nombrePrograma(), "Hora fin", ahoraFechaHora());
        dialogos_.mensaje(this, QStringLiteral("El programa ya ha sido parado a las ")
                                    + QString::fromStdString(horaATexto(fin)));
        return;
    }
    // Running, irregular, or absent: a name never added gets its record here, with the
    // minutes since the system started; a deleted one counts from its old start.
    const double previos = leerRealIni(nombrePrograma(), "Minutos", 0);
    const double finTicks = static_cast<double>(leerContadorTicks());
    const double inicioTicks = leerRealIni(nombrePrograma(), "Inicio temporizador", 0);
    const std::optional<double> inicio = fechaHoraDeInicio(nombrePrograma());
    const std::optional<std::int64_t> instanteInicio = inicio ? instanteDeFechaHoraLocal(*inicio) : std::nullopt;
    const std::optional<std::int64_t> arranque = instanteArranque();

    escribirRealIni(nombrePrograma(), "Fin temporizador", finTicks);
    escribirHoraIni(nombrePrograma(), "Hora fin", ahoraFechaHora());
    const Parada parada = calcularParada(inicioTicks, finTicks, instanteInicio, arranque, instanteAhora());
    escribirRealIni(nombrePrograma(), "Minutos", nuevoTotal(previos, parada.segundos));
    escribirCadenaIni(nombrePrograma(), "Activo", "N");
    if (parada.caso != CasoParada::normal)
        dialogos_.mensaje(this, QString::fromStdString(mensajeParada(parada.caso, inicio.value_or(0))));
}
