// The settings file on disk: where it lies, the two text routines through the real file,
// durable and locked writes, and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "ArchivoIni.h"
#include "ArchivoTexto.h"
#include "Entorno.h"
#include "Errores.h"
#include "IniTexto.h"
#include "ListaProgramas.h"
#include "UbicacionIni.h"
#include "UnidadProcedimientos.h"
#include "ini_utiles.h"

using namespace ini_utiles;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// The message of the exception of type E that `f` throws ("<none>" when it throws none).
template <typename E, typename F>
std::string mensajeDe(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<none>";
}

mode_t modo(const std::string& ruta) {
    struct stat st {};
    if (::stat(ruta.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

class ArchivoIniTest : public ::testing::Test {
protected:
    // The program's own velora.INI, empty: nothing is ever made beside the program.
    void SetUp() override {
        entorno.rutaEjecutable = carpeta / "velora";
        entorno.carpetaDatos = carpeta / "datos";
        escribirArchivo(ini, "");
    }

    EntornoSimulado entorno;
    CarpetaTemporal carpeta;
    const std::string ini = carpeta / "velora.INI";
};

TEST(RutaIni, ExtensionCambiadaPorINI) {
    const std::pair<const char*, const char*> casos[] = {
        {"/a/horas.exe", "/a/horas.INI"},
        {"/mis.datos/horas", "/mis.datos/horas.INI"},
        {"/a/horas", "/a/horas.INI"},
        {"/a/horas.tar.gz", "/a/horas.tar.INI"},
        {"/a/horas.", "/a/horas.INI"},
        {"/a/.oculto", "/a/.INI"},
        {"/a.b/c.d/horas", "/a.b/c.d/horas.INI"},
        {"/a/b:c.exe", "/a/b:c.INI"},
        {"/usr/bin/velora", "/usr/bin/velora.INI"},
    };
    for (const auto& [ejecutable, esperado] : casos) {
        SCOPED_TRACE(ejecutable);
        EXPECT_EQ(rutaIniDeEjecutable(ejecutable), esperado);
    }
}

// The helper program, copied under the names of real executables, finds its settings file
// through its own path. The copies go beside the helper, where programs may run (a temporary
// folder may be mounted noexec).
TEST(RutaIni, ProgramasCopiadosConNombresReales) {
    CarpetaTemporal carpeta(fs::path(VELORA_INI_AYUDANTE).parent_path());
    const fs::path base = fs::canonical(carpeta.ruta());
    const std::pair<const char*, const char*> casos[] = {
        {"a/horas", "a/horas.INI"},
        {"b/horas.exe", "b/horas.INI"},
        {"mis.datos/horas", "mis.datos/horas.INI"},
    };
    for (const auto& [programa, esperado] : casos) {
        SCOPED_TRACE(programa);
        const fs::path copia = base / programa;
        fs::create_directories(copia.parent_path());
        fs::copy_file(VELORA_INI_AYUDANTE, copia);
        escribirArchivo((base / esperado).string(), "");  // nothing is ever made beside a program
        const Resultado r = ejecutar({copia.string(), "ruta"});
        EXPECT_EQ(r.estado, 0);
        EXPECT_EQ(r.salida, (base / esperado).string() + "\nvalor\n");
        EXPECT_EQ(leerArchivo((base / esperado).string()), "[Prueba]\nClave=valor\n");
    }
}

// A read finds the settings file by a shorter way than a write (its checks made on the open
// file), which must come to the same file, value and refusal as the rule itself in every
// case of the rule, for root and for another user.
TEST(RutaIni, LaLecturaLlegaAlMismoArchivoQueLaRegla) {
    if (::geteuid() != 0) GTEST_SKIP() << "the cases of other owners need root";
    using Preparar = std::function<void(const fs::path& base, uid_t quien)>;
    const auto archivo = [](const fs::path& ruta, const std::string& valor, uid_t dueno, mode_t modo) {
        escribirArchivo(ruta.string(), "[Web]\nA=" + valor + "\n");
        ASSERT_EQ(::chown(ruta.c_str(), dueno, dueno), 0);
        ASSERT_EQ(::chmod(ruta.c_str(), modo), 0);
    };
    const auto carpeta = [](const fs::path& ruta, uid_t dueno, mode_t modo) {
        fs::create_directories(ruta);
        ASSERT_EQ(::chown(ruta.c_str(), dueno, dueno), 0);
        ASSERT_EQ(::chmod(ruta.c_str(), modo), 0);
    };
    const auto delUsuario = [&](const fs::path& base, uid_t quien, mode_t modoCarpeta, uid_t dueno, mode_t modo) {
        carpeta(base / "datos", quien, 0755);
        carpeta(base / "datos/velora", quien, modoCarpeta);
        archivo(base / "datos/velora/velora.INI", "usuario", dueno, modo);
    };
    const uid_t otro = 12345;
    const struct {
        const char* caso;
        Preparar preparar;
        const char* empieza;  // how the rule's answer starts: the file used, or the refusal
    } casos[] = {
        {"own file beside", [&](const fs::path& b, uid_t q) { archivo(b / "bin/velora.INI", "junto", q, 0644); }, "junto|junto"},
        {"read-only file beside",
         [&](const fs::path& b, uid_t q) {
             archivo(b / "bin/velora.INI", "junto", q, 0444);
             delUsuario(b, q, 0700, q, 0600);
         },
         "usuario|usuario"},
        {"nothing anywhere", [](const fs::path&, uid_t) {}, "usuario|-"},
        {"the user's file", [&](const fs::path& b, uid_t q) { delUsuario(b, q, 0700, q, 0600); }, "usuario|usuario"},
        {"user's folder open to all", [&](const fs::path& b, uid_t q) { delUsuario(b, q, 0777, q, 0600); }, "rechazo|La carpeta"},
        {"user's file open to all", [&](const fs::path& b, uid_t q) { delUsuario(b, q, 0700, q, 0666); }, "rechazo|El archivo"},
        {"user's file of another", [&](const fs::path& b, uid_t q) { delUsuario(b, q, 0700, otro, 0600); }, "rechazo|El archivo"},
        {"user's file a link",
         [&](const fs::path& b, uid_t q) {
             delUsuario(b, q, 0700, q, 0600);
             fs::rename(b / "datos/velora/velora.INI", b / "datos/velora/real.INI");
             fs::create_symlink("real.INI", b / "datos/velora/velora.INI");
             ASSERT_EQ(::lchown((b / "datos/velora/velora.INI").c_str(), q, q), 0);
         },
         "usuario|usuario"},
        {"own link beside",
         [&](const fs::path& b, uid_t q) {
             carpeta(b / "otra", q, 0755);
             archivo(b / "otra/real.INI", "enlazado", q, 0644);
             fs::create_symlink(b / "otra/real.INI", b / "bin/velora.INI");
             ASSERT_EQ(::lchown((b / "bin/velora.INI").c_str(), q, q), 0);
         },
         "junto|enlazado"},
        {"another's link beside",
         [&](const fs::path& b, uid_t q) {
             archivo(b / "bin/real.INI", "enlazado", q, 0644);
             fs::create_symlink("real.INI", b / "bin/velora.INI");
             ASSERT_EQ(::lchown((b / "bin/velora.INI").c_str(), otro, otro), 0);
         },
         "rechazo|El enlace"},
        {"a folder beside", [&](const fs::path& b, uid_t q) { carpeta(b / "bin/velora.INI", q, 0755); }, "junto|-"},
        {"another's file in a sticky folder",
         [&](const fs::path& b, uid_t q) {
             ASSERT_EQ(::chmod((b / "bin").c_str(), 01777), 0);
             archivo(b / "bin/velora.INI", "junto", otro, 0666);
             delUsuario(b, q, 0700, q, 0600);
         },
         "usuario|usuario"},
        {"another's file in a folder open to all",
         [&](const fs::path& b, uid_t q) {
             ASSERT_EQ(::chmod((b / "bin").c_str(), 0777), 0);
             archivo(b / "bin/velora.INI", "junto", otro, 0666);
             delUsuario(b, q, 0700, q, 0600);
         },
         "usuario|usuario"},
        {"own file in a folder open to all",
         [&](const fs::path& b, uid_t q) {
             ASSERT_EQ(::chmod((b / "bin").c_str(), 0777), 0);
             archivo(b / "bin/velora.INI", "junto", q, 0644);
         },
         "junto|junto"},
        {"a data folder of another user's, nothing in it yet",
         [&](const fs::path& b, uid_t) { carpeta(b / "datos", otro, 0755); }, "rechazo|La carpeta «"},
    };
    for (const auto& c : casos) {
        for (const uid_t quien : {uid_t{0}, uid_t{65534}}) {
            SCOPED_TRACE(std::string(c.caso) + (quien == 0 ? " (root)" : " (another user)"));
            CarpetaTemporal temporal;
            const fs::path base = temporal.ruta();
            ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
            carpeta(base / "bin", quien, 0755);
            c.preparar(base, quien);
            EntornoSimulado entorno;
            entorno.rutaEjecutable = (base / "bin/velora").string();
            entorno.carpetaDatos = (base / "datos").string();
            const std::string junto = (base / "bin/velora.INI").string();
            const auto cual = [&](const std::string& ruta) { return ruta == junto ? "junto|" : "usuario|"; };
            const auto respuestas = [&] {
                std::string porLaRegla, alLeer;
                try {
                    const std::string ruta = rutaArchivoIni();
                    porLaRegla = cual(ruta) + leerValorArchivoIni(ruta, "Web", "A").value_or("-");
                } catch (const EInOutError& e) {
                    porLaRegla = "rechazo|"s + e.what();
                }
                try {
                    std::string ruta;
                    const auto valor = leerArchivoAbierto(abrirArchivoIniEnUso(ruta),
                                                          [](std::string_view t) { return leerValorIni(t, "Web", "A"); });
                    alLeer = cual(ruta) + (valor && *valor ? **valor : "-");
                    if (leerCadenaIni("Web", "A", "-") != (valor && *valor ? **valor : "-")) alLeer += " (another value)";
                } catch (const EInOutError& e) {
                    alLeer = "rechazo|"s + e.what();
                }
                return porLaRegla + "\n" + alLeer;
            };
            const auto resultado = quien == 0 ? std::optional<std::string>(respuestas()) : sinPrivilegios(respuestas);
            if (!resultado) GTEST_SKIP() << "cannot give up root privileges here";
            const std::size_t salto = resultado->find('\n');
            const std::string porLaRegla = resultado->substr(0, salto), alLeer = resultado->substr(salto + 1);
            EXPECT_EQ(alLeer, porLaRegla);
            EXPECT_TRUE(porLaRegla.starts_with(c.empieza)) << porLaRegla;
        }
    }
}

TEST_F(ArchivoIniTest, SinArchivoLaLecturaDaElDefectoSinBlancosFinalesYNoCreaNada) {
    fs::remove(ini);
    const std::pair<const char*, const char*> casos[] = {
        {"0  ", "0"}, {"  a b  ", "  a b"}, {"   ", ""}, {"", ""}, {"N", "N"},
    };
    for (const auto& [defecto, esperado] : casos) {
        SCOPED_TRACE(defecto);
        EXPECT_EQ(leerCadenaIni("Web", "Activo", defecto), esperado);
    }
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_EQ(leerValorArchivoIni(ini, "Web", "Activo"), std::nullopt);
    EXPECT_EQ(carpeta.nombres(), std::vector<std::string>{});
}

TEST_F(ArchivoIniTest, LaPrimeraEscrituraCreaElArchivoYLasSiguientesLoCompletan) {
    // Without a file beside the program, the first write makes the user's own, in a folder of
    // the user's alone, whatever the umask.
    fs::remove(ini);
    const std::string delUsuario = carpeta / "datos/velora/velora.INI";
    const mode_t antes = ::umask(0);
    escribirCadenaIni("Web", "Activo", "S");
    ::umask(antes);
    EXPECT_EQ(leerArchivo(delUsuario), "[Web]\nActivo=S\n");
    EXPECT_EQ(modo(delUsuario), 0600u);
    EXPECT_EQ(modo(carpeta / "datos/velora"), 0700u);
    EXPECT_EQ(carpeta.nombres(), std::vector<std::string>{"datos"});
    // The writers' lock file beside it, for the user alone; no temporary file left.
    EXPECT_EQ(CarpetaTemporal::nombresDe(carpeta / "datos/velora"), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));
    EXPECT_EQ(modo(carpeta / "datos/velora/.velora.INI.cerrojo"), 0600u);
    fs::rename(delUsuario, ini);  // the rest beside the program

    escribirCadenaIni("Web", "Activo", "");
    escribirCadenaIni("web", "Minutos", "5");
    escribirCadenaIni("Otro", "Nota", std::string(3000, 'x'));
    EXPECT_EQ(leerArchivo(ini), "[Web]\nActivo=\nMinutos=5\n[Otro]\nNota=" + std::string(3000, 'x') + "\n");
    EXPECT_EQ(leerCadenaIni("WEB", "Activo", "defecto"), "");
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", "0"), "5");
    EXPECT_EQ(leerCadenaIni("Otro", "Nota", ""), std::string(2047, 'x'));
    EXPECT_EQ(leerCadenaIni("Otro", "Activo", "N "), "N");
}

TEST_F(ArchivoIniTest, LasLineasQueNoSeTocanQuedanIgualesByteAByte) {
    const std::string original = leerArchivo(VELORA_FIXTURES "/crlf.ini");
    escribirArchivo(ini, original);
    escribirCadenaIni("diseño", "Activo", "S");
    escribirCadenaIni("Nuevo", "Activo", "N");

    std::string esperado = original;
    const std::string registro = "[Diseño]\r\nActivo=\r\n";
    ASSERT_NE(esperado.find(registro), std::string::npos);
    esperado.replace(esperado.find(registro), registro.size(), "[Diseño]\r\nActivo=S\r\n");
    esperado += "[Nuevo]\r\nActivo=N\r\n";
    EXPECT_EQ(leerArchivo(ini), esperado);
}

TEST_F(ArchivoIniTest, ConservaLosPermisosYEscribeATravesDeUnEnlace) {
    escribirArchivo(ini, "[Web]\nA=1\n");
    fs::permissions(ini, fs::perms(0640));
    escribirCadenaIni("Web", "A", "2");
    EXPECT_EQ(modo(ini), 0640u);
    EXPECT_EQ(leerArchivo(ini), "[Web]\nA=2\n");
    if (::geteuid() == 0) {  // root writing a user's file leaves it the user's
        ASSERT_EQ(::chown(ini.c_str(), 65534, 65534), 0);
        escribirCadenaIni("Web", "A", "3");
        struct stat st {};
        ASSERT_EQ(::stat(ini.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }

    // A relative link into another folder, and a link whose target does not exist yet.
    fs::create_directory(carpeta / "datos");
    const std::string real = carpeta / "datos/real.INI";
    escribirArchivo(real, "[Web]\nA=1\n");
    fs::permissions(real, fs::perms(0604));
    const std::pair<std::string, std::string> enlaces[] = {{"datos/real.INI", real},
                                                           {carpeta / "datos/nuevo.INI", carpeta / "datos/nuevo.INI"}};
    for (const auto& [objetivo, archivo] : enlaces) {
        SCOPED_TRACE(objetivo);
        fs::remove(ini);
        fs::create_symlink(objetivo, ini);
        escribirCadenaIni("Web", "A", "3");
        EXPECT_TRUE(fs::is_symlink(ini));
        EXPECT_EQ(leerCadenaIni("Web", "A", ""), "3");
        EXPECT_EQ(leerArchivo(archivo), "[Web]\nA=3\n");
    }
    EXPECT_EQ(modo(real), 0604u);
    EXPECT_EQ(modo(carpeta / "datos/.real.INI.cerrojo"), 0600u) << "readers of the file may not open its lock file";
    EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "datos", "velora.INI"}));
    EXPECT_EQ(CarpetaTemporal::nombresDe(carpeta / "datos"),
              (std::vector<std::string>{".nuevo.INI.cerrojo", ".real.INI.cerrojo", "nuevo.INI", "real.INI"}));
}

TEST_F(ArchivoIniTest, UnaEscrituraFallidaAvisaYDejaElArchivoComoEstaba) {
    const std::size_t descriptores = descriptoresAbiertos();

    // A folder where the file should be: the write fails, the read finds nothing.
    fs::remove(ini);
    fs::create_directory(ini);
    EXPECT_EQ(mensajeDe<EIniFileException>([] { escribirCadenaIni("Web", "A", "1"); }),
              "Es un directorio: no se puede escribir el archivo «" + ini + "»");
    EXPECT_TRUE(fs::is_directory(ini));
    EXPECT_EQ(leerCadenaIni("Web", "A", "def"), "def");
    fs::remove(ini);

    // No file beside the program, and a user's data folder that cannot be made.
    fs::remove(ini);
    escribirArchivo(carpeta / "archivo", "");
    entorno.carpetaDatos = carpeta / "archivo";
    EXPECT_EQ(mensajeDe<EIniFileException>([] { escribirCadenaIni("Web", "A", "1"); }),
              "Nombre de archivo no válido: no se puede escribir el archivo «" + (carpeta / "archivo/velora/velora.INI") + "»");
    entorno.carpetaDatos = carpeta / "datos";
    fs::remove(carpeta / "archivo");

    // A disk that fills up half-way, by a limit on the size of the files that this process may
    // write: with a file there before, and with an empty one.
    const std::string antes = "; nota\r\n[Web]\r\nA=1\r\n" + std::string(3000, ';') + "\r\n";
    for (const bool habiaArchivo : {true, false}) {
        SCOPED_TRACE(habiaArchivo);
        escribirArchivo(ini, habiaArchivo ? antes : "");
        rlimit limite{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limite), 0);
        const rlimit reducido{1024, limite.rlim_max};
        const auto senal = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &reducido), 0);
        const std::string mensaje = mensajeDe<EIniFileException>([] { escribirCadenaIni("Web", "B", std::string(2000, 'b')); });
        ::setrlimit(RLIMIT_FSIZE, &limite);
        ::signal(SIGXFSZ, senal);
        EXPECT_EQ(mensaje, mensajeErrorES(EFBIG, OperacionES::escritura) + ": no se puede escribir el archivo «" + ini + "»");
        EXPECT_EQ(leerArchivo(ini), habiaArchivo ? antes : "");
        EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));
    }
    EXPECT_EQ(descriptoresAbiertos(), descriptores);
}

