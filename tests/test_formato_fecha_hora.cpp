#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Entorno.h"
#include "Errores.h"
#include "FormatoFechaHora.h"
#include "Regional.h"
#include "Reloj.h"
#include "zona_horaria.h"

namespace {

constexpr double kMartes5Marzo2024 = 45356;  // days since 30 December 1899

double hora(int h, int m, int s, int ms = 0) { return (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0; }

class FormatoFechaHora : public ::testing::Test {
protected:
    EntornoSimulado entorno;
};

ConfiguracionRegional espanol(const std::string& formatoFecha) {
    ConfiguracionRegional c;
    c.separadorFecha = "~";
    c.formatoFechaCorta = formatoFecha;
    c.nombresDiaCortos = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    c.nombresDiaLargos = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    c.nombresMesCortos = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"};
    c.nombresMesLargos = {"enero",  "febrero", "marzo",      "abril",   "mayo",      "junio",
                          "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    return c;
}

TEST_F(FormatoFechaHora, FechaSegunElFormatoCorto) {
    const struct {
        const char* formato;
        double valor;
        const char* texto;
    } casos[] = {
        {"m/d/yy", kMartes5Marzo2024, "3~5~24"},
        {"dd/mm/yyyy", kMartes5Marzo2024 + 0.99, "05~03~2024"},  // the time of day plays no part
        {"YYYY-MM-DD", kMartes5Marzo2024, "2024-03-05"},          // letters count in either case
        {"dddd d 'de' mmmm", kMartes5Marzo2024, "martes 5 de marzo"},
        {"ddd, d \"de\" mmm. yyy", kMartes5Marzo2024, "mar, 5 de mar. 2024"},
        {"dddddd y", kMartes5Marzo2024, "martes 24"},
        {"d.m.yy 'г'.", kMartes5Marzo2024, "5.3.24 г."},
        {"yy. m. d.", kMartes5Marzo2024, "24. 3. 5."},
        {"d 'sin cerrar", kMartes5Marzo2024, "5 sin cerrar"},
        {"d \"/\" m", kMartes5Marzo2024, "5 / 3"},
        {"d/m/yy g", kMartes5Marzo2024, "5~3~24 g"},  // a letter that names no field is itself
        {"dd/mm/yyyy", 36585, "29~02~2000"},
        {"dd/mm/yyyy", 61, "01~03~1900"},  // 1900 was no leap year
        {"dddd dd/mm/yy", 0, "sábado 30~12~99"},
        {"dddd dd/mm/yy", -1.25, "viernes 29~12~99"},
        {"dd/mm/yyyy", -693593, "01~01~0001"},
        {"dd/mm/yyyy", -692132, "01~01~0005"},
        {"ddd dd/mm/yyyy", 2958465.5, "vie 31~12~9999"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.formato);
        entorno.regional = espanol(caso.formato);
        EXPECT_EQ(fechaATexto(caso.valor), caso.texto);
    }
    entorno.regional = ConfiguracionRegional{};
    EXPECT_EQ(fechaATexto(kMartes5Marzo2024), "3/5/24");
}

TEST_F(FormatoFechaHora, FechaFueraDeLosAnios1A9999NoSeEscribe) {
    for (const double valor : {-693594.0, 2958466.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(valor);
        EXPECT_THROW(fechaATexto(valor), EConvertError);
    }
}

struct EscrituraHora {
    double valor;
    const char* texto;
};

TEST_F(FormatoFechaHora, HoraConRelojDe24Horas) {
    ConfiguracionRegional c;
    c.reloj24Horas = true;
    entorno.regional = c;
    for (const EscrituraHora& caso : {
             EscrituraHora{hora(9, 5, 3, 999), "9:05:03"},  // milliseconds dropped, not rounded
             EscrituraHora{0.5, "12:00:00"},
             EscrituraHora{0, "0:00:00"},
             EscrituraHora{hora(23, 59, 59, 999), "23:59:59"},
             EscrituraHora{hora(23, 59, 59, 999) + 0.6 / 86400000.0, "0:00:00"},  // rounds to a whole day
             EscrituraHora{kMartes5Marzo2024 + hora(17, 45, 0), "17:45:00"},
             EscrituraHora{-1.25, "6:00:00"},
             EscrituraHora{hora(10, 0, 0) - 0.4 / 86400000.0, "10:00:00"},  // to the nearest millisecond
         }) {
        SCOPED_TRACE(caso.texto);
        EXPECT_EQ(horaATexto(caso.valor), caso.texto);
    }
    EXPECT_THROW(horaATexto(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

TEST_F(FormatoFechaHora, HoraConRelojDe12HorasYDesignadores) {
    // The defaults: 12-hour clock, "am"/"pm" after the time, no leading zero.
    for (const EscrituraHora& caso : {
             EscrituraHora{0, "12:00:00 am"},
             EscrituraHora{hora(11, 59, 59), "11:59:59 am"},
             EscrituraHora{0.5, "12:00:00 pm"},
             EscrituraHora{hora(13, 30, 0), "1:30:00 pm"},
         }) {
        SCOPED_TRACE(caso.texto);
        EXPECT_EQ(horaATexto(caso.valor), caso.texto);
    }

    ConfiguracionRegional c;
    c.designadorAntes = true;
    c.ceroInicialHoras = true;
    c.separadorHora = "~";
    c.designadorAM = "a.m.";
    c.designadorPM = "p.m.";
    entorno.regional = c;
    EXPECT_EQ(horaATexto(hora(9, 5, 0)), "a.m. 09~05~00");
    EXPECT_EQ(horaATexto(hora(21, 5, 7)), "p.m. 09~05~07");
    c.reloj24Horas = true;  // no designator with the 24-hour clock, wherever it would go
    entorno.regional = c;
    EXPECT_EQ(horaATexto(hora(21, 5, 7)), "21~05~07");
    EXPECT_EQ(horaATexto(hora(1, 5, 7)), "01~05~07");
}

// Reads with the 24-hour clock, ":" and "." as separators and "am"/"pm" as designators.
TEST_F(FormatoFechaHora, LeeLaHora) {
    ConfiguracionRegional c;
    c.reloj24Horas = true;
    entorno.regional = c;
    const struct {
        const char* texto;
        double valor;
    } casos[] = {
        {"9:05:03", hora(9, 5, 3)},
        {"9:5", hora(9, 5, 0)},
        {"9", hora(9, 0, 0)},
        {"  9 : 05  ", hora(9, 5, 0)},
        {"0009:05", hora(9, 5, 0)},
        {"23:59:59", hora(23, 59, 59)},
        {"9:05:03.250", hora(9, 5, 3, 250)},
        {"9:05:03.5", hora(9, 5, 3, 5)},  // the milliseconds are a count, not a fraction
        {"9.5", hora(9, 0, 0, 5)},
        {"9:05 PM", hora(21, 5, 0)},
        {"PM 9:05", hora(21, 5, 0)},
        {"9:05pm", hora(21, 5, 0)},
        {"9:05 pM", hora(21, 5, 0)},
        {"am 9:05", hora(9, 5, 0)},
        {"12:15 AM", hora(0, 15, 0)},
        {"12:15 PM", hora(12, 15, 0)},
        {"1:00:00.999 pm", hora(13, 0, 0, 999)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        EXPECT_EQ(textoAHora(caso.texto), caso.valor);
    }
}

TEST_F(FormatoFechaHora, RechazaLoQueNoEsUnaHora) {
    ConfiguracionRegional c;
    c.reloj24Horas = true;
    entorno.regional = c;
    for (const std::string texto :
         {"", "   ", "24:00:00", "9:60", "9:05:60", "9:05:03.1000", "0:15 AM", "13:00 PM", "9:05:03 x", "9:05:03x",
          "9:", "9: ", ":05", "9:05:03:01", "12345", "10000", "9:05 AMX", "AM 9:05 PM", "9,05", "-9:05", "9h05",
          "AM", "\t9:05"}) {
        SCOPED_TRACE("'" + texto + "'");
        try {
            const double valor = textoAHora(texto);
            ADD_FAILURE() << "read as " << valor;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + texto + "' no es una hora válida");
        }
    }
}

TEST_F(FormatoFechaHora, LeeConLosSeparadoresYDesignadoresRegionales) {
    ConfiguracionRegional c;
    c.separadorHora = "~";
    c.separadorDecimal = "?";
    c.designadorAM = "π.μ.";
    c.designadorPM = "μ.μ.";
    entorno.regional = c;
    EXPECT_EQ(textoAHora("9~05~03?250"), hora(9, 5, 3, 250));
    EXPECT_EQ(textoAHora("1~05 Μ.Μ."), hora(13, 5, 0));  // case-blind beyond ASCII
    EXPECT_EQ(textoAHora("π.μ. 12~05"), hora(0, 5, 0));
    EXPECT_EQ(textoAHora("1~05 PM"), hora(13, 5, 0));  // "AM" and "PM" are always understood
    for (const char* texto : {"9:05", "9~05~03.250", "9~05~03,250", "1~05 μ.μ"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(textoAHora(texto), EConvertError);
    }

    c.designadorAM = "";
    c.designadorPM = "";
    entorno.regional = c;
    EXPECT_EQ(textoAHora("9~05"), hora(9, 5, 0));  // an empty designator matches nothing
}

// Every second of the day writes and reads back to itself, whatever the clock and the place
// of the designator; a time written with one separator does not read with another.
TEST_F(FormatoFechaHora, CadaSegundoSeEscribeYSeLeeIgual) {
    ConfiguracionRegional dozeDespues;
    dozeDespues.designadorAM = "a.m.";
    dozeDespues.designadorPM = "p.m.";
    ConfiguracionRegional dozeAntes;
    dozeAntes.designadorAntes = true;
    dozeAntes.ceroInicialHoras = true;
    dozeAntes.designadorAM = "오전";
    dozeAntes.designadorPM = "오후";
    ConfiguracionRegional veinticuatro;
    veinticuatro.reloj24Horas = true;
    veinticuatro.separadorHora = ".";
    veinticuatro.separadorDecimal = ",";
    for (const ConfiguracionRegional& c : {dozeDespues, dozeAntes, veinticuatro}) {
        entorno.regional = c;
        SCOPED_TRACE(horaATexto(hora(13, 30, 0)));
        for (int segundo = 0; segundo < 86400; ++segundo) {
            const double valor = segundo / 86400.0;
            const std::string texto = horaATexto(valor);
            ASSERT_EQ(std::llround(textoAHora(texto) * 86400000.0), segundo * 1000LL) << texto;
        }
    }

    entorno.regional = ConfiguracionRegional{};
    const std::string escrita = horaATexto(hora(9, 5, 3));
    EXPECT_EQ(escrita, "9:05:03 am");
    ConfiguracionRegional otroSeparador;
    otroSeparador.separadorHora = ".";
    entorno.regional = otroSeparador;
    EXPECT_THROW(textoAHora(escrita), EConvertError);
}

// The date text form read back, and local dates and times as instants: what a stop at a given
// time needs to find the start of a meter that holds no UTC mark.

constexpr double k15Diciembre2026 = 46371;  // days since 30 December 1899
constexpr double k29Febrero2024 = 45351;

class LecturaDeFecha : public testing::Test {
protected:
    void TearDown() override { instalarConfiguracionRegional(ConfiguracionRegional{}); }
};

ConfiguracionRegional conFormato(const std::string& formato, const std::string& separador = "~") {
    ConfiguracionRegional c;
    c.formatoFechaCorta = formato;
    c.separadorFecha = separador;
    return c;
}

// Central European time with its summer time, written out so that no time zone data is needed.
constexpr const char* kEuropaCentral = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST_F(LecturaDeFecha, LoQueSeEscribeSeLeeIgual) {
    const ConfiguracionRegional formatos[] = {
        ConfiguracionRegional{},        // m/d/yy
        conFormato("dd/mm/yyyy"),
        conFormato("d mmm yyyy"),       // the short date of the C locale: "15 Dec 2026"
        conFormato("yyyy-mm-dd"),
        conFormato("yyyymmdd"),         // fields with nothing between them
        conFormato("d.m.yy 'г'."),
        conFormato("ddd, d \"de\" mmm. yyy"),
        conFormato("mmmm d, yyyy"),
        espanol("dddd d 'de' mmmm 'de' yyyy"),
        espanol("ddd d mmm yy"),        // "mar" is a day and a month: each field reads its own
        espanol("d/m/yy"),
        conFormato("d/m/yyyy", "."),    // a separator that is no "/"
        conFormato("d/m/yyyy", "->"),   // nor one character
    };
    const double fechas[] = {k15Diciembre2026, k29Febrero2024, 36526 /* 1 Jan 2000 */, 36525 /* 31 Dec 1999 */,
                             45382 /* 31 Mar 2024 */, 46027 /* 5 Jan 2026 */};
    for (const ConfiguracionRegional& c : formatos) {
        instalarConfiguracionRegional(c);
        for (const double fecha : fechas) {
            const std::string texto = fechaATexto(fecha + 0.75);
            SCOPED_TRACE(c.formatoFechaCorta + " -> " + texto);
            EXPECT_EQ(textoAFecha(texto, k15Diciembre2026), fecha);
        }
    }
}

TEST_F(LecturaDeFecha, TextosQueSeLeen) {
    const struct {
        ConfiguracionRegional regional;
        const char* texto;
        double fecha;
    } casos[] = {
        {conFormato("d mmm yyyy"), "15 Dec 2026", k15Diciembre2026},
        {conFormato("d mmm yyyy"), "  15 DEC 2026 ", k15Diciembre2026},  // blanks around, any case
        {conFormato("d mmmm yyyy"), "15 dec 2026", k15Diciembre2026},     // a short name where a long one goes
        {conFormato("d mmm yyyy"), "1 June 2026", 46174},
        {espanol("dddd d 'de' mmmm"), "Martes 15 de diciembre", k15Diciembre2026},  // the year of today
        {espanol("dddd d 'de' mmmm 'de' yyyy"), "sábado 15 de diciembre de 2026", k15Diciembre2026},  // the day
        // Spanish names, and the C locale's that earlier versions wrote under it.
        {espanol("d mmm yyyy"), "15 dic 2026", k15Diciembre2026},
        {espanol("d mmm yyyy"), "15 Dec 2026", k15Diciembre2026},
        {espanol("d mmmm yyyy"), "1 June 2026", 46174},
        {ConfiguracionRegional{}, "12/15/26", k15Diciembre2026},
        {ConfiguracionRegional{}, "2/29/24", k29Febrero2024},
        {ConfiguracionRegional{}, "02/09/2", 37296},  // 9 Feb 2002: one digit of year, two of month
        {conFormato("dd/mm/yyyy"), "29~2~2024", k29Febrero2024},
        {conFormato("dd/mm/yyyy"), "1~1~1", -693593},
        {conFormato("dd/mm/yyyy"), "31~12~9999", 2958465},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        instalarConfiguracionRegional(caso.regional);
        EXPECT_EQ(textoAFecha(caso.texto, k15Diciembre2026), caso.fecha);
    }
}

TEST_F(LecturaDeFecha, AnioDeDosCifrasEnElSigloMasCercanoAHoy) {
    const struct {
        const char* texto;
        double hoy;
        int anio;
    } casos[] = {
        {"1/1/26", k15Diciembre2026, 2026}, {"1/1/24", k15Diciembre2026, 2024}, {"1/1/75", k15Diciembre2026, 2075},
        {"1/1/76", k15Diciembre2026, 1976},  // 50 years either way: the earlier
        {"1/1/77", k15Diciembre2026, 1977}, {"1/1/99", k15Diciembre2026, 1999},
        {"1/1/1", k15Diciembre2026, 2001},
        {"1/1/01", 73051 /* 1 Jan 2100 */, 2101}, {"1/1/99", 73051, 2099},
        {"1/1/98", 36526 /* 1 Jan 2000 */, 1998},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        const std::string texto = caso.texto;
        const double fecha = textoAFecha(texto, caso.hoy);
        instalarConfiguracionRegional(conFormato("yyyy"));
        EXPECT_EQ(fechaATexto(fecha), std::to_string(caso.anio));
        instalarConfiguracionRegional(ConfiguracionRegional{});
    }
}

TEST_F(LecturaDeFecha, TextosQueNoSonFechas) {
    const struct {
        ConfiguracionRegional regional;
        const char* texto;
    } casos[] = {
        {ConfiguracionRegional{}, ""},
        {ConfiguracionRegional{}, "2/30/24"},    // no such day
        {ConfiguracionRegional{}, "2/29/23"},
        {ConfiguracionRegional{}, "13/1/24"},
        {ConfiguracionRegional{}, "0/1/24"},
        {ConfiguracionRegional{}, "1/0/24"},
        {ConfiguracionRegional{}, "1/1"},
        {ConfiguracionRegional{}, "1/1/24x"},
        {ConfiguracionRegional{}, "1-1-24"},     // another separator
        {ConfiguracionRegional{}, "1/1/2024"},   // four digits where the format has two
        {ConfiguracionRegional{}, "123/1/24"},
        {ConfiguracionRegional{}, "1/1/-4"},
        {conFormato("dd/mm/yyyy"), "1~1~0"},
        {conFormato("d mmm yyyy"), "15 Dez 2026"},
        {conFormato("d mmm yyyy"), "15 12 2026"},
        {espanol("dddd d 'de' mmmm"), "jueves 15 mayo"},
        {espanol("dddd d 'de' mmmm"), "15 de diciembre"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        instalarConfiguracionRegional(caso.regional);
        try {
            textoAFecha(caso.texto, k15Diciembre2026);
            ADD_FAILURE() << "read as a date";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(caso.texto) + "' no es una fecha válida");
        }
    }
}

TEST(InstanteLocal, ConElDesfaseEnVigorEnCadaMomento) {
    ZonaHoraria zona(kEuropaCentral);
    const struct {
        const char* que;
        double fechaHora;
        std::int64_t instante;
    } casos[] = {
        {"invierno", 45306 + hora(12, 0, 0), 1705316400000},                    // 15 Jan 2024 12:00 = 11:00 UTC
        {"antes de adelantar", 45382 + hora(1, 30, 0), 1711845000000},          // 31 Mar 2024 01:30 = 00:30 UTC
        {"tras adelantar", 45382 + hora(3, 30, 0), 1711848600000},              // 03:30 = 01:30 UTC
        {"antes de atrasar", 45592 + hora(1, 30, 0), 1729985400000},            // 27 Oct 2024 01:30 = 26 Oct 23:30 UTC
        {"tras atrasar", 45592 + hora(3, 30, 0), 1729996200000},                // 03:30 = 02:30 UTC
        {"milisegundos", 45306 + (12 * 3600000.0 + 250) / 86400000.0, 1705316400250},
        {"31 dic 1969 23:59:59 UTC", 25569 + hora(0, 59, 59), -1000},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        EXPECT_EQ(instanteDeFechaHoraLocal(caso.fechaHora), caso.instante);
    }
    // The offset in force at each instant, as a session stores it beside its start and end.
    EXPECT_EQ(desfaseUtcEn(1705316400000), 3600);
    EXPECT_EQ(desfaseUtcEn(1711848600000), 7200);
    EXPECT_EQ(desfaseUtcEn(1729996200000), 3600);
    // From 1:30 to 3:30 on the day the clocks go forward is one hour; on the day they go back,
    // three.
    EXPECT_EQ(*instanteDeFechaHoraLocal(45382 + hora(3, 30, 0)) - *instanteDeFechaHoraLocal(45382 + hora(1, 30, 0)),
              3600000);
    EXPECT_EQ(*instanteDeFechaHoraLocal(45592 + hora(3, 30, 0)) - *instanteDeFechaHoraLocal(45592 + hora(1, 30, 0)),
              3 * 3600000);
    for (const double fuera : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               3e6, -7e5}) {
        SCOPED_TRACE(fuera);
        EXPECT_EQ(instanteDeFechaHoraLocal(fuera), std::nullopt);
    }
}

}  // namespace
