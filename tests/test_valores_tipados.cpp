#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Entorno.h"
#include "Errores.h"
#include "Regional.h"
#include "UnidadProcedimientos.h"

namespace {

constexpr double kMartes5Marzo2024 = 45356;

double hora(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

// Each test has its own folder holding the settings file "velora.INI", and odd separators:
// "?" for decimals, "~" for dates and times, so that no "." or ":" slips through.
class ValoresTipados : public ::testing::Test {
protected:
    void SetUp() override {
        std::string plantilla = (std::filesystem::temp_directory_path() / "velora-tipados-XXXXXX").string();
        ASSERT_NE(::mkdtemp(plantilla.data()), nullptr);
        carpeta_ = plantilla;
        entorno.rutaEjecutable = (carpeta_ / "velora").string();
        std::ofstream(carpeta_ / "velora.INI");  // the program's own, empty
        ConfiguracionRegional c;
        c.separadorDecimal = "?";
        c.separadorFecha = "~";
        c.separadorHora = "~";
        c.formatoFechaCorta = "dd/mm/yyyy";
        c.reloj24Horas = true;
        entorno.regional = c;
    }
    void TearDown() override {
        std::error_code ignorado;
        std::filesystem::remove_all(carpeta_, ignorado);
    }

    std::filesystem::path archivo() const { return carpeta_ / "velora.INI"; }
    std::string contenido() const {
        std::ifstream entrada(archivo(), std::ios::binary);
        return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    }
    void escribirArchivo(const std::string& texto) const { std::ofstream(archivo(), std::ios::binary) << texto; }

    EntornoSimulado entorno;

private:
    std::filesystem::path carpeta_;
};

TEST_F(ValoresTipados, SinArchivoDevuelvenElValorPorDefectoYNoLoCrean) {
    // Neither beside the program nor in the user's data folder.
    std::filesystem::remove(archivo());
    entorno.carpetaDatos = archivo().string() + ".datos";
    EXPECT_EQ(leerRealIni("Web", "Minutos", 7.5), 7.5);
    EXPECT_EQ(leerHoraIni("Web", "Hora inicio", 0.25), 0.25);
    EXPECT_FALSE(std::filesystem::exists(archivo()));
    EXPECT_FALSE(std::filesystem::exists(*entorno.carpetaDatos));
}

TEST_F(ValoresTipados, EscribenLasFormasDeTextoYSeLeenDeVuelta) {
    escribirRealIni("Web", "Minutos", 12.5);
    escribirRealIni("Web", "Precio Hora", 2.0 / 3.0);
    escribirFechaIni("Web", "Fecha inicio", kMartes5Marzo2024 + hora(13, 5, 3));
    escribirHoraIni("Web", "Hora inicio", kMartes5Marzo2024 + hora(13, 5, 3) + 0.7 / 86400.0);
    EXPECT_EQ(contenido(),
              "[Web]\n"
              "Minutos=12?5\n"
              "Precio Hora=0?666666666666667\n"
              "Fecha inicio=05~03~2024\n"
              "Hora inicio=13~05~03\n");

    EXPECT_EQ(leerRealIni("Web", "Minutos", 0), 12.5);
    EXPECT_EQ(leerRealIni("web", "Precio Hora", 0), 0.666666666666667);
    EXPECT_EQ(leerHoraIni("Web", "Hora inicio", 0), hora(13, 5, 3));  // the time of day alone
}

TEST_F(ValoresTipados, UnTextoVacioONoConformeDaElValorPorDefecto) {
    escribirArchivo(
        "[Web]\n"
        "Vacio=\n"
        "Blancos=   \n"
        "Letras=abc\n"
        "Exponente=1E5000\n"
        "Extendido=1E4933\n"
        "Hora=25~00\n"
        "HoraConDosPuntos=9:05\n"
        "Citado=\"12?5\"\n");
    for (const char* clave : {"Vacio", "Blancos", "Letras", "Exponente", "Extendido", "Hora", "Falta"}) {
        SCOPED_TRACE(clave);
        EXPECT_EQ(leerRealIni("Web", clave, -1), -1);
    }
    for (const char* clave : {"Vacio", "Blancos", "Hora", "HoraConDosPuntos", "Letras", "Falta"}) {
        SCOPED_TRACE(clave);
        EXPECT_EQ(leerHoraIni("Web", clave, 0.75), 0.75);
    }
    EXPECT_EQ(leerRealIni("Otra", "Vacio", 3), 3);
    EXPECT_EQ(leerRealIni("Web", "Citado", -1), 12.5);  // the quotes belong to the file's layout
}

// Copies of the program under other regional settings store "." or "," as the decimal mark: a
// text that holds only one of the two reads with it, whatever the regional separator ("?" here).
// A text with both, or with one of them twice, is not a number.
TEST_F(ValoresTipados, UnNumeroGuardadoSeLeeConPuntoOComaDecimal) {
    escribirArchivo(
        "[Web]\n"
        "Punto=12.5\n"
        "Coma=12,5\n"
        "ComaNegativa=-0,25\n"
        "ExponenteConComa=1,5E3\n"
        "Ambos=1.234,5\n"
        "AmbosAlReves=1,234.5\n"
        "DosPuntos=1.2.3\n"
        "DosComas=1,2,3\n"
        "PuntoYSeparador=1.2?3\n");
    const struct {
        const char* clave;
        double esperado;
    } casos[] = {
        {"Punto", 12.5},        {"Coma", 12.5},          {"ComaNegativa", -0.25}, {"ExponenteConComa", 1500},
        {"Ambos", -1},          {"AmbosAlReves", -1},    {"DosPuntos", -1},       {"DosComas", -1},
        {"PuntoYSeparador", -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clave);
        EXPECT_EQ(leerRealIni("Web", c.clave, -1), c.esperado);
    }
}

TEST_F(ValoresTipados, UnNumeroFueraDelRangoDeDoubleDesborda) {
    escribirCadenaIni("Web", "Minutos", "1E400");
    try {
        leerRealIni("Web", "Minutos", 0);
        ADD_FAILURE() << "no overflow";
    } catch (const EOverflow& e) {
        EXPECT_STREQ(e.what(), "Desbordamiento de coma flotante");
    }
}

// A value stored before the user changed the separators no longer reads: the default comes
// back instead of a wrong number or time.
TEST_F(ValoresTipados, TrasCambiarLosSeparadoresLoGuardadoDaElValorPorDefecto) {
    escribirRealIni("Web", "Minutos", 12.5);
    escribirHoraIni("Web", "Hora inicio", hora(9, 5, 0));
    ConfiguracionRegional otra = configuracionRegional();
    otra.separadorDecimal = ",";
    otra.separadorHora = ":";
    entorno.regional = otra;
    EXPECT_EQ(leerRealIni("Web", "Minutos", -1), -1);
    EXPECT_EQ(leerHoraIni("Web", "Hora inicio", 0.5), 0.5);
}

}  // namespace
