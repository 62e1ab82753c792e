#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <streambuf>
#include <ostream>
#include <string>
#include <vector>

#include "ArranqueVentana.h"
#include "LineaDeOrdenes.h"
#include "Regional.h"
#include "RegionalSistema.h"
#include "RutaEjecutable.h"

namespace {

// Standard output or error as a stream written straight to its descriptor; a failed write
// leaves its errno. The program does without <iostream>, whose start-up the window would pay
// for too.
class SalidaDescriptor : public std::streambuf {
public:
    explicit SalidaDescriptor(int descriptor) : descriptor_(descriptor) { setp(bufer_, bufer_ + sizeof bufer_); }
    ~SalidaDescriptor() override { sync(); }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override {
        const char* p = pbase();
        while (p < pptr()) {
            const ssize_t n = ::write(descriptor_, p, static_cast<std::size_t>(pptr() - p));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                setp(bufer_, bufer_ + sizeof bufer_);
                return -1;
            }
            p += n;
        }
        setp(bufer_, bufer_ + sizeof bufer_);
        return 0;
    }

private:
    int descriptor_;
    char bufer_[4096];
};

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
// folder, or in the install's module folder (VELORA_BIN_A_MODULO from its bin). The paths are
// joined as text: std::filesystem would bring its share of the C++ library into the window's
// memory for two names.
int abrirVentana(int& argc, char** argv) {
    std::string error = "no se encuentra el módulo de la ventana";
    try {
        const std::string ejecutable = rutaEjecutable();
        const std::string carpeta = ejecutable.substr(0, ejecutable.rfind('/') + 1);
        for (const std::string& modulo :
             {carpeta + "velora_ventana.so", carpeta + VELORA_BIN_A_MODULO "/velora_ventana.so"}) {
            if (::access(modulo.c_str(), F_OK) != 0) continue;
            void* biblioteca = dlopen(modulo.c_str(), RTLD_LAZY | RTLD_LOCAL);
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
    std::fprintf(stderr, "velora: no se puede abrir la ventana: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Any argument makes it the command line (LineaDeOrdenes.h): no window and no X server.
    if (argc > 1) {
        SalidaDescriptor salida(STDOUT_FILENO), errores(STDERR_FILENO);
        std::ostream flujoSalida(&salida), flujoErrores(&errores);
        if (argumentoNoUtf8(argc, argv, flujoErrores)) return 1;
        // No application object: nothing that a verb does needs one, and a verb stays as cheap
        // as a bare Qt Core program.
        instalarConfiguracionRegional(configuracionDelSistema());
        return ejecutarLineaDeOrdenes(std::vector<std::string>(argv + 1, argv + argc), flujoSalida, flujoErrores);
    }
    if (!hayPantalla()) {
        std::fputs("velora: no hay pantalla gráfica; las órdenes funcionan sin ella (velora --help)\n", stderr);
        return 1;
    }
    return abrirVentana(argc, argv);
}
