/*
 * Turns the text of command options into values: a period between two optional dates, or the
 * moment at which a program is to be stopped. Malformed text throws EUsoOrden, while a well-formed
 * local time that does not exist comes back as an ordinary Respuesta.
 */
#include "OrdenesSesiones.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Reloj.h"

namespace {

std::optional<int> numero(const std::string& texto, int maximo) {
    int n = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    // Exactly two characters: "7" fails on length, and "-5", which from_chars accepts, fails on
    // sign.
    if (texto.size() != 2 || error != std::errc() || fin != texto.data() + texto.size() || n < 0 || n > maximo)
        return std::nullopt;
    return n;
}

}  // namespace

Periodo periodoDeOpciones(const std::optional<std::string>& desde, const std::optional<std::string>& hasta) {
    Periodo p;
    const auto leer = [](const std::optional<std::string>& texto, const char* opcion) -> std::optional<double> {
        if (!texto) return std::nullopt;
        if (const auto f = fechaIso(*texto)) return f;
        throw EUsoOrden(std::string("--") + opcion + " espera una fecha AAAA-MM-DD, no «" + *texto + "»");
    };
    p.desde = leer(desde, "desde");
    p.hasta = leer(hasta, "hasta");
    return p;
}

Respuesta pararALasOrden(const std::string& nombre, const std::string& aLas) {
    // "[AAAA-MM-DD ]HH:MM[:SS]"
    const std::size_t blanco = aLas.find(' ');
    const std::string hora = blanco == std::string::npos ? aLas : aLas.substr(blanco + 1);
    // Whole days are the date and the fraction is the time, so truncating leaves today at
    // midnight.
    std::optional<double> dia = std::trunc(ahoraFechaHora());
    if (blanco != std::string::npos) dia = fechaIso(aLas.substr(0, blanco));
    // Only the seconds start with a value; an hour of any other length leaves h and m empty and is
    // rejected below.
    std::optional<int> h, m, s = 0;
    if (hora.size() == 5 || hora.size() == 8) {
        h = numero(hora.substr(0, 2), 23);
        m = hora[2] == ':' ? numero(hora.substr(3, 2), 59) : std::nullopt;
        if (hora.size() == 8) s = hora[5] == ':' ? numero(hora.substr(6, 2), 59) : std::nullopt;
    }
    if (!dia || !h || !m || !s)
        throw EUsoOrden("--a-las espera HH:MM[:SS] o \"AAAA-MM-DD HH:MM[:SS]\", no «" + aLas + "»");
    // 18:30 gives 66600 / 86400, about 0.7708 of a day.
    const std::optional<std::int64_t> instante = instanteDeFechaHoraLocal(*dia + (*h * 3600 + *m * 60 + *s) / 86400.0);
    if (!instante) {
        Respuesta r;
        r.mensaje = "Esa fecha y hora no existen en este huso horario. No se ha cambiado nada.";
        return r;
    }
    return pararProgramaA(nombre, *instante);
}
