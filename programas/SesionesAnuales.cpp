#include "SesionesAnuales.h"

#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "ArchivosAnuales.h"
#include "Calendario.h"
#include "LineasTexto.h"
#include "NombresSinCaja.h"
#include "Reloj.h"

namespace {

// "AAAA-MM" of a local date-time value: a session value's first seven characters, which spell
// the month of its start as it was lived.
std::string mesDe(double fechaHora) {
    const Fecha f = fechaDeDias(static_cast<std::int64_t>(std::floor(fechaHora)));
    char texto[16];
    std::snprintf(texto, sizeof texto, "%04d-%02d", f.anio, f.mes);
    return texto;
}

// The change that takes out the line `linea` of `texto` with its end. Where a lone CR ends the
// line before and the line after is blank under LF, the two would fuse into one CRLF and the
// blank line would be lost: then the line before gives up its CR instead (as a removed key does).
EdicionIni sinLinea(std::string_view texto, std::string_view linea) {
    const auto inicio = static_cast<std::size_t>(linea.data() - texto.data());
    const LineaTexto l = lineaDesde(texto, inicio);
    if (inicio > 0 && texto[inicio - 1] == '\r' && l.siguiente < texto.size() && texto[l.siguiente] == '\n')
        return {inicio - 1, l.fin, {}};
    return {inicio, l.siguiente, {}};
}

}  // namespace

std::vector<TrasladoIni> trasladoDeMesesCerrados(const std::string& rutaIni, std::string_view texto,
                                                 const std::string& escrita, const std::vector<CambioIni>& cambios) {
    const std::string presente = mesDe(ahoraFechaHora());
    std::unordered_set<std::int64_t> suyas;  // the keys that the write itself changes
    for (const CambioIni& c : cambios)
        if (const auto instante = instanteDeClaveSesion(c.clave)) suyas.insert(*instante);
    bool enLaEscrita = false;
    // A write moves so many lines at most, and the next write the next ones: a file of hundreds
    // of thousands of sessions of closed months (an upgrade from a version without year files, a
    // file made by hand) is moved over some clicks, each of them in the memory of an ordinary
    // write. Until then the lines left are read where they are.
    constexpr std::size_t kMaxLineasPorEscritura = 20'000;
    std::size_t movidas = 0;
    std::map<int, TrasladoIni> porAnio;
    std::map<int, std::unordered_map<std::string, std::size_t>> seccionDe;  // year -> name -> index
    NombresSinCaja vistas;  // the names met, each once: a file of millions of sections costs no string for each
    std::string seccion;
    // The session keys of the section met so far: the year whose file their first line goes to,
    // 0 when it stays.
    std::unordered_map<std::int64_t, int> claves;
    recorrerSeccionesIni(
        texto,
        [&](const std::string& nombre) {
            claves.clear();
            if (!vistas.anadir(nombre).second) return false;  // no record: read by no one
            seccion = nombre;
            enLaEscrita = mismoNombreIni(nombre, escrita);
            return true;
        },
        [&](const ClaveVistaIni& c) {
            const std::string_view clave = c.clave();
            if (const std::optional<std::int64_t> quitada = instanteDeClaveQuitada(clave)) {
                // The removal of a session from a year file, ended here: the key leaves that
                // file (if it is still there), then the mark leaves this one.
                int anio = 0;
                const std::string_view valor = c.valor();
                if (std::from_chars(valor.data(), valor.data() + valor.size(), anio).ec != std::errc() || anio < 1 ||
                    anio > 9999)
                    return;
                TrasladoIni& t = porAnio[anio];
                if (t.ruta.empty()) t.ruta = rutaArchivoAnual(rutaIni, anio);
                t.quitarAlli.push_back(SeccionIni{seccion, {{claveSesion(*quitada), {}}}});
                t.quitar.push_back(sinLinea(texto, c.linea()));
                return;
            }
            const std::optional<std::int64_t> instante = instanteDeClaveSesion(clave);
            if (!instante) return;
            const std::string_view valor = c.valor();
            const auto [vista, nueva] = claves.try_emplace(*instante, 0);
            if (!nueva) {
                // A later line of a key is read by no one while the first is there; it leaves
                // with it, so that it is not the one read once the first has moved.
                if (vista->second) porAnio[vista->second].quitar.push_back(sinLinea(texto, c.linea()));
                return;
            }
            // The month as the value spells it; the present month's and later ones stay, and so
            // does a line that does not read as a session.
            if (valor.size() < 7 || valor.substr(0, 7) >= presente || (enLaEscrita && suyas.count(*instante))) return;
            if (movidas == kMaxLineasPorEscritura) return;
            Sesion s;
            if (!leerSesion(clave, valor, s) || valor[4] != '-') return;
            const int anio = std::stoi(std::string(valor.substr(0, 4)));
            if (anio < 1) return;
            TrasladoIni& t = porAnio[anio];
            if (t.ruta.empty()) t.ruta = rutaArchivoAnual(rutaIni, anio);
            const auto [indice, anadida] = seccionDe[anio].try_emplace(nombreSinCaja(seccion), t.secciones.size());
            if (anadida) t.secciones.push_back(SeccionIni{seccion, {}});
            t.secciones[indice->second].claves.push_back({std::string(clave), std::string(valor)});
            t.quitar.push_back(sinLinea(texto, c.linea()));
            vista->second = anio;
            ++movidas;
        });
    std::vector<TrasladoIni> traslados;
    for (auto& [anio, t] : porAnio) traslados.push_back(std::move(t));
    return traslados;
}

