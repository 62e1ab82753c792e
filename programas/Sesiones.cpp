#include "Sesiones.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_set>

#include "Calendario.h"

namespace {

constexpr std::int64_t kMsPorDia = 86'400'000;
constexpr std::int64_t kDiasHasta1970 = 25569;

std::int64_t divSuelo(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

template <typename T>
std::optional<T> entero(std::string_view texto) {
    T valor{};
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

// A number of the text form of session values: from_chars's, finite. Returned through `valor`
// rather than as an optional, which a caller that reads it at once would wait on.
bool real(std::string_view texto, double& valor) {
    // Minutes and prices as stops write them ("45", "25.5") the quick way: up to 15 digits, with
    // or without a decimal point among them, are a whole number that a double holds exactly over
    // a power of ten that it holds exactly too, and the one division rounds as from_chars does.
    if (texto.size() <= 16) {
        std::int64_t cifras = 0;
        std::size_t decimales = 0, punto = texto.size();
        bool solo = !texto.empty();
        for (std::size_t i = 0; i < texto.size() && solo; ++i) {
            const char c = texto[i];
            if (c >= '0' && c <= '9') cifras = cifras * 10 + (c - '0');
            else if (c == '.' && punto == texto.size() && i > 0 && i + 1 < texto.size()) punto = i;
            else solo = false;
        }
        if (punto < texto.size()) decimales = texto.size() - punto - 1;
        if (solo && texto.size() - (punto < texto.size()) <= 15) {
            static constexpr double kPotencias[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            // A whole number needs no division, which a listing would wait on at every line.
            valor = decimales ? static_cast<double>(cifras) / kPotencias[decimales] : static_cast<double>(cifras);
            return true;
        }
    }
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return !texto.empty() && error == std::errc() && fin == texto.data() + texto.size() && std::isfinite(valor);
}

// `n` digits at `p` (at most 9) as a number; `malas` gets a bit for a character that is no
// digit. Without a branch a digit: a listing of every session reads 55 a line.
int digitos(const char* p, int n, unsigned& malas) {
    int valor = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned cifra = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
        malas |= static_cast<unsigned>(cifra > 9);
        valor = valor * 10 + static_cast<int>(cifra);
    }
    return valor;
}

// Two digits at `p` as a number, as digitos.
int dosCifras(const char* p, unsigned& malas) {
    const unsigned a = static_cast<unsigned char>(p[0]) - static_cast<unsigned>('0');
    const unsigned b = static_cast<unsigned char>(p[1]) - static_cast<unsigned>('0');
    malas |= static_cast<unsigned>(a > 9) | static_cast<unsigned>(b > 9);
    return static_cast<int>(a * 10 + b);
}

// Eight bytes of a text as one number, the first in its lowest byte.
std::uint64_t ochoBytes(const char* p) {
    std::uint64_t ocho;
    std::memcpy(&ocho, p, sizeof ocho);
    if constexpr (std::endian::native == std::endian::big) ocho = __builtin_bswap64(ocho);
    return ocho;
}

// A bit set in each of those bytes that is no ASCII digit. A byte is a digit when its high half
// is 3 and stays so with 6 added; a carry out of a byte of 0xFA or more, no digit, only spoils
// the bytes after it.
std::uint64_t noCifras(std::uint64_t ocho) {
    constexpr std::uint64_t k30 = 0x3030303030303030, kF0 = 0xF0F0F0F0F0F0F0F0, k06 = 0x0606060606060606;
    return ((ocho & kF0) ^ k30) | (((ocho + k06) & kF0) ^ k30);
}

// How many of those bytes are digits before the first that is not, 0 to 8.
unsigned cifrasAlPrincipio(std::uint64_t ocho) {
    const std::uint64_t malas = noCifras(ocho);
    return malas ? static_cast<unsigned>(std::countr_zero(malas)) / 8 : 8;
}

// The digits' values in those bytes, all digits.
std::uint64_t valoresDeCifras(std::uint64_t ocho) { return ocho - 0x3030303030303030; }

// Whether the first `N` bytes at `a` and `b` are the same, in two loads of each rather than a
// call: a listing compares a date and an offset at every instant.
template <std::size_t N>
bool mismosBytes(const char* a, const char* b) {
    static_assert(N > 4 && N <= 16);
    constexpr std::size_t kPrimero = N > 8 ? 8 : 4;
    using Primero = std::conditional_t<(N > 8), std::uint64_t, std::uint32_t>;
    Primero pa, pb, ua, ub;
    std::memcpy(&pa, a, sizeof pa);
    std::memcpy(&pb, b, sizeof pb);
    // The last bytes, overlapping the first when N is not twice their size.
    std::memcpy(&ua, a + N - kPrimero, sizeof ua);
    std::memcpy(&ub, b + N - kPrimero, sizeof ub);
    return ((pa ^ pb) | (ua ^ ub)) == 0;
}

}  // namespace

bool LectorSesiones::leerFecha(const char* p) {
    unsigned malas = static_cast<unsigned>(p[4] != '-') | static_cast<unsigned>(p[7] != '-');
    const int y = dosCifras(p, malas) * 100 + dosCifras(p + 2, malas), mo = dosCifras(p + 5, malas),
              d = dosCifras(p + 8, malas);
    malas |= static_cast<unsigned>(mo < 1) | static_cast<unsigned>(mo > 12) | static_cast<unsigned>(d < 1) |
             static_cast<unsigned>(d > 31);
    if (malas) return false;
    std::memcpy(fecha_.data(), p, fecha_.size());
    dias_ = diasDeFecha(y, mo, d);
    base_ = (dias_ - kDiasHasta1970) * kMsPorDia - desfase_ * 1000LL;
    return true;
}

bool LectorSesiones::leerDesfase(const char* p) {
    unsigned malas = static_cast<unsigned>(p[0] != '+' && p[0] != '-') | static_cast<unsigned>(p[3] != ':');
    const int dh = dosCifras(p + 1, malas), dm = dosCifras(p + 4, malas);
    if (malas | static_cast<unsigned>(dm > 59)) return false;
    std::memcpy(desfaseTexto_.data(), p, desfaseTexto_.size());
    desfase_ = (p[0] == '-' ? -1 : 1) * (dh * 3600 + dm * 60);
    base_ = (dias_ - kDiasHasta1970) * kMsPorDia - desfase_ * 1000LL;
    return true;
}

// "2026-12-15T09:00:00.000+01:00": the instant and the offset. The date and the offset are read
// digit by digit only when their text is not the last one's: a listing of every session reads
// two of these per session, and most share their date and their offset with the one before.
// The rest is read as two numbers of eight bytes and four, each check a branch that is never
// taken for a value that stops wrote. Written into each reader in this file.
[[gnu::always_inline]] inline bool LectorSesiones::leerInstante(const char* p, std::int64_t& instante, int& desfase) {
    if (!mismosBytes<sizeof fecha_>(p, fecha_.data()) && !leerFecha(p)) [[unlikely]]
        return false;
    if (!mismosBytes<sizeof desfaseTexto_>(p + 23, desfaseTexto_.data()) && !leerDesfase(p + 23)) [[unlikely]]
        return false;
    // "THH:MM:SS.mmm": the time of day as one number of eight bytes, whose colons made zeros
    // leave eight digits, each pair of them made one number at once; then ".mmm" as one of four.
    constexpr std::uint64_t kDosPuntos = 0x00003A00003A0000, kLugarDosPuntos = 0x0000FF0000FF0000;
    const std::uint64_t hora = ochoBytes(p + 11);
    if (p[10] != 'T' || (hora & kLugarDosPuntos) != kDosPuntos) [[unlikely]]
        return false;
    const std::uint64_t cifras = hora ^ (kDosPuntos ^ 0x0000300000300000);
    if (noCifras(cifras) != 0) [[unlikely]]
        return false;
    const std::uint64_t v = valoresDeCifras(cifras), pares = v * 10 + (v >> 8);
    // Hours, minutes and seconds (bytes 0, 3 and 6 of the pairs) past 23, 59 and 59 carry into
    // their byte's high bit.
    constexpr std::uint64_t kLugares = 0x00FF0000FF0000FF, kTopes = 0x0044000044000068, kAltos = 0x0080000080000080;
    if ((((pares & kLugares) + kTopes) & kAltos) != 0) [[unlikely]]
        return false;
    std::uint32_t milesimas;
    std::memcpy(&milesimas, p + 19, sizeof milesimas);
    if constexpr (std::endian::native == std::endian::big) milesimas = __builtin_bswap32(milesimas);
    // ".mmm", the point made a zero: four digits.
    const std::uint32_t ms4 = milesimas ^ ('.' ^ '0');
    if ((static_cast<unsigned char>(milesimas) != '.') | ((noCifras(ms4) & 0xFFFFFFFF) != 0)) [[unlikely]]
        return false;
    const std::uint32_t m = ms4 - 0x30303030;
    const int h = static_cast<int>(pares & 0xFF), mi = static_cast<int>(pares >> 24 & 0xFF),
              s = static_cast<int>(pares >> 48 & 0xFF),
              ms = static_cast<int>((m >> 8 & 0xFF) * 100 + (m >> 16 & 0xFF) * 10 + (m >> 24));
    desfase = desfase_;
    instante = base_ + h * 3'600'000LL + mi * 60'000 + s * 1000 + ms;
    return true;
}

bool LectorSesiones::leerPrecio(std::string_view texto, double& precio) {
    if (texto.size() <= precioTexto_.size() && texto.size() == largoPrecio_ &&
        std::memcmp(texto.data(), precioTexto_.data(), texto.size()) == 0) {
        precio = precio_;
        return true;
    }
    if (!real(texto, precio)) return false;
    if (texto.size() <= precioTexto_.size()) {
        std::memcpy(precioTexto_.data(), texto.data(), texto.size());
        largoPrecio_ = texto.size();
        precio_ = precio;
    }
    return true;
}

std::string claveSesion(std::int64_t instante) { return kPrefijoSesion + std::to_string(instante); }

namespace {

// The instant of a session's key, through `instante` (see real()).
bool leerClaveSesion(std::string_view clave, std::int64_t& instante) {
    const std::string_view prefijo = kPrefijoSesion;
    if (!clave.starts_with(prefijo)) return false;
    std::string_view numero = clave.substr(prefijo.size());
    // Up to 18 digits, as keys are, the quick way: no such number overflows. Its last eight
    // digits and those before are read apart, so that neither waits for the other's.
    const bool negativo = numero.starts_with('-');
    if (negativo) numero.remove_prefix(1);
    if (numero.empty() || numero.size() > 18) {
        const std::optional<std::int64_t> largo = entero<std::int64_t>(clave.substr(prefijo.size()));
        instante = largo.value_or(0);
        return largo.has_value();
    }
    // Two digits at a time, an odd one first.
    const auto cifras = [](const char* p, std::size_t n, unsigned& malas) {
        std::int64_t valor = n % 2 ? digitos(p, 1, malas) : 0;
        for (std::size_t i = n % 2; i < n; i += 2) valor = valor * 100 + dosCifras(p + i, malas);
        return valor;
    };
    unsigned malas = 0;
    const std::size_t alto = numero.size() > 8 ? numero.size() - 8 : 0;
    const std::int64_t valor = cifras(numero.data(), alto, malas) * 100'000'000 +
                               cifras(numero.data() + alto, numero.size() - alto, malas);
    instante = negativo ? -valor : valor;
    return malas == 0;
}

}  // namespace

std::size_t LectorSesiones::leerLinea(std::string_view resto, Sesion& s, std::string_view& clave,
                                      std::string_view& valor) {
    constexpr std::string_view prefijo = kPrefijoSesion;
    constexpr std::size_t kIso = kLargoInstanteGuardado, kInstantes = 2 * kIso + 2;  // and the blank after each
    // The prefix, a digit, "=", the instants, a digit of the minutes, a blank and one of the price.
    if (resto.size() < prefijo.size() + 2 + kInstantes + 3) return 0;
    constexpr std::uint64_t kPrefijo = [] {
        std::uint64_t ocho = 0;
        for (std::size_t i = 0; i < 7; ++i) ocho |= std::uint64_t{static_cast<unsigned char>(kPrefijoSesion[i])} << 8 * i;
        return ocho;
    }();
    static_assert(prefijo.size() == 7);
    if ((ochoBytes(resto.data()) & 0x00FFFFFFFFFFFFFF) != kPrefijo) return 0;
    const char* const fin = resto.data() + resto.size();
    // The key's digits, up to 18 (which no instant overflows), then "=", from the 24 bytes after
    // the prefix, which the line's least length holds. Most keys have as many digits as the last
    // one (13, from 2001 to 2286): that is checked first, so that the reading of what follows
    // waits on a check rather than on the count. Otherwise they are counted eight at a time.
    const char* const digitos = resto.data() + prefijo.size();
    std::size_t cifras = 0;
    if (cifrasClave_ != 0 && digitos[cifrasClave_] == '=' &&
        ((noCifras(ochoBytes(digitos)) & mascarasClave_[0]) | (noCifras(ochoBytes(digitos + 8)) & mascarasClave_[1])) ==
            0) [[likely]] {
        cifras = cifrasClave_;
    } else {
        for (std::size_t tramo = 0; tramo < 3; ++tramo) {
            const unsigned n = cifrasAlPrincipio(ochoBytes(digitos + 8 * tramo));
            cifras += n;
            if (n < 8) break;
        }
        // Digits' places in the 16 bytes, for a next key of as many.
        cifrasClave_ = cifras <= 16 ? cifras : 0;
        const std::size_t n = std::min<std::size_t>(cifras, 16);
        mascarasClave_[0] = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * n) - 1;
        mascarasClave_[1] = n <= 8 ? 0 : n >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * (n - 8)) - 1;
    }
    const char* const v = digitos + cifras;
    if (cifras == 0 || cifras > 18 || *v != '=') return 0;
    const char* const inicioValor = v + 1;
    if (fin - inicioValor < static_cast<std::ptrdiff_t>(kInstantes + 3) || inicioValor[kIso] != ' ' ||
        inicioValor[2 * kIso + 1] != ' ')
        return 0;
    // The minutes, digits and points up to a blank, read as they are scanned when real() would
    // take them the quick way.
    const char* const minutos = inicioValor + kInstantes;
    const char* p = minutos;
    std::uint64_t valorMinutos = 0;  // the digits' number, while there are at most 15
    const char* punto = nullptr;
    for (; p < fin; ++p) {
        const unsigned cifra = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (cifra <= 9) valorMinutos = valorMinutos * 10 + cifra;
        else if (*p == '.' && !punto) punto = p;
        else if (*p != '.') break;
        else punto = fin;  // a second point: real() reads it the long way
    }
    if (p == minutos || p == fin || *p != ' ') return 0;
    const std::size_t largoMinutos = static_cast<std::size_t>(p - minutos);
    if (punto == nullptr && largoMinutos <= 15) {
        s.minutos = static_cast<double>(valorMinutos);
    } else if (!real(std::string_view(minutos, largoMinutos), s.minutos)) {
        return 0;
    }
    // The price: most often the last one's text, compared as two 8-byte numbers when 16 bytes
    // are there to load, else digits and points read as a price.
    const char* const precio = ++p;
    if (largoPrecio_ <= 16 && fin - precio >= 16) {
        const std::size_t n = largoPrecio_;
        const std::uint64_t bajo = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * n) - 1;
        const std::uint64_t alto = n <= 8 ? 0 : n >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * (n - 8)) - 1;
        if ((((ochoBytes(precio) ^ ochoBytes(precioTexto_.data())) & bajo) |
             ((ochoBytes(precio + 8) ^ ochoBytes(precioTexto_.data() + 8)) & alto)) == 0 &&
            (precio[n] == '\n' || precio[n] == '\r')) {
            p = precio + n;
            s.precioHora = precio_;
        }
    }
    if (p == precio) {
        while (p < fin && ((*p >= '0' && *p <= '9') || *p == '.')) ++p;
        if (p == precio || !leerPrecio(std::string_view(precio, static_cast<std::size_t>(p - precio)), s.precioHora))
            return 0;
    }
    if (static_cast<std::size_t>(p - inicioValor) > kMaxCaracteresValorIni) return 0;
    std::size_t largo = static_cast<std::size_t>(p - resto.data());
    if (p != fin) {
        if (*p != '\n' && *p != '\r') return 0;
        largo += (*p == '\r' && p + 1 < fin && p[1] == '\n') ? 2 : 1;
    }
    if (!leerInstante(inicioValor, s.inicio, s.desfaseInicio) ||
        !leerInstante(inicioValor + kIso + 1, s.fin, s.desfaseFin))
        return 0;
    clave = std::string_view(resto.data(), prefijo.size() + cifras);
    valor = std::string_view(inicioValor, static_cast<std::size_t>(p - inicioValor));
    return largo;
}

