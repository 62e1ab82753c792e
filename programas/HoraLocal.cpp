/*
 * Converts between a local date and time, typed or held as a date-time value, and an instant in
 * milliseconds since 1970 UTC. The reader consumes its text from the front, each helper removing
 * what it has read, so whatever is left over decides whether an offset follows or the text is
 * refused. The resulting FechaHoraEscrita then becomes an instant by plain arithmetic when it
 * carries an offset, and otherwise by asking which instants the time zone gives for it: none is
 * refused, one is taken, two need a choice.
 */
#include "HoraLocal.h"

#include <charconv>
#include <cmath>

#include "FormatoFechaHora.h"
#include "Reloj.h"
#include "Sesiones.h"

namespace {

// Subtracted from a date-time value's whole days, it leaves days since 1970: 25570 becomes 1, the
// second of January.
constexpr std::int64_t kDiasHasta1970 = 25569;

// One or two digits (`unaOdos`), or exactly two, at the front of `texto`, no more than `maximo`;
// the text after them in `texto`.
std::optional<int> cifras(std::string_view& texto, bool unaOdos, int maximo) {
    std::size_t n = 0;
    while (n < texto.size() && n < 2 && texto[n] >= '0' && texto[n] <= '9') ++n;
    // The scan stops at two digits, so "123:00" leaves "3:00" behind and the caller's test for a
    // colon refuses it.
    if (n == 0 || (!unaOdos && n != 2)) return std::nullopt;
    int valor = 0;
    std::from_chars(texto.data(), texto.data() + n, valor);
    texto.remove_prefix(n);
    if (valor > maximo) return std::nullopt;
    return valor;
}

// "HH:MM[:SS]" at the front of `texto`, as seconds of the day; the rest left in `texto`.
std::optional<int> horaDelDia(std::string_view& texto) {
    const auto h = cifras(texto, true, 23);
    if (!h || !texto.starts_with(':')) return std::nullopt;
    texto.remove_prefix(1);
    const auto m = cifras(texto, false, 59);
    if (!m) return std::nullopt;
    int s = 0;
    if (texto.starts_with(':')) {
        texto.remove_prefix(1);
        const auto leidos = cifras(texto, false, 59);
        if (!leidos) return std::nullopt;
        s = *leidos;
    }
    return *h * 3600 + *m * 60 + s;
}

// The clocks' change around a local time, in seconds: the offset a day after less the offset a
// day before (3600 when they go forward an hour, -3600 when they go back).
int cambioDeHora(const FechaHoraEscrita& e) {
    // The local time is taken as if it were UTC. That is wrong by the offset, but a day's margin
    // on each side still puts the two samples before and after the change: for Madrid's 2026-03-29
    // 02:30, 7200 less 3600 gives 3600.
    const std::int64_t local = ((e.dias - kDiasHasta1970) * 86400 + e.segundos) * 1000;
    return desfaseUtcEn(local + 86'400'000) - desfaseUtcEn(local - 86'400'000);
}

// "una hora", "media hora", "2 horas", "20 minutos".
std::string duracion(int segundos) {
    if (segundos == 3600) return "una hora";
    if (segundos == 1800) return "media hora";
    // Whatever is not whole hours is told in minutes: 5400 gives "90 minutos".
    if (segundos % 3600 == 0) return std::to_string(segundos / 3600) + " horas";
    return std::to_string(segundos / 60) + " minutos";
}

// "+02:00".
std::string desfaseEnTexto(int desfase) {
    // Only the last six characters, the offset, are kept, so any instant with a four-digit year
    // would serve.
    const std::string iso = instanteIso(0, desfase);
    return iso.substr(iso.size() - 6);
}

}  // namespace

FechaHoraEscrita FechaHoraEscrita::deFechaHora(double fechaHora) {
    // Rounding comes before the split into day and time, so that it can carry into the next day:
    // 0.999999 is 86,399.9 s, which becomes day 1 at 0 s and not second 86,400 of day 0.
    const auto segundos = static_cast<std::int64_t>(std::llround(fechaHora * 86400.0));
    FechaHoraEscrita e;
    // Division rounds towards zero, so negative values are pushed down to the day before: -1 s
    // gives day -1 and second 86,399.
    e.dias = segundos >= 0 ? segundos / 86400 : -((-segundos + 86399) / 86400);
    e.segundos = static_cast<int>(segundos - e.dias * 86400);
    return e;
}

