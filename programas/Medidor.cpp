/*
 * Works out the time between a recorded start and a stop, choosing the clock that can be relied on
 * for the pair, and adds it to a total in minutes. The start's record travels as one line of text,
 * and calcularParada compares what was read back with the readings at the stop. It reports which
 * case applied along with the seconds, so that the caller can tell a measured time from one that
 * could not be had.
 */
#include "Medidor.h"

#include <charconv>
#include <vector>

namespace {

// The whole text must be the number: "12x", an empty text and, for an unsigned type, "-1" are
// refused.
template <typename T>
std::optional<T> entero(std::string_view texto) {
    T valor{};
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (error != std::errc() || fin != texto.data() + texto.size() || texto.empty()) return std::nullopt;
    return valor;
}

}  // namespace

// Fields are parted by single blanks, so `arranque` must hold none if the text is to be read back.
std::string inicioSistemaATexto(const InicioSistema& inicio) {
    return inicio.arranque + " " + std::to_string(inicio.milisegundos) + " " + std::to_string(inicio.instante) +
           (inicio.monotonos ? " " + std::to_string(*inicio.monotonos) : std::string());
}

std::optional<InicioSistema> textoAInicioSistema(std::string_view texto) {
    std::vector<std::string_view> campos;
    for (std::size_t desde = 0;;) {
        const std::size_t blanco = texto.find(' ', desde);
        campos.push_back(texto.substr(desde, blanco == std::string_view::npos ? std::string_view::npos : blanco - desde));
        if (blanco == std::string_view::npos) break;
        desde = blanco + 1;
    }
    if ((campos.size() != 3 && campos.size() != 4) || campos[0].empty()) return std::nullopt;
    const auto milisegundos = entero<std::uint64_t>(campos[1]);
    const auto instante = entero<std::int64_t>(campos[2]);
    const auto monotonos = campos.size() == 4 ? entero<std::uint64_t>(campos[3]) : std::nullopt;
    // A fourth field that is present but unreadable refuses the whole record, rather than passing
    // for one without it.
    if (!milisegundos || !instante || (campos.size() == 4 && !monotonos)) return std::nullopt;
    return InicioSistema{std::string(campos[0]), *milisegundos, *instante, monotonos};
}

// Keeps the low 32 bits, as a counter that wraps after about 49.7 days shows them: 4,294,967,301
// gives 5.
double ticksDe(std::uint64_t milisegundos) { return static_cast<double>(milisegundos & 0xFFFFFFFFULL); }

Parada calcularParada(const LecturasParada& l) {
    // The record counts only if its low 32 bits equal the start's tick reading; otherwise it
    // belongs to another start, and the ticks alone are used below. Exact comparison works because
    // a double holds every 32-bit whole number.
    const bool deEsteInicio = l.inicio && ticksDe(l.inicio->milisegundos) == l.inicioTicks;
    if (deEsteInicio && l.arranque) {
        if (*l.arranque == l.inicio->arranque) {
            // The boot clock runs on through suspends and never wraps: its difference is the
            // time since the start, however many times the 32-bit reading went round.
            if (l.milisegundos < l.inicio->milisegundos) return {CasoParada::negativo, 0};
            const std::uint64_t transcurrido = l.milisegundos - l.inicio->milisegundos;
            // The sleepless clock's elapsed time is the time awake; the rest was slept.
            double suspendido = 0;
            // With 10,000 ms elapsed and 7,000 awake, 3 s were slept. A missing or backward
            // reading leaves 0.
            if (l.inicio->monotonos && l.monotonos && *l.monotonos >= *l.inicio->monotonos) {
                const std::uint64_t despierto = *l.monotonos - *l.inicio->monotonos;
                if (despierto < transcurrido) suspendido = static_cast<double>(transcurrido - despierto) / 1000;
            }
            return {CasoParada::mismoArranque, static_cast<double>(transcurrido) / 1000, suspendido};
        }
        // The tick readings belong to two runs of a system, or to two machines, and say nothing
        // together; the UTC clock spans both.
        const std::int64_t transcurrido = l.instante - l.inicio->instante;
        // The UTC clock can be set back, so a negative difference yields no time.
        if (transcurrido < 0) return {CasoParada::otroArranqueSinTiempo, 0};
        return {CasoParada::otroArranque, static_cast<double>(transcurrido) / 1000};
    }
    const double diferencia = ticksDe(l.milisegundos) - l.inicioTicks;
    if (diferencia < 0) return {CasoParada::negativo, 0};
    return {CasoParada::sinMarca, diferencia / 1000};
}

double nuevoTotal(double minutosPrevios, double segundos) {
    const long double total = static_cast<long double>(segundos) / 60 + minutosPrevios;
    return static_cast<double>(total);
}

std::string duracionEnTexto(double segundos) {
    // Zero, negative and NaN all fail the comparison and give 0; fractions are dropped, so 59.9 is
    // "59 s".
    const auto total = segundos > 0 ? static_cast<std::uint64_t>(segundos) : 0;
    const std::uint64_t dias = total / 86400, horas = total % 86400 / 3600, minutos = total % 3600 / 60,
                        resto = total % 60;
    const auto parte = [](std::uint64_t n, const char* unidad) { return std::to_string(n) + " " + unidad; };
    if (total < 60) return parte(resto, "s");
    if (total < 3600) return parte(minutos, "min") + (resto ? " " + parte(resto, "s") : "");
    std::string texto;
    if (dias) texto = parte(dias, dias == 1 ? "día" : "días") + " ";
    // From an hour up the seconds are left out, and the hours are written even when zero: 86,465 s
    // gives "1 día 0 h 1 min".
    texto += parte(horas, "h");
    if (minutos) texto += " " + parte(minutos, "min");
    return texto;
}
