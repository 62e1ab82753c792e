// Faults through the real settings file: a disk that fills up, a folder that refuses writes, a
// write that fails or is killed at each of its system calls, four writers at once, and a writer
// killed at random moments. The disks are small tmpfs mounts and read-only bind mounts in a
// mount namespace of this process's own; the system calls fail through strace's fault
// injection. Each test says why it skips where the machine refuses either.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "ArchivoIni.h"
#include "CodificacionIni.h"
#include "Entorno.h"
#include "Errores.h"
#include "IniTexto.h"
#include "LineaDeOrdenes.h"
#include "ListaProgramas.h"
#include "FormatoReal.h"
#include "Medidor.h"
#include "OperacionesPrograma.h"
#include "UbicacionIni.h"
#include "UnidadProcedimientos.h"
#include "ini_utiles.h"
#include "test_fallos_apoyo.h"
#include "zona_horaria.h"

using namespace ini_utiles;
using namespace fallos;
namespace fs = std::filesystem;

namespace {

// The message of the EIniFileException that `f` throws ("<none>" when it throws none).
template <typename F>
std::string mensajeDe(F&& f) {
    try {
        f();
    } catch (const EIniFileException& e) {
        return e.what();
    }
    return "<none>";
}

// The file's bytes, or std::nullopt when there is no file.
std::optional<std::string> contenido(const std::string& ruta) {
    if (!fs::exists(ruta)) return std::nullopt;
    return leerArchivo(ruta);
}


// The names in the folder `ruta` but the writers' lock file, which the first write makes and
// none removes.
std::vector<std::string> sinCerrojo(const std::filesystem::path& ruta) {
    std::vector<std::string> nombres = CarpetaTemporal::nombresDe(ruta);
    std::erase(nombres, ".velora.INI.cerrojo");
    return nombres;
}

std::vector<std::string> programas(const std::string& ruta) {
    std::vector<std::string> nombres;
    leerListaProgramas(ruta, [&](const std::string& n) { nombres.push_back(n); });
    return nombres;
}

// Starts a program with its standard input and output on the given descriptors (-1: inherited).
pid_t lanzarCon(const std::vector<std::string>& argumentos, int entrada, int salida) {
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (entrada >= 0) ::dup2(entrada, STDIN_FILENO);
        if (salida >= 0) ::dup2(salida, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) throw std::runtime_error("fork failed");
    return pid;
}

// Everything that can still be read from `fd` until its writers are gone.
std::string leerHastaElFinal(int fd) {
    std::string texto;
    char bloque[4096];
    ssize_t n;
    while ((n = ::read(fd, bloque, sizeof bloque)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) texto.append(bloque, static_cast<std::size_t>(n));
    return texto;
}

class FallosArchivo : public ::testing::Test {
protected:
    void SetUp() override { entorno.rutaEjecutable = ejecutable; }

    // The settings file's folder now holds only `nombres` (the folder itself may be gone).
    void vaciarMenos(const std::string& carpetaIni, const std::vector<std::string>& nombres = {}) {
        if (!fs::exists(carpetaIni)) return;
        for (const auto& n : CarpetaTemporal::nombresDe(carpetaIni))
            if (std::find(nombres.begin(), nombres.end(), n) == nombres.end()) fs::remove_all(fs::path(carpetaIni) / n);
    }

    EntornoSimulado entorno;
    CarpetaTemporal carpeta;
    const std::string ejecutable = carpeta / "velora";
    const std::string ini = carpeta / "velora.INI";
    const std::string noPuede = "No queda espacio en el disco: no se puede escribir el archivo «" + ini + "»";
};

// A text of about `bytes` bytes with two records, CRLF line ends, a comment and a filler of
// comment lines that no write touches.
std::string textoDe(std::size_t bytes) {
    std::string texto = "; notas\r\n[Web]\r\nActivo=S\r\nMinutos=12.5\r\n[Otro]\r\nActivo=N\r\n";
    while (texto.size() + 64 < bytes) texto += ";" + std::string(60, '-') + "\r\n";
    return texto;
}

TEST_F(FallosArchivo, DiscoLlenoLaEscrituraAvisaElArchivoQuedaEnteroYLaSiguienteFunciona) {
    if (const auto& motivo = espacioDeMontajePrivado()) GTEST_SKIP() << *motivo;
    Montaje disco;
    if (const std::string error = disco.tmpfs(carpeta.ruta().string(), 64 * 1024); !error.empty())
        GTEST_SKIP() << "the machine refuses a 64 KiB tmpfs (" << error << ")";

    const struct {
        const char* que;
        std::size_t bytes;  // the settings file's size (nothing is made beside the program: the
                            // creation of a file on a full disk is in the strace cases)
        std::size_t libre;  // room left on the disk
    } casos[] = {
        {"a file, and less room than its new copy takes", 20000, 8192},
        {"a file, and no room at all", 1000, 0},
        {"an empty file, and no room at all", 0, 0},
    };
    const std::string relleno = carpeta / "relleno";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        vaciarMenos(carpeta.ruta());
        escribirArchivo(ini, c.bytes > 0 ? textoDe(c.bytes) : "");
        const std::optional<std::string> antes = contenido(ini);
        const std::size_t lleno = llenar(relleno, c.libre);
        ASSERT_GT(lleno, 0u);
        const std::vector<std::string> nombres = sinCerrojo(carpeta.ruta());

        for (int intento = 0; intento < 2; ++intento) {
            EXPECT_EQ(mensajeDe([] { escribirCadenaIni("Web", "Precio Hora", "20"); }), noPuede);
            EXPECT_EQ(mensajeDe([] { escribirCadenaIni("Nuevo", "Activo", "N"); }), noPuede);
            EXPECT_EQ(contenido(ini), antes);
            EXPECT_EQ(sinCerrojo(carpeta.ruta()), nombres) << "a temporary or an empty file was left behind";
        }
        EXPECT_EQ(leerCadenaIni("Web", "Minutos", "0"), c.bytes > 0 ? "12.5" : "0");

        fs::remove(relleno);
        escribirCadenaIni("Web", "Precio Hora", "20");
        escribirCadenaIni("Nuevo", "Activo", "N");
        EXPECT_EQ(contenido(ini), escribirValorIni(escribirValorIni(*antes, "Web", "Precio Hora", "20"),
                                                   "Nuevo", "Activo", "N"));
        EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));
        std::cout << "[ figures  ] full disk, " << c.que << ": " << (c.bytes > 0 ? antes->size() : 0)
                  << "-byte file, 4 refused writes, file unchanged; 2 writes after freeing " << lleno
                  << " bytes: done\n";
    }
}

