#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text that others may have written (a program's name in a shared settings file, a path) as it
// is shown where a terminal would obey what it holds: the text forms and TSV of the command
// line, and every message. One rule everywhere: each character that a terminal or a text view
// takes as a command is written as an escape, everything else as it is.
//   \t \n \r \e    tab, line feed, carriage return, escape
//   \xHH           any other C0 control (U+0000-U+001F) and DEL, and a byte that is not UTF-8
//   \u00HH         a C1 control (U+0080-U+009F: U+009B is the terminal's one-byte CSI)
//   \uHHHH         the line and paragraph separators (U+2028, U+2029) and the bidirectional
//                  embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069), which
//                  reorder what follows them on screen
// Hex digits are lower case. A backslash stays as it is (a path such as "C:\datos" reads as
// itself), except where the caller asks for it doubled: TSV does, so that its fields read back
// byte for byte. The result is valid UTF-8 in any case.
//
//   "A\x1b[2J\x1b]0;pwn\x07B"  ->  "A\e[2J\e]0;pwn\x07B"

// The most characters that escribirTextoVisible writes for each byte of its text ("\x07").
inline constexpr std::size_t kVisiblePorByte = 4;

// Writes `texto` at `destino` by the rule above, a backslash doubled when `doblarBarras` is
// set; `destino` has room for kVisiblePorByte characters for each byte. Returns where the text
// ends.
char* escribirTextoVisible(char* destino, std::string_view texto, bool doblarBarras = false);

// `texto` by the rule above, line feeds included: for a name or a path in a message.
std::string textoVisible(std::string_view texto);

// The same, but a line feed stays a line end: for a text of several lines.
std::string lineasVisibles(std::string_view texto);
