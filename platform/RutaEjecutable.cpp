#include "RutaEjecutable.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {
std::optional<std::string>& rutaSustituta() {
    static std::optional<std::string> ruta;
    return ruta;
}
}

std::string rutaEjecutable() {
    if (const auto& sustituta = rutaSustituta()) return *sustituta;
    // readlink does not say how long the link is; grow the buffer until the answer fits.
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) throw std::runtime_error("No se puede obtener la ruta del ejecutable");
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void sustituirRutaEjecutable(std::optional<std::string> ruta) { rutaSustituta() = std::move(ruta); }
