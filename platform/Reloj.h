#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Local date and time of day as a date-time value: days since midnight at the start of
// 30 December 1899, the fraction being the time of day, to the millisecond.
double ahoraFechaHora();

// The boot clock: milliseconds since the operating system started, suspended time included,
// in 64 bits (it never wraps).
std::uint64_t milisegundosDesdeArranque();
// The same boot's clock without the time the system slept (CLOCK_MONOTONIC): on one boot, the
// boot clock's elapsed time less this one's is the time slept between two readings.
std::uint64_t milisegundosMonotonos();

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
// show twice is taken at its first instant; one that they skip, with the offset in force
// before the skip (2:30 on a day that goes from 2:00 to 3:00 is read as 3:30). std::nullopt
// when the value is not finite or lies outside what the system can convert. A time typed by a
// person is read through instantesDeFechaHoraLocal instead, which tells those cases apart.
std::optional<std::int64_t> instanteDeFechaHoraLocal(double fechaHora);

// Every instant at which the present time zone's clocks show a local date and time (a
// date-time value), earliest first: one for most times, none for a time that the clocks skip
// (the hour skipped in spring), two for one that they show twice (the hour repeated in autumn).
// Worked out from the offsets in force in the days around the time, each tried, so that the
// answer never depends on what was converted before. None, too, for a value that is not finite
// or lies outside what the system can convert.
std::vector<std::int64_t> instantesDeFechaHoraLocal(double fechaHora);

// The offset from UTC in force at an instant, in seconds east of Greenwich (3600 for
// 2026-12-15 in Madrid); 0 when the system cannot tell.
int desfaseUtcEn(std::int64_t instante);
