#include "Sesiones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "Calendario.h"

namespace {

constexpr std::int64_t kMsPorDia = 86'400'000;
constexpr std::int64_t kDiasHasta1970 = 25569;

std::int64_t divSuelo(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

template <typename T>
std::optional<T> entero(std::string_view texto) {
    T valor{};
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

std::optional<double> real(std::string_view texto) {
    double valor = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size() || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

// `n` digits at `p` as a number; false when one is not a digit.
bool digitos(const char* p, int n, int& valor) {
    valor = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        valor = valor * 10 + (p[i] - '0');
    }
    return true;
}

// "2026-12-15T09:00:00.000+01:00": the instant and the offset. Read digit by digit: a listing
// of every session reads two of these per session.
bool leerIso(std::string_view t, std::int64_t& instante, int& desfase) {
    if (t.size() != 29 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.' ||
        (t[23] != '+' && t[23] != '-') || t[26] != ':')
        return false;
    const char* p = t.data();
    int y, mo, d, h, mi, s, ms, dh, dm;
    if (!digitos(p, 4, y) || !digitos(p + 5, 2, mo) || !digitos(p + 8, 2, d) || !digitos(p + 11, 2, h) ||
        !digitos(p + 14, 2, mi) || !digitos(p + 17, 2, s) || !digitos(p + 20, 3, ms) || !digitos(p + 24, 2, dh) ||
        !digitos(p + 27, 2, dm))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || dm > 59) return false;
    desfase = (t[23] == '-' ? -1 : 1) * (dh * 3600 + dm * 60);
    const std::int64_t local = (diasDeFecha(y, mo, d) - kDiasHasta1970) * kMsPorDia + ((h * 60LL + mi) * 60 + s) * 1000 + ms;
    instante = local - desfase * 1000LL;
    return true;
}

}  // namespace

std::string claveSesion(std::int64_t instante) { return kPrefijoSesion + std::to_string(instante); }

std::optional<std::int64_t> instanteDeClaveSesion(std::string_view clave) {
    const std::string_view prefijo = kPrefijoSesion;
    if (!clave.starts_with(prefijo)) return std::nullopt;
    return entero<std::int64_t>(clave.substr(prefijo.size()));
}

namespace {

// `n` in `cifras` digits, zeros before.
char* cifrasFijas(char* p, long long n, int cifras) {
    for (int i = cifras - 1; i >= 0; --i, n /= 10) p[i] = static_cast<char>('0' + n % 10);
    return p + cifras;
}

}  // namespace

std::string instanteIso(std::int64_t instante, int desfase, bool milisegundos) {
    // An offset of whole minutes, as ISO 8601 writes it (the local mean times of old zones run to
    // the second); the local time is the instant's under that offset, so that it reads back as
    // the same instant.
    desfase = static_cast<int>(std::lround(desfase / 60.0)) * 60;
    const std::int64_t local = instante + desfase * 1000LL;
    const std::int64_t dias = divSuelo(local, kMsPorDia);
    const std::int64_t msDia = local - dias * kMsPorDia;
    const Fecha f = fechaDeDias(dias + kDiasHasta1970);
    const int y = f.anio, m = f.mes, d = f.dia;
    // Written digit by digit: a listing of every session writes two of these per session.
    char texto[40];
    char* p = texto;
    if (y < 0 || y > 9999) return std::to_string(instante);  // beyond what ISO 8601's four digits hold
    p = cifrasFijas(p, y, 4);
    *p++ = '-';
    p = cifrasFijas(p, m, 2);
    *p++ = '-';
    p = cifrasFijas(p, d, 2);
    *p++ = 'T';
    p = cifrasFijas(p, msDia / 3600000, 2);
    *p++ = ':';
    p = cifrasFijas(p, msDia / 60000 % 60, 2);
    *p++ = ':';
    p = cifrasFijas(p, msDia / 1000 % 60, 2);
    if (milisegundos) {
        *p++ = '.';
        p = cifrasFijas(p, msDia % 1000, 3);
    }
    const int a = std::abs(desfase);
    *p++ = desfase < 0 ? '-' : '+';
    p = cifrasFijas(p, a / 3600, 2);
    *p++ = ':';
    p = cifrasFijas(p, a / 60 % 60, 2);
    return std::string(texto, p);
}

std::string numeroSinRegion(double numero) {
    // Whole numbers, the common case of minutes and prices, the quick way.
    if (numero == std::trunc(numero) && std::fabs(numero) < 1e15) return std::to_string(static_cast<long long>(numero));
    char texto[64];
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, numero);
    return error == std::errc() ? std::string(texto, fin) : std::string("0");
}

std::string sesionATexto(const Sesion& s) {
    return instanteIso(s.inicio, s.desfaseInicio, true) + " " + instanteIso(s.fin, s.desfaseFin, true) + " " +
           numeroSinRegion(s.minutos) + " " + numeroSinRegion(s.precioHora);
}

