// The year files: their names and how they are written, the move of closed months' sessions
// that a write of the settings file makes, and the readers that reach them.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ArchivoIni.h"
#include "ArchivosAnuales.h"
#include "Calendario.h"
#include "Entorno.h"
#include "Errores.h"
#include "ListadoSesiones.h"
#include "OperacionesPrograma.h"
#include "SesionesAnuales.h"
#include "ini_utiles.h"
#include "zona_horaria.h"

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

namespace {

constexpr std::int64_t kHora = 3'600'000;

// ms since 1970 UTC of a UTC date and hour.
std::int64_t utc(int anio, int mes, int dia, int hora = 0) {
    return (diasDeFecha(anio, mes, dia) - diasDeFecha(1970, 1, 1)) * 24 * kHora + hora * kHora;
}

// The session line of `programa`'s key for a span of `horas` from `inicio`, lived at `desfase`
// seconds east of UTC: its key and value.
ClaveIni lineaSesion(std::int64_t inicio, int horas, int desfase = 0, double precio = 30) {
    Sesion s;
    s.inicio = s.clave = inicio;
    s.fin = inicio + horas * kHora;
    s.desfaseInicio = s.desfaseFin = desfase;
    s.minutos = horas * 60;
    s.precioHora = precio;
    return {claveSesion(inicio), sesionATexto(s)};
}

// The settings file beside the program, the clocks at noon on Tuesday 10 March 2026 in UTC.
class Traslado : public testing::Test {
protected:
    void SetUp() override {
        entorno.rutaEjecutable = carpeta / "velora";
        entorno.carpetaDatos = carpeta / "datos";
        entorno.regional = ConfiguracionRegional{};
        entorno.identidadArranque = "arranque-1";
        entorno.milisegundosArranque = 10'000'000;
        entorno.instanteUtc = utc(2026, 3, 10, 12);
        entorno.fechaHoraLocal = static_cast<double>(diasDeFecha(2026, 3, 10)) + 0.5;
    }
    std::string ini() const { return carpeta / "velora.INI"; }
    std::string anual(int anio) const { return rutaArchivoAnual(ini(), anio); }
    // The file with the record of Web and these sessions, "Minutos" their sum and 10 more.
    void escribirWeb(const std::vector<ClaveIni>& sesiones) {
        std::string texto = "[Web]\nActivo=N\nPrecio Hora=30\n";
        double minutos = 10;
        for (const ClaveIni& c : sesiones) {
            texto += c.clave + "=" + c.valor + "\n";
            minutos += textoASesion(c.clave, c.valor).value().minutos;
        }
        texto += "Minutos=" + numeroSinRegion(minutos) + "\n";
        escribirArchivo(ini(), texto);
    }
    // The keys of Web's sessions in the file `ruta` (none when it is missing).
    static std::vector<std::string> clavesEn(const std::string& ruta) {
        std::vector<std::string> claves;
        if (const auto seccion = leerSeccionArchivoIni(ruta, "Web"))
            for (const ClaveIni& c : *seccion)
                if (instanteDeClaveSesion(c.clave)) claves.push_back(c.clave);
        return claves;
    }
    // Every reader's count of Web's sessions over all time, and each one's minutes.
    void todosLeen(std::size_t sesiones, double minutos) {
        const std::vector<HistorialPrograma> h = leerHistorial();
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0].sesiones.size(), sesiones);
        EXPECT_DOUBLE_EQ(h[0].sinDesglose, 10);
        std::vector<Sesion> listadas;
        EXPECT_EQ(sesionesDelPeriodo(std::nullopt, Periodo{}, listadas).mensaje, "");
        EXPECT_EQ(listadas.size(), sesiones);
        const Respuesta informe = informePrograma("Web", Periodo{static_cast<double>(diasDeFecha(2000, 1, 1)), {}});
        ASSERT_TRUE(informe.valores);
        EXPECT_DOUBLE_EQ(informe.valores->minutos, minutos);
    }

    CarpetaTemporal carpeta;
    EntornoSimulado entorno;
    ZonaHoraria zona{"UTC0"};
};

