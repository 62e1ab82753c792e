#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ArranqueVentana.h"
#include "LineaDeOrdenes.h"
#include "Regional.h"
#include "RegionalSistema.h"
#include "RutaEjecutable.h"

namespace {

// Whether the window can open: a display to open it on, or a platform chosen that needs none
// (offscreen, vnc, eglfs...). Without one, Qt aborts the program with a core dump.
bool hayPantalla() {
    const char* plataforma = std::getenv("QT_QPA_PLATFORM");
    const bool necesitaPantalla = !plataforma || !*plataforma || std::strncmp(plataforma, "xcb", 3) == 0 ||
                                  std::strncmp(plataforma, "wayland", 7) == 0;
    const auto definida = [](const char* variable) {
        const char* valor = std::getenv(variable);
        return valor && *valor;
    };
    return !necesitaPantalla || definida("DISPLAY") || definida("WAYLAND_DISPLAY");
}

// Loads the window's module and runs the window: the module beside the program in the build
// folder, or in the install's module folder (VELORA_BIN_A_MODULO from its bin).
int abrirVentana(int& argc, char** argv) {
    std::string error = "no se encuentra el módulo de la ventana";
    try {
        const std::filesystem::path carpeta = std::filesystem::path(rutaEjecutable()).parent_path();
        for (const std::filesystem::path& modulo :
             {carpeta / "velora_ventana.so", carpeta / VELORA_BIN_A_MODULO / "velora_ventana.so"}) {
            if (!std::filesystem::exists(modulo)) continue;
            void* biblioteca = dlopen(modulo.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!biblioteca) {
                error = dlerror();
                break;
            }
            const auto entrada = reinterpret_cast<int (*)(int*, char**)>(dlsym(biblioteca, kEntradaVentana));
            if (!entrada) {
                error = dlerror();
                break;
            }
            return entrada(&argc, argv);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::cerr << "velora: no se puede abrir la ventana: " << error << '\n';
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Any argument makes it the command line (LineaDeOrdenes.h): no window and no X server.
    if (argc > 1) {
        if (argumentoNoUtf8(argc, argv, std::cerr)) return 1;
        // No application object: nothing that a verb does needs one, and a verb stays as cheap
        // as a bare Qt Core program.
        instalarConfiguracionRegional(configuracionDelSistema());
        return ejecutarLineaDeOrdenes(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    }
    if (!hayPantalla()) {
        std::cerr << "velora: no hay pantalla gráfica; las órdenes funcionan sin ella (velora --help)\n";
        return 1;
    }
    return abrirVentana(argc, argv);
}
