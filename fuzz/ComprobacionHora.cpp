// The time-of-day text form's properties. An input is:
//   2 bytes   the regional settings: one of a few made by hand, or those that Qt gives for one
//             of its locales; 0xFFFF takes them from the input instead (below)
//   [0xFFFF]  one byte of flags (bit 0 leading zero, bit 1 24-hour clock, bit 2 designator
//             before the time) and four fields: time separator, decimal separator, AM and PM
//             designators; with such settings only the reader's contract is checked
//   4 bytes   milliseconds of the day, 2 bytes a day number (negative too), 1 byte a variant:
//             the time written and read back as written, between blanks, with its designator
//             as "AM"/"PM", or with milliseconds after the seconds
//   the rest  a text for the reader: a time of day or "'<text>' no es una hora válida"
#include "Comprobaciones.h"

#include <QLocale>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Entorno.h"
#include "EntradaFuzz.h"
#include "Errores.h"
#include "FormatoFechaHora.h"
#include "Regional.h"
#include "RegionalSistema.h"

namespace {

using Fallo = std::optional<std::string>;

constexpr std::int64_t kMsPorDia = 86400000;

ConfiguracionRegional hecha(const char* separadorHora, const char* separadorDecimal, const char* am,
                            const char* pm, bool cero, bool reloj24, bool antes) {
    ConfiguracionRegional c;
    c.separadorHora = separadorHora;
    c.separadorDecimal = separadorDecimal;
    c.designadorAM = am;
    c.designadorPM = pm;
    c.ceroInicialHoras = cero;
    c.reloj24Horas = reloj24;
    c.designadorAntes = antes;
    return c;
}

const std::vector<ConfiguracionRegional>& configuraciones() {
    static const std::vector<ConfiguracionRegional> todas = [] {
        std::vector<ConfiguracionRegional> c{
            ConfiguracionRegional{},
            hecha(":", ",", "a.m.", "p.m.", false, false, false),
            hecha(":", ",", "a. m.", "p. m.", true, true, false),
            hecha(":", ".", "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C", false, false, true),  // 午前 午後
            hecha(".", ",", "ap.", "ip.", false, true, false),
            hecha("?", "~", "\xC3\xA1m", "\xC3\xBEm", true, false, false),  // ám þm: letters beyond ASCII
        };
        for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            c.push_back(configuracionDesdeLocale(l));
        return c;
    }();
    return todas;
}

std::string mostrar(const std::string& s) {
    std::string r = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '"') {
            r += ch;
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            r += "\\x";
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    return r + "\"";
}

std::string describir(const ConfiguracionRegional& c) {
    return "with " + mostrar(c.separadorHora) + " " + mostrar(c.separadorDecimal) + " " + mostrar(c.designadorAM) +
           " " + mostrar(c.designadorPM) + (c.ceroInicialHoras ? " 0h" : "") + (c.reloj24Horas ? " 24h" : " 12h") +
           (c.designadorAntes ? " before" : "");
}

// The reader's contract: a time of day in [0, 1) made of whole milliseconds, or EConvertError
// with its message.
Fallo comprobarContrato(const std::string& texto) {
    try {
        const double hora = textoAHora(texto);
        if (!(hora >= 0 && hora < 1)) return mostrar(texto) + " reads as " + std::to_string(hora);
        const double ms = hora * static_cast<double>(kMsPorDia);
        if (static_cast<double>(std::llround(ms)) / static_cast<double>(kMsPorDia) != hora)
            return mostrar(texto) + " reads as no whole number of milliseconds";
    } catch (const EConvertError& e) {
        // what() ends at a NUL that the text may hold.
        const std::string mensaje = "'" + texto + "' no es una hora válida";
        if (e.what() != mensaje.substr(0, mensaje.find('\0'))) return "wrong message for the text " + mostrar(texto);
    }
    return std::nullopt;
}

std::string reemplazarDesignador(const std::string& texto, const ConfiguracionRegional& c, bool tarde,
                                 const std::string& nuevo) {
    const std::string& viejo = tarde ? c.designadorPM : c.designadorAM;
    if (c.designadorAntes) return nuevo + texto.substr(viejo.size());
    return texto.substr(0, texto.size() - viejo.size()) + nuevo;
}

// The time written and read back, in one of four variants.
Fallo comprobarIdaYVuelta(const ConfiguracionRegional& c, std::uint32_t msEntrada, std::int16_t dias,
                          std::uint8_t variante) {
    const std::int64_t ms = msEntrada % kMsPorDia;
    const double fraccion = static_cast<double>(ms) / static_cast<double>(kMsPorDia);
    const double valor = dias >= 0 ? dias + fraccion : dias - fraccion;
    const std::string escrito = horaATexto(valor);
    std::string texto = escrito;
    std::int64_t esperado = ms / 1000 * 1000;
    const bool tarde = ms >= kMsPorDia / 2;
    switch (variante % 4) {
        case 1:
            texto = "  " + escrito + " ";
            break;
        case 2:
            if (!c.reloj24Horas) texto = reemplazarDesignador(escrito, c, tarde, tarde ? "PM" : "AM");
            break;
        case 3: {
            char cifras[4] = {static_cast<char>('0' + ms % 1000 / 100), static_cast<char>('0' + ms % 100 / 10),
                              static_cast<char>('0' + ms % 10), '\0'};
            const std::string milesimas = c.separadorDecimal + cifras;
            if (c.reloj24Horas || c.designadorAntes) {
                texto = escrito + milesimas;
            } else {
                const std::size_t espacio = escrito.size() - (tarde ? c.designadorPM : c.designadorAM).size() - 1;
                texto = escrito.substr(0, espacio) + milesimas + escrito.substr(espacio);
            }
            esperado = ms;
            break;
        }
        default:
            break;
    }
    const double deseado = static_cast<double>(esperado) / static_cast<double>(kMsPorDia);
    try {
        const double leido = textoAHora(texto);
        if (leido != deseado)
            return mostrar(texto) + " (written for " + std::to_string(ms) + " ms) reads as " +
                   std::to_string(std::llround(leido * static_cast<double>(kMsPorDia))) + " ms " + describir(c);
    } catch (const EConvertError&) {
        return mostrar(texto) + " (written for " + std::to_string(ms) + " ms) does not read back " + describir(c);
    }
    return std::nullopt;
}

Fallo comprobar(std::string_view datos) {
    EntradaFuzz entrada(datos);
    const std::size_t eleccion = entrada.byte() | (static_cast<std::size_t>(entrada.byte()) << 8);
    ConfiguracionRegional c;
    const bool libre = eleccion == 0xFFFF;
    if (libre) {
        const std::uint8_t banderas = entrada.byte();
        c.ceroInicialHoras = banderas & 1;
        c.reloj24Horas = banderas & 2;
        c.designadorAntes = banderas & 4;
        c.separadorHora = entrada.campo();
        c.separadorDecimal = entrada.campo();
        c.designadorAM = entrada.campo();
        c.designadorPM = entrada.campo();
    } else {
        c = configuraciones()[eleccion % configuraciones().size()];
    }
    EntornoSimulado entorno;  // the settings go with the check
    entorno.regional = c;

    std::uint32_t ms = 0;
    for (int i = 0; i < 4; ++i) ms |= static_cast<std::uint32_t>(entrada.byte()) << (8 * i);
    const auto dias = static_cast<std::int16_t>(entrada.byte() | (entrada.byte() << 8));
    const std::uint8_t variante = entrada.byte();
    if (libre) {
        if (auto f = comprobarContrato(horaATexto(dias + static_cast<double>(ms % kMsPorDia) / kMsPorDia))) return f;
    } else if (auto f = comprobarIdaYVuelta(c, ms, dias, variante)) {
        return f;
    }
    return comprobarContrato(std::string(entrada.resto()));
}

}  // namespace

std::optional<std::string> comprobarHora(std::string_view datos) {
    try {
        return comprobar(datos);
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
}
