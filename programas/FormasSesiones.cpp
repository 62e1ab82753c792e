#include "FormasSesiones.h"

#include <cmath>
#include <map>

#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "Regional.h"

namespace {

std::string conMarca(double importe, const std::string& marca) {
    const long long c = centimos(importe);
    const long long a = std::llabs(c);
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
    const long long total = std::llround(minutos);
    const long long a = std::llabs(total);
    std::string mm = std::to_string(a % 60);
    if (mm.size() < 2) mm.insert(0, "0");
    return (total < 0 ? "-" : "") + std::to_string(a / 60) + ":" + mm;
}

double fechaHoraDeSesion(std::int64_t instante, int desfase) {
    return static_cast<double>(instante + desfase * 1000LL) / 86400000.0 + 25569;
}

std::string sesionesEnFormato(const std::vector<Sesion>& sesiones, FormatoSalida formato) {
    EscritorTabla escritor(formato, {"programa", "inicio", "fin", "minutos", "precio_hora", "importe"});
    escritor.reservar(sesiones.size() * 100);
    std::vector<Celda> fila(6);
    // The program and the price repeat from one session to the next: their cells are written
    // again only when they change.
    const std::string* programa = nullptr;
    double precio = std::nan("");
    for (const Sesion& s : sesiones) {
        if (!programa || *programa != s.programa) fila[0] = *(programa = &s.programa);
        fila[1] = instanteIso(s.inicio, s.desfaseInicio);
        fila[2] = instanteIso(s.fin, s.desfaseFin);
        fila[3] = s.minutos;
        if (!(s.precioHora == precio)) fila[4] = precio = s.precioHora;
        fila[5] = Celda::numeroEscrito(importeSinRegion(s.importe()));
        escritor.fila(fila);
    }
    return escritor.terminar();
}

std::string sesionesEnTexto(const std::vector<Sesion>& sesiones) {
    std::vector<std::vector<std::string>> filas{{"Programa", "Fecha", "Inicio", "Fin", "Duración", "Precio hora", "Importe"}};
    std::map<std::string, std::pair<double, double>> porPrograma;  // minutes and amount
    std::vector<std::string> orden;
    double minutos = 0, importe = 0;
    for (const Sesion& s : sesiones) {
        const double inicio = fechaHoraDeSesion(s.inicio, s.desfaseInicio);
        filas.push_back({s.programa, fechaATexto(inicio), horaATexto(inicio),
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
        filas.push_back({"Total " + p, "", "", "", duracionHorasMinutos(porPrograma[p].first), "",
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
