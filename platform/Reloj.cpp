#include "Reloj.h"

#include <chrono>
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
