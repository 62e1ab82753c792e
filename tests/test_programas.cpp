// The operations on a program record through the real settings file, without a window: what a
// stop adds in every combination of boot, clock and time zone; totals stored under another
// decimal mark; a stop on a name never added; and one replace of the file per operation.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ArchivoIni.h"
#include "Entorno.h"
#include "Errores.h"
#include "FormasSesiones.h"
#include "OperacionesPrograma.h"
#include "RegistroPrograma.h"
#include "ini_utiles.h"
#include "zona_horaria.h"

using namespace ini_utiles;

namespace {

// What a stop says on the command line: how it counted, then its note.
std::string dicho(const Respuesta& r) {
    return r.cuenta.empty() || r.nota.empty() ? r.cuenta + r.nota : r.cuenta + " " + r.nota;
}

constexpr std::uint64_t k2a32 = 4294967296ULL;
constexpr std::int64_t kUtcInicio = 1'700'000'000'000;  // 14 November 2023, 22:13:20 UTC
constexpr double kLocalInicio = 45244.5;                // a local date-time value: noon that day

class Programas : public testing::Test {
protected:
    void SetUp() override {
        entorno.rutaEjecutable = carpeta / "velora";
        escribirArchivo(carpeta / "velora.INI", "");  // the program's own, empty
        entorno.carpetaDatos = carpeta / "datos";
        entorno.regional = ConfiguracionRegional{};
        entorno.identidadArranque = "arranque-1";
        entorno.milisegundosArranque = 10'000'000;
        entorno.instanteUtc = kUtcInicio;
        entorno.fechaHoraLocal = kLocalInicio;
    }

    std::string ini() const { return carpeta / "velora.INI"; }
    std::string texto() const { return leerArchivo(ini()); }
    std::string valor(const std::string& clave) const {
        return valorDeClave(leerSeccionArchivoIni(ini(), "Web").value(), clave).value_or("<falta>");
    }

    // Moves every clock on by `ms`.
    void avanzar(std::int64_t ms) {
        *entorno.milisegundosArranque += static_cast<std::uint64_t>(ms);
        *entorno.instanteUtc += ms;
        *entorno.fechaHoraLocal += static_cast<double>(ms) / 86400000.0;
    }

