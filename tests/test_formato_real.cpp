#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "Entorno.h"
#include "Errores.h"
#include "FormatoReal.h"
#include "Regional.h"

namespace {

class FormatoReal : public ::testing::Test {
protected:
    void usarSeparador(const std::string& separador) {
        ConfiguracionRegional c;
        c.separadorDecimal = separador;
        entorno.regional = c;
    }

    EntornoSimulado entorno;
};

struct Escritura {
    double valor;
    const char* texto;
};

void comprobarEscrituras(std::initializer_list<Escritura> casos) {
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        EXPECT_EQ(realATexto(caso.valor), caso.texto);
    }
}

// Checks that `texto` is refused with the conversion error and its message.
void comprobarNoConforme(const std::string& texto) {
    SCOPED_TRACE("'" + texto + "'");
    try {
        const double valor = textoAReal(texto);
        ADD_FAILURE() << "read as " << valor;
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + texto + "' no es un valor de coma flotante válido");
    }
}

TEST_F(FormatoReal, EscribeQuinceCifrasConElSeparadorRegional) {
    usarSeparador(",");
    comprobarEscrituras({
        {20, "20"},
        {12.5, "12,5"},
        {-3.25, "-3,25"},
        {0.0001, "0,0001"},
        {0.001, "0,001"},
        {0.00005, "5E-5"},
        {0.000123, "0,000123"},
        {0.0000123, "1,23E-5"},
        {999999999999999.0, "999999999999999"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {2.0 / 3.0, "0,666666666666667"},
        {123456789.5, "123456789,5"},
        {0.1 + 0.2, "0,3"},
        {1234567890123456.0, "1,23456789012346E15"},
        {999999999999999.9, "1E15"},  // the rounding carries into the next power of ten
        {9.999999999999999e-5, "0,0001"},
        {-1.5e20, "-1,5E20"},
        {1e100, "1E100"},
        {std::numeric_limits<double>::max(), "1,79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4,94065645841247E-324"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    });
}

TEST_F(FormatoReal, EscribeConCualquierSeparador) {
    usarSeparador("?");
    comprobarEscrituras({{12.5, "12?5"}, {0.25, "0?25"}, {-1.5e20, "-1?5E20"}, {5e-5, "5E-5"}, {7, "7"}});
    usarSeparador("\u066B");  // the Arabic decimal separator, two bytes of UTF-8
    comprobarEscrituras({{12.5, "12\u066B5"}, {2.5e-7, "2\u066B5E-7"}});
    usarSeparador("[decimal]");  // no locale has one this long, but it must not overflow
    comprobarEscrituras({{-1.25e-300, "-1[decimal]25E-300"}, {0.5, "0[decimal]5"}});
}

// The value is first rounded to 18 digits and only then to 15, so digits 16 to 18 of 499
// followed by a 5 or more round up, although a single rounding would round down; and a
// value whose short form ends in 5 may still lie below the midpoint and round down.
TEST_F(FormatoReal, RedondeaADieciochoCifrasAntesDeCortarAQuince) {
    comprobarEscrituras({
        {0x1.5d307f41d8c49p+1, "2.72804251399206"},            // 2.728042513992054|9959...
        {0x1.03f384f11b79cp+4, "16.2469529550796"},            // 16.24695295507954|9951...
        {0x1.fddf0badfcfd7p+39, "1094940219134.5"},            // 1094940219134.49|4995..., trailing 0 dropped
        {0x1.17d4d2dbda062p-14, "6.67169910549839E-5"},        // 6.671699105498384|995...E-5
        {0x1.0604530eaf8bep+71, "2.41667927812913E21"},        // 2.416679278129124|999...E21
        {0x1.a703feec9d1c0p+1, "3.30480944207576"},            // 3.304809442075764|991...
        {0x1.aaf67b5cffdd7p+40, "1833791347967.86"},           // 1833791347967.864|990...
        {0x1.148268f7a3dffp-660, "2.25773423566165E-199"},     // 2.257734235661654|992...E-199
    });
}

TEST_F(FormatoReal, ElExtendidoSeEscribeSinPasarPorDouble) {
    // 12.5 x h is exact with a 64-bit significand: 2140.71072430431|4993...; rounded to a
    // double first it becomes 2140.71072430431|5135... and would end in 2 instead of 1.
    const double horas = 0x1.568382e26d5c6p+7;
    EXPECT_EQ(extendidoATexto(12.5L * horas), "2140.71072430431");
    EXPECT_EQ(realATexto(12.5 * horas), "2140.71072430432");

    EXPECT_EQ(extendidoATexto(std::numeric_limits<long double>::max()), "1.18973149535723E4932");
    EXPECT_EQ(extendidoATexto(-1e400L), "-1E400");
    EXPECT_EQ(extendidoATexto(0.0L), "0");
    EXPECT_EQ(extendidoATexto(std::numeric_limits<long double>::infinity()), "INF");
    usarSeparador("?");
    EXPECT_EQ(extendidoATexto(2.0L / 3.0L), "0?666666666666667");
}

// Reading back what was written gives a value that writes the same text again, and a double
// writes as its extended self: across magnitudes of 20 orders either way.
TEST_F(FormatoReal, LoEscritoSeLeeYSeVuelveAEscribirIgual) {
    usarSeparador(",");
    std::mt19937_64 azar(2024);
    std::uniform_real_distribution<double> mantisa(1.0, 10.0);
    std::uniform_int_distribution<int> exponente(-20, 20);
    for (int i = 0; i < 20000; ++i) {
        const double valor = mantisa(azar) * std::pow(10.0, exponente(azar)) * (i % 2 ? -1 : 1);
        const std::string texto = realATexto(valor);
        SCOPED_TRACE(texto);
        EXPECT_EQ(extendidoATexto(valor), texto);
        const double leido = textoAReal(texto);
        EXPECT_EQ(realATexto(leido), texto);
        EXPECT_NEAR(leido, valor, std::fabs(valor) * 5.01e-15);
    }
}

// A double is written from its shortest digits where they decide the rounding, and from its
// exact digits otherwise; both must agree with the extended path, which always takes the
// exact digits. The values here lie around the rounding point: 15 digits followed by 4, 5,
// 49, 50, 499, 4995 and the like.
TEST_F(FormatoReal, LosDoublesJuntoAlPuntoDeRedondeoSeEscribenComoSuValorExacto) {
    std::mt19937_64 azar(77);
    const char* const colas[] = {"4", "5", "49", "50", "51", "48", "499", "4995", "4994", "4996", "6", "39", "61"};
    for (int i = 0; i < 30000; ++i) {
        const std::string texto = std::to_string(100000000000000ULL + azar() % 900000000000000ULL)
                                  + colas[azar() % std::size(colas)] + "E" + std::to_string(int(azar() % 600) - 320);
        const double valor = textoAReal(texto);
        SCOPED_TRACE(texto);
        ASSERT_EQ(realATexto(valor), extendidoATexto(valor));
    }
}

TEST_F(FormatoReal, LeeLaFormaDeComaFlotante) {
    usarSeparador(",");
    const std::string muchosCeros(900, '0');
    const struct {
        std::string texto;
        double valor;
    } casos[] = {
        {"  12,5  ", 12.5},
        {",", 0},
        {" ,E ", 0},
        {"-,5", -0.5},
        {"+7", 7},
        {"7,", 7},
        {"0000012", 12},
        {"1E3", 1000},
        {"1e-3", 0.001},
        {"12,5E", 12.5},
        {"12,5E+", 12.5},
        {"12,5E+2", 1250},
        {"2,5e-0002", 0.025},
        {"1E0000000005", 1e5},  // zeros keep the exponent below 500, so reading goes on
        {"1E-4999", 0},         // 4999 is read: the exponent was 499 before its last digit
        {"1E-400", 0},
        {"4,94065645841247E-324", std::numeric_limits<double>::denorm_min()},
        {"1,7976931348623158E308", std::numeric_limits<double>::max()},
        {"1" + std::string(400, '0') + "E-400", 1},
        {"0," + std::string(1000, '0') + "1E1001", 1},
        // 2^53 + 1 lies halfway between two doubles; any later non-zero digit, however far,
        // decides for the upper one.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740993," + muchosCeros + "1", 9007199254740994.0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE("'" + caso.texto + "'");
        EXPECT_EQ(textoAReal(caso.texto), caso.valor);
    }
    EXPECT_TRUE(std::signbit(textoAReal("-0")));
}

TEST_F(FormatoReal, RechazaLoQueNoEsLaForma) {
    usarSeparador(",");
    for (const std::string& texto : std::initializer_list<std::string>{
             "12.5", "1.234,5", "abc", "", "   ", "-", "+", "E5", "-E5", "12,5x", "1 2", "\t12", "12\t",
          "12,,5", "+-1", "1E+-5", "1E5000", "1E-50000", "1E4933", "1E4999", "1,2E4932", "INF", "NAN", "0x10",
          "1" + std::string(5000, '0')}) {
        comprobarNoConforme(texto);
    }
}

TEST_F(FormatoReal, MasAllaDelRangoDeDoubleDesborda) {
    usarSeparador(",");
    for (const char* texto : {"1E400", "1E309", "-1,8E308", "1,7976931348623159E308", "1E0499", "1E4932",
                              "1,18973149535723E4932"}) {
        SCOPED_TRACE(texto);
        try {
            textoAReal(texto);
            ADD_FAILURE() << "no overflow";
        } catch (const EOverflow& e) {
            EXPECT_STREQ(e.what(), "Desbordamiento de coma flotante");
        }
    }
}

TEST_F(FormatoReal, SoloAceptaElSeparadorRegional) {
    usarSeparador("?");
    EXPECT_EQ(textoAReal("12?5"), 12.5);
    EXPECT_EQ(textoAReal("?"), 0);
    comprobarNoConforme("12,5");
    comprobarNoConforme("12.5");
    usarSeparador("\u066B");
    EXPECT_EQ(textoAReal("-12\u066B5E1"), -125);
    comprobarNoConforme("12\xD9");  // the separator's first byte alone
}

}  // namespace