std::optional<std::int64_t> instanteDeClaveSesion(std::string_view clave) {
    std::int64_t instante = 0;
    if (!leerClaveSesion(clave, instante)) return std::nullopt;
    return instante;
}

namespace {

// `n` in `cifras` digits, zeros before.
char* cifrasFijas(char* p, long long n, int cifras) {
    for (int i = cifras - 1; i >= 0; --i, n /= 10) p[i] = static_cast<char>('0' + n % 10);
    return p + cifras;
}

}  // namespace

std::string instanteIso(std::int64_t instante, int desfase, bool milisegundos) {
    char texto[kMaxInstanteIso];
    return std::string(texto, escribirInstanteIso(texto, instante, desfase, milisegundos));
}

char* escribirInstanteIso(char* destino, std::int64_t instante, int desfase, bool milisegundos) {
    // An offset of whole minutes, as ISO 8601 writes it (the local mean times of old zones run to
    // the second); the local time is the instant's under that offset, so that it reads back as
    // the same instant.
    desfase = static_cast<int>(std::lround(desfase / 60.0)) * 60;
    const std::int64_t local = instante + desfase * 1000LL;
    const std::int64_t dias = divSuelo(local, kMsPorDia);
    const std::int64_t msDia = local - dias * kMsPorDia;
    const Fecha f = fechaDeDias(dias + kDiasHasta1970);
    const int y = f.anio, m = f.mes, d = f.dia;
    // Written digit by digit: a listing of every session writes two of these per session.
    char* p = destino;
    if (y < 0 || y > 9999) return std::to_chars(p, p + kMaxInstanteIso, instante).ptr;  // beyond ISO 8601's four digits
    p = cifrasFijas(p, y, 4);
    *p++ = '-';
    p = cifrasFijas(p, m, 2);
    *p++ = '-';
    p = cifrasFijas(p, d, 2);
    *p++ = 'T';
    p = cifrasFijas(p, msDia / 3600000, 2);
    *p++ = ':';
    p = cifrasFijas(p, msDia / 60000 % 60, 2);
    *p++ = ':';
    p = cifrasFijas(p, msDia / 1000 % 60, 2);
    if (milisegundos) {
        *p++ = '.';
        p = cifrasFijas(p, msDia % 1000, 3);
    }
    const int a = std::abs(desfase);
    *p++ = desfase < 0 ? '-' : '+';
    p = cifrasFijas(p, a / 3600, 2);
    *p++ = ':';
    p = cifrasFijas(p, a / 60 % 60, 2);
    return p;
}

