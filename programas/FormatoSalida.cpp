#include "FormatoSalida.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Reloj.h"
#include "Sesiones.h"
#include "TextoVisible.h"

std::optional<FormatoSalida> formatoDeNombre(std::string_view nombre) {
    if (nombre == "texto") return FormatoSalida::texto;
    if (nombre == "tsv") return FormatoSalida::tsv;
    if (nombre == "csv") return FormatoSalida::csv;
    if (nombre == "json") return FormatoSalida::json;
    return std::nullopt;
}

namespace {

// The two digits of each number below 100.
constexpr char kPares[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

char* escribirNatural(char* p, unsigned long long n) {
    // Two digits at a time from the last, as std::to_chars does, without its call: a listing
    // writes two of these a row, most of them below 10,000.
    if (n < 100) {
        if (n < 10) {
            *p = static_cast<char>('0' + n);
            return p + 1;
        }
        std::memcpy(p, kPares + 2 * n, 2);
        return p + 2;
    }
    if (n < 10000) {
        const unsigned long long alto = n / 100, bajo = n - alto * 100;
        if (alto < 10) *p++ = static_cast<char>('0' + alto);
        else p = static_cast<char*>(std::memcpy(p, kPares + 2 * alto, 2)) + 2;
        std::memcpy(p, kPares + 2 * bajo, 2);
        return p + 2;
    }
    unsigned cifras = 5;
    for (unsigned long long tope = 100000; cifras < 20 && n >= tope; tope *= 10) ++cifras;
    char* const fin = p + cifras;
    char* q = fin;
    for (; n >= 100; n /= 100) {
        q -= 2;
        std::memcpy(q, kPares + 2 * (n % 100), 2);
    }
    if (n >= 10) std::memcpy(q - 2, kPares + 2 * n, 2);
    else q[-1] = static_cast<char>('0' + n);
    return fin;
}

char* escribirNumeroEnFormato(char* destino, double numero) {
    // Small whole numbers (minutes, prices) the quick way: their shortest text is their digits.
    if (numero >= 0 && numero < 10000 && !std::signbit(numero) &&
        static_cast<double>(static_cast<int>(numero)) == numero)
        return escribirNatural(destino, static_cast<unsigned>(numero));
    if (!std::isfinite(numero)) return nullptr;
    // The shortest text that reads back as the same value: at most 24 characters
    // ("-2.2250738585072014e-308").
    const auto [fin, error] = std::to_chars(destino, destino + kMaxNumeroEnFormato, numero);
    return error == std::errc() ? fin : nullptr;
}

Celda::Celda(double numero) {
    char texto[kMaxNumeroEnFormato];
    const char* const fin = escribirNumeroEnFormato(texto, numero);
    if (!fin) return;
    hay_ = true;
    numero_ = true;
    texto_.assign(texto, static_cast<std::size_t>(fin - texto));
}

Celda Celda::numeroEscrito(std::string texto) {
    Celda celda(std::move(texto));
    celda.numero_ = true;
    return celda;
}

namespace {

// Each field written straight into the text at `p`, which has room for the most it can take
// (largoMaximo): a listing of every session writes six a row, fifty thousand rows. Each returns
// where its text ends.

char* copiar(char* p, std::string_view texto) {
    std::memcpy(p, texto.data(), texto.size());
    return p + texto.size();
}

// A TSV field: the separators and line ends that the form cannot hold, and the control
// characters that a terminal would obey, escaped as TextoVisible.h says; the backslash doubled,
// so that the field reads back exactly.
char* campoTsv(char* p, std::string_view texto) { return escribirTextoVisible(p, texto, true); }

char* campoCsv(char* p, std::string_view texto) {
    const bool citar = std::any_of(texto.begin(), texto.end(),
                                   [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    if (!citar) return copiar(p, texto);
    *p++ = '"';
    for (const char c : texto) {
        if (c == '"') *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

char* cadenaJson(char* p, std::string_view texto) {
    static constexpr char kHex[] = "0123456789abcdef";
    *p++ = '"';
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = c;
        } else if (u < 0x20) {
            p = copiar(p, "\\u00");
            *p++ = kHex[u >> 4];
            *p++ = kHex[u & 0xF];
        } else {
            *p++ = c;
        }
    }
    *p++ = '"';
    return p;
}

// The most characters that the cell takes in the form: a text in CSV with every character a
// quote, doubled, and its own quotes; in TSV every byte escaped as \xHH; in JSON every character
// a control written \u00XX, and the quotes.
std::size_t largoMaximo(FormatoSalida formato, const VistaCelda& celda) {
    const std::size_t n = celda.texto.size();
    switch (celda.tipo) {
    case VistaCelda::Tipo::nada: return 4;  // null
    case VistaCelda::Tipo::numero: return n;
    case VistaCelda::Tipo::textoSimple: return n + 2;
    case VistaCelda::Tipo::texto: break;
    }
    return formato == FormatoSalida::csv ? 2 * n + 2 : formato == FormatoSalida::tsv ? kVisiblePorByte * n : 6 * n + 2;
}

char* celda(char* p, FormatoSalida formato, const VistaCelda& c) {
    if (formato == FormatoSalida::json) {
        switch (c.tipo) {
        case VistaCelda::Tipo::nada: return copiar(p, "null");
        case VistaCelda::Tipo::numero: return copiar(p, c.texto);
        case VistaCelda::Tipo::textoSimple:
            *p++ = '"';
            p = copiar(p, c.texto);
            *p++ = '"';
            return p;
        case VistaCelda::Tipo::texto: return cadenaJson(p, c.texto);
        }
    }
    if (c.tipo != VistaCelda::Tipo::texto) return copiar(p, c.texto);
    return formato == FormatoSalida::csv ? campoCsv(p, c.texto) : campoTsv(p, c.texto);
}

}  // namespace

EscritorTabla::EscritorTabla(FormatoSalida formato, std::vector<std::string> columnas)
    : formato_(formato), columnas_(std::move(columnas)) {
    // What goes before each cell of a row, and after the last.
    const std::string separador = formato_ == FormatoSalida::csv ? "," : "\t";
    for (std::size_t i = 0; i < columnas_.size(); ++i) {
        if (formato_ != FormatoSalida::json) antes_.push_back(i ? separador : "");
        else antes_.push_back((i ? ", " : "") + celdaEscrita({columnas_[i], VistaCelda::Tipo::texto}) + ": ");
    }
    despues_ = formato_ == FormatoSalida::json ? "}" : formato_ == FormatoSalida::csv ? "\r\n" : "\n";
    if (formato_ == FormatoSalida::json) {
        anadir("[");
        return;
    }
    // The header: a row of the column names.
    std::string cabecera;
    for (std::size_t i = 0; i < columnas_.size(); ++i)
        cabecera += antes_[i] + celdaEscrita({columnas_[i], VistaCelda::Tipo::texto});
    anadir(cabecera + despues_);
}

void EscritorTabla::reservar(std::size_t bytes) { texto_.reserve(bytes); }

char* EscritorTabla::espacio(std::size_t largo) {
    // The room is made 64 KiB at a time: memory reserved and never written is never touched.
    if (texto_.size() - usado_ < largo) texto_.resize(usado_ + largo + 64 * 1024);
    return texto_.data() + usado_;
}

void EscritorTabla::anadir(std::string_view texto) {
    usado_ = static_cast<std::size_t>(copiar(espacio(texto.size()), texto) - texto_.data());
}

char* EscritorTabla::abrirFilaConEspacio(std::size_t largo) {
    if (formato_ != FormatoSalida::json) return espacio(largo);
    const std::string_view apertura = filas_ ? ",\n {" : "\n {";
    return copiar(espacio(apertura.size() + largo), apertura);
}

std::vector<std::string> EscritorTabla::piezas(std::span<const VistaCelda::Tipo> tipos) const {
    std::vector<std::string> piezas(antes_);
    piezas.push_back(despues_);
    for (std::size_t i = 0; i < tipos.size() && formato_ == FormatoSalida::json; ++i)
        if (tipos[i] == VistaCelda::Tipo::textoSimple) {
            piezas[i] += '"';
            piezas[i + 1].insert(0, 1, '"');
        }
    return piezas;
}

std::string EscritorTabla::celdaEscrita(const VistaCelda& c) const {
    std::string texto(largoMaximo(formato_, c), '\0');
    texto.resize(static_cast<std::size_t>(celda(texto.data(), formato_, c) - texto.data()));
    return texto;
}

void EscritorTabla::fila(const std::vector<Celda>& celdas) {
    vistas_.clear();
    using Tipo = VistaCelda::Tipo;
    for (const Celda& c : celdas)
        vistas_.push_back({c.texto(), c.vacia() ? Tipo::nada : c.numerica() ? Tipo::numero : Tipo::texto});
    fila(vistas_);
}

void EscritorTabla::fila(std::span<const VistaCelda> celdas) {
    std::size_t largo = despues_.size();
    for (std::size_t i = 0; i < celdas.size(); ++i) largo += antes_[i].size() + largoMaximo(formato_, celdas[i]);
    char* p = abrirFila(largo);
    for (std::size_t i = 0; i < celdas.size(); ++i) p = celda(copiar(p, antes_[i]), formato_, celdas[i]);
    cerrarFila(copiar(p, despues_));
}

std::string EscritorTabla::terminar() {
    if (formato_ == FormatoSalida::json) anadir(filas_ ? "\n]\n" : "]\n");
    texto_.resize(usado_);
    return std::move(texto_);
}

void EscritorTabla::volcar(std::ostream& salida) {
    salida.write(texto_.data(), static_cast<std::streamsize>(usado_));
    usado_ = 0;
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
