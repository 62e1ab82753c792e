#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RegionalSistema.h"

// CTest runs this program with LC_ALL=es_ES.UTF-8: the system's settings are then Spain's.
// Qt carries its own locale data, so the system needs no Spanish locale installed.
TEST(RegionalSistema, LeeLosAjustesDelEntorno) {
    const char* lcAll = std::getenv("LC_ALL");
    ASSERT_NE(lcAll, nullptr) << "run through CTest, which sets LC_ALL";
    ASSERT_EQ(std::string(lcAll), "es_ES.UTF-8");
    const ConfiguracionRegional c = configuracionDelSistema();
    EXPECT_EQ(c.separadorDecimal, ",");
    EXPECT_EQ(c.formatoFechaCorta, "d/m/yy");
    EXPECT_TRUE(c.reloj24Horas);
    EXPECT_EQ(c.nombresMesLargos[0], "enero");
}