    CarpetaTemporal carpeta;
    EntornoSimulado entorno;
    // The zone in which kUtcInicio is kLocalInicio, so that the two clocks agree.
    ZonaHoraria zona{"LOC+10:13:20"};
};

// The start's boot, clock and zone, and the stop's: what "Minutos" (5 before) becomes and whether
// a message says why.
TEST_F(Programas, LoQueSumaUnaParada) {
    // A start that does not tell its boot is counted by the ticks, and the note says so.
    const char* const kSinMarca = "El inicio";
    enum class Marca { misma, otra, sinClave, antigua, arranqueDesconocido };
    const struct {
        const char* que;
        Marca marca;             // what "Inicio sistema" says at the stop
        std::uint64_t inicioMs;  // the boot clock at the start
        std::uint64_t finMs;     // the boot clock at the stop
        std::int64_t utcMs;      // UTC at the stop, after the start's kUtcInicio
        double localDias;        // the local clock's move between start and stop, in days
        const char* minutos;
        const char* mensaje;     // how the message begins; "" for none
    } casos[] = {
        {"mismo arranque", Marca::misma, 10'000'000, 10'090'000, 90'000, 90'000 / 864e5, "6.5", ""},
        {"mismo arranque, el contador de 32 bits da la vuelta", Marca::misma, k2a32 - 30'000, k2a32 + 60'000, 90'000,
         90'000 / 864e5, "6.5", ""},
        {"mismo arranque, dos vueltas y un suspenso", Marca::misma, k2a32 - 30'000, 3 * k2a32 + 60'000,
         static_cast<std::int64_t>(2 * k2a32 + 90'000), 100, "143172.076533333", ""},
        {"mismo arranque, el reloj local salta 12 horas (otro huso)", Marca::misma, 10'000'000, 10'090'000, 90'000,
         0.5, "6.5", ""},
        {"mismo arranque, cambio de hora de verano", Marca::misma, 10'000'000, 10'090'000, 90'000, -1.0 / 24, "6.5",
         ""},
        {"mismo arranque, reloj de arranque hacia atrás", Marca::misma, 10'000'000, 9'000'000, 90'000, 0, "5",
         "La lectura del contador"},
        {"otro arranque: el tiempo UTC", Marca::otra, 10'000'000, 60'000, 7'200'000, 7'200'000 / 864e5, "125",
         "El contador se inició en otra sesión del sistema"},
        {"otro arranque con una lectura mayor", Marca::otra, 1'000, 20'000'000, 3'600'000, 0, "65",
         "El contador se inició en otra sesión del sistema"},
        {"otro arranque, UTC antes del inicio: nada", Marca::otra, 10'000'000, 60'000, -60'000, 0, "5",
         "El contador se inició en otra sesión del sistema"},
        {"otro arranque y otro huso", Marca::otra, 10'000'000, 60'000, 600'000, -0.5, "15",
         "El contador se inició en otra sesión del sistema"},
        {"otro arranque y cambio de hora de verano", Marca::otra, 10'000'000, 60'000, 600'000, 1.0 / 24, "15",
         "El contador se inició en otra sesión del sistema"},
        {"sin clave: la diferencia de lecturas", Marca::sinClave, 10'000'000, 10'090'000, 0, 0, "6.5", kSinMarca},
        {"sin clave, vuelta del contador: nada", Marca::sinClave, k2a32 - 30'000, k2a32 + 60'000, 90'000, 0, "5",
         "La lectura del contador"},
        {"sin clave, lectura de otro equipo mayor que la de ahora: nada", Marca::sinClave, 3'000'000'000, 60'000,
         60'000, 0, "5", "La lectura del contador"},
        {"sin clave y otro huso", Marca::sinClave, 10'000'000, 10'090'000, 90'000, 0.5, "6.5", kSinMarca},
        {"sin clave y cambio de hora de verano", Marca::sinClave, 10'000'000, 10'090'000, 90'000, -1.0 / 24, "6.5",
         kSinMarca},
        {"clave de un inicio anterior: no cuenta", Marca::antigua, 10'000'000, 10'090'000, 7'200'000, 0, "6.5",
         kSinMarca},
        {"arranque desconocido al iniciar", Marca::arranqueDesconocido, 10'000'000, 10'090'000, 7'200'000, 0, "6.5",
         kSinMarca},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), "[Web]\r\nActivo=N\r\nMinutos=5\r\nPrecio Hora=20\r\n");
        entorno.identidadArranque = c.marca == Marca::arranqueDesconocido ? "" : "arranque-1";
        entorno.milisegundosArranque = c.inicioMs;
        entorno.instanteUtc = kUtcInicio;
        entorno.fechaHoraLocal = kLocalInicio;
        ASSERT_EQ(iniciarPrograma("Web").mensaje, "");
        if (c.marca == Marca::sinClave)  // started by a copy that does not write the key
            escribirArchivo(ini(), "[Web]\r\nActivo=S\r\nMinutos=5\r\nInicio temporizador=" +
                                       std::to_string(c.inicioMs % k2a32) + "\r\n");
        if (c.marca == Marca::antigua) {  // then started again by such a copy, a minute later
            const std::string antes = texto();
            const std::string nuevo = std::to_string((c.inicioMs + 60'000) % k2a32);
            escribirArchivo(ini(), antes.substr(0, antes.find("Inicio temporizador=")) + "Inicio temporizador=" + nuevo +
                                       antes.substr(antes.find("\r\n", antes.find("Inicio temporizador="))));
            ASSERT_EQ(valor("Inicio temporizador"), nuevo);
        }
        entorno.identidadArranque = c.marca == Marca::otra ? "arranque-2" : "arranque-1";
        entorno.milisegundosArranque = c.finMs + (c.marca == Marca::antigua ? 60'000 : 0);
        entorno.instanteUtc = kUtcInicio + c.utcMs;
        entorno.fechaHoraLocal = kLocalInicio + c.localDias;

        const Respuesta r = pararPrograma("Web");
        EXPECT_EQ(valor("Minutos"), c.minutos);
        EXPECT_EQ(valor("Activo"), "N");
        EXPECT_EQ(valor("Fin temporizador"), std::to_string(*entorno.milisegundosArranque % k2a32));
        // The stop took place: what it says is a note, not a refusal.
        EXPECT_EQ(r.mensaje, "");
        EXPECT_EQ(dicho(r).substr(0, std::string(c.mensaje).size()), c.mensaje) << dicho(r);
        EXPECT_EQ(dicho(r).empty(), std::string(c.mensaje).empty()) << dicho(r);
    }
}

// The messages name the start they counted from.
TEST_F(Programas, LosMensajesDeLaParadaNombranElInicio) {
    ZonaHoraria zona("UTC0");
    escribirArchivo(ini(), "[Web]\nActivo=N\n");
    ASSERT_EQ(iniciarPrograma("Web").mensaje, "");
    entorno.identidadArranque = "arranque-2";
    entorno.instanteUtc = kUtcInicio + 60'000;
    EXPECT_EQ(pararPrograma("Web").nota,
              "El contador se inició en otra sesión del sistema (antes de reiniciarlo, o en otro equipo), el 11/14/23 "
              "a las 10:13:20 pm. Se han sumado 1 min según el reloj.");

    escribirArchivo(ini(), "[Web]\nActivo=S\nFecha inicio=3/1/23\nHora inicio=9:00:00 am\nInicio temporizador=20000000\n");
    EXPECT_EQ(pararPrograma("Web").nota,
              "La lectura del contador de milisegundos del sistema (10000000) es menor que la guardada al iniciar "
              "(20000000, el 3/1/23 a las 9:00:00 am): el contador se inició antes de reiniciar el sistema, en otro "
              "equipo, o ha dado la vuelta. No se ha sumado tiempo; revise el total de minutos del programa.");
}

// A start without "Inicio sistema" (an older version's): the ticks count the time, the session
// starts when "Fecha inicio" and "Hora inicio" say, and the note says how the time was counted;
// a stop that adds nothing records no session.
TEST_F(Programas, UnInicioSinMarcaYUnaParadaQueNoSumaNada) {
    const std::string ticks = "Inicio temporizador=" + std::to_string(10'000'000 - 90'000) + "\n";
    const struct {
        const char* que;
        std::string registro;
        const char* minutos;
        std::optional<std::int64_t> inicioSesion;  // std::nullopt: no session
        const char* nota;                          // how it begins
    } casos[] = {
        {"fecha y hora guardadas", "Fecha inicio=11/14/23\nHora inicio=11:00:00 am\n" + ticks, "6.5",
         kUtcInicio - 3'600'000, "El inicio (el 11/14/23 a las 11:00:00 am) no guarda en qué sesión del sistema"},
        {"sin fecha ni hora", ticks, "6.5", kUtcInicio - 90'000, "El inicio no guarda en qué sesión del sistema"},
        {"una hora guardada posterior a la parada", "Fecha inicio=11/14/23\nHora inicio=1:00:00 pm\n" + ticks, "6.5",
         kUtcInicio - 90'000, "El inicio (el 11/14/23 a las 1:00:00 pm)"},
        {"lectura mayor que la de ahora", "Inicio temporizador=20000000\n", "5", std::nullopt,
         "La lectura del contador"},
        {"otro arranque cuyo inicio aún no ha llegado",
         "Inicio temporizador=9910000\nInicio sistema=arranque-0 9910000 " + std::to_string(kUtcInicio + 60'000) + "\n",
         "5", std::nullopt, "El contador se inició en otra sesión del sistema"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), "[Web]\nActivo=S\nMinutos=5\nPrecio Hora=20\n" + c.registro);
        const Respuesta r = pararPrograma("Web");
        EXPECT_EQ(r.mensaje, "");
        EXPECT_EQ(valor("Minutos"), c.minutos);
        EXPECT_EQ(valor("Activo"), "N");
        EXPECT_EQ(dicho(r).substr(0, std::string(c.nota).size()), c.nota) << dicho(r);
        const std::vector<HistorialPrograma> h = leerHistorial();
        ASSERT_EQ(h.size(), 1u);
        if (!c.inicioSesion) {
            EXPECT_TRUE(h[0].sesiones.empty()) << "a session of nothing";
            continue;
        }
        ASSERT_EQ(h[0].sesiones.size(), 1u);
        EXPECT_EQ(h[0].sesiones[0].inicio, *c.inicioSesion);
        EXPECT_EQ(h[0].sesiones[0].fin, kUtcInicio);
        EXPECT_DOUBLE_EQ(h[0].sesiones[0].minutos, 1.5);
    }
}

// Adding a deleted name brings back its total and its sessions, and says so.
TEST_F(Programas, AnadirUnProgramaEliminadoDiceLoQueRecupera) {
    const std::string sesion1 =
        "Sesion 1699999880000=2023-11-14T11:58:20.000-10:13 2023-11-14T12:00:20.000-10:13 2 20\n";
    const std::string sesion2 =
        "Sesion 1700000000000=2023-11-14T12:00:20.000-10:13 2023-11-14T12:01:20.000-10:13 1 30\n";
    const struct {
        const char* que;
        std::string seccion;
        const char* nota;
    } casos[] = {
        {"total y dos sesiones", "Activo=\nMinutos=262\n" + sesion1 + sesion2,
         "Se ha recuperado «Web», que estaba eliminado, con 4 h 22 min y 2 sesiones anteriores."},
        {"una sesión", "Activo=\nMinutos=2\n" + sesion1,
         "Se ha recuperado «Web», que estaba eliminado, con 2 min y 1 sesión anterior."},
        {"total sin sesiones", "Activo=\nMinutos=90\n",
         "Se ha recuperado «Web», que estaba eliminado, con 1 h 30 min anteriores."},
        {"eliminado sin nada que recuperar", "Activo=\nMinutos=0\n", ""},
        {"nunca añadido", "", ""},
    };
    const auto precio = [](const std::string&, const std::string&) { return std::string("30"); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), std::string("[Web]\n") + c.seccion);
        const Respuesta r = anadirPrograma("Web", precio);
        EXPECT_EQ(r.mensaje, "");
        EXPECT_EQ(r.nota, c.nota);
        EXPECT_EQ(valor("Activo"), "N");
    }
}

// Real clocks, as a laptop that travels: started under one time zone and stopped moments later
// under one 24 hours away, the stop adds those moments and says nothing.
TEST(ProgramasRelojReal, UnCambioDeHusoNoSumaNiRestaHoras) {
    CarpetaTemporal carpeta;
    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpeta / "velora";
    ZonaHoraria zona("UTC+12");
    escribirArchivo(carpeta / "velora.INI", "[Web]\nActivo=N\nMinutos=5\n");
    ASSERT_EQ(iniciarPrograma("Web").mensaje, "");
    ZonaHoraria::cambiar("UTC-12");
    const Respuesta r = pararPrograma("Web");
    EXPECT_EQ(r.mensaje, "");
    ASSERT_TRUE(r.minutosSumados);
    EXPECT_GE(*r.minutosSumados, 0);
    EXPECT_LT(*r.minutosSumados, 0.1);
    const double minutos = std::stod(valorDeClave(leerSeccionArchivoIni(carpeta / "velora.INI", "Web").value(), "Minutos").value());
    EXPECT_GE(minutos, 5);
    EXPECT_LT(minutos, 5.1);
}

// A total written under one decimal mark reads under the other; a text that is no number at all
// stops the stop before it writes anything.
TEST_F(Programas, MarcaDecimalDeOtroIdiomaYValoresQueNoSonNumeros) {
    ConfiguracionRegional coma;
    coma.separadorDecimal = ",";
    const struct {
        const char* que;
        ConfiguracionRegional regional;
        std::string registro;
        const char* minutos;  // after a stop of 90 s; nullptr: the error, nothing written
        const char* error;
    } casos[] = {
        {"punto leído bajo coma", coma, "Minutos=2.5\nInicio temporizador=1000\n", "4", nullptr},
        {"coma leída bajo punto", ConfiguracionRegional{}, "Minutos=2,25\nInicio temporizador=1000\n", "3.75", nullptr},
        {"inicio con coma bajo punto", ConfiguracionRegional{}, "Minutos=1\nInicio temporizador=1000,0\n", "2.5", nullptr},
        {"separador regional de varios bytes", [] {
             ConfiguracionRegional c;
             c.separadorDecimal = "٫";
             return c;
         }(), "Minutos=2٫25\nInicio temporizador=1000\n", "3٫75", nullptr},
        {"minutos vacíos cuentan 0", coma, "Minutos=\nInicio temporizador=1000\n", "1,5", nullptr},
        {"minutos escritos a mano", coma, "Minutos=diez\nInicio temporizador=1000\n", nullptr,
         "El programa «Web» guarda en «Minutos» el texto «diez», que no es un número. No se ha cambiado nada: "
         "corrija ese valor en el archivo de configuración"},
        {"miles y decimales", ConfiguracionRegional{}, "Minutos=1.234,5\nInicio temporizador=1000\n", nullptr,
         "El programa «Web» guarda en «Minutos» el texto «1.234,5», que no es un número. No se ha cambiado "
         "nada: corrija ese valor en el archivo de configuración"},
        {"inicio escrito a mano", coma, "Minutos=1\nInicio temporizador=las diez\n", nullptr,
         "El programa «Web» guarda en «Inicio temporizador» el texto «las diez», que no es un número. No se "
         "ha cambiado nada: corrija ese valor en el archivo de configuración"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        entorno.regional = c.regional;
        entorno.milisegundosArranque = 91'000;
        const std::string antes = "[Web]\nActivo=S\n" + c.registro;
        escribirArchivo(ini(), antes);
        if (!c.minutos) {
            try {
                pararPrograma("Web");
                ADD_FAILURE() << "no error";
            } catch (const EValorGuardado& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
            EXPECT_EQ(texto(), antes);
            continue;
        }
        EXPECT_EQ(pararPrograma("Web").mensaje, "");
        EXPECT_EQ(valor("Minutos"), c.minutos);
    }

    // The report and the price box read the stored price through the same reader.
    entorno.regional = coma;
    escribirArchivo(ini(), "[Web]\nActivo=N\nMinutos=90\nPrecio Hora=12.5\n");
    EXPECT_EQ(informePrograma("Web").informe,
              (std::vector<std::string>{"Programa: Web", "Precio Hora: 12,5", "Horas: 1,5", "Importe: 18,75"}));
    std::string ofrecido;
    cambiarPrecio("Web", [&](const std::string&, const std::string& predeterminado) {
        ofrecido = predeterminado;
        return predeterminado;
    });
    EXPECT_EQ(ofrecido, "12,5");
    EXPECT_EQ(valor("Precio Hora"), "12,5");
    // The user's typed answer keeps to the regional mark.
    EXPECT_EQ(cambiarPrecio("Web", [](const std::string&, const std::string&) { return "7.5"; }).mensaje,
              kPrecioNoValido);
    EXPECT_EQ(valor("Precio Hora"), "12,5");
    // A price below 0 would bill money back: refused, the stored one kept; a new program gets 0.
    EXPECT_EQ(cambiarPrecio("Web", [](const std::string&, const std::string&) { return "-5"; }).mensaje, kPrecioNegativo);
    EXPECT_EQ(valor("Precio Hora"), "12,5");
    EXPECT_EQ(anadirPrograma("Neg", [](const std::string&, const std::string&) { return "-5"; }).mensaje, kPrecioNegativo);
    EXPECT_EQ(valorDeClave(leerSeccionIni(texto(), "Neg").value(), "Precio Hora"), "0");
}

// Every operation on a record in each state: what it answers and what it writes. A stop or a
// delete never bills a program that is not running, and a delete keeps a running meter's time.
TEST_F(Programas, CadaOperacionEnCadaEstado) {
    const std::string enMarcha = "[Web]\nActivo=S\nMinutos=2\nInicio temporizador=30000\nHora inicio=9:00:00 am\n"
                                 "Fecha inicio=11/14/23\nPrecio Hora=20\n";
    const std::string desdeOtroDia = "[Web]\nActivo=S\nMinutos=2\nInicio temporizador=30000\n"
                                     "Hora inicio=5:00:00 pm\nFecha inicio=11/11/23\nPrecio Hora=20\n";
    const std::string sinLectura = "[Web]\nActivo=S\nMinutos=2\nHora inicio=9:00:00 am\nFecha inicio=11/14/23\n";
    const std::string parado = "[Web]\nActivo=N\nMinutos=2\nHora fin=9:00:00 am\nPrecio Hora=20\n";
    const std::string nuncaIniciado = "[Web]\nActivo=N\nFecha inicio=11/14/23\nPrecio Hora=20\n";
    const std::string eliminadoEnMarcha = "[Web]\nActivo=\nMinutos=2\nInicio temporizador=30000\n";
    const std::string soloMinutos = "[Web]\nMinutos=2\n";
    const std::string otro = "[Otro]\nActivo=S\nInicio temporizador=1\n";
    // What a stop of `registro` (in the form of enMarcha) leaves, "Activo" set to `activo`: its
    // two minutes of ticks, in a session from the stored start (written without the boot's mark).
    const auto parada = [](std::string registro, const std::string& activo) {
        const bool hoy = registro.find("Fecha inicio=11/14/23") != std::string::npos;
        registro.replace(registro.find("Activo=S"), 8, "Activo=" + activo);
        registro.replace(registro.find("Minutos=2"), 9, "Minutos=4");
        return registro + "Fin temporizador=150000\nHora fin=12:00:00 pm\n" +
               (hoy ? "Sesion 1699989200000=2023-11-14T09:00:20.000-10:13" : "Sesion 1699758800000=2023-11-11T17:00:20.000-10:13") +
               " 2023-11-14T12:00:20.000-10:13 2 20\n";
    };
    const auto sinMarca = [](const std::string& inicio) {
        return "El inicio (" + inicio + ") no guarda en qué sesión del sistema se hizo, como los de las versiones "
               "anteriores: se han sumado 2 min según el contador de milisegundos del sistema.";
    };
    const std::string arranque = "Inicio temporizador=150000\nInicio sistema=arranque-1 150000 1700000000000 150000\n";
    const std::string errorSinLectura =
        "El programa «Web» está en marcha pero no guarda «Inicio temporizador», la lectura del contador al "
        "iniciarlo, y no se sabe cuánto tiempo sumar. No se ha cambiado nada: corrija el registro en el archivo de "
        "configuración";
    const std::string noExiste = "El programa no existe o ha sido eliminado.";
    const std::string noExisteYa = "El programa no existe o ya ha sido eliminado.";
    const std::string noExisteAnadir = "El programa no existe, añádalo primero.";
    const std::string pregunta = "El contador de «Web» está en marcha desde el 11/14/23 a las 9:00:00 am. ¿Pararlo, "
                                 "sumar su tiempo y eliminar el programa?";
    const std::string sumados = sinMarca("el 11/14/23 a las 9:00:00 am") +
                                " Se ha parado el contador de «Web» y se han sumado 2 min antes de eliminarlo.";
    const std::string sumadosOtroDia = sinMarca("el 11/11/23 a las 5:00:00 pm") +
                                       " Se ha parado el contador de «Web» y se han sumado 2 min antes de eliminarlo.";

    enum class Op { parar, eliminarSi, eliminarNo, iniciar, informe };
    const struct {
        const char* que;
        std::optional<std::string> archivo;  // std::nullopt: no file
        Op op;
        std::string despues;  // "" : the file byte for byte as it was
        std::string mensaje;  // the answer, the note, or the error's text
        std::string preguntado = {};
    } casos[] = {
        {"sin archivo: parar", std::nullopt, Op::parar, "", noExiste},
        {"sin archivo: eliminar", std::nullopt, Op::eliminarSi, "", noExisteYa},
        {"nunca añadido: parar", otro, Op::parar, "", noExiste},
        {"nunca añadido: eliminar", otro, Op::eliminarSi, "", noExisteYa},
        {"nunca añadido: iniciar", otro, Op::iniciar, "", noExisteAnadir},
        {"nunca añadido: informe", otro, Op::informe, "", noExiste},
        {"solo minutos: parar", soloMinutos, Op::parar, "", noExiste},
        {"eliminado en marcha: parar", eliminadoEnMarcha, Op::parar, "", noExiste},
        {"eliminado en marcha: eliminar", eliminadoEnMarcha, Op::eliminarSi, "", noExisteYa},
        {"eliminado en marcha: iniciar", eliminadoEnMarcha, Op::iniciar, "", noExisteAnadir},
        {"eliminado en marcha: informe", eliminadoEnMarcha, Op::informe, "", noExiste},
        {"parado: parar", parado, Op::parar, "", "El programa ya ha sido parado a las 9:00:00 am"},
        {"parado: eliminar", parado, Op::eliminarSi, "[Web]\nActivo=\nMinutos=2\nHora fin=9:00:00 am\nPrecio Hora=20\n",
         ""},
        {"parado: informe", parado, Op::informe, "", ""},
        {"nunca iniciado: parar", nuncaIniciado, Op::parar, "", "El programa no está en marcha."},
        {"nunca iniciado: eliminar", nuncaIniciado, Op::eliminarSi,
         "[Web]\nActivo=\nFecha inicio=11/14/23\nPrecio Hora=20\n", ""},
        {"nunca iniciado: iniciar", nuncaIniciado, Op::iniciar,
         "[Web]\nActivo=S\nFecha inicio=11/14/23\nPrecio Hora=20\nHora inicio=12:00:00 pm\n" + arranque, ""},
        {"en marcha: parar", enMarcha, Op::parar, parada(enMarcha, "N"), sinMarca("el 11/14/23 a las 9:00:00 am")},
        {"en marcha: eliminar, sí", enMarcha, Op::eliminarSi, parada(enMarcha, ""), sumados, pregunta},
        {"en marcha: eliminar, no", enMarcha, Op::eliminarNo, "", "", pregunta},
        {"en marcha: iniciar", enMarcha, Op::iniciar, "", "El programa ya ha sido iniciado a las: 9:00:00 am"},
        {"en marcha: informe", enMarcha, Op::informe, "", ""},
        {"en marcha desde otro día: iniciar", desdeOtroDia, Op::iniciar, "",
         "El programa ya ha sido iniciado el 11/11/23 a las 5:00:00 pm"},
        {"en marcha desde otro día: eliminar", desdeOtroDia, Op::eliminarSi, parada(desdeOtroDia, ""), sumadosOtroDia,
         "El contador de «Web» está en marcha desde el 11/11/23 a las 5:00:00 pm. ¿Pararlo, sumar su tiempo y "
         "eliminar el programa?"},
        {"en marcha sin lectura: parar", sinLectura, Op::parar, "", errorSinLectura},
        {"en marcha sin lectura: eliminar", sinLectura, Op::eliminarSi, "", errorSinLectura, pregunta},
        {"en marcha sin lectura: iniciar", sinLectura, Op::iniciar, "", "El programa ya ha sido iniciado a las: 9:00:00 am"},
    };
    entorno.milisegundosArranque = 150'000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        std::filesystem::remove(ini());
        if (c.archivo) escribirArchivo(ini(), *c.archivo);
        std::vector<std::string> preguntas;
        const auto confirmar = [&](bool si) {
            return [&preguntas, si](const std::string& p) {
                preguntas.push_back(p);
                return si;
            };
        };
        std::string respuesta;
        try {
            Respuesta r;
            switch (c.op) {
            case Op::parar: r = pararPrograma("Web"); break;
            case Op::eliminarSi: r = eliminarPrograma("Web", confirmar(true)); break;
            case Op::eliminarNo: r = eliminarPrograma("Web", confirmar(false)); break;
            case Op::iniciar: r = iniciarPrograma("Web"); break;
            case Op::informe: r = informePrograma("Web"); break;
            }
            EXPECT_TRUE(r.mensaje.empty() || dicho(r).empty());
            respuesta = r.mensaje + dicho(r);
        } catch (const EValorGuardado& e) {
            respuesta = e.what();
        }
        EXPECT_EQ(respuesta, c.mensaje);
        EXPECT_EQ(preguntas, c.preguntado.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.preguntado});
        EXPECT_EQ(std::filesystem::exists(ini()), c.archivo.has_value());
        if (c.archivo) EXPECT_EQ(texto(), c.despues.empty() ? *c.archivo : c.despues);
    }
    EXPECT_EQ(carpeta.nombres(), (std::vector<std::string>{".velora.INI.cerrojo", "velora.INI"}));
}

// The report refuses a stored price or total that is not a number, as the stop does: read as 0,
// it would say that nothing was worked or is owed.
TEST_F(Programas, ElInformeRechazaLoQueNoEsUnNumero) {
    const struct {
        const char* registro;
        const char* clave;
        const char* texto;
    } casos[] = {
        {"Minutos=diez\nPrecio Hora=20\n", "Minutos", "diez"},
        {"Minutos=90\nPrecio Hora=veinte\n", "Precio Hora", "veinte"},
        {"Minutos=1.234,5\nPrecio Hora=20\n", "Minutos", "1.234,5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.registro);
        escribirArchivo(ini(), std::string("[Web]\nActivo=N\n") + c.registro);
        try {
            informePrograma("Web");
            ADD_FAILURE() << "no error";
        } catch (const EValorGuardado& e) {
            EXPECT_EQ(std::string(e.what()), std::string("El programa «Web» guarda en «") + c.clave + "» el texto «" +
                                                 c.texto + "», que no es un número. No se ha cambiado nada: corrija "
                                                 "ese valor en el archivo de configuración");
        }
    }
}

// Names: blanks alone are no name, and one name typed with a composed or a decomposed accent is
// one program, stored as first spelled.
TEST_F(Programas, NombresEnBlancoYAcentosCompuestos) {
    const std::string original = "[Web]\nActivo=S\n";
    escribirArchivo(ini(), original);
    const auto precio = [](const std::string&, const std::string&) -> std::string {
        ADD_FAILURE() << "the price was asked";
        return "1";
    };
    for (const std::string nombre : {" ", "   ", "\t", " \t\v\f ", "\u00A0", "\u3000"}) {
        SCOPED_TRACE(nombre);
        EXPECT_EQ(anadirPrograma(nombre, precio).mensaje, "Debe introducir un nombre para el programa.");
        EXPECT_EQ(cambiarPrecio(nombre, precio).mensaje, "Debe seleccionar un programa.");
        EXPECT_EQ(eliminarPrograma(nombre, {}).mensaje, "Debe seleccionar un programa.");
        EXPECT_EQ(iniciarPrograma(nombre).mensaje, "Debe seleccionar un programa.");
        EXPECT_EQ(pararPrograma(nombre).mensaje, "Debe seleccionar un programa.");
        EXPECT_EQ(informePrograma(nombre).mensaje, "Debe seleccionar un programa.");
    }
    EXPECT_EQ(texto(), original);

    const std::string compuesto = "Caf\u00e9", descompuesto = "Cafe\u0301";
    ASSERT_NE(compuesto, descompuesto);
    EXPECT_EQ(anadirPrograma(compuesto, [](const std::string&, const std::string&) { return std::string("30"); }).mensaje,
              "");
    EXPECT_EQ(anadirPrograma(descompuesto, precio).mensaje, "El programa ya existe en la lista.");
    EXPECT_EQ(iniciarPrograma(descompuesto).mensaje, "");
    EXPECT_EQ(iniciarPrograma("CAF\u00c9").mensaje, "El programa ya ha sido iniciado a las: 12:00:00 pm");
    avanzar(60'000);
    EXPECT_EQ(pararPrograma("CAFE\u0301").mensaje, "");
    EXPECT_EQ(informePrograma(descompuesto).informe[3], "Importe: 0.5");
    std::vector<std::string> nombres;
    leerListaYEnMarcha([&](const std::string& n) { nombres.push_back(n); });
    EXPECT_EQ(nombres, (std::vector<std::string>{"Web", compuesto}));
}

// A running meter's start carries its date when it was not today: from "Inicio sistema"'s UTC
// instant, shown in the present time zone, or else from "Fecha inicio".
TEST_F(Programas, UnInicioDeOtroDiaLlevaSuFecha) {
    ZonaHoraria zona("UTC0");
    // kLocalInicio, "now", is noon of 11/14/23; kUtcInicio is 22:13:20 UTC that day.
    const std::string hoyUtc = "arranque-1 5000 " + std::to_string(kUtcInicio);
    const std::string antesUtc = "arranque-1 5000 " + std::to_string(kUtcInicio - 3 * 86'400'000LL);
    escribirArchivo(ini(), "[Hoy]\nActivo=S\nInicio temporizador=5000\nInicio sistema=" + hoyUtc +
                               "\nHora inicio=1:00:00 am\nFecha inicio=11/1/23\n"
                               "[Antes]\nActivo=S\nInicio temporizador=5000\nInicio sistema=" + antesUtc +
                               "\n[Guardado]\nActivo=S\nHora inicio=5:00:00 pm\nFecha inicio=11/12/23\n"
                               "[GuardadoHoy]\nActivo=S\nHora inicio=8:00:00 am\nFecha inicio=11/14/23\n"
                               "[MarcaAjena]\nActivo=S\nInicio temporizador=7\nInicio sistema=" + antesUtc +
                               "\nHora inicio=8:00:00 am\nFecha inicio=11/14/23\n");
    std::vector<std::string> vistos;
    for (const ProgramaEnMarcha& p : programasEnMarcha()) vistos.push_back(p.nombre + " desde " + desdeEnTexto(p));
    EXPECT_EQ(vistos, (std::vector<std::string>{"Hoy desde las 10:13:20 pm", "Antes desde el 11/11/23 a las 10:13:20 pm",
                                                "Guardado desde el 11/12/23 a las 5:00:00 pm",
                                                "GuardadoHoy desde las 8:00:00 am", "MarcaAjena desde las 8:00:00 am"}));
    // Shown in the time zone in force now.
    ZonaHoraria::cambiar("UTC-3");
    EXPECT_EQ(desdeEnTexto(programasEnMarcha()[0]), "el 11/15/23 a las 1:13:20 am");
}

TEST_F(Programas, ProgramasEnMarchaEnUnaLectura) {
    escribirArchivo(ini(), "; nota\r\n[Beta]\r\nActivo=S\r\nHora inicio=6:13:00 am\r\n[Alfa]\r\nActivo=N\r\n"
                           "[beta]\r\nActivo=S\r\n[Gamma]\r\nActivo=S\r\nHora inicio=a las seis\r\n[Delta]\r\n"
                           "Activo=s\r\n[Épsilon]\r\nActivo=S\r\nHora inicio=18:05\r\n");
    std::vector<std::string> vistos;
    for (const ProgramaEnMarcha& p : programasEnMarcha()) vistos.push_back(p.nombre + " desde " + p.desde);
    EXPECT_EQ(vistos, (std::vector<std::string>{"Beta desde 6:13:00 am", "Gamma desde a las seis",
                                                "Épsilon desde 6:05:00 pm"}));
    // The list's names come from the same read.
    std::vector<std::string> nombres;
    EXPECT_EQ(leerListaYEnMarcha([&](const std::string& n) { nombres.push_back(n); }).size(), 3u);
    EXPECT_EQ(nombres, (std::vector<std::string>{"Beta", "Alfa", "beta", "Gamma", "Delta", "Épsilon"}));
    std::filesystem::remove(ini());
    EXPECT_TRUE(programasEnMarcha().empty());
}

// The running programs without a set of every section's name agree with the list, which keeps
// one: a program's record is the first section of its name even when that one is empty (or holds
// only keys that tell no state) and one of its name with a start comes later, in any letter case
// or Unicode form.
TEST_F(Programas, LosProgramasEnMarchaSonLosDeLaLista) {
    const std::vector<std::string> nombres = {"Web", "web", "WEB", "Caf\u00e9", "CAFE\u0301", "\u00d1u", "\u00f1u", "A", "B"};
    std::mt19937 azar(20261218);
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        std::string texto;
        const int secciones = 1 + static_cast<int>(azar() % 12);
        for (int i = 0; i < secciones; ++i) {
            texto += "[" + nombres[azar() % nombres.size()] + "]\n";
            switch (azar() % 4) {
            case 0: break;
            case 1: texto += "Minutos=5\n"; break;
            case 2: texto += "Activo=N\n"; break;
            default: texto += "Activo=S\nHora inicio=" + std::to_string(1 + i) + ":00:00 am\n"; break;
            }
        }
        escribirArchivo(ini(), texto);
        std::vector<std::string> esperados, vistos;
        for (const ProgramaListado& p : listarProgramasConEstado())
            if (p.enMarcha) esperados.push_back(p.enMarcha->nombre + " desde " + p.enMarcha->desde);
        for (const ProgramaEnMarcha& p : programasEnMarcha()) vistos.push_back(p.nombre + " desde " + p.desde);
        ASSERT_EQ(vistos, esperados) << texto;
    }
}

// A name holding a line break would end the section's header line: every operation refuses it
// before it reads or writes anything.
TEST_F(Programas, UnNombreConSaltoDeLineaSeRechazaSinTocarNada) {
    const std::string original = "[Web]\nActivo=S\n";
    escribirArchivo(ini(), original);
    const auto precio = [](const std::string&, const std::string&) -> std::string {
        ADD_FAILURE() << "the price was asked";
        return "1";
    };
    for (const std::string nombre : {"a\nb", "a\rb", "a\u2028b", "a\u2029b", "Web\n"}) {
        SCOPED_TRACE(nombre);
        const auto siempre = [](const std::string&) { return true; };
        const std::function<void()> operaciones[] = {
            [&] { anadirPrograma(nombre, precio); }, [&] { cambiarPrecio(nombre, precio); },
            [&] { eliminarPrograma(nombre, siempre); },       [&] { iniciarPrograma(nombre); },
            [&] { pararPrograma(nombre); },          [&] { informePrograma(nombre); },
            [&] { programaEliminado(nombre); },
        };
        for (const auto& operacion : operaciones) EXPECT_THROW(operacion(), ENombrePrograma);
    }
    EXPECT_EQ(texto(), original);
    EXPECT_STREQ(ENombrePrograma().what(), "El nombre del programa no puede contener saltos de línea.");
}

// The renames into the settings file's folder while `f` runs.
template <typename F>
int reemplazosDurante(const std::string& carpetaIni, F&& f) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) throw std::runtime_error("inotify");
    inotify_add_watch(fd, carpetaIni.c_str(), IN_MOVED_TO);
    f();
    int n = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t leidos; (leidos = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + leidos; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            ++n;
    ::close(fd);
    return n;
}

// Each operation reads the record once and writes all its changes in one replace of the file;
// one that answers with a message writes nothing.
TEST_F(Programas, UnReemplazoDelArchivoPorOperacion) {
    const auto precio = [](const std::string&, const std::string&) { return std::string("30"); };
    const struct {
        const char* que;
        std::function<Respuesta()> operacion;
        int reemplazos;
        const char* mensaje;
    } pasos[] = {
        {"añadir", [&] { return anadirPrograma("Web", precio); }, 1, ""},
        {"añadir otra vez", [&] { return anadirPrograma("Web", precio); }, 0, "El programa ya existe en la lista."},
        {"iniciar", [] { return iniciarPrograma("Web"); }, 1, ""},
        {"iniciar otra vez", [] { return iniciarPrograma("Web"); }, 0, "El programa ya ha sido iniciado a las: 12:00:00 pm"},
        {"parar", [this] {
             avanzar(60'000);
             return pararPrograma("Web");
         }, 1, ""},
        {"parar otra vez", [] { return pararPrograma("Web"); }, 0, "El programa ya ha sido parado a las 12:01:00 pm"},
        {"precio", [&] { return cambiarPrecio("Web", precio); }, 1, ""},
        {"eliminar", [] { return eliminarPrograma("Web", {}); }, 1, ""},
        {"eliminar otra vez", [] { return eliminarPrograma("Web", {}); }, 0, "El programa no existe o ya ha sido eliminado."},
        {"informe", [] { return informePrograma("Web"); }, 0, "El programa no existe o ha sido eliminado."},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.que);
        Respuesta r;
        EXPECT_EQ(reemplazosDurante(carpeta.ruta().string(), [&] { r = p.operacion(); }), p.reemplazos);
        EXPECT_EQ(r.mensaje, p.mensaje);
    }
    EXPECT_EQ(texto(), "[Web]\nActivo=\nFecha inicio=11/14/23\nPrecio Hora=30\nHora inicio=12:00:00 pm\n"
                       "Inicio temporizador=10000000\nInicio sistema=arranque-1 10000000 1700000000000 10000000\n"
                       "Fin temporizador=10060000\nHora fin=12:01:00 pm\nMinutos=1\n"
                       "Sesion 1700000000000=2023-11-14T12:00:20.000-10:13 2023-11-14T12:01:20.000-10:13 1 30\n");
}

}  // namespace

namespace {

// Two copies click Parar on one running program at the same moments, 200 times each (each also
// starts it again): every span is counted once. The total is the sum of what the stops that
// stopped it added, and as many stops stopped it as starts started it.
TEST(ProgramasCarrera, DosCopiasQueParanALaVezNoCuentanNadaDosVeces) {
    CarpetaTemporal carpeta;
    const std::string ini = carpeta / "velora.INI", senal = carpeta / "ya";
    escribirArchivo(ini, "[Otro]\nActivo=S\n[Web]\nActivo=N\nMinutos=0\n");
    constexpr int kVueltas = 200;
    int tubos[2][2];
    pid_t hijos[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(::pipe2(tubos[i], O_CLOEXEC), 0);
        hijos[i] = lanzar({VELORA_FALLOS_AYUDANTE, "carrera", carpeta / "velora", "Web", std::to_string(kVueltas), senal},
                          tubos[i][1]);
        ::close(tubos[i][1]);
    }
    escribirArchivo(senal, "");
    int inicios = 0, paradas = 0;
    long double sumado = 0;
    for (auto& tubo : tubos) {
        std::string salida;
        char bloque[4096];
        for (ssize_t n; (n = ::read(tubo[0], bloque, sizeof bloque)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0) salida.append(bloque, static_cast<std::size_t>(n));
        ::close(tubo[0]);
        std::istringstream lineas(salida);
        for (std::string palabra; lineas >> palabra;) {
            if (palabra == "inicio") {
                ++inicios;
            } else {
                ASSERT_EQ(palabra, "parada");
                double minutos = 0;
                lineas >> minutos;
                ASSERT_GE(minutos, 0);  // a stop right after the other copy's start counts 0 ms
                sumado += minutos;
                ++paradas;
            }
        }
    }
    for (const pid_t hijo : hijos) EXPECT_EQ(esperar(hijo), 0);

    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpeta / "velora";
    const RegistroPrograma web = RegistroPrograma::leer("Web");
    EXPECT_EQ(web.texto("Activo"), "N");
    EXPECT_EQ(inicios, paradas);
    EXPECT_GE(inicios, kVueltas);
    const double total = web.real("Minutos", -1);
    // Each stop adds one span rounded to the 15 digits of the stored text; a span counted twice
    // would add at least a millisecond, 1/60000 of a minute.
    EXPECT_NEAR(total, static_cast<double>(sumado), 1e-9);
    EXPECT_EQ(RegistroPrograma::leer("Otro").texto("Activo"), "S");
    std::cout << "[ figures  ] two copies, " << kVueltas << " start-stop rounds each: " << inicios << " starts, "
              << paradas << " stops counted, total " << total << " min, sum of spans " << static_cast<double>(sumado)
              << " min, spans counted twice: " << (total - static_cast<double>(sumado) > 1.0 / 60000 ? "yes" : "0")
              << "\n";
}

}  // namespace

namespace {

// Random clicks on three programs: start, stop, stop at an earlier time, a session added or
// removed by hand, delete and add again, with the clocks moving on between them. After each,
// every program's total is its minutes from before the history (7.25) plus its sessions', and
// no two of a program's sessions share time.
TEST_F(Programas, ElTotalEsSiempreLoAnteriorMasLasSesiones) {
    const std::vector<std::string> nombres{"A", "B", "Ñandú"};
    std::string inicial;
    for (const std::string& n : nombres) inicial += "[" + n + "]\nActivo=N\nMinutos=7.25\nPrecio Hora=20\n";
    escribirArchivo(ini(), inicial);
    std::mt19937 azar(20261215);
    const auto uno = [&](int n) { return static_cast<int>(azar() % static_cast<unsigned>(n)); };
    const auto si = [](const std::string&) { return true; };
    int sesiones = 0, rechazos = 0;
    for (int paso = 0; paso < 600; ++paso) {
        const std::string& p = nombres[static_cast<std::size_t>(uno(3))];
        SCOPED_TRACE(std::to_string(paso) + " " + p);
        avanzar(1 + uno(4 * 3'600'000));
        const std::int64_t ahora = *entorno.instanteUtc;
        Respuesta r;
        // Deleted programs are added again more often than programs are deleted.
        const int op = uno(20);
        if (op < 6) {
            r = iniciarPrograma(p);
        } else if (op < 9) {
            r = pararPrograma(p);
        } else if (op < 11) {
            if (const auto inicio = inicioDelContador(p))
                r = pararProgramaA(p, *inicio + uno(static_cast<int>(ahora - *inicio + 1)));
            else r = pararProgramaA(p, ahora - uno(1000));
        } else if (op < 14) {
            // Up to an hour, some time in the last day: most fall between the program's sessions.
            const std::int64_t inicio = ahora - 3'600'000 - uno(86'400'000);
            r = anadirSesion(p, inicio, inicio + 1 + uno(3'600'000));
        } else if (op < 16) {
            std::vector<std::int64_t> claves;
            for (const HistorialPrograma& h : leerHistorial())
                if (h.programa == p)
                    for (const Sesion& s : h.sesiones) claves.push_back(s.clave);
            if (!claves.empty()) r = quitarSesion(p, claves[static_cast<std::size_t>(uno(static_cast<int>(claves.size())))]);
        } else if (op < 17) {
            r = eliminarPrograma(p, si);
        } else {
            r = anadirPrograma(p, [](const std::string&, const std::string&) { return std::string("25"); });
        }
        if (!r.mensaje.empty()) ++rechazos;
        for (const HistorialPrograma& h : leerHistorial()) {
            SCOPED_TRACE(h.programa);
            ASSERT_TRUE(h.legible);
            ASSERT_NEAR(h.sinDesglose, 7.25, 1e-6) << "total " << h.minutos;
            for (const Sesion& s : h.sesiones) {
                ASSERT_GE(s.fin, s.inicio);
                ASSERT_NEAR(s.minutos, static_cast<double>(s.fin - s.inicio) / 60000, 1e-6);
            }
            // No span of a program is billed twice.
            std::vector<Sesion> orden = h.sesiones;
            std::sort(orden.begin(), orden.end(), [](const Sesion& a, const Sesion& b) { return a.inicio < b.inicio; });
            for (std::size_t i = 1; i < orden.size(); ++i)
                ASSERT_LE(orden[i - 1].fin, orden[i].inicio) << "sessions " << orden[i - 1].clave << " and " << orden[i].clave;
        }
    }
    for (const HistorialPrograma& h : leerHistorial()) sesiones += static_cast<int>(h.sesiones.size());
    EXPECT_GT(sesiones, 50) << "the clicks hardly reached the history";
    std::cout << "[ figures  ] 600 random clicks: " << sesiones << " sessions kept, " << rechazos
              << " clicks answered with a refusal; every total = 7.25 + its sessions\n";
}

// A stop at a given time: refused before the start or after now, nothing written; otherwise it
// counts from the start to that time, whether the start is the UTC mark or the stored local date
// and time.
TEST_F(Programas, PararALaHoraDada) {
    const std::string conMarca = "[Web]\nActivo=S\nMinutos=0\nInicio temporizador=10000000\n"
                                 "Inicio sistema=arranque-1 10000000 " + std::to_string(kUtcInicio) + "\n";
    // 9:00 am local on the fixture's day: kUtcInicio (noon local) less three hours.
    const std::string sinMarca = "[Web]\nActivo=S\nMinutos=0\nInicio temporizador=5\nFecha inicio=11/14/23\n"
                                 "Hora inicio=9:00:00 am\n";
    const struct {
        const char* que;
        std::string registro;
        std::int64_t fin;  // after kUtcInicio
        const char* minutos;  // nullptr: refused
        const char* mensaje;
    } casos[] = {
        {"con marca: media hora", conMarca, 1'800'000, "30", ""},
        {"con marca: antes del inicio", conMarca, -60'000, nullptr, "La hora de parada (el 11/14/23 a las 11:59:00 am) es "
         "anterior al inicio del contador (el 11/14/23 a las 12:00:00 pm). No se ha cambiado nada."},
        {"con marca: en el futuro", conMarca, 7'200'001, nullptr,
         "La hora de parada (el 11/14/23 a las 2:00:00 pm) todavía no ha llegado. No se ha cambiado nada."},
        {"sin marca: desde la fecha y la hora guardadas", sinMarca, 0, "180", ""},
        {"sin marca y sin hora", "[Web]\nActivo=S\nInicio temporizador=5\n", 0, nullptr,
         "No se sabe cuándo se inició el contador de «Web»: su registro no guarda una fecha y una hora de inicio "
         "legibles. No se ha cambiado nada."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), c.registro);
        entorno.instanteUtc = kUtcInicio + 7'200'000;  // now: 2 pm local
        const Respuesta r = pararProgramaA("Web", kUtcInicio + c.fin);
        EXPECT_EQ(r.mensaje, c.mensaje);
        if (!c.minutos) {
            EXPECT_EQ(texto(), c.registro);
            continue;
        }
        EXPECT_EQ(valor("Minutos"), c.minutos);
        EXPECT_EQ(valor("Activo"), "N");
        const std::vector<HistorialPrograma> h = leerHistorial();
        ASSERT_EQ(h.at(0).sesiones.size(), 1u);
        EXPECT_EQ(h[0].sesiones[0].fin, kUtcInicio + c.fin);
    }
}

// No span of a program is billed twice: a session added by hand, or a stop at a given time,
// that shares time with one of the program's sessions or with its running meter is refused,
// naming the other, and nothing is written. Touching ends share nothing; another program may
// bill the same time.
TEST_F(Programas, NingunTramoSeCobraDosVeces) {
    ZonaHoraria::cambiar("UTC0");
    const std::int64_t h = 3'600'000, b = kUtcInicio - 800'000;  // b: 14 November 2023, 22:00 UTC
    const auto sesion = [](std::int64_t inicio, std::int64_t fin) {
        Sesion s;
        s.inicio = inicio;
        s.fin = fin;
        s.minutos = static_cast<double>(fin - inicio) / 60000;
        s.precioHora = 20;
        return claveSesion(inicio) + "=" + sesionATexto(s) + "\n";
    };
    // 19:00 to 20:00, and 23:00 the day before to 1:00.
    const std::string sesiones = sesion(b - 3 * h, b - 2 * h) + sesion(b - 23 * h, b - 21 * h);
    const std::string parado = "[Web]\nActivo=N\nMinutos=180\nPrecio Hora=20\n" + sesiones + "[Otro]\nActivo=N\n";
    // Running since 21:00, or since 17:00.
    const auto enMarcha = [&](std::int64_t desde) {
        return "[Web]\nActivo=S\nMinutos=180\nPrecio Hora=20\nInicio temporizador=1\nInicio sistema=otro-arranque 1 " +
               std::to_string(desde) + "\n" + sesiones;
    };
    const std::string laDeLasSiete = "Se solapa con la sesión del 11/14/23 de 7:00:00 pm a 8:00:00 pm. No se ha cambiado nada.";
    const std::string laDeMedianoche = "Se solapa con la sesión del 11/13/23 a las 11:00:00 pm al 11/14/23 a las 1:00:00 am. "
                                       "No se ha cambiado nada.";
    enum class Como { anadir, parar };
    const struct {
        const char* que;
        Como como;
        std::string archivo;
        const char* programa;
        double desde, hasta;  // hours after b (parar: the stop's time in `hasta`)
        std::string mensaje;  // empty: done
    } casos[] = {
        {"inside a session", Como::anadir, parado, "Web", -2.5, -2.25, laDeLasSiete},
        {"around a session", Como::anadir, parado, "Web", -4, -1, laDeLasSiete},
        {"over a session's start", Como::anadir, parado, "Web", -3.5, -2.99, laDeLasSiete},
        {"from a session's end", Como::anadir, parado, "Web", -2, -1.5, ""},
        {"up to a session's start", Como::anadir, parado, "Web", -4, -3, ""},
        {"inside a session across midnight", Como::anadir, parado, "Web", -22.5, -22, laDeMedianoche},
        {"over two sessions: the earlier named", Como::anadir, parado, "Web", -24, -2.5, laDeMedianoche},
        {"another program", Como::anadir, parado, "Otro", -2.5, -2.25, ""},
        {"the running meter's span", Como::anadir, enMarcha(b - h), "Web", -1.5, -0.5,
         "Se solapa con el contador en marcha desde el 11/14/23 a las 9:00:00 pm. No se ha cambiado nada."},
        {"up to the running meter's start", Como::anadir, enMarcha(b - h), "Web", -1.5, -1, ""},
        {"an end at the start", Como::anadir, parado, "Web", -1, -1,
         "El fin de la sesión debe ser posterior a su inicio. No se ha cambiado nada."},
        {"an end to come", Como::anadir, parado, "Web", -1, 0.5,
         "El fin de la sesión (el 11/14/23 a las 10:30:00 pm) todavía no ha llegado. No se ha cambiado nada."},
        {"a stop before the session", Como::parar, enMarcha(b - 5 * h), "Web", 0, -4, ""},
        {"a stop inside the session", Como::parar, enMarcha(b - 5 * h), "Web", 0, -2.5, laDeLasSiete},
        {"a stop after the session", Como::parar, enMarcha(b - 5 * h), "Web", 0, -1, laDeLasSiete},
        {"a stop at the start", Como::parar, enMarcha(b - 5 * h), "Web", 0, -5,
         "La hora de parada (el 11/14/23 a las 5:00:00 pm) es la del inicio del contador: no habría tiempo que "
         "sumar. No se ha cambiado nada."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), c.archivo);
        const auto en = [&](double horas) { return b + static_cast<std::int64_t>(horas * static_cast<double>(h)); };
        const Respuesta r =
            c.como == Como::anadir ? anadirSesion(c.programa, en(c.desde), en(c.hasta)) : pararProgramaA(c.programa, en(c.hasta));
        EXPECT_EQ(r.mensaje, c.mensaje);
        if (!c.mensaje.empty()) {
            EXPECT_EQ(texto(), c.archivo);
            continue;
        }
        const std::int64_t desde = c.como == Como::anadir ? en(c.desde) : b - 5 * h;
        EXPECT_DOUBLE_EQ(*r.minutosSumados, static_cast<double>(en(c.hasta) - desde) / 60000);
        for (const HistorialPrograma& p : leerHistorial()) {
            if (p.programa != c.programa) continue;
            EXPECT_TRUE(std::any_of(p.sesiones.begin(), p.sesiones.end(),
                                    [&](const Sesion& s) { return s.inicio == desde && s.fin == en(c.hasta); }));
        }
    }
}

// A stop of more than 12 hours asks first; each answer does what it says.
// The time the system slept while a meter ran, told from the start's sleepless clock reading (the
// fourth field of "Inicio sistema"): left out by a stop that asks so, which records the span and
// the time awake; added by one that does not; unknown for a start of three fields or another
// boot; said, and not left out, by a stop at a given time.
TEST_F(Programas, LaSuspensionNoSeSumaSinPedirlo) {
    const std::int64_t hora = 3'600'000;
    const auto registro = [&](const std::string& marca) {
        return "[Web]\nActivo=S\nMinutos=0\nPrecio Hora=20\nInicio temporizador=10000000\nFecha inicio=11/14/23\n"
               "Hora inicio=12:00:00 pm\nInicio sistema=" + marca + "\n";
    };
    const std::string cuatro = "arranque-1 10000000 " + std::to_string(kUtcInicio) + " 5000000";
    const std::string tres = "arranque-1 10000000 " + std::to_string(kUtcInicio);
    const struct {
        const char* que;
        std::string marca;
        std::int64_t despierto;  // the sleepless clock's elapsed time; the boot clock's is 10 h
        Suspension suspension;
        const char* minutos;
        std::optional<double> suspendido;
        bool descontada;
    } casos[] = {
        {"7 h 40 min dormido, sin sumarlo", cuatro, 2 * hora + 20 * 60'000, Suspension::noSumar, "140", 27600, true},
        {"7 h 40 min dormido, sumado", cuatro, 2 * hora + 20 * 60'000, Suspension::sumar, "600", 27600, false},
        {"despierto todo el rato", cuatro, 10 * hora, Suspension::noSumar, "600", std::nullopt, false},
        {"menos de un minuto dormido", cuatro, 10 * hora - 30'000, Suspension::noSumar, "600", std::nullopt, false},
        {"un inicio de tres campos", tres, 2 * hora, Suspension::noSumar, "600", std::nullopt, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), registro(c.marca));
        entorno.milisegundosArranque = 10'000'000 + static_cast<std::uint64_t>(10 * hora);
        entorno.milisegundosMonotonos = 5'000'000 + static_cast<std::uint64_t>(c.despierto);
        entorno.instanteUtc = kUtcInicio + 10 * hora;
        const Respuesta r = pararPrograma("Web", {}, c.suspension);
        EXPECT_EQ(r.mensaje, "");
        EXPECT_EQ(valor("Minutos"), c.minutos);
        EXPECT_EQ(r.suspendido, c.suspendido);
        EXPECT_EQ(r.suspensionDescontada, c.descontada);
        // The session keeps the whole span, and the minutes that were added.
        const std::vector<HistorialPrograma> h = leerHistorial();
        ASSERT_EQ(h.at(0).sesiones.size(), 1u);
        EXPECT_EQ(h[0].sesiones[0].fin - h[0].sesiones[0].inicio, 10 * hora);
        EXPECT_EQ(numeroSinRegion(h[0].sesiones[0].minutos), c.minutos);
    }
    // A stop at a given time counts to that time, and says sleep lay between the start and now.
    escribirArchivo(ini(), registro(cuatro));
    entorno.milisegundosMonotonos = 5'000'000 + static_cast<std::uint64_t>(2 * hora);
    const Respuesta r = pararProgramaA("Web", kUtcInicio + 3 * hora);
    EXPECT_EQ(r.mensaje, "");
    EXPECT_EQ(valor("Minutos"), "180");
    EXPECT_EQ(r.suspendido, std::optional<double>(8 * 3600));
    EXPECT_FALSE(r.suspensionDescontada);
}

// The window's stop asks about sleep of a minute or more before anything is written; the 12-hour
// question then weighs what is to be added: the time awake after "No sumarlo", nothing after
// "Sumarlo", whose question showed the whole span. Each row: the boot clock's elapsed time (the
// span), the sleep, the answers, and "Minutos" after (nullptr: the file untouched).
TEST_F(Programas, LaParadaPreguntaPorLaSuspension) {
    const std::int64_t hora = 3'600'000;
    const std::string registro = "[Web]\nActivo=S\nMinutos=0\nInicio temporizador=10000000\nFecha inicio=11/14/23\n"
                                 "Hora inicio=12:00:00 pm\nInicio sistema=arranque-1 10000000 " +
                                 std::to_string(kUtcInicio) + " 5000000\n";
    const std::string desde = "(desde el 11/14/23 a las 12:00:00 pm)";
    using S = AnteSuspension;
    using L = ParadaLarga;
    const struct {
        const char* que;
        std::int64_t transcurrido, dormido;
        std::optional<S> suspension;  // std::nullopt: not asked
        std::optional<L> larga;       // std::nullopt: not asked
        const char* minutos;
        std::vector<std::string> preguntas;
    } casos[] = {
        {"dormido, no sumarlo", 10 * hora, 7 * hora + 40 * 60'000, S::noSumar, {}, "140",
         {"El equipo estuvo suspendido 7 h 40 min mientras «Web» estaba en marcha " + desde +
          ". ¿Qué hacer con ese tiempo?"}},
        {"dormido, sumarlo", 10 * hora, 7 * hora + 40 * 60'000, S::sumar, {}, "600", {"*"}},
        {"dormido, cancelar", 10 * hora, 7 * hora + 40 * 60'000, S::cancelar, {}, nullptr, {"*"}},
        {"14 h con 7 dormidas, no sumarlas: 7 h despierto, una pregunta", 14 * hora, 7 * hora, S::noSumar, {}, "420",
         {"*"}},
        {"14 h con 7 dormidas, sumarlas: una pregunta", 14 * hora, 7 * hora, S::sumar, {}, "840", {"*"}},
        {"14 h con 1 dormida: 13 h despierto, y se pregunta por ellas", 14 * hora, hora, S::noSumar, L::sumarTodo,
         "780",
         {"*", "El contador de «Web» lleva 13 h en marcha sin contar el tiempo suspendido " + desde +
                   ". ¿Sumar todo ese tiempo?"}},
        {"13 h despierto, parar a otra hora", 14 * hora, hora, S::noSumar, L::otraHora, nullptr, {"*", "*"}},
        {"medio minuto dormido: nada que preguntar", 2 * hora, 30'000, {}, {}, "120", {}},
        {"13 h sin dormir: la pregunta larga de siempre", 13 * hora, 0, {}, L::cancelar, nullptr,
         {"El contador de «Web» lleva 13 h en marcha " + desde + ". ¿Sumar todo ese tiempo?"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), registro);
        entorno.milisegundosArranque = 10'000'000 + static_cast<std::uint64_t>(c.transcurrido);
        entorno.milisegundosMonotonos = 5'000'000 + static_cast<std::uint64_t>(c.transcurrido - c.dormido);
        std::vector<std::string> preguntas;
        const auto anotar = [&](const std::string& p, auto respuesta) {
            preguntas.push_back(p);
            if (!respuesta) ADD_FAILURE() << "pregunta de más: " << p;
            return respuesta.value_or(typename decltype(respuesta)::value_type{});
        };
        const Respuesta r = pararPrograma("Web", PreguntasParada{[&](const std::string& p) { return anotar(p, c.suspension); },
                                                                 [&](const std::string& p) { return anotar(p, c.larga); }});
        ASSERT_EQ(preguntas.size(), c.preguntas.size());
        for (std::size_t i = 0; i < preguntas.size(); ++i)
            if (c.preguntas[i] != "*") EXPECT_EQ(preguntas[i], c.preguntas[i]);
        EXPECT_EQ(r.pedirHoraParada, c.larga == L::otraHora);
        if (c.minutos) EXPECT_EQ(valor("Minutos"), c.minutos);
        else EXPECT_EQ(texto(), registro);
    }
}

// A running program's delete stops it as a stop does: after the delete is confirmed, sleep of a
// minute or more is asked about, or, with no question, added only when asked for (`fija`). Each
// row: the sleep, the answers (std::nullopt: no question given), and "Minutos" after (nullptr:
// the file untouched).
TEST_F(Programas, EliminarEnMarchaNoSumaLaSuspensionSinPedirlo) {
    const std::int64_t hora = 3'600'000;
    const std::string registro = "[Web]\nActivo=S\nMinutos=0\nInicio temporizador=10000000\nFecha inicio=11/14/23\n"
                                 "Hora inicio=12:00:00 pm\nInicio sistema=arranque-1 10000000 " +
                                 std::to_string(kUtcInicio) + " 5000000\n";
    const std::string eliminar = "El contador de «Web» está en marcha desde el 11/14/23 a las 12:00:00 pm. ¿Pararlo, "
                                 "sumar su tiempo y eliminar el programa?";
    const std::string suspension = "El equipo estuvo suspendido 7 h 40 min mientras «Web» estaba en marcha (desde el "
                                   "11/14/23 a las 12:00:00 pm). ¿Qué hacer con ese tiempo?";
    using S = AnteSuspension;
    const struct {
        const char* que;
        std::int64_t dormido;
        bool si;
        std::optional<S> respuesta;  // std::nullopt: no question, `fija` holds
        Suspension fija;
        const char* minutos;
        std::vector<std::string> preguntas;
        bool descontada;
    } casos[] = {
        {"no sumarlo", 7 * hora + 40 * 60'000, true, S::noSumar, Suspension::sumar, "140", {eliminar, suspension}, true},
        {"sumarlo", 7 * hora + 40 * 60'000, true, S::sumar, Suspension::noSumar, "600", {eliminar, suspension}, false},
        {"cancelar", 7 * hora + 40 * 60'000, true, S::cancelar, Suspension::sumar, nullptr, {eliminar, suspension}, false},
        {"no eliminarlo: nada más que preguntar", 7 * hora + 40 * 60'000, false, S::sumar, Suspension::sumar, nullptr,
         {eliminar}, false},
        {"medio minuto dormido: ni se pregunta ni se descuenta", 30'000, true, S::cancelar, Suspension::noSumar, "600",
         {eliminar}, false},
        {"sin pregunta: no se suma", 7 * hora + 40 * 60'000, true, std::nullopt, Suspension::noSumar, "140", {eliminar},
         true},
        {"sin pregunta, pedido: se suma", 7 * hora + 40 * 60'000, true, std::nullopt, Suspension::sumar, "600",
         {eliminar}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        escribirArchivo(ini(), registro);
        entorno.milisegundosArranque = 10'000'000 + static_cast<std::uint64_t>(10 * hora);
        entorno.milisegundosMonotonos = 5'000'000 + static_cast<std::uint64_t>(10 * hora - c.dormido);
        std::vector<std::string> preguntas;
        PreguntaSuspension preguntar;
        if (c.respuesta) preguntar = [&](const std::string& p) {
            preguntas.push_back(p);
            return *c.respuesta;
        };
        const Respuesta r = eliminarPrograma("Web", [&](const std::string& p) {
            preguntas.push_back(p);
            return c.si;
        }, preguntar, c.fija);
        EXPECT_EQ(preguntas, c.preguntas);
        EXPECT_EQ(r.suspensionDescontada, c.descontada);
        if (!c.minutos) {
            EXPECT_EQ(texto(), registro);
            continue;
        }
        EXPECT_EQ(valor("Minutos"), c.minutos);
        EXPECT_EQ(valor("Activo"), "");
        // The session keeps the whole span, and the minutes that were added.
        const std::vector<HistorialPrograma> h = leerHistorial();
        ASSERT_EQ(h.at(0).sesiones.size(), 1u);
        EXPECT_EQ(h[0].sesiones[0].fin - h[0].sesiones[0].inicio, 10 * hora);
        EXPECT_EQ(numeroSinRegion(h[0].sesiones[0].minutos), c.minutos);
    }
}

// An answer holds for the start it was given for: another copy that stops the meter and starts
// it again while the question is open makes the stop ask about the new start.
TEST_F(Programas, LaRespuestaSobreLaSuspensionEsDeSuInicio) {
    const std::int64_t hora = 3'600'000;
    const auto registro = [&](std::uint64_t ms, std::int64_t utc, std::uint64_t monotonos) {
        return "[Web]\nActivo=S\nMinutos=0\nInicio temporizador=" + std::to_string(ms) +
               "\nInicio sistema=arranque-1 " + std::to_string(ms) + " " + std::to_string(utc) + " " +
               std::to_string(monotonos) + "\n";
    };
    escribirArchivo(ini(), registro(10'000'000, kUtcInicio, 5'000'000));
    entorno.milisegundosArranque = 10'000'000 + static_cast<std::uint64_t>(10 * hora);
    entorno.milisegundosMonotonos = 5'000'000 + static_cast<std::uint64_t>(2 * hora);
    entorno.instanteUtc = kUtcInicio + 10 * hora;
    std::vector<std::string> preguntas;
    const Respuesta r = pararPrograma("Web", PreguntasParada{[&](const std::string& p) {
                                                                 preguntas.push_back(p);
                                                                 if (preguntas.size() == 1)  // restarted 4 h ago, 3 h slept since
                                                                     escribirArchivo(ini(), registro(10'000'000 + 6 * hora,
                                                                                                     kUtcInicio + 6 * hora,
                                                                                                     5'000'000 + hora));
                                                                 return preguntas.size() == 1 ? AnteSuspension::sumar
                                                                                              : AnteSuspension::noSumar;
                                                             },
                                                             {}});
    ASSERT_EQ(preguntas.size(), 2u);
    EXPECT_NE(preguntas[0].find("suspendido 8 h mientras"), std::string::npos) << preguntas[0];
    EXPECT_NE(preguntas[1].find("suspendido 3 h mientras"), std::string::npos) << preguntas[1];
    EXPECT_EQ(valor("Minutos"), "60");  // the second start's hour awake
    EXPECT_TRUE(r.suspensionDescontada);
}

TEST_F(Programas, UnaParadaLargaPreguntaAntes) {
    const std::string registro = "[Web]\nActivo=S\nMinutos=0\nInicio temporizador=10000000\nFecha inicio=11/14/23\n"
                                 "Hora inicio=12:00:00 pm\nInicio sistema=arranque-1 10000000 " +
                                 std::to_string(kUtcInicio) + "\n";
    const struct {
        std::int64_t transcurrido;
        std::optional<ParadaLarga> respuesta;  // std::nullopt: no question
        const char* minutos;                   // nullptr: nothing written
        bool pedirHora;
    } casos[] = {
        {12 * 3'600'000, std::nullopt, "720", false},
        {3 * 86'400'000 + 16 * 3'600'000, ParadaLarga::sumarTodo, "5280", false},
        {13 * 3'600'000, ParadaLarga::cancelar, nullptr, false},
        {13 * 3'600'000, ParadaLarga::otraHora, nullptr, true},
    };
    for (const auto& c : casos) {
        escribirArchivo(ini(), registro);
        entorno.milisegundosArranque = 10'000'000 + static_cast<std::uint64_t>(c.transcurrido);
        std::vector<std::string> preguntas;
        const Respuesta r = pararPrograma("Web", [&](const std::string& p) {
            preguntas.push_back(p);
            return *c.respuesta;
        });
        EXPECT_EQ(preguntas.size(), c.respuesta ? 1u : 0u);
        EXPECT_EQ(r.pedirHoraParada, c.pedirHora);
        if (c.minutos) EXPECT_EQ(valor("Minutos"), c.minutos);
        else EXPECT_EQ(texto(), registro);
        if (c.transcurrido > 3 * 86'400'000)
            EXPECT_EQ(preguntas.at(0), "El contador de «Web» lleva 3 días 16 h en marcha (desde el 11/14/23 a las "
                                       "12:00:00 pm). ¿Sumar todo ese tiempo?");
    }
}

// The report of a period bills each session at its own price; a session belongs to the day it
// starts. Sessions added and removed by hand move the total with them.
TEST_F(Programas, ElInformeDeUnPeriodo) {
    escribirArchivo(ini(), "[Web]\nActivo=N\nMinutos=100\nPrecio Hora=20\n");
    const std::int64_t dia = 86'400'000;
    entorno.instanteUtc = kUtcInicio + 10 * dia;
    EXPECT_EQ(anadirSesion("Web", kUtcInicio - dia, kUtcInicio - dia + 3'600'000).mensaje, "");  // 60 min at 20
    escribirArchivo(ini(), texto().replace(texto().find("Precio Hora=20"), 14, "Precio Hora=40"));
    EXPECT_EQ(anadirSesion("Web", kUtcInicio, kUtcInicio + 1'800'000).mensaje, "");  // 30 min at 40
    EXPECT_EQ(anadirSesion("Web", kUtcInicio + 2 * dia, kUtcInicio + 2 * dia + 600'000).mensaje, "");  // 10 at 40
    EXPECT_EQ(valor("Minutos"), "200");
    EXPECT_EQ(anadirSesion("Web", kUtcInicio, kUtcInicio).mensaje,
              "El fin de la sesión debe ser posterior a su inicio. No se ha cambiado nada.");
    EXPECT_EQ(anadirSesion("Nadie", kUtcInicio, kUtcInicio + 1).mensaje, "El programa no existe o ha sido eliminado.");

    const double hoy = std::trunc(kLocalInicio);
    const struct {
        const char* que;
        Periodo periodo;
        std::vector<std::string> lineas;
    } casos[] = {
        {"ese día", {hoy, hoy}, {"Programa: Web", "Precio Hora: 40", "Minutos: 30", "Importe: 20"}},
        {"la víspera", {hoy - 1, hoy - 1}, {"Programa: Web", "Precio Hora: 20", "Horas: 1", "Importe: 20"}},
        // 20 + 20 + 6.666…: each session to the cent, then their sum.
        {"los tres días", {hoy - 1, hoy + 2}, {"Programa: Web", "Precio Hora: varios", "Horas: 1.66666666666667", "Importe: 46.67"}},
        {"ninguna sesión", {hoy + 5, {}}, {"Programa: Web", "Precio Hora: 40", "Minutos: 0", "Importe: 0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(informePrograma("Web", c.periodo).informe, c.lineas);
    }
    const std::vector<HistorialPrograma> h = leerHistorial();
    ASSERT_EQ(h.at(0).sesiones.size(), 3u);
    EXPECT_DOUBLE_EQ(h[0].sinDesglose, 100);
    EXPECT_EQ(quitarSesion("Web", h[0].sesiones[0].clave).mensaje, "");
    EXPECT_EQ(valor("Minutos"), "140");
    EXPECT_EQ(quitarSesion("Web", h[0].sesiones[0].clave).mensaje,
              "La sesión ya no está en el archivo de configuración (otra copia de Velora la ha quitado). No se ha "
              "cambiado nada.");
    EXPECT_EQ(leerHistorial().at(0).sesiones.size(), 2u);
}

TEST(PeriodosDelHistorial, CadaNombreSusDias) {
    // Wednesday 15 March 2023 (day 45000).
    const double hoy = 45000.75;
    const struct {
        PeriodoNombrado periodo;
        std::optional<double> desde, hasta;
    } casos[] = {
        {PeriodoNombrado::hoy, 45000, 45000},          {PeriodoNombrado::ayer, 44999, 44999},
        {PeriodoNombrado::estaSemana, 44998, 45004},   {PeriodoNombrado::semanaPasada, 44991, 44997},
        {PeriodoNombrado::esteMes, 44986, 45016},      {PeriodoNombrado::mesPasado, 44958, 44985},
        {PeriodoNombrado::esteAnio, 44927, 45291},     {PeriodoNombrado::todo, std::nullopt, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.periodo));
        const Periodo p = periodoNombrado(c.periodo, hoy);
        EXPECT_EQ(p.desde, c.desde);
        EXPECT_EQ(p.hasta, c.hasta);
    }
    // January's last month is the year before's December.
    EXPECT_EQ(periodoNombrado(PeriodoNombrado::mesPasado, 44941).desde, 44896);  // 14 Jan 2023 -> 1 Dec 2022
    EXPECT_EQ(fechaIso("2023-03-15"), 45000);
    EXPECT_EQ(fechaIso("2023-02-29"), std::nullopt);
    EXPECT_EQ(fechaIso("15/03/2023"), std::nullopt);
}

// An amount to the cent, rounded half away from zero, under either mark; one of more cents than
// a long long holds (a session of 1e300 minutes typed into the file) as its shortest text, and
// one beyond a double's range as nothing, rather than the undefined result of rounding them (a
// crash of the listing and of the history window).
TEST(ImporteDeSesion, AlCentimoONadaQueRedondear) {
    EntornoSimulado entorno;
    ConfiguracionRegional rara;
    rara.separadorDecimal = "٫";
    entorno.regional = rara;
    const struct {
        double importe;
        const char* conPunto;
        const char* regional;
    } casos[] = {
        {0.125, "0.13", "0٫13"},          {-0.005, "-0.01", "-0٫01"},       {-0.0, "0.00", "0٫00"},
        {53.2, "53.20", "53٫20"},         {7e16, "70000000000000000.00", "70000000000000000٫00"},
        {1e300, "1e+300", "1e+300"},      {-1.5e20, "-1.5e+20", "-1٫5e+20"},
        {1.0 / 0.0, "", ""},              {std::nan(""), "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conPunto);
        EXPECT_EQ(importeSinRegion(c.importe), c.conPunto);
        EXPECT_EQ(importeRegional(c.importe), c.regional);
    }
    // Whole units of every number of digits whose cents a double holds exactly, on either side
    // of each power of ten, and cents of one digit and of two.
    for (long long potencia = 1; potencia <= 10'000'000'000'000; potencia *= 10) {
        for (const long long n : {potencia - 1, potencia, potencia + 1}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(importeSinRegion(static_cast<double>(n)), std::to_string(n) + ".00");
        }
    }
    EXPECT_EQ(importeSinRegion(1234567.05), "1234567.05");
    EXPECT_EQ(importeSinRegion(-98765.4), "-98765.40");
    // The cents are rounded as std::llround rounds: halves away from zero, and the doubles on
    // either side of a half, of a whole number, and of the sizes where a double's fraction runs out.
    for (const double base : {0.5, 1.5, 2.5, 0.49999999999999994, 1.0, 4503599627370495.5, 4503599627370496.0,
                              9007199254740993.0, 4611686018427387904.0, 9.2e18}) {
        for (const double cerca : {std::nextafter(base, 0.0), base, std::nextafter(base, 1e300)}) {
            for (const double x : {cerca, -cerca}) {
                SCOPED_TRACE(x);
                EXPECT_EQ(centimos(x / 100), std::llround(x / 100 * 100));
            }
        }
    }
    // The same for a session's span in hours and minutes.
    EXPECT_EQ(duracionHorasMinutos(89.5), "1:30");
    EXPECT_EQ(duracionHorasMinutos(-61), "-1:01");
    EXPECT_EQ(duracionHorasMinutos(6e300), "1e+299");
    EXPECT_EQ(duracionHorasMinutos(1.0 / 0.0), "");
}

// A session's value reads back as written; other texts are no session.
TEST(TextoDeSesion, IdaYVuelta) {
    Sesion s;
    s.inicio = 1765785600123;
    s.desfaseInicio = 3600;
    s.fin = 1765791000000;
    s.desfaseFin = -34200;
    s.minutos = 89.99795;
    s.precioHora = 35.5;
    const std::string texto = sesionATexto(s);
    EXPECT_EQ(texto, "2025-12-15T09:00:00.123+01:00 2025-12-15T00:00:00.000-09:30 89.99795 35.5");
    const auto leida = textoASesion("Sesion 1765785600123", texto);
    ASSERT_TRUE(leida);
    EXPECT_EQ(leida->inicio, s.inicio);
    EXPECT_EQ(leida->fin, s.fin);
    EXPECT_EQ(leida->desfaseFin, s.desfaseFin);
    EXPECT_EQ(leida->minutos, s.minutos);
    EXPECT_EQ(leida->clave, 1765785600123);
    for (const char* malo : {"", "2025-12-15T09:00:00.123+01:00", "x y 1 2",
                             "2025-12-15T09:00:00.123+01:00 2025-12-15T00:00:00.000-09:30 1,5 35"})
        EXPECT_FALSE(textoASesion("Sesion 1", malo)) << malo;
    EXPECT_FALSE(textoASesion("Minutos", texto));
    // Every character of either instant's time of day is checked, the bytes on either side of
    // the digits ("/" and ":") among them.
    const std::string bien = "2025-12-15T09:00:00.123+01:00";
    for (const std::size_t lugar : {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 22u}) {
        for (const char c : {'/', ':', 'a', '.', ' '}) {
            if (c == bien[lugar]) continue;
            std::string malo = bien;
            malo[lugar] = c;
            SCOPED_TRACE(malo);
            EXPECT_FALSE(textoASesion("Sesion 1", malo + " " + bien + " 90 35"));
            EXPECT_FALSE(textoASesion("Sesion 1", bien + " " + malo + " 90 35"));
        }
    }
}

}  // namespace
