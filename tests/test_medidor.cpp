// The meter through the real window: "&Iniciar" and "&Parar" checked on the settings file's
// text and on the messages shown, with the boot clock, the boot's identity, the UTC clock and
// the local clock set by each test.

#include <QFile>
#include <limits>

#include <sstream>

#include "LineaDeOrdenes.h"
#include "Medidor.h"
#include "OperacionesPrograma.h"
#include "UnidadProcedimientos.h"
#include "test_medidor_apoyo.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

const char* const kSinFichero = "<sin fichero>";
const std::string kSeleccionar = "mensaje: Debe seleccionar un programa.";
const std::string kNoExiste = "mensaje: El programa no existe, añádalo primero.";
const std::string kNoExisteOEliminado = "mensaje: El programa no existe o ha sido eliminado.";

// 15 March 2023 at h:mm local time, as a date-time value.
double el15(int h, int m) { return kAhora - 0.5 + (h * 60 + m) / 1440.0; }

// The "Inicio sistema" line of a start in kArranque at the boot clock's `ms`, at `utc`; the
// sleepless clock reads as the boot clock (the seam's, no sleep).
std::string inicioSistema(std::uint64_t ms, std::int64_t utc = kUtcAhora) {
    return "Inicio sistema=" + std::string(kArranque) + " " + std::to_string(ms) + " " + std::to_string(utc) + " " +
           std::to_string(ms) + "\n";
}

// The error box's text for a stored number that the stop cannot read.
std::string errorValor(const std::string& clave, const std::string& texto) {
    return "error: El programa «Web» guarda en «" + clave + "» el texto «" + texto
           + "», que no es un número. No se ha cambiado nada: corrija ese valor en el archivo de configuración.";
}

// One click: the settings file before it, the name typed, the boot clock at the click, and the
// file and the dialogs after it.
struct Clic {
    const char* que;
    std::string ini;
    const char* nombre;
    std::uint64_t milisegundos;
    std::string iniEsperado;
    std::vector<std::string> mostradosEsperados;
};

class Medidor : public MedidorTest {
protected:
    void probar(const std::vector<Clic>& clics, const char* nombreBoton) {
        for (const Clic& clic : clics) {
            SCOPED_TRACE(clic.que);
            QFile::remove(rutaIni());
            if (clic.ini != kSinFichero) escribirIni(clic.ini);
            TformMenuPrincipal& v = crearVentana();
            QPushButton* informe = boton(v, "BInforme");
            informe->setFocus();
            entorno.milisegundosArranque = clic.milisegundos;
            pulsar(v, nombreBoton, clic.nombre);
            EXPECT_EQ(leerIni(), clic.iniEsperado);
            EXPECT_EQ(mostrados(v.dialogos()), clic.mostradosEsperados);
            // Only a missing name moves the focus, to the combo box.
            EXPECT_EQ(v.focusWidget(), std::string(clic.nombre).empty() ? static_cast<QWidget*>(txtProgramas(v))
                                                                        : informe);
            EXPECT_EQ(txtProgramas(v)->currentText().toStdString(), clic.nombre) << "the list is not refreshed";
        }
    }
};

}  // namespace