TEST_F(ArchivoIniTest, UnaCarpetaSinPermisoDeEscrituraNoSeToca) {
    escribirArchivo(ini, "[Web]\nA=1\n");
    fs::permissions(carpeta.ruta(), fs::perms(0755));
    fs::permissions(ini, fs::perms(0666));
    const auto resultado = sinPrivilegios([&] {
        const std::string escritura = mensajeDe<EIniFileException>([&] { escribirValorArchivoIni(ini, "Web", "A", "2"); });
        const std::string nuevo = mensajeDe<EIniFileException>([&] { escribirValorArchivoIni(carpeta / "otro.INI", "Web", "A", "2"); });
        return escritura + "|" + nuevo + "|" + leerValorArchivoIni(ini, "Web", "A").value_or("?");
    });
    if (!resultado) GTEST_SKIP() << "cannot give up root privileges here";
    const std::string carpetaSinPermiso = "Permiso denegado: la carpeta «" + carpeta.ruta().string() + "» no admite escritura";
    EXPECT_EQ(*resultado, carpetaSinPermiso + "|" + carpetaSinPermiso + "|1");
    EXPECT_EQ(leerArchivo(ini), "[Web]\nA=1\n");
    EXPECT_EQ(carpeta.nombres(), std::vector<std::string>{"velora.INI"});
}

