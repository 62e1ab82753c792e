#pragma once

#include <cstdint>
#include <functional>

// Local date and time of day as a date-time value: days since midnight at the start of
// 30 December 1899, the fraction being the time of day, to the millisecond.
double ahoraFechaHora();

// The tick reading: milliseconds since the operating system started (suspended time
// included), kept to its low 32 bits.
std::uint32_t leerContadorTicks();

// Tests only: replace the clock or the tick counter; an empty function restores the real one.
void sustituirReloj(std::function<double()> reloj);
void sustituirContadorTicks(std::function<std::uint32_t()> contador);
