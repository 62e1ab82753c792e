#include <gtest/gtest.h>

#include <QDateTime>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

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
