/*
 * Elects one process among those that use the same settings file, by a non-blocking flock on a
 * file named after a hash of the settings path. Keeping the descriptor open is what keeps the
 * lock, so taking, releasing and destruction all turn on `descriptor_`. The file itself stays on
 * disk after a release.
 */
#include "GuardiaInactividad.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ConfiguracionVentana.h"
#include "EntornoVentana.h"

std::string GuardiaInactividad::rutaDe(const std::string& rutaIni) {
    char huella[17];
    // Sixteen hex digits and the terminator fill the 17 bytes exactly.
    std::snprintf(huella, sizeof huella, "%016zx", std::hash<std::string>{}(rutaIni));
    const auto* s = serviciosVentanaSimulados();
    const char* temporal = std::getenv("XDG_RUNTIME_DIR");
    const std::string carpeta = (s && s->carpetaConfiguracion) || !temporal || temporal[0] != '/'
                                    ? carpetaConfiguracionVentana()
                                    : std::string(temporal);
    return carpeta + "/velora-inactividad-" + huella + ".cerrojo";
}

GuardiaInactividad::GuardiaInactividad(std::string rutaIni) : ruta_(rutaDe(rutaIni)) {}

GuardiaInactividad::~GuardiaInactividad() { soltar(); }

bool GuardiaInactividad::tomar() {
    if (descriptor_ >= 0) return true;
    // Without O_CLOEXEC a program started from here would inherit the descriptor and hold the lock
    // after this copy lets go.
    const auto abrir = [this] { return ::open(ruta_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); };
    int fd = abrir();
    if (fd < 0 && errno == ENOENT) {
        // The configuration folder, on an account that has none yet (~/.config too).
        const std::string carpeta = ruta_.substr(0, ruta_.rfind('/'));
        ::mkdir(carpeta.substr(0, carpeta.rfind('/')).c_str(), 0700);
        ::mkdir(carpeta.c_str(), 0700);
        fd = abrir();
    }
    if (fd < 0) return true;  // no lock to be had here: no other copy can hold one either
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close(), which may overwrite errno. Only EWOULDBLOCK means that another
        // holder has the lock.
        const bool otro = errno == EWOULDBLOCK;
        ::close(fd);
        return !otro;
    }
    descriptor_ = fd;
    return true;
}

void GuardiaInactividad::soltar() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    descriptor_ = -1;
}
