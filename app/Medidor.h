#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a stop of the meter adds to a program's total, and why.
enum class CasoParada {
    normal,             // the stop reading less the start reading
    reinicio,           // the system restarted since the start: the wall-clock time since it
    reinicioSinTiempo,  // the system restarted, but the start lies after now: nothing
    vuelta,             // the tick counter wrapped once since the start: the difference plus 2^32 ms
    sinInicio,          // the stop reading lies below the start reading and the start's date and
                        // time cannot be read back: nothing
};

struct Parada {
    CasoParada caso;
    double segundos;  // the elapsed time to add, in seconds rounded to a double; 0 when nothing
};

// Decides a stop from the start and stop tick readings (`inicioTicks`, `finTicks`, in ms),
// the instant of the stored start's date and time when they can be read back, the instant
// the system started when it is known, and now (instants in ms since 1970 UTC):
// - a start that can be read and lies before the system's start: restart;
// - otherwise a stop reading below the start reading: one wrap when the start can be read,
//   nothing when it cannot;
// - otherwise the plain difference, also for a start reading of 0 (a program never started
//   counts the time since the system started).
Parada calcularParada(double inicioTicks, double finTicks, std::optional<std::int64_t> instanteInicio,
                      std::optional<std::int64_t> instanteArranque, std::int64_t instanteAhora);

// The new total in minutes: `segundos` / 60 held with a 64-bit significand, added to
// `minutosPrevios`, and only the sum rounded to a double.
double nuevoTotal(double minutosPrevios, double segundos);

// The message that tells the user what a stop in case `caso` added, naming the start it
// counted from (`inicio`, a date-time value, in the date and time-of-day text forms). Empty
// for CasoParada::normal, which shows nothing.
std::string mensajeParada(CasoParada caso, double inicio);
