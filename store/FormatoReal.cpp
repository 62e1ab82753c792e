#include "FormatoReal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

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

// Takes the 18 significant digits of the value, correctly rounded, as std::to_chars writes
// them in scientific notation with precision 17 ("1.23456789012345678e+02"), and cuts them
// to 15, rounding up on a 16th digit of 5 or more. The two steps round twice on purpose:
// 0.1234567890123454996 becomes ...454|996 -> ...455|00 at 18 digits and then rounds up,
// although the value itself lies below the 15-digit midpoint. How the 18-digit rounding
// breaks an exact tie never changes the result: a tie can only lift digits 16 to 18 from
// 499 to 500 when the 18th digit is odd, and then both rules round up.
Digitos15 cortarA15(const char* texto, const char* fin) {
    char d18[18];
    int n = 0;
    const char* p = texto;
    while (p != fin && *p != 'e' && *p != 'E') {
        if (*p >= '0' && *p <= '9' && n < 18) d18[n++] = *p;
        ++p;
    }
    int exponente10 = 0;  // value = d1.d2... x 10^exponente10
    if (p != fin) {
        ++p;
        const bool negativo = p != fin && *p == '-';
        if (p != fin && (*p == '-' || *p == '+')) ++p;
        for (; p != fin; ++p) exponente10 = exponente10 * 10 + (*p - '0');
        if (negativo) exponente10 = -exponente10;
    }
    for (; n < 18; ++n) d18[n] = '0';

    Digitos15 r;
    std::memcpy(r.d, d18, 15);
    r.exponente = exponente10 + 1;
    if (d18[15] >= '5') {
        int i = 14;
        while (i >= 0 && r.d[i] == '9') r.d[i--] = '0';
        if (i >= 0) {
            ++r.d[i];
        } else {  // 999999999999999 rounded up: one digit more
            r.d[0] = '1';
            ++r.exponente;
        }
    }
    r.n = 15;
    while (r.n > 1 && r.d[r.n - 1] == '0') --r.n;
    return r;
}

// Writes the digits in fixed notation for exponents -3 to 15 and in scientific notation
// otherwise: 0.5 x 10^-4 is "5E-5", 0.1 x 10^16 is "1E15", 0.1 x 10^-3 is "0.0001".
std::string componer(bool negativo, const Digitos15& v) {
    const std::string& separador = configuracionRegional().separadorDecimal;
    char buffer[64];
    char* p = buffer;
    if (negativo) *p++ = '-';
    std::string texto;
    if (v.exponente >= -3 && v.exponente <= 15) {
        if (v.exponente > 0) {
            const int enteros = v.exponente;
            for (int i = 0; i < enteros; ++i) *p++ = i < v.n ? v.d[i] : '0';
            texto.reserve(static_cast<std::size_t>(p - buffer) + separador.size() + 15);
            texto.append(buffer, p);
            if (v.n > enteros) {
                texto += separador;
                texto.append(v.d + enteros, v.d + v.n);
            }
        } else {
            *p++ = '0';
            texto.reserve(static_cast<std::size_t>(p - buffer) + separador.size() + 18);
            texto.append(buffer, p);
            texto += separador;
            texto.append(static_cast<std::size_t>(-v.exponente), '0');
            texto.append(v.d, v.d + v.n);
        }
    } else {
        *p++ = v.d[0];
        texto.reserve(static_cast<std::size_t>(p - buffer) + separador.size() + 20);
        texto.append(buffer, p);
        if (v.n > 1) {
            texto += separador;
            texto.append(v.d + 1, v.d + v.n);
        }
        texto += 'E';
        char exponente[16];
        const auto fin = std::to_chars(exponente, exponente + sizeof exponente, v.exponente - 1).ptr;
        texto.append(exponente, fin);
    }
    return texto;
}

template <typename T>
std::string aTexto(T valor) {
    if (std::isnan(valor)) return "NAN";
    if (std::isinf(valor)) return valor < 0 ? "-INF" : "INF";
    if (valor == 0) return "0";
    // std::to_chars with a precision gives the exact value correctly rounded (no detour
    // through a shorter form), for the extended type as well as for double.
    char digitos[64];
    const auto r = std::to_chars(digitos, digitos + sizeof digitos, std::fabs(valor),
                                 std::chars_format::scientific, 17);
    return componer(std::signbit(valor), cortarA15(digitos, r.ptr));
}

[[noreturn]] void noConforme(const std::string& texto) {
    throw EConvertError("'" + texto + "' no es un valor de coma flotante válido");
}

// Significant digits kept for the conversion. The exact midpoint between two neighbouring
// doubles has at most 767 significant digits, so the first 780 digits plus one non-zero
// digit standing for any non-zero rest round exactly as the whole text would.
constexpr int kDigitosGuardados = 780;

bool esDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string realATexto(double valor) { return aTexto(valor); }

std::string extendidoATexto(long double valor) { return aTexto(valor); }

double textoAReal(const std::string& texto) {
    const std::string& separador = configuracionRegional().separadorDecimal;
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
    for (; p != fin && esDigito(*p); ++p) {
        hayMantisa = true;
        if (n == 0 && *p == '0') continue;
        if (n < kDigitosGuardados) {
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
    if (restoNoNulo) {
        digitos[n++] = '1';
        --escala;
    }
    escala += exponente;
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
