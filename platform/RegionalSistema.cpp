#include "RegionalSistema.h"

#include <QLocale>
#include <QString>
#include <vector>

namespace {

// One piece of a Qt date or time format: a run of one field letter ("dd", "MMM", "h", "AP")
// or literal text, quotes already taken off ("d 'de' MMMM" -> d, " de ", MMMM).
struct Pieza {
    bool campo = false;
    QChar letra;
    qsizetype longitud = 0;
    QString texto;
};

std::vector<Pieza> piezasDeFormato(const QString& formato, const QString& letrasCampo) {
    std::vector<Pieza> piezas;
    const auto anadirLiteral = [&piezas](const QString& texto) {
        if (piezas.empty() || piezas.back().campo) piezas.push_back(Pieza{});
        piezas.back().texto += texto;
    };
    qsizetype i = 0;
    while (i < formato.size()) {
        const QChar c = formato[i];
        if (c == u'\'') {
            // 'text' is literal; two quotes in a row stand for one quote, inside or outside.
            if (i + 1 < formato.size() && formato[i + 1] == u'\'') {
                anadirLiteral(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString texto;
            ++i;
            while (i < formato.size()) {
                if (formato[i] == u'\'') {
                    if (i + 1 < formato.size() && formato[i + 1] == u'\'') {
                        texto += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                texto += formato[i++];
            }
            anadirLiteral(texto);
            continue;
        }
        if (!letrasCampo.contains(c)) {
            anadirLiteral(QString(c));
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < formato.size() && formato[i + n] == c) ++n;
        i += n;
        // "AP" and "ap" are one field: the designator.
        if ((c == u'a' || c == u'A') && i < formato.size() && (formato[i] == u'p' || formato[i] == u'P')) ++i;
        piezas.push_back(Pieza{true, c, n, {}});
    }
    return piezas;
}

// The locale's text for a one-character setting, or `porDefecto` when it is longer.
std::string unCaracter(const QString& texto, const std::string& porDefecto) {
    return texto.toUcs4().size() == 1 ? texto.toStdString() : porDefecto;
}

// The literal text between the first two fields of a format, when there is exactly that.
QString textoEntreCampos(const std::vector<Pieza>& piezas, std::size_t desde) {
    if (desde + 2 < piezas.size() && !piezas[desde + 1].campo && piezas[desde + 2].campo)
        return piezas[desde + 1].texto;
    return {};
}

bool esLetraAscii(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Qt's short date format in the letters of our date text form. Qt's "M" is the month; ours
// are case-blind, so a letter that Qt writes as itself ("d 'de' MMMM") goes into quotes, and
// "/" stays the date separator only when the separator is "/" itself ("d.M/yy" keeps its
// slash as a slash).
void formatoFecha(const QString& formatoQt, ConfiguracionRegional& c) {
    const std::vector<Pieza> piezas = piezasDeFormato(formatoQt, QStringLiteral("dMy"));
    std::size_t primero = 0;
    while (primero < piezas.size() && !piezas[primero].campo) ++primero;
    c.separadorFecha = unCaracter(textoEntreCampos(piezas, primero), c.separadorFecha);
    const bool barraEsSeparador = c.separadorFecha == "/";

    QString formato;
    QString enComillas;
    const auto cerrarComillas = [&] {
        if (enComillas.isEmpty()) return;
        formato += u'"' + enComillas + u'"';
        enComillas.clear();
    };
    for (const Pieza& p : piezas) {
        if (p.campo) {
            cerrarComillas();
            formato += QString(p.longitud, p.letra == u'M' ? u'm' : p.letra);
            continue;
        }
        for (const QChar ch : p.texto) {
            if (ch == u'"') {
                cerrarComillas();
                formato += QStringLiteral("'\"'");
            } else if (esLetraAscii(ch) || ch == u'\'' || (ch == u'/' && !barraEsSeparador)) {
                enComillas += ch;
            } else {
                cerrarComillas();
                formato += ch;
            }
        }
    }
    cerrarComillas();
    c.formatoFechaCorta = formato.toStdString();
}

// Separator, clock, leading zero and designator position from Qt's short time format:
// "h:mm AP" (12-hour, designator after), "HH:mm" (24-hour, leading zero), "AP h:mm".
void formatoHora(const QString& formatoQt, const QLocale& locale, ConfiguracionRegional& c) {
    const std::vector<Pieza> piezas = piezasDeFormato(formatoQt, QStringLiteral("dMyhHmszaAt"));
    std::size_t hora = piezas.size();
    std::size_t designador = piezas.size();
    for (std::size_t i = 0; i < piezas.size(); ++i) {
        if (!piezas[i].campo) continue;
        const QChar l = piezas[i].letra;
        if ((l == u'h' || l == u'H') && hora == piezas.size()) hora = i;
        if ((l == u'a' || l == u'A') && designador == piezas.size()) designador = i;
    }

    QString am = locale.amText();
    QString pm = locale.pmText();
    if (designador < piezas.size()) {
        // Qt shows "AP" in capitals and "ap" in small letters.
        const bool mayusculas = piezas[designador].letra == u'A';
        am = mayusculas ? locale.toUpper(am) : locale.toLower(am);
        pm = mayusculas ? locale.toUpper(pm) : locale.toLower(pm);
    }
    c.designadorAM = am.toStdString();
    c.designadorPM = pm.toStdString();

    if (hora == piezas.size()) return;
    c.ceroInicialHoras = piezas[hora].longitud >= 2;
    c.reloj24Horas = piezas[hora].letra == u'H' || designador == piezas.size();
    c.designadorAntes = designador < hora;
    if (hora + 2 < piezas.size() && piezas[hora + 2].campo && piezas[hora + 2].letra == u'm')
        c.separadorHora = unCaracter(piezas[hora + 1].texto, c.separadorHora);
}

}  // namespace

ConfiguracionRegional configuracionDesdeLocale(const QLocale& locale) {
    ConfiguracionRegional c;
    c.separadorDecimal = unCaracter(locale.decimalPoint(), c.separadorDecimal);
    formatoFecha(locale.dateFormat(QLocale::ShortFormat), c);
    formatoHora(locale.timeFormat(QLocale::ShortFormat), locale, c);
    // The forms follow the desktop, the words the program's language: a date that names its
    // month or day ("18 dic 2026" under the C locale's "d MMM yyyy") is Spanish, as every
    // sentence around it is.
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    for (int i = 0; i < 7; ++i) {
        const int diaQt = i == 0 ? 7 : i;  // Qt counts from Monday (1) to Sunday (7)
        c.nombresDiaCortos[static_cast<std::size_t>(i)] = espanol.dayName(diaQt, QLocale::ShortFormat).toStdString();
        c.nombresDiaLargos[static_cast<std::size_t>(i)] = espanol.dayName(diaQt, QLocale::LongFormat).toStdString();
    }
    for (int i = 0; i < 12; ++i) {
        c.nombresMesCortos[static_cast<std::size_t>(i)] = espanol.monthName(i + 1, QLocale::ShortFormat).toStdString();
        c.nombresMesLargos[static_cast<std::size_t>(i)] = espanol.monthName(i + 1, QLocale::LongFormat).toStdString();
    }
    return c;
}

ConfiguracionRegional configuracionDelSistema() { return configuracionDesdeLocale(QLocale::system()); }