TEST_F(Medidor, Iniciar) {
    const std::string parado = "[Otro]\nActivo=S\nHora inicio=9:00:00 am\n[Web]\nActivo=N\nFecha inicio=3/1/23\nPrecio Hora=20\n";
    const std::string iniciado =
        "[Otro]\nActivo=S\nHora inicio=9:00:00 am\n[Web]\nActivo=S\nFecha inicio=3/15/23\nPrecio Hora=20\n"
        "Hora inicio=12:00:00 pm\n";
    probar(
        {
            {"sin nombre", parado, "", 5000, parado, {kSeleccionar}},
            {"parado: el inicio y su arranque, los demás intactos", parado, "Web", 5000,
             iniciado + "Inicio temporizador=5000\n" + inicioSistema(5000), {}},
            {"en otra caja y con el contador al máximo", parado, "WEB", 4294967295u,
             iniciado + "Inicio temporizador=4294967295\n" + inicioSistema(4294967295u), {}},
            {"reloj de arranque pasados 2^32 ms: la lectura son sus 32 bits bajos", parado, "Web", 4294972296u,
             iniciado + "Inicio temporizador=5000\n" + inicioSistema(4294972296u), {}},
            {"ya en marcha: la hora guardada", parado, "Otro", 5000, parado,
             {"mensaje: El programa ya ha sido iniciado a las: 9:00:00 am"}},
            // A start time that the record does not hold is not made up from the clock.
            {"irregular sin hora guardada: sin hora", "[Web]\nActivo=n\n", "Web", 5000, "[Web]\nActivo=n\n",
             {"mensaje: El programa ya ha sido iniciado; no se guarda la hora de su inicio."}},
            {"hora guardada ilegible: tal como está", "[Web]\nActivo=S\nHora inicio=mediodía\n", "Web", 5000,
             "[Web]\nActivo=S\nHora inicio=mediodía\n", {"mensaje: El programa ya ha sido iniciado a las: mediodía"}},
            {"nunca añadido", kSinFichero, "Web", 5000, kSinFichero, {kNoExiste}},
            {"eliminado", "[Web]\nActivo=\nInicio temporizador=7\n", "Web", 5000,
             "[Web]\nActivo=\nInicio temporizador=7\n", {kNoExiste}},
        },
        "BIniciar");
}

