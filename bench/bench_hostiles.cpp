// Hostile settings files against the real program: each verb of velora, and the window's open
// when an X server is there (run bench_hostiles.sh), on files of the largest size that Velora
// reads (64 MiB) shaped to cost a reader the most: millions of empty sections (with LF and with
// lone CR line ends), of one repeated section name, of keys in one section, of sessions (rising,
// falling, not sessions at all, under a long name), one endless line, and many ordinary
// programs. Each run is a whole process on its own copy of the file; the time is the wall time
// from the fork to its end (for the window, to the server's MapNotify of its first window, the
// program list filled by then), the memory its peak resident set from wait4. The goal is at
// most 1 s per 10 MB of file and at most four times the file's size in memory beyond what the
// same verb takes on an empty file.
//
// Usage: bench_hostiles [--velora PATH] [--mib N] [--archivos a,b,...] [--ordenes a,b,...]
//                       [--limite SECONDS]

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

namespace fs = std::filesystem;

struct Medida {
    double segundos = 0;
    long maxRssKb = 0;
    int estado = 0;
    bool agotado = false;  // killed at the time limit, or no window shown
};

double limiteSegundos = 120;

// A file of `tamano` bytes at most: `cabecera`, then the lines that `linea` gives for 0, 1, 2...
// as long as they fit.
void generar(const fs::path& ruta, std::size_t tamano, const std::string& cabecera,
             const std::function<void(std::size_t, std::string&)>& linea) {
    std::string texto = cabecera;
    texto.reserve(tamano);
    std::string una;
    for (std::size_t i = 0;; ++i) {
        una.clear();
        linea(i, una);
        if (una.empty() || texto.size() + una.size() > tamano) break;
        texto += una;
    }
    std::ofstream(ruta, std::ios::binary).write(texto.data(), static_cast<std::streamsize>(texto.size()));
}

const std::string kRegistro = "[X]\nActivo=N\nFecha inicio=3/15/23\nMinutos=90\nPrecio Hora=10\n";

void sesion(std::int64_t clave, std::string& s) {
    s += "Sesion " + std::to_string(clave) +
         "=2025-12-15T09:00:00.000+01:00 2025-12-15T10:30:00.000+01:00 90 35.5\n";
}

struct Archivo {
    std::string nombre;
    std::string programa;  // the program that the verbs name
    std::function<void(const fs::path&, std::size_t)> generar;
};

std::vector<Archivo> archivos() {
    const auto hex = [](std::size_t i, const char* fin) {
        char s[32];
        std::snprintf(s, sizeof s, "[%zx]%s", i, fin);
        return std::string(s);
    };
    const std::string largo = "X" + std::string(2000, 'n');
    return {
        {"secciones", "X", [&](const fs::path& r, std::size_t t) { generar(r, t, "", [&](std::size_t i, std::string& s) { s = hex(i, "\n"); }); }},
        {"secciones_cr", "X", [&](const fs::path& r, std::size_t t) { generar(r, t, "", [&](std::size_t i, std::string& s) { s = hex(i, "\r"); }); }},
        {"secciones_repetidas", "X", [](const fs::path& r, std::size_t t) { generar(r, t, "", [](std::size_t, std::string& s) { s = "[a]\n"; }); }},
        {"claves", "X", [](const fs::path& r, std::size_t t) {
             generar(r, t, kRegistro, [](std::size_t i, std::string& s) {
                 char k[32];
                 std::snprintf(k, sizeof k, "k%zx=\n", i);
                 s = k;
             });
         }},
        {"claves_repetidas", "X", [](const fs::path& r, std::size_t t) { generar(r, t, kRegistro, [](std::size_t, std::string& s) { s = "a=\n"; }); }},
        {"sesiones", "X", [](const fs::path& r, std::size_t t) {
             generar(r, t, kRegistro, [](std::size_t i, std::string& s) { sesion(1765785600000 + static_cast<std::int64_t>(i) * 60000, s); });
         }},
        {"sesiones_bajan", "X", [](const fs::path& r, std::size_t t) {
             generar(r, t, kRegistro, [](std::size_t i, std::string& s) { sesion(1765785600000 - static_cast<std::int64_t>(i) * 60000, s); });
         }},
        {"sesiones_azar", "X", [](const fs::path& r, std::size_t t) {
             std::mt19937_64 azar(1);
             generar(r, t, kRegistro, [&](std::size_t, std::string& s) { sesion(1765785600000 + static_cast<std::int64_t>(azar() % 1000000000), s); });
         }},
        {"sesiones_cortas", "X", [](const fs::path& r, std::size_t t) {
             generar(r, t, kRegistro, [](std::size_t i, std::string& s) { s = "Sesion " + std::to_string(i) + "=\n"; });
         }},
        {"sesiones_nombre_largo", largo, [largo](const fs::path& r, std::size_t t) {
             std::string registro = kRegistro;
             registro.replace(1, 1, largo);
             generar(r, t, registro, [](std::size_t i, std::string& s) { sesion(1765785600000 + static_cast<std::int64_t>(i) * 60000, s); });
         }},
        {"linea_larga", "X", [](const fs::path& r, std::size_t t) {
             std::string texto = kRegistro + "Nota=";
             texto.append(t - texto.size() - 1, 'v').append("\n");
             std::ofstream(r, std::ios::binary) << texto;
         }},
        {"cabecera_sin_fin", "X", [](const fs::path& r, std::size_t t) {
             std::string texto = kRegistro + "[";
             texto.append(t - texto.size(), 'c');
             std::ofstream(r, std::ios::binary) << texto;
         }},
        {"programas", "Programa 1", [](const fs::path& r, std::size_t t) {
             generar(r, t, "", [](std::size_t i, std::string& s) {
                 s = "[Programa " + std::to_string(i) + "]\nActivo=" + (i % 2 ? "S" : "N") +
                     "\nFecha inicio=3/15/23\nHora inicio=9:00:00\nMinutos=90\nPrecio Hora=10\n";
             });
         }},
    };
}

