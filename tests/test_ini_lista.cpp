// The program list: the names that the settings file's header lines give, by the text-file
// line rules (LF, CRLF, a lone CR dropped, Ctrl-Z ending the file).
#include <gtest/gtest.h>

#include "Errores.h"
#include "ListaProgramas.h"
#include "ini_utiles.h"

using namespace ini_utiles;
using Nombres = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

Nombres lista(const std::string& ruta) {
    Nombres nombres;
    leerListaProgramas(ruta, [&](const std::string& nombre) { nombres.push_back(nombre); });
    return nombres;
}

// The names of a settings file with this content.
Nombres listaDe(const std::string& contenido) {
    CarpetaTemporal carpeta;
    escribirArchivo(carpeta / "velora.INI", contenido);
    return lista(carpeta / "velora.INI");
}

struct Caso {
    std::string contenido;
    Nombres esperado;
};

void comprobar(const std::vector<Caso>& casos) {
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.contenido));
        EXPECT_EQ(listaDe(c.contenido), c.esperado);
    }
}

TEST(ListaProgramas, CadaLineaDeCabeceraDaSuNombre) {
    comprobar({
        {"[Web]\n", {"Web"}},
        {"[W]\n", {"W"}},
        {"[]\n", {}},
        {"[\n", {}},
        {"[Web] \n", {"Web]"}},
        {"[Web];nota\n", {"Web];not"}},
        {"[ab\n", {"a"}},
        {" [Web]\n", {}},
        {"Activo=N\n", {}},
        {"[[x]]\n", {"[x]"}},
        {"[Diseño]\n", {"Diseño"}},
        {"[añ\n", {"a"}},  // the last character goes whole, never half of it
        {"[ñ\n", {}},     // two characters
        {"[Web]\nActivo=\n[Web]\n[web]\n", {"Web", "Web", "web"}},
    });
}

TEST(ListaProgramas, LosFinesDeLineaDanLasMismasEntradas) {
    const Nombres esperado{"Web", "Diseño", "web", "Web"};
    for (const char* fixture : {"lf.ini", "crlf.ini", "mixed.ini"}) {
        SCOPED_TRACE(fixture);
        EXPECT_EQ(lista(std::string(VELORA_FIXTURES "/") + fixture), esperado);
    }
    EXPECT_EQ(lista(VELORA_FIXTURES "/no_final_newline.ini"), (Nombres{"Web", "Diseño", "web", "Web", "Fin"}));
}

// The INI engine's rule: the lines that the list sees are those that a read of a key sees.
TEST(ListaProgramas, UnRetornoDeCarroSueltoTerminaLaLinea) {
    comprobar({
        {"[Web]\r[Otro]\n", {"Web", "Otro"}},
        {"[Web]\rActivo=N\rPrecio Hora=10\r[Y]\rActivo=N\r", {"Web", "Y"}},
        {"[A\rB]\r\n", {}},
        {"\r[Web]\n", {"Web"}},
        {"[Web]\r\r\n[X]\n", {"Web", "X"}},
        {"[Web]\r", {"Web"}},
        {"[W\r]\n", {}},
        {"[Uno]\n\r\r[Dos]\r\n\n[Tres]", {"Uno", "Dos", "Tres"}},
    });
}

TEST(ListaProgramas, CtrlZAlPrincipioDeUnaLineaTerminaElArchivo) {
    EXPECT_EQ(lista(VELORA_FIXTURES "/ctrl_z.ini"), Nombres{"Uno"});
    comprobar({
        {"\x1A[Web]\n", {}},
        {"[Un\x1Ao]\n[Dos]\n", {"Un\x1Ao", "Dos"}},      // inside a line it is an ordinary character
        {"[Uno]\n\r\x1A[Dos]\n[Tres]\n", {"Uno"}},  // a CR ends a line as an LF does
        {"[Uno]\n\x1A", {"Uno"}},
    });
}

TEST(ListaProgramas, LineasDeCualquierLargoYMuchasLineas) {
    // Many lines, and lines far longer than the size that the read's buffer starts at.
    std::string muchas;
    Nombres esperado;
    for (int i = 0; i < 20000; ++i) {
        muchas += "[Programa " + std::to_string(i) + "]\r\nActivo=S\r\nMinutos=" + std::to_string(i) + "\r\n";
        esperado.push_back("Programa " + std::to_string(i));
    }
    EXPECT_EQ(listaDe(muchas), esperado);

    const std::string largo(300000, 'n');
    EXPECT_EQ(listaDe("[Uno]\n[" + largo + "]\n[Dos]"), (Nombres{"Uno", largo, "Dos"}));

    // At a 64 KiB boundary: a Ctrl-Z that begins a line, one inside a line, a CR LF split.
    const std::string uno = "[Uno]\n";
    const std::string relleno = "[" + std::string(65536 - uno.size() - 3, 'a') + "]\n";
    ASSERT_EQ((uno + relleno).size(), 65536u);
    EXPECT_EQ(listaDe(uno + relleno + "\x1A[Oculto]\n"), (Nombres{"Uno", relleno.substr(1, relleno.size() - 3)}));
    const std::string partida = "[" + std::string(65536 - uno.size() - 1, 'a');
    EXPECT_EQ(listaDe(uno + partida + "\x1A" "b]\n[Dos]\n"),
              (Nombres{"Uno", partida.substr(1) + "\x1A" "b", "Dos"}));
    const std::string crlf = "[" + std::string(65536 - uno.size() - 3, 'a') + "]\r";
    EXPECT_EQ(listaDe(uno + crlf + "\n[Dos]\n"), (Nombres{"Uno", crlf.substr(1, crlf.size() - 3), "Dos"}));
}

