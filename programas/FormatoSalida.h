#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The output for scripts (the command line's, and the history's CSV export): a table of named columns, written as TSV, CSV or JSON,
// the same in every locale ("." decimals, ISO 8601 instants, UTF-8). A verb builds its rows
// once and each form writes them; the text form, for people, is the verb's own.

enum class FormatoSalida { texto, tsv, csv, json };

// "texto", "tsv", "csv" or "json"; std::nullopt for any other name.
std::optional<FormatoSalida> formatoDeNombre(std::string_view nombre);

// The most characters that escribirNumeroEnFormato writes.
inline constexpr std::size_t kMaxNumeroEnFormato = 32;

// `n` in decimal digits at `destino` (room for 20 characters); returns where they end.
char* escribirNatural(char* destino, unsigned long long n);

// A number in the forms for scripts: its shortest text that reads back as the same value, in
// the C locale's form whatever the process's locale (35.5, 0.1, 1e-05, -0), written at `destino`
// (room for kMaxNumeroEnFormato characters). Returns where the text ends, or nullptr for a
// number that is not finite, which is written as nothing.
char* escribirNumeroEnFormato(char* destino, double numero);

// One cell: a text, a number, or nothing (an empty field; null in JSON).
class Celda {
public:
    Celda() = default;
    Celda(std::string texto) : texto_(std::move(texto)), hay_(true) {}
    Celda(const char* texto) : Celda(std::string(texto)) {}
    // A number that is not finite is written as nothing.
    Celda(double numero);
    // A number already written in the form for scripts ("60.00" for an amount to the cent).
    static Celda numeroEscrito(std::string texto);

    bool vacia() const { return !hay_; }
    bool numerica() const { return numero_; }
    // The text, or the number in its shortest form that reads back as the same value.
    const std::string& texto() const { return texto_; }

private:
    std::string texto_;
    bool hay_ = false;
    bool numero_ = false;
};

// A cell that a row borrows rather than holds, for rows written by the thousand: a text, a
// number already written in the form for scripts, or nothing. A text that no form escapes
// (letters, digits and "-+:.", as an ISO 8601 instant is) may say so, and is written as it is.
struct VistaCelda {
    enum class Tipo { nada, texto, textoSimple, numero };
    std::string_view texto;
    Tipo tipo = Tipo::nada;
};

struct Tabla {
    std::vector<std::string> columnas;
    std::vector<std::vector<Celda>> filas;  // each as long as `columnas`
};

// The table in one of the forms for scripts (not `texto`), each line ended:
//   tsv   a header line of the column names, then a line a row, fields separated by a tab; a
//         backslash in a field is written \\, and a tab, line feed, carriage return or other
//         control character as TextoVisible.h escapes it (\t, \n, \r, \e, \x07, \u009b), so
//         that a field neither breaks the table nor takes over a terminal, and reads back exactly;
//   csv   as RFC 4180: a header line, fields separated by commas, a field holding a comma,
//         a double quote or a line break quoted (its quotes doubled), lines ended by CRLF;
//   json  an array with one object a row, keys in column order, numbers as JSON numbers and
//         empty cells as null.
std::string tablaEnFormato(const Tabla& tabla, FormatoSalida formato);

// The same, a row at a time, for a table too long to be held whole first (every session of the
// history).
class EscritorTabla {
public:
    EscritorTabla(FormatoSalida formato, std::vector<std::string> columnas);
    // Room for about `bytes` of text, when the caller can tell.
    void reservar(std::size_t bytes);
    // One row, as long as the columns.
    void fila(const std::vector<Celda>& celdas);
    void fila(std::span<const VistaCelda> celdas);
    // The whole text; the writer is spent.
    std::string terminar();
    // The text written so far, for a writer that passes it on as the rows come (volcar) and then
    // the rest from terminar.
    std::size_t pendiente() const { return usado_; }
    void volcar(std::ostream& salida);

    // For a writer of many rows whose cells are of the same kinds row after row (EscritorSesiones),
    // which writes each row itself as fila would: the text before each cell of those kinds, and
    // after the last, with a JSON text cell's quotes; each cell's own text goes between them as
    // celdaEscrita gives it (a number's and a simple text's characters are their own).
    std::vector<std::string> piezas(std::span<const VistaCelda::Tipo> tipos) const;
    // A cell's text as the form writes it inside a row: quoted or escaped as it needs, null in
    // JSON for nothing.
    std::string celdaEscrita(const VistaCelda& celda) const;
    // Room for a row of at most `largo` characters after the text, whose opening (JSON's comma
    // and brace) is written: where the caller writes the rest of the row; then cerrarFila with
    // where it ended.
    char* abrirFila(std::size_t largo) {
        if (formato_ != FormatoSalida::json && texto_.size() - usado_ >= largo) [[likely]]
            return texto_.data() + usado_;
        return abrirFilaConEspacio(largo);
    }
    void cerrarFila(const char* fin) {
        usado_ = static_cast<std::size_t>(fin - texto_.data());
        ++filas_;
    }

private:
    char* abrirFilaConEspacio(std::size_t largo);
    char* espacio(std::size_t largo);  // room for `largo` characters after the text
    void anadir(std::string_view texto);

    FormatoSalida formato_;
    std::vector<std::string> columnas_;
    std::vector<std::string> antes_;  // what goes before each cell of a row
    std::string despues_;             // and after the last
    // The text so far is the first `usado_` characters; the rest is room already made, so that a
    // row is written in place without a fill of its room each time.
    std::string texto_;
    std::size_t usado_ = 0;
    std::size_t filas_ = 0;
    std::vector<VistaCelda> vistas_;  // the cells of fila(const std::vector<Celda>&), kept between rows
};

// An instant (ms since 1970 UTC) as an ISO 8601 local time with the UTC offset in force then,
// to the second: "2026-12-15T09:05:00+01:00". std::nullopt when the system cannot convert it.
std::optional<std::string> instanteIso8601(std::int64_t instante);
