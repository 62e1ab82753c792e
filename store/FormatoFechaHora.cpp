#include "FormatoFechaHora.h"

#include <QChar>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "Calendario.h"
#include "Errores.h"
#include "FormatoReal.h"
#include "Regional.h"

namespace {

constexpr std::int64_t kMsPorDia = 86400000;

// Date-time values from 1 January of year 1 to 31 December 9999.
constexpr double kPrimerDia = -693593;
constexpr double kUltimoDia = 2958465;


void anadirNumero(std::string& texto, int numero, int cifrasMinimas) {
    char cifras[12];
    int n = 0;
    do {
        cifras[n++] = static_cast<char>('0' + numero % 10);
        numero /= 10;
    } while (numero > 0);
    for (int i = n; i < cifrasMinimas; ++i) texto += '0';
    while (n > 0) texto += cifras[--n];
}

char minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The milliseconds since midnight of a date-time value's time of day. A negative value
// counts its time of day forwards from the start of its date as well: -1.25 is 6:00 on
// 29 December 1899. A fraction that rounds up to a whole day is midnight.
std::int64_t msDelDia(double fechaHora) {
    const double fraccion = std::fabs(fechaHora - std::trunc(fechaHora));
    const auto ms = static_cast<std::int64_t>(std::llround(fraccion * static_cast<double>(kMsPorDia)));
    return ms == kMsPorDia ? 0 : ms;
}

// One character of UTF-8 text as a code point, and its length. A byte that starts no valid
// sequence is one character of its own, kept apart from every code point (it maps to a lone
// surrogate, which case folding leaves alone).
char32_t leerCaracter(const char* p, const char* fin, int& longitud) {
    const auto b = static_cast<unsigned char>(*p);
    longitud = 1;
    if (b < 0x80) return b;
    const int seguidos = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC0 && b < 0xE0 ? 1 : -1;
    if (seguidos < 0 || seguidos >= fin - p) return 0xDC00 + b;
    char32_t c = b & (0x3F >> seguidos);
    for (int i = 1; i <= seguidos; ++i) {
        const auto s = static_cast<unsigned char>(p[i]);
        if ((s & 0xC0) != 0x80) return 0xDC00 + b;
        c = (c << 6) | (s & 0x3F);
    }
    longitud = seguidos + 1;
    return c;
}

// When `p` begins with `designador` (compared without regard to case, letters beyond ASCII
// included), moves `p` past it. An empty designator never matches.
bool leerDesignador(const char*& p, const char* fin, const std::string& designador) {
    if (designador.empty()) return false;
    const char* q = p;
    const char* d = designador.data();
    const char* const finD = d + designador.size();
    while (d != finD) {
        if (q == fin) return false;
        int longitudD = 0;
        int longitudQ = 0;
        const char32_t cd = leerCaracter(d, finD, longitudD);
        const char32_t cq = leerCaracter(q, fin, longitudQ);
        if (cd != cq && QChar::toCaseFolded(cd) != QChar::toCaseFolded(cq)) return false;
        d += longitudD;
        q += longitudQ;
    }
    p = q;
    return true;
}

bool leerTexto(const char*& p, const char* fin, const std::string& texto) {
    if (texto.empty() || static_cast<std::size_t>(fin - p) < texto.size()
        || std::memcmp(p, texto.data(), texto.size()) != 0)
        return false;
    p += texto.size();
    return true;
}

void saltarBlancos(const char*& p, const char* fin) {
    while (p != fin && *p == ' ') ++p;
}

// At least one digit, read while the number so far is below 1000: "12345" reads 1234 and
// leaves the "5", which then makes the text fail.
bool leerNumero(const char*& p, const char* fin, int& numero) {
    if (p == fin || *p < '0' || *p > '9') return false;
    numero = 0;
    while (p != fin && *p >= '0' && *p <= '9' && numero < 1000) numero = numero * 10 + (*p++ - '0');
    return true;
}

// One to `maximo` digits.
bool leerCifras(const char*& p, const char* fin, int maximo, int& numero, int& cifras) {
    numero = 0;
    cifras = 0;
    while (p != fin && *p >= '0' && *p <= '9' && cifras < maximo) {
        numero = numero * 10 + (*p++ - '0');
        ++cifras;
    }
    return cifras > 0;
}

// The index in `nombres` of the longest name that `p` begins with (compared without regard to
// case), moving `p` past it; -1 when none does.
template <std::size_t N>
int leerNombre(const char*& p, const char* fin, const std::array<std::string, N>& nombres) {
    int elegido = -1;
    const char* trasElegido = p;
    for (std::size_t i = 0; i < N; ++i) {
        const char* q = p;
        if (leerDesignador(q, fin, nombres[i]) && q > trasElegido) {
            elegido = static_cast<int>(i);
            trasElegido = q;
        }
    }
    p = trasElegido;
    return elegido;
}

enum class Periodo { ninguno, manana, tarde };

Periodo leerPeriodo(const char*& p, const char* fin, const ConfiguracionRegional& c) {
    if (leerDesignador(p, fin, c.designadorAM) || leerDesignador(p, fin, "AM")) return Periodo::manana;
    if (leerDesignador(p, fin, c.designadorPM) || leerDesignador(p, fin, "PM")) return Periodo::tarde;
    return Periodo::ninguno;
}

}  // namespace