TEST_F(ArchivoIniTest, UnArchivoQueNoSePuedeLeerEsUnErrorNoUnValorAusente) {
    escribirArchivo(ini, "[Web]\nA=1\n");
    fs::permissions(carpeta.ruta(), fs::perms(0755));
    fs::permissions(ini, fs::perms(0600));
    const auto resultado = sinPrivilegios([&] {
        return mensajeDe<EInOutError>([&] { leerValorArchivoIni(ini, "Web", "A"); }) + "|" +
               mensajeDe<EIniFileException>([&] { escribirValorArchivoIni(ini, "Web", "A", "2"); });
    });
    if (!resultado) GTEST_SKIP() << "cannot give up root privileges here";
    EXPECT_EQ(*resultado, "Permiso denegado: no se puede leer el archivo «" + ini + "»|Permiso denegado: no se puede leer el archivo «" +
                              ini + "»");
    EXPECT_EQ(leerArchivo(ini), "[Web]\nA=1\n");
}

TEST_F(ArchivoIniTest, NombresConSaltoDeLineaONuloSeRechazanSinEscribirNada) {
    const struct {
        std::string seccion, clave, valor;
    } casos[] = {{"a\nb", "A", "1"}, {"Web", "A\0B"s, "1"}, {"Web", "A", "1\r\n[Otro]"}};
    for (const bool habiaArchivo : {false, true}) {
        if (habiaArchivo) escribirArchivo(ini, "[Web]\nA=0\n");
        for (const auto& c : casos) {
            SCOPED_TRACE(c.seccion + "/" + c.clave + "/" + c.valor);
            const std::string mensaje = mensajeDe<EIniFileException>([&] { escribirCadenaIni(c.seccion, c.clave, c.valor); });
            EXPECT_TRUE(mensaje.ends_with(" no puede contener saltos de línea ni el carácter NUL: no se escribe en el archivo «" + ini + "»") ||
                        mensaje == "Un valor no puede contener saltos de línea: no se escribe en el archivo «" + ini + "»")
                << mensaje;
            if (habiaArchivo) EXPECT_EQ(leerArchivo(ini), "[Web]\nA=0\n");
            else EXPECT_EQ(leerArchivo(ini), "");
        }
    }
}

