#include "RutaEjecutable.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

#include "Entorno.h"

namespace {
// When the executable is replaced while it runs (an update, a rebuild), the kernel names the
// old file "/dir/velora (deleted)". The settings file still belongs beside the path the user
// started, so the mark goes, unless a file of that very name exists.
std::string sinMarcaDeBorrado(std::string ruta) {
    constexpr std::string_view kMarca = " (deleted)";
    if (ruta.size() > kMarca.size() && std::string_view(ruta).ends_with(kMarca) && ::access(ruta.c_str(), F_OK) != 0)
        ruta.resize(ruta.size() - kMarca.size());
    return ruta;
}
}

std::string rutaEjecutable() {
    if (const auto* s = serviciosSimulados(); s && s->rutaEjecutable) return *s->rutaEjecutable;
    // readlink does not say how long the link is; grow the buffer until the answer fits.
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) throw std::runtime_error("No se puede obtener la ruta del ejecutable");
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return sinMarcaDeBorrado(std::move(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
}
