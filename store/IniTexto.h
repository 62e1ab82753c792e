#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CodificacionIni.h"

// The INI engine: it reads and edits the settings file's text (its bytes) and knows nothing of
// files; ArchivoIni does the file access around it.
//
// How a text reads:
// - CRLF, LF and a lone CR each end a line (LineasTexto.h). A UTF-8 byte-order mark at the very start is no
//   part of the first line.
// - Blanks are the space, the tab, the vertical tab and the form feed, as for Windows' own
//   profile reader.
// - A line whose first non-blank character is "[" is a section header. Its name runs from
//   after the "[" to the last "]" of the line (to the end of the line when it has none), blanks
//   around it dropped: "  [ Web ] ;x" names "Web", "[a]b]" names "a]b".
// - A line whose first non-blank character is ";" is a comment. Any other line with an "="
//   is a key line: the key is the text before the first "=", the value the text after it,
//   both without surrounding blanks. Other lines are kept and never match.
// - Section names and keys match without regard to letter case (Unicode case folding for
//   names beyond ASCII) and to how their accents are encoded (both taken in Unicode's composed
//   form, NFC: "Café" with "é" and with "e" and a combining accent are one name). Only the first section of a name is searched, and in it the first key
//   of a name.
// - Text before the first header belongs to no section.
//
// Encoding, line by line: a line whose bytes are valid UTF-8 is UTF-8, any other is
// Windows-1252, as the Windows version of the program writes it. So one stray line saved by an
// old editor ("; nota caf\xE9") changes how that line reads and nothing else. Names match
// across the two. Arguments and results are UTF-8 whatever the lines' encoding.
//
// Writing: new text goes in the encoding of the text's existing lines beyond ASCII
// (codificacionIni): Windows-1252 when all of them are, UTF-8 otherwise (none, some of each, or
// a byte-order mark). A rewritten key line whose key lies beyond ASCII keeps the encoding of
// that key. Text that Windows-1252 cannot hold is refused rather than written in the other.

// The most characters that a read returns: the reader's buffer holds 2,048 with the terminator.
inline constexpr std::size_t kMaxCaracteresValorIni = 2047;

// The value of `clave` in the first section named `seccion`, as it reads back: without blanks
// around it, then without one pair of enclosing quotes (both ' or both "), then cut to its
// first 2,047 characters, in UTF-8. Blanks around `seccion` and `clave` are dropped before
// matching. std::nullopt when the section or the key is missing.
std::optional<std::string> leerValorIni(std::string_view texto, std::string_view seccion, std::string_view clave);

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
// them, or only those of the keys named in `soloClaves` when it names any (a scan of a large
// file for two keys builds no others). A name that appears twice is listed twice; only its
// first section is the one that reads.
std::vector<SeccionIni> leerSeccionesIni(std::string_view texto, const std::vector<std::string_view>& soloClaves = {});

// A key line of a section as recorrerSeccionesIni hands it over, read only as far as it is asked:
// the views hold the text's own bytes when they already are the text asked for (always, for a
// line in ASCII or UTF-8), otherwise a buffer of the visit. Either way they hold only until the
// visit moves on to the next line.
class ClaveVistaIni {
public:
    // The key as the file spells it, in UTF-8 (ClaveIni::clave).
    std::string_view clave() const;
    // The value as a read returns it, in UTF-8 (ClaveIni::valor).
    std::string_view valor() const;
    // The text after the "=" as the line holds it, blanks and quotes and all: the value itself
    // when it is ASCII, has neither blanks nor a quote at its ends and is at most
    // kMaxCaracteresValorIni long, as the values that Velora writes are. A reader of many values
    // of one form may try it first, and valor() when that fails.
    std::string_view valorCrudo() const { return resto_; }
    // The whole line, without its line end: the text's own bytes, so that a caller can tell
    // where in the text it lies.
    std::string_view linea() const { return linea_; }

private:
    friend void recorrerSeccionesIni(std::string_view, const std::function<bool(const std::string&)>&,
                                     const std::function<void(const ClaveVistaIni&)>&,
                                     const std::function<std::size_t(std::string_view)>&);
    ClaveVistaIni(std::string_view linea, std::string_view clave, std::string_view resto, std::string& bufferClave,
                  std::string& bufferValor)
        : linea_(linea), clave_(clave), resto_(resto), bufferClave_(bufferClave), bufferValor_(bufferValor) {}

    std::string_view linea_;  // the whole line
    std::string_view clave_;  // the key as the line holds it, without blanks
    std::string_view resto_;  // what follows the "=", as the line holds it
    std::string& bufferClave_;
    std::string& bufferValor_;
};

// Every section of the text in file order, as leerSeccionesIni reads them, without a string for
// each key line: `seccion` gets each header's name (in UTF-8) and answers whether it wants the
// section's key lines, which `clave` then gets in file order. A listing of a file of many
// sessions reads it this way.
//
// Such a reader may also take lines of a wanted section itself, before the rules read them:
// `tomarLinea` gets the text from a line's start to the text's end, and returns how much of it
// the lines it took take with their line ends (CR, LF, CRLF, or none at the text's end): that
// line and as many of those after it as it wants, or 0 to leave the line to the rules and
// `clave`. It may only take lines that the rules read as key lines whose key and value are the
// line's own bytes: each starts with neither a blank, "[" nor ";", holds no blank around its key
// nor its value, nor quotes around the value, and is ASCII.
void recorrerSeccionesIni(std::string_view texto, const std::function<bool(const std::string&)>& seccion,
                          const std::function<void(const ClaveVistaIni&)>& clave,
                          const std::function<std::size_t(std::string_view)>& tomarLinea = {});

