#pragma once

#include <cstddef>
#include <string_view>

// How every reader of the settings file cuts its text into lines, and which line end a write
// adds: the INI engine, the program list and the session listing agree on one rule, so that a
// file reads as the same lines whichever of them reads it.
//
// CRLF, LF and a lone CR each end a line (files saved on Windows, on Linux and by old Mac
// editors); the line end is no part of the line's text. The text's end ends its last line, with
// or without a line end.

// One line of a text: its content is [inicio, fin), its line end [fin, siguiente).
struct LineaTexto {
    std::size_t inicio;
    std::size_t fin;
    std::size_t siguiente;

    bool tieneFinDeLinea() const { return siguiente > fin; }
};

// The line that begins at texto[pos] (pos < texto.size()). Its cost is the line's length: a
// text of lone CRs is not searched to its end for an LF at every line.
LineaTexto lineaDesde(std::string_view texto, std::size_t pos);

// The line end that a write adds to `texto`: its first line's ("\r\n", "\n" or "\r"), or "\n"
// for a text without any.
std::string_view finDeLineaDelTexto(std::string_view texto);
