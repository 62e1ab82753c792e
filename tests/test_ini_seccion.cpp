// A section read whole, every section read in one pass, and several keys of a section written in
// one pass: the same bytes as writing them one after the other, over the layouts that files made
// by hand or on Windows have.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "IniTexto.h"

namespace {

std::string unoTrasOtro(std::string texto, const std::string& seccion, const std::vector<CambioIni>& cambios) {
    for (const CambioIni& c : cambios) texto = escribirValorIni(texto, seccion, c.clave, c.valor);
    return texto;
}

TEST(SeccionIni, VariasClavesDeUnaVezComoUnaTrasOtra) {
    const std::vector<CambioIni> parada = {
        {"Fin temporizador", "91000"}, {"Hora fin", "12:00:00 pm"}, {"Minutos", "1.5"}, {"Activo", "N"}};
    const struct {
        const char* que;
        std::string texto;
        std::string seccion;
        std::vector<CambioIni> cambios;
    } casos[] = {
        {"sin archivo", "", "Web", parada},
        {"sección nueva tras un texto sin fin de línea", "[Otro]\r\nActivo=S", "Web", parada},
        {"claves existentes y nuevas, CRLF", "[Web]\r\nActivo=S\r\nMinutos=10\r\nInicio temporizador=1000\r\n[Otro]\r\nA=1\r\n",
         "web", parada},
        {"última línea sin fin de línea y reemplazada", "[Web]\nActivo=S\nMinutos=3", "Web", parada},
        {"cabecera sola al final", "[Otro]\nA=1\n[Web]", "Web", parada},
        {"claves repetidas: solo la primera", "[Web]\nMinutos=1\nMinutos=2\nActivo=S\n", "Web", parada},
        {"comentarios, líneas sin igual y blancos", "; nota\n[ Web ]\n  activo = S ; x\nsuelta\n;Minutos=9\n\n[B]\n", "Web",
         parada},
        {"marca de orden de bytes", "\xEF\xBB\xBF[Web]\nActivo=S\n", "Web", parada},
        {"Windows-1252", "[Dise\xF1o]\r\nActivo=S\r\n", "Diseño", {{"Año", "ñ"}, {"Activo", "N"}}},
        {"UTF-8 con nombres de otra caja", "[DISEÑO]\nAÑO=1\n", "diseño", {{"año", "2"}, {"Nota", "€"}}},
        {"ninguno", "[Web]\nActivo=S\n", "Web", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string esperado = unoTrasOtro(c.texto, c.seccion, c.cambios);
        EXPECT_EQ(aplicarEdicionesIni(c.texto, edicionesEscribirValoresIni(c.texto, c.seccion, c.cambios)), esperado);
    }
}

// A change that removes a key takes its first line away, line end included, and nothing else;
// removing a key that the section lacks changes nothing.
TEST(SeccionIni, QuitarUnaClave) {
    const CambioIni quitar{"Sesion 1", "", true};
    const struct {
        const char* que;
        std::string texto;
        std::vector<CambioIni> cambios;
        std::string despues;
    } casos[] = {
        {"en medio, CRLF", "[A]\r\nMinutos=3\r\nSesion 1=x\r\nActivo=N\r\n[B]\r\nSesion 1=y\r\n",
         {{"Minutos", "2"}, quitar}, "[A]\r\nMinutos=2\r\nActivo=N\r\n[B]\r\nSesion 1=y\r\n"},
        {"la última del texto, sin fin de línea", "[A]\nMinutos=3\nsesion 1=x", {quitar}, "[A]\nMinutos=3\n"},
        {"solo la primera de dos", "[A]\nSesion 1=x\nSesion 1=y\n", {quitar}, "[A]\nSesion 1=y\n"},
        {"y una clave nueva tras la quitada", "[A]\nSesion 1=x\n[B]\n", {quitar, {"Sesion 2", "z"}},
         "[A]\nSesion 2=z\n[B]\n"},
        {"que no está", "[A]\nMinutos=3\n", {quitar}, "[A]\nMinutos=3\n"},
        {"sin sección", "[B]\n", {quitar}, "[B]\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(aplicarEdicionesIni(c.texto, edicionesEscribirValoresIni(c.texto, "A", c.cambios)), c.despues);
    }
}

// In a text of lone CRs, a blank line under LF survives a key added or removed just before it:
// a CR left right before its LF would make one CRLF of the two and the blank line would go.
TEST(SeccionIni, UnaLineaEnBlancoNoSeFundeConUnCrSuelto) {
    const struct {
        const char* que;
        std::string texto;
        std::vector<CambioIni> cambios;
        std::string despues;
    } casos[] = {
        {"clave nueva", "[A]\rActivo=S\n\n[B]\r", {{"Minutos", "7"}}, "[A]\rActivo=S\nMinutos=7\r\n\n[B]\r"},
        {"clave quitada", "[A]\rMinutos=3\rSesion 1=x\n\n[B]\r", {{"Sesion 1", "", true}}, "[A]\rMinutos=3\n\n[B]\r"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(aplicarEdicionesIni(c.texto, edicionesEscribirValoresIni(c.texto, "A", c.cambios)), c.despues);
    }
}

TEST(SeccionIni, RechazaLoQueUnaEscrituraRechaza) {
    const struct {
        const char* que;
        std::string texto;
        std::vector<CambioIni> cambios;
    } casos[] = {
        {"una clave dos veces", "", {{"Activo", "S"}, {"activo ", "N"}}},
        {"un salto de línea en un valor", "", {{"Activo", "S"}, {"Nota", "a\nb"}}},
        {"una clave que empieza por [", "", {{"[x", "1"}}},
        {"un carácter que Windows-1252 no tiene", "[Web]\nA=\xF1\n", {{"Activo", "N"}, {"Nota", "→"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_THROW(edicionesEscribirValoresIni(c.texto, "Web", c.cambios), std::invalid_argument);
    }
}

TEST(SeccionIni, LeeLaSeccionEntera) {
    const std::string texto =
        "[Otro]\r\nActivo=S\r\n[ web ]\r\n; Minutos=1\r\n Activo = \"N\" \r\nsuelta\r\nMinutos=2,5\r\nminutos=9\r\n[Más]\r\n";
    const auto claves = leerSeccionIni(texto, "Web");
    ASSERT_TRUE(claves);
    ASSERT_EQ(claves->size(), 3u);
    EXPECT_EQ((*claves)[0].clave, "Activo");
    EXPECT_EQ((*claves)[0].valor, "N");
    EXPECT_EQ(valorDeClave(*claves, "MINUTOS"), "2,5");  // the first of a name reads
    EXPECT_EQ(valorDeClave(*claves, "Precio Hora"), std::nullopt);
    for (const char* clave : {"Activo", "Minutos", "Nada"}) EXPECT_EQ(valorDeClave(*claves, clave), leerValorIni(texto, "Web", clave));
    EXPECT_EQ(leerSeccionIni(texto, "Falta"), std::nullopt);
    EXPECT_EQ(leerSeccionIni("[Más]\n", "Más")->size(), 0u);

    // Windows-1252: names and values come back in UTF-8.
    const auto w = leerSeccionIni("[Dise\xF1o]\nA\xF1o=Espa\xF1""a\n", "DISEÑO");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->size(), 1u);
    EXPECT_EQ((*w)[0].clave, "Año");
    EXPECT_EQ((*w)[0].valor, "España");
}

// Every section read in one pass, as each reads alone: names, keys and values in UTF-8 from either
// encoding, quotes and blanks gone, values cut to 2,047 characters, whatever the line ends; a
// section that the walk passes over is not read, and the one after it is.
TEST(SeccionIni, TodasLasSeccionesComoCadaUnaSola) {
    const std::string largo(3000, 'v');
    const std::string lf = "clave=antes\n[Web]\nActivo = \"N\" \n;Activo=S\nsuelta\n\t Minutos\v=\f2,5 \nMinutos=9\n"
                           "[Dise\xF1o]\nA\xF1o=Espa\xF1" "a\nNota='a b\"\n[Más]\n[Saltada]\nNota=x\n[ Último ] ;\n"
                           "Largo=" + largo + "\nCorto=\"\"\nMedio=\"" + largo + "\"\n[Web]\nActivo=S\n";
    std::string crlf, cr;
    for (const char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    for (const std::string& texto : {lf, crlf, cr, std::string(kMarcaUtf8) + lf}) {
        SCOPED_TRACE(testing::PrintToString(texto.substr(0, 20)));
        std::vector<std::string> nombres;
        std::vector<ClaveIni> leidas;
        recorrerSeccionesIni(
            texto,
            [&](const std::string& nombre) {
                nombres.push_back(nombre);
                return nombre != "Saltada";
            },
            [&](const ClaveVistaIni& c) { leidas.push_back({std::string(c.clave()), std::string(c.valor())}); });
        EXPECT_EQ(nombres, (std::vector<std::string>{"Web", "Diseño", "Más", "Saltada", "Último", "Web"}));
        std::vector<ClaveIni> solas;
        for (const char* nombre : {"Web", "Diseño", "Más", "Último"}) {
            const std::vector<ClaveIni> claves = leerSeccionIni(texto, nombre).value();
            solas.insert(solas.end(), claves.begin(), claves.end());
        }
        solas.push_back({"Activo", "S"});  // the second [Web], which no read of a name reaches
        ASSERT_EQ(leidas.size(), solas.size());
        for (std::size_t i = 0; i < solas.size(); ++i) {
            EXPECT_EQ(leidas[i].clave, solas[i].clave) << i;
            EXPECT_EQ(leidas[i].valor, solas[i].valor) << i;
        }
        EXPECT_EQ(leidas[1].valor, "2,5");
        EXPECT_EQ(leidas[4].valor, "'a b\"");
        EXPECT_EQ(leidas[5].valor, largo.substr(0, kMaxCaracteresValorIni));
        EXPECT_EQ(leidas[6].valor, "");
        // Only the keys asked for, of every section.
        const std::vector<SeccionIni> secciones = leerSeccionesIni(texto, {" minutos ", "Año"});
        ASSERT_EQ(secciones.size(), 6u);
        ASSERT_EQ(secciones[0].claves.size(), 2u);
        EXPECT_EQ(secciones[0].claves[1].valor, "9");
        ASSERT_EQ(secciones[1].claves.size(), 1u);
        EXPECT_EQ(secciones[1].claves[0].valor, "España");
        EXPECT_TRUE(secciones[4].claves.empty());
    }
}

}  // namespace
