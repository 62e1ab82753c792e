/*
 * Turns the session lines of a settings section into Sesion values and back, and works out money,
 * totals and calendar periods from them. A line enters through SesionesDeSeccion::anadir, which
 * drops foreign and repeated keys, hands the rest to leerSesion and puts the result in `sesiones`
 * or `danadas`. On the way out, sesionATexto writes the same four fields that leerSesion demands,
 * so the two must change together. Totals add the whole cents that centimosDe gives for each
 * session. Days are counted on the date-time scale, where 1 January 1970 is 25569, and a session's
 * day follows the offset stored with its start.
 */
#include "Sesiones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "Calendario.h"

namespace {

constexpr std::int64_t kMsPorDia = 86'400'000;
constexpr std::int64_t kDiasHasta1970 = 25569;

// Division rounded down, where `/` rounds toward zero: -1 ms over a day gives -1, not 0, so
// instants before 1970 fall on the right day. The remainder test leaves exact quotients alone.
std::int64_t divSuelo(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

template <typename T>
std::optional<T> entero(std::string_view texto) {
    T valor{};
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    // The number must take up the whole text: from_chars stops without an error at the first
    // character it cannot use, so "12x" would otherwise read as 12.
    if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

// A number of a session's value: from_chars's whole text, finite.
std::optional<double> real(std::string_view texto) {
    double valor = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    // from_chars also accepts "inf" and "nan", hence the test for finite values.
    if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size() || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

// "2026-12-15T09:00:00.000+01:00": the instant and its offset, through `instante` and `desfase`.
bool leerInstante(std::string_view t, std::int64_t& instante, int& desfase) {
    // The length comes first because everything below indexes fixed positions up to t[28].
    if (t.size() != kLargoInstanteGuardado) return false;
    bool bien = true;
    const auto numero = [&](std::size_t desde, std::size_t cifras) {
        int n = 0;
        for (std::size_t i = desde; i < desde + cifras; ++i) {
            // A character that is no digit only clears `bien`; the number worked out from it is
            // thrown away by the checks below.
            bien = bien && t[i] >= '0' && t[i] <= '9';
            n = n * 10 + (t[i] - '0');
        }
        return n;
    };
    const int y = numero(0, 4), mo = numero(5, 2), d = numero(8, 2), h = numero(11, 2), mi = numero(14, 2),
              s = numero(17, 2), ms = numero(20, 3), dh = numero(24, 2), dm = numero(27, 2);
    bien = bien && t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':' && t[16] == ':' && t[19] == '.' &&
           (t[23] == '+' || t[23] == '-') && t[26] == ':';
    // The month is checked before diasDelMes gets it, and the offset as a whole: +18:00 passes,
    // +18:01 does not.
    if (!bien || mo < 1 || mo > 12 || d < 1 || d > diasDelMes(y, mo) || h > 23 || mi > 59 || s > 59 || dm > 59 ||
        dh * 60 + dm > 18 * 60)
        return false;
    desfase = (t[23] == '-' ? -1 : 1) * (dh * 3600 + dm * 60);
    // The fields are local time, so the offset is taken away to reach UTC:
    // 2025-12-15T09:00:00.000+01:00 is 08:00 UTC, 1765785600000.
    instante = (diasDeFecha(y, mo, d) - kDiasHasta1970) * kMsPorDia + h * 3'600'000LL + mi * 60'000LL + s * 1000LL +
               ms - desfase * 1000LL;
    return true;
}

// The cents held exactly by a double.
constexpr double kMaxCentimos = 9007199254740992.0;  // 2^53

}  // namespace

long long centimosDe(double minutos, double precioHora) {
    // Minutes and prices are written in the file as decimals, and a double is the nearest binary
    // fraction to one: each is taken back as the decimal that reads as it (its shortest text),
    // and the amount worked out on those in whole numbers, so that a half cent is a half.
    const auto decimal = [](double x, __int128& cifras, int& exponente) {
        // Splits x into whole digits and a power of ten: 35.5 is written "3.55e+01", which gives
        // 355 and 1 - 2 = -1.
        char texto[40];
        const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, x, std::chars_format::scientific);
        if (error != std::errc()) return false;
        const std::string_view t(texto, static_cast<std::size_t>(fin - texto));
        const std::size_t e = t.find('e');
        cifras = 0;
        int decimales = 0;
        bool trasPunto = false;
        for (const char c : t.substr(0, e)) {
            if (c == '.') trasPunto = true;
            else if (c >= '0' && c <= '9') {
                cifras = cifras * 10 + (c - '0');
                decimales += trasPunto;
            }
        }
        if (t.front() == '-') cifras = -cifras;
        // from_chars takes a minus sign but no plus, so the "+" of the exponent is stepped over.
        exponente = entero<int>(t.substr(t[e + 1] == '+' ? e + 2 : e + 1)).value_or(0) - decimales;
        return true;
    };
    __int128 m = 0, p = 0;
    int em = 0, ep = 0;
    if (std::isfinite(minutos) && std::isfinite(precioHora) && decimal(minutos, m, em) && decimal(precioHora, p, ep)) {
        // cents = m·10^em × p·10^ep × 100 ÷ 60, that is m·p·10^k ÷ 60 with k = em + ep + 2.
        const int k = em + ep + 2;
        // 90 minutes at 35.5 are 9·10^1 and 355·10^-1, so k = 1 - 1 + 2 = 2 and the cents are
        // 3195·100 ÷ 60 = 5325.
        __int128 numerador = m * p, denominador = 60;  // each at most 17 digits: below 10^34
        bool cabe = true;
        for (int i = 0; i < std::abs(k) && cabe; ++i) {
            // A negative k multiplies the denominator instead of dividing the numerator, so no
            // digit is lost before the one division.
            __int128& n = k > 0 ? numerador : denominador;
            // Tested before multiplying: below 10^36 the product stays below 10^37, and even twice
            // the remainder still fits in 127 bits.
            cabe = n < static_cast<__int128>(1e36) && n > -static_cast<__int128>(1e36);
            n *= 10;
        }
        if (cabe) {
            const bool negativo = numerador < 0;
            const __int128 a = negativo ? -numerador : numerador;
            __int128 q = a / denominador;
            // Rounds on the magnitude, with the sign put back afterwards, so halves go away from
            // zero. One minute at 0.3 is 30 ÷ 60: quotient 0, twice the remainder is 60, so 1
            // cent.
            if ((a % denominador) * 2 >= denominador) ++q;
            if (q < static_cast<__int128>(1) << 62) return static_cast<long long>(negativo ? -q : q);
        }
    }
    // Numbers too large or too small for the whole-number route are worked out in floating point.
    return std::llround(static_cast<long double>(minutos) * precioHora / 60 * 100);
}

double importeDe(double minutos, double precioHora) {
    const double bruto = minutos / 60 * precioHora;
    // Written as a negated "less than" so that a NaN also leaves here and never reaches
    // centimosDe.
    if (!(std::fabs(bruto * 100) < kMaxCentimos)) return bruto;
    return static_cast<double>(centimosDe(minutos, precioHora)) / 100;
}

void Totales::sumar(const Sesion& s) {
    minutos += s.minutos;
    // Each session is rounded before it is added, so a total matches the sum of the amounts listed
    // one by one.
    centimos += centimosDe(s.minutos, s.precioHora);
    ++sesiones;
}

namespace {

// Serves both lists of totalesDe; `de` turns an element into a session. Each `programa` must be
// set, which textoASesion does not do. Names are compared exactly, capitals included.
template <typename Lista, typename DeSesion>
TotalesPeriodo sumarPorPrograma(const Lista& sesiones, DeSesion de) {
    TotalesPeriodo t;
    for (const auto& elemento : sesiones) {
        const Sesion& s = de(elemento);
        auto p = std::find_if(t.programas.begin(), t.programas.end(), [&](const auto& x) { return x.first == *s.programa; });
        // insert may move the whole vector, so `p` is taken again from its result.
        if (p == t.programas.end()) p = t.programas.insert(p, {*s.programa, {}});
        p->second.sumar(s);
        t.total.sumar(s);
    }
    return t;
}

}  // namespace

TotalesPeriodo totalesDe(const std::vector<Sesion>& sesiones) {
    // The return type is spelled out because a deduced one would copy every session.
    return sumarPorPrograma(sesiones, [](const Sesion& s) -> const Sesion& { return s; });
}

TotalesPeriodo totalesDe(const std::vector<const Sesion*>& sesiones) {
    return sumarPorPrograma(sesiones, [](const Sesion* s) -> const Sesion& { return *s; });
}

double minutosParaPersonas(double minutos) {
    // From 1e11 on, and for NaN, the value passes unchanged; below it, the product with 10000
    // stays under 1e15, where a double still holds whole numbers exactly.
    if (!(std::fabs(minutos) < 1e11)) return minutos;
    return std::round(minutos * 10000) / 10000;
}

double segundosSinSumar(const Sesion& s) {
    // A span from 09:00 to 10:30 with 80 minutes counted leaves 5400 - 4800 = 600 seconds. More
    // minutes than span gives a negative figure, reported as 0.
    const double fuera = static_cast<double>(s.fin - s.inicio) / 1000 - s.minutos * 60;
    return fuera >= 60 ? fuera : 0;
}

std::string claveSesion(std::int64_t instante) { return kPrefijoSesion + std::to_string(instante); }

std::optional<std::int64_t> instanteDeClaveSesion(std::string_view clave) {
    const std::string_view prefijo = kPrefijoSesion;
    if (!clave.starts_with(prefijo)) return std::nullopt;
    // Keys are compared by this number and not by their text: "Sesion 7" and "Sesion 007" are the
    // same key.
    return entero<std::int64_t>(clave.substr(prefijo.size()));
}

namespace {

// `n` in `cifras` digits, zeros before.
char* cifrasFijas(char* p, long long n, int cifras) {
    // Fills from the right, so `n` must not be negative, and digits beyond `cifras` are dropped.
    for (int i = cifras - 1; i >= 0; --i, n /= 10) p[i] = static_cast<char>('0' + n % 10);
    return p + cifras;
}

}  // namespace

std::string instanteIso(std::int64_t instante, int desfase, bool milisegundos) {
    char texto[kMaxInstanteIso];
    return std::string(texto, escribirInstanteIso(texto, instante, desfase, milisegundos));
}

char* escribirInstanteIso(char* destino, std::int64_t instante, int desfase, bool milisegundos) {
    // An offset of whole minutes, as ISO 8601 writes it (the local mean times of old zones run to
    // the second); the local time is the instant's under that offset, so that it reads back as
    // the same instant.
    desfase = static_cast<int>(std::lround(desfase / 60.0)) * 60;
    const std::int64_t local = instante + desfase * 1000LL;
    const std::int64_t dias = divSuelo(local, kMsPorDia);
    // Never negative, because `dias` was rounded down; cifrasFijas depends on it.
    const std::int64_t msDia = local - dias * kMsPorDia;
    const Fecha f = fechaDeDias(dias + kDiasHasta1970);
    const int y = f.anio, m = f.mes, d = f.dia;
    // Written digit by digit: a listing of every session writes two of these per session.
    char* p = destino;
    if (y < 0 || y > 9999) return std::to_chars(p, p + kMaxInstanteIso, instante).ptr;  // beyond ISO 8601's four digits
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
    // The sign is written apart and the digits come from the magnitude: -12600 seconds gives
    // "-03:30".
    const int a = std::abs(desfase);
    *p++ = desfase < 0 ? '-' : '+';
    p = cifrasFijas(p, a / 3600, 2);
    *p++ = ':';
    p = cifrasFijas(p, a / 60 % 60, 2);
    return p;
}

std::string numeroSinRegion(double numero) {
    // Whole numbers, the common case of minutes and prices, the quick way.
    if (numero == std::trunc(numero) && std::fabs(numero) < 1e15) return std::to_string(static_cast<long long>(numero));
    char texto[64];
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, numero);
    return error == std::errc() ? std::string(texto, fin) : std::string("0");
}

std::string sesionATexto(const Sesion& s) {
    // The milliseconds are required: leerInstante accepts only the 29-character form.
    return instanteIso(s.inicio, s.desfaseInicio, true) + " " + instanteIso(s.fin, s.desfaseFin, true) + " " +
           numeroSinRegion(s.minutos) + " " + numeroSinRegion(s.precioHora);
}

std::optional<Sesion> textoASesion(std::string_view clave, std::string_view valor) {
    Sesion s;
    if (!leerSesion(clave, valor, s)) return std::nullopt;
    return s;
}

bool leerSesion(std::string_view clave, std::string_view valor, Sesion& s) {
    const std::optional<std::int64_t> instante = instanteDeClaveSesion(clave);
    if (!instante) return false;
    // Kept apart from `inicio`, since a key may have been moved on by claveLibre.
    s.clave = *instante;
    // Four fields, one blank between each two.
    std::string_view campos[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t blanco = i < 3 ? valor.find(' ') : valor.size();
        if (blanco == std::string_view::npos) return false;
        campos[i] = valor.substr(0, blanco);
        // The last field has no blank after it, so the step is held to what is left.
        valor.remove_prefix(std::min(valor.size(), blanco + 1));
        // Two blanks in a row leave an empty field and damage the line; an empty fourth field is
        // turned away by `real`.
        if (i < 3 && campos[i].empty()) return false;
    }
    if (campos[3].find(' ') != std::string_view::npos) return false;
    const std::optional<double> minutos = real(campos[2]), precio = real(campos[3]);
    if (!minutos || !precio || !leerInstante(campos[0], s.inicio, s.desfaseInicio) ||
        !leerInstante(campos[1], s.fin, s.desfaseFin))
        return false;
    s.minutos = *minutos;
    s.precioHora = *precio;
    // The ends are compared as instants, so a clock set back does no harm: 02:30+02:00 to
    // 02:10+01:00 is a span of 40 minutes. The bound on the amount keeps its cents exact in a
    // double.
    return s.fin >= s.inicio && s.minutos >= 0 && s.minutos <= kMaxMinutosSesion && s.precioHora >= 0 &&
           std::fabs(s.minutos / 60 * s.precioHora * 100) < kMaxCentimos;
}

std::string mensajeSesionDanada(const SesionDanada& d) {
    return "La sesión «" + d.clave + "» de «" + *d.programa + "» está dañada: «" + d.valor + "»; no se ha facturado.";
}

std::vector<Sesion> sesionesDe(const std::string& programa, const std::vector<ClaveIni>& claves,
                               std::vector<SesionDanada>* danadas) {
    SesionesDeSeccion lector(programa);
    for (const ClaveIni& c : claves) lector.anadir(c.clave, c.valor);
    if (danadas) *danadas = std::move(lector.danadas);
    // A member is not moved by a plain return, so without std::move the whole list would be
    // copied.
    return std::move(lector.sesiones);
}

const std::shared_ptr<const std::string>& SesionesDeSeccion::compartido() {
    // Made at the first session or damaged line, then shared, so a section without either
    // allocates no shared name.
    if (!nombre_) nombre_ = std::make_shared<const std::string>(programa_);
    return nombre_;
}

bool SesionesDeSeccion::primeraVez(std::int64_t instante) {
    if (suben_) {
        // While keys rise, one above the greatest cannot have been met. With 5, 9, 9 the third
        // fails this test, the set becomes {5, 9} and the insertion at the end answers false.
        if (!mayor_ || instante > *mayor_) {
            mayor_ = instante;
            return true;
        }
        // The first key out of order: the keys before it go into the set.
        suben_ = false;
        // These three lists together must hold every key accepted so far. A key left out of them,
        // or entries taken from the public lists midway, would let a repeated line count twice.
        for (const Sesion& s : sesiones) vistas_.insert(s.clave);
        for (const SesionDanada& d : danadas)
            if (const auto i = instanteDeClaveSesion(d.clave)) vistas_.insert(*i);
        vistas_.insert(danadasSinGuardar_.begin(), danadasSinGuardar_.end());
        danadasSinGuardar_ = {};
    }
    return vistas_.insert(instante).second;
}

void SesionesDeSeccion::anadir(std::string_view clave, std::string_view valor) {
    const std::optional<std::int64_t> instante = instanteDeClaveSesion(clave);
    // The key is recorded before its value is read, so a damaged first line still shuts out a
    // later good line with the same key.
    if (!instante || !primeraVez(*instante)) return;
    Sesion s;
    if (!leerSesion(clave, valor, s)) {
        // A damaged line that is not kept leaves its instant behind only while keys rise; after
        // that, primeraVez has already put it in the set.
        if (guardar_ == Danadas::todas || danadas.empty())
            danadas.push_back({compartido(), std::string(clave), std::string(valor)});
        else if (suben_)
            danadasSinGuardar_.push_back(*instante);
        return;
    }
    s.programa = compartido();
    sesiones.push_back(std::move(s));
}

std::int64_t claveLibre(std::int64_t inicio, const std::vector<ClaveIni>& claves) {
    std::unordered_set<std::int64_t> usadas;
    // Keys of damaged lines count as taken too. With 1000 and 1001 in use, a start of 1000 gets
    // 1002. Only the keys passed in are considered.
    for (const ClaveIni& c : claves)
        if (const auto i = instanteDeClaveSesion(c.clave)) usadas.insert(*i);
    while (usadas.count(inicio)) ++inicio;
    return inicio;
}

double diaLocal(std::int64_t instante, int desfase) {
    // 2025-12-15T00:30+01:00 is still 14 December in UTC, but counts as the 15th here.
    return static_cast<double>(divSuelo(instante + desfase * 1000LL, kMsPorDia) + kDiasHasta1970);
}

bool Periodo::contiene(const Sesion& sesion) const {
    if (!desde && !hasta) return true;  // every session, without working out its day
    const double dia = diaLocal(sesion.inicio, sesion.desfaseInicio);
    return (!desde || dia >= *desde) && (!hasta || dia <= *hasta);
}

Periodo periodoNombrado(PeriodoNombrado periodo, double hoy) {
    const auto dia = static_cast<std::int64_t>(std::floor(hoy));
    const auto valor = [](std::int64_t d) { return static_cast<double>(d); };
    const Fecha f = fechaDeDias(dia);
    // Days back to Monday: a `diaSemana` of 1 gives 0, 3 gives 2, and 0 gives 6, so that day
    // closes its week instead of opening one.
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
        // The day before the 1st lies in the previous month whatever its length, and in January it
        // brings the previous year with it.
        const Fecha anterior = fechaDeDias(primeroDelMes - 1);
        return {valor(diasDeFecha(anterior.anio, anterior.mes, 1)), valor(primeroDelMes - 1)};
    }
    case PeriodoNombrado::esteAnio: return {valor(diasDeFecha(f.anio, 1, 1)), valor(diasDeFecha(f.anio, 12, 31))};
    // Both ends stay open, which `contiene` answers without working out a day.
    case PeriodoNombrado::todo: return {};
    }
    return {};
}

std::optional<double> fechaIso(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    const auto y = entero<int>(t.substr(0, 4));
    const auto m = entero<int>(t.substr(5, 2)), d = entero<int>(t.substr(8, 2));
    // `entero` lets a minus sign through, so the lower bounds are needed; the month is settled
    // before diasDelMes uses it.
    if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > diasDelMes(*y, *m)) return std::nullopt;
    return static_cast<double>(diasDeFecha(*y, *m, *d));
}