std::string numeroSinRegion(double numero) {
    // Whole numbers, the common case of minutes and prices, the quick way.
    if (numero == std::trunc(numero) && std::fabs(numero) < 1e15) return std::to_string(static_cast<long long>(numero));
    char texto[64];
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, numero);
    return error == std::errc() ? std::string(texto, fin) : std::string("0");
}

std::string sesionATexto(const Sesion& s) {
    return instanteIso(s.inicio, s.desfaseInicio, true) + " " + instanteIso(s.fin, s.desfaseFin, true) + " " +
           numeroSinRegion(s.minutos) + " " + numeroSinRegion(s.precioHora);
}

std::optional<Sesion> textoASesion(std::string_view clave, std::string_view valor) {
    Sesion s;
    if (!leerSesion(clave, valor, s)) return std::nullopt;
    return s;
}

bool leerSesion(std::string_view clave, std::string_view valor, Sesion& s) {
    return LectorSesiones().leer(clave, valor, s);
}

bool LectorSesiones::leer(std::string_view clave, std::string_view valor, Sesion& s) {
    return leerClaveSesion(clave, s.clave) && leerValor(valor, s);
}

bool LectorSesiones::leerValor(std::string_view valor, Sesion& s) {
    // Four fields, one space between each two: two instants of 29 characters, the minutes and the
    // price. The instants' places are fixed, and no other space fits in them.
    constexpr std::size_t kIso = kLargoInstanteGuardado;
    if (valor.size() < 2 * kIso + 5 || valor[kIso] != ' ' || valor[2 * kIso + 1] != ' ') return false;
    const std::string_view numeros = valor.substr(2 * kIso + 2);
    const auto blanco = std::find(numeros.begin(), numeros.end(), ' ');
    if (blanco == numeros.end() || std::find(blanco + 1, numeros.end(), ' ') != numeros.end()) return false;
    const auto minutos = numeros.substr(0, static_cast<std::size_t>(blanco - numeros.begin()));
    const auto precio = numeros.substr(minutos.size() + 1);
    return real(minutos, s.minutos) && leerPrecio(precio, s.precioHora) &&
           leerInstante(valor.data(), s.inicio, s.desfaseInicio) &&
           leerInstante(valor.data() + kIso + 1, s.fin, s.desfaseFin);
}