TEST_F(Medidor, Parar) {
    const std::string finales = "Hora fin=12:00:00 pm\n";
    // The session that a stop at kUtcAhora (12:00 UTC) records: its key and start, and the minutes.
    const auto sesion = [](const std::string& claveEInicio, const std::string& minutos) {
        return "Sesion " + claveEInicio + "+00:00 2023-03-15T12:00:00.000+00:00 " + minutos + " 0\n";
    };
    probar(
        {
            {"sin nombre", "[Web]\nActivo=S\n", "", 5000, "[Web]\nActivo=S\n", {kSeleccionar}},
            {"90 segundos son 1,5 minutos", "[Web]\nActivo=S\nInicio temporizador=1000\n", "Web", 91000,
             "[Web]\nActivo=N\nInicio temporizador=1000\nFin temporizador=91000\n" + finales + "Minutos=1.5\n" +
                 sesion("1678881510000=2023-03-15T11:58:30.000", "1.5"),
             {}},
            {"10 minutos y 30 segundos", "[Web]\nActivo=S\nMinutos=10\nInicio temporizador=4294900000\n", "web",
             4294930000u,
             "[Web]\nActivo=N\nMinutos=10.5\nInicio temporizador=4294900000\nFin temporizador=4294930000\n" + finales +
                 sesion("1678881570000=2023-03-15T11:59:30.000", "0.5"),
             {}},
            // The start's mark in this boot: the 64-bit boot clock counts across the 32-bit
            // reading's wrap (127.296 s).
            {"con la marca de este arranque, pasada la vuelta del contador",
             "[Web]\nActivo=S\nInicio temporizador=4294900000\n" + inicioSistema(4294900000u, kUtcAhora - 127296), "Web",
             4295027296u,
             "[Web]\nActivo=N\nInicio temporizador=4294900000\n" + inicioSistema(4294900000u, kUtcAhora - 127296)
                 + "Fin temporizador=60000\n" + finales + "Minutos=2.1216\n" +
                 sesion("1678881472704=2023-03-15T11:57:52.704", "2.1216"),
             {}},
            {"irregular se para", "[Web]\nActivo=s\nInicio temporizador=0\n", "Web", 60000,
             "[Web]\nActivo=N\nInicio temporizador=0\nFin temporizador=60000\n" + finales + "Minutos=1\n" +
                 sesion("1678881540000=2023-03-15T11:59:00.000", "1"),
             {}},
            {"minutos vacíos cuentan 0", "[Web]\nActivo=S\nMinutos=\nInicio temporizador=0\n", "Web", 60000,
             "[Web]\nActivo=N\nMinutos=1\nInicio temporizador=0\nFin temporizador=60000\n" + finales +
                 sesion("1678881540000=2023-03-15T11:59:00.000", "1"),
             {}},
            {"minutos que no son un número: nada escrito", "[Web]\nActivo=S\nMinutos=diez\nInicio temporizador=0\n",
             "Web", 60000, "[Web]\nActivo=S\nMinutos=diez\nInicio temporizador=0\n", {errorValor("Minutos", "diez")}},
            {"inicio que no es un número: nada escrito", "[Web]\nActivo=S\nMinutos=3\nInicio temporizador=las diez\n",
             "Web", 60000, "[Web]\nActivo=S\nMinutos=3\nInicio temporizador=las diez\n",
             {errorValor("Inicio temporizador", "las diez")}},
            // A stop never brings a deleted program back, nor bills one never added.
            {"eliminado en marcha: nada escrito", "[Web]\nActivo=\nMinutos=2\nInicio temporizador=30000\n", "Web",
             150000, "[Web]\nActivo=\nMinutos=2\nInicio temporizador=30000\n", {kNoExisteOEliminado}},
            {"sin Activo pero con minutos: nada escrito", "[Web]\nMinutos=3\n", "Web", 60000, "[Web]\nMinutos=3\n",
             {kNoExisteOEliminado}},
            {"nunca añadido: nada escrito", "[Otro]\nActivo=S\n", "Nuevo", 600000, "[Otro]\nActivo=S\n",
             {kNoExisteOEliminado}},
            {"sección sin registro: nada escrito", "[Nuevo]\nPrecio Hora=20\n", "Nuevo", 600000,
             "[Nuevo]\nPrecio Hora=20\n", {kNoExisteOEliminado}},
            {"ya parado: la hora de la parada", "[Web]\nActivo=N\nHora fin=9:30:15 am\nMinutos=3\n", "Web", 5000,
             "[Web]\nActivo=N\nHora fin=9:30:15 am\nMinutos=3\n",
             {"mensaje: El programa ya ha sido parado a las 9:30:15 am"}},
            {"recién añadido: no está en marcha", "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=20\n", "Web", 5000,
             "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=20\n", {"mensaje: El programa no está en marcha."}},
        },
        "BParar");
}

TEST(SumaDeLaParada, ElCocienteSeSumaConPrecisionExtendida) {
    // 3 s on top of 0.1 minutes: the exact sum is 0.15000000000000000555, whose nearest double
    // is 0.15; plain double arithmetic lands one step above it.
    ASSERT_NE(3.0 / 60 + 0.1, 0.15);
    EXPECT_EQ(nuevoTotal(0.1, 3), 0.15);
    EXPECT_EQ(nuevoTotal(0, 90), 1.5);
    EXPECT_EQ(nuevoTotal(10, 30), 10.5);
}

TEST_F(MedidorTest, UnInicioYUnaParadaQueFallanNoEscribenNada) {
    // A clock beyond the year 9999 cannot be written as a date: the start ends before its
    // replace, and the program is still stopped.
    escribirIni("[Web]\nActivo=N\n");
    TformMenuPrincipal& v = crearVentana();
    entorno.fechaHoraLocal = 3e6;
    pulsar(v, "BIniciar", "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=N\n");
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"error: '3000000' no es una fecha válida."});

    // A clock that gives no time of day: the stop writes none of its keys, and the program is
    // still running.
    escribirIni("[Web]\nActivo=S\nInicio temporizador=1000\n");
    v.dialogos().olvidarMostrados();
    entorno.fechaHoraLocal = std::numeric_limits<double>::quiet_NaN();
    entorno.milisegundosArranque = 61000;
    pulsar(v, "BParar", "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=S\nInicio temporizador=1000\n");
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"error: 'NAN' no es una hora válida."});

    // A total beyond the range of a double stops the click before any write.
    escribirIni("[Web]\nActivo=S\nMinutos=1E400\nInicio temporizador=1000\n");
    v.dialogos().olvidarMostrados();
    entorno.fechaHoraLocal = kAhora;
    pulsar(v, "BParar", "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=S\nMinutos=1E400\nInicio temporizador=1000\n");
    ASSERT_EQ(v.dialogos().mostrados().size(), 1u);
    EXPECT_EQ(v.dialogos().mostrados()[0].clase, Dialogos::Clase::Error);
}

