#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "Reloj.h"
#include "RutaEjecutable.h"

TEST(RutaEjecutable, EsLaRutaAbsolutaDeEsteProgramaYSePuedeSustituir) {
    const std::string ruta = rutaEjecutable();
    EXPECT_TRUE(std::filesystem::path(ruta).is_absolute());
    EXPECT_EQ(std::filesystem::path(ruta).filename(), "test_plataforma");
    EXPECT_TRUE(std::filesystem::equivalent(ruta, "/proc/self/exe"));

    sustituirRutaEjecutable("/tmp/otra/horas");
    EXPECT_EQ(rutaEjecutable(), "/tmp/otra/horas");
    sustituirRutaEjecutable(std::nullopt);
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

    sustituirContadorTicks([] { return 4294967295u; });
    sustituirReloj([] { return 45000.5; });
    EXPECT_EQ(leerContadorTicks(), 4294967295u);
    EXPECT_EQ(ahoraFechaHora(), 45000.5);
    sustituirContadorTicks({});
    sustituirReloj({});
    EXPECT_NE(ahoraFechaHora(), 45000.5);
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
