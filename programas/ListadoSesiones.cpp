#include "ListadoSesiones.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <deque>
#include <functional>

#include "ArchivoTexto.h"
#include "Calendario.h"
#include "FormasSesiones.h"
#include "IniTexto.h"
#include "NombresSinCaja.h"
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

// Whether the key `clave` (`largo` characters, "Sesion 1765785600000") is certainly above the key
// `anterior` before it, told from their digits as text, without reading their numbers: both of
// at most 16 digits, the first of them no zero, the one with more digits or, of as many, the one
// greater as text. False otherwise, or when it cannot tell so (a sign, zeros before the digits,
// more digits). The text of each is followed by 16 characters at least (its value's).
bool claveSigue(const char* anterior, std::size_t largoAnterior, const char* clave, std::size_t largo) {
    constexpr std::size_t kPrefijo = std::string_view(kPrefijoSesion).size();
    const std::size_t na = largoAnterior - kPrefijo, n = largo - kPrefijo;
    const char* const a = anterior + kPrefijo;
    const char* const b = clave + kPrefijo;
    const auto primeraCifra = [](char c) { return c >= '1' && c <= '9'; };
    if (na == 0 || n == 0 || na > 16 || n > 16 || !primeraCifra(*a) || !primeraCifra(*b)) return false;
    if (n != na) return n > na;
    // The digits as numbers of eight bytes with the first the highest, those after the digits
    // pushed out.
    const auto ocho = [](const char* p, std::size_t cifras) {
        std::uint64_t x;
        std::memcpy(&x, p, sizeof x);
        if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
        return x >> 8 * (8 - cifras);
    };
    const std::size_t primeras = std::min<std::size_t>(n, 8);
    const std::uint64_t a0 = ocho(a, primeras), b0 = ocho(b, primeras);
    if (a0 != b0 || n <= 8) return b0 > a0;
    return ocho(b + 8, n - 8) > ocho(a + 8, n - 8);
}

}  // namespace

Respuesta sesionesDelPeriodo(const std::optional<std::string>& nombre, const Periodo& periodo,
                             std::vector<Sesion>& sesiones) {
    bool encontrado = !nombre;
    recorrerHistorial([&](HistorialPrograma&& h) {
        if (nombre && !mismoNombreIni(h.programa, *nombre)) return;
        encontrado = true;
        const std::size_t primera = sesiones.size();
        sesiones.insert(sesiones.end(), h.sesiones.begin(), h.sesiones.end());
        const auto desde = sesiones.begin() + static_cast<std::ptrdiff_t>(primera);
        const auto enPeriodo = [&](const Sesion& s) { return periodo.contiene(s); };
        const auto inicio = [](const Sesion& s) { return s.inicio; };
        sesiones.erase(delPeriodoPorInicio(desde, sesiones.end(), enPeriodo, inicio), sesiones.end());
    });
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
    NombresSinCaja vistos;
    std::optional<std::string> programa;     // the section being read, when it is a program listed
    // The sessions of that section as they are read, in file order; its rows are written when it
    // ends, by the history's rules. Each keeps the text of its key and of its value: the file's
    // own, or a copy when the rules read them into a buffer of theirs.
    struct Leida {
        std::int64_t inicio, fin;
        double minutos, precioHora;
        const char* clave;  // its text, "Sesion 1765785600000", followed by its value's
        const char* iso;    // the value's text: the start's, and the end's after it
        int desfaseInicio, desfaseFin;
        std::uint8_t largoClave;
        bool enPeriodo;
    };
    std::vector<Leida> leidas;
    std::deque<std::string> copias;
    bool clavesEnAumento = true;  // no key repeated, then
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
        if (!clavesEnAumento) {
            ultima = quitarClavesRepetidas(primera, ultima, [](const Leida& l) {
                return instanteDeClaveSesion(std::string_view(l.clave, l.largoClave)).value_or(0);
            });
        }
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
    // A session read into `s` from its key `clave` and value `valor`, each the file's text or a
    // buffer of the rules', which a copy then holds.
    const auto anotar = [&](std::string_view clave, std::string_view valor) {
        const char* textoClave = clave.data();
        const char* iso = valor.data();
        if (!delTexto(textoClave) || !delTexto(iso)) {
            const std::string& copia = copias.emplace_back(std::string(clave) + "=" + std::string(valor));
            textoClave = copia.data();
            iso = copia.data() + clave.size() + 1;
        }
        if (!leidas.empty() && !claveSigue(leidas.back().clave, leidas.back().largoClave, textoClave, clave.size()))
            clavesEnAumento = false;
        leidas.push_back({s.inicio, s.fin, s.minutos, s.precioHora, textoClave, iso, s.desfaseInicio, s.desfaseFin,
                          static_cast<std::uint8_t>(clave.size()), todoElTiempo || periodo.contiene(s)});
    };
    recorrerSeccionesIni(
        texto,
        [&](const std::string& seccion) {
            cerrarPrograma();
            // Only the first section of a name is the program's record.
            if (!vistos.anadir(seccion).second) return false;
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
            // A key of more than 255 characters (zeros before its digits, which only the rules
            // read) is kept as its instant's digits.
            anotar(clave.size() <= 255 ? clave : kPrefijoSesion + std::to_string(s.clave), valor);
        },
        // The session lines one after the other, as stops leave them.
        [&](std::string_view resto) {
            std::size_t tomado = 0;
            std::string_view clave, valor;
            while (const std::size_t largo = lector.leerLinea(resto.substr(tomado), s, clave, valor)) {
                anotar(clave, valor);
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
    std::optional<std::optional<std::string>> leido = leerArchivoAbierto(abrirArchivoIniEnUso(), listar);
    // No file lists no sessions, as an empty one does.
    std::optional<std::string> texto = leido ? *std::move(leido) : listar({});
    if (!texto) r.mensaje = kNoExiste;
    else salida = *std::move(texto);
    return r;
}
