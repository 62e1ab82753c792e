#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <streambuf>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <QLibraryInfo>

#include "ArchivoDeConfianza.h"
#include "ArchivoTexto.h"
#include "../ventana/ArranqueVentana.h"
#include "LineaDeOrdenes.h"
#include "Regional.h"
#include "RegionalSistema.h"
#include "RutaEjecutable.h"
#include "TextoVisible.h"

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

// Why the window cannot open, checked before Qt, which aborts the program with its own lines
// and a core dump where it finds no display: none named, an X display whose server does not
// answer, or only a Wayland display without Qt's Wayland plugin (or its socket). Nothing when a
// platform that needs no display is chosen (offscreen, vnc, eglfs...).
std::optional<std::string> problemaDePantalla() {
    const char* plataforma = std::getenv("QT_QPA_PLATFORM");
    const std::string_view elegida = plataforma ? plataforma : "";
    const bool x11 = elegida.empty() || elegida.starts_with("xcb");
    const bool wayland = elegida.empty() || elegida.starts_with("wayland");
    if (!x11 && !wayland) return std::nullopt;
    const auto variable = [](const char* nombre) -> std::string {
        const char* valor = std::getenv(nombre);
        return valor ? valor : "";
    };
    const std::string display = variable("DISPLAY"), waylandDisplay = variable("WAYLAND_DISPLAY");
    const std::string sugerencia = "; las órdenes funcionan sin ella (velora --help)";
    if (x11 && !display.empty()) {
        // libxcb only here, so that no verb loads it: a connection opened and closed at once.
        void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        using Conectar = void* (*)(const char*, int*);
        using Error = int (*)(void*);
        using Cerrar = void (*)(void*);
        const auto conectar = xcb ? reinterpret_cast<Conectar>(dlsym(xcb, "xcb_connect")) : nullptr;
        const auto error = xcb ? reinterpret_cast<Error>(dlsym(xcb, "xcb_connection_has_error")) : nullptr;
        const auto cerrar = xcb ? reinterpret_cast<Cerrar>(dlsym(xcb, "xcb_disconnect")) : nullptr;
        if (conectar && error && cerrar) {
            void* conexion = conectar(display.c_str(), nullptr);
            const bool falla = error(conexion) != 0;
            cerrar(conexion);
            if (!falla) return std::nullopt;
            return "no se puede abrir la pantalla «" + display + "»: su servidor gráfico no responde" + sugerencia;
        }
        return std::nullopt;  // no libxcb to ask: Qt's own plugin will say
    }
    if (wayland && !waylandDisplay.empty()) {
        const std::string pantalla = "no se puede abrir la pantalla «" + waylandDisplay + "»";
        const std::string modulo =
            QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms/libqwayland-generic.so";
        if (::access(modulo.c_str(), R_OK) != 0)
            return pantalla + ": falta el módulo de Qt para Wayland (el paquete qt6-wayland)" + sugerencia;
        const std::string socket =
            waylandDisplay.starts_with('/') ? waylandDisplay : variable("XDG_RUNTIME_DIR") + "/" + waylandDisplay;
        if (::access(socket.c_str(), F_OK) != 0) return pantalla + ": no existe " + socket + sugerencia;
        return std::nullopt;
    }
    return "no hay pantalla gráfica" + sugerencia;
}

// The install's module folder: VELORA_BIN_A_MODULO from the program's folder `carpeta`, its
// ".." taken off as names, which is exact since the program's path holds no links
// (/proc/self/exe), and names the module in a message as "/usr/lib/..." rather than
// "/usr/bin/../lib/...".
std::filesystem::path carpetaDeModulos(const std::filesystem::path& carpeta) {
    return (carpeta / VELORA_BIN_A_MODULO).lexically_normal();
}

int noSeCarga(const std::string& modulo, const std::string& motivo) {
    const std::string mensaje = "No se carga el módulo de la ventana " + modulo + ": " + motivo;
    // A folder's name can neither forge a line nor move the cursor (TextoVisible.h).
    std::fprintf(stderr, "velora: %s\n", textoVisible(mensaje).c_str());
    return 1;
}

// Loads the window's module and runs the window: the module beside the program in the build
// folder or a portable copy, or in the install's module folder (VELORA_BIN_A_MODULO from its
// bin). Its constructors run as this user, so it is loaded only from where no other user can
// have put it or replace it (ArchivoDeConfianza.h), and through the descriptor that was checked.
// The first place that holds one decides.
int abrirVentana(int& argc, char** argv) {
    std::string ejecutable;
    try {
        ejecutable = rutaEjecutable();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velora: no se puede abrir la ventana: %s\n", textoVisible(e.what()).c_str());
        return 1;
    }
    const std::filesystem::path carpeta = std::filesystem::path(ejecutable).parent_path();
    for (const std::string& modulo :
         {(carpeta / "velora_ventana.so").string(), (carpetaDeModulos(carpeta) / "velora_ventana.so").string()}) {
        std::optional<int> fd;
        try {
            fd = abrirArchivoDeConfianza(modulo);
        } catch (const EArchivoAjeno& e) {
            return noSeCarga(modulo, std::string(e.what()) +
                                         ". La ventana no se abre: guarde el programa y su módulo donde solo usted o "
                                         "root puedan escribir.");
        } catch (const std::system_error& e) {
            return noSeCarga(modulo, mensajeErrorES(e.code().value()) + ". La ventana no se abre.");
        }
        if (!fd) continue;
        void* biblioteca = dlopen(("/proc/self/fd/" + std::to_string(*fd)).c_str(), RTLD_LAZY | RTLD_LOCAL);
        ::close(*fd);
        const auto entrada =
            biblioteca ? reinterpret_cast<int (*)(int*, char**)>(dlsym(biblioteca, kEntradaVentana)) : nullptr;
        if (!entrada) {
            const char* error = dlerror();
            return noSeCarga(modulo,
                             std::string(error ? error : "no tiene la entrada de la ventana") + ". La ventana no se abre.");
        }
        return entrada(&argc, argv);
    }
    std::fputs("velora: no se puede abrir la ventana: no se encuentra el módulo de la ventana\n", stderr);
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
    if (const std::optional<std::string> problema = problemaDePantalla()) {
        std::fprintf(stderr, "velora: %s\n", textoVisible(*problema).c_str());
        return 1;
    }
    return abrirVentana(argc, argv);
}
