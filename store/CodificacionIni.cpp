#include "CodificacionIni.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// The length of the valid UTF-8 sequence that begins at s[0], or 0 when none begins there
// (a stray continuation byte, an overlong form, a surrogate, a code point beyond U+10FFFF or a
// sequence cut short).
std::size_t longitudSecuenciaUtf8(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t longitud = 0;
    unsigned char min = 0x80, max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        longitud = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        longitud = 3;
        if (c == 0xE0) min = 0xA0;
        if (c == 0xED) max = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        longitud = 4;
        if (c == 0xF0) min = 0x90;
        if (c == 0xF4) max = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < longitud || b(1) < min || b(1) > max) return 0;
    for (std::size_t i = 2; i < longitud; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    return longitud;
}

// The code point of a valid UTF-8 sequence of `longitud` bytes.
char32_t puntoDeCodigo(std::string_view s, std::size_t longitud) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (longitud) {
        case 1:
            return b(0);
        case 2:
            return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

void anadirUtf8(std::string& salida, char32_t c) {
    if (c < 0x80) {
        salida.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        salida.push_back(static_cast<char>(0xC0 | c >> 6));
        salida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        salida.push_back(static_cast<char>(0xE0 | c >> 12));
        salida.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        salida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Windows-1252's 0x80-0x9F. The five bytes that the code page leaves unassigned read as the C1
// controls of the same value, as Windows reads them.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a code point, or std::nullopt when the code page lacks it.
std::optional<char> byteWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    const auto* hallado = std::find(std::begin(kWindows1252), std::end(kWindows1252), c);
    if (hallado == std::end(kWindows1252)) return std::nullopt;
    return static_cast<char>(0x80 + (hallado - std::begin(kWindows1252)));
}

}  // namespace

bool esUtf16(std::string_view texto) {
    constexpr std::size_t kMuestra = 1024;
    // Code units in the first 256 characters as the little- and the big-endian order read them:
    // one byte NUL and the other not.
    const auto contar = [](std::string_view muestra, std::size_t bajo) {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 1 < muestra.size(); i += 2)
            n += muestra[i + bajo] != '\0' && muestra[i + 1 - bajo] == '\0';
        return n;
    };
    const bool marcaLe = texto.starts_with("\xFF\xFE"), marcaBe = texto.starts_with("\xFE\xFF");
    if (marcaLe || marcaBe) {
        const std::string_view muestra = texto.substr(2, kMuestra);
        return muestra.size() < 2 || contar(muestra, marcaLe ? 0 : 1) > 0;
    }
    const std::string_view muestra = texto.substr(0, kMuestra);
    const std::size_t unidades = muestra.size() / 2;
    const std::size_t n = std::max(contar(muestra, 0), contar(muestra, 1));
    return n >= 2 && 4 * n >= unidades;
}

bool esTextoAscii(std::string_view texto) {
    // Eight bytes at a time: every value and key of a read goes through here.
    std::uint64_t todos = 0;
    std::size_t i = 0;
    for (; i + 8 <= texto.size(); i += 8) {
        std::uint64_t ocho;
        std::memcpy(&ocho, texto.data() + i, 8);
        todos |= ocho;
    }
    for (; i < texto.size(); ++i) todos |= static_cast<unsigned char>(texto[i]);
    return (todos & 0x8080808080808080ULL) == 0;
}

bool esUtf8Valido(std::string_view texto) {
    for (std::size_t i = 0; i < texto.size();) {
        if (static_cast<unsigned char>(texto[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = longitudSecuenciaUtf8(texto.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string windows1252AUtf8(std::string_view texto) {
    std::string salida;
    salida.reserve(texto.size() + texto.size() / 2);
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) salida.push_back(c);
        else anadirUtf8(salida, b < 0xA0 ? kWindows1252[b - 0x80] : b);
    }
    return salida;
}

std::size_t primerCaracterSinWindows1252(std::string_view texto) {
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t n = longitudSecuenciaUtf8(texto.substr(i));
        if (n == 0 || !byteWindows1252(puntoDeCodigo(texto.substr(i), n))) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::optional<std::string> utf8AWindows1252(std::string_view texto) {
    if (primerCaracterSinWindows1252(texto) != std::string_view::npos) return std::nullopt;
    std::string salida;
    salida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t n = longitudSecuenciaUtf8(texto.substr(i));
        salida.push_back(*byteWindows1252(puntoDeCodigo(texto.substr(i), n)));
        i += n;
    }
    return salida;
}

std::size_t largoDeCaracter(std::string_view texto) { return std::max<std::size_t>(1, longitudSecuenciaUtf8(texto)); }

std::size_t contarCaracteres(std::string_view texto) {
    std::size_t caracteres = 0;
    while (!texto.empty()) {
        texto.remove_prefix(largoDeCaracter(texto));
        ++caracteres;
    }
    return caracteres;
}

std::string_view primerosCaracteres(std::string_view texto, std::size_t cuantos) {
    if (texto.size() <= cuantos) return texto;  // never more characters than bytes
    std::size_t pos = 0;
    for (std::size_t i = 0; i < cuantos && pos < texto.size(); ++i) pos += largoDeCaracter(texto.substr(pos));
    return texto.substr(0, pos);
}
