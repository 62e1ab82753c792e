#include <gtest/gtest.h>

#include <QDateTime>
#include <fcntl.h>
#include <sys/stat.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <system_error>
#include <unistd.h>

#include "ArchivoDeConfianza.h"
#include "Entorno.h"
#include "Reloj.h"
#include "RutaEjecutable.h"

TEST(RutaEjecutable, EsLaRutaAbsolutaDeEsteProgramaYSePuedeSustituir) {
    const std::string ruta = rutaEjecutable();
    EXPECT_TRUE(std::filesystem::path(ruta).is_absolute());
    EXPECT_EQ(std::filesystem::path(ruta).filename(), "test_plataforma");
    EXPECT_TRUE(std::filesystem::equivalent(ruta, "/proc/self/exe"));

    {
        EntornoSimulado entorno;
        EXPECT_EQ(rutaEjecutable(), ruta);  // a stand-in that sets nothing changes nothing
        entorno.rutaEjecutable = "/tmp/otra/horas";
        EXPECT_EQ(rutaEjecutable(), "/tmp/otra/horas");
    }
    EXPECT_EQ(rutaEjecutable(), ruta);
}

TEST(Reloj, FechaHoraLocalEnDiasDesde1899) {
    // Qt's own idea of the local date and time, in the same day count.
    const QDateTime ahora = QDateTime::currentDateTime();
    const double dias = static_cast<double>(QDate(1899, 12, 30).daysTo(ahora.date()))
                        + ahora.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(ahoraFechaHora(), dias, 2.0 / 86400.0);  // within two seconds
    // The value is to the millisecond: the fraction times 86,400,000 is a whole number.
    const double fraccion = ahoraFechaHora();
    const double ms = (fraccion - std::floor(fraccion)) * 86400000.0;
    EXPECT_NEAR(ms, std::round(ms), 1e-3);
}

TEST(Reloj, ContadorDeTicksYSustitutos) {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const auto esperado = static_cast<std::uint32_t>((ts.tv_sec * 1000ULL + ts.tv_nsec / 1000000ULL) & 0xFFFFFFFFULL);
    EXPECT_LE(static_cast<std::uint32_t>(leerContadorTicks() - esperado), 1000u);

    {
        EntornoSimulado entorno;
        // The tick reading is the boot clock's low 32 bits, past 2^32 ms as well.
        entorno.milisegundosArranque = 0x1FFFFFFFFULL;
        entorno.fechaHoraLocal = 45000.5;
        EXPECT_EQ(milisegundosDesdeArranque(), 0x1FFFFFFFFULL);
        EXPECT_EQ(leerContadorTicks(), 4294967295u);
        EXPECT_EQ(ahoraFechaHora(), 45000.5);
        {
            // A second stand-in takes the place of the first while it lives.
            EntornoSimulado interior;
            interior.fechaHoraLocal = 1.25;
            EXPECT_EQ(ahoraFechaHora(), 1.25);
            EXPECT_NE(milisegundosDesdeArranque(), 0x1FFFFFFFFULL);
        }
        EXPECT_EQ(ahoraFechaHora(), 45000.5);
        EXPECT_EQ(leerContadorTicks(), 4294967295u);
    }
    EXPECT_NE(ahoraFechaHora(), 45000.5);
}

TEST(Reloj, IdentidadDeArranqueEInstanteUtc) {
    // The real boot identity is the kernel's, the same at every reading.
    std::ifstream archivo("/proc/sys/kernel/random/boot_id");
    std::string delSistema;
    std::getline(archivo, delSistema);
    const auto real = identidadArranque();
    if (delSistema.empty()) EXPECT_FALSE(real.has_value());
    else EXPECT_EQ(real, delSistema);
    EXPECT_EQ(identidadArranque(), real);
    const auto utc = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const auto antes = utc();
    const auto instante = instanteUtc();
    EXPECT_LE(antes, instante);
    EXPECT_LE(instante, utc());

    EntornoSimulado entorno;
    entorno.identidadArranque = "arranque-1";
    entorno.instanteUtc = 1678881600000;
    EXPECT_EQ(identidadArranque(), "arranque-1");
    EXPECT_EQ(instanteUtc(), 1678881600000);
    entorno.identidadArranque = "";  // a system that does not tell
    EXPECT_FALSE(identidadArranque().has_value());
}

