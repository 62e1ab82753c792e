#include "OrdenesSesiones.h"

#include <cmath>
#include <stdexcept>

#include "Medidor.h"
#include "HoraLocal.h"
#include "Reloj.h"

namespace {

// A local date and time given as `opcion` (the option or argument it came as); a text that
// cannot be read throws EUsoOrden.
FechaHoraEscrita leerOrden(const std::string& texto, const std::string& opcion) {
    if (auto escrita = leerFechaHoraEscrita(texto, std::trunc(ahoraFechaHora()))) return *escrita;
    throw EUsoOrden(opcion + " espera HH:MM[:SS] o \"AAAA-MM-DD HH:MM[:SS]\", en hora local o seguida de su desfase "
                             "(+01:00), no «" + texto + "»");
}

// Its instant; a time that the clocks skip, or show twice and is given without its offset, is
// answered in `r`.
std::optional<std::int64_t> instanteDeOrden(const FechaHoraEscrita& escrita, Respuesta& r) {
    InstanteEscrito instante = instanteDeFechaHora(escrita);
    if (!instante.instante) r.mensaje = std::move(instante.mensaje);
    return instante.instante;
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
    if (p.desde && p.hasta && *p.desde > *p.hasta)
        throw EUsoOrden("--desde " + *desde + " es posterior a --hasta " + *hasta + ": el periodo no tiene ningún día");
    return p;
}

Respuesta pararALasOrden(const std::string& nombre, const std::string& aLas) {
    Respuesta r;
    const std::optional<std::int64_t> instante = instanteDeOrden(leerOrden(aLas, "--a-las"), r);
    return instante ? pararProgramaA(nombre, *instante) : r;
}

Respuesta anotarOrden(const std::string& nombre, const std::string& inicio, const std::string& fin,
                      std::optional<double> precio) {
    const FechaHoraEscrita escritoInicio = leerOrden(inicio, "INICIO"), escritoFin = leerOrden(fin, "FIN");
    Respuesta r;
    const std::optional<std::int64_t> desde = instanteDeOrden(escritoInicio, r);
    if (!desde) return r;
    const std::optional<std::int64_t> hasta = instanteDeOrden(escritoFin, r);
    if (!hasta) return r;
    r = anadirSesion(nombre, *desde, *hasta, precio);
    // A time of day alone is today's: a start of another day typed with an end of today's time
    // makes a long session, which is said.
    if (r.mensaje.empty() && r.minutosSumados && *r.minutosSumados * 60 > kParadaLarga)
        r.nota = "Se ha anotado en «" + nombre + "» una sesión de " + duracionEnTexto(*r.minutosSumados * 60) + ".";
    return r;
}

Respuesta quitarSesionOrden(const std::string& nombre, const std::string& inicio) {
    Respuesta r;
    const std::optional<std::int64_t> desde = instanteDeOrden(leerOrden(inicio, "INICIO"), r);
    return desde ? quitarSesionQueEmpieza(nombre, *desde) : r;
}
