#include "Reloj.h"

#include <chrono>
#include <ctime>
#include <time.h>

namespace {
std::function<double()>& relojSustituto() {
    static std::function<double()> f;
    return f;
}
std::function<std::uint32_t()>& contadorSustituto() {
    static std::function<std::uint32_t()> f;
    return f;
}

// Days from 1899-12-30 to 1970-01-01.
constexpr long long kDiasHasta1970 = 25569;
}

double ahoraFechaHora() {
    if (const auto& f = relojSustituto()) return f();
    using namespace std::chrono;
    const auto ahora = system_clock::now();
    const auto ms = duration_cast<milliseconds>(ahora.time_since_epoch()).count();
    const std::time_t segundos = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&segundos, &local);
    // Days since 1970 of the local calendar date, counted through a UTC conversion of it.
    std::tm fecha{};
    fecha.tm_year = local.tm_year;
    fecha.tm_mon = local.tm_mon;
    fecha.tm_mday = local.tm_mday;
    const long long diasDesde1970 = static_cast<long long>(timegm(&fecha)) / 86400;
    const long long msDelDia = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000LL
                               + (ms % 1000 + 1000) % 1000;
    return static_cast<double>(diasDesde1970 + kDiasHasta1970) + static_cast<double>(msDelDia) / 86400000.0;
}

std::uint32_t leerContadorTicks() {
    if (const auto& f = contadorSustituto()) return f();
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000ULL
                                  + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ULL;
    return static_cast<std::uint32_t>(ms & 0xFFFFFFFFULL);
}

void sustituirReloj(std::function<double()> reloj) { relojSustituto() = std::move(reloj); }
void sustituirContadorTicks(std::function<std::uint32_t()> contador) { contadorSustituto() = std::move(contador); }
