#include "FormasSesiones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "Regional.h"
#include "TextoVisible.h"

namespace {

// std::llround for a number of at most 2^63 in size, without the library's call: a listing of
// every session rounds one amount a row. Halves go away from zero, as llround's do.
long long redondeado(double x) {
    auto entero = static_cast<long long>(x);  // towards zero
    // Exact: below 2^52 the fraction is held whole, and above it there is none.
    const double fraccion = x - static_cast<double>(entero);
    if (fraccion >= 0.5) ++entero;
    else if (fraccion <= -0.5) --entero;
    return entero;
}

[[gnu::noinline]] char* escribirImporteSinCentimos(char* p, double importe, std::string_view marca) {
    char numero[kMaxNumeroEnFormato];
    const char* const fin = escribirNumeroEnFormato(numero, importe);
    for (const char* c = numero; fin && c != fin; ++c) {
        if (*c == '.') p = std::copy(marca.begin(), marca.end(), p);
        else *p++ = *c;
    }
    return p;
}

[[gnu::always_inline]] inline char* escribirImporte(char* p, double importe, std::string_view marca) {
    if (!(std::fabs(importe * 100) < std::ldexp(1.0, 63))) [[unlikely]]
        return escribirImporteSinCentimos(p, importe, marca);
    const long long c = centimos(importe);
    const unsigned long long a = c < 0 ? 0 - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
    if (c < 0) *p++ = '-';
    const unsigned long long entero = a / 100, centavos = a - entero * 100;
    p = escribirNatural(p, entero);
    if (marca.size() == 1) *p++ = marca[0];
    else p = std::copy(marca.begin(), marca.end(), p);
    *p++ = static_cast<char>('0' + centavos / 10);
    *p++ = static_cast<char>('0' + centavos % 10);
    return p;
}

std::string conMarca(double importe, const std::string& marca) {
    std::string texto(48 + marca.size(), '\0');
    texto.resize(static_cast<std::size_t>(escribirImporte(texto.data(), importe, marca) - texto.data()));
    return texto;
}

// UTF-8 characters, for aligning columns.
std::size_t anchura(const std::string& texto) {
    std::size_t n = 0;
    for (const char c : texto) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

long long centimos(double importe) {
    const double c = importe * 100;
    return std::fabs(c) < std::ldexp(1.0, 63) ? redondeado(c) : std::llround(c);
}

std::string importeSinRegion(double importe) { return conMarca(importe, "."); }
std::string importeRegional(double importe) { return conMarca(importe, configuracionRegional().separadorDecimal); }

std::string duracionHorasMinutos(double minutos) {
    // As for an amount: minutes that a long long does not hold have no whole minute to round to.
    if (!(std::fabs(minutos) < std::ldexp(1.0, 63))) {
        char texto[kMaxNumeroEnFormato];
        const char* const fin = escribirNumeroEnFormato(texto, minutos / 60);
        return fin ? std::string(texto, static_cast<std::size_t>(fin - texto)) : std::string();
    }
    const long long total = std::llround(minutos);
    const long long a = std::llabs(total);
    std::string mm = std::to_string(a % 60);
    if (mm.size() < 2) mm.insert(0, "0");
    return (total < 0 ? "-" : "") + std::to_string(a / 60) + ":" + mm;
}

double fechaHoraDeSesion(std::int64_t instante, int desfase) {
    return static_cast<double>(instante + desfase * 1000LL) / 86400000.0 + 25569;
}

EscritorSesiones::EscritorSesiones(FormatoSalida formato)
    : tabla_(formato, {"programa", "inicio", "fin", "minutos", "precio_hora", "importe"}), precio_(std::nan("")) {
    using Tipo = VistaCelda::Tipo;
    // An instant's digits, signs and colons need no escaping in any form.
    const Tipo tipos[] = {Tipo::texto, Tipo::textoSimple, Tipo::textoSimple, Tipo::numero, Tipo::numero, Tipo::numero};
    piezas_ = tabla_.piezas(tipos);
    nada_ = tabla_.celdaEscrita({});
}

void EscritorSesiones::reservar(std::size_t bytes) { tabla_.reservar(bytes); }

void EscritorSesiones::fila(std::string_view programa, const Sesion& s) {
    if (!programa_ || *programa_ != programa) this->programa(programa);
    char inicio[kMaxInstanteIso], fin[kMaxInstanteIso];
    const char* const finInicio = escribirInstanteIso(inicio, s.inicio, s.desfaseInicio);
    const char* const finFin = escribirInstanteIso(fin, s.fin, s.desfaseFin);
    fila(s.minutos, s.precioHora, std::string_view(inicio, static_cast<std::size_t>(finInicio - inicio)),
         std::string_view(fin, static_cast<std::size_t>(finFin - fin)));
}

void EscritorSesiones::programa(std::string_view programa) {
    programa_ = programa;
    inicioFila_ = piezas_[0] + tabla_.celdaEscrita({programa, VistaCelda::Tipo::texto}) + piezas_[1];
    medirFila();
}

namespace {

// Most pieces of a row are a comma, and most instants 25 characters: those are copied without a
// call.
[[gnu::always_inline]] inline char* copiar(char* p, std::string_view texto) {
    constexpr std::size_t kInstante = std::string_view("2026-12-15T09:00:00+01:00").size();
    if (texto.size() == 1) *p = texto[0];
    else if (texto.size() == kInstante) std::memcpy(p, texto.data(), kInstante);
    else std::memcpy(p, texto.data(), texto.size());
    return p + texto.size();
}

// The program's cell, the price's and the row's end, the same row after row: up to 16
// characters in two loads and stores of a fixed size, which overlap.
[[gnu::always_inline]] inline char* copiarCorto(char* p, std::string_view texto) {
    const std::size_t n = texto.size();
    const char* const t = texto.data();
    const auto dos = [&]<std::size_t k>() {
        char a[k], b[k];
        std::memcpy(a, t, k);
        std::memcpy(b, t + n - k, k);
        std::memcpy(p, a, k);
        std::memcpy(p + n - k, b, k);
    };
    if (n >= 8 && n <= 16) dos.template operator()<8>();
    else if (n >= 4 && n < 8) dos.template operator()<4>();
    else if (n >= 2 && n < 4) dos.template operator()<2>();
    else if (n == 1) *p = *t;
    else if (n > 16) std::memcpy(p, t, n);
    return p + n;
}

}  // namespace

void EscritorSesiones::precio(double precioHora) {
    precio_ = precioHora;
    char texto[kMaxNumeroEnFormato];
    const char* const finPrecio = escribirNumeroEnFormato(texto, precio_);
    const std::string celda = finPrecio ? std::string(texto, static_cast<std::size_t>(finPrecio - texto)) : nada_;
    precioCelda_ = piezas_[4] + celda + piezas_[5];
    medirFila();
}

void EscritorSesiones::medirFila() {
    // The pieces, a number's 32 characters and an amount's 48.
    largoFila_ = inicioFila_.size() + piezas_[3].size() + kMaxNumeroEnFormato + precioCelda_.size() + 48 +
                 piezas_[6].size();
}

template <typename Instantes>
void EscritorSesiones::filaCon(double minutos, double precioHora, std::size_t largoInstantes, Instantes instantes) {
    if (!(precioHora == precio_)) [[unlikely]]
        precio(precioHora);
    // The row written in place.
    char* p = tabla_.abrirFila(largoFila_ + largoInstantes);
    p = copiar(instantes(copiarCorto(p, inicioFila_)), piezas_[3]);
    char* const finMinutos = escribirNumeroEnFormato(p, minutos);
    p = copiarCorto(finMinutos ? finMinutos : copiar(p, nada_), precioCelda_);
    char* const finImporte = escribirImporte(p, importeDe(minutos, precioHora), ".");
    p = finImporte != p ? finImporte : copiar(p, nada_);
    tabla_.cerrarFila(copiarCorto(p, piezas_[6]));
}

void EscritorSesiones::fila(double minutos, double precioHora, std::string_view inicio, std::string_view fin) {
    filaCon(minutos, precioHora, inicio.size() + piezas_[2].size() + fin.size(),
            [&](char* p) { return copiar(copiar(copiar(p, inicio), piezas_[2]), fin); });
}

void EscritorSesiones::filaGuardada(double minutos, double precioHora, const char* inicio, const char* fin) {
    // A stored instant, "2026-12-15T09:00:00.000+01:00", is written as its first 19 characters
    // and its offset, the 8 characters from its offset on (two more than the offset, which what
    // follows writes over).
    const auto instante = [](char* p, const char* guardado) {
        std::memcpy(p, guardado, 16);
        std::memcpy(p + 11, guardado + 11, 8);
        std::memcpy(p + 19, guardado + 23, 8);
        return p + 25;
    };
    filaCon(minutos, precioHora, 25 + piezas_[2].size() + 27,
            [&](char* p) { return instante(copiar(instante(p, inicio), piezas_[2]), fin); });
}

std::string EscritorSesiones::terminar() { return tabla_.terminar(); }

std::string sesionesEnFormato(const std::vector<Sesion>& sesiones, FormatoSalida formato) {
    EscritorSesiones escritor(formato);
    escritor.reservar(sesiones.size() * 100);
    for (const Sesion& s : sesiones) escritor.fila(s.programa, s);
    return escritor.terminar();
}

std::string sesionesEnTexto(const std::vector<Sesion>& sesiones) {
    std::vector<std::vector<std::string>> filas{{"Programa", "Fecha", "Inicio", "Fin", "Duración", "Precio hora", "Importe"}};
    std::map<std::string, std::pair<double, double>> porPrograma;  // minutes and amount
    std::vector<std::string> orden;
    double minutos = 0, importe = 0;
    for (const Sesion& s : sesiones) {
        const double inicio = fechaHoraDeSesion(s.inicio, s.desfaseInicio);
        // The name as a terminal will show it (TextoVisible.h), so that the columns line up.
        filas.push_back({textoVisible(s.programa), fechaATexto(inicio), horaATexto(inicio),
                         horaATexto(fechaHoraDeSesion(s.fin, s.desfaseFin)), duracionHorasMinutos(s.minutos),
                         realATexto(s.precioHora), importeRegional(s.importe())});
        if (!porPrograma.count(s.programa)) orden.push_back(s.programa);
        porPrograma[s.programa].first += s.minutos;
        porPrograma[s.programa].second += s.importe();
        minutos += s.minutos;
        importe += s.importe();
    }
    filas.push_back({});
    for (const std::string& p : orden)
        filas.push_back({"Total " + textoVisible(p), "", "", "", duracionHorasMinutos(porPrograma[p].first), "",
                         importeRegional(porPrograma[p].second)});
    filas.push_back({"Total", "", "", "", duracionHorasMinutos(minutos), "", importeRegional(importe)});
    std::vector<std::size_t> anchos(7, 0);
    for (const auto& f : filas)
        for (std::size_t i = 0; i < f.size(); ++i) anchos[i] = std::max(anchos[i], anchura(f[i]));
    std::string r;
    for (const auto& f : filas) {
        std::string linea;
        for (std::size_t i = 0; i < f.size(); ++i) {
            // Text to the left, numbers (from the duration on) to the right.
            const std::string relleno(anchos[i] - anchura(f[i]), ' ');
            linea += (i ? "  " : "") + (i >= 4 ? relleno + f[i] : f[i] + relleno);
        }
        while (!linea.empty() && linea.back() == ' ') linea.pop_back();
        r += linea + "\n";
    }
    return r;
}
