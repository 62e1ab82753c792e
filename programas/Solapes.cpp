/*
 * Checks a proposed span against the stored sessions and then the running meter, and words one
 * conflict at most as a Spanish sentence; it keeps no state.
 */
#include "Solapes.h"

#include <algorithm>

#include "FormasSesiones.h"
#include "FormatoFechaHora.h"
#include "Reloj.h"

namespace {

// Both comparisons are strict, so spans that only touch do not clash: 0–10 and 10–20 fail at 10 <
// 10.
bool comparten(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) { return a0 < b1 && b0 < a1; }

// "del 12/12/26 de 17:46:40 a 18:26:40", or across midnight "del 12/12/26 a las 23:00:00 al
// 12/13/26 a las 1:00:00".
std::string tramoEnTexto(const Sesion& s) {
    // Each end uses its own stored offset, so a session across a clock change shows both times as
    // lived.
    const double inicio = fechaHoraDeSesion(s.inicio, s.desfaseInicio), fin = fechaHoraDeSesion(s.fin, s.desfaseFin);
    const std::string dia = fechaATexto(inicio), diaFin = fechaATexto(fin);
    if (dia == diaFin) return "del " + dia + " de " + horaATexto(inicio) + " a " + horaATexto(fin);
    return "del " + dia + " a las " + horaATexto(inicio) + " al " + diaFin + " a las " + horaATexto(fin);
}

}  // namespace

std::optional<std::string> solapeDe(std::int64_t inicio, std::int64_t fin, const std::vector<Sesion>& sesiones,
                                    const std::optional<TramoEnMarcha>& enMarcha) {
    const Sesion* primera = nullptr;
    // The whole list is scanned, so `sesiones` needs no order; on equal starts the first one met
    // stays.
    for (const Sesion& s : sesiones)
        if (comparten(inicio, fin, s.inicio, s.fin) && (!primera || s.inicio < primera->inicio)) primera = &s;
    if (primera) return "Se solapa con la sesión " + tramoEnTexto(*primera) + ".";
    // The end is at least 1 ms past the start: with `desde` = `hasta` = 100, a span from 100 to
    // 200 would otherwise pass, since 100 < 100 is false.
    if (enMarcha && comparten(inicio, fin, enMarcha->desde, std::max(enMarcha->hasta, enMarcha->desde + 1))) {
        const double desde = fechaHoraDeSesion(enMarcha->desde, desfaseUtcEn(enMarcha->desde));
        return "Se solapa con el contador en marcha desde el " + fechaATexto(desde) + " a las " + horaATexto(desde) + ".";
    }
    return std::nullopt;
}