// The value of `clave` among a section's keys (the first of that name, without regard to
// case), or std::nullopt.
std::optional<std::string> valorDeClave(const std::vector<ClaveIni>& claves, std::string_view clave);

// A change to a text: the bytes [desde, hasta) give way to `insertar`.
struct EdicionIni {
    std::size_t desde = 0;
    std::size_t hasta = 0;
    std::string insertar;
};

// A value to store under a key, for a write of several keys of one section at once; or, with
// `quitar`, the key's first line to remove (nothing when the section lacks the key).
struct CambioIni {
    std::string clave;
    std::string valor;
    bool quitar = false;
};

// The changes that store every value of `cambios`, unchanged, under `seccion` (blanks around
// the names dropped), found in one pass over the text. An existing key line becomes the key as
// the file spells it, "=" and the value, in its place and with its own line end. New keys go
// right after the last key line of the section (right after its header when it has none), in
// the order given; a new section goes at the end of the text, after a line end if the text
// lacks a final one. New lines end like the text's first line (CRLF, LF or a lone CR: see
// finDeLineaDelTexto). Nothing else changes: the same bytes as writing the values one after the other.
// A change with `quitar` removes the key's first line of the section, line end included.
// The changes are sorted and do not overlap.
// Throws std::invalid_argument, with motivoRechazoIni's reason, for what cannot be stored, and
// when a key is given twice or a character cannot be written in the encoding it must go in.
std::vector<EdicionIni> edicionesEscribirValoresIni(std::string_view texto, std::string_view seccion,
                                                    const std::vector<CambioIni>& cambios);

// The first section named `seccion` in a text (blanks around the name dropped), looked for once:
// a read-decide-write of one section reads its keys and then works out its changes without a
// second search of the text, which in a file of many sessions costs more than the section.
// The text must outlive the object, unchanged.
class SeccionBuscadaIni {
public:
    SeccionBuscadaIni(std::string_view texto, std::string_view seccion);

    // Its key lines, as leerSeccionIni gives them; std::nullopt when the section is missing.
    // With `quiere`, only the lines whose key (as the file spells it, in UTF-8) it takes, asked
    // in file order: a reader that needs a few keys builds no string for the others.
    std::optional<std::vector<ClaveIni>> claves(const std::function<bool(std::string_view)>& quiere = {}) const;

    // The changes that store `cambios` in it, as edicionesEscribirValoresIni gives them, and
    // throwing as it does.
    std::vector<EdicionIni> ediciones(const std::vector<CambioIni>& cambios) const;

    // The change that adds `lineas`, whole key lines ("clave=valor", in ASCII) of keys that the
    // section lacks, where ediciones() puts new keys (a new section at the text's end when it is
    // missing), each ended like the text's lines. The lines are not compared with each other nor
    // with the section's: a move of years of sessions hands over tens of thousands of them, all
    // told apart by their caller. Throws std::invalid_argument when the section's name cannot be
    // written in the text's encoding.
    EdicionIni edicionAnadirLineas(const std::vector<std::string>& lineas) const;

private:
    std::string_view texto_;
    std::string seccion_;
    bool hallada_ = false;
    std::size_t cabecera_ = 0;      // where its header line begins
    std::size_t finCabecera_ = 0;   // where the header line's text ends
    std::size_t trasCabecera_ = 0;  // where the line after it begins
};

// The change that stores one value: edicionesEscribirValoresIni with one change.
EdicionIni edicionEscribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                                   std::string_view valor);

// The text with sorted, non-overlapping changes applied.
std::string aplicarEdicionesIni(std::string_view texto, const std::vector<EdicionIni>& ediciones);
std::string aplicarEdicionIni(std::string_view texto, const EdicionIni& edicion);

// edicionEscribirValorIni applied to `texto`: the new text.
std::string escribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                             std::string_view valor);

// Why this section, key and value cannot be stored without corrupting the file, or
// std::nullopt when they can: a section name or key holding a line break or NUL, a value
// holding a line break (its second line would be read as a line of its own, a header even), or
// any of them not being UTF-8 text. A key that begins with "[" or ";" or holds "=" is refused
// too: its line would read as a header, a comment or another key. The reasons are in Spanish,
// each a sentence that the message of the failed write completes ("Un valor no puede contener
// saltos de línea").
std::optional<std::string> motivoRechazoIni(std::string_view seccion, std::string_view clave,
                                            std::string_view valor);

// Whether two section names or keys are the same without regard to letter case, both taken in
// Unicode's composed form (NFC). Names that are not both valid UTF-8 fold ASCII letters only.
bool mismoNombreIni(std::string_view a, std::string_view b);

// A name's form without letter case: two names are the same for mismoNombreIni exactly when
// their forms are equal, so that many names can be told apart through a hash.
std::string nombreSinCaja(std::string_view nombre);

// The encoding that a write puts new text into (see above).
CodificacionIni codificacionIni(std::string_view texto);
