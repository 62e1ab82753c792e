#include "ListadoSesiones.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "ArchivoTexto.h"
#include "Calendario.h"
#include "FormasSesiones.h"
#include "IniTexto.h"
#include "UbicacionIni.h"
#include "ViasRapidas.h"

namespace {

constexpr char kNoExiste[] = "El programa no existe o ha sido eliminado.";

// Of one program's sessions in [primera, ultima), in file order, those that start in `periodo`,
// by their start (file order among equal starts), at the range's front; returns their end.
// `sesion` gives the session of an element.
template <typename It, typename DeSesion>
It delPeriodoPorInicio(It primera, It ultima, const Periodo& periodo, DeSesion sesion) {
    using T = typename std::iterator_traits<It>::value_type;
    if (periodo.desde || periodo.hasta)
        ultima = std::remove_if(primera, ultima, [&](const T& s) { return !periodo.contiene(sesion(s)); });
    // The file keeps them in the order they were recorded, which is their start's but for one
    // added by hand.
    const auto antes = [&](const T& a, const T& b) { return sesion(a).inicio < sesion(b).inicio; };
    if (!std::is_sorted(primera, ultima, antes)) std::stable_sort(primera, ultima, antes);
    return ultima;
}

// The length of an instant as a row writes it: "2026-12-15T09:00:00+01:00".
constexpr std::size_t kInstanteEscrito = 25;

// A session as its line holds it, with its instants as its row writes them. The row writes the
// local times that the line holds (each instant read back under the offset it was written
// with), so their digits are copied rather than worked out again from the instant.
struct SesionLeida {
    Sesion sesion;
    std::array<char, kMaxInstanteIso> inicio, fin;
    std::uint8_t largoInicio, largoFin;
};

// An instant as instanteIso writes it, from the text "2026-12-15T09:00:00.000+01:00" that a
// session's value holds: "2026-12-15T09:00:00+01:00" ("-00:00" writes "+00:00", the offset 0).
// A day past its month's end (31 April) is the calendar's to carry over, from the instant.
std::uint8_t escribirInstanteLeido(std::array<char, kMaxInstanteIso>& destino, const char* iso, std::int64_t instante,
                                   int desfase) {
    const auto numero = [&](std::size_t desde, std::size_t cifras) {
        int n = 0;
        for (std::size_t i = desde; i < desde + cifras; ++i) n = n * 10 + (iso[i] - '0');
        return n;
    };
    if (const int dia = numero(8, 2); dia > 28 && dia > diasDelMes(numero(0, 4), numero(5, 2)))
        return static_cast<std::uint8_t>(escribirInstanteIso(destino.data(), instante, desfase) - destino.data());
    std::memcpy(destino.data(), iso, 19);  // the date and the time of day, to the second
    destino[19] = desfase < 0 ? '-' : '+';
    std::memcpy(destino.data() + 20, iso + 24, 5);  // the offset's hours and minutes
    return kInstanteEscrito;
}

}  // namespace

Respuesta sesionesDelPeriodo(const std::optional<std::string>& nombre, const Periodo& periodo,
                             std::vector<Sesion>& sesiones) {
    bool encontrado = !nombre;
    for (const HistorialPrograma& h : leerHistorial()) {
        if (nombre && !mismoNombreIni(h.programa, *nombre)) continue;
        encontrado = true;
        const std::size_t primera = sesiones.size();
        sesiones.insert(sesiones.end(), h.sesiones.begin(), h.sesiones.end());
        const auto desde = sesiones.begin() + static_cast<std::ptrdiff_t>(primera);
        const auto comoEs = [](const Sesion& s) -> const Sesion& { return s; };
        sesiones.erase(delPeriodoPorInicio(desde, sesiones.end(), periodo, comoEs), sesiones.end());
    }
    Respuesta r;
    if (!encontrado) r.mensaje = kNoExiste;
    return r;
}

