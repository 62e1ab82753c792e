// The floating-point text form's properties. An input is:
//   1 byte    the decimal separator: ".", ",", "?" or the Arabic "٫" (two bytes of UTF-8)
//   8 bytes   a double's bits, written, checked against a 15-digit rounding of glibc's exact
//             digits and read back
//   1 byte    a count of digits, 1 to 15, and then that many bytes, each one digit
//   2 bytes   the power of ten for those digits: a number of at most 15 digits, written and
//             read back, must be the same double
//   8+2 bytes a 64-bit significand and a binary exponent: an extended value, written
//   the rest  a text for the reader, checked against glibc's correctly rounding strtod
#include "Comprobaciones.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>

#include "Entorno.h"
#include "EntradaFuzz.h"
#include "Errores.h"
#include "FormatoReal.h"
#include "Regional.h"

namespace {

using Fallo = std::optional<std::string>;

locale_t localeC() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

// what() ends at a NUL that the text may hold.
std::string hastaElNulo(const std::string& s) { return s.substr(0, s.find('\0')); }

std::string mostrarTexto(std::string_view s) {
    std::string r = "\"";
    for (std::size_t i = 0; i < s.size() && i < 120; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"') {
            r += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            r += hex;
        }
    }
    return r + (s.size() > 120 ? "...\"" : "\"");
}

bool mismosBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string mostrar(double x) {
    char texto[40];
    std::snprintf(texto, sizeof texto, "%.17g", x);
    return texto;
}

// What the writer must give: the magnitude taken to 18 significant digits (glibc prints the
// exact value correctly rounded), cut to 15 with a 16th digit of 5 or more rounding up,
// trailing zeros dropped; fixed notation for exponents -3 to 15, scientific otherwise.
template <typename T>
std::string textoEsperado(T x, const std::string& separador) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    if (x == 0) return "0";
    char impreso[64];
    if constexpr (sizeof(T) == sizeof(double)) {
        std::snprintf(impreso, sizeof impreso, "%.17e", static_cast<double>(std::fabs(x)));
    } else {
        std::snprintf(impreso, sizeof impreso, "%.17Le", static_cast<long double>(std::fabs(x)));
    }
    std::string cifras;
    const char* p = impreso;
    for (; *p != 'e'; ++p)
        if (*p != '.') cifras += *p;
    int exponente = std::atoi(p + 1) + 1;  // value = 0.cifras x 10^exponente
    cifras.resize(16);
    const bool subir = cifras[15] >= '5';
    cifras.resize(15);
    if (subir) {
        int i = 14;
        while (i >= 0 && cifras[static_cast<std::size_t>(i)] == '9') cifras[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            cifras = "1" + cifras.substr(0, 14);
            ++exponente;
        } else {
            ++cifras[static_cast<std::size_t>(i)];
        }
    }
    while (cifras.size() > 1 && cifras.back() == '0') cifras.pop_back();
    const int n = static_cast<int>(cifras.size());

    std::string texto = x < 0 ? "-" : "";
    if (exponente >= -3 && exponente <= 15) {
        if (exponente > 0) {
            texto += cifras.substr(0, static_cast<std::size_t>(std::min(n, exponente)));
            if (n < exponente) texto.append(static_cast<std::size_t>(exponente - n), '0');
            if (n > exponente) texto += separador + cifras.substr(static_cast<std::size_t>(exponente));
        } else {
            texto += "0" + separador + std::string(static_cast<std::size_t>(-exponente), '0') + cifras;
        }
    } else {
        texto += cifras[0];
        if (n > 1) texto += separador + cifras.substr(1);
        texto += "E" + std::to_string(exponente - 1);
    }
    return texto;
}

enum class Resultado { valor, noConforme, desbordamiento };

struct Lectura {
    Resultado resultado;
    double valor = 0;
};

// The reading grammar, followed step by step; the number itself comes from strtod in the C
// locale, and whether it lies beyond the 64-bit-significand range from strtold.
Lectura lecturaEsperada(std::string_view t, const std::string& separador) {
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t p = 0;
    while (p < t.size() && t[p] == ' ') ++p;
    std::string numero;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) numero += t[p++];
    bool mantisa = false;
    std::string enteros, decimales;
    for (; p < t.size() && digito(t[p]); ++p) enteros += t[p];
    mantisa = !enteros.empty();
    if (t.substr(p).starts_with(separador)) {
        mantisa = true;
        for (p += separador.size(); p < t.size() && digito(t[p]); ++p) decimales += t[p];
    }
    if (!mantisa) return {Resultado::noConforme};
    int exponente = 0;
    if (p < t.size() && (t[p] == 'E' || t[p] == 'e')) {
        ++p;
        bool negativo = false;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) negativo = t[p++] == '-';
        for (; p < t.size() && digito(t[p]) && exponente < 500; ++p) exponente = exponente * 10 + (t[p] - '0');
        if (negativo) exponente = -exponente;
    }
    while (p < t.size() && t[p] == ' ') ++p;
    if (p != t.size()) return {Resultado::noConforme};

    numero += (enteros.empty() ? "0" : enteros) + "." + decimales + "e" + std::to_string(exponente);
    if (std::isinf(::strtold_l(numero.c_str(), nullptr, localeC()))) return {Resultado::noConforme};
    const double valor = ::strtod_l(numero.c_str(), nullptr, localeC());
    if (std::isinf(valor)) return {Resultado::desbordamiento};
    return {Resultado::valor, valor};
}

