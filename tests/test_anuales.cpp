// The year files: their names and how they are written.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ArchivoIni.h"
#include "ArchivosAnuales.h"
#include "Errores.h"
#include "ini_utiles.h"

using namespace ini_utiles;

namespace {

TEST(NombreDelArchivoAnual, JuntoAlDeConfiguracion) {
    const struct {
        const char* ini;
        int anio;
        const char* anual;
    } casos[] = {
        {"/d/velora.INI", 2025, "/d/velora-2025.INI"},
        {"/d/velora.ini", 2026, "/d/velora-2026.INI"},
        {"/mis.datos/horas", 2025, "/mis.datos/horas-2025.INI"},
        {"/d/velora.INI", 987, "/d/velora-0987.INI"},
        {"velora.INI", 2025, "velora-2025.INI"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ini);
        EXPECT_EQ(rutaArchivoAnual(c.ini, c.anio), c.anual);
    }
    CarpetaTemporal carpeta;
    for (const char* nombre : {"velora-2025.INI", "velora-2024.INI", "velora-20255.INI", "velora-abcd.INI",
                               "otro-2023.INI", "velora-2023.ini", "velora.INI"})
        escribirArchivo(carpeta / nombre, "");
    EXPECT_EQ(aniosConArchivo(carpeta / "velora.INI"), (std::vector<int>{2024, 2025}));
}

class ArchivoAnual : public testing::Test {
protected:
    void SetUp() override {
        escribirArchivo(ini(), "[Web]\nActivo=N\n");
        ASSERT_EQ(::stat(ini().c_str(), &modelo), 0);
    }
    std::string ini() const { return carpeta / "velora.INI"; }
    std::string anual() const { return carpeta / "velora-2025.INI"; }

    CarpetaTemporal carpeta;
    struct stat modelo {};
};

TEST_F(ArchivoAnual, NuevoConElDuenoYElModoDelDeConfiguracion) {
    ASSERT_EQ(::chown(ini().c_str(), 1234, 5678), 0) << "the tests run as root";
    ASSERT_EQ(::chmod(ini().c_str(), 0640), 0);
    ASSERT_EQ(::stat(ini().c_str(), &modelo), 0);
    anadirClavesArchivoIni(anual(), {{"Web", {{"Sesion 1", "a"}, {"Sesion 2", "b"}}}, {"Otro", {{"Sesion 3", "c"}}}},
                           modelo);
    EXPECT_EQ(leerArchivo(anual()), "[Web]\nSesion 1=a\nSesion 2=b\n[Otro]\nSesion 3=c\n");
    struct stat st {};
    ASSERT_EQ(::stat(anual().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{"velora-2025.INI", "velora.INI"}));
}

TEST_F(ArchivoAnual, UnaClaveQueYaEstaNoSeEscribeDosVeces) {
    // A CRLF file of another hand: its line ends, its comment and its own mode stay.
    escribirArchivo(anual(), "; mis sesiones\r\n[web]\r\nSesion 1=a\r\n[Otro]\r\nSesion 3=c");
    ASSERT_EQ(::chmod(anual().c_str(), 0604), 0);
    anadirClavesArchivoIni(anual(), {{"WEB", {{"Sesion 1", "a"}, {"Sesion 2", "b"}}}, {"Otro", {{"sesion 3", "c"}}},
                                     {"Nuevo", {{"Sesion 4", "d"}}}},
                           modelo);
    EXPECT_EQ(leerArchivo(anual()),
              "; mis sesiones\r\n[web]\r\nSesion 1=a\r\nSesion 2=b\r\n[Otro]\r\nSesion 3=c\r\n[Nuevo]\r\nSesion 4=d\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(anual().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // Nothing new: no replace at all.
    ASSERT_EQ(::stat(anual().c_str(), &st), 0);
    const ino_t antes = st.st_ino;
    anadirClavesArchivoIni(anual(), {{"Web", {{"Sesion 2", "b"}}}}, modelo);
    ASSERT_EQ(::stat(anual().c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, antes);
}

TEST_F(ArchivoAnual, QuitarClavesYNadaMas) {
    escribirArchivo(anual(), "[Web]\nSesion 1=a\nSesion 2=b\n[Otro]\nSesion 1=c\n");
    anadirClavesArchivoIni(anual(), {{"Otro", {{"Sesion 3", "d"}}}}, modelo,
                           {{"web", {{"Sesion 1", ""}, {"Sesion 9", ""}}}});
    EXPECT_EQ(leerArchivo(anual()), "[Web]\nSesion 2=b\n[Otro]\nSesion 1=c\nSesion 3=d\n");
    // The lock of a settings file that is not there holds nothing up and runs nothing.
    bool hecho = false;
    conCerrojoIni(carpeta / "otro.INI", [&](const struct stat&) { hecho = true; });
    EXPECT_FALSE(hecho);
    conCerrojoIni(ini(), [&](const struct stat& estado) { hecho = estado.st_ino == modelo.st_ino; });
    EXPECT_TRUE(hecho);
}

TEST_F(ArchivoAnual, ElDeOtroEnUnaCarpetaQueOtrosEscribenNoSeUsa) {
    escribirArchivo(anual(), "[Web]\nSesion 1=a\n");
    ASSERT_EQ(::chown(anual().c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(carpeta.ruta().c_str(), 0777), 0);
    try {
        anadirClavesArchivoIni(anual(), {{"Web", {{"Sesion 2", "b"}}}}, modelo);
        FAIL() << "written";
    } catch (const EArchivoRechazado& e) {
        EXPECT_NE(std::string(e.what()).find("«" + anual() + "» es de otro usuario (uid 1234)"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(abrirArchivoAnual(anual()), EArchivoRechazado);
    EXPECT_EQ(leerArchivo(anual()), "[Web]\nSesion 1=a\n");
}

}  // namespace