// Several copies of the program writing to one file at once: each write is a locked
// read-modify-write, so none loses another's key.
TEST_F(ArchivoIniTest, VariosProcesosALaVezNoPierdenEscrituras) {
    constexpr int kProcesos = 3, kEscrituras = 80;
    std::vector<pid_t> hijos;
    for (int p = 0; p < kProcesos; ++p)
        hijos.push_back(lanzar({VELORA_INI_AYUDANTE, "escribir", carpeta / "velora", "Web",
                                "p" + std::to_string(p) + "_", std::to_string(kEscrituras)}));
    for (const pid_t hijo : hijos) EXPECT_EQ(esperar(hijo), 0);

    const std::string texto = leerArchivo(ini);
    int perdidas = 0;
    for (int p = 0; p < kProcesos; ++p)
        for (int i = 0; i < kEscrituras; ++i)
            if (leerValorIni(texto, "Web", "p" + std::to_string(p) + "_" + std::to_string(i)) != std::to_string(i))
                ++perdidas;
    EXPECT_EQ(perdidas, 0);
    EXPECT_EQ(texto.find("[Web]"), texto.rfind("[Web]"));
    EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));
}

// A writer killed at random moments never leaves a torn file: what is there is the file before
// some write or after it, byte for byte. Readers meanwhile always find a whole file, and the
// dead writer's lock does not block the next write.
TEST_F(ArchivoIniTest, UnEscritorMatadoAMitadNoDejaUnArchivoRoto) {
    std::string base = "[Relleno]\n";
    for (int i = 0; i < 3000; ++i) base += "Clave " + std::to_string(i) + "=" + std::string(40, 'r') + "\n";
    escribirArchivo(ini, base);

    // Whether a text is the file before some write or after it.
    std::optional<std::string> ultimo;
    const auto entero = [&](const std::string& texto) {
        const auto n = leerValorIni(texto, "Contador", "n");
        if (n) ultimo = n;
        return texto == (n ? escribirValorIni(base, "Contador", "n", *n) : base);
    };

    std::mt19937 azar(12345);
    for (int ronda = 0; ronda < 6; ++ronda) {
        SCOPED_TRACE(ronda);
        const pid_t hijo = lanzar({VELORA_INI_AYUDANTE, "bucle", carpeta / "velora", "Contador", "n"});
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(20 + azar() % 100);
        int lecturasRotas = 0;
        while (std::chrono::steady_clock::now() < fin) {
            if (leerValorArchivoIni(ini, "relleno", "Clave 2999") != std::string(40, 'r')) ++lecturasRotas;
            if (!entero(leerArchivo(ini))) ++lecturasRotas;  // unlocked, as any other program reads it
        }
        ::kill(hijo, SIGKILL);
        EXPECT_EQ(esperar(hijo), 128 + SIGKILL);
        EXPECT_EQ(lecturasRotas, 0);
        EXPECT_TRUE(entero(leerArchivo(ini)));
    }
    EXPECT_TRUE(ultimo.has_value()) << "the writer never completed a write";

    escribirCadenaIni("Contador", "n", "fin");
    EXPECT_EQ(leerArchivo(ini), escribirValorIni(base, "Contador", "n", "fin"));
}


