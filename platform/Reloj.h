#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// Local date and time of day as a date-time value: days since midnight at the start of
// 30 December 1899, the fraction being the time of day, to the millisecond.
double ahoraFechaHora();

// The tick reading: milliseconds since the operating system started (suspended time
// included), kept to its low 32 bits.
std::uint32_t leerContadorTicks();

// The instant at which the operating system started, in milliseconds since 1970-01-01 00:00
// UTC: the wall clock now less the full 64-bit time since the start (suspended time
// included), so a wrap of the 32-bit tick reading plays no part. Moves with the wall clock
// when that is set. std::nullopt when the system does not tell.
std::optional<std::int64_t> instanteArranque();

// The present instant in milliseconds since 1970-01-01 00:00 UTC. While the clock is
// replaced, the replacement's local date and time turned into an instant.
std::int64_t instanteAhora();

// The instant of a local date and time (a date-time value), in milliseconds since
// 1970-01-01 00:00 UTC, with the offset from UTC in force at that date and time, so that a
// change to or from summer time between two values does not count. A time that the clocks
// skip or repeat is taken with one of the two offsets around it. std::nullopt when the value
// is not finite or lies outside what the system can convert.
std::optional<std::int64_t> instanteDeFechaHoraLocal(double fechaHora);

// Tests only: replace the clock, the tick counter or the instant the system started; an
// empty function restores the real one.
void sustituirReloj(std::function<double()> reloj);
void sustituirContadorTicks(std::function<std::uint32_t()> contador);
void sustituirInstanteArranque(std::function<std::optional<std::int64_t>()> instante);