TEST(RutaEjecutable, UnEjecutableSustituidoMientrasCorreConservaSuRuta) {
    // A copy of this program that deletes itself and then asks for its path: it must answer
    // the path it was started from, not the kernel's "... (deleted)".
    const std::filesystem::path carpeta = std::filesystem::temp_directory_path() / ("velora_ruta_" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    const std::filesystem::path copia = carpeta / "horas";
    std::filesystem::copy_file("/proc/self/exe", copia);
    const std::string orden = copia.string()
        + " --gtest_filter=RutaEjecutable.DISABLED_RespondeTrasBorrarse --gtest_also_run_disabled_tests > " + (carpeta / "salida").string();
    EXPECT_EQ(std::system(orden.c_str()), 0);
    std::ifstream salida(carpeta / "salida");
    const std::string texto((std::istreambuf_iterator<char>(salida)), {});
    EXPECT_NE(texto.find("RUTA=" + copia.string() + "\n"), std::string::npos) << texto;
    std::filesystem::remove_all(carpeta);
}

// Run only by the test above, inside the copy that deletes itself.
TEST(RutaEjecutable, DISABLED_RespondeTrasBorrarse) {
    const std::filesystem::path yo = rutaEjecutable();
    ASSERT_EQ(yo.filename(), "horas");  // never delete the real test program
    std::filesystem::remove(yo);
    std::cout << "RUTA=" << rutaEjecutable() << "\n";
}

// What abrirArchivoDeConfianza makes of each kind of file at the path, and of the folders that
// really hold it; owners are left to modulo_ventana.sh, which runs as other users. Each case
// builds under its own folder (this user's, in the system's temporary folder) and gives the path
// to open and the refusal expected: "" for a file opened, "-" for none there.
TEST(ArchivoDeConfianza, AbreSoloLoQueNingunOtroUsuarioPuedePonerNiCambiar) {
    namespace fs = std::filesystem;
    const mode_t mascara = ::umask(022);  // folders made 0755 whatever the caller's mask
    std::string plantilla = (fs::temp_directory_path() / "velora_confianza_XXXXXX").string();
    ASSERT_NE(::mkdtemp(plantilla.data()), nullptr);
    const fs::path base = fs::canonical(plantilla);
    const auto archivo = [](const fs::path& ruta, mode_t modo) {
        fs::create_directories(ruta.parent_path());
        std::ofstream(ruta) << "x";
        ::chmod(ruta.c_str(), modo);
        return ruta;
    };
    struct Caso {
        const char* que;
        std::function<std::pair<fs::path, std::string>(const fs::path&)> preparar;
    };
    const Caso casos[] = {
        {"this user's file, 0644", [&](const fs::path& d) { return std::pair{archivo(d / "m.so", 0644), std::string()}; }},
        {"no file", [&](const fs::path& d) { return std::pair{d / "m.so", std::string("-")}; }},
        {"no folder on the way", [&](const fs::path& d) { return std::pair{d / "no" / "m.so", std::string("-")}; }},
        {"a file that the group may write",
         [&](const fs::path& d) {
             return std::pair{archivo(d / "m.so", 0664), std::string("el archivo admite escrituras de otros usuarios")};
         }},
        {"a link to this user's file",
         [&](const fs::path& d) {
             fs::create_symlink(archivo(d / "real.so", 0644), d / "m.so");
             return std::pair{d / "m.so", std::string("es un enlace simbólico, que no se sigue")};
         }},
        {"a FIFO, refused without waiting for a writer",
         [&](const fs::path& d) {
             ::mkfifo((d / "m.so").c_str(), 0644);
             return std::pair{d / "m.so", std::string("no es un archivo normal")};
         }},
        {"a folder", [&](const fs::path& d) {
             fs::create_directory(d / "m.so");
             return std::pair{d / "m.so", std::string("no es un archivo normal")};
         }},
        {"its folder open to the group",
         [&](const fs::path& d) {
             archivo(d / "g" / "m.so", 0644);
             ::chmod((d / "g").c_str(), 0770);
             return std::pair{d / "g" / "m.so", "la carpeta " + (d / "g").string() + " admite escrituras de otros usuarios"};
         }},
        {"a folder further up open to everyone",
         [&](const fs::path& d) {
             archivo(d / "abierta" / "a" / "b" / "m.so", 0644);
             ::chmod((d / "abierta").c_str(), 0777);
             return std::pair{d / "abierta" / "a" / "b" / "m.so",
                              "la carpeta " + (d / "abierta").string() + " admite escrituras de otros usuarios"};
         }},
        {"its folder sticky and open to everyone, the file this user's",
         [&](const fs::path& d) {
             archivo(d / "t" / "m.so", 0644);
             ::chmod((d / "t").c_str(), 01777);
             return std::pair{d / "t" / "m.so", std::string()};
         }},
        // The path names only folders of this user's, through a link; the file really lies in
        // a folder that everyone may write.
        {"a path through a link into a folder open to everyone",
         [&](const fs::path& d) {
             archivo(d / "abierta" / "m.so", 0644);
             ::chmod((d / "abierta").c_str(), 0777);
             fs::create_symlink(d / "abierta", d / "enlace");
             return std::pair{d / "enlace" / "m.so",
                              "la carpeta " + (d / "abierta").string() + " admite escrituras de otros usuarios"};
         }},
    };
    int caso = 0;
    for (const auto& [que, preparar] : casos) {
        SCOPED_TRACE(que);
        const fs::path carpeta = base / std::to_string(caso++);
        fs::create_directory(carpeta);
        const auto [ruta, esperado] = preparar(carpeta);
        try {
            const std::optional<int> fd = abrirArchivoDeConfianza(ruta.string());
            if (esperado == "-") {
                EXPECT_FALSE(fd.has_value());
                continue;
            }
            ASSERT_TRUE(fd.has_value()) << "expected: " << esperado;
            struct stat abierto {}, enRuta {};
            EXPECT_EQ(::fstat(*fd, &abierto), 0);
            EXPECT_EQ(::stat(ruta.c_str(), &enRuta), 0);
            EXPECT_EQ(abierto.st_ino, enRuta.st_ino);
            EXPECT_NE(::fcntl(*fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(*fd);
            EXPECT_EQ(esperado, "");
        } catch (const EArchivoAjeno& e) {
            EXPECT_EQ(e.what(), esperado);
        }
    }
    // An open that the system refuses for another reason than a missing file.
    if (::geteuid() != 0) {
        const fs::path cerrado = archivo(base / "cerrado.so", 0);
        try {
            abrirArchivoDeConfianza(cerrado.string());
            ADD_FAILURE() << "opened a file without read permission";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), EACCES);
        }
    }
    fs::remove_all(base);
    ::umask(mascara);
}
