/*
 * Turns tables into TSV, CSV or JSON text and instants into ISO 8601 local time. A cell built from
 * a number settles its text and its numeric mark at once, so the writers only choose the escaping.
 * TSV and CSV share one line builder that takes the field escaper as a parameter; JSON writes each
 * row as an object keyed by the column names.
 */
#include "FormatoSalida.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <cstdio>

std::optional<FormatoSalida> formatoDeNombre(std::string_view nombre) {
    if (nombre == "texto") return FormatoSalida::texto;
    if (nombre == "tsv") return FormatoSalida::tsv;
    if (nombre == "csv") return FormatoSalida::csv;
    if (nombre == "json") return FormatoSalida::json;
    return std::nullopt;
}

Celda::Celda(double numero) {
    // NaN and the infinities leave the cell as default-initialised, since JSON has no number for
    // them.
    if (!std::isfinite(numero)) return;
    // The shortest text that reads back as the same value, in the C locale's form whatever the
    // process's locale: 35.5, 0.1, 1e-05.
    char texto[64];
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, numero);
    if (error != std::errc()) return;
    texto_.assign(texto, fin);
    hay_ = true;
    numero_ = true;
}

namespace {

std::string campoTsv(const std::string& texto) {
    std::string campo;
    for (const char c : texto) {
        // The backslash is escaped as well, so that a real tab (written \t) stays distinct from a
        // backslash followed by a t (written \\t).
        switch (c) {
        case '\\': campo += "\\\\"; break;
        case '\t': campo += "\\t"; break;
        case '\n': campo += "\\n"; break;
        case '\r': campo += "\\r"; break;
        default: campo += c;
        }
    }
    return campo;
}

std::string campoCsv(const std::string& texto) {
    // Quotes are added only where a separator, quote or line break needs them: a"b becomes "a""b".
    if (texto.find_first_of(",\"\r\n") == std::string::npos) return texto;
    std::string campo = "\"";
    for (const char c : texto) {
        if (c == '"') campo += '"';
        campo += c;
    }
    return campo + '"';
}

std::string cadenaJson(const std::string& texto) {
    std::string cadena = "\"";
    for (const char c : texto) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            cadena += '\\';
            cadena += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            cadena += escape;
        } else {
            cadena += c;
        }
    }
    return cadena + '"';
}

std::string celdaJson(const Celda& celda) {
    if (celda.vacia()) return "null";
    return celda.numerica() ? celda.texto() : cadenaJson(celda.texto());
}

// The header and the rows as lines of fields joined by `separador`.
std::string lineas(const Tabla& tabla, std::string (*campo)(const std::string&), char separador, const char* fin) {
    std::string texto;
    const auto linea = [&](const auto& celdas, auto textoDe) {
        for (std::size_t i = 0; i < celdas.size(); ++i) {
            if (i) texto += separador;
            texto += campo(textoDe(celdas[i]));
        }
        texto += fin;
    };
    // The column names go through the same escaper as the cells.
    linea(tabla.columnas, [](const std::string& s) -> const std::string& { return s; });
    for (const auto& fila : tabla.filas) linea(fila, [](const Celda& c) -> const std::string& { return c.texto(); });
    return texto;
}

}  // namespace

std::string tablaEnFormato(const Tabla& tabla, FormatoSalida formato) {
    switch (formato) {
    case FormatoSalida::texto:
    case FormatoSalida::tsv: return lineas(tabla, campoTsv, '\t', "\n");
    case FormatoSalida::csv: return lineas(tabla, campoCsv, ',', "\r\n");
    case FormatoSalida::json: break;
    }
    std::string texto = "[";
    for (std::size_t f = 0; f < tabla.filas.size(); ++f) {
        // The comma comes before each row but the first, so none trails; a table without rows
        // gives [].
        texto += f ? ",\n {" : "\n {";
        for (std::size_t i = 0; i < tabla.columnas.size(); ++i) {
            if (i) texto += ", ";
            // Cells are taken by column index, so a row needs at least as many cells as there are
            // columns.
            texto += cadenaJson(tabla.columnas[i]) + ": " + celdaJson(tabla.filas[f][i]);
        }
        texto += '}';
    }
    return texto + (tabla.filas.empty() ? "]\n" : "\n]\n");
}

// The rounding below takes -1 ms to second -1 and -1000 ms also to -1, where a plain division
// would put -1 ms in second 0.
std::optional<std::string> instanteIso8601(std::int64_t instante) {
    // Whole seconds towards minus infinity.
    const std::int64_t segundos = instante >= 0 ? instante / 1000 : -((-instante + 999) / 1000);
    const auto t = static_cast<std::time_t>(segundos);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    char texto[64];
    if (!std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S", &local)) return std::nullopt;
    const long desfase = local.tm_gmtoff / 60;  // minutes east of UTC
    // The sign is written apart, because / and % would both give negative parts: -210 minutes
    // becomes -03:30.
    const long minutos = desfase < 0 ? -desfase : desfase;
    char zona[48];
    std::snprintf(zona, sizeof zona, "%c%02ld:%02ld", desfase < 0 ? '-' : '+', minutos / 60, minutos % 60);
    return std::string(texto) + zona;
}