TEST_F(MedidorTest, DosContadoresALaVezYUnaVentanaNueva) {
    escribirIni("[A]\nActivo=N\n[B]\nActivo=N\n");
    {
        TformMenuPrincipal& v = crearVentana();
        entorno.milisegundosArranque = 1000;
        pulsar(v, "BIniciar", "A");
        entorno.milisegundosArranque = 61000;
        entorno.instanteUtc = kUtcAhora + 60000;
        entorno.fechaHoraLocal = el15(12, 1);
        pulsar(v, "BIniciar", "B");
        EXPECT_TRUE(v.dialogos().mostrados().empty());
    }
    // The window is made again, as when the application is opened anew: nothing of the meters
    // lived in the first one.
    TformMenuPrincipal& v = crearVentana();
    entorno.milisegundosArranque = 181000;
    entorno.instanteUtc = kUtcAhora + 180000;
    entorno.fechaHoraLocal = el15(12, 3);
    pulsar(v, "BParar", "A");
    EXPECT_EQ(leerCadenaIni("B", "Activo", ""), "S") << "stopping one leaves the other running";
    entorno.milisegundosArranque = 421000;
    entorno.instanteUtc = kUtcAhora + 420000;
    entorno.fechaHoraLocal = el15(12, 7);
    pulsar(v, "BParar", "B");
    EXPECT_EQ(leerIni(),
              "[A]\nActivo=N\nFecha inicio=3/15/23\nHora inicio=12:00:00 pm\nInicio temporizador=1000\n"
              + inicioSistema(1000) + "Fin temporizador=181000\nHora fin=12:03:00 pm\nMinutos=3\n"
              "Sesion 1678881600000=2023-03-15T12:00:00.000+00:00 2023-03-15T12:03:00.000+00:00 3 0\n"
              "[B]\nActivo=N\nFecha inicio=3/15/23\nHora inicio=12:01:00 pm\nInicio temporizador=61000\n"
              + inicioSistema(61000, kUtcAhora + 60000) + "Fin temporizador=421000\nHora fin=12:07:00 pm\nMinutos=6\n"
              "Sesion 1678881660000=2023-03-15T12:01:00.000+00:00 2023-03-15T12:07:00.000+00:00 6 0\n");
    EXPECT_TRUE(v.dialogos().mostrados().empty());

    // Started again, the meter adds on to the total.
    entorno.milisegundosArranque = 500000;
    pulsar(v, "BIniciar", "A");
    entorno.milisegundosArranque = 530000;
    pulsar(v, "BParar", "A");
    EXPECT_EQ(leerCadenaIni("A", "Minutos", ""), "3.5");
}

