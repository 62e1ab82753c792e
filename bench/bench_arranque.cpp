// Start-up of velora to its first shown window, against the bare window of ventana_desnuda,
// and again with a settings file of 10,000 programs. Each run is a whole process started on
// the X server of $DISPLAY (run it under xvfb-run: see bench_arranque.sh): the time runs from
// the fork to the server's MapNotify of the process's first top-level window; the peak memory
// is the process's maximum resident set, from wait4, after it is ended right then.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Medida {
    double segundos;     // wall time from the fork to the window's MapNotify
    double segundosCpu;  // the process's user and system time until it was ended
    long maxRssKb;
};

// One connection for every run, listening to the root window's children being mapped. It also
// keeps the server from resetting between two runs, as it does when its last client leaves.
xcb_connection_t* conexion() {
    static xcb_connection_t* x = [] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) throw std::runtime_error("no X server: run under xvfb-run");
        xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, pantalla->root, XCB_CW_EVENT_MASK, &mascara);
        xcb_flush(c);
        return c;
    }();
    return x;
}

// Starts `programa` and waits for its first top-level window to be mapped.
Medida medirArranque(const std::string& programa) {
    xcb_connection_t* x = conexion();
    while (xcb_generic_event_t* e = xcb_poll_for_event(x)) free(e);  // left over from the last run

    const auto inicio = std::chrono::steady_clock::now();
    const pid_t hijo = fork();
    if (hijo == 0) {
        execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    bool mapeada = false;
    while (!mapeada) {
        pollfd pfd{xcb_get_file_descriptor(x), POLLIN, 0};
        if (poll(&pfd, 1, 20000) <= 0) break;
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect)
                mapeada = true;
            free(e);
        }
        if (xcb_connection_has_error(x)) break;
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    kill(hijo, SIGTERM);
    int estado = 0;
    rusage uso{};
    wait4(hijo, &estado, 0, &uso);
    if (!mapeada) throw std::runtime_error("no window was shown by " + programa);
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {segundos, cpu(uso.ru_utime) + cpu(uso.ru_stime), uso.ru_maxrss};
}

// A copy of velora in a folder of its own, so that its settings file lies there.
std::string prepararVelora(const fs::path& carpeta, int programas) {
    fs::create_directories(carpeta);
    const fs::path copia = carpeta / "velora";
    fs::copy_file(VELORA_EXE, copia, fs::copy_options::overwrite_existing);
    // The window's module, which the program loads from beside itself.
    fs::copy_file(fs::path(VELORA_EXE).parent_path() / "velora_ventana.so", carpeta / "velora_ventana.so",
                  fs::copy_options::overwrite_existing);
    // An empty file beside the program is the one in use, not the per-user file of whoever runs
    // the benchmark.
    {
        std::ofstream ini(carpeta / "velora.INI", std::ios::binary);
        for (int i = 0; i < programas; ++i)
            ini << "[Programa " << (i * 7919) % programas << "]\nActivo=N\nFecha inicio=3/15/23\n"
                << "Minutos=" << i % 600 << ".25\nPrecio Hora=" << 20 + i % 30 << "\n";
    }
    return copia.string();
}

struct Programa {
    std::string nombre;
    std::string ruta;
};

std::map<std::string, std::vector<Medida>> medidas;

// One iteration starts each program once, in an order that turns from one iteration to the
// next, so that a change in the machine's load falls on all of them alike. The iteration's
// time is velora's (empty settings file); the others are gathered for the summary.
void BM_Arranque(benchmark::State& estado, const std::vector<Programa>& programas) {
    for (const Programa& p : programas) medirArranque(p.ruta);  // warms the file cache
    size_t vuelta = 0;
    for (auto _ : estado) {
        for (size_t i = 0; i < programas.size(); ++i) {
            const Programa& p = programas[(i + vuelta) % programas.size()];
            const Medida m = medirArranque(p.ruta);
            medidas[p.nombre].push_back(m);
            if (p.nombre == "velora") estado.SetIterationTime(m.segundos);
        }
        ++vuelta;
    }
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path carpeta = fs::temp_directory_path() / ("bench_arranque." + std::to_string(getpid()));
    const std::string vacio = prepararVelora(carpeta / "vacio", 0);
    const std::string diezMil = prepararVelora(carpeta / "diez_mil", 10000);

    const std::vector<Programa> programas = {
        {"desnuda", DESNUDA_EXE}, {"velora", vacio}, {"diez_mil", diezMil}};
    benchmark::RegisterBenchmark("arranque/intercalado", BM_Arranque, programas)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(carpeta);

    // Medians of wall time, processor time and peak memory, and the ratios that the goals name.
    struct Resumen {
        double ms, msCpu, rssKb;
    };
    std::map<std::string, Resumen> r;
    for (const auto& [nombre, lista] : medidas) {
        std::vector<double> t, c, m;
        for (const Medida& x : lista) {
            t.push_back(x.segundos * 1000);
            c.push_back(x.segundosCpu * 1000);
            m.push_back(static_cast<double>(x.maxRssKb));
        }
        r[nombre] = {mediana(t), mediana(c), mediana(m)};
        std::printf("%-9s mediana %6.1f ms reales, %6.1f ms de procesador, pico de memoria %6.0f kB\n",
                    nombre.c_str(), r[nombre].ms, r[nombre].msCpu, r[nombre].rssKb);
    }
    const Resumen d = r["desnuda"], v = r["velora"], m = r["diez_mil"];
    std::printf("velora / ventana desnuda: tiempo real %.2f, de procesador %.2f (meta <= 1.2); memoria %.3f (meta <= 1.2)\n",
                v.ms / d.ms, v.msCpu / d.msCpu, v.rssKb / d.rssKb);
    std::printf("10.000 programas / vacío: tiempo real %.2f, de procesador %.2f (meta <= 1.5)\n", m.ms / v.ms,
                m.msCpu / v.msCpu);
    return 0;
}
