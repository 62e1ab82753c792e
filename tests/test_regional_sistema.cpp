#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QLocale>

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

// Under a locale whose date form names the month (the C locale's "d MMM yyyy"), the names are
// Spanish all the same, as every sentence around a date is.
TEST(RegionalSistema, LosNombresDeMesesYDiasSonEspanolesEnCualquierLocale) {
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const ConfiguracionRegional c = configuracionDesdeLocale(locale);
        EXPECT_EQ(c.nombresMesLargos[11], "diciembre");
        EXPECT_EQ(c.nombresDiaLargos[1], "lunes");
    }
}