std::string fechaATexto(double fechaHora) {
    if (!(fechaHora > kPrimerDia - 1 && fechaHora < kUltimoDia + 1))
        throw EConvertError("'" + realATexto(fechaHora) + "' no es una fecha válida");
    const ConfiguracionRegional& c = configuracionRegional();
    const Fecha f = fechaDeDias(static_cast<std::int64_t>(std::trunc(fechaHora)));
    const std::string& formato = c.formatoFechaCorta;
    std::string texto;
    std::size_t i = 0;
    while (i < formato.size()) {
        const char ch = formato[i];
        if (ch == '"' || ch == '\'') {
            const std::size_t cierre = formato.find(ch, i + 1);
            const std::size_t finTexto = cierre == std::string::npos ? formato.size() : cierre;
            texto.append(formato, i + 1, finTexto - i - 1);
            i = cierre == std::string::npos ? formato.size() : cierre + 1;
            continue;
        }
        if (ch == '/') {
            texto += c.separadorFecha;
            ++i;
            continue;
        }
        const char letra = minuscula(ch);
        if (letra != 'd' && letra != 'm' && letra != 'y') {
            texto += ch;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < formato.size() && minuscula(formato[i + n]) == letra) ++n;
        i += n;
        if (letra == 'd') {
            if (n <= 2) anadirNumero(texto, f.dia, static_cast<int>(n));
            else texto += (n == 3 ? c.nombresDiaCortos : c.nombresDiaLargos)[static_cast<std::size_t>(f.diaSemana)];
        } else if (letra == 'm') {
            if (n <= 2) anadirNumero(texto, f.mes, static_cast<int>(n));
            else texto += (n == 3 ? c.nombresMesCortos : c.nombresMesLargos)[static_cast<std::size_t>(f.mes - 1)];
        } else {
            if (n <= 2) anadirNumero(texto, f.anio % 100, 2);
            else anadirNumero(texto, f.anio, 4);
        }
    }
    return texto;
}

double textoAFecha(const std::string& texto, double hoy) {
    const ConfiguracionRegional& c = configuracionRegional();
    const std::string& formato = c.formatoFechaCorta;
    const char* p = texto.data();
    const char* const fin = p + texto.size();
    const auto noConforme = [&texto] { return EConvertError("'" + texto + "' no es una fecha válida"); };

    int dia = 0;
    int mes = 0;
    int anio = 0;
    bool hayAnio = false;
    bool anioCorto = false;
    saltarBlancos(p, fin);
    // The format is followed as fechaATexto writes it: quoted text and other characters stand
    // for themselves, "/" for the date separator, runs of d, m and y for the fields.
    std::size_t i = 0;
    while (i < formato.size()) {
        const char ch = formato[i];
        if (ch == '"' || ch == '\'') {
            const std::size_t cierre = formato.find(ch, i + 1);
            const std::size_t finTexto = cierre == std::string::npos ? formato.size() : cierre;
            const std::string literal = formato.substr(i + 1, finTexto - i - 1);
            if (!literal.empty() && !leerTexto(p, fin, literal)) throw noConforme();
            i = cierre == std::string::npos ? formato.size() : cierre + 1;
            continue;
        }
        if (ch == '/') {
            if (!c.separadorFecha.empty() && !leerTexto(p, fin, c.separadorFecha)) throw noConforme();
            ++i;
            continue;
        }
        const char letra = minuscula(ch);
        if (letra != 'd' && letra != 'm' && letra != 'y') {
            if (p == fin || *p != ch) throw noConforme();
            ++p;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < formato.size() && minuscula(formato[i + n]) == letra) ++n;
        i += n;
        int cifras = 0;
        if (letra == 'd') {
            if (n <= 2) {
                if (!leerCifras(p, fin, 2, dia, cifras)) throw noConforme();
            } else if (leerNombre(p, fin, c.nombresDiaLargos) < 0 && leerNombre(p, fin, c.nombresDiaCortos) < 0) {
                throw noConforme();
            }
        } else if (letra == 'm') {
            if (n <= 2) {
                if (!leerCifras(p, fin, 2, mes, cifras)) throw noConforme();
            } else {
                // Either list may hold the longer match ("Jun" and "June"). A name of the C
                // locale's is read too: under it, earlier versions wrote the months in English
                // ("17 Dec 2026"), and a start they stored still reads.
                // The longest match of all wins ("jun" is the start of "June").
                static const ConfiguracionRegional kIngles;
                const char* tras = p;
                int elegido = -1;
                for (const auto* nombres : {&c.nombresMesLargos, &c.nombresMesCortos, &kIngles.nombresMesLargos,
                                            &kIngles.nombresMesCortos}) {
                    const char* q = p;
                    const int i = leerNombre(q, fin, *nombres);
                    if (i >= 0 && q > tras) {
                        elegido = i;
                        tras = q;
                    }
                }
                if (elegido < 0) throw noConforme();
                mes = elegido + 1;
                p = tras;
            }
        } else {
            if (!leerCifras(p, fin, n <= 2 ? 2 : 4, anio, cifras)) throw noConforme();
            hayAnio = true;
            anioCorto = n <= 2;
        }
    }
    saltarBlancos(p, fin);
    if (p != fin) throw noConforme();

    const int anioHoy = fechaDeDias(static_cast<std::int64_t>(std::trunc(hoy))).anio;
    if (!hayAnio) {
        anio = anioHoy;
    } else if (anioCorto) {
        // "24" read in 2026 is 2024; "76" is 1976 (2076 lies as far off, and a start date is
        // more often past than future); "75" is 2075.
        const int candidato = anioHoy - anioHoy % 100 + anio;
        int elegido = candidato - 100;
        for (const int otro : {candidato, candidato + 100})
            if (std::abs(otro - anioHoy) < std::abs(elegido - anioHoy)) elegido = otro;
        anio = elegido;
    }
    if (anio < 1 || anio > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > diasDelMes(anio, mes))
        throw noConforme();
    return static_cast<double>(diasDeFecha(anio, mes, dia));
}