Fallo comprobarLector(std::string_view texto, const std::string& separador) {
    const std::string t(texto);
    const Lectura esperada = lecturaEsperada(texto, separador);
    try {
        const double leido = textoAReal(t);
        if (esperada.resultado != Resultado::valor) return "the reader took " + mostrarTexto(t) + ", which does not conform";
        if (!mismosBits(leido, esperada.valor))
            return "the reader gave " + mostrar(leido) + ", not " + mostrar(esperada.valor) + ", for " + mostrarTexto(t);
    } catch (const EConvertError& e) {
        if (e.what() != hastaElNulo("'" + t + "' no es un valor de coma flotante válido"))
            return "wrong message for the text " + mostrarTexto(t);
        if (esperada.resultado != Resultado::noConforme) return "the reader refused " + mostrarTexto(t);
    } catch (const EOverflow& e) {
        if (std::string(e.what()) != "Desbordamiento de coma flotante") return "wrong message: " + std::string(e.what());
        if (esperada.resultado != Resultado::desbordamiento) return "the reader overflowed on " + mostrarTexto(t);
    }
    return std::nullopt;
}

// A double written, read back, written again: the texts agree and the second reading is the
// first one's double. A text beyond the largest double overflows when read, as it should.
Fallo comprobarEscritor(double x, const std::string& separador) {
    const std::string texto = realATexto(x);
    if (texto != textoEsperado(x, separador))
        return "realATexto(" + mostrar(x) + ") is " + texto + ", not " + textoEsperado(x, separador);
    if (!std::isfinite(x)) return std::nullopt;
    double y;
    try {
        y = textoAReal(texto);
    } catch (const EOverflow&) {
        if (lecturaEsperada(texto, separador).resultado == Resultado::desbordamiento) return std::nullopt;
        return texto + " overflowed when read back";
    } catch (const EConvertError&) {
        return "the writer's " + texto + " does not read back";
    }
    if (realATexto(y) != texto) return texto + " read back writes as " + realATexto(y);
    if (!mismosBits(textoAReal(realATexto(y)), y)) return texto + " read back twice is another double";
    return std::nullopt;
}

Fallo comprobar(std::string_view datos) {
    static const std::string kSeparadores[] = {".", ",", "?", "\xD9\xAB"};
    EntradaFuzz entrada(datos);
    ConfiguracionRegional configuracion;
    configuracion.separadorDecimal = kSeparadores[entrada.byte() % 4];
    EntornoSimulado entorno;  // the settings go with the check
    entorno.regional = configuracion;
    const std::string& separador = configuracion.separadorDecimal;

    double x;
    const std::uint64_t bits = entrada.entero64();
    std::memcpy(&x, &bits, sizeof x);
    if (auto f = comprobarEscritor(x, separador)) return f;

    std::string cifras;
    const int cuantas = entrada.byte() % 15 + 1;
    for (int i = 0; i < cuantas; ++i) cifras += static_cast<char>('0' + entrada.byte() % 10);
    if (cifras[0] == '0') cifras[0] = '1';
    const int potencia = static_cast<std::int16_t>(entrada.byte() | (entrada.byte() << 8)) % 340;
    const std::string decimal = cifras + "e" + std::to_string(potencia);
    const double corto = ::strtod_l(decimal.c_str(), nullptr, localeC());
    if (std::isfinite(corto) && corto != 0) {
        if (auto f = comprobarEscritor(corto, separador)) return f;
        if (!mismosBits(textoAReal(realATexto(corto)), corto))
            return decimal + " written as " + realATexto(corto) + " reads back as another double";
    }

    const std::uint64_t significando = entrada.entero64() | (std::uint64_t{1} << 63);
    const int exponenteBinario = static_cast<std::int16_t>(entrada.byte() | (entrada.byte() << 8)) % 16382;
    const long double extendido = std::ldexp(static_cast<long double>(significando), exponenteBinario - 63);
    if (extendidoATexto(extendido) != textoEsperado(extendido, separador))
        return "extendidoATexto gives " + extendidoATexto(extendido) + ", not " + textoEsperado(extendido, separador);

    return comprobarLector(entrada.resto(), separador);
}

}  // namespace

std::optional<std::string> comprobarReal(std::string_view datos) {
    try {
        return comprobar(datos);
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
}
