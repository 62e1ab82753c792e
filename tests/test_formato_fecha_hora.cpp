#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Entorno.h"
#include "Errores.h"
#include "FormatoFechaHora.h"
#include "Regional.h"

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

}  // namespace
