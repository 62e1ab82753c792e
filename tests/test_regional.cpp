#include <gtest/gtest.h>

#include <QLocale>
#include <string>

#include "Entorno.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "Regional.h"
#include "RegionalSistema.h"

namespace {

constexpr double kMartes5Marzo2024 = 45356;
const double kLas13y05y03 = (13 * 3600 + 5 * 60 + 3) / 86400.0;

class Regional : public ::testing::Test {
protected:
    void TearDown() override { instalarConfiguracionRegional(ConfiguracionRegional{}); }
};

TEST_F(Regional, SinInstalarRigenLosValoresPorDefecto) {
    const ConfiguracionRegional& c = configuracionRegional();
    EXPECT_EQ(c.separadorDecimal, ".");
    EXPECT_EQ(c.separadorFecha, "/");
    EXPECT_EQ(c.formatoFechaCorta, "m/d/yy");
    EXPECT_EQ(c.separadorHora, ":");
    EXPECT_EQ(c.designadorAM, "am");
    EXPECT_EQ(c.designadorPM, "pm");
    EXPECT_FALSE(c.ceroInicialHoras);
    EXPECT_FALSE(c.reloj24Horas);
    EXPECT_FALSE(c.designadorAntes);
}

// A test's stand-in settings take the place of the installed ones while they are set, and the
// installed ones come back when the stand-in goes, whatever was installed meanwhile.
TEST_F(Regional, LosAjustesSimuladosRigenMientrasViven) {
    ConfiguracionRegional coma;
    coma.separadorDecimal = ",";
    instalarConfiguracionRegional(coma);
    {
        EntornoSimulado entorno;
        EXPECT_EQ(realATexto(2.5), "2,5") << "unset, the installed settings rule";
        ConfiguracionRegional interrogacion;
        interrogacion.separadorDecimal = "?";
        entorno.regional = interrogacion;
        EXPECT_EQ(realATexto(2.5), "2?5");
        instalarConfiguracionRegional(ConfiguracionRegional{});
        EXPECT_EQ(configuracionRegional().separadorDecimal, "?");
    }
    EXPECT_EQ(realATexto(2.5), "2.5");
}

TEST_F(Regional, Espanol) {
    const ConfiguracionRegional c = configuracionDesdeLocale(QLocale("es_ES"));
    EXPECT_EQ(c.separadorDecimal, ",");
    EXPECT_EQ(c.separadorFecha, "/");
    EXPECT_EQ(c.formatoFechaCorta, "d/m/yy");  // Qt's "d/M/yy"
    EXPECT_EQ(c.separadorHora, ":");
    EXPECT_TRUE(c.reloj24Horas);  // "H:mm"
    EXPECT_FALSE(c.ceroInicialHoras);
    EXPECT_EQ(c.designadorAM, "a.\u00A0m.");  // with a no-break space, as the locale gives it
    EXPECT_EQ(c.designadorPM, "p.\u00A0m.");
    EXPECT_EQ(c.nombresDiaLargos[0], "domingo");
    EXPECT_EQ(c.nombresDiaLargos[2], "martes");
    EXPECT_EQ(c.nombresMesLargos[2], "marzo");

    instalarConfiguracionRegional(c);
    EXPECT_EQ(realATexto(1234.5), "1234,5");
    EXPECT_EQ(textoAReal("1234,5"), 1234.5);
    EXPECT_EQ(fechaATexto(kMartes5Marzo2024), "5/3/24");
    EXPECT_EQ(horaATexto(kLas13y05y03), "13:05:03");
    EXPECT_EQ(textoAHora("1:05:03 p.\u00A0m."), kLas13y05y03);
}

TEST_F(Regional, EstadosUnidos) {
    const ConfiguracionRegional c = configuracionDesdeLocale(QLocale("en_US"));
    EXPECT_EQ(c.separadorDecimal, ".");
    EXPECT_EQ(c.formatoFechaCorta, "m/d/yy");
    EXPECT_FALSE(c.reloj24Horas);  // "h:mm AP"
    EXPECT_FALSE(c.designadorAntes);
    EXPECT_FALSE(c.ceroInicialHoras);
    EXPECT_EQ(c.designadorAM, "AM");
    EXPECT_EQ(c.designadorPM, "PM");
    // The forms are the locale's, the words Spanish, as every sentence around a date is.
    EXPECT_EQ(c.nombresDiaCortos[2], "mar");
    EXPECT_EQ(c.nombresMesLargos[2], "marzo");

    instalarConfiguracionRegional(c);
    EXPECT_EQ(realATexto(1234.5), "1234.5");
    EXPECT_EQ(fechaATexto(kMartes5Marzo2024), "3/5/24");
    EXPECT_EQ(horaATexto(kLas13y05y03), "1:05:03 PM");
    EXPECT_EQ(horaATexto(0), "12:00:00 AM");
    EXPECT_EQ(textoAHora("1:05:03 PM"), kLas13y05y03);
}

TEST_F(Regional, DesignadorAntesDeLaHora) {
    const ConfiguracionRegional c = configuracionDesdeLocale(QLocale("ko_KR"));
    EXPECT_FALSE(c.reloj24Horas);  // "AP h:mm"
    EXPECT_TRUE(c.designadorAntes);
    EXPECT_EQ(c.designadorPM, "오후");
    EXPECT_EQ(c.separadorFecha, "/");  // ". " is two characters: the default stays
    EXPECT_EQ(c.formatoFechaCorta, "yy. m. d.");

    instalarConfiguracionRegional(c);
    EXPECT_EQ(horaATexto(kLas13y05y03), "오후 1:05:03");
    EXPECT_EQ(textoAHora("오후 1:05:03"), kLas13y05y03);
    EXPECT_EQ(fechaATexto(kMartes5Marzo2024), "24. 3. 5.");
}

TEST_F(Regional, AjustesQueNoSonDeUnCaracterYTextoEntreComillas) {
    // "HH 'h' mm": the time separator " h " is unreadable; the hours have a leading zero.
    const ConfiguracionRegional canada = configuracionDesdeLocale(QLocale("fr_CA"));
    EXPECT_EQ(canada.separadorHora, ":");
    EXPECT_TRUE(canada.ceroInicialHoras);
    EXPECT_TRUE(canada.reloj24Horas);
    EXPECT_EQ(canada.separadorFecha, "-");
    EXPECT_EQ(canada.formatoFechaCorta, "yyyy-mm-dd");

    // "d.MM.yy 'г'.": the quoted letter is kept as text.
    const ConfiguracionRegional bulgaro = configuracionDesdeLocale(QLocale("bg_BG"));
    EXPECT_EQ(bulgaro.separadorFecha, ".");
    instalarConfiguracionRegional(bulgaro);
    EXPECT_EQ(fechaATexto(kMartes5Marzo2024), "5.03.24 г.");

    // The Arabic decimal separator is one character of two bytes; Qt's date format puts a
    // right-to-left mark before each "/", so the date separator keeps its default.
    const ConfiguracionRegional egipto = configuracionDesdeLocale(QLocale("ar_EG"));
    EXPECT_EQ(egipto.separadorDecimal, "\u066B");
    EXPECT_EQ(egipto.separadorFecha, "/");
    instalarConfiguracionRegional(egipto);
    EXPECT_EQ(realATexto(2.5), "2\u066B5");
    EXPECT_EQ(fechaATexto(kMartes5Marzo2024), "5\u200F/3\u200F/2024");
}

}  // namespace