// A settings file made on Windows: read and written in Windows-1252, a text the code page lacks
// refused with the file as it was.
TEST_F(ArchivoIniTest, UnArchivoHechoEnWindows) {
    const std::string original = leerArchivo(VELORA_FIXTURES "/windows1252.ini");
    escribirArchivo(ini, original);
    EXPECT_EQ(leerCadenaIni("diseño", "Nota", ""), "Café € 5 “ok”");
    EXPECT_EQ(leerCadenaIni("Año Éxito", "Activo", "x"), "");

    escribirCadenaIni("Diseño", "Activo", "N");
    escribirCadenaIni("Señal", "Activo", "S");
    std::string esperado = original;
    esperado.replace(esperado.find("Activo=S"), 8, "Activo=N");
    esperado += "[Se\xF1" "al]\r\nActivo=S\r\n";
    EXPECT_EQ(leerArchivo(ini), esperado);
    EXPECT_EQ(leerCadenaIni("SEÑAL", "Activo", ""), "S");

    EXPECT_EQ(mensajeDe<EIniFileException>([] { escribirCadenaIni("Ωmega", "Activo", "N"); }),
              "Windows-1252, la codificación del archivo, no tiene el carácter «Ω» de «Ωmega»: no se escribe en el archivo «" + ini + "»");
    EXPECT_EQ(leerArchivo(ini), esperado);
    EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));

    // A file that is UTF-8 takes the same name in UTF-8.
    escribirArchivo(ini, "[Web]\r\nActivo=S\r\n");
    escribirCadenaIni("Ωmega", "Activo", "N");
    EXPECT_EQ(leerArchivo(ini), "[Web]\r\nActivo=S\r\n[Ωmega]\r\nActivo=N\r\n");
}

