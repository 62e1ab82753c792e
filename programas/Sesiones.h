#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IniTexto.h"

// The history of a program: every span that a stop counted (or that the user added by hand) is
// one session, stored in the program's own section as one extra key, so that the program list
// (headers only) and other readers of the file (which read their eight keys and pass over the
// rest) see nothing new:
//
//   Sesion 1765785600000=2025-12-15T09:00:00.000+01:00 2025-12-15T10:30:00.000+01:00 90 35.5
//
// The key is "Sesion " and the start instant in milliseconds since 1970 UTC (one more
// millisecond while a session of that key exists). The value is the start and the end in ISO
// 8601 with the UTC offset in force at each, the minutes that the session added to "Minutos",
// and the price per hour in force at the stop, numbers with "." whatever the regional settings.
// A session is written in the same replace that changes "Minutos" by its minutes, so the two
// never disagree: what "Minutos" holds beyond the sessions' sum is from before the history.

// The amount of a span of minutes at a price per hour, minutes / 60 × price.
inline double importeDe(double minutos, double precioHora) { return minutos / 60 * precioHora; }

struct Sesion {
    std::string programa;      // the section's name as the file spells it
    std::int64_t inicio = 0;   // ms since 1970 UTC
    int desfaseInicio = 0;     // seconds east of UTC at the start
    std::int64_t fin = 0;
    int desfaseFin = 0;
    double minutos = 0;
    double precioHora = 0;
    std::int64_t clave = 0;    // the instant in the key

    double importe() const { return importeDe(minutos, precioHora); }
};

inline constexpr char kPrefijoSesion[] = "Sesion ";

// "Sesion <instante>".
std::string claveSesion(std::int64_t instante);
// The instant of a session's key, std::nullopt for any other key.
std::optional<std::int64_t> instanteDeClaveSesion(std::string_view clave);

// A session's value, and back; std::nullopt for a value that is not one. A value that reads as
// a session holds its start's text in its first kLargoInstanteGuardado characters, and its
// end's in as many after the space that follows.
std::string sesionATexto(const Sesion& sesion);
std::optional<Sesion> textoASesion(std::string_view clave, std::string_view valor);
// The same into `sesion`, all but its `programa`: false for a value that is not a session,
// which leaves `sesion`'s numbers unspecified.
bool leerSesion(std::string_view clave, std::string_view valor, Sesion& sesion);
inline constexpr std::size_t kLargoInstanteGuardado = 29;  // "2026-12-15T09:00:00.000+01:00"

// leerSesion for many values one after the other (a listing of the whole history), quicker for
// what a value shares with the one before: the date of an instant, its offset, the price. The
// same answers as leerSesion, whatever came before.
class LectorSesiones {
public:
    bool leer(std::string_view clave, std::string_view valor, Sesion& sesion);
    // The same for a key already read into `sesion.clave`.
    bool leerValor(std::string_view valor, Sesion& sesion);
    // The line that stops write for a session, "Sesion 1765785600000=<value>" and its line end
    // (CR, LF, CRLF, or none at the text's end), at the start of `resto`, as a reader of a whole
    // file takes it (recorrerSeccionesIni's tomarLinea): its value read into `sesion` as leer
    // reads it, with the key's text put in `clave` and the value's in `valor`; returns the line's
    // length with its end. The key's instant is left for the caller to read if it needs it
    // (instanteDeClaveSesion), and `sesion.clave` as it was. Any other line gives 0, for the
    // rules to read: blanks, quotes, another key, a key of more than 18 digits, numbers that are
    // not digits and points, a value longer than a read keeps, or a value that is no session.
    std::size_t leerLinea(std::string_view resto, Sesion& sesion, std::string_view& clave, std::string_view& valor);

private:
    bool leerInstante(const char* iso, std::int64_t& instante, int& desfase);
    // A date ("2026-12-15") or an offset ("+01:00") that is not the last one's.
    [[gnu::noinline]] bool leerFecha(const char* fecha);
    [[gnu::noinline]] bool leerDesfase(const char* desfase);
    bool leerPrecio(std::string_view texto, double& precio);