std::string horaATexto(double fechaHora) {
    if (!std::isfinite(fechaHora)) throw EConvertError("'" + realATexto(fechaHora) + "' no es una hora válida");
    const ConfiguracionRegional& c = configuracionRegional();
    const std::int64_t ms = msDelDia(fechaHora);
    const int horas = static_cast<int>(ms / 3600000);
    const int minutos = static_cast<int>(ms / 60000 % 60);
    const int segundos = static_cast<int>(ms / 1000 % 60);
    const std::string& designador = horas < 12 ? c.designadorAM : c.designadorPM;

    std::string texto;
    if (!c.reloj24Horas && c.designadorAntes) {
        texto += designador;
        texto += ' ';
    }
    const int horaEscrita = c.reloj24Horas ? horas : horas % 12 == 0 ? 12 : horas % 12;
    anadirNumero(texto, horaEscrita, c.ceroInicialHoras ? 2 : 1);
    texto += c.separadorHora;
    anadirNumero(texto, minutos, 2);
    texto += c.separadorHora;
    anadirNumero(texto, segundos, 2);
    if (!c.reloj24Horas && !c.designadorAntes) {
        texto += ' ';
        texto += designador;
    }
    return texto;
}

double textoAHora(const std::string& texto) {
    const ConfiguracionRegional& c = configuracionRegional();
    const char* p = texto.data();
    const char* const fin = p + texto.size();
    const auto noConforme = [&texto] { return EConvertError("'" + texto + "' no es una hora válida"); };

    saltarBlancos(p, fin);
    Periodo periodo = leerPeriodo(p, fin, c);

    int horas = 0;
    int minutos = 0;
    int segundos = 0;
    int milisegundos = 0;
    saltarBlancos(p, fin);
    if (!leerNumero(p, fin, horas)) throw noConforme();
    // Minutes, seconds and milliseconds each come after their separator; "9 : 05" is 9:05.
    int* const partes[] = {&minutos, &segundos};
    for (int* parte : partes) {
        saltarBlancos(p, fin);
        if (!leerTexto(p, fin, c.separadorHora)) break;
        saltarBlancos(p, fin);
        if (!leerNumero(p, fin, *parte)) throw noConforme();
    }
    saltarBlancos(p, fin);
    if (leerTexto(p, fin, c.separadorDecimal)) {
        saltarBlancos(p, fin);
        if (!leerNumero(p, fin, milisegundos)) throw noConforme();
    }
    if (periodo == Periodo::ninguno) {
        saltarBlancos(p, fin);
        periodo = leerPeriodo(p, fin, c);
    }
    // With a designator the hour runs from 1 to 12, and 12 is the first hour of its half of
    // the day: "12:15 AM" is 0:15, "12:15 PM" is 12:15.
    if (periodo != Periodo::ninguno) {
        if (horas < 1 || horas > 12) throw noConforme();
        if (horas == 12) horas = 0;
        if (periodo == Periodo::tarde) horas += 12;
    }
    saltarBlancos(p, fin);
    if (p != fin) throw noConforme();
    if (horas >= 24 || minutos >= 60 || segundos >= 60 || milisegundos >= 1000) throw noConforme();
    const std::int64_t total = horas * 3600000LL + minutos * 60000LL + segundos * 1000LL + milisegundos;
    return static_cast<double>(total) / static_cast<double>(kMsPorDia);
}