// A start where the system does not tell its boot empties the mark of an earlier start: here
// one of another boot, a day ago, at the same tick reading, which would have the stop count
// the whole day. The stop counts from the tick readings instead.
TEST_F(MedidorTest, SinIdentidadDeArranqueElInicioVaciaLaMarca) {
    const std::string marcaVieja = "Inicio sistema=arranque-0 65000 " + std::to_string(kUtcAhora - 86400000) + "\n";
    escribirIni("[Web]\nActivo=N\nMinutos=1\nInicio temporizador=5000\n" + marcaVieja);
    TformMenuPrincipal& v = crearVentana();
    entorno.identidadArranque = "";
    entorno.milisegundosArranque = 65000;
    pulsar(v, "BIniciar", "Web");
    EXPECT_EQ(leerIni(),
              "[Web]\nActivo=S\nMinutos=1\nInicio temporizador=65000\nInicio sistema=\nFecha inicio=3/15/23\n"
              "Hora inicio=12:00:00 pm\n");

    entorno.identidadArranque = kArranque;
    entorno.milisegundosArranque = 125000;
    pulsar(v, "BParar", "Web");
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), "2");
    EXPECT_EQ(leerCadenaIni("Web", "Inicio sistema", "<falta>"), "");
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

TEST_F(MedidorTest, ParadaDeUnNombreNuevoNoLoCreaYLuegoSeAnade) {
    TformMenuPrincipal& v = crearVentana();
    entorno.milisegundosArranque = 90000;
    pulsar(v, "BParar", "Suelto");
    EXPECT_EQ(leerIni(), kSinFichero);
    pulsar(v, "BNuevo", "Suelto");
    EXPECT_EQ(leerIni(), "[Suelto]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=20\n");
    EXPECT_EQ(mostrados(v.dialogos()),
              (std::vector<std::string>{kNoExisteOEliminado, "entrada: Introduce el precio hora para el nuevo programa:"}));
}

