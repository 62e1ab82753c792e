// The settings file beside real neighbours: a UTF-8 file with one line that an old editor saved
// in Windows-1252, blanks of every kind around names and values, another process that holds the
// file's lock and never lets go, a file marked read-only when root runs the program, and system
// errors worded for the user.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ArchivoIni.h"
#include "ArchivoTexto.h"
#include "Entorno.h"
#include "Errores.h"
#include "IniTexto.h"
#include "ListaProgramas.h"
#include "UnidadProcedimientos.h"
#include "ini_utiles.h"

using namespace ini_utiles;

namespace {

std::string fixture(const char* nombre) { return leerArchivo(std::string(VELORA_FIXTURES "/") + nombre); }

std::vector<std::string> lista(const std::string& ruta) {
    std::vector<std::string> nombres;
    leerListaProgramas(ruta, [&](const std::string& n) { nombres.push_back(n); });
    return nombres;
}

class Vecinos : public testing::Test {
protected:
    // The program's own velora.INI, empty: nothing is ever made beside the program.
    void SetUp() override {
        entorno.rutaEjecutable = carpeta / "velora";
        entorno.carpetaDatos = carpeta / "datos";
        escribirArchivo(ini, "");
    }

    CarpetaTemporal carpeta;
    EntornoSimulado entorno;
    const std::string ini = carpeta / "velora.INI";
};

// "; nota café" saved in Windows-1252 in a UTF-8 file: that line reads in its code page, every
// other line stays UTF-8, and "Diseño" keeps its 120 minutes.
TEST_F(Vecinos, UnaLineaEnOtraCodificacionNoCambiaLasDemas) {
    const std::string original = fixture("utf8_linea_1252.ini");
    escribirArchivo(ini, original);
    EXPECT_EQ(leerRealIni("Diseño", "Minutos", -1), 120);
    EXPECT_EQ(leerRealIni("DISEÑO", "Minutos", -1), 120);
    EXPECT_EQ(lista(ini), (std::vector<std::string>{"Web", "Diseño"}));

    escribirRealIni("Diseño", "Minutos", 121.5);
    escribirCadenaIni("Diseño", "Nota", "café ñ");
    escribirCadenaIni("Año", "Activo", "N");
    std::string esperado = original;
    esperado.replace(esperado.find("Minutos=120"), 11, "Minutos=121.5");
    esperado.insert(esperado.find("Precio Hora=20\n") + 15, "Nota=café ñ\n");
    esperado += "[Año]\nActivo=N\n";
    EXPECT_EQ(leerArchivo(ini), esperado) << "one section of each name, the stray line kept byte for byte, new text in UTF-8";
    EXPECT_EQ(leerCadenaIni("Diseño", "Nota", ""), "café ñ");
    EXPECT_EQ(lista(ini), (std::vector<std::string>{"Web", "Diseño", "Año"}));
}

// Lines of both encodings name one section, and a key line that a write keeps stays in its own.
TEST_F(Vecinos, LosNombresCoincidenEntreLasDosCodificaciones) {
    const std::string texto = "[Dise\xF1o]\nA\xF1o=1\n[Caf\xC3\xA9]\nA=2\n";
    EXPECT_EQ(leerValorIni(texto, "DISEÑO", "año"), "1");
    EXPECT_EQ(leerValorIni(texto, "café", "a"), "2");
    // The key "Año" is spelled in Windows-1252: its new value goes in that code page too, so
    // that the line reads whole; new lines go in UTF-8, since the text holds lines of both.
    EXPECT_EQ(escribirValorIni(texto, "diseño", "AÑO", "señal"), "[Dise\xF1o]\nA\xF1o=se\xF1" "al\n[Caf\xC3\xA9]\nA=2\n");
    EXPECT_EQ(escribirValorIni(texto, "Diseño", "Nota", "ñ"), "[Dise\xF1o]\nA\xF1o=1\nNota=ñ\n[Caf\xC3\xA9]\nA=2\n");
}

TEST_F(Vecinos, TabuladorVerticalYSaltoDePaginaSonBlancos) {
    const std::string texto = fixture("blancos.ini");
    const struct {
        const char* seccion;
        const char* clave;
        std::optional<std::string> valor;
    } casos[] = {
        {"Web", "Activo", "S"},
        {"web", "Minutos", "12.5"},
        {" \vWeb\f", "\tActivo\v", "S"},
        {"Otro", "Activo", "N"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.seccion) + "/" + c.clave);
        EXPECT_EQ(leerValorIni(texto, c.seccion, c.clave), c.valor);
    }
    // A write finds the same section and key, and replaces that line alone.
    const std::string escrito = escribirValorIni(texto, "Web", "Activo", "N");
    EXPECT_EQ(escrito, std::string(texto).replace(texto.find("\vActivo"), 12, "Activo=N"));
    EXPECT_EQ(leerSeccionIni(escrito, "Web")->size(), 2u);
}

