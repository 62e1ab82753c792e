// The floating-point text form both ways, against std::to_chars / std::from_chars of the
// same values: the fastest standard conversions, with no rounding rules or separators of
// their own. Each benchmark cycles through 4096 values of one kind.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "FormatoReal.h"

namespace {

constexpr std::size_t kValores = 4096;

// 0: prices and minute totals with few digits (12.5, 437.25); 1: full 15-digit values from
// 0.001 to 1E6 (fixed notation); 2: full values of any magnitude from 1E-30 to 1E30 (mostly
// scientific notation).
std::vector<double> valores(int clase) {
    std::mt19937_64 azar(12345);
    std::vector<double> v(kValores);
    for (double& x : v) {
        if (clase == 0) {
            x = std::uniform_int_distribution<int>(0, 400000)(azar) / 4.0;
        } else {
            const int exponente = clase == 1 ? std::uniform_int_distribution<int>(-3, 5)(azar)
                                             : std::uniform_int_distribution<int>(-30, 30)(azar);
            x = std::uniform_real_distribution<double>(1.0, 10.0)(azar) * std::pow(10.0, exponente);
        }
    }
    return v;
}

std::vector<std::string> textos(int clase) {
    std::vector<std::string> t;
    for (const double x : valores(clase)) t.push_back(realATexto(x));
    return t;
}

void etiquetar(benchmark::State& state) {
    static const char* const nombres[] = {"cortos", "fijos", "cientificos"};
    state.SetLabel(nombres[state.range(0)]);
}

void BM_realATexto(benchmark::State& state) {
    const std::vector<double> v = valores(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        std::string texto = realATexto(v[i++ % kValores]);
        benchmark::DoNotOptimize(texto);
    }
    etiquetar(state);
}

void BM_to_chars(benchmark::State& state) {
    const std::vector<double> v = valores(static_cast<int>(state.range(0)));
    char buffer[64];
    std::size_t i = 0;
    for (auto _ : state) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v[i++ % kValores]);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::ClobberMemory();
    }
    etiquetar(state);
}

// The same with 15 significant digits, the text form's own precision.
void BM_to_chars_general15(benchmark::State& state) {
    const std::vector<double> v = valores(static_cast<int>(state.range(0)));
    char buffer[64];
    std::size_t i = 0;
    for (auto _ : state) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v[i++ % kValores], std::chars_format::general, 15);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::ClobberMemory();
    }
    etiquetar(state);
}

void BM_textoAReal(benchmark::State& state) {
    const std::vector<std::string> t = textos(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = textoAReal(t[i++ % kValores]);
        benchmark::DoNotOptimize(x);
    }
    etiquetar(state);
}

void BM_from_chars(benchmark::State& state) {
    const std::vector<std::string> t = textos(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& texto = t[i++ % kValores];
        double x = 0;
        const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), x);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::DoNotOptimize(x);
    }
    etiquetar(state);
}

}  // namespace

BENCHMARK(BM_realATexto)->DenseRange(0, 2);
BENCHMARK(BM_to_chars)->DenseRange(0, 2);
BENCHMARK(BM_to_chars_general15)->DenseRange(0, 2);
BENCHMARK(BM_textoAReal)->DenseRange(0, 2);
BENCHMARK(BM_from_chars)->DenseRange(0, 2);

BENCHMARK_MAIN();