// The start is written in the regional forms in force: here the C locale's date and a 24-hour
// clock.
TEST_F(MedidorTest, ElInicioSeEscribeEnLasFormasRegionales) {
    ConfiguracionRegional c;
    c.formatoFechaCorta = "d mmm yyyy";
    c.reloj24Horas = true;
    c.ceroInicialHoras = true;
    entorno.regional = c;
    escribirIni("[Web]\nActivo=N\n");
    TformMenuPrincipal& v = crearVentana();
    entorno.fechaHoraLocal = el15(9, 45);
    entorno.milisegundosArranque = 4294000000u;
    pulsar(v, "BIniciar", "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=S\nFecha inicio=15 Mar 2023\nHora inicio=09:45:00\n"
                         "Inicio temporizador=4294000000\n" + inicioSistema(4294000000u));
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

// The command line's stop, and its delete of a running program, leave out the time the machine
// slept and say so, with how to add it; with --con-suspension they add everything. Each on a
// start whose sleepless clock is known.
TEST_F(MedidorTest, LasOrdenesDicenLaSuspensionQueNoSuman) {
    const std::int64_t hora = 3'600'000;
    const std::string registro = "[Web]\nActivo=S\nMinutos=0\nPrecio Hora=20\nInicio temporizador=1000\nInicio sistema=" +
                                 std::string(kArranque) + " 1000 " + std::to_string(kUtcAhora - 10 * hora) + " 1000\n";
    entorno.milisegundosArranque = 1000 + static_cast<std::uint64_t>(10 * hora);
    entorno.milisegundosMonotonos = 1000 + static_cast<std::uint64_t>(2 * hora + 20 * 60'000);
    const struct {
        std::vector<std::string> argumentos;
        const char* minutos;
        std::string errores;
    } casos[] = {
        {{"parar", "Web"}, "140",
         "velora: El equipo estuvo suspendido 7 h 40 min con «Web» en marcha; no se han sumado. Para sumarlos: velora "
         "parar --con-suspension Web\n"},
        {{"parar", "--con-suspension", "Web"}, "600", ""},
        {{"eliminar", "Web"}, "140",
         "velora: El equipo estuvo suspendido 7 h 40 min con «Web» en marcha; no se han sumado antes de eliminarlo "
         "(con --con-suspension se suman).\nvelora: Se ha parado el contador de «Web» y se han sumado 2 h 20 min antes "
         "de eliminarlo.\n"},
        {{"eliminar", "--con-suspension", "Web"}, "600",
         "velora: Se ha parado el contador de «Web» y se han sumado 10 h antes de eliminarlo.\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.front() + " " + c.argumentos.at(1));
        escribirIni(registro);
        std::ostringstream salida, errores;
        EXPECT_EQ(ejecutarLineaDeOrdenes(c.argumentos, salida, errores), 0);
        EXPECT_EQ(errores.str(), c.errores);
        EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), c.minutos);
        EXPECT_EQ(leerCadenaIni("Web", "Activo", "?"), c.argumentos.front() == "parar" ? "N" : "");
    }
}

// The window's stop over the start's stored readings, 10 hours ago on the boot clock, 2 h 20 min
// of them awake when the start holds the sleepless clock: sleep of a minute or more is asked
// about ("No sumarlo" by default), and each answer leaves the file as it says; a start that
// cannot tell its sleep stops without asking. "Parar a las…" counts to the time given, slept
// or not, and says that sleep lay since the start.
TEST_F(MedidorTest, LaVentanaPreguntaPorLaSuspension) {
    const std::int64_t hora = 3'600'000, inicio = kUtcAhora - 10 * hora;
    const auto registro = [&](const std::string& marca) {
        return "[Web]\nActivo=S\nMinutos=0\nPrecio Hora=20\nInicio temporizador=1000\nFecha inicio=3/15/23\n"
               "Hora inicio=2:00:00 am\nInicio sistema=" + marca + "\n";
    };
    const std::string cuatro = std::string(kArranque) + " 1000 " + std::to_string(inicio) + " 1000";
    const std::string tres = std::string(kArranque) + " 1000 " + std::to_string(inicio);
    const std::string otroArranque = "otro-arranque 1000 " + std::to_string(inicio) + " 1000";
    const std::string pregunta =
        "pregunta: El equipo estuvo suspendido 7 h 40 min mientras «Web» estaba en marcha (desde el 3/15/23 a las "
        "2:00:00 am). ¿Qué hacer con ese tiempo?";
    const std::string notaALas = "mensaje: El equipo estuvo suspendido 7 h 40 min desde el inicio de «Web»; la parada a "
                                 "una hora dada cuenta todo el tramo hasta esa hora.";
    const std::int64_t dormido = 2 * hora + 20 * 60'000, enVela = 10 * hora;
    enum class Como { parar, pararA };
    const struct {
        const char* que;
        std::string marca;
        std::int64_t despierto;  // the sleepless clock's elapsed time since the start
        Como como;
        std::function<void(Dialogos&)> responder;  // queues the answers, or drives the real box
        const char* minutos;                        // nullptr: the file untouched
        std::int64_t fin;                            // the session's end
        std::vector<std::string> mostrados;
    } casos[] = {
        {"dormido: No sumarlo", cuatro, dormido, Como::parar, [](Dialogos& d) { d.encolarRespuesta(QStringLiteral("No sumarlo")); },
         "140", kUtcAhora, {pregunta}},
        {"dormido: Sumarlo", cuatro, dormido, Como::parar, [](Dialogos& d) { d.encolarRespuesta(QStringLiteral("Sumarlo")); },
         "600", kUtcAhora, {pregunta}},
        {"dormido: Cancelar", cuatro, dormido, Como::parar, [](Dialogos& d) { d.encolarRespuesta(QStringLiteral("Cancelar")); },
         nullptr, 0, {pregunta}},
        {"dormido: Intro en la caja de verdad", cuatro, dormido, Como::parar,
         [](Dialogos& d) {
             d.sinVentanas(false);
             alAbrirse([](QWidget* caja) { QTest::keyClick(caja, Qt::Key_Return); });
         },
         "140", kUtcAhora, {pregunta}},
        {"dormido: Esc en la caja de verdad", cuatro, dormido, Como::parar,
         [](Dialogos& d) {
             d.sinVentanas(false);
             alAbrirse([](QWidget* caja) { QTest::keyClick(caja, Qt::Key_Escape); });
         },
         nullptr, 0, {pregunta}},
        {"el mismo arranque, sin dormir", cuatro, enVela, Como::parar, {}, "600", kUtcAhora, {}},
        {"otro arranque: el tramo en UTC, sin pregunta", otroArranque, dormido, Como::parar, {}, "600", kUtcAhora,
         {"mensaje: El contador se inició en otra sesión del sistema (antes de reiniciarlo, o en otro equipo), el "
          "3/15/23 a las 2:00:00 am. Se han sumado 10 h según el reloj."}},
        {"un inicio de tres campos: todo, sin pregunta", tres, dormido, Como::parar, {}, "600", kUtcAhora, {}},
        {"a las 9: la suspensión cae, al menos en parte, dentro", cuatro, dormido, Como::pararA,
         [](Dialogos& d) { d.encolarRespuesta(QStringLiteral("3/15/23\n9:00:00 am")); }, "420", inicio + 7 * hora,
         {"fecha y hora: *", notaALas}},
        {"a las 3: puede caer fuera", cuatro, dormido, Como::pararA,
         [](Dialogos& d) { d.encolarRespuesta(QStringLiteral("3/15/23\n3:00:00 am")); }, "60", inicio + hora,
         {"fecha y hora: *", notaALas}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string antes = registro(c.marca);
        escribirIni(antes);
        entorno.milisegundosArranque = 1000 + 10 * static_cast<std::uint64_t>(hora);
        entorno.milisegundosMonotonos = 1000 + static_cast<std::uint64_t>(c.despierto);
        TformMenuPrincipal& v = crearVentana();
        if (c.responder) c.responder(v.dialogos());
        txtProgramas(v)->setEditText(QStringLiteral("Web"));
        if (c.como == Como::parar) boton(v, "BParar")->click();
        else accion(v, "mnuPararA")->trigger();
        std::vector<std::string> vistos = mostrados(v.dialogos());
        for (std::size_t i = 0; i < vistos.size() && i < c.mostrados.size(); ++i)
            if (c.mostrados[i] == "fecha y hora: *" && vistos[i].starts_with("fecha y hora: ")) vistos[i] = c.mostrados[i];
        EXPECT_EQ(vistos, c.mostrados);
        if (!c.mostrados.empty() && c.mostrados[0] == pregunta)
            EXPECT_EQ(v.dialogos().mostrados().at(0).predeterminado, QStringLiteral("No sumarlo"));
        if (!c.minutos) {
            EXPECT_EQ(leerIni(), antes);
            continue;
        }
        EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), c.minutos);
        EXPECT_EQ(leerCadenaIni("Web", "Activo", ""), "N");
        // The session keeps the span, and holds the minutes added.
        const std::vector<HistorialPrograma> h = leerHistorial();
        ASSERT_EQ(h.at(0).sesiones.size(), 1u);
        EXPECT_EQ(h[0].sesiones[0].inicio, inicio);
        EXPECT_EQ(h[0].sesiones[0].fin, c.fin);
        EXPECT_EQ(numeroSinRegion(h[0].sesiones[0].minutos), c.minutos);
    }
}