// Where each session lands at the first write of the month: by the month of its start as it
// was lived (its stored offset), whatever the month of its end or of its UTC instant.
TEST_F(Traslado, CadaMesASuArchivo) {
    const struct {
        const char* que;
        ClaveIni linea;
        int anio;  // 0: stays in the settings file
    } casos[] = {
        {"este mes", lineaSesion(utc(2026, 3, 2, 9), 1), 0},
        {"el mes pasado", lineaSesion(utc(2026, 2, 10, 9), 2), 2026},
        {"el año pasado", lineaSesion(utc(2025, 7, 1, 9), 3), 2025},
        {"de un mes al siguiente", lineaSesion(utc(2026, 2, 28, 23), 2), 2026},
        {"de un año al siguiente", lineaSesion(utc(2025, 12, 31, 22), 4), 2025},
        // 1 March 00:30 UTC lived at UTC-05:00: 28 February 19:30.
        {"en febrero por su desfase", lineaSesion(utc(2026, 3, 1, 0) + kHora / 2, 1, -5 * 3600), 2026},
        // 28 February 23:30 UTC lived at UTC+02:00: 1 March 01:30.
        {"en marzo por su desfase", lineaSesion(utc(2026, 2, 28, 23) + kHora / 2 + 1, 1, 2 * 3600), 0},
    };
    std::vector<ClaveIni> lineas;
    double minutos = 0;
    for (const auto& c : casos) {
        lineas.push_back(c.linea);
        minutos += textoASesion(c.linea.clave, c.linea.valor)->minutos;
    }
    escribirWeb(lineas);
    todosLeen(lineas.size(), minutos);  // before: all in the settings file

    EXPECT_EQ(cambiarPrecio("Web", [](const std::string&, const std::string&) { return "35"; }).mensaje, "");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        for (const int anio : {0, 2025, 2026}) {
            const std::vector<std::string> claves = clavesEn(anio ? anual(anio) : ini());
            EXPECT_EQ(std::count(claves.begin(), claves.end(), c.linea.clave), anio == c.anio ? 1 : 0) << anio;
        }
    }
    EXPECT_EQ(leerValorArchivoIni(ini(), "Web", "Precio Hora"), "35");
    EXPECT_EQ(leerValorArchivoIni(ini(), "Web", "Minutos"), numeroSinRegion(minutos + 10));
    todosLeen(lineas.size(), minutos);
    // The plain report reads no year file: it no longer sums the sessions at their own price (30,
    // today's is 35), which those here alone would understate.
    EXPECT_EQ(informePrograma("Web").importeSesiones, std::nullopt);

    // A period reads the files that it reaches, and no other: a 2025 file that cannot be read
    // fails only the periods of 2025, naming it.
    ::unlink(anual(2025).c_str());
    ASSERT_EQ(::mkfifo(anual(2025).c_str(), 0600), 0);
    std::vector<Sesion> marzo;
    EXPECT_EQ(sesionesDelPeriodo(std::nullopt, periodoNombrado(PeriodoNombrado::esteMes, *entorno.fechaHoraLocal), marzo)
                  .mensaje,
              "");
    EXPECT_EQ(marzo.size(), 2u);
    try {
        leerHistorial();
        FAIL() << "read";
    } catch (const EArchivoRechazado& e) {
        EXPECT_NE(std::string(e.what()).find(anual(2025)), std::string::npos) << e.what();
    }
    // Clicks never read a year file.
    EXPECT_EQ(iniciarPrograma("Web").mensaje, "");
    EXPECT_EQ(informePrograma("Web").mensaje, "");
}