std::optional<Sesion> textoASesion(std::string_view clave, std::string_view valor) {
    const auto instante = instanteDeClaveSesion(clave);
    if (!instante) return std::nullopt;
    std::string_view campos[4];
    std::size_t n = 0, desde = 0;
    for (; desde <= valor.size() && n < 4; ++n) {
        const std::size_t blanco = std::min(valor.find(' ', desde), valor.size());
        campos[n] = valor.substr(desde, blanco - desde);
        desde = blanco + 1;
    }
    if (n != 4 || desde <= valor.size()) return std::nullopt;
    Sesion s;
    s.clave = *instante;
    const auto minutos = real(campos[2]), precio = real(campos[3]);
    if (!leerIso(campos[0], s.inicio, s.desfaseInicio) || !leerIso(campos[1], s.fin, s.desfaseFin) || !minutos ||
        !precio)
        return std::nullopt;
    s.minutos = *minutos;
    s.precioHora = *precio;
    return s;
}

std::vector<Sesion> sesionesDe(const std::string& programa, const std::vector<ClaveIni>& claves) {
    std::vector<Sesion> sesiones;
    for (const ClaveIni& c : claves) {
        std::optional<Sesion> s = textoASesion(c.clave, c.valor);
        if (!s) continue;
        s->programa = programa;
        sesiones.push_back(std::move(*s));
    }
    // The first line of a key is the one that reads: a later one of the same key goes (rare,
    // from a hand-edited file), found by sorting the keys rather than hashing each.
    std::vector<std::pair<std::int64_t, std::size_t>> orden;
    orden.reserve(sesiones.size());
    for (std::size_t i = 0; i < sesiones.size(); ++i) orden.emplace_back(sesiones[i].clave, i);
    std::sort(orden.begin(), orden.end());
    std::vector<bool> repetida(sesiones.size(), false);
    for (std::size_t i = 1; i < orden.size(); ++i)
        if (orden[i].first == orden[i - 1].first) repetida[orden[i].second] = true;
    if (std::find(repetida.begin(), repetida.end(), true) == repetida.end()) return sesiones;
    std::vector<Sesion> unicas;
    for (std::size_t i = 0; i < sesiones.size(); ++i)
        if (!repetida[i]) unicas.push_back(std::move(sesiones[i]));
    return unicas;
}

std::int64_t claveLibre(std::int64_t inicio, const std::vector<ClaveIni>& claves) {
    std::unordered_set<std::int64_t> usadas;
    for (const ClaveIni& c : claves)
        if (const auto i = instanteDeClaveSesion(c.clave)) usadas.insert(*i);
    while (usadas.count(inicio)) ++inicio;
    return inicio;
}

double diaLocal(std::int64_t instante, int desfase) {
    return static_cast<double>(divSuelo(instante + desfase * 1000LL, kMsPorDia) + kDiasHasta1970);
}

bool Periodo::contiene(const Sesion& sesion) const {
    const double dia = diaLocal(sesion.inicio, sesion.desfaseInicio);
    return (!desde || dia >= *desde) && (!hasta || dia <= *hasta);
}

Periodo periodoNombrado(PeriodoNombrado periodo, double hoy) {
    const auto dia = static_cast<std::int64_t>(std::floor(hoy));
    const auto valor = [](std::int64_t d) { return static_cast<double>(d); };
    const Fecha f = fechaDeDias(dia);
    const std::int64_t lunes = dia - (f.diaSemana + 6) % 7;
    const std::int64_t primeroDelMes = diasDeFecha(f.anio, f.mes, 1);
    switch (periodo) {
    case PeriodoNombrado::hoy: return {valor(dia), valor(dia)};
    case PeriodoNombrado::ayer: return {valor(dia - 1), valor(dia - 1)};
    case PeriodoNombrado::estaSemana: return {valor(lunes), valor(lunes + 6)};
    case PeriodoNombrado::semanaPasada: return {valor(lunes - 7), valor(lunes - 1)};
    case PeriodoNombrado::esteMes:
        return {valor(primeroDelMes), valor(primeroDelMes + diasDelMes(f.anio, f.mes) - 1)};
    case PeriodoNombrado::mesPasado: {
        const Fecha anterior = fechaDeDias(primeroDelMes - 1);
        return {valor(diasDeFecha(anterior.anio, anterior.mes, 1)), valor(primeroDelMes - 1)};
    }
    case PeriodoNombrado::esteAnio: return {valor(diasDeFecha(f.anio, 1, 1)), valor(diasDeFecha(f.anio, 12, 31))};
    case PeriodoNombrado::todo: return {};
    }
    return {};
}

std::optional<double> fechaIso(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    const auto y = entero<int>(t.substr(0, 4));
    const auto m = entero<int>(t.substr(5, 2)), d = entero<int>(t.substr(8, 2));
    if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > diasDelMes(*y, *m)) return std::nullopt;
    return static_cast<double>(diasDeFecha(*y, *m, *d));
}