TEST(ListaProgramas, SinArchivoNoHayNombresYNadaSeCrea) {
    CarpetaTemporal carpeta;
    const std::string ini = carpeta / "velora.INI";
    EXPECT_EQ(lista(ini), Nombres{});
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_EQ(lista(carpeta / "no existe/velora.INI"), Nombres{});
    fs::create_directory(ini);  // a folder of that name is no file
    EXPECT_EQ(lista(ini), Nombres{});
    EXPECT_EQ(listaDe(""), Nombres{});
    EXPECT_EQ(listaDe("; nada\nActivo=S\n"), Nombres{});
}

TEST(ListaProgramas, UnArchivoQueNoSePuedeAbrirDaEInOutError) {
    CarpetaTemporal carpeta;
    const std::string ini = carpeta / "velora.INI";
    escribirArchivo(ini, "[Web]\n");
    fs::permissions(carpeta.ruta(), fs::perms(0755));
    fs::permissions(ini, fs::perms(0600));
    const auto mensaje = sinPrivilegios([&] {
        try {
            lista(ini);
        } catch (const EInOutError& e) {
            return std::string(e.what());
        }
        return std::string("<none>");
    });
    if (!mensaje) GTEST_SKIP() << "cannot give up root privileges here";
    EXPECT_EQ(*mensaje, "Permiso denegado: no se puede leer el archivo «" + ini + "»");
}

TEST(ListaProgramas, UnErrorDelQueRecibeLosNombresPasaYLosYaEntregadosQuedan) {
    CarpetaTemporal carpeta;
    const std::string ini = carpeta / "velora.INI";
    escribirArchivo(ini, "[Uno]\n[Dos]\n[Tres]\n");
    const std::size_t descriptores = descriptoresAbiertos();
    Nombres nombres;
    EXPECT_THROW(leerListaProgramas(ini,
                                    [&](const std::string& nombre) {
                                        if (nombres.size() == 1) throw EOutOfResources("Incapaz de insertar una línea");
                                        nombres.push_back(nombre);
                                    }),
                 EOutOfResources);
    EXPECT_EQ(nombres, Nombres{"Uno"});
    EXPECT_EQ(descriptoresAbiertos(), descriptores);
}


// Each line is read in its own encoding: a header line that is not UTF-8 comes through
// Windows-1252, a byte a character; a UTF-8 byte-order mark is no part of the first line.
TEST(ListaProgramas, UnArchivoHechoEnWindowsDaLosNombresEnUtf8) {
    EXPECT_EQ(lista(VELORA_FIXTURES "/windows1252.ini"), (Nombres{"Diseño", "Web", "Año Éxito"}));
    EXPECT_EQ(lista(VELORA_FIXTURES "/utf8_bom.ini"), (Nombres{"Diseño", "Web"}));
    EXPECT_EQ(lista(VELORA_FIXTURES "/utf8_linea_1252.ini"), (Nombres{"Web", "Diseño"}));
    comprobar({
        {"[\xF1]\n", {"ñ"}},
        {"[a\xF1\n", {"a"}},
        {"[\xF1\n", {}},
        {"[\x80 5]\r\n[\x81]\n", {"€ 5", "\u0081"}},
        // A UTF-8 header stays UTF-8 whatever the lines around it hold.
        {"[\xC3\xB1]\nA=\xE9\n", {"ñ"}},
        {"[\xC3\xB1]\r\n\x1A\xE9", {"ñ"}},
        {"A=\xE9\n[\xC3\xB1]\n", {"ñ"}},
        {"[\xC3\xB1]\nA=\xC3\xA9\n", {"ñ"}},
        {"[\xC3\xB1] caf\xE9\n", {"Ã±] caf"}},  // a line that is not UTF-8 as a whole
        {"\xEF\xBB\xBF[Web]\n", {"Web"}},
        {"\xEF\xBB\xBF\x1A[Web]\n", {}},
        {"\xEF\xBB\xBF[\xF1]\n", {"ñ"}},
    });
}

TEST(ListaProgramas, CadaLineaEnSuCodificacionLejosDeLasDemas) {
    const std::string relleno = "; " + std::string(200 * 1024, 'x') + "\n";
    EXPECT_EQ(listaDe("[A]\n[\xC3\xB1]\n[B]\n" + relleno + "[C]\nA=\xE9\n[D]\n"), (Nombres{"A", "ñ", "B", "C", "D"}));
    EXPECT_EQ(listaDe("[A]\n[\xF1]\n[B]\n" + relleno + "[C]\n[\xC3\xB1]\n"), (Nombres{"A", "ñ", "B", "C", "ñ"}));
    EXPECT_EQ(listaDe("[A]\n[\xC3\xB1]\n\x1A" + relleno + "\xE9"), (Nombres{"A", "ñ"}));
    // A UTF-8 sequence across 64 KiB is still one character.
    const std::string antes = "[Uno]\n;" + std::string(65536 - 8, 'x') + "\xC3";
    ASSERT_EQ(antes.size(), 65536u);
    EXPECT_EQ(listaDe(antes + "\xB1\n[\xC3\xB1]\n"), (Nombres{"Uno", "ñ"}));
    EXPECT_EQ(listaDe(antes + "x\n[\xC3\xB1]\n"), (Nombres{"Uno", "ñ"}));
}

}  // namespace