TEST_F(FallosArchivo, UnaCarpetaDeSoloLecturaNoPierdeNada) {
    if (const auto& motivo = espacioDeMontajePrivado()) GTEST_SKIP() << *motivo;
    const std::string datos = carpeta / "datos";
    const std::string iniDatos = datos + "/velora.INI";
    entorno.rutaEjecutable = datos + "/velora";
    entorno.carpetaDatos = carpeta / "datos de usuario";
    const std::string original = textoDe(300);

    for (const bool porEnlace : {true, false}) {
        for (const bool habiaArchivo : {true, false}) {
            SCOPED_TRACE(std::string(porEnlace ? "read-only bind mount" : "tmpfs remounted read-only") +
                         (habiaArchivo ? ", a file" : ", no file"));
            fs::create_directories(datos);
            Montaje montaje;
            std::string error;
            if (porEnlace) {
                vaciarMenos(datos);
                if (habiaArchivo) escribirArchivo(iniDatos, original);
                error = montaje.soloLecturaPorEnlace(datos);
            } else if ((error = montaje.tmpfs(datos, 64 * 1024)).empty()) {
                if (habiaArchivo) escribirArchivo(iniDatos, original);
                error = montaje.remontar(true);
            }
            if (!error.empty()) GTEST_SKIP() << "the machine refuses the mount (" << error << ")";
            const std::optional<std::string> antes = contenido(iniDatos);
            const std::string porUsuario = carpeta / "datos de usuario/velora/velora.INI";
            fs::remove_all(carpeta / "datos de usuario");

            if (habiaArchivo) {
                // The file beside the program stays the one in use: it is not written, and it
                // still reads.
                const std::string soloLectura =
                    "El sistema de archivos es de solo lectura: no se puede escribir el archivo «" + iniDatos + "»";
                EXPECT_EQ(mensajeDe([] { escribirCadenaIni("Web", "Activo", "N"); }), soloLectura);
                EXPECT_EQ(mensajeDe([] { escribirCadenaIni("Nuevo", "Activo", "N"); }), soloLectura);
                EXPECT_EQ(leerCadenaIni("Web", "Activo", ""), "S");
                EXPECT_EQ(programas(iniDatos), (std::vector<std::string>{"Web", "Otro"}));
            } else {
                // Without one, the writes go to the user's own file, as for a system install.
                EXPECT_EQ(rutaArchivoIni(), porUsuario);
                escribirCadenaIni("Web", "Activo", "N");
                EXPECT_EQ(contenido(porUsuario), "[Web]\nActivo=N\n");
                EXPECT_EQ(fs::status(fs::path(porUsuario).parent_path()).permissions() & fs::perms::all,
                          fs::perms::owner_all);
            }
            EXPECT_EQ(contenido(iniDatos), antes);
            EXPECT_EQ(CarpetaTemporal::nombresDe(datos),
                      habiaArchivo ? std::vector<std::string>{"velora.INI"} : std::vector<std::string>{});

            ASSERT_EQ(montaje.remontar(false), "");
            if (habiaArchivo) {
                escribirCadenaIni("Web", "Activo", "N");
                EXPECT_EQ(contenido(iniDatos), escribirValorIni(antes.value_or(""), "Web", "Activo", "N"));
            }
        }
    }
}

// The path of strace, found on the PATH and able to trace here; otherwise, in `motivo`, why not.
std::string buscarStrace(std::string& motivo) {
    const char* path = std::getenv("PATH");
    std::istringstream carpetas(path ? path : "/usr/bin:/bin");
    for (std::string c; std::getline(carpetas, c, ':');) {
        const std::string ruta = c + "/strace";
        if (::access(ruta.c_str(), X_OK) != 0) continue;
        if (ejecutar({ruta, "-qq", "-o", "/dev/null", "/bin/true"}).estado == 0) return ruta;
        motivo = "strace cannot trace processes here";
        return {};
    }
    motivo = "strace is not installed (scripts/install-deps.sh test installs it)";
    return {};
}

// One system call of a trace: its name, how many calls of that name the process had made up
// to and including it (the count that strace's "when=" takes), its result as the log shows it,
// and whether strace injected its failure.
struct Llamada {
    std::string nombre;
    int ordinal;
    std::string resultado;
    bool inyectada;
};

// The system calls of an `strace -o` log between the helper's two markers (the markers
// excluded; up to the end of the log for a process killed before the second).
std::vector<Llamada> llamadasEntreMarcas(const std::string& log) {
    std::vector<Llamada> llamadas;
    std::map<std::string, int> cuenta;
    bool dentro = false;
    std::istringstream lineas(log);
    for (std::string linea; std::getline(lineas, linea);) {
        const std::size_t inicio = linea.find_first_not_of("0123456789 ");
        if (inicio == std::string::npos || linea.compare(inicio, 3, "+++") == 0 || linea.compare(inicio, 3, "---") == 0)
            continue;
        const std::size_t parentesis = linea.find('(', inicio);
        if (parentesis == std::string::npos) continue;
        const std::string nombre = linea.substr(inicio, parentesis - inicio);
        const int ordinal = ++cuenta[nombre];
        if (linea.find("\"/velora-marca/inicio\"") != std::string::npos) {
            dentro = true;
            continue;
        }
        if (linea.find("\"/velora-marca/fin\"") != std::string::npos) break;
        if (!dentro) continue;
        const std::size_t igual = linea.rfind(" = ");
        llamadas.push_back({nombre, ordinal, igual == std::string::npos ? "" : linea.substr(igual + 3),
                            linea.find("(INJECTED)") != std::string::npos});
    }
    return llamadas;
}

// The calls of a write that touch files and folders: not those that manage memory, take
// random bytes or tell who the process is, whose failure the system never reports as a
// file's failure (a failed brk even leaves the C library's heap unusable).
std::vector<Llamada> deArchivos(std::vector<Llamada> llamadas) {
    static const std::vector<std::string> otras{"brk", "mmap", "munmap", "mremap", "madvise", "futex", "getrandom",
                                                "geteuid", "getegid", "getuid", "getgid", "getpid", "gettid"};
    std::erase_if(llamadas, [](const Llamada& l) { return std::find(otras.begin(), otras.end(), l.nombre) != otras.end(); });
    return llamadas;
}

// Whether the calls include a rename that was carried out.
bool renombrado(const std::vector<Llamada>& llamadas) {
    return std::any_of(llamadas.begin(), llamadas.end(),
                       [](const Llamada& l) { return l.nombre.starts_with("rename") && l.resultado.starts_with("0"); });
}

// How many renames the calls carried out: a write that moves sessions to a year file makes two,
// the settings file's last.
long renombrados(const std::vector<Llamada>& llamadas) {
    return std::count_if(llamadas.begin(), llamadas.end(),
                         [](const Llamada& l) { return l.nombre.starts_with("rename") && l.resultado.starts_with("0"); });
}

