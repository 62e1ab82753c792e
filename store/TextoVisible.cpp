/*
 * Rewrites text so that control characters, bytes that are not UTF-8 and characters that reorder a
 * line come out as visible escapes. One template, escribir, holds the rule and walks the text a
 * character at a time; it writes through poner, so the same code fills a caller's buffer or a
 * growing string. The outer functions differ only in that target and in the flags for doubled
 * backslashes and kept line feeds.
 */
#include "TextoVisible.h"

#include "CodificacionIni.h"

namespace {

// Where the text goes: a buffer with room enough, or a string that grows as it is written.
struct EnBuffer {
    char* p;
    void poner(char c) { *p++ = c; }
};
struct EnCadena {
    std::string& s;
    void poner(char c) { s.push_back(c); }
};

template <typename Salida>
void escape(Salida& salida, char tipo, unsigned valor, int cifras) {
    static constexpr char kHex[] = "0123456789abcdef";
    salida.poner('\\');
    salida.poner(tipo);
    // Highest digit first: 0x9b with four digits gives 009b.
    for (int i = cifras - 1; i >= 0; --i) salida.poner(kHex[(valor >> (4 * i)) & 0xF]);
}

template <typename Salida>
void escribir(Salida& salida, std::string_view texto, bool doblarBarras, bool conSaltos) {
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' && doblarBarras) salida.poner('\\');
            salida.poner(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c < 0x80) {  // a C0 control or DEL
            ++i;
            const char nombre = c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == 0x1B ? 'e' : 0;
            // Tested before the short names, since a line feed has one and would otherwise come
            // out as \n.
            if (c == '\n' && conSaltos) {
                salida.poner('\n');
            } else if (nombre) {
                salida.poner('\\');
                salida.poner(nombre);
            } else {
                escape(salida, 'x', c, 2);
            }
            continue;
        }
        const std::size_t largo = largoDeCaracter(texto.substr(i));
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(texto[i + k]); };
        if (largo == 1) {  // a byte that begins no UTF-8 character
            escape(salida, 'x', c, 2);
        } else if (largo == 2 && c == 0xC2 && b(1) <= 0x9F) {  // U+0080-U+009F
            escape(salida, 'u', b(1), 4);
        } else if (largo == 3 && c == 0xE2 &&
                   ((b(1) == 0x80 && b(2) >= 0xA8 && b(2) <= 0xAE) || (b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9))) {
            escape(salida, 'u', 0x2000u | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu), 4);  // U+2028-U+202E, U+2066-U+2069
        } else {
            for (std::size_t k = 0; k < largo; ++k) salida.poner(texto[i + k]);
        }
        i += largo;
    }
}

std::string comoTexto(std::string_view texto, bool conSaltos) {
    std::string visible;
    visible.reserve(texto.size());
    EnCadena salida{visible};
    escribir(salida, texto, false, conSaltos);
    return visible;
}

}  // namespace

char* escribirTextoVisible(char* destino, std::string_view texto, bool doblarBarras) {
    EnBuffer salida{destino};
    escribir(salida, texto, doblarBarras, false);
    // No terminating null is written; the returned pointer alone marks the end.
    return salida.p;
}

std::string textoVisible(std::string_view texto) { return comoTexto(texto, false); }

std::string lineasVisibles(std::string_view texto) { return comoTexto(texto, true); }
