#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The two character sets that a settings file holds: UTF-8, which Velora writes, and
// Windows-1252, which the Windows version of the program writes. A file edited by both may hold
// lines of each; every line is read in its own (see IniTexto.h).

enum class CodificacionIni { utf8, windows1252 };

// The UTF-8 byte-order mark, and how many bytes of it begin `texto` (3 or 0).
inline constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
inline std::size_t largoMarcaUtf8(std::string_view texto) { return texto.starts_with(kMarcaUtf8) ? kMarcaUtf8.size() : 0; }

// Whether `texto` is in UTF-16, which Velora does not read: a file saved as "Unicode" by a
// Windows editor, which read as bytes would hold no line that matches and take UTF-8 lines
// after its own. Told from its first kilobyte: UTF-16's byte-order mark followed by nothing or
// by a character of the first 256 (whose second byte is NUL), or, without the mark, such
// characters in a quarter of its first 512 code units (an INI file's brackets, "=" and line
// ends are all among them). Text in UTF-8 or Windows-1252 holds no NUL byte, and a file of
// NULs alone is no UTF-16: neither is ever taken for it.
bool esUtf16(std::string_view texto);

// Whether every byte of `texto` is below 0x80.
bool esTextoAscii(std::string_view texto);

// Whether `texto` is valid UTF-8 (no stray or cut-short sequence, overlong form, surrogate or
// code point beyond U+10FFFF).
bool esUtf8Valido(std::string_view texto);

// The encoding of one line: UTF-8 when its bytes are valid UTF-8, Windows-1252 otherwise.
inline CodificacionIni codificacionDeLinea(std::string_view linea) {
    return esUtf8Valido(linea) ? CodificacionIni::utf8 : CodificacionIni::windows1252;
}

// Windows-1252 text as UTF-8. Every byte is a character: 0x80-0x9F by the code page's table,
// the five it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) as the C1 controls of the same
// value, as Windows reads them.
std::string windows1252AUtf8(std::string_view texto);

// UTF-8 text in Windows-1252, or std::nullopt when it is not valid UTF-8 or holds a character
// that the code page lacks.
std::optional<std::string> utf8AWindows1252(std::string_view texto);

// The position of the first character of UTF-8 `texto` that Windows-1252 lacks (or of the first
// byte that is not UTF-8), or npos when the code page holds all of it.
std::size_t primerCaracterSinWindows1252(std::string_view texto);

// The length of the UTF-8 sequence that begins `texto` (1 for a byte that begins none).
std::size_t largoDeCaracter(std::string_view texto);

// The number of characters of a UTF-8 text; a byte that begins no valid sequence counts as one.
std::size_t contarCaracteres(std::string_view texto);

// The first `cuantos` characters of a UTF-8 text (all of it if it is shorter), never part of one.
std::string_view primerosCaracteres(std::string_view texto, std::size_t cuantos);