std::optional<std::string> sesionesDeTextoEnFormato(std::string_view texto, const std::optional<std::string>& nombre,
                                                    const Periodo& periodo, FormatoSalida formato) {
    EscritorSesiones escritor(formato);
    // A CSV row is shorter than its line in the file.
    escritor.reservar(texto.size());
    bool encontrado = !nombre;
    std::unordered_set<std::string> vistos;  // by nombreSinCaja
    std::optional<std::string> programa;     // the section being read, when it is a program listed
    // Its sessions so far, in file order: the first `leidas`. The places beyond are kept for the
    // next program, so that a place is made once, not at every line.
    std::vector<SesionLeida> sesiones;
    std::size_t leidas = 0;
    LectorSesiones lector;
    const auto deSesion = [](const SesionLeida& l) -> const Sesion& { return l.sesion; };
    // The program's sessions by the history's rules (leerHistorial, sesionesDelPeriodo), and
    // their rows.
    const auto escribirPrograma = [&] {
        if (!programa) return;
        const auto primera = sesiones.begin();
        auto ultima = primera + static_cast<std::ptrdiff_t>(leidas);
        ultima = quitarClavesRepetidas(primera, ultima, [](const SesionLeida& l) { return l.sesion.clave; });
        ultima = delPeriodoPorInicio(primera, ultima, periodo, deSesion);
        for (auto l = primera; l != ultima; ++l)
            escritor.fila(*programa, l->sesion, std::string_view(l->inicio.data(), l->largoInicio),
                          std::string_view(l->fin.data(), l->largoFin));
        leidas = 0;
        programa.reset();
    };
    recorrerSeccionesIni(
        texto,
        [&](const std::string& seccion) {
            escribirPrograma();
            // Only the first section of a name is the program's record.
            if (!vistos.insert(nombreSinCaja(seccion)).second) return false;
            if (nombre && !mismoNombreIni(seccion, *nombre)) return false;
            encontrado = true;
            programa = seccion;
            return true;
        },
        [&](const ClaveVistaIni& c) {
            const std::string_view clave = c.clave();
            if (!clave.starts_with(kPrefijoSesion)) return;
            if (leidas == sesiones.size()) sesiones.emplace_back();
            SesionLeida& l = sesiones[leidas];
            // A value that reads as a session from the line's own bytes begins with a digit and
            // ends with one or a point, and is ASCII: those bytes are the value (as
            // ClaveVistaIni::valorCrudo says). Any other is read by the rules, blanks and quotes.
            std::string_view valor = c.valorCrudo();
            if (valor.size() > kMaxCaracteresValorIni || !lector.leer(clave, valor, l.sesion)) {
                valor = c.valor();
                if (!lector.leer(clave, valor, l.sesion)) return;
            }
            ++leidas;
            const Sesion& s = l.sesion;
            l.largoInicio = escribirInstanteLeido(l.inicio, valor.data(), s.inicio, s.desfaseInicio);
            l.largoFin = escribirInstanteLeido(l.fin, valor.data() + kLargoInstanteGuardado + 1, s.fin, s.desfaseFin);
        });
    escribirPrograma();
    if (!encontrado) return std::nullopt;
    return escritor.terminar();
}

Respuesta sesionesDelPeriodoEnFormato(const std::optional<std::string>& nombre, const Periodo& periodo,
                                      FormatoSalida formato, std::string& salida) {
    Respuesta r;
    if (!viasRapidas().listadoDirecto) {
        std::vector<Sesion> sesiones;
        r = sesionesDelPeriodo(nombre, periodo, sesiones);
        if (r.mensaje.empty()) salida = sesionesEnFormato(sesiones, formato);
        return r;
    }
    const auto listar = [&](std::string_view texto) {
        return sesionesDeTextoEnFormato(texto, nombre, periodo, formato);
    };
    std::string ruta;
    std::optional<std::optional<std::string>> leido = leerArchivoAbierto(abrirArchivoIniEnUso(ruta), listar);
    // No file lists no sessions, as an empty one does.
    std::optional<std::string> texto = leido ? *std::move(leido) : listar({});
    if (!texto) r.mensaje = kNoExiste;
    else salida = *std::move(texto);
    return r;
}
