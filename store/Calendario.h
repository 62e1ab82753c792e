#pragma once

#include <cstdint>

// The proleptic Gregorian calendar in day counts of the date-time value: day 0 is Saturday
// 30 December 1899, day 25569 is 1 January 1970.
struct Fecha {
    int anio;
    int mes;        // 1 to 12
    int dia;        // 1 to 31
    int diaSemana;  // 0 Sunday to 6 Saturday
};

// The date of a day count.
Fecha fechaDeDias(std::int64_t dias);

// The day count of a date (the month and day are not checked: 31 April is 1 May).
std::int64_t diasDeFecha(int anio, int mes, int dia);

// The days of a month, 28 to 31.
int diasDelMes(int anio, int mes);
