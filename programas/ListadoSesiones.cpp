#include "ListadoSesiones.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Eight bytes of a text as one number, the first in its lowest byte.
std::uint64_t ochoBytes(const char* p) {
    std::uint64_t ocho;
    std::memcpy(&ocho, p, sizeof ocho);
    if constexpr (std::endian::native == std::endian::big) ocho = __builtin_bswap64(ocho);
    return ocho;
}

// How many of those bytes are ASCII digits before the first that is not, 0 to 8. A byte is a
// digit when its high half is 3 and it stays so with 6 added; a carry out of a byte of 0xFA or
// more only reaches bytes after it, past the first that is not a digit.
unsigned cifrasAlPrincipio(std::uint64_t ocho) {
    constexpr std::uint64_t k30 = 0x3030303030303030, kF0 = 0xF0F0F0F0F0F0F0F0, k06 = 0x0606060606060606;
    const std::uint64_t noCifras = ((ocho & kF0) ^ k30) | (((ocho + k06) & kF0) ^ k30);
    return noCifras ? static_cast<unsigned>(std::countr_zero(noCifras)) / 8 : 8;
}

// The number that the first `n` (1 to 8) of those bytes write, all digits: the bytes after them
// are pushed out, zeros put before, and then pairs, fours and the eight are made one number each.
std::uint64_t valorDeCifras(std::uint64_t ocho, unsigned n) {
    ocho -= 0x3030303030303030;  // a borrow out of a byte only reaches those pushed out
    ocho <<= 8 * (8 - n);
    ocho = (ocho * 10 + (ocho >> 8)) & 0x00FF00FF00FF00FF;
    ocho = (ocho * 100 + (ocho >> 16)) & 0x0000FFFF0000FFFF;
    return (ocho * 10000 + (ocho >> 32)) & 0xFFFFFFFF;
}