class FallosStrace : public FallosArchivo {
protected:
    void SetUp() override {
        FallosArchivo::SetUp();
        std::string motivo;
        strace_ = buscarStrace(motivo);
        if (strace_.empty()) GTEST_SKIP() << motivo;
    }

    // Runs the helper's one write (Web / Nueva = valor), or the given helper's command, under
    // strace with `opciones`; returns its exit status and output, and the log's calls between
    // the markers.
    Resultado trazar(const std::vector<std::string>& opciones, std::vector<Llamada>& llamadas,
                     std::vector<std::string> orden = {}) {
        if (orden.empty()) orden = {VELORA_FALLOS_AYUDANTE, "escribir", carpetaIni_ + "/velora", "Web", "Nueva", "valor"};
        const std::string log = carpeta / "traza.log";
        std::vector<std::string> argumentos{strace_, "-f", "-qq", "-o", log};
        argumentos.insert(argumentos.end(), opciones.begin(), opciones.end());
        argumentos.insert(argumentos.end(), orden.begin(), orden.end());
        const Resultado r = ejecutar(argumentos);
        llamadas = llamadasEntreMarcas(leerArchivo(log));
        fs::remove(log);
        return r;
    }

    // The settings file's folder, apart from the log: the traced process must see the same
    // folder at every run. It is both the program's folder and the user's data folder's
    // "velora" (XDG_DATA_HOME, which the helper inherits), so that a write finds the file there
    // when there is one, and makes the user's own there when there is none.
    void prepararCarpeta() {
        fs::create_directories(carpetaIni_);
        entorno.rutaEjecutable = carpetaIni_ + "/velora";
        entorno.carpetaDatos = carpeta.ruta().string();
        ::setenv("XDG_DATA_HOME", carpeta.ruta().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    std::string strace_;
    const std::string carpetaIni_ = carpeta / "velora";
    const std::string iniTrazado_ = carpetaIni_ + "/velora.INI";
};

// Each system call of one write fails in turn with "no space left on device": the write either
// says so ("No queda espacio en el disco: no se puede leer|bloquear|escribir el archivo «…»",
// by the step that failed) or, where the step is retried, succeeds; the file is the old
// one or, once the rename has been made, the new one; nothing is left beside it; and the next
// write works.
TEST_F(FallosStrace, UnaEscrituraQueFallaEnCadaLlamadaAlSistema) {
    prepararCarpeta();
    const std::string viejo = textoDe(500);
    int puntos = 0, avisadas = 0, hechas = 0, trasRenombrar = 0;
    for (const bool habiaArchivo : {true, false}) {
        SCOPED_TRACE(habiaArchivo ? "a file" : "no file");
        const auto preparar = [&] {
            vaciarMenos(carpetaIni_);
            if (habiaArchivo) escribirArchivo(iniTrazado_, viejo);
        };
        const std::optional<std::string> antes = habiaArchivo ? std::optional(viejo) : std::nullopt;
        const std::string nuevo = escribirValorIni(antes.value_or(""), "Web", "Nueva", "valor");

        preparar();
        std::vector<Llamada> referencia;
        ASSERT_EQ(trazar({}, referencia).estado, 0);
        ASSERT_EQ(contenido(iniTrazado_), nuevo);
        ASSERT_TRUE(renombrado(referencia)) << "no rename in the write's trace";

        for (const Llamada& punto : deArchivos(referencia)) {
            SCOPED_TRACE(punto.nombre + " #" + std::to_string(punto.ordinal));
            preparar();
            std::vector<Llamada> llamadas;
            const Resultado r = trazar(
                {"-e", "inject=" + punto.nombre + ":error=ENOSPC:when=" + std::to_string(punto.ordinal)}, llamadas);
            const auto inyectada = std::find_if(llamadas.begin(), llamadas.end(), [](const Llamada& l) { return l.inyectada; });
            ASSERT_NE(inyectada, llamadas.end()) << "the failure hit no call of the write";
            EXPECT_EQ(inyectada->nombre + " #" + std::to_string(inyectada->ordinal),
                      punto.nombre + " #" + std::to_string(punto.ordinal));
            ++puntos;
            // Once the rename is made the new file is in place for every reader: the write has
            // happened, and is not reported as failed (a caller would take the stored value for
            // one that is missing).
            const bool nuevoEnSuSitio = renombrado(llamadas);
            if (r.estado == 0) {
                ++hechas;
                EXPECT_EQ(r.salida, "ok\n");
                trasRenombrar += static_cast<int>(std::find_if(llamadas.begin(), llamadas.end(), [](const Llamada& l) {
                                     return l.nombre.starts_with("rename");
                                 }) < inyectada);
            } else {
                ++avisadas;
                EXPECT_EQ(r.estado, 1);
                const std::string archivo = " el archivo «" + iniTrazado_ + "»\n";
                const std::string causa = "No queda espacio en el disco: no se puede ";
                EXPECT_TRUE(r.salida == causa + "leer" + archivo || r.salida == causa + "bloquear" + archivo ||
                            r.salida == causa + "escribir" + archivo)
                    << r.salida;
            }
            EXPECT_EQ(r.estado == 0, nuevoEnSuSitio);
            EXPECT_EQ(contenido(iniTrazado_), nuevoEnSuSitio ? std::optional(nuevo) : antes);
            const std::optional<std::string> despues = contenido(iniTrazado_);
            EXPECT_EQ(sinCerrojo(carpetaIni_),
                      despues ? std::vector<std::string>{"velora.INI"} : std::vector<std::string>{});
            escribirCadenaIni("Web", "Despues", "1");
            EXPECT_EQ(contenido(iniTrazado_), escribirValorIni(despues.value_or(""), "Web", "Despues", "1"));
        }
    }
    std::cout << "[ figures  ] ENOSPC injected at each of " << puntos << " file system calls of a write (with a file "
              << "and without): " << avisadas << " said \"No queda espacio en el disco\" with the file unchanged, " << hechas
              << " wrote (" << trasRenombrar << " failed after the rename, " << hechas - trasRenombrar
              << " retried or skipped the step); torn files 0, files left beside it 0, lost 0\n";
}

// Each system call of one write is the moment the writer is killed: the file is the old one
// before the rename and the new one after it, and the next write is not blocked by the dead
// writer's lock. A killed write leaves its temporary copy behind, which the next write removes.
TEST_F(FallosStrace, UnaEscrituraMatadaEnCadaLlamadaAlSistema) {
    prepararCarpeta();
    const std::string viejo = textoDe(500);
    int puntos = 0, copiasSobrantes = 0;
    for (const bool habiaArchivo : {true, false}) {
        SCOPED_TRACE(habiaArchivo ? "a file" : "no file");
        const auto preparar = [&] {
            vaciarMenos(carpetaIni_);
            if (habiaArchivo) escribirArchivo(iniTrazado_, viejo);
        };
        const std::optional<std::string> antes = habiaArchivo ? std::optional(viejo) : std::nullopt;
        const std::string nuevo = escribirValorIni(antes.value_or(""), "Web", "Nueva", "valor");

        preparar();
        std::vector<Llamada> referencia;
        ASSERT_EQ(trazar({}, referencia).estado, 0);
        ASSERT_TRUE(renombrado(referencia)) << "no rename in the write's trace";

        for (const Llamada& punto : deArchivos(referencia)) {
            SCOPED_TRACE(punto.nombre + " #" + std::to_string(punto.ordinal));
            preparar();
            std::vector<Llamada> llamadas;
            const Resultado r = trazar(
                {"-e", "inject=" + punto.nombre + ":signal=KILL:when=" + std::to_string(punto.ordinal)}, llamadas);
            EXPECT_EQ(r.estado, 128 + SIGKILL);
            ASSERT_FALSE(llamadas.empty());
            EXPECT_EQ(llamadas.back().nombre + " #" + std::to_string(llamadas.back().ordinal),
                      punto.nombre + " #" + std::to_string(punto.ordinal))
                << "the writer was not killed at the call it was meant for";
            ++puntos;
            const std::optional<std::string> despues = contenido(iniTrazado_);
            EXPECT_EQ(despues, renombrado(llamadas) ? std::optional(nuevo) : antes);
            for (const auto& n : sinCerrojo(carpetaIni_))
                if (n != "velora.INI") ++copiasSobrantes;
            // The next write is not held up, and clears the copy away.
            escribirCadenaIni("Web", "Despues", "1");
            EXPECT_EQ(contenido(iniTrazado_), escribirValorIni(despues.value_or(""), "Web", "Despues", "1"));
            EXPECT_EQ(sinCerrojo(carpetaIni_), std::vector<std::string>{"velora.INI"});
        }
    }
    std::cout << "[ figures  ] writer killed at each of " << puntos << " file system calls of a write (with a file and "
              << "without): torn files 0, lost 0, next write blocked 0; temporary copies left beside the file: "
              << copiasSobrantes << "\n";
}

// A stop of the meter, and a delete of a running program (which stops it first), killed at
// each of its file system calls: the file holds the whole operation (the program stopped or
// deleted, its total raised by exactly the span from its start to the stop reading that it
// stored) or none of it, and the same operation again finishes the job.
TEST_F(FallosStrace, UnaParadaMatadaEnCadaLlamadaAlSistema) {
    prepararCarpeta();
    const std::string otros = "; notas\r\n[Otro]\r\nActivo=S\r\nMinutos=3\r\n";
    const std::string web = "[Web]\r\nActivo=S\r\nMinutos=12.5\r\nInicio temporizador=1000\r\n";
    const std::string viejo = otros + web;
    const struct {
        const char* orden;
        const char* activo;  // "Activo" once the operation is whole
        std::function<Respuesta()> otraVez;
    } operaciones[] = {
        {"parar", "N", [] { return pararPrograma("Web"); }},
        {"eliminar", "", [] { return eliminarPrograma("Web", [](const std::string&) { return true; }); }},
    };
    for (const auto& op : operaciones) {
        SCOPED_TRACE(op.orden);
        const std::vector<std::string> orden{VELORA_FALLOS_AYUDANTE, op.orden, carpetaIni_ + "/velora", "Web"};
        // Whether the file is the old one, or the old one with the whole operation on "Web".
        const auto enteroOViejo = [&](const std::string& texto, bool& hecho) -> bool {
            hecho = false;
            if (texto == viejo) return true;
            if (!texto.starts_with(otros)) return false;
            const auto claves = leerSeccionIni(texto, "Web");
            if (!claves || claves->size() != 6) return false;
            const auto valor = [&](const char* clave) { return valorDeClave(*claves, clave).value_or("<falta>"); };
            const double fin = std::stod(valor("Fin temporizador"));
            // The session is written with the total, and holds what the total gained (to the 15
            // digits that the total is stored to).
            const std::vector<Sesion> sesiones = sesionesDe("Web", *claves);
            hecho = valor("Activo") == op.activo && !valor("Hora fin").empty() &&
                    valor("Inicio temporizador") == "1000" &&
                    valor("Minutos") == realATexto(nuevoTotal(12.5, (fin - 1000) / 1000)) && sesiones.size() == 1 &&
                    std::fabs(sesiones[0].minutos - (std::stod(valor("Minutos")) - 12.5)) < 1e-9;
            return hecho;
        };

        vaciarMenos(carpetaIni_);
        escribirArchivo(iniTrazado_, viejo);
        std::vector<Llamada> referencia;
        ASSERT_EQ(trazar({}, referencia, orden).estado, 0);
        ASSERT_TRUE(renombrado(referencia)) << "no rename in the trace";
        int puntos = 0, hechos = 0, sinHacer = 0, rotos = 0;
        for (const Llamada& punto : deArchivos(referencia)) {
            SCOPED_TRACE(punto.nombre + " #" + std::to_string(punto.ordinal));
            vaciarMenos(carpetaIni_);
            escribirArchivo(iniTrazado_, viejo);
            std::vector<Llamada> llamadas;
            const Resultado r = trazar(
                {"-e", "inject=" + punto.nombre + ":signal=KILL:when=" + std::to_string(punto.ordinal)}, llamadas, orden);
            EXPECT_EQ(r.estado, 128 + SIGKILL);
            ++puntos;
            bool hecho = false;
            const std::string despues = leerArchivo(iniTrazado_);
            if (!enteroOViejo(despues, hecho)) {
                ++rotos;
                ADD_FAILURE() << "a torn operation: " << despues;
                continue;
            }
            EXPECT_EQ(hecho, renombrado(llamadas));
            ++(hecho ? hechos : sinHacer);
            // The same operation again finds it done, or does it whole.
            const Respuesta siguiente = op.otraVez();
            EXPECT_EQ(!siguiente.mensaje.empty(), hecho) << siguiente.mensaje;
            EXPECT_TRUE(enteroOViejo(leerArchivo(iniTrazado_), hecho) && hecho) << leerArchivo(iniTrazado_);
        }
        std::cout << "[ figures  ] " << op.orden << " killed at each of " << puntos << " file system calls: " << hechos
                  << " left the whole operation, " << sinHacer << " left none of it, torn files " << rotos << "\n";
    }
}

// Each failure of the settings file, as the command line and the store's routines report it:
// the cause in Spanish, the file or folder named (its bytes escaped where they are not UTF-8
// or would command a terminal), what was left as it was, and the file unchanged. The exception
// keeps its type.
TEST_F(FallosArchivo, CadaFalloDiceSuCausaEnEspanolYDejaElArchivoComoEstaba) {
    const std::string original = "[Web]\nActivo=S\nInicio temporizador=1000\nMinutos=12.5\n";
    fs::permissions(carpeta.ruta(), fs::perms(0755));  // for the case run as another user
    const uid_t nadie = ::geteuid() == 0 ? 65534 : ::geteuid();
    const std::string iniAjeno = carpeta / "ajeno/velora/velora.INI";
    const std::string raro = carpeta / "d\xff\x1b[2J";  // a folder whose name is not UTF-8
    const std::string iniRaro = raro + "/velora/velora.INI";
    const std::string iniRaroVisto = carpeta / "d\\xff\\e[2J/velora/velora.INI";
    const std::string fifo = carpeta / "fifo/velora/velora.INI";

    Montaje montaje;
    pid_t bloqueador = -1;
    const auto sinBloqueo = [&] {
        if (bloqueador > 0) {
            ::kill(bloqueador, SIGKILL);
            esperar(bloqueador);
        }
        bloqueador = -1;
    };

    const std::string quedaAnadir = " No se ha cambiado nada: el programa no se ha añadido.\n";
    const struct Caso {
        const char* que;
        std::string archivo;  // the settings file in use
        // Makes the failure happen; empty text when done, otherwise why the case is skipped.
        std::function<std::string()> preparar;
        bool sinPrivilegios;
        std::vector<std::string> orden;
        std::string errores;    // the command line's standard error (status 1)
        std::string excepcion;  // escribirCadenaIni("Web", "Activo", "N"): type and message
    } casos[] = {
        {"full disk", ini,
         [&] {
             if (const auto& motivo = espacioDeMontajePrivado()) return *motivo;
             if (std::string error = montaje.tmpfs(carpeta.ruta().string(), 64 * 1024); !error.empty()) return error;
             fs::permissions(carpeta.ruta(), fs::perms(0755));
             escribirArchivo(ini, original);
             llenar(carpeta / "relleno");
             return std::string();
         },
         false, {"nuevo", "Nuevo"},
         "velora: No queda espacio en el disco: no se puede escribir el archivo «" + ini + "»." + quedaAnadir,
         "EIniFileException: No queda espacio en el disco: no se puede escribir el archivo «" + ini + "»"},
        {"read-only file system", ini,
         [&] {
             if (const auto& motivo = espacioDeMontajePrivado()) return *motivo;
             escribirArchivo(ini, original);
             return montaje.soloLecturaPorEnlace(carpeta.ruta().string());
         },
         false, {"precio", "Web", "5"},
         "velora: El sistema de archivos es de solo lectura: no se puede escribir el archivo «" + ini +
             "». No se ha cambiado nada: el precio sigue siendo el de antes.\n",
         "EIniFileException: El sistema de archivos es de solo lectura: no se puede escribir el archivo «" + ini + "»"},
        {"a folder that refuses new files", iniAjeno,
         [&] {
             entorno.carpetaDatos = carpeta / "ajeno";
             fs::create_directories(fs::path(iniAjeno).parent_path());
             escribirArchivo(iniAjeno, original);
             for (const std::string& r : {carpeta / "ajeno", carpeta / "ajeno/velora", iniAjeno})
                 if (::chown(r.c_str(), nadie, nadie) != 0) return std::string("chown failed");
             ::chmod(iniAjeno.c_str(), 0600);
             ::chmod((carpeta / "ajeno/velora").c_str(), 0500);
             return std::string();
         },
         true, {"eliminar", "Web"},
         "velora: Permiso denegado: la carpeta «" + carpeta / "ajeno/velora" +
             "» no admite escritura. No se ha cambiado nada: el programa no se ha eliminado.\n",
         "EIniFileException: Permiso denegado: la carpeta «" + carpeta / "ajeno/velora" + "» no admite escritura"},
        {"a lock that another program holds", ini,
         [&] {
             escribirArchivo(ini, original);
             int listo[2];
             if (::pipe(listo) != 0) return std::string("pipe failed");
             bloqueador = ::fork();
             if (bloqueador == 0) {
                 // Another copy in the middle of a write: the writers' lock, on the lock file.
                 const int fd = ::open((carpeta / ".velora.INI.cerrojo").c_str(), O_RDONLY | O_CREAT, 0600);
                 if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
                 static_cast<void>(::write(listo[1], "x", 1));
                 for (;;) ::pause();
             }
             ::close(listo[1]);
             char c;
             const bool bloqueado = ::read(listo[0], &c, 1) == 1;
             ::close(listo[0]);
             return bloqueado ? std::string() : std::string("the lock could not be taken");
         },
         false, {"parar", "Web"},
         "velora: Otro programa tiene bloqueado el archivo «" + ini +
             "» y no lo ha soltado en 5 segundos. No se ha cambiado nada: el contador sigue en marcha.\n",
         "EIniFileException: Otro programa tiene bloqueado el archivo «" + ini + "» y no lo ha soltado en 5 segundos"},
        {"a path that is not UTF-8, of a file marked read-only", iniRaro,
         [&] {
             entorno.carpetaDatos = raro;
             fs::create_directories(fs::path(iniRaro).parent_path());
             fs::permissions(fs::path(iniRaro).parent_path(), fs::perms::owner_all);
             escribirArchivo(iniRaro, original);
             fs::permissions(iniRaro, fs::perms::owner_read);
             return std::string();
         },
         false, {"nuevo", "Nuevo"},
         "velora: Permiso denegado: el archivo «" + iniRaroVisto + "» no admite escritura." + quedaAnadir,
         "EIniFileException: Permiso denegado: el archivo «" + iniRaroVisto + "» no admite escritura"},
        {"a user's folder that others may write, its name not UTF-8", iniRaro,
         [&] {
             entorno.carpetaDatos = raro;
             fs::create_directories(fs::path(iniRaro).parent_path());
             escribirArchivo(iniRaro, original);
             ::chmod(fs::path(iniRaro).parent_path().c_str(), 0770);
             return std::string();
         },
         false, {"nuevo", "Nuevo"},
         // The command that mends it in bash's quoting, exact to the byte.
         "velora: La carpeta del archivo de configuración «" + fs::path(iniRaroVisto).parent_path().string() +
             "» admite escrituras de otros usuarios; no se usa. Se arregla con: chmod 700 $'" + carpeta.ruta().string() +
             "/d\\xff\\x1b[2J/velora'" + quedaAnadir,  // no full stop after a quote
         "EArchivoRechazado: La carpeta del archivo de configuración «" + fs::path(iniRaroVisto).parent_path().string() +
             "» admite escrituras de otros usuarios; no se usa. Se arregla con: chmod 700 $'" + carpeta.ruta().string() +
             "/d\\xff\\x1b[2J/velora'"},
        {"a FIFO as the user's file", fifo,
         [&] {
             entorno.carpetaDatos = carpeta / "fifo";
             fs::create_directories(fs::path(fifo).parent_path());
             fs::permissions(fs::path(fifo).parent_path(), fs::perms::owner_all);
             return ::mkfifo(fifo.c_str(), 0600) == 0 ? std::string() : std::string("mkfifo failed");
         },
         false, {"nuevo", "Nuevo"},
         "velora: El archivo de configuración «" + fifo + "» no es un archivo corriente (es una FIFO); no se lee." +
             quedaAnadir,
         "EArchivoRechazado: El archivo de configuración «" + fifo + "» no es un archivo corriente (es una FIFO); no se lee"},
    };

    // The command line's status and standard error, and the routine's exception.
    const auto probar = [&](const Caso& c) {
        std::ostringstream salida, errores;
        const int estado = ejecutarLineaDeOrdenes(c.orden, salida, errores);
        std::string excepcion = "<none>";
        try {
            escribirCadenaIni("Web", "Activo", "N");
        } catch (const EArchivoRechazado& e) {
            excepcion = std::string("EArchivoRechazado: ") + e.what();
        } catch (const EInOutError& e) {
            excepcion = std::string("EInOutError: ") + e.what();
        } catch (const EIniFileException& e) {
            excepcion = std::string("EIniFileException: ") + e.what();
        }
        return std::to_string(estado) + "|" + salida.str() + "|" + errores.str() + "|" + excepcion;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        entorno.carpetaDatos = carpeta / "datos";
        if (const std::string motivo = c.preparar(); !motivo.empty()) {
            std::cout << "[ skipped  ] " << c.que << ": " << motivo << "\n";
            sinBloqueo();
            montaje.desmontar();
            continue;
        }
        const auto antes = fs::symlink_status(c.archivo).type();
        const std::optional<std::string> contenidoAntes = fs::is_regular_file(c.archivo) ? contenido(c.archivo) : std::nullopt;
        const std::vector<std::string> nombres = sinCerrojo(fs::path(c.archivo).parent_path());

        const std::optional<std::string> resultado = c.sinPrivilegios ? sinPrivilegios([&] { return probar(c); }) : probar(c);
        if (!resultado) {
            std::cout << "[ skipped  ] " << c.que << ": cannot give up root privileges here\n";
        } else {
            EXPECT_EQ(*resultado, "1||" + c.errores + "|" + c.excepcion);
            EXPECT_TRUE(esUtf8Valido(*resultado));
        }
        EXPECT_EQ(fs::symlink_status(c.archivo).type(), antes);
        if (contenidoAntes) EXPECT_EQ(contenido(c.archivo), contenidoAntes);
        // The writers' lock file may be new: a refused write may have made it.
        EXPECT_EQ(sinCerrojo(fs::path(c.archivo).parent_path()), nombres) << "a file was left behind";

        // A read of a file that it refuses fails too, and says why: not an empty list.
        if (c.archivo == fifo) {
            std::ostringstream salida, errores;
            EXPECT_EQ(ejecutarLineaDeOrdenes({"lista"}, salida, errores), 1);
            EXPECT_EQ(salida.str(), "");
            EXPECT_EQ(errores.str(), "velora: El archivo de configuración «" + fifo +
                                         "» no es un archivo corriente (es una FIFO); no se lee.\n");
        }
        sinBloqueo();
        montaje.desmontar();
        fs::remove(carpeta / "relleno");
        if (fs::exists(carpeta / "ajeno/velora")) fs::permissions(carpeta / "ajeno/velora", fs::perms::owner_all);
        fs::remove(ini);
    }
}

// `velora anotar` and `velora quitar-sesion` killed at each of their file system calls: the file
// holds the whole change (the session added or removed, and "Minutos" moved by exactly its
// minutes) or none of it, and the same command again finishes the job or says it is done.
TEST_F(FallosStrace, UnaSesionAnotadaOQuitadaMatadaEnCadaLlamadaAlSistema) {
    prepararCarpeta();
    const std::string otros = "; notas\r\n[Otro]\r\nActivo=S\r\nMinutos=3\r\n";
    const std::string sesion = "Sesion 1678870800000=2023-03-15T09:00:00.000+00:00 2023-03-15T10:30:00.000+00:00 90 20";
    const std::string viejo = otros + "[Web]\r\nActivo=N\r\nMinutos=112.5\r\nPrecio Hora=20\r\n" + sesion + "\r\n";
    const struct {
        std::vector<std::string> argumentos;
        const char* minutos;  // "Minutos" once the change is whole
        std::size_t sesiones;
        const char* yaHecho;  // what the same command says once it is done
    } ordenes[] = {
        {{"anotar", "Web", "2023-03-14 16:00+00:00", "2023-03-14 16:45+00:00", "--precio", "35,5"}, "157.5", 2,
         "velora: Se solapa con la sesión del 3/14/23 de 4:00:00 pm a 4:45:00 pm. No se ha cambiado nada.\n"},
        {{"quitar-sesion", "Web", "2023-03-15T09:00:00+00:00"}, "22.5", 0,
         "velora: «Web» no tiene ninguna sesión que empiece el 3/15/23 a las 9:00:00 am. No se ha cambiado nada.\n"},
    };
    ZonaHoraria zona("UTC0");  // passed on to the helper
    // A month long closed: the write that adds moves the session of March 2023 to its year file
    // along (the removal's own key stays for it).
    const std::string anual = carpetaIni_ + "/velora-2023.INI";
    for (const auto& o : ordenes) {
        SCOPED_TRACE(o.argumentos[0]);
        std::vector<std::string> orden{VELORA_FALLOS_AYUDANTE, "orden", carpetaIni_ + "/velora"};
        orden.insert(orden.end(), o.argumentos.begin(), o.argumentos.end());
        // Whether the file is the old one, or the old one with the whole change on "Web"; the
        // sessions are those of both files, a key in both (a move cut short) once.
        const auto enteroOViejo = [&](const std::string& texto, bool& hecho) -> bool {
            hecho = false;
            if (texto == viejo) return true;
            if (!texto.starts_with(otros)) return false;
            auto claves = leerSeccionIni(texto, "Web");
            if (!claves) return false;
            if (fs::exists(anual))
                for (const ClaveIni& c : leerSeccionArchivoIni(anual, "Web").value_or(std::vector<ClaveIni>{}))
                    claves->push_back(c);
            const std::vector<Sesion> sesiones = sesionesDe("Web", *claves);
            double suma = 0;
            for (const Sesion& s : sesiones) suma += s.minutos;
            hecho = valorDeClave(*claves, "Minutos") == std::optional<std::string>(o.minutos) &&
                    sesiones.size() == o.sesiones && std::fabs(std::stod(o.minutos) - 22.5 - suma) < 1e-9;
            return hecho;
        };

        vaciarMenos(carpetaIni_);
        escribirArchivo(iniTrazado_, viejo);
        std::vector<Llamada> referencia;
        ASSERT_EQ(trazar({}, referencia, orden).salida, "ok\n");
        bool hecho = false;
        ASSERT_TRUE(enteroOViejo(leerArchivo(iniTrazado_), hecho) && hecho) << leerArchivo(iniTrazado_);
        ASSERT_TRUE(renombrado(referencia)) << "no rename in the trace";
        int puntos = 0, hechos = 0, sinHacer = 0, rotos = 0, entreDos = 0;
        for (const Llamada& punto : deArchivos(referencia)) {
            SCOPED_TRACE(punto.nombre + " #" + std::to_string(punto.ordinal));
            vaciarMenos(carpetaIni_);
            escribirArchivo(iniTrazado_, viejo);
            std::vector<Llamada> llamadas;
            const Resultado r = trazar(
                {"-e", "inject=" + punto.nombre + ":signal=KILL:when=" + std::to_string(punto.ordinal)}, llamadas, orden);
            EXPECT_EQ(r.estado, 128 + SIGKILL);
            ++puntos;
            const std::string despues = leerArchivo(iniTrazado_);
            if (!enteroOViejo(despues, hecho)) {
                ++rotos;
                ADD_FAILURE() << "a torn change: " << despues;
                continue;
            }
            EXPECT_EQ(hecho, renombrados(llamadas) == renombrados(referencia));
            ++(hecho ? hechos : sinHacer);
            // Every session is in one file or both, whatever the moment.
            if (!hecho && fs::exists(anual)) ++entreDos;
            // The same command again does it whole, or finds it done and changes nothing.
            const Resultado otraVez = ejecutar(orden);
            EXPECT_EQ(otraVez.salida, hecho ? o.yaHecho : "ok\n");
            EXPECT_EQ(otraVez.estado, hecho ? 1 : 0);
            EXPECT_TRUE(enteroOViejo(leerArchivo(iniTrazado_), hecho) && hecho) << leerArchivo(iniTrazado_);
            if (o.sesiones > 0) {
                // The move is whole too: the session of 2023 in its year file alone.
                EXPECT_EQ(leerSeccionArchivoIni(anual, "Web").value_or(std::vector<ClaveIni>{}).size(), 1u);
                EXPECT_EQ(leerSeccionIni(leerArchivo(iniTrazado_), "Web")->size(), 4u) << leerArchivo(iniTrazado_);
            }
        }
        std::cout << "[ figures  ] " << o.argumentos[0] << " killed at each of " << puntos << " file system calls: "
                  << hechos << " left the whole change, " << sinHacer << " left none of it (" << entreDos
                  << " of them with the session moved to the year file and still in the settings file), torn files "
                  << rotos << "\n";
    }
}

// The removal of a session that lives in a year file, killed at each of its file system calls:
// the settings file is replaced first ("Minutos" less, a mark naming the key), then the year file
// without the session. At every moment the total is the minutes from before the history plus the
// sessions that readers count (a marked key is not counted); the same command again finds it
// done or does it whole, and the next write drops the mark.
TEST_F(FallosStrace, UnaQuitadaDeUnArchivoAnualMatadaEnCadaLlamadaAlSistema) {
    prepararCarpeta();
    ZonaHoraria zona("UTC0");  // passed on to the helper
    const std::string otros = "; notas\r\n[Otro]\r\nActivo=S\r\nMinutos=3\r\n";
    const std::string viejo = otros + "[Web]\r\nActivo=N\r\nMinutos=112.5\r\nPrecio Hora=20\r\n";
    const std::string anual = carpetaIni_ + "/velora-2023.INI";
    const std::string anualViejo =
        "[Web]\r\nSesion 1678870800000=2023-03-15T09:00:00.000+00:00 2023-03-15T10:30:00.000+00:00 90 20\r\n";
    const std::vector<std::string> orden{VELORA_FALLOS_AYUDANTE, "orden", carpetaIni_ + "/velora", "quitar-sesion", "Web",
                                         "2023-03-15T09:00:00+00:00"};
    const auto preparar = [&] {
        vaciarMenos(carpetaIni_);
        escribirArchivo(iniTrazado_, viejo);
        escribirArchivo(anual, anualViejo);
    };
    // Whether the files are in step: the total less what the readers count is the 22.5 minutes
    // from before the history; `hecho` when the settings file holds the removal.
    const auto enPaso = [&](bool& hecho) {
        const std::vector<HistorialPrograma> h = leerHistorial();
        const auto web = std::find_if(h.begin(), h.end(), [](const HistorialPrograma& p) { return p.programa == "Web"; });
        hecho = leerCadenaIni("Web", "Minutos", "") == "22.5";
        return web != h.end() && std::fabs(web->sinDesglose - 22.5) < 1e-9 && web->sesiones.size() == (hecho ? 0u : 1u);
    };
    preparar();
    std::vector<Llamada> referencia;
    ASSERT_EQ(trazar({}, referencia, orden).salida, "ok\n");
    ASSERT_EQ(renombrados(referencia), 2) << "the settings file, then the year file";
    int puntos = 0, hechos = 0, aMedias = 0, sinHacer = 0;
    for (const Llamada& punto : deArchivos(referencia)) {
        SCOPED_TRACE(punto.nombre + " #" + std::to_string(punto.ordinal));
        preparar();
        std::vector<Llamada> llamadas;
        const Resultado r = trazar(
            {"-e", "inject=" + punto.nombre + ":signal=KILL:when=" + std::to_string(punto.ordinal)}, llamadas, orden);
        EXPECT_EQ(r.estado, 128 + SIGKILL);
        ++puntos;
        bool hecho = false;
        EXPECT_TRUE(enPaso(hecho)) << leerArchivo(iniTrazado_) << "---\n" << leerArchivo(anual);
        EXPECT_EQ(hecho, renombrados(llamadas) >= 1);
        const bool enElAnual = leerArchivo(anual) == anualViejo;
        ++(!hecho ? sinHacer : enElAnual ? aMedias : hechos);
        const Resultado otraVez = ejecutar(orden);
        EXPECT_EQ(otraVez.estado, hecho ? 1 : 0) << otraVez.salida;
        // The next write ends it: the session out of the year file, the mark out of the settings file.
        EXPECT_EQ(cambiarPrecio("Web", [](const std::string&, const std::string&) { return "20"; }).mensaje, "");
        EXPECT_TRUE(enPaso(hecho) && hecho);
        EXPECT_EQ(leerArchivo(anual), "[Web]\r\n");
        EXPECT_EQ(leerArchivo(iniTrazado_).find("Quitada"), std::string::npos) << leerArchivo(iniTrazado_);
    }
    std::cout << "[ figures  ] removal from a year file killed at each of " << puntos << " file system calls: " << hechos
              << " left it whole, " << aMedias << " left the settings file changed and the session in the year file "
              << "(passed over by its mark), " << sinHacer << " left none of it; out of step 0\n";
}

// Four copies of the program, started together, each add 500 new keys to one section.
TEST_F(FallosArchivo, CuatroProcesosConQuinientasClavesNuevasCadaUnoNoPierdenNinguna) {
    constexpr int kProcesos = 4, kClaves = 500;
    const std::string base = textoDe(200);
    escribirArchivo(ini, base);
    int salida[2];
    ASSERT_EQ(::pipe2(salida, O_CLOEXEC), 0);
    std::vector<pid_t> hijos;
    for (int p = 0; p < kProcesos; ++p)
        hijos.push_back(lanzarCon({VELORA_FALLOS_AYUDANTE, "claves", ejecutable, "Comun", "p" + std::to_string(p) + "_",
                                   std::to_string(kClaves)},
                                  salida[0], -1));
    ::close(salida[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all four started and waiting
    const auto inicio = std::chrono::steady_clock::now();
    ::close(salida[1]);  // go
    for (const pid_t hijo : hijos) EXPECT_EQ(esperar(hijo), 0);
    const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();

    const std::string texto = leerArchivo(ini);
    int perdidas = 0, cambios = 0;
    for (int p = 0; p < kProcesos; ++p)
        for (int i = 0; i < kClaves; ++i)
            if (leerValorIni(texto, "Comun", "p" + std::to_string(p) + "_" + std::to_string(i)) != std::to_string(i))
                ++perdidas;
    // How often the next key in the file comes from another process: 3 if they had run one
    // after the other.
    char anterior = 0;
    for (std::size_t pos = texto.find("\np"); pos != std::string::npos; pos = texto.find("\np", pos + 1)) {
        if (anterior && texto[pos + 2] != anterior) ++cambios;
        anterior = texto[pos + 2];
    }
    EXPECT_EQ(perdidas, 0);
    EXPECT_EQ(texto.rfind(base + "[Comun]\r\n", 0), 0u) << "the records before were changed";
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'),
              std::count(base.begin(), base.end(), '\n') + 1 + kProcesos * kClaves);
    EXPECT_EQ(programas(ini), (std::vector<std::string>{"Web", "Otro", "Comun"}));
    EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));
    std::cout << "[ figures  ] " << kProcesos << " processes x " << kClaves << " new keys at once: "
              << kProcesos * kClaves << " writes in " << segundos << " s, lost " << perdidas
              << ", the writer changed " << cambios << " times along the file\n";
}

// A writer that adds k1, k2, ... is killed at a random moment, 100 times: the file is always
// the file after some number of its writes, every write it confirmed before the kill is there,
// and at most the one in flight beyond them.
TEST_F(FallosArchivo, UnEscritorMatadoCienVecesAlAzarNoPierdeLoConfirmado) {
    constexpr int kRondas = 100;
    const std::string base = textoDe(300);
    escribirArchivo(ini, base);
    // The file after the writes k1 .. kN.
    std::string conEscrituras = base + "[Bucle]\r\n";
    std::vector<std::size_t> largoTras{base.size()};
    const auto esperado = [&](long n) {
        while (static_cast<long>(largoTras.size()) <= n) {
            const long k = static_cast<long>(largoTras.size());
            conEscrituras += "k" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
            largoTras.push_back(conEscrituras.size());
        }
        return n == 0 ? base : conEscrituras.substr(0, largoTras[static_cast<std::size_t>(n)]);
    };

    std::mt19937 azar(20240615);
    std::uniform_int_distribution<int> espera(0, 20000);  // microseconds after the writer is ready
    long hechas = 0;  // writes in the file
    int confirmadasTotal = 0, enVuelo = 0, sinEscribir = 0, rotas = 0;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        SCOPED_TRACE(ronda);
        int tubo[2];
        ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
        const pid_t hijo =
            lanzarCon({VELORA_FALLOS_AYUDANTE, "bucle", ejecutable, "Bucle", std::to_string(hechas + 1)}, -1, tubo[1]);
        ::close(tubo[1]);
        char listo[6];
        ASSERT_EQ(::read(tubo[0], listo, sizeof listo), 6);
        std::this_thread::sleep_for(std::chrono::microseconds(espera(azar)));
        ::kill(hijo, SIGKILL);
        EXPECT_EQ(esperar(hijo), 128 + SIGKILL);
        const std::string salida = leerHastaElFinal(tubo[0]);
        ::close(tubo[0]);

        long ultima = hechas;  // the last write confirmed
        std::istringstream lineas(salida);
        int confirmadas = 0;
        for (std::string l; std::getline(lineas, l);) {
            ASSERT_EQ(std::stol(l), ultima + 1);
            ultima = std::stol(l);
            ++confirmadas;
        }
        confirmadasTotal += confirmadas;
        if (confirmadas == 0) ++sinEscribir;
        const std::string texto = leerArchivo(ini);
        if (texto == esperado(ultima)) {
            hechas = ultima;
        } else if (texto == esperado(ultima + 1)) {
            hechas = ultima + 1;
            ++enVuelo;
        } else {
            ++rotas;
            ADD_FAILURE() << "after the write " << ultima << " confirmed, the file is neither that nor the next one";
            break;
        }
    }
    int copiasSobrantes = 0;
    for (const auto& n : sinCerrojo(carpeta.ruta()))
        if (n != "velora.INI") ++copiasSobrantes;
    // A killed writer leaves at most its one copy, and the next write clears it away.
    EXPECT_LE(copiasSobrantes, 1);
    escribirCadenaIni("Bucle", "fin", "1");
    EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));
    EXPECT_EQ(leerArchivo(ini), escribirValorIni(esperado(hechas), "Bucle", "fin", "1"));
    EXPECT_EQ(programas(ini), (std::vector<std::string>{"Web", "Otro", "Bucle"}));
    std::cout << "[ figures  ] writer killed " << kRondas << " times at random: " << confirmadasTotal
              << " writes confirmed, lost 0 of them (" << rotas << " files torn or short), " << enVuelo
              << " kills landed after the write's rename but before its confirmation, " << sinEscribir
              << " before any write; temporary copies left beside the file: " << copiasSobrantes << "\n";
}

}  // namespace
