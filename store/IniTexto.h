#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The INI engine: it reads and edits the settings file's text (its bytes, UTF-8 by custom but
// any bytes are kept) and knows nothing of files; ArchivoIni does the file access around it.
//
// How a text reads:
// - CRLF, LF and a lone CR each end a line.
// - A line whose first non-blank character is "[" is a section header. Its name runs from
//   after the "[" to the last "]" of the line (to the end of the line when it has none), blanks
//   (spaces and tabs) around it dropped: "  [ Web ] ;x" names "Web", "[a]b]" names "a]b".
// - A line whose first non-blank character is ";" is a comment. Any other line with an "="
//   is a key line: the key is the text before the first "=", the value the text after it,
//   both without surrounding blanks. Other lines are kept and never match.
// - Section names and keys match without regard to letter case (Unicode case folding for UTF-8
//   names). Only the first section of a name is searched, and in it the first key of a name.
// - Text before the first header belongs to no section.

// The most characters that a read returns: the reader's buffer holds 2,048 with the terminator.
inline constexpr std::size_t kMaxCaracteresValorIni = 2047;

// The value of `clave` in the first section named `seccion`, as it reads back: without blanks
// around it, then without one pair of enclosing quotes (both ' or both "), then cut to its
// first 2,047 characters. Blanks around `seccion` and `clave` are dropped before matching.
// std::nullopt when the section or the key is missing.
std::optional<std::string> leerValorIni(std::string_view texto, std::string_view seccion, std::string_view clave);

// A change to a text: the bytes [desde, hasta) give way to `insertar`.
struct EdicionIni {
    std::size_t desde = 0;
    std::size_t hasta = 0;
    std::string insertar;
};

// The change that stores `valor`, unchanged, under `seccion`/`clave` (blanks around both
// dropped). An existing key line becomes the key as the file spells it, "=" and the value, in
// its place and with its own line end. A new key goes right after the last key line of the
// section (right after its header when it has none); a new section goes at the end of the text,
// after a line end if the text lacks a final one. New lines end like the text's first line
// (CRLF or LF; LF for a text without line ends). Nothing else changes.
// Throws std::invalid_argument (with motivoRechazoIni's reason) for what cannot be stored.
EdicionIni edicionEscribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                                   std::string_view valor);

// The text with the change applied.
std::string aplicarEdicionIni(std::string_view texto, const EdicionIni& edicion);

// edicionEscribirValorIni applied to `texto`: the new text.
std::string escribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                             std::string_view valor);

// Why this section, key and value cannot be stored without corrupting the file, or
// std::nullopt when they can: a section name or key holding a line break or NUL, or a value
// holding a line break (its second line would be read as a line of its own, a header even).
std::optional<std::string> motivoRechazoIni(std::string_view seccion, std::string_view clave,
                                            std::string_view valor);

// Whether two section names or keys are the same without regard to letter case. Names that are
// not both valid UTF-8 fold ASCII letters only.
bool mismoNombreIni(std::string_view a, std::string_view b);

// The number of characters of a UTF-8 text; a byte that begins no valid sequence counts as one.
std::size_t contarCaracteres(std::string_view texto);

// The first `cuantos` characters of a UTF-8 text (all of it if it is shorter), never part of one.
std::string_view primerosCaracteres(std::string_view texto, std::size_t cuantos);

// The message of EInOutError for a failed open, read or close with the system error `codigo`
// (an errno value): "Archivo no encontrado", "Nombre de archivo no válido", "Demasiados archivos
// abiertos", "Acceso al archivo denegado", "Disco lleno", otherwise "Error E/S <codigo>".
std::string mensajeErrorES(int codigo);