// Deleting a running program stops it as "Parar" does: once the delete is confirmed, sleep of a
// minute or more is asked about ("No sumarlo" by default), and each answer leaves the file as it
// says; "No" to the delete asks nothing more.
TEST_F(MedidorTest, EliminarEnMarchaPreguntaPorLaSuspension) {
    const std::int64_t hora = 3'600'000;
    const std::string antes = "[Web]\nActivo=S\nMinutos=0\nPrecio Hora=20\nInicio temporizador=1000\nFecha inicio=3/15/23\n"
                              "Hora inicio=2:00:00 am\nInicio sistema=" + std::string(kArranque) + " 1000 " +
                              std::to_string(kUtcAhora - 10 * hora) + " 1000\n";
    const std::string eliminar = "pregunta: El contador de «Web» está en marcha desde el 3/15/23 a las 2:00:00 am. "
                                 "¿Pararlo, sumar su tiempo y eliminar el programa?";
    const std::string suspension =
        "pregunta: El equipo estuvo suspendido 7 h 40 min mientras «Web» estaba en marcha (desde el 3/15/23 a las "
        "2:00:00 am). ¿Qué hacer con ese tiempo?";
    const struct {
        std::vector<QString> respuestas;
        const char* minutos;  // nullptr: the file untouched
        std::vector<std::string> mostrados;
    } casos[] = {
        {{"Sí", "No sumarlo"}, "140",
         {eliminar, suspension,
          "mensaje: Se ha parado el contador de «Web» y se han sumado 2 h 20 min antes de eliminarlo."}},
        {{"Sí", "Sumarlo"}, "600",
         {eliminar, suspension, "mensaje: Se ha parado el contador de «Web» y se han sumado 10 h antes de eliminarlo."}},
        {{"Sí", "Cancelar"}, nullptr, {eliminar, suspension}},
        {{"No"}, nullptr, {eliminar}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.respuestas.back().toStdString());
        escribirIni(antes);
        entorno.milisegundosArranque = 1000 + 10 * static_cast<std::uint64_t>(hora);
        entorno.milisegundosMonotonos = 1000 + static_cast<std::uint64_t>(2 * hora + 20 * 60'000);
        TformMenuPrincipal& v = crearVentana();
        for (const QString& r : c.respuestas) v.dialogos().encolarRespuesta(r);
        txtProgramas(v)->setEditText(QStringLiteral("Web"));
        boton(v, "BEliminar")->click();
        EXPECT_EQ(mostrados(v.dialogos()), c.mostrados);
        if (c.mostrados.size() > 1) {
            EXPECT_EQ(v.dialogos().mostrados().at(1).predeterminado, QStringLiteral("No sumarlo"));
        }
        if (!c.minutos) {
            EXPECT_EQ(leerIni(), antes);
            continue;
        }
        EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), c.minutos);
        EXPECT_EQ(leerCadenaIni("Web", "Activo", "?"), "");
    }
}

