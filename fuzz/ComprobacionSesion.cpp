// The session line reader's properties. An input is a field (two bytes of length, low byte
// first, then the bytes) with the key, and the rest with the value as a read of the file gives it.
#include "Comprobaciones.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "EntradaFuzz.h"
#include "Sesiones.h"

namespace {

using Fallo = std::optional<std::string>;

// A plain decimal of at most six digits before its point and six after it, as whole
// millionths; nothing for any other text.
std::optional<std::int64_t> millonesimas(std::string_view t) {
    const std::size_t punto = t.find('.');
    const std::string_view entera = t.substr(0, punto);
    const std::string_view fraccion = punto == std::string_view::npos ? std::string_view() : t.substr(punto + 1);
    if (entera.empty() || entera.size() > 6 || fraccion.size() > 6) return std::nullopt;
    if (punto != std::string_view::npos && fraccion.empty()) return std::nullopt;
    std::int64_t n = 0;
    for (const char c : entera) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = i < fraccion.size() ? fraccion[i] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

Fallo comprobar(std::string_view datos) {
    EntradaFuzz entrada(datos);
    const std::string clave = entrada.campo();
    const std::string valor(entrada.resto());

    Sesion s;
    if (!leerSesion(clave, valor, s)) {
        // A key that reads and a value that does not is a damaged line: it is set apart, once.
        std::vector<SesionDanada> danadas;
        const std::vector<Sesion> leidas = sesionesDe("P", {{clave, valor}}, &danadas);
        if (!leidas.empty()) return "a value that does not read gave a session";
        if (danadas.size() != (instanteDeClaveSesion(clave) ? 1u : 0u)) return "a damaged line was not set apart once";
        return std::nullopt;
    }
    // What a session read holds.
    if (s.fin < s.inicio) return "a session ends before it starts";
    if (!(s.minutos >= 0 && s.minutos <= kMaxMinutosSesion)) return "minutes out of range: " + std::to_string(s.minutos);
    if (!(s.precioHora >= 0 && std::isfinite(s.precioHora))) return "a price out of range";
    if (std::abs(s.desfaseInicio) > 18 * 3600 || std::abs(s.desfaseFin) > 18 * 3600) return "an offset beyond 18 hours";
    if (!instanteDeClaveSesion(clave) || *instanteDeClaveSesion(clave) != s.clave) return "the key's instant changed";

    // Written and read back, the same session.
    Sesion otra;
    if (!leerSesion(claveSesion(s.clave), sesionATexto(s), otra)) return "a session written does not read back";
    if (otra.inicio != s.inicio || otra.fin != s.fin || otra.desfaseInicio != s.desfaseInicio ||
        otra.desfaseFin != s.desfaseFin || otra.minutos != s.minutos || otra.precioHora != s.precioHora)
        return "a session written reads back otherwise: " + sesionATexto(otra) + " for " + sesionATexto(s);
    if (sesionATexto(otra) != sesionATexto(s)) return "a session's text is not stable";

    // Its amount: minutes × price ÷ 60 to the cent, half away from zero, as the decimals in the
    // text say; worked out here in whole millionths where the text is that plain.
    const long long centimos = centimosDe(s.minutos, s.precioHora);
    const std::size_t blanco = valor.rfind(' '), antes = valor.rfind(' ', blanco - 1);
    const auto m = millonesimas(std::string_view(valor).substr(antes + 1, blanco - antes - 1));
    const auto p = millonesimas(std::string_view(valor).substr(blanco + 1));
    if (m && p) {
        // cents = m·10^-6 × p·10^-6 × 100 ÷ 60 = m·p ÷ (6·10^11)
        const unsigned __int128 producto = static_cast<unsigned __int128>(*m) * static_cast<unsigned __int128>(*p);
        const unsigned __int128 d = 600'000'000'000ULL;
        const auto esperado = static_cast<long long>(producto / d + ((producto % d) * 2 >= d ? 1 : 0));
        if (centimos != esperado)
            return "the amount is " + std::to_string(centimos) + " cents, not " + std::to_string(esperado);
    }
    const long double exacto = static_cast<long double>(s.minutos) * s.precioHora / 60 * 100;
    if (std::fabs(static_cast<long double>(centimos) - exacto) > 0.5L + 1e-9L * std::fabs(exacto))
        return "the amount is more than half a cent away";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> comprobarSesion(std::string_view datos) {
    try {
        return comprobar(datos);
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
}
