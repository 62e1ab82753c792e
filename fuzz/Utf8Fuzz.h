#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 as the checks read it, written apart from the store's own code so that the two can
// disagree: a byte that begins no valid sequence (a stray continuation byte, an overlong
// form, a surrogate, a code point beyond U+10FFFF, a sequence cut short) is one character.
namespace utf8fuzz {

// The length of the valid sequence at the start of `s`, or 0 when none begins there.
inline std::size_t secuencia(std::string_view s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) return 1;
    std::size_t n;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimo[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

inline bool valido(std::string_view s) {
    while (!s.empty()) {
        const std::size_t n = secuencia(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

inline std::size_t caracteres(std::string_view s) {
    std::size_t total = 0;
    for (; !s.empty(); ++total) s.remove_prefix(secuencia(s) ? secuencia(s) : 1);
    return total;
}

// The first `cuantos` characters.
inline std::string_view primeros(std::string_view s, std::size_t cuantos) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < cuantos && pos < s.size(); ++i) {
        const std::size_t n = secuencia(s.substr(pos));
        pos += n ? n : 1;
    }
    return s.substr(0, pos);
}


// Windows-1252, the code page of files made by the Windows version: bytes 0x80 to 0x9F by the
// code page's table (the five it leaves unassigned as the C1 controls of the same value), the
// others as the code points of the same value.
inline constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline void anadirCodigo(std::string& r, char32_t c) {
    if (c < 0x80) {
        r += static_cast<char>(c);
    } else if (c < 0x800) {
        r += static_cast<char>(0xC0 | (c >> 6));
        r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        r += static_cast<char>(0xE0 | (c >> 12));
        r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::string desdeWindows1252(std::string_view s) {
    std::string r;
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        anadirCodigo(r, b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : b);
    }
    return r;
}

// UTF-8 text in Windows-1252, or nothing when it is not valid UTF-8 or holds a character that
// the code page lacks.
inline std::optional<std::string> aWindows1252(std::string_view s) {
    if (!valido(s)) return std::nullopt;
    std::string r;
    while (!s.empty()) {
        const std::size_t n = secuencia(s);
        char32_t c = n == 1 ? static_cast<unsigned char>(s[0]) : static_cast<unsigned char>(s[0]) & (0x7F >> n);
        for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        s.remove_prefix(n);
        int byte = c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? static_cast<int>(c) : -1;
        for (int i = 0; i < 32 && byte < 0; ++i)
            if (kWindows1252[i] == c) byte = 0x80 + i;
        if (byte < 0) return std::nullopt;
        r += static_cast<char>(byte);
    }
    return r;
}

}  // namespace utf8fuzz