// A large file reads as a small one: the same values in either encoding and with either line
// end, the last section included.
TEST_F(ArchivoIniTest, UnArchivoGrandeSeLeeIgual) {
    // CRLF line ends, and lone CRs (each line is found without a search to the file's end).
    const auto grande = [](const std::string& fin) {
        std::string texto;
        for (int i = 0; texto.size() < 3 * 1024 * 1024; ++i)
            texto += "[Programa " + std::to_string(i) + "]" + fin + "Activo=N" + fin + "Minutos=" + std::to_string(i) + fin;
        return texto;
    };
    for (const std::string& archivo : {grande("\r\n") + "[Diseño]\r\nNota=Año\r\n", grande("\r\n") + "[Dise\xF1o]\r\nNota=A\xF1o\r\n",
                                       grande("\r") + "[Diseño]\rNota=Año\r"}) {
        SCOPED_TRACE(archivo.substr(archivo.size() - 20));
        escribirArchivo(ini, archivo);
        EXPECT_EQ(leerCadenaIni("DISEÑO", "Nota", ""), "Año");
        EXPECT_EQ(leerCadenaIni("Programa 7", "Minutos", ""), "7");
        EXPECT_EQ(leerCadenaIni("Programa 7", "Falta", "no"), "no");
        escribirCadenaIni("Diseño", "Nota", "Señal");
        EXPECT_EQ(leerCadenaIni("Diseño", "Nota", ""), "Señal");
    }
    // Around the size that the read's buffer starts at, and a large file.
    for (const std::size_t tamano : {std::size_t{64 * 1024}, std::size_t{512 * 1024}}) {
        for (const std::size_t menos : {std::size_t{0}, std::size_t{1}}) {
            SCOPED_TRACE(tamano - menos);
            const std::string fin = "[Fin]\nA=1";
            const std::string texto = ";" + std::string(tamano - menos - fin.size() - 2, 'x') + "\n" + fin;
            ASSERT_EQ(texto.size(), tamano - menos);
            escribirArchivo(ini, texto);
            EXPECT_EQ(leerCadenaIni("Fin", "A", ""), "1");
        }
    }
}

