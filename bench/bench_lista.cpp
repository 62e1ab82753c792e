// The window's program list put in order (NombresLista::ordenar) for a file of a million
// sections of short ASCII names, by the places of ASCII characters (argument 1) and by a
// collation key for each name (argument 0), in the C locale and in Spanish.
// Usage: bench_lista [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <string>

#include "NombresLista.h"
#include "ViasRapidas.h"

namespace {

void ordenar(benchmark::State& estado, const char* idioma) {
    QLocale::setDefault(QLocale(QString::fromLatin1(idioma)));
    viasRapidas().pesosAscii = estado.range(0) != 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        NombresLista nombres;
        char nombre[32];
        for (unsigned i = 0; i < 1000000; ++i) {
            std::snprintf(nombre, sizeof nombre, "%x", i * 2654435761u % 1000000u);
            nombres.anadir(nombre);
        }
        estado.ResumeTiming();
        nombres.ordenar();
        benchmark::DoNotOptimize(nombres.size());
    }
    viasRapidas().pesosAscii = true;
}

void BM_OrdenarC(benchmark::State& estado) { ordenar(estado, "C"); }
void BM_OrdenarEspanol(benchmark::State& estado) { ordenar(estado, "es_ES"); }

}  // namespace

BENCHMARK(BM_OrdenarC)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdenarEspanol)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication aplicacion(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
