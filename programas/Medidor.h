#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The meter's arithmetic: what a stop adds to a program's total.
//
// A start stores the low 32 bits of the boot clock in "Inicio temporizador", as every copy of
// the program does, and beside it, in "Inicio sistema", what tells a stop exactly how long ago
// that was: the boot it was taken in, the full 64-bit boot clock and the UTC instant. Local
// dates, times of day and time zones never enter the elapsed time: a laptop that changes time
// zone, or a summer-time change, between start and stop adds nothing and loses nothing.

// The start as "Inicio sistema" holds it.
struct InicioSistema {
    std::string arranque;         // the boot identity
    std::uint64_t milisegundos;   // the boot clock at the start
    std::int64_t instante;        // ms since 1970-01-01 00:00 UTC at the start
    // The clock that stops while the system sleeps, at the start; a start of an older version
    // has none, and its stop counts sleep as awake time.
    std::optional<std::uint64_t> monotonos;
};

// "Inicio sistema"'s text: the fields separated by single blanks,
// "6d1f0c2e-8b7a-4f2e-9c55-0d6a3e1b2f90 5000 1678881600000 4900" (three without the last).
std::string inicioSistemaATexto(const InicioSistema& inicio);

// The fields of that text, or std::nullopt for any other text (an empty or hand-edited value).
std::optional<InicioSistema> textoAInicioSistema(std::string_view texto);

// How a stop counted, in the order in which it decides:
enum class CasoParada {
    mismoArranque,          // the start's boot is this one: the difference of the 64-bit boot clocks
    otroArranque,           // another boot (a restart, or another machine): the UTC span since the start
    otroArranqueSinTiempo,  // another boot, but the start lies after now: nothing
    sinMarca,               // no "Inicio sistema" of this start: the difference of the 32-bit tick readings
    negativo,               // that difference is negative (a start from another boot or a wrap): nothing
};

// What a stop reads: the stored start tick reading and "Inicio sistema" (std::nullopt when
// missing or unreadable), and the clocks now.
struct LecturasParada {
    double inicioTicks = 0;
    std::optional<InicioSistema> inicio;
    std::uint64_t milisegundos = 0;        // the boot clock now
    std::optional<std::string> arranque;   // the boot identity now, std::nullopt when unknown
    std::int64_t instante = 0;             // ms since 1970 UTC now
    std::optional<std::uint64_t> monotonos;  // the clock that stops in sleep, now
};

struct Parada {
    CasoParada caso;
    double segundos;  // the elapsed time to add, in seconds rounded to a double; 0 when nothing
    // Of those, the seconds the system slept (same boot, both readings of the sleepless clock
    // known); 0 otherwise.
    double suspendido = 0;
};

// The stop reading that goes to "Fin temporizador": the boot clock's low 32 bits.
double ticksDe(std::uint64_t milisegundos);

// Decides a stop. "Inicio sistema" counts only when it belongs to the stored start (its boot
// clock's low 32 bits are the stored tick reading): a start by a copy that does not write it
// leaves an older one behind, which must not be taken for this start's.
Parada calcularParada(const LecturasParada& lecturas);

// The new total in minutes: `segundos` / 60 held with a 64-bit significand, added to
// `minutosPrevios`, and only the sum rounded to a double.
double nuevoTotal(double minutosPrevios, double segundos);

// A span for a message, to the second under an hour and to the minute above it:
// "45 s", "3 min 20 s", "2 h 3 min", "3 días 16 h 5 min" (1 día). Negative spans read as 0 s.
std::string duracionEnTexto(double segundos);