// Files that cannot be read in reasonable time or memory are refused at once with a message
// that names them, the read buffer given back, no name listed: one larger than 64 MiB, and
// ones that are not regular files and may never end (/dev/zero, a FIFO whose writer keeps it
// open). A file at the limit is read.
TEST_F(ArchivoIniTest, LosArchivosSinFinOMayoresDe64MiBSeRechazan) {
    const std::string fifo = carpeta / "fifo.INI";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int escritor = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // holds it open, writes nothing
    ASSERT_GE(escritor, 0);
    const std::string grande = carpeta / "grande.INI";
    escribirArchivo(grande, "");
    fs::resize_file(grande, kTamanoMaximoIni + 1);  // a sparse file: no disk taken
    const struct {
        std::string ruta;
        std::string motivo;
    } casos[] = {{grande, "pasa de 64 MiB"},
                 {"/dev/zero", "no es un archivo corriente (es un dispositivo de caracteres)"},
                 {fifo, "no es un archivo corriente (es una FIFO)"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta);
        const std::string mensaje = "El archivo de configuración «" + c.ruta + "» " + c.motivo + "; no se lee";
        EXPECT_EQ(mensajeDe<EArchivoRechazado>([&] { leerValorArchivoIni(c.ruta, "Web", "A"); }), mensaje);
        std::vector<std::string> nombres;
        EXPECT_EQ(mensajeDe<EArchivoRechazado>([&] {
                      leerListaProgramas(c.ruta, [&](const std::string& n) { nombres.push_back(n); });
                  }),
                  mensaje);
        EXPECT_EQ(nombres, std::vector<std::string>{});
        EXPECT_LT(bufferDeLectura().capacity(), kTamanoMaximoIni / 4) << "the read buffer was kept";
    }
    EXPECT_EQ(mensajeDe<EArchivoRechazado>([&] { escribirValorArchivoIni(grande, "Web", "A", "1"); }),
              "El archivo de configuración «" + grande + "» pasa de 64 MiB; no se lee");
    EXPECT_EQ(fs::file_size(grande), kTamanoMaximoIni + 1);
    ::close(escritor);

    fs::resize_file(grande, kTamanoMaximoIni);
    EXPECT_EQ(leerValorArchivoIni(grande, "Web", "A"), std::nullopt);
}

