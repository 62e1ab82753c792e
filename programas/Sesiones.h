#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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

// The amount of a span of minutes at a price per hour, in cents: minutes × price ÷ 60, rounded to
// the cent, half away from zero (a half cent that binary fractions put a hair below or above
// still counts as a half). Every amount that Velora shows or exports of a session is this one,
// and a period's amount is the sum of its sessions' amounts.
long long centimosDe(double minutos, double precioHora);
// The same as money, "4.14"; beyond what cents in a double hold, the plain product.
double importeDe(double minutos, double precioHora);

struct Sesion {
    // The section's name as the file spells it, one copy for all the sessions of a section.
    std::shared_ptr<const std::string> programa;
    std::int64_t inicio = 0;   // ms since 1970 UTC
    std::int64_t fin = 0;
    double minutos = 0;
    double precioHora = 0;
    std::int64_t clave = 0;    // the instant in the key
    int desfaseInicio = 0;     // seconds east of UTC at the start (the two together: 64 bytes a session)
    int desfaseFin = 0;

    double importe() const { return importeDe(minutos, precioHora); }
};

// The part of a session's span that its minutes do not hold, in seconds: what a stop left out
// (the time the system slept, when the stop was asked not to add it), or what a start of an
// older version or a hand-edited line left out; 0 under a minute, which rounding and clock
// steps account for. The line itself does not say why.
double segundosSinSumar(const Sesion& sesion);

inline constexpr char kPrefijoSesion[] = "Sesion ";

// "Sesion <instante>".
std::string claveSesion(std::int64_t instante);
// The instant of a session's key, std::nullopt for any other key.
std::optional<std::int64_t> instanteDeClaveSesion(std::string_view clave);

// A session's value, and back. A value is the start and the end as
// "2026-12-15T09:00:00.000+01:00" (a day within its month, an offset within ±18:00, the end not
// before the start), the minutes (at least 0, at most kMaxMinutosSesion) and the price per hour
// (at least 0), with "." as decimal mark, one blank between each two, and an amount that cents
// hold exactly. Any other value under a session's key is damaged: it is billed nowhere, and the
// readers say so.
std::string sesionATexto(const Sesion& sesion);
std::optional<Sesion> textoASesion(std::string_view clave, std::string_view valor);
// The same into `sesion`, all but its `programa`: false for a key that is no session's or a value
// that does not read, which leaves `sesion`'s numbers unspecified.
bool leerSesion(std::string_view clave, std::string_view valor, Sesion& sesion);
inline constexpr std::size_t kLargoInstanteGuardado = 29;  // "2026-12-15T09:00:00.000+01:00"
inline constexpr double kMaxMinutosSesion = 1e8;            // about 190 years

// A line under a session's key whose value does not read.
struct SesionDanada {
    std::shared_ptr<const std::string> programa;  // as Sesion's
    std::string clave;
    std::string valor;
};
// "La sesión «Sesion 1765785600000» de «Web» está dañada: «…»; no se ha facturado."
std::string mensajeSesionDanada(const SesionDanada& danada);

// An instant in ISO 8601 with its offset, "2026-12-15T09:00:00+01:00" (with ".000" milliseconds
// when `milisegundos`); beyond the years that four digits hold, the instant's bare number.
std::string instanteIso(std::int64_t instante, int desfase, bool milisegundos = false);

// The same text written at `destino`, which has room for kMaxInstanteIso characters; returns
// where it ends.
inline constexpr std::size_t kMaxInstanteIso = 40;
char* escribirInstanteIso(char* destino, std::int64_t instante, int desfase, bool milisegundos = false);

// A number in the shortest text that reads back as the same double, "." as its decimal mark.
std::string numeroSinRegion(double numero);

// The sessions among a section's keys, in file order; the first line of a key is the one that
// reads (a later one comes from a hand-edited file). The lines of session keys that do not read
// go to `danadas`, when given.
std::vector<Sesion> sesionesDe(const std::string& programa, const std::vector<ClaveIni>& claves,
                               std::vector<SesionDanada>* danadas = nullptr);

// The same, a line at a time, for a reader of a whole file that keeps no string for each line:
// `anadir` takes any key (other keys are passed over) while the line is at hand.
// A reader that only tells the first damaged line (a refusal names it) keeps that one alone:
// a file of millions of damaged lines costs it no string for each.
class SesionesDeSeccion {
public:
    enum class Danadas { todas, laPrimera };
    explicit SesionesDeSeccion(std::string programa, Danadas guardar = Danadas::todas)
        : programa_(std::move(programa)), guardar_(guardar) {}
    void anadir(std::string_view clave, std::string_view valor);

    std::vector<Sesion> sesiones;
    std::vector<SesionDanada> danadas;

private:
    // Whether no line before had the key of `instante`: while the keys rise, as a program's
    // sessions are written, the greatest so far tells; a set of them once they do not.
    bool primeraVez(std::int64_t instante);
    const std::shared_ptr<const std::string>& compartido();

    std::string programa_;
    Danadas guardar_;
    std::shared_ptr<const std::string> nombre_;
    std::vector<std::int64_t> danadasSinGuardar_;  // the instants of those not kept, while the keys do not rise
    std::optional<std::int64_t> mayor_;
    std::unordered_set<std::int64_t> vistas_;
    bool suben_ = true;
};

// A period's figures: minutes added up, and the amount as the sum of each session's amount in
// cents (centimosDe).
struct Totales {
    double minutos = 0;
    long long centimos = 0;
    std::size_t sesiones = 0;
    double importe() const { return static_cast<double>(centimos) / 100; }
    void sumar(const Sesion& sesion);
};
struct TotalesPeriodo {
    std::vector<std::pair<std::string, Totales>> programas;  // in the order they first appear
    Totales total;
};
TotalesPeriodo totalesDe(const std::vector<Sesion>& sesiones);
TotalesPeriodo totalesDe(const std::vector<const Sesion*>& sesiones);

// Minutes as people read them: at most four decimals, so that sums of fractions do not show
// their binary remainder (244.0000000000001 reads 244). Scripts get the exact value.
double minutosParaPersonas(double minutos);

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