struct Orden {
    std::string nombre;
    std::vector<std::string> argumentos;  // "{}" stands for the program's name
};

const std::vector<Orden> kOrdenes = {
    {"lista", {"lista"}},
    {"sesiones", {"sesiones"}},
    {"sesiones_csv", {"sesiones", "--formato", "csv"}},
    {"informe", {"informe", "{}"}},
    {"informe_desde", {"informe", "{}", "--desde", "2000-01-01"}},
    {"iniciar", {"iniciar", "{}"}},
    {"parar", {"parar", "{}"}},
    {"precio", {"precio", "{}", "5"}},
    {"nuevo", {"nuevo", "Nuevo", "1"}},
    {"eliminar", {"eliminar", "{}"}},
    {"ventana", {}},
};

// The X server of $DISPLAY, listening to the root window's children being mapped; null without
// one.
xcb_connection_t* conexion() {
    static xcb_connection_t* x = []() -> xcb_connection_t* {
        if (!std::getenv("DISPLAY")) return nullptr;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) return nullptr;
        xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, pantalla->root, XCB_CW_EVENT_MASK, &mascara);
        xcb_flush(c);
        return c;
    }();
    return x;
}

// Runs velora with `argumentos` (none: the window) on the settings file of `datos`, its output
// thrown away.
Medida correr(const std::string& velora, const std::vector<std::string>& argumentos, const fs::path& datos) {
    const bool ventana = argumentos.empty();
    xcb_connection_t* x = conexion();
    if (ventana)
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) free(e);
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t hijo = fork();
    if (hijo == 0) {
        const int nulo = ::open("/dev/null", O_RDWR);
        dup2(nulo, 1);
        dup2(nulo, 2);
        setenv("XDG_DATA_HOME", datos.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        if (!ventana) unsetenv("DISPLAY");
        std::vector<char*> argv{const_cast<char*>(velora.c_str())};
        for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(velora.c_str(), argv.data());
        _exit(127);
    }
    Medida m;
    const auto pasado = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(); };
    if (ventana) {
        bool mapeada = false;
        while (!mapeada && pasado() < limiteSegundos) {
            pollfd pfd{xcb_get_file_descriptor(x), POLLIN, 0};
            if (poll(&pfd, 1, 200) < 0) break;
            while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
                if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect)
                    mapeada = true;
                free(e);
            }
        }
        m.segundos = pasado();
        m.agotado = !mapeada;
        kill(hijo, SIGTERM);
    } else {
        int estado = 0;
        rusage uso{};
        for (;;) {
            const pid_t r = wait4(hijo, &estado, WNOHANG, &uso);
            if (r == hijo) {
                m.segundos = pasado();
                m.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
                m.maxRssKb = uso.ru_maxrss;
                return m;
            }
            if (pasado() > limiteSegundos) {
                m.agotado = true;
                kill(hijo, SIGKILL);
                break;
            }
            usleep(2000);
        }
        m.segundos = pasado();
    }
    int estado = 0;
    rusage uso{};
    wait4(hijo, &estado, 0, &uso);
    m.maxRssKb = uso.ru_maxrss;
    return m;
}

