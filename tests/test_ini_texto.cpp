// The INI engine on text in memory: reading a value, the text after a write, the names it
// refuses, and the character counting behind the 2,047-character cut.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "IniTexto.h"
#include "NombresSinCaja.h"
#include "ViasRapidas.h"

using namespace std::string_literals;

namespace {

// One read: the text, the section and key asked for, and the answer wanted. Three tests below
// share it. The text and names are std::string rather than char pointers so that a row can hold a
// NUL byte.
struct CasoLectura {
    const char* caso;
    std::string texto;
    std::string seccion;
    std::string clave;
    // No value means that the section or key was not found. An empty string means that the key is
    // there with nothing after its "=". Callers can tell the two apart, so a change must not merge
    // them.
    std::optional<std::string> esperado;
};

TEST(IniTextoLeer, TablaDeCasos) {
    // Rows pin one rule apiece, and some work in pairs. With two sections [Web] and [web], A gives
    // "1" and B gives nothing although the second one has it: the search ends with the first
    // section of that name. The NUL row needs the s suffix, because a plain literal would turn
    // into a std::string that stops at the NUL.
    const CasoLectura casos[] = {
        {"plain key", "[Web]\nActivo=S\n", "Web", "Activo", "S"},
        {"section in other case", "[Web]\nActivo=S\n", "wEB", "Activo", "S"},
        {"key in other case", "[Web]\nActivo=S\n", "Web", "ACTIVO", "S"},
        {"missing section", "[Web]\nActivo=S\n", "Otro", "Activo", std::nullopt},
        {"missing key", "[Web]\nActivo=S\n", "Web", "Minutos", std::nullopt},
        {"empty text", "", "Web", "Activo", std::nullopt},
        {"empty value", "[Web]\nActivo=\n", "Web", "Activo", ""},
        {"blanks around key, = and value", "[Web]\n \tActivo \t=\t S x \t\n", "Web", "Activo", "S x"},
        {"blanks inside the brackets and before", "  [ \tWeb\t ]  \nActivo=S\n", "Web", "Activo", "S"},
        {"blanks around the arguments", "[Web]\nActivo=S\n", "  Web ", " Activo  ", "S"},
        {"comment line", "[Web]\n  ;Activo=S\n", "Web", "Activo", std::nullopt},
        {"comment line then the key", "[Web]\n;Activo=S\nActivo=N\n", "Web", "Activo", "N"},
        {"# begins an ordinary key", "[Web]\n#Activo=S\n", "Web", "#Activo", "S"},
        {"; and # inside a value", "[Web]\nNota=a;b # c\n", "Web", "Nota", "a;b # c"},
        {"= inside a value", "[Web]\nNota=b=c\n", "Web", "Nota", "b=c"},
        {"line without =", "[Web]\nActivo\nActivo=S", "Web", "Activo", "S"},
        {"text before the first header", "Activo=S\n[Web]\n", "Web", "Activo", std::nullopt},
        {"first section of a name", "[Web]\nA=1\n[web]\nA=2\nB=3\n", "WEB", "A", "1"},
        {"later same-name section never searched", "[Web]\nA=1\n[web]\nA=2\nB=3\n", "Web", "B", std::nullopt},
        {"first key of a name", "[Web]\nA=1\na=2\n", "Web", "A", "1"},
        {"key of the next section", "[Web]\n[Otro]\nA=1\n", "Web", "A", std::nullopt},
        {"indented header ends the section", "[Web]\n  [Otro]\nA=1\n", "Web", "A", std::nullopt},
        {"[ inside a value is no header", "[Web]\nA=[Otro]\nB=2\n", "Web", "B", "2"},
        {"[ inside a value opens no section", "[Web]\nA=[Otro]\nB=2\n", "Otro", "B", std::nullopt},
        {"name runs to the last ]", "[a]b]\nA=1\n", "a]b", "A", "1"},
        {"name is not cut at the first ]", "[a]b]\nA=1\n", "a", "A", std::nullopt},
        {"text after the ]", "[Web];nota\nA=1\n", "Web", "A", "1"},
        {"header without ]", "[ab \nA=1\n", "ab", "A", "1"},
        {"CRLF", "[Web]\r\nA=1\r\nB=2\r\n", "Web", "B", "2"},
        {"lone CR", "[Web]\rA=1\rB=2", "Web", "B", "2"},
        {"mixed line ends", "[X]\r\n[Web]\rA=1\nB=2\r\n", "Web", "B", "2"},
        {"NUL inside a value", "[Web]\nA=a\0b\n"s, "Web", "A", "a\0b"s},
        {"a text that is not UTF-8 reads as Windows-1252", "[\xF1u]\nA=\xE9\n", "ñu", "A", "é"},
        {"letters beyond ASCII in other case", "[Diseño Año]\nA=1\n", "DISEÑO AÑO", "A", "1"},
        {"an argument that is not UTF-8 names nothing", "[\xF1]\nA=1\n", "\xF1", "A", std::nullopt},
        {"byte-order mark before the first header", "\xEF\xBB\xBF[Web]\nA=1\n", "Web", "A", "1"},
        {"byte-order mark and blanks before the first header", "\xEF\xBB\xBF  [Web]\nA=1\n", "Web", "A", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The optional is compared whole, so a row that expects nothing fails on an empty string,
        // and the other way round.
        EXPECT_EQ(leerValorIni(c.texto, c.seccion, c.clave), c.esperado);
    }
}

TEST(IniTextoLeer, UnParDeComillasSoloSiAmbosExtremosCoinciden) {
    // Outer blanks go first, then one pair of equal quotes at the two ends. So ' x ' keeps its
    // inner blanks, ''x'' loses one layer and becomes 'x', and "a" y "b" loses its outermost marks
    // although they belong to different words. A lone quote stays, since one character cannot
    // serve as both ends.
    const std::pair<std::string, std::string> casos[] = {
        {"\"x y\"", "x y"},         {"'x y'", "x y"},     {"  \"x\"  ", "x"},     {"' x '", " x "},
        {"\"x'", "\"x'"},           {"\"", "\""},         {"\"\"", ""},           {"''x''", "'x'"},
        {"\"a\" y \"b\"", "a\" y \"b"}, {"x\"y\"", "x\"y\""}, {"\"x\" ;nota", "\"x\" ;nota"},
    };
    for (const auto& [valor, esperado] : casos) {
        SCOPED_TRACE(valor);
        EXPECT_EQ(leerValorIni("[W]\nA=" + valor + "\n", "W", "A"), esperado);
    }
}

// The limit counts characters, not bytes. 2,046 letters plus "ñ" are 2,047 characters in 2,048
// bytes and must come back entire; a cut by bytes would leave half of the "ñ". With "€" the same
// text takes 2,049 bytes.
TEST(IniTextoLeer, CortaA2047CaracteresSinPartirNinguno) {
    const std::string a2046(2046, 'a');
    const std::string enie = "ñ";  // two bytes
    std::string enies2047;
    std::string ies2047;  // Windows-1252's 0xFF
    // Both strings end up with 2,047 characters in 4,094 bytes. The second is what 2,047 bytes
    // 0xFF turn into once they are read as Windows-1252 and handed back as UTF-8.
    for (int i = 0; i < 2047; ++i) {
        enies2047 += enie;
        ies2047 += "ÿ";
    }
    const std::pair<std::string, std::string> casos[] = {
        {std::string(3000, 'a'), std::string(2047, 'a')},
        {std::string(2047, 'a'), std::string(2047, 'a')},
        {a2046 + enie + "b", a2046 + enie},
        {a2046 + "€" + "b", a2046 + "€"},
        {enies2047 + "x", enies2047},
        {"\"" + std::string(2047, 'a') + "\"", std::string(2047, 'a')},  // quotes go before the cut
        {std::string(3000, '\xFF'), ies2047},                             // not UTF-8: a byte a character
    };
    for (const auto& [valor, esperado] : casos) {
        // The size stands in for the value in the trace, as the values run to thousands of bytes.
        SCOPED_TRACE(valor.size());
        const auto leido = leerValorIni("[W]\nA=" + valor + "\n", "W", "A");
        // Must stop the test when nothing was read: the next two lines dereference the optional,
        // which is undefined when it is empty.
        ASSERT_TRUE(leido);
        EXPECT_EQ(leido->size(), esperado.size());
        EXPECT_EQ(*leido, esperado);
    }
}

// Headers are looked for from their "[" and most are turned down by their name's bytes alone: a
// header found after filler of any length, the headers before it turned down however their
// names resemble it.
TEST(IniTextoLeer, CabeceraEnCualquierSitio) {
    // None of these equals "Programa 999" once case and outer blanks are set aside: they are
    // shorter, longer, differ in one digit or hold an inner blank. Adding a name here that does
    // match would give the searches below a section without A and break them.
    const std::string parecidas = "[Programa 9]\n[Programa 990]\n[Programa 998]\n[programa 99]\n[Programa 9999]\n[ Programa 99 9]\n";
    // Filler of 0 to 199 bytes moves the header through 200 consecutive offsets, so a search that
    // handles several bytes at a time meets it at many different positions within its step.
    for (std::size_t relleno = 0; relleno < 200; ++relleno) {
        SCOPED_TRACE(relleno);
        // Builds exactly relleno bytes that end in a line end, so that what follows starts a line:
        // for 5 it is ";", three "x" and "\n". Lengths 0 and 1 are handled apart because relleno -
        // 2 is unsigned and would wrap to a huge count.
        const std::string antes = relleno == 0 ? "" : relleno == 1 ? "\n" : ";" + std::string(relleno - 2, 'x') + "\n";
        EXPECT_EQ(leerValorIni(antes + "[Programa 999]\nA=1", "Programa 999", "A"), "1");
        EXPECT_EQ(leerValorIni(antes + parecidas + "[PROGRAMA 999]\r\nA=2\r\n", "Programa 999", "A"), "2");
        EXPECT_EQ(leerValorIni(antes + parecidas + "  [\tprograma 999 ]\nA=3\n", "Programa 999", "A"), "3");
        // The right name in brackets does not count here, because an "x" comes before the "[": a
        // header may have nothing but blanks ahead of it on its line.
        EXPECT_EQ(leerValorIni(antes + parecidas + "x[Programa 999]\nA=4\n", "Programa 999", "A"), std::nullopt);
        EXPECT_EQ(leerValorIni(antes + parecidas, "Programa 999", "A"), std::nullopt);
        // The text ends one character short of the name asked for, with no "]" and no line end.
        // The header's name is then "Programa 99", and the comparison has to stop where the text
        // stops.
        EXPECT_EQ(leerValorIni(antes + "[Programa 99", "Programa 999", "A"), std::nullopt);
    }
}

// A name beyond ASCII can match an ASCII one only through the long s and the Kelvin sign, which
// fold to "s" and "k" and are longer than them in UTF-8.
TEST(IniTextoLeer, LaSLargaYElSignoKelvinSonSyK) {
    const CasoLectura casos[] = {
        {"Kelvin sign", "[Programa 9]\n[\u212Aey]\nA=1\n", "key", "A", "1"},
        {"long s", "[\u017Feñal]\nA=1\n", "SEÑAL", "A", "1"},
        // The sign shifts the letters after it: they must not be taken for other letters.
        {"Kelvin sign before ASCII letters", "[Programa 9]\n[\u212Aabc]\nA=1\n", "kabc", "A", "1"},
        {"long s before ASCII letters", "[xabc]\n[\u017Fabc]\nA=1\n", "SABC", "A", "1"},
        {"in a key", "[Web]\n\u212Ae\u017F=1\n", "Web", "KES", "1"},
        // The header line is UTF-8 whatever the other lines are.
        {"beside a Windows-1252 line", "[\u212Aey]\nA=1\nB=\xE9\n", "key", "A", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(leerValorIni(c.texto, c.seccion, c.clave), c.esperado);
    }
}

// One write: the whole text before and after it. The comparison is byte for byte, so a row also
// proves that the other lines, their line ends and their spelling stay as they were.
struct CasoEscritura {
    const char* caso;
    std::string antes;
    std::string seccion;
    std::string clave;
    std::string valor;
    std::string despues;
};

TEST(IniTextoEscribir, TablaDeCasos) {
    // A new key goes after the section's last key line, ahead of trailing comments and empty
    // lines, or right after the header if there is none. New lines take the line end that the text
    // uses first, "\n" if it has none: "[Web]\nA=1\r\n" gets "\n", while "[Web]\r\nA=1\r" gets
    // "\r\n" and its lone CR stays. A replaced line keeps the key's spelling and its line end but
    // loses the indent and the blanks around "=".
    const CasoEscritura casos[] = {
        {"new file", "", "Web", "Activo", "S", "[Web]\nActivo=S\n"},
        {"empty value keeps key=", "", "Web", "Activo", "", "[Web]\nActivo=\n"},
        {"blanks around the arguments", "", "  Web ", " B ", "2", "[Web]\nB=2\n"},
        {"new key after the last key line",
         "[Web]\nA=1\n; nota\n\n[Otro]\nA=2\n", "Web", "B", "2",
         "[Web]\nA=1\nB=2\n; nota\n\n[Otro]\nA=2\n"},
        {"new key right after a header without keys", "[Web]\n\n[Otro]\n", "Web", "B", "2", "[Web]\nB=2\n\n[Otro]\n"},
        {"commented key is no key", "[Web]\n;A=1\n", "Web", "A", "2", "[Web]\nA=2\n;A=1\n"},
        {"replace keeps the place and the key's spelling",
         "[Web]\n  aCTIVO = S \nMinutos=5\n", "Web", "Activo", "N", "[Web]\naCTIVO=N\nMinutos=5\n"},
        {"write through other case keeps the header", "[Web]\nA=1\n", "WEB", "A", "2", "[Web]\nA=2\n"},
        {"value written as given", "[Web]\nA=1\n", "Web", "A", " 'x' ;y ", "[Web]\nA= 'x' ;y \n"},
        {"new section at the end", "[Web]\nA=1\n", "Otro", "A", "2", "[Web]\nA=1\n[Otro]\nA=2\n"},
        {"new section after a missing final line end", "[Web]\nA=1", "Otro", "A", "2", "[Web]\nA=1\n[Otro]\nA=2\n"},
        {"new key after a last line without line end", "[Web]\nA=1", "Web", "B", "2", "[Web]\nA=1\nB=2\n"},
        {"new key after a header without line end", "[Web]", "Web", "B", "2", "[Web]\nB=2\n"},
        {"first section of a name", "[Web]\nA=1\n[web]\nB=1\n", "Web", "B", "2", "[Web]\nA=1\nB=2\n[web]\nB=1\n"},
        {"first key of a name", "[Web]\nA=1\na=1\n", "Web", "A", "2", "[Web]\nA=2\na=1\n"},
        {"CRLF file gets CRLF lines", "[Web]\r\nA=1\r\n", "Otro", "A", "2", "[Web]\r\nA=1\r\n[Otro]\r\nA=2\r\n"},
        {"CRLF new key", "[Web]\r\nA=1\r\n[X]\r\n", "Web", "B", "2", "[Web]\r\nA=1\r\nB=2\r\n[X]\r\n"},
        {"CRLF replace keeps the line end", "[Web]\r\nA=1\r\nB=1", "Web", "A", "9", "[Web]\r\nA=9\r\nB=1"},
        {"first line decides the line end", "[Web]\nA=1\r\n", "Otro", "A", "2", "[Web]\nA=1\r\n[Otro]\nA=2\n"},
        {"lone CR file gets lone CR lines", "[Web]\rA=1\r", "Web", "B", "2", "[Web]\rA=1\rB=2\r"},
        {"lone CR new section", "[Web]\rA=1", "Otro", "A", "2", "[Web]\rA=1\r[Otro]\rA=2\r"},
        {"a CR then an LF is CRLF", "[Web]\r\nA=1\r", "Web", "B", "2", "[Web]\r\nA=1\rB=2\r\n"},
        {"bytes and text before the first header kept",
         "\xFF\xFE basura\n[Web]\nA=\xE9\n", "Web", "B", "x", "\xFF\xFE basura\n[Web]\nA=\xE9\nB=x\n"},
        {"name holding ]", "[a]b]\nA=1\n", "a]b", "A", "2", "[a]b]\nA=2\n"},
        {"[ inside a value", "[Web]\nA=[Otro]\n", "Otro", "A", "2", "[Web]\nA=[Otro]\n[Otro]\nA=2\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[Web]\r\nA=1\r\n", "web", "B", "2",
         "\xEF\xBB\xBF[Web]\r\nA=1\r\nB=2\r\n"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "Web", "A", "1", "\xEF\xBB\xBF[Web]\nA=1\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(escribirValorIni(c.antes, c.seccion, c.clave, c.valor), c.despues);
    }
}

// Chains the writes, each taking the text the previous one left, so that damage done by one shows
// in those that follow or in the final comparison.
TEST(IniTextoEscribir, LoEscritoSeLeeIgualYNadaMasCambia) {
    // The CRLF after [Diseño] is deliberate: the first line end is "\n", so new lines get that,
    // and the odd CRLF must still be there at the end.
    std::string texto = "; settings\n[Web]\nActivo=S\n\n[Diseño]\r\nMinutos=5\n";
    // "diseño" and "DISEÑO" must both reach the existing section instead of adding two more. No
    // value here has outer blanks or quotes: those are written as given but taken off when read,
    // so the read-back check would fail for them.
    const struct {
        std::string seccion, clave, valor;
    } escrituras[] = {
        {"Web", "Minutos", "12"}, {"diseño", "Activo", "N"}, {"Otro]x", "Precio Hora", "1.5"},
        {"Web", "Activo", ""},     {"Nuevo", "Hora fin", "3:04:05 pm"}, {"DISEÑO", "Minutos", "7"},
    };
    for (const auto& e : escrituras) {
        SCOPED_TRACE(e.seccion + "/" + e.clave);
        texto = escribirValorIni(texto, e.seccion, e.clave, e.valor);
        EXPECT_EQ(leerValorIni(texto, e.seccion, e.clave), e.valor);
        // Writing it again changes nothing.
        EXPECT_EQ(escribirValorIni(texto, e.seccion, e.clave, e.valor), texto);
    }
    // Shows the order that the writes leave: Minutos=12 follows Activo and precedes the empty
    // line, Minutos=7 is changed where it stood, Activo=N comes after it, and the two new sections
    // are at the end in the order they were written.
    EXPECT_EQ(texto,
              "; settings\n[Web]\nActivo=\nMinutos=12\n\n[Diseño]\r\nMinutos=7\nActivo=N\n"
              "[Otro]x]\nPrecio Hora=1.5\n[Nuevo]\nHora fin=3:04:05 pm\n");
}

TEST(IniTextoEscribir, RechazaLoQueCorromperiaElArchivo) {
    // A line break is refused because it would end the line early: the value "1\n[Otro]\nActivo=S"
    // would add a section and a key of its own. The message depends on which of the three
    // arguments is at fault.
    const struct {
        std::string seccion, clave, valor;
        const char* motivo;
    } casos[] = {
        {"a\nb", "A", "1", "Un nombre de sección no puede contener saltos de línea ni el carácter NUL"},
        {"a\rb", "A", "1", "Un nombre de sección no puede contener saltos de línea ni el carácter NUL"},
        {"a\0b"s, "A", "1", "Un nombre de sección no puede contener saltos de línea ni el carácter NUL"},
        {"Web", "A\n[Otro]", "1", "Una clave no puede contener saltos de línea ni el carácter NUL"},
        {"Web", "A\0"s, "1", "Una clave no puede contener saltos de línea ni el carácter NUL"},
        {"Web", "A", "1\n[Otro]\nActivo=S", "Un valor no puede contener saltos de línea"},
        {"Web", "A", "1\r", "Un valor no puede contener saltos de línea"},
        // Bytes that are not UTF-8 would make a UTF-8 file read as Windows-1252.
        {"Dise\xF1o", "A", "1", "Un nombre de sección debe ser texto UTF-8"},
        {"Web", "A\xC3", "1", "Una clave debe ser texto UTF-8"},
        {"Web", "A", "caf\xE9", "Un valor debe ser texto UTF-8"},
        {"Web", "A", "\xED\xA0\x80", "Un valor debe ser texto UTF-8"},  // a surrogate
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        // Asking beforehand and trying the write must give the same message, so a caller may use
        // either. The text passed to the write below is valid, which leaves the arguments as the
        // reason for the exception.
        EXPECT_EQ(motivoRechazoIni(c.seccion, c.clave, c.valor), c.motivo);
        try {
            escribirValorIni("[Web]\nA=0\n", c.seccion, c.clave, c.valor);
            // Reached when the write went through. Without it, a row that is wrongly accepted
            // would pass unnoticed, as the checks sit in the catch block.
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            // Both sides are char pointers, so the contents need EXPECT_STREQ; EXPECT_EQ would
            // compare addresses.
            EXPECT_STREQ(e.what(), c.motivo);
        }
    }
    // The other side of the rule: a tab, "]" and ";" are fine in a section name, a blank in a key,
    // and a NUL or another control character in a value. NUL is refused in names but not in
    // values.
    EXPECT_EQ(motivoRechazoIni("Web\t]x;y", "Hora fin", "a\0b\x1A"s), std::nullopt);
}

TEST(IniTextoNombres, MismoNombreSinMirarLaCaja) {
    // Names that are valid UTF-8 fold beyond ASCII too, so "Diseño" equals "DISEÑO", but accents
    // count: "a" is not "á". In names that are not UTF-8 just the ASCII letters fold: \xF1 and
    // \xD1 differ, though Windows-1252 has them as ñ and Ñ, while \xF1x equals \xF1X.
    const struct {
        std::string a, b;
        bool igual;
    } casos[] = {
        {"Web", "web", true},        {"Web", "Webs", false},       {"Web", "Wek", false},
        {"", "", true},              {"Diseño", "DISEÑO", true},   {"ñandú", "ÑANDÚ", true},
        {"k", "\u212A", true},       {"a", "á", false},            {"Añ", "Añb", false},
        {"\xF1", "\xD1", false},     {"\xF1", "\xF1", true},       {"\xF1x", "\xF1X", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(mismoNombreIni(c.a, c.b), c.igual);
        // Asked both ways round because the two names may differ in length and in kind, as "k" and
        // the Kelvin sign do, and the order of the arguments must not matter.
        EXPECT_EQ(mismoNombreIni(c.b, c.a), c.igual);
    }
}

TEST(IniTextoCaracteres, CuentaYCortaPorCaracteres) {
    // "€𝄞x" is 3 + 4 + 1 bytes but three characters, so its first two take seven bytes. A byte
    // that belongs to no valid sequence counts as one character, which lets any text be counted
    // and cut. A text with two characters or fewer comes back whole.
    const struct {
        std::string texto;
        std::size_t caracteres;
        std::string primerosDos;
    } casos[] = {
        {"", 0, ""},
        {"abc", 3, "ab"},
        {"ñañ", 3, "ña"},
        {"€𝄞x", 3, "€𝄞"},
        {"\xFF\xFE\xFD", 3, "\xFF\xFE"},           // stray bytes: one character each
        {"\xC3\xA9\xC3", 2, "\xC3\xA9\xC3"},       // a sequence cut short at the end
        {"\xE0\x80\x80", 3, "\xE0\x80"},           // overlong form: three stray bytes
        {"\xED\xA0\x80", 3, "\xED\xA0"},           // surrogate: three stray bytes
        {"\x80" "a", 2, "\x80" "a"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(contarCaracteres(c.texto), c.caracteres);
        EXPECT_EQ(primerosCaracteres(c.texto, 2), c.primerosDos);
    }
}

// Files made on Windows: a text that is not UTF-8 is in Windows-1252.

std::string fixture(const char* nombre) {
    // Binary mode keeps CR, LF and the other bytes as they are in the file on every platform. The
    // macro has to be a string literal, since it is joined to "/" at compile time. A file that
    // does not open gives an empty string, not an exception.
    std::ifstream entrada(std::string(VELORA_FIXTURES "/") + nombre, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// What a write puts new text into: Windows-1252 when every line beyond ASCII is in it, UTF-8
// otherwise.
TEST(IniTextoCodificacion, LoNuevoVaEnLaCodificacionDeLasLineasQueHay) {
    const std::string largo(300, 'a');
    // The judgement goes line by line. The 300 letters, "ñ", 300 letters and \xE9 are a single
    // line that is not valid UTF-8, so the text counts as Windows-1252. "[Diseño]" and the note
    // with \xE9 are two lines, one of them valid UTF-8 beyond ASCII, and that one settles it for
    // UTF-8.
    const std::pair<std::string, CodificacionIni> casos[] = {
        {"", CodificacionIni::utf8},
        {"[Web]\r\nActivo=S\r\n", CodificacionIni::utf8},
        {"[Diseño]\nNota=€ 𝄞\n", CodificacionIni::utf8},
        {"[Dise\xF1o]\n", CodificacionIni::windows1252},
        {largo + "\xF1" + largo, CodificacionIni::windows1252},
        {largo + "ñ" + largo + "\xE9", CodificacionIni::windows1252},
        {largo + "\xC3", CodificacionIni::windows1252},            // a sequence cut short at the end
        {"\xC0\xAF", CodificacionIni::windows1252},                // overlong form
        {"\xED\xA0\x80", CodificacionIni::windows1252},            // surrogate
        {"\xF4\x90\x80\x80", CodificacionIni::windows1252},        // beyond U+10FFFF
        {"\xEF\xBB\xBF[Dise\xF1o]\n", CodificacionIni::utf8},        // the byte-order mark decides
        {"[Diseño]\n; nota caf\xE9\n", CodificacionIni::utf8},        // lines of both kinds
        {"[Dise\xF1o]\r\nA=1\r\n[Web]\r\nNota=caf\xE9\r\n", CodificacionIni::windows1252},
        {fixture("utf8_linea_1252.ini"), CodificacionIni::utf8},
        {fixture("windows1252.ini"), CodificacionIni::windows1252},
        {fixture("utf8_bom.ini"), CodificacionIni::utf8},
        {fixture("crlf.ini"), CodificacionIni::utf8},
    };
    for (const auto& [texto, esperada] : casos) {
        // PrintToString escapes the bytes that cannot be printed, so that the trace stays readable
        // for texts that are not UTF-8.
        SCOPED_TRACE(testing::PrintToString(texto));
        EXPECT_EQ(codificacionIni(texto), esperada);
        // In a text of one line without the mark, judging the line and judging the text are the
        // same thing, so the two functions must agree. With several lines they may differ: one bad
        // line makes the whole text invalid UTF-8, yet the answer can still be UTF-8.
        if (!texto.starts_with(kMarcaUtf8) && texto.find('\n') == std::string::npos) {
            EXPECT_EQ(esUtf8Valido(texto), esperada == CodificacionIni::utf8);
        }
    }
}

// UTF-16 of a text in the first 256 characters (given in Latin-1), little- or big-endian.
std::string utf16(std::string_view latin1, bool bigEndian) {
    std::string salida;
    // Latin-1 codes equal the Unicode code points, so the high byte of each unit is zero: "W",
    // 0x57, becomes 57 00 in little-endian and 00 57 in big-endian. No byte-order mark is added;
    // cases that want one put it in front.
    for (const char c : latin1) {
        salida.push_back(bigEndian ? '\0' : c);
        salida.push_back(bigEndian ? c : '\0');
    }
    return salida;
}

TEST(IniTextoCodificacion, Utf16SeReconoceSinTomarPorElOtroTextoAlguno) {
    const std::string ini = "[Web]\r\nActivo=N\r\nPrecio Hora=10\r\n";
    // "[漢字]" and "=" in UTF-16LE: most of its code units have no NUL byte.
    const std::string hanLe = "[\0""\x22\x6F\x57\x5B\x22\x6F\x57\x5B\x22\x6F\x57\x5B]\0=\0"s;
    // Used on both sides: as part of a long UTF-16 text, which must be recognised, and as 2,000
    // plain bytes ahead of a UTF-16 stretch, which must not make the whole text UTF-16.
    const std::string largo(2000, 'a');
    // Neither sign is enough by itself. FF FE followed by ordinary single-byte text is not UTF-16,
    // and 4,096 NULs are not either, with or without a plain text after them. UTF-16 without a
    // mark must still be found, in both byte orders.
    const std::pair<std::string, bool> casos[] = {
        {"\xFF\xFE" + utf16(ini, false), true},
        {"\xFE\xFF" + utf16(ini, true), true},
        {utf16(ini, false), true},
        {utf16(ini, true), true},
        {utf16("[Dise\xF1o]\n", false), true},
        {"\xFF\xFE", true},                    // an empty file as a Windows editor saves it
        {"\xFF\xFE" + hanLe, true},
        {utf16(ini + largo, false), true},     // told from its start
        {"", false},
        {ini, false},
        {"\xFF\xFE basura\n[Web]\nA=\xE9\n", false},  // Windows-1252 that begins with "ÿþ"
        {"\xFE\xFF\xFE\xFF[Web]\n", false},
        {"\xEF\xBB\xBF[Web]\n", false},
        {"[\0", false},
        {std::string(4096, '\0'), false},     // NULs alone, as a crash may leave a file
        {std::string(4096, '\0') + ini, false},
        {largo + utf16(ini, false), false},    // a stray stretch far from the start
        {fixture("lf.ini"), false},
        {fixture("windows1252.ini"), false},
        {fixture("utf8_bom.ini"), false},
        {fixture("utf8_linea_1252.ini"), false},
    };
    for (const auto& [texto, esperado] : casos) {
        // The first 64 bytes are enough to tell the cases apart, some of which run to thousands of
        // bytes.
        SCOPED_TRACE(testing::PrintToString(texto.substr(0, 64)));
        EXPECT_EQ(esUtf16(texto), esperado);
    }
}

TEST(IniTextoCodificacion, LaPaginaDeCodigosWindows1252) {
    // 0x80 to 0x9F is where Windows-1252 departs from Latin-1: 0x80 is "€", not U+0080. The five
    // bytes without a character of their own, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, map to the control
    // code of the same number, so they too can go out and back.
    const std::pair<unsigned char, std::string> bytes[] = {
        {0x41, "A"},      {0x80, "€"},      {0x81, "\u0081"}, {0x8A, "Š"},      {0x8D, "\u008D"},
        {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x93, "“"},      {0x99, "™"},      {0x9D, "\u009D"},
        {0x9F, "Ÿ"},      {0xA0, "\u00A0"}, {0xC9, "É"},      {0xF1, "ñ"},      {0xFF, "ÿ"},
    };
    for (const auto& [byte, utf8] : bytes) {
        SCOPED_TRACE(static_cast<int>(byte));
        const std::string uno(1, static_cast<char>(byte));
        EXPECT_EQ(windows1252AUtf8(uno), utf8);
        EXPECT_EQ(utf8AWindows1252(utf8), uno);
    }
    // All 256 bytes at once: the result must be valid UTF-8 and turn back into the same bytes.
    // This shows that no byte is lost and that no two of them share a character.
    std::string todos;
    for (int b = 0; b < 256; ++b) todos.push_back(static_cast<char>(b));
    EXPECT_TRUE(esUtf8Valido(windows1252AUtf8(todos)));
    EXPECT_EQ(utf8AWindows1252(windows1252AUtf8(todos)), todos);
    // U+0080 and U+009F have no byte, because 0x80 and 0x9F stand for "€" and "Ÿ". One missing
    // character fails the whole text, as "ok Ω" shows, with no partial result. Input that is not
    // UTF-8 gives nothing either.
    for (const std::string sin : {"Ω", "\u0080", "\u009F", "→", "𝄞", "ok Ω", "\xC3", "\xE9"}) {
        SCOPED_TRACE(sin);
        EXPECT_EQ(utf8AWindows1252(sin), std::nullopt);
    }
}

TEST(IniTextoWindows1252, NombresYValoresSeLeenPorLaPaginaDeCodigos) {
    const std::string texto = fixture("windows1252.ini");
    // Arguments and results are UTF-8 even when the file is not. "Diseño" finds the header spelled
    // Dise\xF1o, whereas passing those very bytes finds nothing. A name with "Ω", which the code
    // page lacks, is simply not found; reading reports no error for it.
    const CasoLectura casos[] = {
        {"name beyond ASCII", texto, "Diseño", "Activo", "S"},
        {"in other case", texto, "DISEÑO", "Nota", "Café € 5 “ok”"},
        {"ASCII name", texto, "web", "Activo", "N"},
        {"letters of the code page in other case", texto, "AÑO éxito", "Activo", ""},
        {"the file's own bytes are no UTF-8 name", texto, "Dise\xF1o", "Activo", std::nullopt},
        {"a name the code page lacks", texto, "Diseño Ω", "Activo", std::nullopt},
        {"key beyond ASCII", "[Web]\r\nA\xF1o=1999\r\n", "web", "AÑO", "1999"},
        {"quotes", "[Web]\nNota=\"\xAB\xE9\xBB\"\n", "Web", "Nota", "«é»"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(leerValorIni(c.texto, c.seccion, c.clave), c.esperado);
    }
    // 2,047 characters are 2,047 bytes here.
    std::string es2047;
    for (int i = 0; i < 2047; ++i) es2047 += "é";
    EXPECT_EQ(leerValorIni("[W]\nA=" + std::string(3000, '\xE9') + "\n", "W", "A"), es2047);
}

TEST(IniTextoWindows1252, LoEscritoVaEnLaPaginaDeCodigosYNadaMasCambia) {
    const std::string original = fixture("windows1252.ini");
    // The lines as they stand in the file, in its own bytes: \x80 is "€", \x93 and \x94 are the
    // curly quotes. The expected texts are made by replacing these, so they must match the fixture
    // exactly.
    const std::string nota = "Nota=Caf\xE9 \x80 5 \x93ok\x94\r\n";
    const std::string web = "[Web]\r\nActivo=N\r\n";
    // Checked first because cambiado relies on it: if find returned npos, replace would throw and
    // hide the real cause, a fixture that no longer holds these lines.
    ASSERT_NE(original.find(nota), std::string::npos);
    ASSERT_NE(original.find(web), std::string::npos);
    // Makes the expected text from a copy of the file with one stretch changed, so that the
    // comparison covers every other byte of the file as well.
    const auto cambiado = [&](const std::string& viejo, const std::string& nuevo) {
        std::string t = original;
        t.replace(t.find(viejo), viejo.size(), nuevo);
        return t;
    };
    // "Se\xF1" and "al" are separate literals because a \x escape takes all the hex digits that
    // follow, and the "a" would become part of it. The new-section row expects the text appended
    // directly to the original, so the fixture has to end with a line end.
    const CasoEscritura casos[] = {
        {"value replaced", original, "diseño", "Nota", "Año 2€ “sí”", cambiado(nota, "Nota=A\xF1o 2\x80 \x93s\xED\x94\r\n")},
        {"new key beyond ASCII", original, "WEB", "Señal", "Sí", cambiado(web, web + "Se\xF1" "al=S\xED\r\n")},
        {"new section", original, "Café", "Activo", "S", original + "[Caf\xE9]\r\nActivo=S\r\n"},
        {"ASCII written as it is", original, "Web", "Activo", "S", cambiado(web, "[Web]\r\nActivo=S\r\n")},
        {"ASCII into a text without line ends", "[Dise\xF1o]", "Diseño", "Activo", "S", "[Dise\xF1o]\nActivo=S\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const std::string despues = escribirValorIni(c.antes, c.seccion, c.clave, c.valor);
        EXPECT_EQ(despues, c.despues);
        EXPECT_EQ(leerValorIni(despues, c.seccion, c.clave), c.valor);
        // The encoding must hold after the write, or the next write would put UTF-8 bytes among
        // Windows-1252 ones.
        EXPECT_EQ(codificacionIni(despues), CodificacionIni::windows1252);
    }
}

TEST(IniTextoWindows1252, LoQueLaPaginaDeCodigosNoTieneSeRechazaSinMezclar) {
    const std::string original = fixture("windows1252.ini");
    // The message names the first character that does not fit and the text it came from. Long
    // texts are cut for display: 70 "x" and "𝄞" are 71 characters, of which 60 are quoted,
    // followed by "…". The character is still named although it lies past the cut.
    const struct {
        std::string seccion, clave, valor, motivo;
    } casos[] = {
        {"Ωmega", "Activo", "S", "Windows-1252, la codificación del archivo, no tiene el carácter «Ω» de «Ωmega»"},
        {"Diseño", "Ω", "S", "Windows-1252, la codificación del archivo, no tiene el carácter «Ω» de «Ω»"},
        {"Web", "Nota", "de A → B", "Windows-1252, la codificación del archivo, no tiene el carácter «→» de «de A → B»"},
        {"Web", "Nota", std::string(70, 'x') + "𝄞",
         "Windows-1252, la codificación del archivo, no tiene el carácter «𝄞» de «" + std::string(60, 'x') + "…»"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        try {
            escribirValorIni(original, c.seccion, c.clave, c.valor);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.motivo);
        }
        // A UTF-8 text takes them, and stays UTF-8.
        const std::string utf8 = escribirValorIni(fixture("crlf.ini"), c.seccion, c.clave, c.valor);
        // The same three arguments are accepted here, so the refusal above comes from the file's
        // encoding and not from the names or the value.
        EXPECT_EQ(codificacionIni(utf8), CodificacionIni::utf8);
        EXPECT_EQ(leerValorIni(utf8, c.seccion, c.clave), c.valor);
    }
}

TEST(IniTextoUtf8, UnTextoUtf8RecibeUtf8) {
    // Text in plain ASCII counts as UTF-8, so "€" goes in as three bytes even with CRLF line ends.
    // In the last row the mark decides: the stray \xF1 stays as one byte while the new "ñ" is
    // written as two.
    const CasoEscritura casos[] = {
        {"ASCII text made on Windows", "[Web]\r\nA=1\r\n", "Diseño", "Nota", "€", "[Web]\r\nA=1\r\n[Diseño]\r\nNota=€\r\n"},
        {"UTF-8 text", "[Diseño]\nA=1\n", "DISEÑO", "Nota", "ÿ", "[Diseño]\nA=1\nNota=ÿ\n"},
        {"empty text", "", "Año", "Señal", "Sí", "[Año]\nSeñal=Sí\n"},
        {"byte-order mark before bytes that are not UTF-8", "\xEF\xBB\xBF[Web]\nA=\xF1\n", "Web", "B", "ñ",
         "\xEF\xBB\xBF[Web]\nA=\xF1\nB=ñ\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(escribirValorIni(c.antes, c.seccion, c.clave, c.valor), c.despues);
    }
}

// The set that readers of a whole file use to find the first section of each name: the same
// names as mismoNombreIni, numbered in the order they came, whatever their number and length.
TEST(NombresSinCaja, MismosNombresQueMismoNombreIniYNumerosEnOrden) {
    // The "é" written as one character and as "e" with a combining accent make one name, although
    // their bytes and lengths differ.
    const std::pair<std::string, std::string> iguales[] = {
        {"Web", "wEB"},
        {"Café", "Cafe\u0301"},
        {"Ñandú", "ñANDÚ"},
        {"k", "\u212A"},  // the Kelvin sign
        {"A\xF1o", "a\xF1O"},  // not UTF-8: ASCII letters fold alone
    };
    for (const auto& [a, b] : iguales) {
        SCOPED_TRACE(a + " / " + b);
        ASSERT_TRUE(mismoNombreIni(a, b));
        NombresSinCaja nombres;
        // anadir returns the name's number and whether it was new. "Otro" takes 0, so the pair
        // under test gets 1, which cannot be mistaken for a default of zero.
        EXPECT_EQ(nombres.anadir("Otro"), std::make_pair(0u, true));
        EXPECT_EQ(nombres.anadir(a), std::make_pair(1u, true));
        EXPECT_EQ(nombres.anadir(b), std::make_pair(1u, false));
        EXPECT_EQ(nombres.buscar(b), 1);
        EXPECT_EQ(nombres.buscar("Web y más"), -1);
        // The names come back once each, in their order, as first spelled.
        std::vector<std::string> devueltos;
        // The views are copied into strings before they are compared. The list must hold a and not
        // b: adding an equal name later does not replace the first spelling.
        nombres.recorrer([&](std::string_view n) { devueltos.emplace_back(n); });
        EXPECT_EQ(devueltos, (std::vector<std::string>{"Otro", a}));
    }
    // Names that differ only beyond ASCII, or in a byte beyond it, are not one.
    NombresSinCaja distintos;
    // Seven names but five distinct ones: the four spellings of Cafe stay apart, and the last
    // three, the Kelvin sign with "a", "ka" and "KA", are one.
    for (const char* n : {"Cafe", "Café", "Caf\xE9", "Caf\xC9", "\u212Aa", "ka", "KA"})
        distintos.anadir(n);
    EXPECT_EQ(distintos.size(), 5u);

    // Many names, from an empty table and past the blocks that hold them, one of them longer
    // than a block.
    NombresSinCaja muchos;
    // 3 << 20 is 3,145,728 bytes. It takes number 777 in the loop below, in place of "Programa
    // 777", which is therefore not in the set.
    const std::string largo(3 << 20, 'x');
    for (std::uint32_t i = 0; i < 200000; ++i) {
        const std::string nombre = i == 777 ? largo : "Programa " + std::to_string(i);
        ASSERT_EQ(muchos.anadir(nombre), std::make_pair(i, true));
    }
    EXPECT_EQ(muchos.size(), 200000u);
    // The step of 997 samples 201 names, from 0 to 199,400, and does not land on 777. A step that
    // did would look for "PROGRAMA 777" and get -1.
    for (std::uint32_t i = 0; i < 200000; i += 997) EXPECT_EQ(muchos.buscar("PROGRAMA " + std::to_string(i)), i);
    EXPECT_EQ(muchos.anadir(largo), std::make_pair(777u, false));
    EXPECT_EQ(muchos.buscar("Programa 200000"), -1);
    std::uint32_t visto = 0;
    muchos.recorrer([&](std::string_view n) {
        // A failed ASSERT leaves just this call of the lambda, not the test, and visto then stays
        // behind. The count after the walk also catches names that are skipped or given twice.
        ASSERT_EQ(n, visto == 777 ? largo : "Programa " + std::to_string(visto));
        ++visto;
    });
    EXPECT_EQ(visto, 200000u);

    // Looked for in their order (a second pass over a file), from the place after the last one
    // found or, with that way off, through the table: the same numbers, across the blocks and
    // the long name, and names out of order, repeated or missing found as buscar finds them.
    for (const bool enOrden : {true, false}) {
        SCOPED_TRACE(enOrden);
        // The setting is state outside the set, so the same muchos serves both rounds, and the
        // second one starts with whatever place the first left behind.
        viasRapidas().nombresEnOrden = enOrden;
        for (std::uint32_t i = 0; i < 200000; ++i)
            ASSERT_EQ(muchos.buscarEnOrden(i == 777 ? largo : "PROGRAMA " + std::to_string(i)), i);
        // The order is chosen to upset a remembered place: the same name twice, the next one, the
        // last of all, back to the first, then backwards and forwards around the long name at 777.
        for (const std::uint32_t i : {5u, 5u, 6u, 199999u, 0u, 778u, 776u, 777u, 778u})
            EXPECT_EQ(muchos.buscarEnOrden(i == 777 ? largo : "programa " + std::to_string(i)), i);
        EXPECT_EQ(muchos.buscarEnOrden("Programa 200000"), -1);
        // 778 was the last one found and a miss came in between; the name that follows it must
        // still be found.
        EXPECT_EQ(muchos.buscarEnOrden("Programa 779"), 779);
    }
    // The last round left the setting off, and it outlives this test, so it is turned on again for
    // what runs later in the same process.
    viasRapidas().nombresEnOrden = true;
}

}  // namespace
