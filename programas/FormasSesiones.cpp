#include "FormasSesiones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "Regional.h"
#include "TextoVisible.h"

namespace {

// The amount to the cent with `marca` as its decimal mark.
std::string conMarca(double importe, const std::string& marca) {
    if (!(std::fabs(importe * 100) < std::ldexp(1.0, 63))) {
        // Beyond the cents that a long long holds there are none to write: the number's text.
        char numero[kMaxNumeroEnFormato];
        const char* const fin = escribirNumeroEnFormato(numero, importe);
        std::string texto = fin ? std::string(static_cast<const char*>(numero), fin) : std::string();
        if (const std::size_t punto = texto.find('.'); punto != std::string::npos) texto.replace(punto, 1, marca);
        return texto;
    }
    const long long c = centimos(importe);
    const unsigned long long a = c < 0 ? 0 - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
    std::string centavos = std::to_string(a % 100);
    if (centavos.size() < 2) centavos.insert(0, "0");
    return (c < 0 ? "-" : "") + std::to_string(a / 100) + marca + centavos;
}

// UTF-8 characters, for aligning columns.
std::size_t anchura(const std::string& texto) {
    std::size_t n = 0;
    for (const char c : texto) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

long long centimos(double importe) { return std::llround(importe * 100); }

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

namespace {

constexpr std::size_t kPieza = std::size_t{1} << 20;  // what a writer to a stream holds at most

// The sessions' rows in `formato`, passed to `salida` (when given) a piece at a time.
std::string escribirSesiones(const std::vector<Sesion>& sesiones, FormatoSalida formato, bool paraPersonas,
                             std::ostream* salida) {
    using Tipo = VistaCelda::Tipo;
    EscritorTabla tabla(formato, {"programa", "inicio", "fin", "minutos", "precio_hora", "importe"});
    if (!salida) tabla.reservar(sesiones.size() * 100);
    const auto numero = [](char* destino, double n) {
        const char* const fin = escribirNumeroEnFormato(destino, n);
        return fin ? VistaCelda{std::string_view(destino, static_cast<std::size_t>(fin - destino)), Tipo::numero}
                   : VistaCelda{};
    };
    for (const Sesion& s : sesiones) {
        const std::string inicio = instanteIso(s.inicio, s.desfaseInicio), fin = instanteIso(s.fin, s.desfaseFin);
        char minutos[kMaxNumeroEnFormato], precio[kMaxNumeroEnFormato];
        const std::string importe = importeSinRegion(s.importe());
        const VistaCelda celdas[] = {{*s.programa, Tipo::texto},
                                     {inicio, Tipo::textoSimple},
                                     {fin, Tipo::textoSimple},
                                     numero(minutos, paraPersonas ? minutosParaPersonas(s.minutos) : s.minutos),
                                     numero(precio, s.precioHora),
                                     importe.empty() ? VistaCelda{} : VistaCelda{importe, Tipo::numero}};
        tabla.fila(celdas);
        if (salida && tabla.pendiente() >= kPieza) tabla.volcar(*salida);
    }
    return tabla.terminar();
}

}  // namespace

std::string sesionesEnFormato(const std::vector<Sesion>& sesiones, FormatoSalida formato, bool paraPersonas) {
    return escribirSesiones(sesiones, formato, paraPersonas, nullptr);
}

void sesionesEnFormato(const std::vector<Sesion>& sesiones, FormatoSalida formato, std::ostream& salida) {
    salida << escribirSesiones(sesiones, formato, false, &salida);
}

std::string sesionesParaHojaDeCalculo(const std::vector<Sesion>& sesiones) {
    if (configuracionRegional().separadorDecimal != ",") return sesionesEnFormato(sesiones, FormatoSalida::csv, true);
    const auto campo = [](std::string_view t) {
        if (t.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(t);
        std::string r = "\"";
        for (const char c : t) r += c == '"' ? std::string("\"\"") : std::string(1, c);
        return r + "\"";
    };
    const auto conComa = [](std::string t) {
        std::replace(t.begin(), t.end(), '.', ',');
        return t;
    };
    const auto numero = [&](double n) {
        char texto[kMaxNumeroEnFormato];
        const char* const fin = escribirNumeroEnFormato(texto, n);
        return fin ? conComa(std::string(static_cast<const char*>(texto), fin)) : std::string();
    };
    std::string r = "programa;inicio;fin;minutos;precio_hora;importe\r\n";
    for (const Sesion& s : sesiones)
        r += campo(*s.programa) + ";" + instanteIso(s.inicio, s.desfaseInicio) + ";" + instanteIso(s.fin, s.desfaseFin) +
             ";" + numero(minutosParaPersonas(s.minutos)) + ";" + numero(s.precioHora) + ";" +
             conComa(importeSinRegion(s.importe())) + "\r\n";
    return r;
}

void sesionesEnTexto(const std::vector<Sesion>& sesiones, std::ostream& salida) {
    using Fila = std::array<std::string, 7>;
    // The rows are made twice, once for the columns' widths and once to be written, rather than
    // kept: a row of strings takes some ten times the file's line. The name as a terminal will
    // show it (TextoVisible.h), so that the columns line up, and its width, once for a program's
    // sessions: a row holds the rest, and the name is written from there.
    std::shared_ptr<const std::string> programa;
    std::string visible;
    std::size_t anchoVisible = 0;
    const auto filaDe = [&](const Sesion& s, Fila& f) {
        if (s.programa != programa) {
            programa = s.programa;
            visible = textoVisible(*programa);
            anchoVisible = anchura(visible);
        }
        const double inicio = fechaHoraDeSesion(s.inicio, s.desfaseInicio);
        f = {std::string(), fechaATexto(inicio), horaATexto(inicio), horaATexto(fechaHoraDeSesion(s.fin, s.desfaseFin)),
             duracionHorasMinutos(s.minutos), realATexto(s.precioHora), importeRegional(s.importe())};
    };
    std::vector<Fila> pie{Fila{}};
    const TotalesPeriodo totales = totalesDe(sesiones);
    for (const auto& [nombre, t] : totales.programas)
        pie.push_back({"Total " + textoVisible(nombre), "", "", "", duracionHorasMinutos(t.minutos), "",
                       importeRegional(t.importe())});
    pie.push_back({"Total", "", "", "", duracionHorasMinutos(totales.total.minutos), "",
                   importeRegional(totales.total.importe())});
    const Fila cabecera{"Programa", "Fecha", "Inicio", "Fin", "Duración", "Precio hora", "Importe"};

    std::array<std::size_t, 7> anchos{};
    // A row whose first cell is `primera`, `anchoPrimera` wide (a session's: its program's name).
    const auto medir = [&](const Fila& f, std::size_t anchoPrimera) {
        anchos[0] = std::max(anchos[0], anchoPrimera);
        for (std::size_t i = 1; i < f.size(); ++i) anchos[i] = std::max(anchos[i], anchura(f[i]));
    };
    Fila f;
    medir(cabecera, anchura(cabecera[0]));
    for (const Sesion& s : sesiones) {
        filaDe(s, f);
        medir(f, anchoVisible);
    }
    for (const Fila& p : pie) medir(p, anchura(p[0]));

    std::string r;
    const auto escribir = [&](const Fila& f, std::string_view primera, std::size_t anchoPrimera) {
        const std::size_t antes = r.size();
        for (std::size_t i = 0; i < f.size(); ++i) {
            // Text to the left, numbers (from the duration on) to the right.
            if (i) r += "  ";
            const std::string_view texto = i ? std::string_view(f[i]) : primera;
            const std::size_t relleno = anchos[i] - (i ? anchura(f[i]) : anchoPrimera);
            if (i >= 4) r.append(relleno, ' ');
            r += texto;
            if (i < 4) r.append(relleno, ' ');
        }
        while (r.size() > antes && r.back() == ' ') r.pop_back();
        r += '\n';
        if (r.size() >= kPieza) {
            salida << r;
            r.clear();
        }
    };
    escribir(cabecera, cabecera[0], anchura(cabecera[0]));
    programa = nullptr;
    for (const Sesion& s : sesiones) {
        filaDe(s, f);
        escribir(f, visible, anchoVisible);
    }
    for (const Fila& p : pie) escribir(p, p[0], anchura(p[0]));
    salida << r;
}

std::string sesionesEnTexto(const std::vector<Sesion>& sesiones) {
    std::ostringstream texto;
    sesionesEnTexto(sesiones, texto);
    return std::move(texto).str();
}
