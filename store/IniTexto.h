#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The INI engine: it reads and edits the settings file's text (its bytes) and knows nothing of
// files; ArchivoIni does the file access around it.
//
// How a text reads:
// - CRLF, LF and a lone CR each end a line. A UTF-8 byte-order mark at the very start is no
//   part of the first line.
// - A line whose first non-blank character is "[" is a section header. Its name runs from
//   after the "[" to the last "]" of the line (to the end of the line when it has none), blanks
//   (spaces and tabs) around it dropped: "  [ Web ] ;x" names "Web", "[a]b]" names "a]b".
// - A line whose first non-blank character is ";" is a comment. Any other line with an "="
//   is a key line: the key is the text before the first "=", the value the text after it,
//   both without surrounding blanks. Other lines are kept and never match.
// - Section names and keys match without regard to letter case (Unicode case folding for
//   names beyond ASCII). Only the first section of a name is searched, and in it the first key
//   of a name.
// - Text before the first header belongs to no section.
//
// The text's encoding: a text whose bytes are valid UTF-8 (or that begins with the UTF-8
// byte-order mark) is UTF-8; any other is Windows-1252, as the Windows version of the program
// writes it. Arguments and results are UTF-8 whatever the text's encoding: names and values of
// a Windows-1252 text are read through that code page, and what a write puts into such a text
// is written in it. The encoding is only looked into when a name or a value beyond ASCII takes
// part, since ASCII reads and folds the same in both.
// The most characters that a read returns: the reader's buffer holds 2,048 with the terminator.
inline constexpr std::size_t kMaxCaracteresValorIni = 2047;

// The value of `clave` in the first section named `seccion`, as it reads back: without blanks
// around it, then without one pair of enclosing quotes (both ' or both "), then cut to its
// first 2,047 characters, in UTF-8. Blanks around `seccion` and `clave` are dropped before
// matching. std::nullopt when the section or the key is missing.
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
// (CRLF or LF; LF for a text without line ends). Nothing else changes. In a Windows-1252 text
// the section, key and value are written in that code page.
// Throws std::invalid_argument for what cannot be stored: with motivoRechazoIni's reason, or,
// in a Windows-1252 text, because the section, the key or the value holds a character that the
// code page lacks (the reason, in Spanish, names it; nothing is written rather than a file of
// two encodings).
EdicionIni edicionEscribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                                   std::string_view valor);

// The text with the change applied.
std::string aplicarEdicionIni(std::string_view texto, const EdicionIni& edicion);

// A key line of a section as a read returns it: the key as the file spells it and its value as
// leerValorIni gives it, both in UTF-8.
struct ClaveIni {
    std::string clave;
    std::string valor;
};

// Every key line of the first section named `seccion`, in file order (a key that appears twice
// is listed twice; the first is the one that reads). std::nullopt when the section is missing.
// One pass over the text.
std::optional<std::vector<ClaveIni>> leerSeccionIni(std::string_view texto, std::string_view seccion);

// A section of a text and its key lines.
struct SeccionIni {
    std::string nombre;  // as the header spells it, in UTF-8
    std::vector<ClaveIni> claves;
};

// Every section of the text in file order, each with its key lines as leerSeccionIni gives
// them. A name that appears twice is listed twice; only its first section is the one that reads.
std::vector<SeccionIni> leerSeccionesIni(std::string_view texto);

// The value of `clave` among a section's keys (the first of that name, without regard to
// case), or std::nullopt.
std::optional<std::string> valorDeClave(const std::vector<ClaveIni>& claves, std::string_view clave);

// A value to store under a key, for a write of several keys of one section at once.
struct CambioIni {
    std::string clave;
    std::string valor;
};

// The changes that store every value of `cambios` under `seccion`, found in one pass over the
// text: the same bytes as writing them one after the other with edicionEscribirValorIni, in
// that order (an existing key replaced in its place, new keys after the section's last key line
// in the order given, a new section at the end). The changes are sorted and do not overlap.
// Throws std::invalid_argument as edicionEscribirValorIni does, and when a key is given twice.
std::vector<EdicionIni> edicionesEscribirValoresIni(std::string_view texto, std::string_view seccion,
                                                    const std::vector<CambioIni>& cambios);

// The text with sorted, non-overlapping changes applied.
std::string aplicarEdicionesIni(std::string_view texto, const std::vector<EdicionIni>& ediciones);

// edicionEscribirValorIni applied to `texto`: the new text.
std::string escribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                             std::string_view valor);

// Why this section, key and value cannot be stored without corrupting the file, or
// std::nullopt when they can: a section name or key holding a line break or NUL, a value
// holding a line break (its second line would be read as a line of its own, a header even), or
// any of them not being UTF-8 text (its bytes would make a UTF-8 file read as Windows-1252).
// A key that begins with "[" or ";" or holds "=" is refused too: its line would read as a
// header, a comment or another key.
std::optional<std::string> motivoRechazoIni(std::string_view seccion, std::string_view clave,
                                            std::string_view valor);

// Whether two section names or keys are the same without regard to letter case. Names that are
// not both valid UTF-8 fold ASCII letters only.
bool mismoNombreIni(std::string_view a, std::string_view b);

// A name's form without letter case: two names are the same for mismoNombreIni exactly when
// their forms are equal, so that many names can be told apart through a hash.
std::string nombreSinCaja(std::string_view nombre);

enum class CodificacionIni { utf8, windows1252 };

// The encoding of a settings file's text (see above).
CodificacionIni codificacionIni(std::string_view texto);

// The UTF-8 byte-order mark, and how many bytes of it begin `texto` (3 or 0).
inline constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
inline std::size_t largoMarcaUtf8(std::string_view texto) { return texto.starts_with(kMarcaUtf8) ? kMarcaUtf8.size() : 0; }

// Whether `texto` is valid UTF-8 (no stray or cut-short sequence, overlong form, surrogate or
// code point beyond U+10FFFF).
bool esUtf8Valido(std::string_view texto);

// UTF-8 validity of a text that arrives in pieces.
class ValidadorUtf8 {
public:
    void anadir(std::string_view pieza);
    // Whether the pieces so far hold nothing invalid (the last may end in a cut sequence).
    bool validoHastaAhora() const { return valido_; }
    // Whether the whole text was valid: nothing invalid and no sequence cut at its end.
    bool validoAlFinal() const { return valido_ && pendientes_ == 0; }

private:
    bool valido_ = true;
    char pendiente_[4] = {};
    std::size_t pendientes_ = 0;
};

// Windows-1252 text as UTF-8. Every byte is a character: 0x80-0x9F by the code page's table,
// the five it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) as the C1 controls of the same
// value, as Windows reads them.
std::string windows1252AUtf8(std::string_view texto);

// UTF-8 text in Windows-1252, or std::nullopt when it is not valid UTF-8 or holds a character
// that the code page lacks.
std::optional<std::string> utf8AWindows1252(std::string_view texto);

// The number of characters of a UTF-8 text; a byte that begins no valid sequence counts as one.
std::size_t contarCaracteres(std::string_view texto);

// The first `cuantos` characters of a UTF-8 text (all of it if it is shorter), never part of one.
std::string_view primerosCaracteres(std::string_view texto, std::size_t cuantos);

// The message of EInOutError for a failed open, read or close with the system error `codigo`
// (an errno value): "Archivo no encontrado", "Nombre de archivo no válido", "Demasiados archivos
// abiertos", "Acceso al archivo denegado", "Disco lleno", otherwise "Error E/S <codigo>".
std::string mensajeErrorES(int codigo);
