#include "LineasTexto.h"

#include <algorithm>
#include <cstring>

LineaTexto lineaDesde(std::string_view t, std::size_t pos) {
    const char* inicio = t.data() + pos;
    const std::size_t resto = t.size() - pos;
    // The CR and the LF are looked for in a stretch that doubles until it holds one of them, so
    // that the search for one never runs far past the other.
    const char* finLinea = nullptr;
    for (std::size_t tramo = 256;; tramo *= 2) {
        const std::size_t largo = std::min(tramo, resto);
        const auto* lf = static_cast<const char*>(std::memchr(inicio, '\n', largo));
        const auto* cr =
            static_cast<const char*>(std::memchr(inicio, '\r', lf ? static_cast<std::size_t>(lf - inicio) : largo));
        finLinea = cr ? cr : lf;
        if (finLinea || largo == resto) break;
    }
    const std::size_t fin = finLinea ? pos + static_cast<std::size_t>(finLinea - inicio) : t.size();
    if (fin == t.size()) return {pos, fin, fin};
    return {pos, fin, (t[fin] == '\r' && fin + 1 < t.size() && t[fin + 1] == '\n') ? fin + 2 : fin + 1};
}

std::string_view finDeLineaDelTexto(std::string_view t) {
    const std::size_t fin = t.find_first_of("\r\n");
    if (fin == std::string_view::npos || t[fin] == '\n') return "\n";
    return fin + 1 < t.size() && t[fin + 1] == '\n' ? "\r\n" : "\r";
}