std::vector<Sesion> sesionesDe(const std::string& programa, const std::vector<ClaveIni>& claves) {
    std::vector<Sesion> sesiones;
    for (const ClaveIni& c : claves) {
        std::optional<Sesion> s = textoASesion(c.clave, c.valor);
        if (!s) continue;
        s->programa = programa;
        sesiones.push_back(std::move(*s));
    }
    quitarClavesRepetidas(sesiones);
    return sesiones;
}

void quitarClavesRepetidas(std::vector<Sesion>& sesiones) {
    sesiones.erase(quitarClavesRepetidas(sesiones.begin(), sesiones.end(), [](const Sesion& s) { return s.clave; }),
                   sesiones.end());
}

std::int64_t claveLibre(std::int64_t inicio, const std::vector<ClaveIni>& claves) {
    std::unordered_set<std::int64_t> usadas;
    for (const ClaveIni& c : claves)
        if (const auto i = instanteDeClaveSesion(c.clave)) usadas.insert(*i);
    while (usadas.count(inicio)) ++inicio;
    return inicio;
}

double diaLocal(std::int64_t instante, int desfase) {
    return static_cast<double>(divSuelo(instante + desfase * 1000LL, kMsPorDia) + kDiasHasta1970);
}

bool Periodo::contiene(const Sesion& sesion) const {
    if (!desde && !hasta) return true;  // every session, without working out its day
    const double dia = diaLocal(sesion.inicio, sesion.desfaseInicio);
    return (!desde || dia >= *desde) && (!hasta || dia <= *hasta);
}

