#include "Reloj.h"

#include <algorithm>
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

std::uint64_t milisegundosMonotonos() {
    if (const auto* s = serviciosSimulados(); s && s->milisegundosMonotonos) return *s->milisegundosMonotonos;
    if (const auto* s = serviciosSimulados(); s && s->milisegundosArranque) return *s->milisegundosArranque;
    return static_cast<std::uint64_t>(milisegundosDe(CLOCK_MONOTONIC));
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

namespace {

// A local date and time split into its whole seconds as if the clocks ran on UTC (the local
// date's midnight in UTC, plus the time of day) and its milliseconds; false when the value is
// not finite or lies outside the years 1 to 9999, as the text forms allow.
bool segundosLocales(double fechaHora, std::int64_t& segundos, std::int64_t& ms) {
    if (!(fechaHora > -693594 && fechaHora < 2958466)) return false;
    // The whole part is the date; the fraction, whatever the sign, the time of day from its
    // start (-1.25 is 6:00 on 29 December 1899).
    auto dias = static_cast<long long>(std::trunc(fechaHora));
    long long msDelDia = std::llround(std::fabs(fechaHora - std::trunc(fechaHora)) * 86400000.0);
    if (msDelDia >= 86400000) {
        msDelDia -= 86400000;
        ++dias;
    }
    segundos = (dias - kDiasHasta1970) * 86400 + msDelDia / 1000;
    ms = msDelDia % 1000;
    return true;
}

// The offset from UTC in force at a second since 1970, in seconds east; std::nullopt when the
// system cannot convert it.
std::optional<long> desfaseEnSegundo(std::int64_t segundos) {
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    return local.tm_gmtoff;
}

// The seconds since 1970 at which the clocks show `local` (seconds counted as segundosLocales
// counts them). An instant shows it when the offset in force then, added to it, gives it. The
// offsets tried are those in force every 12 hours from a day and a half before to a day and a
// half after: any offset in force around a local time (at most 26 hours from UTC) is among
// them, unless the zone changed its offset twice within those three days.
std::vector<std::int64_t> segundosQueMuestran(std::int64_t local) {
    std::vector<long> desfases;
    for (int k = -3; k <= 3; ++k)
        if (const auto d = desfaseEnSegundo(local + k * 43200LL))
            if (std::find(desfases.begin(), desfases.end(), *d) == desfases.end()) desfases.push_back(*d);
    std::vector<std::int64_t> instantes;
    for (const long d : desfases)
        if (desfaseEnSegundo(local - d) == d) instantes.push_back(local - d);
    std::sort(instantes.begin(), instantes.end());
    return instantes;
}

}  // namespace

std::optional<std::int64_t> instanteDeFechaHoraLocal(double fechaHora) {
    std::int64_t local = 0, ms = 0;
    if (!segundosLocales(fechaHora, local, ms)) return std::nullopt;
    const std::vector<std::int64_t> instantes = segundosQueMuestran(local);
    if (!instantes.empty()) return instantes.front() * 1000 + ms;
    // Skipped by the clocks: read with the offset in force a day before.
    const auto antes = desfaseEnSegundo(local - 86400);
    if (!antes) return std::nullopt;
    return (local - *antes) * 1000 + ms;
}

std::vector<std::int64_t> instantesDeFechaHoraLocal(double fechaHora) {
    std::int64_t local = 0, ms = 0;
    if (!segundosLocales(fechaHora, local, ms)) return {};
    std::vector<std::int64_t> instantes = segundosQueMuestran(local);
    for (std::int64_t& i : instantes) i = i * 1000 + ms;
    return instantes;
}

int desfaseUtcEn(std::int64_t instante) {
    const std::int64_t segundos = instante >= 0 ? instante / 1000 : -((-instante + 999) / 1000);
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}
