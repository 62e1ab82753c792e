#include "ListadoSesiones.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_set>

#include "ArchivoTexto.h"
#include "Calendario.h"
#include "FormasSesiones.h"
#include "IniTexto.h"
#include "UbicacionIni.h"
#include "ViasRapidas.h"

namespace {

constexpr char kNoExiste[] = "El programa no existe o ha sido eliminado.";

// Of one program's sessions in [primera, ultima), in file order, those that `enPeriodo` keeps,
// by their start, `inicio` (file order among equal starts), at the range's front; returns their
// end.
template <typename It, typename EnPeriodo, typename Inicio>
It delPeriodoPorInicio(It primera, It ultima, EnPeriodo enPeriodo, Inicio inicio) {
    using T = typename std::iterator_traits<It>::value_type;
    ultima = std::remove_if(primera, ultima, [&](const T& s) { return !enPeriodo(s); });
    // The file keeps them in the order they were recorded, which is their start's but for one
    // added by hand.
    const auto antes = [&](const T& a, const T& b) { return inicio(a) < inicio(b); };
    if (!std::is_sorted(primera, ultima, antes)) std::stable_sort(primera, ultima, antes);
    return ultima;
}

// The length of an instant as a row writes it: "2026-12-15T09:00:00+01:00".
constexpr std::size_t kInstanteEscrito = 25;

// Whether an instant's stored text, "2026-12-15T09:00:00.000+01:00", gives its row text as it
// stands (as instanteIso writes it): its first 19 characters and its offset. Not so for a day
// past its month's end (31 April), which the calendar carries over, nor for "-00:00", which is
// written "+00:00".
inline bool talCual(const char* iso, int desfase) {
    const auto diaDelMes = [iso] {
        const auto numero = [iso](std::size_t desde, std::size_t cifras) {
            int n = 0;
            for (std::size_t i = desde; i < desde + cifras; ++i) n = n * 10 + (iso[i] - '0');
            return n;
        };
        return numero(8, 2) <= diasDelMes(numero(0, 4), numero(5, 2));
    };
    // Days up to the 28th are in every month.
    return (iso[8] < '2' || (iso[8] == '2' && iso[9] <= '8') || diaDelMes()) && (iso[23] == '+' || desfase != 0);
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
        const auto enPeriodo = [&](const Sesion& s) { return periodo.contiene(s); };
        const auto inicio = [](const Sesion& s) { return s.inicio; };
        sesiones.erase(delPeriodoPorInicio(desde, sesiones.end(), enPeriodo, inicio), sesiones.end());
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
    // The sessions of that section as they are read, in file order; its rows are written when it
    // ends, by the history's rules. Each keeps the text of its value: the file's own, or a copy
    // when the rules read the value into a buffer of theirs.
    struct Leida {
        std::int64_t clave, inicio, fin;
        double minutos, precioHora;
        const char* iso;  // the start's text, and the end's after it
        int desfaseInicio, desfaseFin;
        bool enPeriodo;
    };
    std::vector<Leida> leidas;
    std::deque<std::string> copias;
    bool clavesEnAumento = true;  // no key repeated, then
    std::int64_t ultimaClave = 0;  // of the last session read in the section, if any
    const bool todoElTiempo = !periodo.desde && !periodo.hasta;
    const std::less<const char*> antes;
    const auto delTexto = [&](const char* p) { return !antes(p, texto.data()) && antes(p, texto.data() + texto.size()); };
    Sesion s;
    LectorSesiones lector;
    // The program's rows by the history's rules: the first line of a key, those in the period, by
    // their start (file order among equal starts). Stops leave keys rising and starts in order,
    // and then nothing moves.
    const auto cerrarPrograma = [&] {
        if (!programa) return;
        const auto primera = leidas.begin();
        auto ultima = leidas.end();
        if (!clavesEnAumento) ultima = quitarClavesRepetidas(primera, ultima, [](const Leida& l) { return l.clave; });
        ultima = delPeriodoPorInicio(
            primera, ultima, [](const Leida& l) { return l.enPeriodo; }, [](const Leida& l) { return l.inicio; });
        if (primera != ultima) escritor.programa(*programa);
        for (auto l = primera; l != ultima; ++l) {
            const char* const isoFin = l->iso + kLargoInstanteGuardado + 1;
            if (talCual(l->iso, l->desfaseInicio) && talCual(isoFin, l->desfaseFin))
                escritor.filaGuardada(l->minutos, l->precioHora, l->iso, isoFin);
            else
                escritor.fila(l->minutos, l->precioHora, instanteIso(l->inicio, l->desfaseInicio),
                              instanteIso(l->fin, l->desfaseFin));
        }
        leidas.clear();
        copias.clear();
        clavesEnAumento = true;
        programa.reset();
    };
    // A session read into `s` from its value `valor`.
    const auto anotar = [&](std::string_view valor) {
        if (s.clave <= ultimaClave && !leidas.empty()) clavesEnAumento = false;
        ultimaClave = s.clave;
        const char* iso = valor.data();
        if (!delTexto(iso)) iso = copias.emplace_back(valor).data();
        leidas.push_back({s.clave, s.inicio, s.fin, s.minutos, s.precioHora, iso, s.desfaseInicio, s.desfaseFin,
                          todoElTiempo || periodo.contiene(s)});
    };
    recorrerSeccionesIni(
        texto,
        [&](const std::string& seccion) {
            cerrarPrograma();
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
            // A value that reads as a session from the line's own bytes begins with a digit and
            // ends with one or a point, and is ASCII: those bytes are the value (as
            // ClaveVistaIni::valorCrudo says). Any other is read by the rules, blanks and quotes.
            std::string_view valor = c.valorCrudo();
            if (valor.size() > kMaxCaracteresValorIni || !lector.leer(clave, valor, s)) {
                valor = c.valor();
                if (!lector.leer(clave, valor, s)) return;
            }
            anotar(valor);
        },
        // The session lines one after the other, as stops leave them.
        [&](std::string_view resto) {
            std::size_t tomado = 0;
            std::string_view valor;
            while (const std::size_t largo = lector.leerLinea(resto.substr(tomado), s, valor)) {
                anotar(valor);
                tomado += largo;
            }
            return tomado;
        });
    cerrarPrograma();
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
