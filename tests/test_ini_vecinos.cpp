// The settings file beside real neighbours: a UTF-8 file with one line that an old editor saved
// in Windows-1252, blanks of every kind around names and values, another process that holds the
// file's lock and never lets go, a file marked read-only when root runs the program, and system
// errors worded for the user.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
namespace fs = std::filesystem;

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

// Another process takes a lock and keeps it. On the settings file itself (any user who may read
// the file can, a backup tool too) it holds up no one: readers take no lock and writers lock
// the lock file beside it. On the lock file (a writer that is stuck) the reads go on, and after
// the wait every write gives up with a clear error, the file as it was; once the holder is gone
// the writes go through again.
TEST_F(Vecinos, UnBloqueoQueNoSeSueltaSoloDetieneSiEsDeUnEscritor) {
    const std::string original = "[Web]\nActivo=S\nMinutos=5\n";
    const std::string cerrojo = carpeta / ".velora.INI.cerrojo";
    const struct {
        const char* quien;
        std::string bloqueado;
        bool detieneEscrituras;
    } casos[] = {
        {"a reader holding the settings file", ini, false},
        {"a writer holding the lock file", cerrojo, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quien);
        escribirArchivo(ini, original);
        escribirArchivo(cerrojo, "");
        int listo[2];
        ASSERT_EQ(::pipe(listo), 0);
        const pid_t otro = ::fork();
        if (otro == 0) {
            const int fd = ::open(c.bloqueado.c_str(), O_RDONLY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            if (::write(listo[1], "x", 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(listo[1]);
        char x;
        ASSERT_EQ(::read(listo[0], &x, 1), 1);
        ::close(listo[0]);

        const auto error = [](auto&& f) -> std::string {
            try {
                f();
            } catch (const std::exception& e) {
                return e.what();
            }
            return "<none>";
        };
        EXPECT_EQ(leerCadenaIni("Web", "Activo", ""), "S");
        EXPECT_EQ(lista(ini), std::vector<std::string>{"Web"});
        EXPECT_EQ(error([] { escribirCadenaIni("Web", "Activo", "N"); }),
                  c.detieneEscrituras
                      ? "Otro programa tiene bloqueado el archivo «" + ini + "» y no lo ha soltado en 5 segundos"
                      : "<none>");
        EXPECT_EQ(leerArchivo(ini), c.detieneEscrituras ? original : "[Web]\nActivo=N\nMinutos=5\n");
        EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));

        ::kill(otro, SIGKILL);
        esperar(otro);
        escribirCadenaIni("Web", "Minutos", "6");  // once the holder is gone the file is free again
        EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), "6");
    }
}

