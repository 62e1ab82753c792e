// The command line's pieces that hold no file: the typed price and the forms for scripts.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <sstream>
#include <string>

#include "FormatoSalida.h"
#include "LineaDeOrdenes.h"

namespace {

// Either '.' or ',' serves as the decimal mark and nothing groups thousands, so "1.000" is 1.0,
// while "1.000,5" has two marks and gives nullopt. The whole text must fit: a blank at either end,
// an exponent or a lone sign refuses it.
TEST(PrecioEscrito, UnSeparadorDecimalSinMillares) {
    const struct {
        const char* texto;
        std::optional<double> precio;
    } casos[] = {
        {"35.5", 35.5},   {"35,5", 35.5},   {"+7", 7.0},      {"-2,25", -2.25}, {".5", 0.5},
        {"5.", 5.0},      {"007", 7.0},     {"1.000", 1.0},   {"", std::nullopt},
        {" 5", std::nullopt},     {"5 ", std::nullopt},      {"1.000,5", std::nullopt},
        {"1,000.5", std::nullopt}, {"1.2.3", std::nullopt},  {"1e3", std::nullopt},
        {"0x10", std::nullopt},    {"inf", std::nullopt},    {"nan", std::nullopt},
        {".", std::nullopt},       {"-", std::nullopt},      {"+-5", std::nullopt},
        {"5-", std::nullopt},      {"\u0661\u0662", std::nullopt},  // Arabic-Indic digits
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(precioEscrito(c.texto), c.precio);
    }
    // Beyond a double's range: refused, not infinite.
    EXPECT_EQ(precioEscrito("1" + std::string(400, '0')), std::nullopt);
}

TEST(TablaEnFormato, CadaFormaGuardaLoQueLlevanLosCampos) {
    // The first row holds what TSV must escape (tab, backslash, CR, LF) and an empty cell, which
    // comes out as an empty field in TSV and CSV but as null in JSON. The second holds the comma
    // and quotes that make CSV quote a field and double its quotes.
    const Tabla tabla{{"nombre", "precio", "inicio"},
                      {{"a\tb\\c\r\nd", 35.5, Celda()}, {"x, \"y\"\x01", 0.1, "2025-12-15T13:00:00+01:00"}}};
    const struct {
        FormatoSalida formato;
        std::string texto;
    } casos[] = {
        {FormatoSalida::tsv,
         "nombre\tprecio\tinicio\n"
         "a\\tb\\\\c\\r\\nd\t35.5\t\n"
         "x, \"y\"\\x01\t0.1\t2025-12-15T13:00:00+01:00\n"},
        {FormatoSalida::csv,
         "nombre,precio,inicio\r\n"
         "\"a\tb\\c\r\nd\",35.5,\r\n"
         "\"x, \"\"y\"\"\x01\",0.1,2025-12-15T13:00:00+01:00\r\n"},
        {FormatoSalida::json,
         "[\n"
         " {\"nombre\": \"a\\u0009b\\\\c\\u000d\\u000ad\", \"precio\": 35.5, \"inicio\": null},\n"
         " {\"nombre\": \"x, \\\"y\\\"\\u0001\", \"precio\": 0.1, \"inicio\": \"2025-12-15T13:00:00+01:00\"}\n"
         "]\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.formato));
        EXPECT_EQ(tablaEnFormato(tabla, c.formato), c.texto);
        // Passed on as the rows come (after the header, after each row): the same text.
        for (std::size_t corte = 0; corte <= tabla.filas.size(); ++corte) {
            // Each cut needs a fresh writer, since volcar hands over the text gathered so far.
            EscritorTabla escritor(c.formato, tabla.columnas);
            std::ostringstream salida;
            for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
                if (i == corte) escritor.volcar(salida);
                escritor.fila(tabla.filas[i]);
            }
            // The loop stops before i reaches the row count, so the cut after the last row is made
            // here; terminar then adds only what volcar has not passed on.
            if (corte == tabla.filas.size()) escritor.volcar(salida);
            salida << escritor.terminar();
            EXPECT_EQ(salida.str(), c.texto) << corte;
        }
    }
    EXPECT_EQ(tablaEnFormato({{"a"}, {}}, FormatoSalida::json), "[]\n");
}

// The number's shortest form that reads back, whatever the locale's decimal mark.
TEST(TablaEnFormato, NumerosEnSuFormaMasCorta) {
    const struct {
        // 0.1 + 0.2 is not the double nearest 0.3, so it takes 17 digits to read back as the same
        // value.
        double numero;
        const char* texto;
    } casos[] = {{90, "90"}, {0.1 + 0.2, "0.30000000000000004"}, {1e-5, "1e-05"}, {-2.25, "-2.25"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const Celda celda(c.numero);
        EXPECT_TRUE(celda.numerica());
        EXPECT_EQ(celda.texto(), c.texto);
    }
    EXPECT_TRUE(Celda(1.0 / 0.0).vacia());
}

TEST(InstanteIso8601, HoraLocalConSuDesfase) {
    const char* antes = getenv("TZ");
    // Copied because setenv may invalidate the text that getenv returned; afterwards the pointer
    // only tells an unset TZ from an empty one.
    const std::string guardada = antes ? antes : "";
    // POSIX zones count westwards: "XYZ+3:30" is -03:30, so 12:00 UTC reads 08:30. Milliseconds
    // are dropped downwards: -1 falls in the last second of 1969, not at the epoch.
    const struct {
        const char* zona;
        std::int64_t instante;
        const char* texto;
    } casos[] = {
        {"CET-1", 1765800000000, "2025-12-15T13:00:00+01:00"},
        {"UTC0", 1765800000999, "2025-12-15T12:00:00+00:00"},
        {"XYZ+3:30", 1765800000000, "2025-12-15T08:30:00-03:30"},
        {"UTC0", -1, "1969-12-31T23:59:59+00:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.zona);
        setenv("TZ", c.zona, 1);
        // The C library takes up a changed TZ for certain only after tzset.
        tzset();
        EXPECT_EQ(instanteIso8601(c.instante), std::optional<std::string>(c.texto));
    }
    // EXPECT_EQ does not leave the test on failure, so the zone is put back for later tests even
    // then.
    if (antes) setenv("TZ", guardada.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
