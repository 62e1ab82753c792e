#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Local date and time of day as a date-time value: days since midnight at the start of
// 30 December 1899, the fraction being the time of day, to the millisecond.
double ahoraFechaHora();

// The boot clock: milliseconds since the operating system started, suspended time included,
// in 64 bits (it never wraps).
std::uint64_t milisegundosDesdeArranque();

// The tick reading: the boot clock kept to its low 32 bits.
std::uint32_t leerContadorTicks();

// The present instant in milliseconds since 1970-01-01 00:00 UTC.
std::int64_t instanteUtc();

// The identity of the system's present boot (/proc/sys/kernel/random/boot_id): two readings
// are equal exactly when no restart lies between them. std::nullopt when the system does not
// tell.
std::optional<std::string> identidadArranque();

// An instant (ms since 1970 UTC) as a local date-time value, for showing it; std::nullopt when
// the system cannot convert it.
std::optional<double> fechaHoraLocalDeInstante(std::int64_t instante);

// The instant of a local date and time (a date-time value), in milliseconds since
// 1970-01-01 00:00 UTC, with the offset from UTC in force at that date and time, so that a
// change to or from summer time between two values does not count. A time that the clocks
// skip or repeat is taken with one of the two offsets around it. std::nullopt when the value
// is not finite or lies outside what the system can convert.
std::optional<std::int64_t> instanteDeFechaHoraLocal(double fechaHora);

// The offset from UTC in force at an instant, in seconds east of Greenwich (3600 for
// 2026-12-15 in Madrid); 0 when the system cannot tell.
int desfaseUtcEn(std::int64_t instante);