Periodo periodoNombrado(PeriodoNombrado periodo, double hoy) {
    const auto dia = static_cast<std::int64_t>(std::floor(hoy));
    const auto valor = [](std::int64_t d) { return static_cast<double>(d); };
    const Fecha f = fechaDeDias(dia);
    const std::int64_t lunes = dia - (f.diaSemana + 6) % 7;
    const std::int64_t primeroDelMes = diasDeFecha(f.anio, f.mes, 1);
    switch (periodo) {
    case PeriodoNombrado::hoy: return {valor(dia), valor(dia)};
    case PeriodoNombrado::ayer: return {valor(dia - 1), valor(dia - 1)};
    case PeriodoNombrado::estaSemana: return {valor(lunes), valor(lunes + 6)};
    case PeriodoNombrado::semanaPasada: return {valor(lunes - 7), valor(lunes - 1)};
    case PeriodoNombrado::esteMes:
        return {valor(primeroDelMes), valor(primeroDelMes + diasDelMes(f.anio, f.mes) - 1)};
    case PeriodoNombrado::mesPasado: {
        const Fecha anterior = fechaDeDias(primeroDelMes - 1);
        return {valor(diasDeFecha(anterior.anio, anterior.mes, 1)), valor(primeroDelMes - 1)};
    }
    case PeriodoNombrado::esteAnio: return {valor(diasDeFecha(f.anio, 1, 1)), valor(diasDeFecha(f.anio, 12, 31))};
    case PeriodoNombrado::todo: return {};
    }
    return {};
}

std::optional<double> fechaIso(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    const auto y = entero<int>(t.substr(0, 4));
    const auto m = entero<int>(t.substr(5, 2)), d = entero<int>(t.substr(8, 2));
    if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > diasDelMes(*y, *m)) return std::nullopt;
    return static_cast<double>(diasDeFecha(*y, *m, *d));
}
