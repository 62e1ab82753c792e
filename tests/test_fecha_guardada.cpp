// Local dates read back from the stored date text form, and local dates and times as instants:
// what a stop at a given time needs to find the start of a meter that holds no UTC mark.

#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "Errores.h"
#include "FormatoFechaHora.h"
#include "Regional.h"
#include "Reloj.h"

namespace {

constexpr double k15Diciembre2026 = 46371;  // days since 30 December 1899
constexpr double k29Febrero2024 = 45351;

double hora(int h, int m, int s = 0) { return (h * 3600.0 + m * 60.0 + s) / 86400.0; }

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

ConfiguracionRegional espanol(const std::string& formato) {
    ConfiguracionRegional c = conFormato(formato, "/");
    c.nombresDiaCortos = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    c.nombresDiaLargos = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    c.nombresMesCortos = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"};
    c.nombresMesLargos = {"enero",  "febrero", "marzo",      "abril",   "mayo",      "junio",
                          "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    return c;
}

// Sets the time zone for one test and puts the previous one back.
class ZonaHoraria {
public:
    explicit ZonaHoraria(const char* zona) {
        if (const char* previa = std::getenv("TZ")) previa_ = previa;
        setenv("TZ", zona, 1);
        tzset();
    }
    ~ZonaHoraria() {
        if (previa_) setenv("TZ", previa_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previa_;
};

// Central European time with its summer time, written out so that no time zone data is needed.
constexpr const char* kEuropaCentral = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace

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
        {"invierno", 45306 + hora(12, 0), 1705316400000},                    // 15 Jan 2024 12:00 = 11:00 UTC
        {"antes de adelantar", 45382 + hora(1, 30), 1711845000000},          // 31 Mar 2024 01:30 = 00:30 UTC
        {"tras adelantar", 45382 + hora(3, 30), 1711848600000},              // 03:30 = 01:30 UTC
        {"antes de atrasar", 45592 + hora(1, 30), 1729985400000},            // 27 Oct 2024 01:30 = 26 Oct 23:30 UTC
        {"tras atrasar", 45592 + hora(3, 30), 1729996200000},                // 03:30 = 02:30 UTC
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
    EXPECT_EQ(*instanteDeFechaHoraLocal(45382 + hora(3, 30)) - *instanteDeFechaHoraLocal(45382 + hora(1, 30)),
              3600000);
    EXPECT_EQ(*instanteDeFechaHoraLocal(45592 + hora(3, 30)) - *instanteDeFechaHoraLocal(45592 + hora(1, 30)),
              3 * 3600000);
    for (const double fuera : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               3e6, -7e5}) {
        SCOPED_TRACE(fuera);
        EXPECT_EQ(instanteDeFechaHoraLocal(fuera), std::nullopt);
    }
}
