/*
 * Works out how much time a stop adds and words the message for it. calcularParada picks the case
 * and the seconds from its arguments alone, reading no clock; nuevoTotal adds those seconds to the
 * total in minutes, and mensajeParada explains the case.
 */
#include "Medidor.h"

#include "FormatoFechaHora.h"

namespace {
constexpr double kVueltaContador = 4294967296.0;  // the 32-bit tick counter's period in ms

std::string inicioEnTexto(double inicio) { return fechaATexto(inicio) + " a las " + horaATexto(inicio); }
}  // namespace

Parada calcularParada(double inicioTicks, double finTicks, std::optional<std::int64_t> instanteInicio,
                      std::optional<std::int64_t> instanteArranque, std::int64_t instanteAhora) {
    // Tested before the tick readings are compared, since after a restart the stop reading may lie
    // on either side of the start reading. If either instant is unknown, the ticks decide.
    if (instanteInicio && instanteArranque && *instanteArranque > *instanteInicio) {
        // The tick readings belong to two runs of the system and say nothing together; the
        // wall clock spans the restart.
        const std::int64_t transcurrido = instanteAhora - *instanteInicio;
        if (transcurrido < 0) return {CasoParada::reinicioSinTiempo, 0};
        return {CasoParada::reinicio, static_cast<double>(transcurrido) / 1000};
    }
    if (finTicks < inicioTicks) {
        if (!instanteInicio) return {CasoParada::sinInicio, 0};
        // Assumes a single wrap: from 4294960000 to 5000 gives 5000 - 4294960000 + 4294967296 =
        // 12296 ms, or 12.296 s.
        return {CasoParada::vuelta, (finTicks - inicioTicks + kVueltaContador) / 1000};
    }
    return {CasoParada::normal, (finTicks - inicioTicks) / 1000};
}

double nuevoTotal(double minutosPrevios, double segundos) {
    // For example, 90 s on top of 10 minutes give 11.5.
    const long double total = static_cast<long double>(segundos) / 60 + minutosPrevios;
    return static_cast<double>(total);
}

std::string mensajeParada(CasoParada caso, double inicio) {
    switch (caso) {
    case CasoParada::normal: return {};
    case CasoParada::reinicio:
        return "El sistema se ha reiniciado desde que se inició el contador, el " + inicioEnTexto(inicio)
               + ". Se ha sumado el tiempo transcurrido desde entonces según el reloj.";
    case CasoParada::reinicioSinTiempo:
        return "El sistema se ha reiniciado desde que se inició el contador, el " + inicioEnTexto(inicio)
               + ", pero esa hora es posterior a la actual. No se ha sumado tiempo.";
    case CasoParada::vuelta:
        return "El contador de milisegundos del sistema ha dado la vuelta desde que se inició el contador, el "
               + inicioEnTexto(inicio) + ". Se ha sumado el tiempo transcurrido desde entonces.";
    // The start is not named here, because its date and time are what could not be read.
    case CasoParada::sinInicio:
        return "La lectura del contador de milisegundos del sistema es menor que la del inicio y no se pueden "
               "leer la fecha y la hora del inicio. No se ha sumado tiempo.";
    }
    return {};
}
