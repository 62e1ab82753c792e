// The history dialog over two years of a heavy user: 20 programs × 10 stops a day × 730 days,
// 146,000 sessions (about 15 MB). Goals (what a person feels): "Todo" shown within 1 s, a
// column sorted within 0.5 s, no single step on the window's thread over 0.2 s (the clock of the
// main window would stop that long), and the memory it takes below 3 times the file's size.
// Run under QT_QPA_PLATFORM=offscreen (bench_historial.sh does).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <string>

#include "DialogoHistorial.h"
#include "Dialogos.h"
#include "Entorno.h"
#include "Sesiones.h"

namespace {

using Reloj = std::chrono::steady_clock;

double segundosDesde(Reloj::time_point t) { return std::chrono::duration<double>(Reloj::now() - t).count(); }

long maxRssKb() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

// The file: each program's ten sessions a day of 25 minutes, every 40 minutes from 08:00, at
// UTC+1 (programs may overlap one another).
std::string crearArchivo(const std::string& carpeta) {
    const std::string ruta = carpeta + "/velora.INI";
    std::ofstream f(ruta);
    const std::int64_t dia = 86'400'000;
    const std::int64_t hoy = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count() / dia * dia;
    for (int p = 0; p < 20; ++p) {
        f << "[Cliente " << p << "]\nActivo=N\nPrecio Hora=" << 30 + p << ".5\nMinutos=" << 730 * 10 * 25 / 20 << "\n";
        for (int d = 730; d > 0; --d)
            for (int k = 0; k < 10; ++k) {
                Sesion s;
                s.inicio = hoy - d * dia + 7 * 3'600'000 + k * 40 * 60'000;
                s.fin = s.inicio + 25 * 60'000;
                s.desfaseInicio = s.desfaseFin = 3600;
                s.minutos = 25;
                s.precioHora = 30.5 + p;
                f << claveSesion(s.inicio) << "=" << sesionATexto(s) << "\n";
            }
    }
    return ruta;
}

void BM_HistorialTodo(benchmark::State& state) {
    QTemporaryDir carpeta;
    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpeta.path().toStdString() + "/velora";
    const std::string ruta = crearArchivo(carpeta.path().toStdString());
    const double megas = static_cast<double>(std::ifstream(ruta, std::ios::ate).tellg()) / 1e6;
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    // A timer on the window's thread, as the main window's clock: the longest gap between two
    // of its ticks is the longest time the window stood still.
    QTimer reloj;
    reloj.setInterval(10);
    Reloj::time_point ultimoTic = Reloj::now();
    double parada = 0;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        parada = std::max(parada, segundosDesde(ultimoTic));
        ultimoTic = Reloj::now();
    });
    reloj.start();
    double abrir = 0, todo = 0, ordenar = 0;
    long memoria = 0;
    int turnos = 0;
    for (auto _ : state) {
        const long antes = maxRssKb();
        QApplication::processEvents();
        ultimoTic = Reloj::now();
        auto t = Reloj::now();
        auto* h = new DialogoHistorial(dialogos, "");
        h->show();
        QApplication::processEvents();
        const double a = segundosDesde(t);
        t = Reloj::now();
        h->findChild<QComboBox*>(QStringLiteral("periodo"))->setCurrentIndex(7);  // "Todo"
        QApplication::processEvents();
        const double b = segundosDesde(t);
        auto* tabla = h->findChild<QTableView*>(QStringLiteral("tabla"));
        if (tabla->model()->rowCount() != 146'000) state.SkipWithError("not every session shown");
        t = Reloj::now();
        tabla->sortByColumn(6, Qt::DescendingOrder);
        QApplication::processEvents();
        const double c = segundosDesde(t);
        t = Reloj::now();
        tabla->sortByColumn(0, Qt::AscendingOrder);
        QApplication::processEvents();
        const double d = segundosDesde(t);
        memoria = std::max(memoria, maxRssKb() - antes);
        delete h;
        abrir += a;
        todo += b;
        ordenar += std::max(c, d);
        ++turnos;
    }
    state.counters["archivo_MB"] = megas;
    state.counters["abrir_s"] = abrir / turnos;
    state.counters["todo_s"] = todo / turnos;
    state.counters["ordenar_s"] = ordenar / turnos;
    state.counters["reloj_parado_s"] = parada;
    state.counters["memoria/archivo"] = static_cast<double>(memoria) * 1024 / (megas * 1e6);
}

}  // namespace

BENCHMARK(BM_HistorialTodo)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
