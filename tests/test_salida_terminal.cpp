// What the command line prints cannot take over a terminal: a program's name in a shared settings
// file may hold escape sequences (clear the screen, set the title, a one-byte CSI), a bell, a tab
// or a bidirectional override. The text forms, TSV and every message show them escaped, by one
// rule (TextoVisible.h); CSV and JSON keep the names exact.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CodificacionIni.h"
#include "Entorno.h"
#include "LineaDeOrdenes.h"
#include "TextoVisible.h"
#include "ini_utiles.h"

using namespace ini_utiles;

namespace {

TEST(TextoVisible, UnaReglaParaCadaCaracterQueUnTerminalObedece) {
    const struct {
        std::string texto;
        std::string visible;  // textoVisible
        std::string tsv;      // escribirTextoVisible with the backslash doubled
    } casos[] = {
        {"Web de Ana", "Web de Ana", "Web de Ana"},
        {"A\x1b[2J\x1b]0;pwn\x07" "B", "A\\e[2J\\e]0;pwn\\x07B", "A\\e[2J\\e]0;pwn\\x07B"},
        {"\t\n\r", "\\t\\n\\r", "\\t\\n\\r"},
        {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f", "\\x00\\x01\\x1f\\x7f"},
        {"C:\\datos\\e", "C:\\datos\\e", "C:\\\\datos\\\\e"},  // a backslash stays, but in TSV
        // C1 controls: U+0080, U+009B (CSI), U+009F; U+00A0 is the first character after them.
        {"\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\\u0080\\u009b\\u009f\xc2\xa0", "\\u0080\\u009b\\u009f\xc2\xa0"},
        // The line and paragraph separators, the embeddings and overrides, the isolates; the
        // characters around them, and the right-to-left mark, are shown as they are.
        {"\xe2\x80\xa7\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\xae\xe2\x80\xaf",
         "\xe2\x80\xa7\\u2028\\u2029\\u202a\\u202e\xe2\x80\xaf", "\xe2\x80\xa7\\u2028\\u2029\\u202a\\u202e\xe2\x80\xaf"},
        {"\xe2\x81\xa5\xe2\x81\xa6\xe2\x81\xa9\xe2\x81\xaa\xe2\x80\x8f",
         "\xe2\x81\xa5\\u2066\\u2069\xe2\x81\xaa\xe2\x80\x8f", "\xe2\x81\xa5\\u2066\\u2069\xe2\x81\xaa\xe2\x80\x8f"},
        {"año € 𝄞", "año € 𝄞", "año € 𝄞"},
        // Bytes that are not UTF-8, each shown as itself: stray, overlong, a surrogate, beyond
        // U+10FFFF, cut short at the end.
        {"caf\xe9", "caf\\xe9", "caf\\xe9"},
        {"\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
        {"a\xe2\x80", "a\\xe2\\x80", "a\\xe2\\x80"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.visible);
        EXPECT_EQ(textoVisible(c.texto), c.visible);
        std::string tsv(kVisiblePorByte * c.texto.size(), '\0');
        tsv.resize(static_cast<std::size_t>(escribirTextoVisible(tsv.data(), c.texto, true) - tsv.data()));
        EXPECT_EQ(tsv, c.tsv);
        EXPECT_TRUE(esUtf8Valido(c.visible));
        EXPECT_EQ(textoVisible(c.visible), c.visible) << "an escaped text is shown as it is";
    }
    EXPECT_EQ(lineasVisibles("uno\x1b\ndos\r\n"), "uno\\e\ndos\\r\n");
    // The most that a byte takes: a control or a byte that is not UTF-8 written \xHH.
    EXPECT_EQ(textoVisible(std::string(10, '\x07')).size(), kVisiblePorByte * 10);
}

// Whether `texto` holds something that a terminal obeys: a C0 control other than the line feed
// (and the tab, where the form separates its fields with it), DEL, a C1 control, or a line
// separator, embedding, override or isolate. Returns the first one found, as text.
std::string ordenDeTerminal(const std::string& texto, bool conTabuladores) {
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        const auto b = [&](std::size_t k) { return i + k < texto.size() ? static_cast<unsigned char>(texto[i + k]) : 0; };
        if ((c < 0x20 && c != '\n' && !(c == '\t' && conTabuladores)) || c == 0x7f ||
            (c == 0xc2 && b(1) >= 0x80 && b(1) <= 0x9f) ||
            (c == 0xe2 && ((b(1) == 0x80 && b(2) >= 0xa8 && b(2) <= 0xae) || (b(1) == 0x81 && b(2) >= 0xa6 && b(2) <= 0xa9))))
            return "byte " + std::to_string(i) + " of: " + texto;
    }
    return {};
}

// A TSV field read back by the rule of TextoVisible.h.
std::string campoTsvLeido(const std::string& campo) {
    std::string texto;
    const auto hex = [&](std::size_t desde, std::size_t cifras) { return std::stoul(campo.substr(desde, cifras), nullptr, 16); };
    for (std::size_t i = 0; i < campo.size(); ++i) {
        if (campo[i] != '\\') {
            texto += campo[i];
            continue;
        }
        const char e = campo[++i];
        if (e == 'x') {
            texto += static_cast<char>(hex(i + 1, 2));
            i += 2;
        } else if (e == 'u') {
            const unsigned long u = hex(i + 1, 4);
            if (u < 0x800) texto += {static_cast<char>(0xc0 | u >> 6), static_cast<char>(0x80 | (u & 0x3f))};
            else texto += {static_cast<char>(0xe0 | u >> 12), static_cast<char>(0x80 | (u >> 6 & 0x3f)), static_cast<char>(0x80 | (u & 0x3f))};
            i += 4;
        } else {
            texto += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 'e' ? '\x1b' : e;
        }
    }
    return texto;
}

std::vector<std::string> lineas(const std::string& texto) {
    std::vector<std::string> r;
    std::istringstream entrada(texto);
    for (std::string linea; std::getline(entrada, linea);) r.push_back(linea);
    return r;
}

std::size_t caracteres(const std::string& texto) { return contarCaracteres(texto); }

// The hostile names, as the settings file holds them and as each form shows them.
const struct NombreHostil {
    const char* que;
    std::string enArchivo;  // the header's bytes
    std::string nombre;     // the name as read (UTF-8)
    std::string visible;    // in the text forms and messages
    std::string tsv;        // a TSV field
    std::string json;       // inside a JSON string
    bool operable = true;   // whether the operations take it (informe)
} kNombres[] = {
    {"ESC, CSI, OSC, BEL", "A\x1b[2J\x1b]0;pwn\x07" "B", "A\x1b[2J\x1b]0;pwn\x07" "B", "A\\e[2J\\e]0;pwn\\x07B",
     "A\\e[2J\\e]0;pwn\\x07B", "A\\u001b[2J\\u001b]0;pwn\\u0007B"},
    {"C1 CSI", "C\xc2\x9b" "31mD", "C\xc2\x9b" "31mD", "C\\u009b31mD", "C\\u009b31mD", "C\xc2\x9b" "31mD"},
    {"right-to-left override", "E\xe2\x80\xae" "F", "E\xe2\x80\xae" "F", "E\\u202eF", "E\\u202eF", "E\xe2\x80\xae" "F"},
    {"tab", "G\tH", "G\tH", "G\\tH", "G\\tH", "G\\u0009H"},
    // A line feed or carriage return cannot be in a name (it would end the header's line); the
    // Unicode line separator can, though the operations refuse it as a line break.
    {"line separator", "K\xe2\x80\xa8L", "K\xe2\x80\xa8L", "K\\u2028L", "K\\u2028L", "K\xe2\x80\xa8L", false},
    {"DEL and a backslash", "M\x7fN\\O", "M\x7fN\\O", "M\\x7fN\\O", "M\\x7fN\\\\O", "M\x7fN\\\\O"},
    // A line in Windows-1252 whose byte 0x9D, which the code page leaves unassigned, reads as the
    // C1 control U+009D (OSC).
    {"C1 OSC from Windows-1252", "P\x9dQ", "P\xc2\x9dQ", "P\\u009dQ", "P\\u009dQ", "P\xc2\x9dQ"},
};

class SalidaTerminal : public testing::Test {
protected:
    void SetUp() override {
        entorno.rutaEjecutable = carpeta / "velora";
        entorno.carpetaDatos = carpeta / "datos";
        std::string texto;
        for (const NombreHostil& n : kNombres)
            texto += "[" + n.enArchivo + "]\nActivo=N\nPrecio Hora=10\nMinutos=60\n"
                     "Sesion 1796716800000=2026-12-08T09:00:00.000+00:00 2026-12-08T10:00:00.000+00:00 60 10\n";
        escribirArchivo(ini, texto);
    }

    struct Salida {
        int estado;
        std::string salida, errores;
    };
    Salida velora(const std::vector<std::string>& argumentos) {
        std::ostringstream salida, errores;
        const int estado = ejecutarLineaDeOrdenes(argumentos, salida, errores);
        return {estado, salida.str(), errores.str()};
    }

    CarpetaTemporal carpeta;
    EntornoSimulado entorno;
    const std::string ini = carpeta / "velora.INI";
};

TEST_F(SalidaTerminal, CadaNombreEnCadaFormaDeListaInformeYSesiones) {
    for (const char* forma : {"texto", "tsv", "csv", "json"}) {
        SCOPED_TRACE(forma);
        const std::string f = forma;
        const Salida lista = velora({"lista", "--formato", f});
        const Salida sesiones = velora({"sesiones", "--formato", f});
        for (const Salida* s : {&lista, &sesiones}) {
            EXPECT_EQ(s->estado, 0);
            EXPECT_EQ(s->errores, "");
            EXPECT_TRUE(esUtf8Valido(s->salida));
            if (f == "texto" || f == "tsv") EXPECT_EQ(ordenDeTerminal(s->salida, f == "tsv"), "");
        }
        const std::vector<std::string> filasLista = lineas(lista.salida), filasSesiones = lineas(sesiones.salida);
        for (std::size_t i = 0; i < std::size(kNombres); ++i) {
            const NombreHostil& n = kNombres[i];
            SCOPED_TRACE(n.que);
            if (f == "texto") {
                ASSERT_EQ(filasLista.size(), std::size(kNombres));
                EXPECT_EQ(filasLista[i], n.visible);
                // The table of sessions: the name in its row and in its total, the columns
                // still lined up (the date under "Fecha").
                const std::string& cabecera = filasSesiones.at(0);
                const std::string& fila = filasSesiones.at(1 + i);
                EXPECT_TRUE(fila.starts_with(n.visible + " ")) << fila;
                EXPECT_EQ(caracteres(fila.substr(0, fila.find("12/8/26"))), caracteres(cabecera.substr(0, cabecera.find("Fecha"))))
                    << fila;
                EXPECT_TRUE(filasSesiones.at(2 + std::size(kNombres) + i).starts_with("Total " + n.visible + " "));
            } else if (f == "tsv") {
                const std::string campo = filasLista.at(1 + i).substr(0, filasLista.at(1 + i).find('\t'));
                EXPECT_EQ(campo, n.tsv);
                EXPECT_EQ(campoTsvLeido(campo), n.nombre) << "the field reads back exactly";
                EXPECT_TRUE(filasSesiones.at(1 + i).starts_with(n.tsv + "\t2026-12-08T09:00:00+00:00\t"));
            } else if (f == "csv") {
                // Exact: none of these names needs quoting in CSV.
                EXPECT_EQ(filasLista.at(1 + i), n.nombre + ",parado,,,\r");
                EXPECT_TRUE(filasSesiones.at(1 + i).starts_with(n.nombre + ",2026-12-08T09:00:00+00:00,"));
            } else {
                EXPECT_EQ(filasLista.at(1 + i), " {\"nombre\": \"" + n.json +
                                                    "\", \"estado\": \"parado\", \"inicio\": null, \"minutos\": null, "
                                                    "\"minutos_suspendido\": null}" +
                                                    (i + 1 < std::size(kNombres) ? "," : ""));
                EXPECT_TRUE(filasSesiones.at(1 + i).starts_with(" {\"programa\": \"" + n.json + "\", ")) << filasSesiones.at(1 + i);
            }

            const Salida informe = velora({"informe", n.nombre, "--formato", f});
            if (!n.operable) {
                EXPECT_EQ(informe.estado, 1);
                EXPECT_EQ(informe.errores, "velora: El nombre del programa no puede contener saltos de línea.\n");
                continue;
            }
            EXPECT_EQ(informe.estado, 0);
            EXPECT_EQ(informe.errores, "");
            if (f == "texto" || f == "tsv") EXPECT_EQ(ordenDeTerminal(informe.salida, f == "tsv"), "");
            const std::vector<std::string> filasInforme = lineas(informe.salida);
            ASSERT_GE(filasInforme.size(), 2u);
            const std::string esperado = f == "texto" ? "Programa: " + n.visible + "\n"
                                         : f == "tsv" ? n.tsv + "\t10\t60\t"
                                         : f == "csv" ? n.nombre + ",10,60,"
                                                      : " {\"programa\": \"" + n.json + "\", \"precio_hora\": 10, ";
            EXPECT_TRUE((f == "texto" ? filasInforme[0] + "\n" : filasInforme[1]).starts_with(esperado)) << informe.salida;
        }
    }
}

// Messages on standard error that quote a name or a path: escaped too, on each verb's line.
TEST_F(SalidaTerminal, LosMensajesQueCitanUnNombreOUnaRuta) {
    const NombreHostil& n = kNombres[0];
    // A running program whose record lost its start reading: the stop refuses it by name.
    escribirArchivo(ini, "[" + n.enArchivo + "]\nActivo=S\nMinutos=1\n");
    const struct {
        std::vector<std::string> argumentos;
        int estado;
        std::string errores;
    } casos[] = {
        {{"parar", n.nombre}, 1,
         "velora: El programa «" + n.visible + "» está en marcha pero no guarda «Inicio temporizador», la lectura del "
         "contador al iniciarlo, y no se sabe cuánto tiempo sumar. No se ha cambiado nada: corrija el registro en el "
         "archivo de configuración.\n"},
        {{"informe", n.nombre, "--desde", "\x1b]0;pwn\x07"}, 2,
         "velora: --desde espera una fecha AAAA-MM-DD, no «\\e]0;pwn\\x07»\n"
         "velora: Pruebe «velora help informe» para ver cómo se usa.\n"},
        {{"lista", "--formato", "\xc2\x9b" "2J"}, 2,
         "velora: formato desconocido: «\\u009b2J» (texto, tsv, csv o json).\n"
         "velora: Pruebe «velora help lista» para ver cómo se usa.\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.front());
        const Salida s = velora(c.argumentos);
        EXPECT_EQ(s.estado, c.estado);
        EXPECT_EQ(s.salida, "");
        EXPECT_EQ(s.errores, c.errores);
    }

    // The settings file's path in the help, and in a refusal, from a data folder whose name
    // holds an escape sequence and a byte that is not UTF-8.
    const std::string datos = carpeta / "d\x1b[2J\xff";
    entorno.carpetaDatos = datos;
    std::filesystem::remove(ini);
    std::filesystem::create_directories(datos + "/velora");
    std::filesystem::permissions(datos + "/velora", std::filesystem::perms::owner_all);
    std::filesystem::create_directory(datos + "/velora/velora.INI/");
    const std::string visible = textoVisible(datos);
    EXPECT_EQ(visible, (carpeta / "d\\e[2J\\xff"));
    const Salida ayuda = velora({"--help"});
    EXPECT_NE(ayuda.salida.find("Archivo de configuración: " + visible + "/velora/velora.INI (archivo del usuario)\n"),
              std::string::npos)
        << ayuda.salida;
    EXPECT_EQ(velora({"nuevo", "Web"}).errores,
              "velora: Es un directorio: no se puede escribir el archivo «" + visible +
                  "/velora/velora.INI». No se ha cambiado nada: el programa no se ha añadido.\n");
}

}  // namespace