// A move killed between its two replaces leaves sessions in both files: each reader counts them
// once, and the next write ends the move.
TEST_F(Traslado, UnTrasladoACortadoSeCuentaUnaVezYSeTermina) {
    const ClaveIni febrero = lineaSesion(utc(2026, 2, 10, 9), 2);
    const ClaveIni enero = lineaSesion(utc(2026, 1, 10, 9), 1);
    const ClaveIni marzo = lineaSesion(utc(2026, 3, 9, 9), 1);
    escribirWeb({febrero, enero, marzo});
    escribirArchivo(anual(2026), "[Web]\n" + febrero.clave + "=" + febrero.valor + "\n");
    todosLeen(3, 240);
    EXPECT_EQ(iniciarPrograma("Web").mensaje, "");
    EXPECT_EQ(clavesEn(ini()), (std::vector<std::string>{marzo.clave}));
    EXPECT_EQ(clavesEn(anual(2026)), (std::vector<std::string>{febrero.clave, enero.clave}));
    todosLeen(3, 240);
}

// A history of closed months bigger than a write moves (an upgrade from a version without year
// files) goes over some clicks: each click moves the oldest part, and every reader counts each
// session once in between.
TEST_F(Traslado, UnaHistoriaGrandeSeTrasladaEnVariosClics) {
    std::vector<ClaveIni> lineas;
    for (int i = 0; i < 20'003; ++i) lineas.push_back(lineaSesion(utc(2026, 1, 10, 9) + i * 60'000LL, 1));
    lineas.push_back(lineaSesion(utc(2026, 3, 9, 9), 1));
    escribirWeb(lineas);
    todosLeen(lineas.size(), 60.0 * static_cast<double>(lineas.size()));
    EXPECT_EQ(iniciarPrograma("Web").mensaje, "");
    EXPECT_EQ(clavesEn(ini()).size(), 4u);
    EXPECT_EQ(clavesEn(anual(2026)).size(), 20'000u);
    todosLeen(lineas.size(), 60.0 * static_cast<double>(lineas.size()));
    EXPECT_EQ(cambiarPrecio("Web", [](const std::string&, const std::string&) { return "35"; }).mensaje, "");
    EXPECT_EQ(clavesEn(ini()), (std::vector<std::string>{lineas.back().clave}));
    EXPECT_EQ(clavesEn(anual(2026)).size(), 20'003u);
    todosLeen(lineas.size(), 60.0 * static_cast<double>(lineas.size()));
}

// A year file that cannot be written keeps the sessions in the settings file, and the click goes
// on; the next write moves them.
TEST_F(Traslado, SiElArchivoAnualNoSeEscribeElClicSigue) {
    const ClaveIni febrero = lineaSesion(utc(2026, 2, 10, 9), 2);
    escribirWeb({febrero});
    ASSERT_EQ(::mkdir(anual(2026).c_str(), 0700), 0);
    EXPECT_EQ(iniciarPrograma("Web").mensaje, "");
    EXPECT_EQ(leerValorArchivoIni(ini(), "Web", "Activo"), "S");
    EXPECT_EQ(clavesEn(ini()), (std::vector<std::string>{febrero.clave}));
    ASSERT_EQ(::rmdir(anual(2026).c_str()), 0);
    *entorno.instanteUtc += kHora;
    *entorno.milisegundosArranque += kHora;
    *entorno.fechaHoraLocal += 1.0 / 24;
    EXPECT_EQ(pararPrograma("Web").mensaje, "");
    EXPECT_EQ(clavesEn(anual(2026)), (std::vector<std::string>{febrero.clave}));
    EXPECT_EQ(leerHistorial().at(0).sesiones.size(), 2u);
}

// Sessions of a closed month added and removed by hand: an added one goes into the settings file
// and moves at the next write, checked against the year file's; one removed from a year file
// leaves both files, the settings file first with a mark that keeps it out until the year file
// has lost it.
TEST_F(Traslado, AnotarYQuitarEnUnMesCerrado) {
    const ClaveIni febrero = lineaSesion(utc(2026, 2, 10, 9), 2);
    const ClaveIni enero = lineaSesion(utc(2026, 1, 5, 9), 1);
    escribirWeb({febrero, enero});
    EXPECT_EQ(cambiarPrecio("Web", [](const std::string&, const std::string&) { return "30"; }).mensaje, "");
    ASSERT_EQ(clavesEn(anual(2026)), (std::vector<std::string>{febrero.clave, enero.clave}));

    const Respuesta solape = anadirSesion("Web", utc(2026, 2, 10, 10), utc(2026, 2, 10, 12));
    EXPECT_TRUE(solape.mensaje.starts_with("Se solapa con la sesión del")) << solape.mensaje;
    const std::int64_t nueva = utc(2026, 2, 11, 9);
    EXPECT_EQ(anadirSesion("Web", nueva, nueva + kHora).mensaje, "");
    EXPECT_EQ(clavesEn(ini()), (std::vector<std::string>{claveSesion(nueva)}));
    EXPECT_EQ(leerValorArchivoIni(ini(), "Web", "Minutos"), "250");
    todosLeen(3, 240);

    // That write moves the new one along.
    EXPECT_EQ(quitarSesion("Web", textoASesion(febrero.clave, febrero.valor)->clave).mensaje, "");
    EXPECT_EQ(leerValorArchivoIni(ini(), "Web", "Minutos"), "130");
    EXPECT_EQ(clavesEn(anual(2026)), (std::vector<std::string>{enero.clave, claveSesion(nueva)}));
    EXPECT_EQ(clavesEn(ini()), std::vector<std::string>{});
    todosLeen(2, 120);
    // By its start, as the command line names it.
    EXPECT_EQ(quitarSesionQueEmpieza("Web", nueva).mensaje, "");
    EXPECT_EQ(quitarSesionQueEmpieza("Web", utc(2026, 1, 5, 9)).mensaje, "");
    EXPECT_EQ(clavesEn(anual(2026)), std::vector<std::string>{});
    EXPECT_EQ(clavesEn(ini()), std::vector<std::string>{});
    todosLeen(0, 0);
    // The marks go at the next write, once the year file no longer holds their keys.
    ASSERT_TRUE(leerValorArchivoIni(ini(), "Web", claveQuitada(utc(2026, 1, 5, 9))));
    EXPECT_EQ(iniciarPrograma("Web").mensaje, "");
    const std::vector<ClaveIni> claves = leerSeccionArchivoIni(ini(), "Web").value();
    for (const ClaveIni& c : claves) EXPECT_FALSE(instanteDeClaveQuitada(c.clave)) << c.clave;
}

// A removal from a year file killed between its two writes: the settings file has lost the
// minutes and holds the mark, the year file still holds the session. Every reader passes over
// it; the next write takes it out of the year file, then drops the mark.
TEST_F(Traslado, UnaQuitadaACortadoNoSeCuenta) {
    const ClaveIni febrero = lineaSesion(utc(2026, 2, 10, 9), 2);
    const ClaveIni enero = lineaSesion(utc(2026, 1, 5, 9), 1);
    escribirWeb({enero});
    escribirArchivo(ini(), leerArchivo(ini()) + claveQuitada(utc(2026, 2, 10, 9)) + "=2026\n");
    escribirArchivo(anual(2026), "[Web]\n" + febrero.clave + "=" + febrero.valor + "\n");
    todosLeen(1, 60);
    EXPECT_EQ(quitarSesion("Web", utc(2026, 2, 10, 9)).mensaje,
              "La sesión ya no está en el archivo de configuración (otra copia de Velora la ha quitado). No se ha "
              "cambiado nada.");
    EXPECT_TRUE(anadirSesion("Web", utc(2026, 2, 10, 9), utc(2026, 2, 10, 10)).mensaje.empty())
        << "the span of a removed session is free";
    EXPECT_EQ(clavesEn(anual(2026)), (std::vector<std::string>{enero.clave}));
    EXPECT_EQ(leerValorArchivoIni(ini(), "Web", claveQuitada(utc(2026, 2, 10, 9))), std::nullopt);
    // The session added in its place has a key of its own.
    const std::vector<HistorialPrograma> h = leerHistorial();
    ASSERT_EQ(h.at(0).sesiones.size(), 2u);
    EXPECT_DOUBLE_EQ(h[0].sinDesglose, 10);
}

}  // namespace
