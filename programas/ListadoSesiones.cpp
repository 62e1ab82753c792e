/*
 * Collects from the history the sessions that start in a period and, for scripts, hands them on to
 * be written in the chosen form. An empty message in the answer means success, and the second
 * function formats only then.
 */
#include "ListadoSesiones.h"

#include <algorithm>

#include "FormasSesiones.h"
#include "IniTexto.h"

namespace {

constexpr char kNoExiste[] = "El programa no existe o ha sido eliminado.";

}  // namespace

Respuesta sesionesDelPeriodo(const std::optional<std::string>& nombre, const Periodo& periodo,
                             std::vector<Sesion>& sesiones) {
    // Without a name there is nothing to look for, so an empty history is no error.
    bool encontrado = !nombre;
    std::optional<SesionDanada> danada;
    recorrerHistorial([&](HistorialPrograma&& h) {
        if (nombre && !mismoNombreIni(h.programa, *nombre)) return;
        encontrado = true;
        if (!danada && !h.danadas.empty()) danada = h.danadas.front();
        // Sorting from here leaves the sessions of earlier programs in place, so programs keep
        // their order.
        const auto desde = static_cast<std::ptrdiff_t>(sesiones.size());
        for (Sesion& s : h.sesiones)
            if (periodo.contiene(s)) sesiones.push_back(std::move(s));
        // The file keeps them in the order they were recorded, which is their start's but for
        // one added by hand.
        std::stable_sort(sesiones.begin() + desde, sesiones.end(),
                         [](const Sesion& a, const Sesion& b) { return a.inicio < b.inicio; });
    }, periodo, SesionesDeSeccion::Danadas::laPrimera);
    Respuesta r;
    if (!encontrado) r.mensaje = kNoExiste;
    else if (danada) r.mensaje = mensajeSesionDanada(*danada);
    // Damage may turn up after other programs' sessions were gathered; no partial list is left.
    if (!r.mensaje.empty()) sesiones.clear();
    return r;
}

Respuesta sesionesDelPeriodoEnFormato(const std::optional<std::string>& nombre, const Periodo& periodo,
                                      FormatoSalida formato, std::string& salida) {
    std::vector<Sesion> sesiones;
    Respuesta r = sesionesDelPeriodo(nombre, periodo, sesiones);
    if (r.mensaje.empty()) salida = sesionesEnFormato(sesiones, formato);
    return r;
}