// Another program rewriting the file in its place while it is read: the file shrinks and grows
// under the read. Each read gives what the file held at some moment: nothing yet, part of the
// value, or the value.
TEST_F(ArchivoIniTest, UnArchivoReescritoEnSuSitioMientrasSeLee) {
    std::string texto;
    for (int i = 0; texto.size() < 2 * 1024 * 1024; ++i) texto += "[Programa " + std::to_string(i) + "]\nMinutos=1\n";
    texto += "[Fin]\nMinutos=123456789\n";
    escribirArchivo(ini, texto);
    std::atomic<bool> parar{false};
    // The file is cut to half and made whole again, over and over, shrinking under many of the
    // reads.
    std::thread reescritor([&] {
        const int fd = ::open(ini.c_str(), O_WRONLY | O_CLOEXEC);
        const std::size_t mitad = texto.size() / 2;
        while (fd >= 0 && !parar) {
            if (::ftruncate(fd, static_cast<off_t>(mitad)) != 0) break;
            if (::pwrite(fd, texto.data() + mitad, texto.size() - mitad, static_cast<off_t>(mitad)) !=
                static_cast<ssize_t>(texto.size() - mitad))
                break;
        }
        if (fd >= 0) ::close(fd);
    });
    int leidas = 0, enteras = 0, otras = 0;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < fin) {
        const auto valor = leerValorArchivoIni(ini, "Fin", "Minutos");
        ++leidas;
        if (valor == "123456789") ++enteras;
        else if (valor && !std::string("123456789").starts_with(*valor)) ++otras;
    }
    parar = true;
    reescritor.join();
    EXPECT_EQ(otras, 0);
    EXPECT_GT(leidas, 0);
    EXPECT_EQ(leerValorArchivoIni(ini, "Fin", "Minutos"), "123456789");
    std::printf("in-place rewrites: %d reads, %d whole\n", leidas, enteras);
}

}  // namespace