    // The last date and offset read, as their text and what it gave; the text starts as no
    // date's, nor offset's.
    std::array<char, 10> fecha_{};  // "2026-12-15"
    std::int64_t dias_ = 0;
    std::array<char, 6> desfaseTexto_{};  // "+01:00"
    int desfase_ = 0;
    std::int64_t base_ = 0;  // that date's local midnight under that offset, in ms since 1970 UTC
    std::array<char, 24> precioTexto_{};
    std::size_t largoPrecio_ = precioTexto_.size() + 1;
    double precio_ = 0;
    // How many digits the last key of leerLinea had (0 for none, or more than 16), and which of
    // 16 bytes they were.
    std::size_t cifrasClave_ = 0;
    std::array<std::uint64_t, 2> mascarasClave_{};
};

// An instant in ISO 8601 with its offset, "2026-12-15T09:00:00+01:00" (with ".000" milliseconds
// when `milisegundos`); beyond the years that four digits hold, the instant's bare number.
std::string instanteIso(std::int64_t instante, int desfase, bool milisegundos = false);

// The same text written at `destino`, which has room for kMaxInstanteIso characters; returns
// where it ends.
inline constexpr std::size_t kMaxInstanteIso = 40;
char* escribirInstanteIso(char* destino, std::int64_t instante, int desfase, bool milisegundos = false);

// A number in the shortest text that reads back as the same double, "." as its decimal mark.
std::string numeroSinRegion(double numero);

// The sessions among a section's keys, in file order.
std::vector<Sesion> sesionesDe(const std::string& programa, const std::vector<ClaveIni>& claves);

// Of the sessions of one section, in file order, those whose key a session before them already
// has go: the first line of a key is the one that reads (a later one comes from a hand-edited
// file). The second form takes a range of anything that holds a session, `clave` telling its key,
// and returns the end of those that stay at its front.
void quitarClavesRepetidas(std::vector<Sesion>& sesiones);
template <typename It, typename Clave>
It quitarClavesRepetidas(It primera, It ultima, Clave clave) {
    // Keys rise in file order as stops record them: then none repeats. Otherwise a repeated one
    // is found by sorting the keys rather than hashing each.
    using T = typename std::iterator_traits<It>::value_type;
    const auto noCrece = [&](const T& a, const T& b) { return clave(a) >= clave(b); };
    if (std::adjacent_find(primera, ultima, noCrece) == ultima) return ultima;
    const auto n = static_cast<std::size_t>(ultima - primera);
    std::vector<std::pair<std::int64_t, std::size_t>> orden;
    orden.reserve(n);
    for (std::size_t i = 0; i < n; ++i) orden.emplace_back(clave(*(primera + static_cast<std::ptrdiff_t>(i))), i);
    std::sort(orden.begin(), orden.end());
    std::vector<bool> repetida(n, false);
    for (std::size_t i = 1; i < n; ++i)
        if (orden[i].first == orden[i - 1].first) repetida[orden[i].second] = true;
    It queda = primera;
    for (std::size_t i = 0; i < n; ++i) {
        const It esta = primera + static_cast<std::ptrdiff_t>(i);
        if (repetida[i]) continue;
        if (queda != esta) *queda = std::move(*esta);
        ++queda;
    }
    return queda;
}

// The key for a session starting at `inicio` that none of `claves` has.
std::int64_t claveLibre(std::int64_t inicio, const std::vector<ClaveIni>& claves);

// The local calendar day of an instant as the session lived it (with its stored offset), as a
// date-time value (whole days since 30 December 1899).
double diaLocal(std::int64_t instante, int desfase);

// A period of local calendar days (date-time values), both ends included; an end not given is
// open. A session belongs to the period in which it starts.
struct Periodo {
    std::optional<double> desde, hasta;
    bool contiene(const Sesion& sesion) const;
};

// The periods that the history offers, for `hoy` (a date-time value; weeks from Monday).
enum class PeriodoNombrado { hoy, ayer, estaSemana, semanaPasada, esteMes, mesPasado, esteAnio, todo };
Periodo periodoNombrado(PeriodoNombrado periodo, double hoy);

// A date written "AAAA-MM-DD" as a date-time value; std::nullopt for any other text or a day
// that the calendar lacks.
std::optional<double> fechaIso(std::string_view texto);
