#include "Reloj.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <time.h>

#include "Entorno.h"

namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr long long kDiasHasta1970 = 25569;

std::int64_t milisegundosDe(clockid_t reloj) {
    timespec ts{};
    clock_gettime(reloj, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::optional<double> fechaHoraLocalDeInstante(std::int64_t instante) {
    // Whole seconds towards minus infinity, so that the milliseconds are never negative.
    const std::int64_t segundos = instante >= 0 ? instante / 1000 : -((-instante + 999) / 1000);
    const std::int64_t ms = instante - segundos * 1000;
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    // Days since 1970 of the local calendar date, counted through a UTC conversion of it.
    std::tm fecha{};
    fecha.tm_year = local.tm_year;
    fecha.tm_mon = local.tm_mon;
    fecha.tm_mday = local.tm_mday;
    const long long diasDesde1970 = static_cast<long long>(timegm(&fecha)) / 86400;
    const long long msDelDia = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000LL + ms;
    return static_cast<double>(diasDesde1970 + kDiasHasta1970) + static_cast<double>(msDelDia) / 86400000.0;
}

double ahoraFechaHora() {
    if (const auto* s = serviciosSimulados(); s && s->fechaHoraLocal) return *s->fechaHoraLocal;
    return fechaHoraLocalDeInstante(milisegundosDe(CLOCK_REALTIME)).value_or(0);
}

std::uint64_t milisegundosDesdeArranque() {
    if (const auto* s = serviciosSimulados(); s && s->milisegundosArranque) return *s->milisegundosArranque;
    return static_cast<std::uint64_t>(milisegundosDe(CLOCK_BOOTTIME));
}

std::uint32_t leerContadorTicks() { return static_cast<std::uint32_t>(milisegundosDesdeArranque() & 0xFFFFFFFFULL); }

std::int64_t instanteUtc() {
    if (const auto* s = serviciosSimulados(); s && s->instanteUtc) return *s->instanteUtc;
    return milisegundosDe(CLOCK_REALTIME);
}

std::optional<std::string> identidadArranque() {
    if (const auto* s = serviciosSimulados(); s && s->identidadArranque) {
        if (s->identidadArranque->empty()) return std::nullopt;
        return *s->identidadArranque;
    }
    std::ifstream archivo("/proc/sys/kernel/random/boot_id");
    std::string identidad;
    if (!std::getline(archivo, identidad) || identidad.empty()) return std::nullopt;
    return identidad;
}

std::optional<std::int64_t> instanteDeFechaHoraLocal(double fechaHora) {
    // From 1 January of year 1 to the end of 31 December 9999, as the text forms allow.
    if (!(fechaHora > -693594 && fechaHora < 2958466)) return std::nullopt;
    // The whole part is the date; the fraction, whatever the sign, the time of day from its
    // start (-1.25 is 6:00 on 29 December 1899).
    auto dias = static_cast<long long>(std::trunc(fechaHora));
    long long msDelDia = std::llround(std::fabs(fechaHora - std::trunc(fechaHora)) * 86400000.0);
    if (msDelDia >= 86400000) {
        msDelDia -= 86400000;
        ++dias;
    }
    // The calendar date of the day count, through UTC where every day has 86,400 seconds.
    const std::time_t medianoche = static_cast<std::time_t>((dias - kDiasHasta1970) * 86400);
    std::tm fecha{};
    if (!gmtime_r(&medianoche, &fecha)) return std::nullopt;
    std::tm local{};
    local.tm_year = fecha.tm_year;
    local.tm_mon = fecha.tm_mon;
    local.tm_mday = fecha.tm_mday;
    local.tm_hour = static_cast<int>(msDelDia / 3600000);
    local.tm_min = static_cast<int>(msDelDia / 60000 % 60);
    local.tm_sec = static_cast<int>(msDelDia / 1000 % 60);
    local.tm_isdst = -1;  // the offset in force at that moment, summer time or not
    const std::tm pedido = local;
    const std::time_t segundos = mktime(&local);
    if (segundos == static_cast<std::time_t>(-1)) {
        // -1 is also 31 December 1969 23:59:59 UTC; anywhere else it is a failure.
        std::tm vuelta{};
        if (!localtime_r(&segundos, &vuelta) || vuelta.tm_year != pedido.tm_year || vuelta.tm_mon != pedido.tm_mon
            || vuelta.tm_mday != pedido.tm_mday || vuelta.tm_hour != pedido.tm_hour
            || vuelta.tm_min != pedido.tm_min || vuelta.tm_sec != pedido.tm_sec)
            return std::nullopt;
    }
    return static_cast<std::int64_t>(segundos) * 1000 + msDelDia % 1000;
}

int desfaseUtcEn(std::int64_t instante) {
    const std::int64_t segundos = instante >= 0 ? instante / 1000 : -((-instante + 999) / 1000);
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}