std::vector<int> aniosDelPeriodo(const std::string& rutaIni, const Periodo& periodo) {
    std::vector<int> anios = aniosConArchivo(rutaIni);
    const auto anioDe = [](double dia) { return fechaDeDias(static_cast<std::int64_t>(std::floor(dia))).anio; };
    if (periodo.desde) std::erase_if(anios, [&](int a) { return a < anioDe(*periodo.desde); });
    if (periodo.hasta) std::erase_if(anios, [&](int a) { return a > anioDe(*periodo.hasta); });
    return anios;
}

bool alcanceCubre(const Periodo& leido, const Periodo& pedido) {
    const auto anioDe = [](double dia) { return fechaDeDias(static_cast<std::int64_t>(std::floor(dia))).anio; };
    if (leido.desde && !(pedido.desde && anioDe(*pedido.desde) >= anioDe(*leido.desde))) return false;
    if (leido.hasta && !(pedido.hasta && anioDe(*pedido.hasta) <= anioDe(*leido.hasta))) return false;
    return true;
}

namespace {

// leerSesionesAnuales, of the program `solo` alone when given: the other sections' lines are
// passed over without a string for each.
std::vector<SeccionIni> leerAnuales(const std::string& rutaIni, const std::vector<int>& anios,
                                    const std::string* solo) {
    std::vector<SeccionIni> secciones;
    NombresSinCaja indice;  // the names met in any year, numbered as `secciones`
    for (const int anio : anios) {
        const std::string ruta = rutaArchivoAnual(rutaIni, anio);
        std::optional<ArchivoBloqueado> archivo = abrirArchivoAnual(ruta);
        if (!archivo) continue;
        // A buffer of its own: a write that checks a span against the year files reads them
        // while the settings file's text lies in bufferDeLectura().
        std::string buffer;
        const std::string_view leido = archivo->leer(buffer);
        archivo->cerrar();
        [&](std::string_view texto) {
            std::vector<bool> vistas(secciones.size(), false);  // by name: met in this file
            std::size_t actual = 0;
            recorrerSeccionesIni(
                texto,
                [&](const std::string& nombre) {
                    if (solo && !mismoNombreIni(nombre, *solo)) return false;
                    const auto [i, nueva] = indice.anadir(nombre);
                    if (nueva) {
                        secciones.push_back(SeccionIni{nombre, {}});
                        vistas.push_back(false);
                    }
                    if (vistas[i]) return false;
                    vistas[i] = true;
                    actual = i;
                    return true;
                },
                [&](const ClaveVistaIni& c) {
                    if (instanteDeClaveSesion(c.clave()))
                        secciones[actual].claves.push_back({std::string(c.clave()), std::string(c.valor())});
                });
        }(leido);
    }
    return secciones;
}

}  // namespace

