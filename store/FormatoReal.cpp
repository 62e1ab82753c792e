#include "FormatoReal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "Errores.h"
#include "Regional.h"

namespace {

// A finite, non-zero magnitude cut to at most 15 significant digits:
// value = 0.d1 d2 ... dn x 10^exponente, d1 not 0, no trailing zeros.
struct Digitos15 {
    char d[15];
    int n;
    int exponente;
};

// Digits as std::to_chars writes them in scientific notation ("1.2345e+02", "5e-05").
struct Cientifico {
    char d[20];
    int n;           // digits in d (at most 20 kept)
    int exponente10; // value = d1.d2... x 10^exponente10
};

Cientifico leerCientifico(const char* p, const char* fin) {
    Cientifico c{};
    while (p != fin && *p != 'e') {
        if (*p >= '0' && *p <= '9' && c.n < 20) c.d[c.n++] = *p;
        ++p;
    }
    if (p != fin) {
        ++p;
        const bool negativo = p != fin && *p == '-';
        if (p != fin && (*p == '-' || *p == '+')) ++p;
        for (; p != fin; ++p) c.exponente10 = c.exponente10 * 10 + (*p - '0');
        if (negativo) c.exponente10 = -c.exponente10;
    }
    return c;
}

// The first min(n, 15) digits, one unit up in the 15th place when `subir`, trailing zeros
// dropped.
Digitos15 quinceCifras(const Cientifico& c, bool subir) {
    Digitos15 r;
    int n = c.n < 15 ? c.n : 15;
    std::memcpy(r.d, c.d, static_cast<std::size_t>(n));
    r.exponente = c.exponente10 + 1;
    if (subir) {
        std::memset(r.d + n, '0', static_cast<std::size_t>(15 - n));
        int i = 14;
        while (i >= 0 && r.d[i] == '9') --i;
        if (i >= 0) {
            ++r.d[i];
            n = i + 1;  // the nines after it became zeros
        } else {        // 999999999999999 rounded up: one digit more
            r.d[0] = '1';
            n = 1;
            ++r.exponente;
        }
    }
    while (n > 1 && r.d[n - 1] == '0') --n;
    r.n = n;
    return r;
}

// The value taken to 18 significant digits (rounded to nearest) and then cut to 15, rounding
// up on a 16th digit of 5 or more. The two steps round twice on purpose:
// 0.1234567890123454996 becomes ...454|996 -> ...455|00 at 18 digits and then rounds up,
// although the value itself lies below the 15-digit midpoint. So the value rounds up exactly
// when its part beyond the 15th digit is at least 0.4995 of a unit there. How the 18-digit
// rounding breaks an exact tie never matters: a tie can only lift digits 16 to 18 from 499
// to 500 when the 18th digit is odd, and then both rules round up.
// std::to_chars with a precision gives the exact value correctly rounded, for the extended
// type as well as for double.
template <typename T>
Digitos15 redondeoExacto(T magnitud) {
    char texto[64];
    const auto r = std::to_chars(texto, texto + sizeof texto, magnitud, std::chars_format::scientific, 17);
    const Cientifico c = leerCientifico(texto, r.ptr);
    return quinceCifras(c, c.d[15] >= '5');
}

// Writes the digits in fixed notation for exponents -3 to 15 and in scientific notation
// otherwise: 0.5 x 10^-4 is "5E-5", 0.1 x 10^16 is "1E15", 0.1 x 10^-3 is "0.0001".
// Needs room for kLargoSinSeparador characters plus the separator.
constexpr std::size_t kLargoSinSeparador = 32;

char* escribir(char* p, bool negativo, const Digitos15& v, std::string_view separador) {
    const auto copiar = [&p](const char* desde, std::size_t cuantos) {
        std::memcpy(p, desde, cuantos);
        p += cuantos;
    };
    if (negativo) *p++ = '-';
    if (v.exponente >= -3 && v.exponente <= 15) {
        if (v.exponente > 0) {
            const int enteros = v.exponente;
            if (v.n > enteros) {
                copiar(v.d, static_cast<std::size_t>(enteros));
                copiar(separador.data(), separador.size());
                copiar(v.d + enteros, static_cast<std::size_t>(v.n - enteros));
            } else {
                copiar(v.d, static_cast<std::size_t>(v.n));
                std::memset(p, '0', static_cast<std::size_t>(enteros - v.n));
                p += enteros - v.n;
            }
        } else {
            *p++ = '0';
            copiar(separador.data(), separador.size());
            std::memset(p, '0', static_cast<std::size_t>(-v.exponente));
            p += -v.exponente;
            copiar(v.d, static_cast<std::size_t>(v.n));
        }
    } else {
        *p++ = v.d[0];
        if (v.n > 1) {
            copiar(separador.data(), separador.size());
            copiar(v.d + 1, static_cast<std::size_t>(v.n - 1));
        }
        *p++ = 'E';
        p = std::to_chars(p, p + 8, v.exponente - 1).ptr;
    }
    return p;
}

std::string componer(bool negativo, const Digitos15& v) {
    const std::string& separador = configuracionRegional().separadorDecimal;
    if (separador.size() <= 8) {
        char buffer[kLargoSinSeparador + 8];
        return std::string(buffer, escribir(buffer, negativo, v, separador));
    }
    std::string texto(kLargoSinSeparador + separador.size(), '\0');
    texto.resize(static_cast<std::size_t>(escribir(texto.data(), negativo, v, separador) - texto.data()));
    return texto;
}

template <typename T>
std::string aTexto(T valor) {
    if (std::isnan(valor)) return "NAN";
    if (std::isinf(valor)) return valor < 0 ? "-INF" : "INF";
    if (valor == 0) return "0";
    const T magnitud = std::fabs(valor);
    return componer(std::signbit(valor), redondeoExacto(magnitud));
}

[[noreturn]] void noConforme(const std::string& texto) {
    throw EConvertError("'" + texto + "' no es un valor de coma flotante válido");
}

// Significant digits kept for the conversion. The exact midpoint between two neighbouring
// doubles has at most 767 significant digits, so the first 780 digits plus one non-zero
// digit standing for any non-zero rest round exactly as the whole text would.
constexpr int kDigitosGuardados = 780;

bool esDigito(char c) { return c >= '0' && c <= '9'; }

constexpr double kPotencias10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

std::string realATexto(double valor) { return aTexto(valor); }

std::string extendidoATexto(long double valor) { return aTexto(valor); }

namespace {

double textoARealCon(const std::string& texto, std::string_view separador) {
    const char* p = texto.data();
    const char* const fin = p + texto.size();

    while (p != fin && *p == ' ') ++p;
    bool negativo = false;
    if (p != fin && (*p == '+' || *p == '-')) negativo = *p++ == '-';

    // The digits before and after the separator as one integer, leading zeros dropped,
    // times 10^escala.
    char digitos[kDigitosGuardados + 32];
    int n = 0;
    bool restoNoNulo = false;
    std::int64_t escala = 0;
    bool hayMantisa = false;
    std::uint64_t entero = 0;  // the first 19 digits as a number
    for (; p != fin && esDigito(*p); ++p) {
        hayMantisa = true;
        if (n == 0 && *p == '0') continue;
        if (n < kDigitosGuardados) {
            if (n < 19) entero = entero * 10 + static_cast<std::uint64_t>(*p - '0');
            digitos[n++] = *p;
        } else {
            ++escala;
            restoNoNulo |= *p != '0';
        }
    }
    if (!separador.empty() && static_cast<std::size_t>(fin - p) >= separador.size()
        && std::memcmp(p, separador.data(), separador.size()) == 0) {
        hayMantisa = true;  // the separator alone stands for 0
        for (p += separador.size(); p != fin && esDigito(*p); ++p) {
            if (n == 0 && *p == '0') {
                --escala;
            } else if (n < kDigitosGuardados) {
                if (n < 19) entero = entero * 10 + static_cast<std::uint64_t>(*p - '0');
                digitos[n++] = *p;
                --escala;
            } else {
                restoNoNulo |= *p != '0';
            }
        }
    }
    if (!hayMantisa) noConforme(texto);

    // The exponent's digits are read while the exponent is below 500: "1E4999" reads as
    // 4999, while in "1E50000" the last "0" is left over and the text does not conform.
    int exponente = 0;
    if (p != fin && (*p == 'E' || *p == 'e')) {
        ++p;
        bool exponenteNegativo = false;
        if (p != fin && (*p == '+' || *p == '-')) exponenteNegativo = *p++ == '-';
        for (; p != fin && esDigito(*p) && exponente < 500; ++p) exponente = exponente * 10 + (*p - '0');
        if (exponenteNegativo) exponente = -exponente;
    }
    while (p != fin && *p == ' ') ++p;
    if (p != fin) noConforme(texto);

    if (n == 0) return negativo ? -0.0 : 0.0;
    escala += exponente;
    // Up to 15 digits times a power of ten up to 10^22: both are exact doubles, so one
    // multiplication or division rounds the value correctly.
    if (n <= 15 && escala >= -22 && escala <= 22) {
        const double mantisa = static_cast<double>(entero);
        const double valor = escala >= 0 ? mantisa * kPotencias10[escala] : mantisa / kPotencias10[-escala];
        return negativo ? -valor : valor;
    }
    if (restoNoNulo) {
        digitos[n++] = '1';
        --escala;
    }
    // The value lies in [10^(orden-1), 10^orden).
    const std::int64_t orden = escala + n;
    if (orden > 4933) noConforme(texto);  // beyond the 64-bit-significand range (~1.19E4932)
    if (orden < -400) return negativo ? -0.0 : 0.0;  // below the smallest double

    digitos[n++] = 'e';
    const auto finEscrito = std::to_chars(digitos + n, digitos + sizeof digitos, escala).ptr;
    double valor = 0;
    const auto r = std::from_chars(digitos, finEscrito, valor);
    if (r.ec == std::errc::result_out_of_range) {
        if (orden <= 0) return negativo ? -0.0 : 0.0;
        long double extendido = 0;
        if (std::from_chars(digitos, finEscrito, extendido).ec == std::errc::result_out_of_range) noConforme(texto);
        throw EOverflow("Desbordamiento de coma flotante");
    }
    return negativo ? -valor : valor;
}

}  // namespace

double textoAReal(const std::string& texto) { return textoARealCon(texto, configuracionRegional().separadorDecimal); }

double textoARealGuardado(const std::string& texto) {
    // The file never holds thousands separators, so a text with only one of the two marks
    // holds a decimal one: "2.5" stored by a copy under English reads as 2.5 under Spanish too.
    const bool punto = texto.find('.') != std::string::npos;
    const bool coma = texto.find(',') != std::string::npos;
    if (punto != coma) return textoARealCon(texto, punto ? "." : ",");
    return textoAReal(texto);
}