std::optional<FechaHoraEscrita> leerFechaHoraEscrita(std::string_view texto, double hoy) {
    FechaHoraEscrita e;
    e.dias = static_cast<std::int64_t>(std::floor(hoy));
    // A blank or "T" after ten characters marks a date in front; without it the whole text is a
    // time on the day `hoy`.
    if (texto.size() > 10 && (texto[10] == ' ' || texto[10] == 'T')) {
        const std::optional<double> fecha = fechaIso(texto.substr(0, 10));
        if (!fecha) return std::nullopt;
        e.dias = static_cast<std::int64_t>(*fecha);
        texto.remove_prefix(11);
    }
    const std::optional<int> segundos = horaDelDia(texto);
    if (!segundos) return std::nullopt;
    e.segundos = *segundos;
    if (texto.empty()) return e;
    const int signo = texto.front() == '+' ? 1 : texto.front() == '-' ? -1 : 0;
    if (signo == 0) return std::nullopt;
    texto.remove_prefix(1);
    const auto h = cifras(texto, false, 18);
    if (!h || !texto.starts_with(':')) return std::nullopt;
    texto.remove_prefix(1);
    const auto m = cifras(texto, false, 59);
    // The sum is tested because each part alone passes: "18:00" is 1080 minutes and is taken,
    // "18:01" is 1081 and is refused.
    if (!m || !texto.empty() || *h * 60 + *m > 18 * 60) return std::nullopt;
    // The sign covers the minutes too: "-03:30" is -12,600 s.
    e.desfase = signo * (*h * 3600 + *m * 60);
    return e;
}

std::string instanteEscrito(std::int64_t instante) {
    std::string texto = instanteIso(instante, desfaseUtcEn(instante));
    if (texto.size() > 10 && texto[10] == 'T') texto[10] = ' ';
    return texto;
}

InstanteEscrito instanteDeFechaHora(const FechaHoraEscrita& e, const EleccionInstante& elegir) {
    // A typed offset settles the instant without consulting the time zone: 2026-10-25 02:30 with
    // +01:00 is 01:30 UTC.
    if (e.desfase) return {((e.dias - kDiasHasta1970) * 86400 + e.segundos - *e.desfase) * 1000, {}, {}};
    const std::vector<std::int64_t> instantes = instantesDeFechaHoraLocal(e.fechaHora());
    if (instantes.size() == 1) return {instantes.front(), {}, {}};
    const auto rechazo = [](std::string motivo) {
        return InstanteEscrito{std::nullopt, motivo, motivo + " No se ha cambiado nada."};
    };
    const int cambio = cambioDeHora(e);
    if (instantes.empty()) {
        if (cambio <= 0) return rechazo("Esa fecha y hora no existen en este huso horario.");
        return rechazo("Esa fecha y hora no existen en este huso horario: el reloj se adelantó " + duracion(cambio) + ".");
    }
    // The cause is told only when the offsets a day either side show the clocks going back.
    const std::string porque = cambio < 0 ? ": el reloj se atrasó " + duracion(-cambio) + "." : ".";
    const std::int64_t primera = instantes.front(), segunda = instantes.back();
    if (!elegir)
        return rechazo("Esa fecha y hora se dan dos veces en este huso horario" + porque + " Escriba su desfase: «" +
                       instanteEscrito(primera) + "» es la primera y «" + instanteEscrito(segunda) + "» la segunda.");
    const double local = e.fechaHora();
    const std::string hora = horaATexto(local);
    const std::optional<std::size_t> eleccion =
        elegir("El " + fechaATexto(local) + " a las " + hora + " se da dos veces en este huso horario" + porque +
                   " ¿Cuál de las dos es?",
               {hora + " UTC" + desfaseEnTexto(desfaseUtcEn(primera)) + " (la primera)",
                hora + " UTC" + desfaseEnTexto(desfaseUtcEn(segunda)) + " (la segunda)"});
    // Cancelling, or an index other than the two offered, gives neither instant nor message, which
    // tells the caller that nobody needs to be warned.
    if (!eleccion || *eleccion > 1) return {};
    return {*eleccion == 0 ? primera : segunda, {}, {}};
}