std::vector<std::string> lista(const std::string& texto) {
    std::vector<std::string> partes;
    std::stringstream s(texto);
    for (std::string p; std::getline(s, p, ',');) partes.push_back(p);
    return partes;
}

bool elegido(const std::vector<std::string>& elegidos, const std::string& nombre) {
    return elegidos.empty() || std::find(elegidos.begin(), elegidos.end(), nombre) != elegidos.end();
}

}  // namespace

int main(int argc, char** argv) {
    std::string velora = VELORA_EXE;
    std::size_t mib = 64;
    std::vector<std::string> soloArchivos, soloOrdenes;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcion = argv[i], valor = argv[i + 1];
        if (opcion == "--velora") velora = valor;
        else if (opcion == "--mib") mib = std::stoul(valor);
        else if (opcion == "--archivos") soloArchivos = lista(valor);
        else if (opcion == "--ordenes") soloOrdenes = lista(valor);
        else if (opcion == "--limite") limiteSegundos = std::stod(valor);
        else {
            std::fprintf(stderr, "bench_hostiles: unknown option %s\n", opcion.c_str());
            return 2;
        }
    }
    const bool hayVentana = conexion() != nullptr;
    const std::size_t tamano = mib * 1024 * 1024;
    const fs::path carpeta = fs::temp_directory_path() / ("bench_hostiles." + std::to_string(getpid()));
    fs::create_directories(carpeta);
    const fs::path datos = carpeta / "datos";
    const fs::path ini = datos / "velora" / "velora.INI";
    fs::create_directories(ini.parent_path());
    fs::permissions(datos / "velora", fs::perms::owner_all);

    // What each verb takes on an empty file: the process itself, before any of the file.
    std::vector<long> baseKb(kOrdenes.size(), 0);
    for (std::size_t o = 0; o < kOrdenes.size(); ++o) {
        if (!elegido(soloOrdenes, kOrdenes[o].nombre) || (kOrdenes[o].argumentos.empty() && !hayVentana)) continue;
        std::ofstream(ini, std::ios::binary) << kRegistro;
        std::vector<std::string> argumentos = kOrdenes[o].argumentos;
        for (std::string& a : argumentos)
            if (a == "{}") a = "X";
        baseKb[o] = correr(velora, argumentos, datos).maxRssKb;
    }

    std::printf("%-22s %-14s %7s %8s %10s %9s %11s %s\n", "archivo", "orden", "MB", "s", "s/10MB", "pico MB",
                "neto/tamaño", "");
    bool todoBien = true;
    for (const Archivo& a : archivos()) {
        if (!elegido(soloArchivos, a.nombre)) continue;
        const fs::path modelo = carpeta / (a.nombre + ".INI");
        a.generar(modelo, tamano);
        const double mb = static_cast<double>(fs::file_size(modelo)) / 1e6;
        for (std::size_t o = 0; o < kOrdenes.size(); ++o) {
            const Orden& orden = kOrdenes[o];
            if (!elegido(soloOrdenes, orden.nombre) || (orden.argumentos.empty() && !hayVentana)) continue;
            fs::copy_file(modelo, ini, fs::copy_options::overwrite_existing);
            std::vector<std::string> argumentos = orden.argumentos;
            for (std::string& arg : argumentos)
                if (arg == "{}") arg = a.programa;
            const Medida m = correr(velora, argumentos, datos);
            const double porDiez = m.segundos / (mb / 10);
            const double neto = static_cast<double>(m.maxRssKb - baseKb[o]) * 1024 / (mb * 1e6);
            const bool bien = !m.agotado && porDiez <= 1.0 && neto <= 4.0;
            todoBien = todoBien && bien;
            std::printf("%-22s %-14s %7.1f %8.2f %10.2f %9.1f %11.2f %s%s\n", a.nombre.c_str(), orden.nombre.c_str(), mb,
                        m.segundos, porDiez, static_cast<double>(m.maxRssKb) / 1024, neto, bien ? "" : "  FUERA",
                        m.agotado ? " (cortado)" : "");
            std::fflush(stdout);
        }
        fs::remove(modelo);
    }
    fs::remove_all(carpeta);
    std::printf("%s\n", todoBien ? "todas dentro de la meta" : "alguna fuera de la meta");
    return 0;
}