// Another process takes the file's lock and keeps it (a stuck copy, a backup tool): after the
// wait every access gives up with a clear error and the file stays as it was.
TEST_F(Vecinos, UnBloqueoQueNoSeSueltaNoCongelaNada) {
    const std::string original = "[Web]\nActivo=S\nMinutos=5\n";
    escribirArchivo(ini, original);
    int listo[2];
    ASSERT_EQ(::pipe(listo), 0);
    const pid_t otro = ::fork();
    if (otro == 0) {
        const int fd = ::open(ini.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        static_cast<void>(::write(listo[1], "x", 1));
        for (;;) ::pause();
    }
    ::close(listo[1]);
    char c;
    ASSERT_EQ(::read(listo[0], &c, 1), 1);
    ::close(listo[0]);

    const auto error = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<none>";
    };
    const std::string bloqueado = "Otro programa tiene bloqueado el archivo «" + ini + "» y no lo ha soltado en 5 segundos";
    EXPECT_EQ(error([] { leerCadenaIni("Web", "Activo", ""); }), bloqueado);
    EXPECT_EQ(error([&] { lista(ini); }), bloqueado);
    EXPECT_EQ(error([] { escribirCadenaIni("Web", "Activo", "N"); }), bloqueado);
    EXPECT_EQ(leerArchivo(ini), original);
    EXPECT_EQ(carpeta.nombres(), std::vector<std::string>{"velora.INI"});

    ::kill(otro, SIGKILL);
    esperar(otro);
    escribirCadenaIni("Web", "Activo", "N");  // once the holder is gone the file is free again
    EXPECT_EQ(leerCadenaIni("Web", "Activo", ""), "N");
}

// A file marked read-only is not replaced behind the user's back, whoever the user is: beside
// the program it is passed over for the user's own file, and written by its path it is
// refused.
TEST_F(Vecinos, SoloLecturaTambienParaRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "the case of root needs root";
    const std::string original = "[Web]\nActivo=S\n";
    escribirArchivo(ini, original);
    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
    try {
        escribirValorArchivoIni(ini, "Web", "Activo", "N");
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Permiso denegado: el archivo «" + ini + "» no admite escritura");
    }
    escribirCadenaIni("Web", "Activo", "N");
    EXPECT_EQ(leerArchivo(carpeta / "datos/velora/velora.INI"), "[Web]\nActivo=N\n");
    EXPECT_EQ(leerArchivo(ini), original);
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(leerValorArchivoIni(ini, "Web", "Activo"), "S");
}

TEST(MensajesDeError, CausasEnEspanolOLasPalabrasDelSistema) {
    const struct {
        int codigo;
        OperacionES operacion;
        const char* mensaje;
    } casos[] = {
        {ENOENT, OperacionES::lectura, "Archivo no encontrado"},
        {ENOTDIR, OperacionES::lectura, "Nombre de archivo no válido"},
        {ENAMETOOLONG, OperacionES::lectura, "Nombre de archivo no válido"},
        {ELOOP, OperacionES::lectura, "Demasiados niveles de enlaces simbólicos"},
        {EMFILE, OperacionES::lectura, "Demasiados archivos abiertos"},
        {ENFILE, OperacionES::lectura, "Demasiados archivos abiertos"},
        {EACCES, OperacionES::lectura, "Permiso denegado"},
        {EPERM, OperacionES::lectura, "Permiso denegado"},
        {ENOSPC, OperacionES::escritura, "No queda espacio en el disco"},
        {EDQUOT, OperacionES::escritura, "Se ha agotado su cuota de disco"},
        {EROFS, OperacionES::escritura, "El sistema de archivos es de solo lectura"},
        {EIO, OperacionES::lectura, "Error de entrada/salida al leer del disco"},
        {EIO, OperacionES::escritura, "Error de entrada/salida al escribir en el disco"},
        // The system's words in UTF-8, from its Spanish translations or from the table: "más",
        // not "m?s" as the translations give it in an ASCII character set.
        {ENOLCK, OperacionES::lectura, "No se pueden bloquear más ficheros"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(mensajeErrorES(c.codigo, c.operacion), c.mensaje);
    }
    // Other errors: the system's words, in Spanish, never a bare error number.
    for (const int codigo : {EBUSY, ETXTBSY, EFBIG, EOVERFLOW, ENOLCK}) {
        SCOPED_TRACE(codigo);
        const std::string mensaje = mensajeErrorES(codigo);
        EXPECT_EQ(mensaje.find("Error E/S"), std::string::npos) << mensaje;
        EXPECT_EQ(mensaje.find(std::to_string(codigo)), std::string::npos) << mensaje;
        EXPECT_NE(mensaje, std::strerror(codigo));
        EXPECT_FALSE(mensaje.empty());
        EXPECT_EQ(mensaje.find('?'), std::string::npos) << mensaje;
    }
}

}  // namespace