// "velora lista" gives a running meter's time as a stop now would add it, the sleep it leaves
// out named; for scripts, in two columns after the old ones (empty for a stopped program).
TEST_F(MedidorTest, LaListaDiceElTiempoDespierto) {
    const std::int64_t hora = 3'600'000;
    escribirIni("[Web]\nActivo=S\nInicio temporizador=1000\nInicio sistema=" + std::string(kArranque) + " 1000 " +
                std::to_string(kUtcAhora - 10 * hora) + " 1000\n[Blog]\nActivo=N\n");
    entorno.milisegundosArranque = 1000 + 10 * static_cast<std::uint64_t>(hora);
    entorno.milisegundosMonotonos = 1000 + static_cast<std::uint64_t>(2 * hora + 20 * 60'000);
    const struct {
        std::vector<std::string> argumentos;
        std::string salida;
    } casos[] = {
        {{"lista"}, "Web (en marcha desde 2:00:00 am, 2 h 20 min sin contar 7 h 40 min de suspensión)\nBlog\n"},
        {{"lista", "--formato", "csv"},
         "nombre,estado,inicio,minutos,minutos_suspendido\r\nWeb,en marcha,2023-03-15T02:00:00+00:00,140,460\r\n"
         "Blog,parado,,,\r\n"},
    };
    for (const auto& c : casos) {
        std::ostringstream salida, errores;
        EXPECT_EQ(ejecutarLineaDeOrdenes(c.argumentos, salida, errores), 0);
        EXPECT_EQ(salida.str(), c.salida);
        EXPECT_EQ(errores.str(), "");
    }
}
