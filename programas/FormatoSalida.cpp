#include "FormatoSalida.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Reloj.h"
#include "Sesiones.h"

std::optional<FormatoSalida> formatoDeNombre(std::string_view nombre) {
    if (nombre == "texto") return FormatoSalida::texto;
    if (nombre == "tsv") return FormatoSalida::tsv;
    if (nombre == "csv") return FormatoSalida::csv;
    if (nombre == "json") return FormatoSalida::json;
    return std::nullopt;
}

Celda::Celda(double numero) {
    if (!std::isfinite(numero)) return;
    hay_ = true;
    numero_ = true;
    // Small whole numbers (minutes, prices) the quick way: their shortest text is their digits.
    if (numero == std::trunc(numero) && std::fabs(numero) < 10000 && !std::signbit(numero)) {
        texto_ = std::to_string(static_cast<int>(numero));
        return;
    }
    // The shortest text that reads back as the same value, in the C locale's form whatever the
    // process's locale: 35.5, 0.1, 1e-05.
    char texto[64];
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, numero);
    if (error != std::errc()) {
        hay_ = numero_ = false;
        return;
    }
    texto_.assign(texto, fin);
}

Celda Celda::numeroEscrito(std::string texto) {
    Celda celda(std::move(texto));
    celda.numero_ = true;
    return celda;
}

namespace {

// Each field written straight after the text so far: a listing of every session writes six a
// row, fifty thousand rows.
void campoTsv(std::string& salida, const std::string& texto) {
    for (const char c : texto) {
        switch (c) {
        case '\\': salida += "\\\\"; break;
        case '\t': salida += "\\t"; break;
        case '\n': salida += "\\n"; break;
        case '\r': salida += "\\r"; break;
        default: salida += c;
        }
    }
}

void campoCsv(std::string& salida, const std::string& texto) {
    const bool citar = std::any_of(texto.begin(), texto.end(),
                                   [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    if (!citar) {
        salida += texto;
        return;
    }
    salida += '"';
    for (const char c : texto) {
        if (c == '"') salida += '"';
        salida += c;
    }
    salida += '"';
}

std::string cadenaJson(const std::string& texto) {
    std::string cadena = "\"";
    for (const char c : texto) {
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

}  // namespace

EscritorTabla::EscritorTabla(FormatoSalida formato, std::vector<std::string> columnas)
    : formato_(formato), columnas_(std::move(columnas)) {
    if (formato_ == FormatoSalida::json) {
        texto_ = "[";
        return;
    }
    for (std::size_t i = 0; i < columnas_.size(); ++i) {
        if (i) texto_ += separador();
        campo(columnas_[i]);
    }
    texto_ += finDeLinea();
}

char EscritorTabla::separador() const { return formato_ == FormatoSalida::csv ? ',' : '\t'; }
const char* EscritorTabla::finDeLinea() const { return formato_ == FormatoSalida::csv ? "\r\n" : "\n"; }

void EscritorTabla::campo(const std::string& texto) {
    if (formato_ == FormatoSalida::csv) campoCsv(texto_, texto);
    else campoTsv(texto_, texto);
}

void EscritorTabla::fila(const std::vector<Celda>& celdas) {
    if (formato_ == FormatoSalida::json) {
        texto_ += filas_ ? ",\n {" : "\n {";
        for (std::size_t i = 0; i < columnas_.size(); ++i) {
            if (i) texto_ += ", ";
            texto_ += cadenaJson(columnas_[i]);
            texto_ += ": ";
            texto_ += celdaJson(celdas[i]);
        }
        texto_ += '}';
    } else {
        for (std::size_t i = 0; i < celdas.size(); ++i) {
            if (i) texto_ += separador();
            campo(celdas[i].texto());
        }
        texto_ += finDeLinea();
    }
    ++filas_;
}

std::string EscritorTabla::terminar() {
    if (formato_ == FormatoSalida::json) texto_ += filas_ ? "\n]\n" : "]\n";
    return std::move(texto_);
}

std::string tablaEnFormato(const Tabla& tabla, FormatoSalida formato) {
    EscritorTabla escritor(formato, tabla.columnas);
    for (const auto& fila : tabla.filas) escritor.fila(fila);
    return escritor.terminar();
}

std::optional<std::string> instanteIso8601(std::int64_t instante) {
    std::string texto = instanteIso(instante, desfaseUtcEn(instante));
    // Beyond the years that four digits hold the writer gives the bare number.
    if (texto.size() != std::string_view("2026-12-15T09:05:00+01:00").size()) return std::nullopt;
    return texto;
}