constexpr std::uint64_t kPotenciasDeDiez[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A line as stops write a session, "Sesion 1765785600000=2026-12-15T09:00:00.000+01:00
// 2026-12-15T10:30:00.000+01:00 90 35.5" and its line end, taken whole from the start of `resto`
// for recorrerSeccionesIni: its key's instant (the digits' number, as leerClaveSesion reads it)
// and its value go to `leer`, whatever it makes of them, and the length of the line with its end
// is returned. Any other line (blanks, quotes, another key, bytes beyond ASCII in the numbers, a
// value longer than a read keeps) gives 0, for the rules.
template <typename Leer>
std::size_t lineaDeSesion(std::string_view resto, Leer&& leer) {
    constexpr std::string_view prefijo = kPrefijoSesion;
    constexpr std::size_t kInstantes = 2 * kLargoInstanteGuardado + 2;  // and the blank after each
    if (resto.size() < prefijo.size() + 2 + kInstantes || std::memcmp(resto.data(), prefijo.data(), prefijo.size()))
        return 0;
    const char* const fin = resto.data() + resto.size();
    const auto cifraOPunto = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    // The key's digits, up to 18 (which no instant overflows), then "=": eight at a time, from
    // the 24 bytes after the prefix, which the line's least length holds.
    const char* const clave = resto.data() + prefijo.size();
    std::size_t cifras = 0;
    std::uint64_t instante = 0;
    for (std::size_t tramo = 0; tramo < 3; ++tramo) {
        const std::uint64_t ocho = ochoBytes(clave + 8 * tramo);
        const unsigned n = cifrasAlPrincipio(ocho);
        if (n) instante = instante * kPotenciasDeDiez[n] + valorDeCifras(ocho, n);
        cifras += n;
        if (n < 8) break;
    }
    const char* p = clave + cifras;
    if (cifras == 0 || cifras > 18 || *p != '=') return 0;
    const char* const valor = p + 1;
    if (fin - valor < static_cast<std::ptrdiff_t>(kInstantes + 3)) return 0;
    // The instants are the lector's to check; after them the minutes, one blank and the price,
    // digits and points, up to the line's end.
    p = valor + kInstantes;
    while (p < fin && cifraOPunto(*p)) ++p;
    if (p == valor + kInstantes || p == fin || *p != ' ') return 0;
    const char* const precio = ++p;
    while (p < fin && cifraOPunto(*p)) ++p;
    if (p == precio || static_cast<std::size_t>(p - valor) > kMaxCaracteresValorIni) return 0;
    std::size_t largo = static_cast<std::size_t>(p - resto.data());
    if (p != fin) {
        if (*p != '\n' && *p != '\r') return 0;
        largo += (*p == '\r' && p + 1 < fin && p[1] == '\n') ? 2 : 1;
    }
    leer(static_cast<std::int64_t>(instante), std::string_view(valor, static_cast<std::size_t>(p - valor)));
    return largo;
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
    EscritorTabla& tabla = escritor.tabla();
    // A CSV row is shorter than its line in the file.
    escritor.reservar(texto.size());
    bool encontrado = !nombre;
    std::unordered_set<std::string> vistos;  // by nombreSinCaja
    std::optional<std::string> programa;     // the section being read, when it is a program listed
    const bool conPeriodo = periodo.desde || periodo.hasta;
    // Each session's row is written as soon as it is read, in file order, if it starts in the
    // period. That is the history's order (leerHistorial, sesionesDelPeriodo) while the keys rise
    // and the starts of the rows do not fall back, as stops leave them; otherwise the program's
    // rows are put in that order when its section ends, from what each session left here.
    struct Leida {
        std::int64_t clave, inicio;
        bool enPeriodo;
        std::size_t desde, hasta;  // its row's own text in the table, when it has one
    };
    std::vector<Leida> leidas;
    bool enOrden = true;
    std::int64_t ultimoInicio = 0;  // of the last row
    bool hayFila = false;
    EscritorTabla::Marca marca{};   // the table before the program's rows
    Sesion s;
    LectorSesiones lector;
    // The program's rows by the history's rules: the first line of a key, those in the period, by
    // their start (file order among equal starts).
    const auto cerrarPrograma = [&] {
        if (!programa) return;
        if (!enOrden) {
            const auto primera = leidas.begin();
            auto ultima = quitarClavesRepetidas(primera, leidas.end(), [](const Leida& l) { return l.clave; });
            ultima = std::remove_if(primera, ultima, [](const Leida& l) { return !l.enPeriodo; });
            std::stable_sort(primera, ultima, [](const Leida& a, const Leida& b) { return a.inicio < b.inicio; });
            const std::string filas(tabla.escrito().substr(marca.usado));
            tabla.volverA(marca);
            for (auto l = primera; l != ultima; ++l)
                tabla.filaEscrita(std::string_view(filas).substr(l->desde - marca.usado, l->hasta - l->desde));
        }
        leidas.clear();
        enOrden = true;
        hayFila = false;
        programa.reset();
    };
    // A session read into `s` from its value `valor`: its row written, and its place noted.
    const auto escribirSesion = [&](std::string_view valor) {
        const bool enPeriodo = !conPeriodo || periodo.contiene(s);
        if (!leidas.empty() && s.clave <= leidas.back().clave) enOrden = false;
        Leida l{s.clave, s.inicio, enPeriodo, 0, 0};
        if (enPeriodo) {
            if (hayFila && s.inicio < ultimoInicio) enOrden = false;
            if (!hayFila) escritor.programa(*programa);
            hayFila = true;
            ultimoInicio = s.inicio;
            std::array<char, kMaxInstanteIso> inicio, fin;
            const std::uint8_t largoInicio = escribirInstanteLeido(inicio, valor.data(), s.inicio, s.desfaseInicio);
            const std::uint8_t largoFin =
                escribirInstanteLeido(fin, valor.data() + kLargoInstanteGuardado + 1, s.fin, s.desfaseFin);
            escritor.fila(s, std::string_view(inicio.data(), largoInicio), std::string_view(fin.data(), largoFin));
            l.desde = tabla.inicioUltimaFila();
            l.hasta = tabla.escrito().size();
        }
        leidas.push_back(l);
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
            marca = tabla.marca();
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
            escribirSesion(valor);
        },
        [&](std::string_view resto) {
            return lineaDeSesion(resto, [&](std::int64_t clave, std::string_view valor) {
                s.clave = clave;
                if (lector.leerValor(valor, s)) escribirSesion(valor);
            });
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