// Copies that writers killed before their rename left beside the file, of this version's names
// or of the fixed one of earlier versions, are cleared by the next write; a thing of that
// fixed name that cannot be cleared (a folder) blocks nothing, since each write's copy has a
// name that no one could make ready.
TEST_F(Vecinos, LasCopiasAbandonadasNoBloqueanYSeQuitan) {
    // Names that are not copies of this file, which stay.
    const std::vector<std::string> otros{".otro.INI.Ab12Cd", ".velora.INI.Ab-12Cd", ".velora.INI.Ab12C", "velora.INI.Ab12Cd"};
    for (const bool carpetaConElNombreFijo : {false, true}) {
        SCOPED_TRACE(carpetaConElNombreFijo ? "a folder of the fixed name" : "copies left over");
        for (const auto& n : carpeta.nombres()) fs::remove_all(carpeta.ruta() / n);
        escribirArchivo(ini, "[Web]\nActivo=S\n");
        for (const auto& n : otros) escribirArchivo(carpeta / n, "");
        if (carpetaConElNombreFijo) {
            fs::create_directory(carpeta / ".velora.INI.nuevo");
        } else {
            for (const char* copia : {".velora.INI.Ab12Cd", ".velora.INI.0z9Y8x", ".velora.INI.nuevo"})
                escribirArchivo(carpeta / copia, "[Web]\n");
        }
        for (int i = 0; i < 3; ++i) escribirCadenaIni("Web", "Minutos", std::to_string(i));
        EXPECT_EQ(leerArchivo(ini), "[Web]\nActivo=S\nMinutos=2\n");
        std::vector<std::string> quedan = otros;
        quedan.insert(quedan.end(), {".velora.INI.cerrojo", "velora.INI"});
        if (carpetaConElNombreFijo) quedan.push_back(".velora.INI.nuevo");
        std::sort(quedan.begin(), quedan.end());
        EXPECT_EQ(carpeta.nombres(), quedan);
    }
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

// The writers' lock file lets in only those who may write the settings file: one that this
// user (or root) owns is given the mode that the file's write bits call for; one that someone
// who may not write the file could open, and so hold, is refused by name, nothing written. The
// writer is the user nobody (65534), or root; 12345 is another user; 65534 is also a group.
TEST(CerrojoDeEscritores, SoloLoAbrenQuienesPuedenEscribirElArchivo) {
    if (::geteuid() != 0) GTEST_SKIP() << "the cases of other owners need root";
    constexpr uid_t nadie = 65534, otro = 12345;
    enum class Cerrojo { ninguno, archivo, enlace, fifo };
    const struct {
        const char* que;
        uid_t dueno, grupo;  // the settings file's
        mode_t modo;
        Cerrojo cerrojo;
        uid_t duenoCerrojo, grupoCerrojo;
        mode_t modoCerrojo;
        mode_t modoCarpeta;
        bool comoRoot;
        const char* resultado;  // "ok", or how the refusal starts after the lock file's name
        const char* despues;    // the lock file's owner, group and mode afterwards
    } casos[] = {
        {"none yet, a private file", nadie, nadie, 0644, Cerrojo::ninguno, 0, 0, 0, 0755, false, "ok", "65534:65534 0600"},
        {"none yet, a group's file", nadie, nadie, 0664, Cerrojo::ninguno, 0, 0, 0, 0755, false, "ok", "65534:65534 0660"},
        {"none yet, root writes the user's file", nadie, nadie, 0640, Cerrojo::ninguno, 0, 0, 0, 0755, true, "ok",
         "65534:65534 0600"},
        {"the user's own, open to all", nadie, nadie, 0644, Cerrojo::archivo, nadie, nadie, 0666, 0755, false, "ok",
         "65534:65534 0600"},
        {"root's, readable by all", nadie, nadie, 0644, Cerrojo::archivo, 0, 0, 0644, 0755, false, " (modo 0644) deja abrirlo",
         "0:0 0644"},
        {"another user's", nadie, nadie, 0644, Cerrojo::archivo, otro, otro, 0600, 0755, false,
         " es de otro usuario (uid 12345)", "12345:12345 0600"},
        {"a group member's, of the file's group", nadie, nadie, 0664, Cerrojo::archivo, otro, nadie, 0660, 0755, false, "ok",
         "12345:65534 0660"},
        {"a group member's, the file not the group's to write", nadie, nadie, 0644, Cerrojo::archivo, otro, nadie, 0660, 0755,
         false, " es de otro usuario (uid 12345)", "12345:65534 0660"},
        {"a group member's, in a folder that everyone may write", nadie, nadie, 0664, Cerrojo::archivo, otro, nadie, 0660,
         01777, false, " es de otro usuario (uid 12345)", "12345:65534 0660"},
        {"a link", nadie, nadie, 0644, Cerrojo::enlace, nadie, nadie, 0, 0755, false, " es un enlace simbólico", "link"},
        {"a FIFO", nadie, nadie, 0644, Cerrojo::fifo, nadie, nadie, 0600, 0755, false, " no es un archivo corriente", "fifo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        CarpetaTemporal temporal;
        ASSERT_EQ(::chmod(temporal.ruta().c_str(), 0755), 0);
        const std::string carpeta = temporal / "d", ini = carpeta + "/velora.INI", cerrojo = carpeta + "/.velora.INI.cerrojo";
        ASSERT_EQ(::mkdir(carpeta.c_str(), 0700), 0);
        ASSERT_EQ(::chown(carpeta.c_str(), nadie, nadie), 0);
        ASSERT_EQ(::chmod(carpeta.c_str(), c.modoCarpeta), 0);
        escribirArchivo(ini, "[Web]\nA=1\n");
        ASSERT_EQ(::chown(ini.c_str(), c.dueno, c.grupo), 0);
        ASSERT_EQ(::chmod(ini.c_str(), c.modo), 0);
        if (c.cerrojo == Cerrojo::archivo) escribirArchivo(cerrojo, "");
        if (c.cerrojo == Cerrojo::enlace) {
            ASSERT_EQ(::symlink("velora.INI", cerrojo.c_str()), 0);
        }
        if (c.cerrojo == Cerrojo::fifo) {
            ASSERT_EQ(::mkfifo(cerrojo.c_str(), 0600), 0);
        }
        if (c.cerrojo != Cerrojo::ninguno) {
            ASSERT_EQ(::lchown(cerrojo.c_str(), c.duenoCerrojo, c.grupoCerrojo), 0);
            if (c.cerrojo != Cerrojo::enlace) {
                ASSERT_EQ(::chmod(cerrojo.c_str(), c.modoCerrojo), 0);
            }
        }
        const auto escribir = [&]() -> std::string {
            try {
                escribirValorArchivoIni(ini, "Web", "A", "2");
            } catch (const std::exception& e) {
                return e.what();
            }
            return "ok";
        };
        const std::optional<std::string> resultado = c.comoRoot ? escribir() : sinPrivilegios(escribir);
        if (!resultado) GTEST_SKIP() << "cannot give up root privileges here";
        if (std::string(c.resultado) == "ok") {
            EXPECT_EQ(*resultado, "ok");
            EXPECT_EQ(leerArchivo(ini), "[Web]\nA=2\n");
        } else {
            EXPECT_TRUE(resultado->starts_with("El archivo de bloqueo «" + cerrojo + "»" + c.resultado)) << *resultado;
            EXPECT_NE(resultado->find("no se ha cambiado nada"), std::string::npos) << *resultado;
            EXPECT_EQ(leerArchivo(ini), "[Web]\nA=1\n");
        }
        struct stat st {};
        ASSERT_EQ(::lstat(cerrojo.c_str(), &st), 0);
        char despues[64];
        std::snprintf(despues, sizeof despues, "%u:%u %04o", st.st_uid, st.st_gid, st.st_mode & 07777);
        EXPECT_EQ(S_ISLNK(st.st_mode) ? "link" : S_ISFIFO(st.st_mode) ? "fifo" : std::string(despues), c.despues);
    }
}

// A user who may read the settings file but not write it can open no lock file, and so can
// hold up no writer; its own accesses that change nothing go on without the lock, and those
// that would change something are refused, nothing written.
TEST(CerrojoDeEscritores, UnLectorNoLoAbrePeroPuedeDecidirNoEscribir) {
    if (::geteuid() != 0) GTEST_SKIP() << "the case of another user needs root";
    CarpetaTemporal carpeta;
    ASSERT_EQ(::chmod(carpeta.ruta().c_str(), 0755), 0);
    const std::string ini = carpeta / "velora.INI", cerrojo = carpeta / ".velora.INI.cerrojo";
    escribirArchivo(ini, "[Web]\nA=1\n");
    ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
    escribirValorArchivoIni(ini, "Web", "B", "1");  // root's write makes the lock file
    const auto resultado = sinPrivilegios([&] {
        std::string visto;
        modificarSeccionArchivoIni(ini, "Web", [&](std::optional<std::vector<ClaveIni>> claves) {
            visto = claves ? std::to_string(claves->size()) + " keys" : "none";
            return std::vector<CambioIni>{};
        });
        std::string escritura = "ok";
        try {
            escribirValorArchivoIni(ini, "Web", "A", "2");
        } catch (const std::exception& e) {
            escritura = e.what();
        }
        const int fd = ::open(cerrojo.c_str(), O_RDONLY);
        const std::string apertura = fd < 0 ? std::strerror(errno) : "opened";
        if (fd >= 0) ::close(fd);
        return visto + "|" + escritura + "|" + apertura;
    });
    if (!resultado) GTEST_SKIP() << "cannot give up root privileges here";
    EXPECT_EQ(*resultado, "2 keys|Permiso denegado: el archivo «" + ini + "» no admite escritura|" + std::strerror(EACCES));
    EXPECT_EQ(leerArchivo(ini), "[Web]\nA=1\nB=1\n");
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