std::vector<SeccionIni> leerSesionesAnuales(const std::string& rutaIni, const std::vector<int>& anios) {
    return leerAnuales(rutaIni, anios, nullptr);
}

std::vector<ClaveIni> leerSesionesAnualesDe(const std::string& rutaIni, const std::vector<int>& anios,
                                            const std::string& programa) {
    std::vector<ClaveIni> claves;
    for (SeccionIni& s : leerAnuales(rutaIni, anios, &programa))
        if (mismoNombreIni(s.nombre, programa)) claves = std::move(s.claves);
    return claves;
}

std::string claveQuitada(std::int64_t instante) { return kPrefijoQuitada + std::to_string(instante); }

std::optional<std::int64_t> instanteDeClaveQuitada(std::string_view clave) {
    const std::string_view prefijo = kPrefijoQuitada;
    if (!clave.starts_with(prefijo)) return std::nullopt;
    clave.remove_prefix(prefijo.size());
    std::int64_t instante = 0;
    const auto [fin, error] = std::from_chars(clave.data(), clave.data() + clave.size(), instante);
    if (error != std::errc() || fin != clave.data() + clave.size()) return std::nullopt;
    return instante;
}

namespace {

// The instants of the sessions that the program's keys mark removed from a year file.
std::unordered_set<std::int64_t> quitadasEn(const std::vector<ClaveIni>& claves) {
    std::unordered_set<std::int64_t> quitadas;
    for (const ClaveIni& c : claves)
        if (const auto instante = instanteDeClaveQuitada(c.clave)) quitadas.insert(*instante);
    return quitadas;
}

bool quitada(const std::unordered_set<std::int64_t>& quitadas, const ClaveIni& c) {
    const auto instante = instanteDeClaveSesion(c.clave);
    return instante && quitadas.count(*instante);
}

}  // namespace

void anadirSesionesAnuales(std::vector<ClaveIni>& claves, std::vector<ClaveIni>&& anuales) {
    const std::unordered_set<std::int64_t> quitadas = quitadasEn(claves);
    for (ClaveIni& c : anuales)
        if (!quitada(quitadas, c)) claves.push_back(std::move(c));
}

void anadirSesionesAnuales(SesionesDeSeccion& lector, const std::vector<ClaveIni>& claves,
                           const std::vector<ClaveIni>& anuales) {
    const std::unordered_set<std::int64_t> quitadas = quitadasEn(claves);
    for (const ClaveIni& c : anuales)
        if (!quitada(quitadas, c)) lector.anadir(c.clave, c.valor);
}

std::vector<int> aniosDelTramo(const std::string& rutaIni, std::int64_t desde, std::int64_t hasta) {
    const auto anioDe = [](std::int64_t instante) {
        constexpr std::int64_t kMsPorDia = 86'400'000;
        const std::int64_t dias = (instante >= 0 ? instante / kMsPorDia : -((-instante + kMsPorDia - 1) / kMsPorDia));
        return fechaDeDias(dias + diasDeFecha(1970, 1, 1)).anio;
    };
    std::vector<int> anios = aniosConArchivo(rutaIni);
    // A day's offset either way cannot take a session into a year further off.
    const int primero = anioDe(desde - 86'400'000) - 1, ultimo = anioDe(hasta + 86'400'000);
    std::erase_if(anios, [&](int a) { return a < primero || a > ultimo; });
    return anios;
}
