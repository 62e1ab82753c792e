/*
 * Converts between day counts and calendar dates by integer arithmetic on 400-year eras of 146097
 * days, with years that begin in March so that the leap day falls last.
 */
#include "Calendario.h"

// Proleptic Gregorian calendar; day 0 is Saturday 30 December 1899.
Fecha fechaDeDias(std::int64_t dias) {
    const std::int64_t z = dias - 25569 + 719468;  // days since 1 March of year 0
    // Division truncates toward zero, so a negative count is shifted first to round down and keep
    // diaEra within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t diaEra = z - era * 146097;
    // Takes the leap days out before dividing: the era's last day, 146096, gives (146096 - 100 + 4
    // - 1) / 365 = 399, not 400.
    const std::int64_t anioEra = (diaEra - diaEra / 1460 + diaEra / 36524 - diaEra / 146096) / 365;
    const std::int64_t diaAnio = diaEra - (365 * anioEra + anioEra / 4 - anioEra / 100);
    const std::int64_t mp = (5 * diaAnio + 2) / 153;
    Fecha f;
    f.dia = static_cast<int>(diaAnio - (153 * mp + 2) / 5 + 1);
    f.mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    f.anio = static_cast<int>(anioEra + era * 400 + (f.mes <= 2 ? 1 : 0));
    // The second remainder keeps negative days in range: day -7 gives -1, then 6, Saturday.
    f.diaSemana = static_cast<int>(((dias + 6) % 7 + 7) % 7);
    return f;
}

// The day count of a date of the proleptic Gregorian calendar, the inverse of fechaDeDias.
std::int64_t diasDeFecha(int anio, int mes, int dia) {
    const std::int64_t a = anio - (mes <= 2 ? 1 : 0);
    const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
    const std::int64_t anioEra = a - era * 400;
    const std::int64_t diaAnio = (153 * (mes > 2 ? mes - 3 : mes + 9) + 2) / 5 + dia - 1;
    const std::int64_t diaEra = anioEra * 365 + anioEra / 4 - anioEra / 100 + diaAnio;
    return era * 146097 + diaEra - 719468 + 25569;
}

int diasDelMes(int anio, int mes) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
    return mes == 2 && bisiesto ? 29 : kDias[mes - 1];
}
