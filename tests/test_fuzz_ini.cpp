// The INI fuzzer's seeds and kept findings through its checks, and the faults it found, each as
// a case of its own.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "Comprobaciones.h"
#include "IniTexto.h"
#include "test_fuzz_apoyo.h"

namespace {

TEST(FuzzIni, SemillasYHallazgosCumplenLasPropiedades) { comprobarEntradasGuardadas("ini", comprobarIni); }

// A key line is the key, "=" and the value. A key that began with "[" made it a header, which
// cut the section short (its later keys were lost to it) and wrote a new line at every write;
// one that began with ";" made it a comment; one that held "=" the line of a shorter key.
TEST(FuzzIni, RechazaLaClaveQueSuLineaNoDevolveria) {
    const std::string texto = "[Web]\nActivo=S\nMinutos=10\n";
    for (const std::string clave : {"[", "[Otro]", "  [x", ";k", " ;", "a=b", "=", "k= "}) {
        SCOPED_TRACE(clave);
        const auto motivo = motivoRechazoIni("Web", clave, "1");
        ASSERT_TRUE(motivo.has_value());
        EXPECT_EQ(*motivo, "Una clave no puede empezar por «[» ni por «;» ni contener «=»");
        EXPECT_THROW(escribirValorIni(texto, "Web", clave, "1"), std::invalid_argument);
    }
    for (const std::string clave : {"", "k[", "k;", "#k", "Precio Hora", "a]"}) {
        SCOPED_TRACE(clave);
        EXPECT_EQ(motivoRechazoIni("Web", clave, "1"), std::nullopt);
        const std::string despues = escribirValorIni(texto, "Web", clave, "1");
        EXPECT_EQ(leerValorIni(despues, "Web", clave), "1");
        EXPECT_EQ(leerValorIni(despues, "Web", "Minutos"), "10");
    }
}

}  // namespace
