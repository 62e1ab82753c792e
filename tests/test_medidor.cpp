// The meter through the real window: "&Iniciar" and "&Parar" checked on the settings file's
// text and on the messages shown, with the tick counter, the clock and the instant the system
// started set by each test.

#include <QFile>
#include <limits>

#include "Medidor.h"
#include "Regional.h"
#include "UnidadProcedimientos.h"
#include "test_medidor_apoyo.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

const char* const kSinFichero = "<sin fichero>";
const std::string kSeleccionar = "mensaje: Debe seleccionar un programa.";

// 15 March 2023 at h:mm local time, as a date-time value.
double el15(int h, int m) { return kAhora - 0.5 + (h * 60 + m) / 1440.0; }

// One click: the settings file before it, the name typed, the tick reading at the click, and
// the file and the dialogs after it.
struct Clic {
    const char* que;
    std::string ini;
    const char* nombre;
    std::uint32_t ticks;
    std::string iniEsperado;
    std::vector<std::string> mostradosEsperados;
};

class Medidor : public MedidorTest {
protected:
    void probar(const std::vector<Clic>& clics, QPushButton* TformMenuPrincipal::*boton) {
        for (const Clic& clic : clics) {
            SCOPED_TRACE(clic.que);
            QFile::remove(rutaIni());
            if (clic.ini != kSinFichero) escribirIni(clic.ini);
            TformMenuPrincipal& v = crearVentana();
            v.BInforme->setFocus();
            ticks = clic.ticks;
            pulsar(v, v.*boton, clic.nombre);
            EXPECT_EQ(leerIni(), clic.iniEsperado);
            EXPECT_EQ(mostrados(v.dialogos()), clic.mostradosEsperados);
            // Only a missing name moves the focus, to the combo box.
            EXPECT_EQ(v.focusWidget(), std::string(clic.nombre).empty() ? static_cast<QWidget*>(v.txtProgramas)
                                                                        : v.BInforme);
            EXPECT_EQ(v.txtProgramas->currentText().toStdString(), clic.nombre) << "the list is not refreshed";
        }
    }
};

}  // namespace

TEST_F(Medidor, Iniciar) {
    const std::string parado = "[Otro]\nActivo=S\nHora inicio=9:00:00 am\n[Web]\nActivo=N\nFecha inicio=3/1/23\nPrecio Hora=20\n";
    probar(
        {
            {"sin nombre", parado, "", 5000, parado, {kSeleccionar}},
            {"parado: cuatro escrituras, los demás intactos", parado, "Web", 5000,
             "[Otro]\nActivo=S\nHora inicio=9:00:00 am\n[Web]\nActivo=S\nFecha inicio=3/15/23\nPrecio Hora=20\n"
             "Hora inicio=12:00:00 pm\nInicio temporizador=5000\n",
             {}},
            {"en otra caja y con el contador al máximo", parado, "WEB", 4294967295u,
             "[Otro]\nActivo=S\nHora inicio=9:00:00 am\n[Web]\nActivo=S\nFecha inicio=3/15/23\nPrecio Hora=20\n"
             "Hora inicio=12:00:00 pm\nInicio temporizador=4294967295\n",
             {}},
            {"ya en marcha: la hora guardada", parado, "Otro", 5000, parado,
             {"mensaje: El programa ya ha sido iniciado a las: 9:00:00 am"}},
            {"irregular sin hora guardada: la hora actual", "[Web]\nActivo=n\n", "Web", 5000, "[Web]\nActivo=n\n",
             {"mensaje: El programa ya ha sido iniciado a las: 12:00:00 pm"}},
            {"hora guardada ilegible", "[Web]\nActivo=S\nHora inicio=mediodía\n", "Web", 5000,
             "[Web]\nActivo=S\nHora inicio=mediodía\n", {"mensaje: El programa ya ha sido iniciado a las: 12:00:00 pm"}},
            {"nunca añadido", kSinFichero, "Web", 5000, kSinFichero,
             {"mensaje: El programa no existe, añádalo primero."}},
            {"eliminado", "[Web]\nActivo=\nInicio temporizador=7\n", "Web", 5000,
             "[Web]\nActivo=\nInicio temporizador=7\n", {"mensaje: El programa no existe, añádalo primero."}},
        },
        &TformMenuPrincipal::BIniciar);
}

TEST_F(Medidor, Parar) {
    const std::string finales = "Hora fin=12:00:00 pm\n";
    probar(
        {
            {"sin nombre", "[Web]\nActivo=S\n", "", 5000, "[Web]\nActivo=S\n", {kSeleccionar}},
            {"90 segundos son 1,5 minutos", "[Web]\nActivo=S\nInicio temporizador=1000\n", "Web", 91000,
             "[Web]\nActivo=N\nInicio temporizador=1000\nFin temporizador=91000\n" + finales + "Minutos=1.5\n", {}},
            {"10 minutos y 30 segundos", "[Web]\nActivo=S\nMinutos=10\nInicio temporizador=4294900000\n", "web",
             4294930000u,
             "[Web]\nActivo=N\nMinutos=10.5\nInicio temporizador=4294900000\nFin temporizador=4294930000\n" + finales,
             {}},
            {"irregular se para", "[Web]\nActivo=s\nInicio temporizador=0\n", "Web", 60000,
             "[Web]\nActivo=N\nInicio temporizador=0\nFin temporizador=60000\n" + finales + "Minutos=1\n", {}},
            {"minutos ilegibles cuentan 0", "[Web]\nActivo=S\nMinutos=diez\nInicio temporizador=0\n", "Web", 60000,
             "[Web]\nActivo=N\nMinutos=1\nInicio temporizador=0\nFin temporizador=60000\n" + finales, {}},
            {"eliminado en marcha: desde su inicio", "[Web]\nActivo=\nMinutos=2\nInicio temporizador=30000\n", "Web",
             150000, "[Web]\nActivo=N\nMinutos=4\nInicio temporizador=30000\nFin temporizador=150000\n" + finales, {}},
            {"nunca añadido: los minutos desde el arranque", "[Otro]\nActivo=S\n", "Nuevo", 600000,
             "[Otro]\nActivo=S\n[Nuevo]\nFin temporizador=600000\n" + finales + "Minutos=10\nActivo=N\n", {}},
            {"ya parado: la hora de la parada", "[Web]\nActivo=N\nHora fin=9:30:15 am\nMinutos=3\n", "Web", 5000,
             "[Web]\nActivo=N\nHora fin=9:30:15 am\nMinutos=3\n",
             {"mensaje: El programa ya ha sido parado a las 9:30:15 am"}},
            {"recién añadido: la hora actual", "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=20\n", "Web", 5000,
             "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=20\n",
             {"mensaje: El programa ya ha sido parado a las 12:00:00 pm"}},
        },
        &TformMenuPrincipal::BParar);
}

TEST(SumaDeLaParada, ElCocienteSeSumaConPrecisionExtendida) {
    // 3 s on top of 0.1 minutes: the exact sum is 0.15000000000000000555, whose nearest double
    // is 0.15; plain double arithmetic lands one step above it.
    ASSERT_NE(3.0 / 60 + 0.1, 0.15);
    EXPECT_EQ(nuevoTotal(0.1, 3), 0.15);
    EXPECT_EQ(nuevoTotal(0, 90), 1.5);
    EXPECT_EQ(nuevoTotal(10, 30), 10.5);
}

TEST_F(MedidorTest, UnInicioYUnaParadaQueFallanDejanLoEscritoAntes) {
    // A clock beyond the year 9999 cannot be written as a date: the start ends at its second
    // write, with the program already running.
    escribirIni("[Web]\nActivo=N\n");
    TformMenuPrincipal& v = crearVentana();
    ahora = 3e6;
    pulsar(v, v.BIniciar, "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=S\n");
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"error: '3000000' no es una fecha válida."});

    // A clock that gives no time of day: the stop ends at "Hora fin", after "Fin temporizador",
    // and the program is still running.
    escribirIni("[Web]\nActivo=S\nInicio temporizador=1000\n");
    v.dialogos().olvidarMostrados();
    ahora = std::numeric_limits<double>::quiet_NaN();
    ticks = 61000;
    pulsar(v, v.BParar, "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=S\nInicio temporizador=1000\nFin temporizador=61000\n");
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"error: 'NAN' no es una hora válida."});

    // A total beyond the range of a double stops the click before any write.
    escribirIni("[Web]\nActivo=S\nMinutos=1E400\nInicio temporizador=1000\n");
    v.dialogos().olvidarMostrados();
    ahora = kAhora;
    pulsar(v, v.BParar, "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=S\nMinutos=1E400\nInicio temporizador=1000\n");
    ASSERT_EQ(v.dialogos().mostrados().size(), 1u);
    EXPECT_EQ(v.dialogos().mostrados()[0].clase, Dialogos::Clase::Error);
}

TEST_F(MedidorTest, DosContadoresALaVezYUnaVentanaNueva) {
    escribirIni("[A]\nActivo=N\n[B]\nActivo=N\n");
    {
        TformMenuPrincipal& v = crearVentana();
        ticks = 1000;
        pulsar(v, v.BIniciar, "A");
        ticks = 61000;
        ahora = el15(12, 1);
        pulsar(v, v.BIniciar, "B");
        EXPECT_TRUE(v.dialogos().mostrados().empty());
    }
    // The window is made again, as when the application is opened anew: nothing of the meters
    // lived in the first one.
    TformMenuPrincipal& v = crearVentana();
    ticks = 181000;
    ahora = el15(12, 3);
    pulsar(v, v.BParar, "A");
    EXPECT_EQ(leerCadenaIni("B", "Activo", ""), "S") << "stopping one leaves the other running";
    ticks = 421000;
    ahora = el15(12, 7);
    pulsar(v, v.BParar, "B");
    EXPECT_EQ(leerIni(),
              "[A]\nActivo=N\nFecha inicio=3/15/23\nHora inicio=12:00:00 pm\nInicio temporizador=1000\n"
              "Fin temporizador=181000\nHora fin=12:03:00 pm\nMinutos=3\n"
              "[B]\nActivo=N\nFecha inicio=3/15/23\nHora inicio=12:01:00 pm\nInicio temporizador=61000\n"
              "Fin temporizador=421000\nHora fin=12:07:00 pm\nMinutos=6\n");
    EXPECT_TRUE(v.dialogos().mostrados().empty());

    // Started again, the meter adds on to the total.
    ticks = 500000;
    pulsar(v, v.BIniciar, "A");
    ticks = 530000;
    pulsar(v, v.BParar, "A");
    EXPECT_EQ(leerCadenaIni("A", "Minutos", ""), "3.5");
}

TEST_F(MedidorTest, ParadaDeUnNombreNuevoYLuegoAnadirlo) {
    TformMenuPrincipal& v = crearVentana();
    ticks = 90000;
    pulsar(v, v.BParar, "Suelto");
    EXPECT_EQ(leerIni(), "[Suelto]\nFin temporizador=90000\nHora fin=12:00:00 pm\nMinutos=1.5\nActivo=N\n");
    pulsar(v, v.BNuevo, "Suelto");
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"mensaje: El programa ya existe en la lista."});
}

// A start 2 hours ago (10:00) with 5 minutes already counted; what a stop at 12:00 adds when
// the system restarted or the tick counter wrapped in between.
TEST_F(MedidorTest, ReinicioDelSistemaYVueltaDelContador) {
    const struct {
        const char* que;
        std::string inicio;   // the record's start keys
        std::uint32_t ticks;  // the stop reading
        std::optional<double> arranque;
        const char* minutos;
        std::vector<std::string> mostradosEsperados;
    } casos[] = {
        {"reinicio: el tiempo del reloj", "Fecha inicio=3/15/23\nHora inicio=10:00:00 am\nInicio temporizador=4000000000\n",
         3600000, el15(11, 0), "125",
         {"mensaje: El sistema se ha reiniciado desde que se inició el contador, el 3/15/23 a las 10:00:00 am. Se ha "
          "sumado el tiempo transcurrido desde entonces según el reloj."}},
        {"reinicio con la lectura nueva mayor que la vieja",
         "Fecha inicio=3/15/23\nHora inicio=10:00:00 am\nInicio temporizador=1000\n", 7200000, el15(11, 0), "125",
         {"mensaje: El sistema se ha reiniciado desde que se inició el contador, el 3/15/23 a las 10:00:00 am. Se ha "
          "sumado el tiempo transcurrido desde entonces según el reloj."}},
        {"reinicio con un inicio posterior a ahora: nada",
         "Fecha inicio=3/15/23\nHora inicio=1:00:00 pm\nInicio temporizador=1000\n", 7200000, el15(13, 30), "5",
         {"mensaje: El sistema se ha reiniciado desde que se inició el contador, el 3/15/23 a las 1:00:00 pm, pero "
          "esa hora es posterior a la actual. No se ha sumado tiempo."}},
        {"vuelta: la diferencia más 2^32 ms",
         "Fecha inicio=3/15/23\nHora inicio=10:00:00 am\nInicio temporizador=4294000000\n", 1000, el15(0, 0) - 1,
         "21.1382666666667",
         {"mensaje: El contador de milisegundos del sistema ha dado la vuelta desde que se inició el contador, el "
          "3/15/23 a las 10:00:00 am. Se ha sumado el tiempo transcurrido desde entonces."}},
        {"vuelta sin saber cuándo arrancó el sistema",
         "Fecha inicio=3/15/23\nHora inicio=10:00:00 am\nInicio temporizador=4294000000\n", 1000, std::nullopt,
         "21.1382666666667",
         {"mensaje: El contador de milisegundos del sistema ha dado la vuelta desde que se inició el contador, el "
          "3/15/23 a las 10:00:00 am. Se ha sumado el tiempo transcurrido desde entonces."}},
        {"lectura menor sin fecha de inicio: nada", "Hora inicio=10:00:00 am\nInicio temporizador=4294000000\n", 1000,
         el15(11, 0), "5",
         {"mensaje: La lectura del contador de milisegundos del sistema es menor que la del inicio y no se pueden "
          "leer la fecha y la hora del inicio. No se ha sumado tiempo."}},
        {"lectura menor con la hora de inicio ilegible: nada",
         "Fecha inicio=3/15/23\nHora inicio=las diez\nInicio temporizador=4294000000\n", 1000, el15(11, 0), "5",
         {"mensaje: La lectura del contador de milisegundos del sistema es menor que la del inicio y no se pueden "
          "leer la fecha y la hora del inicio. No se ha sumado tiempo."}},
        {"fecha ilegible y lectura mayor: la diferencia",
         "Fecha inicio=ayer\nHora inicio=10:00:00 am\nInicio temporizador=1000\n", 61000, el15(11, 0), "6", {}},
        {"sin reinicio: la diferencia", "Fecha inicio=3/15/23\nHora inicio=10:00:00 am\nInicio temporizador=1000\n",
         7201000, el15(9, 59), "125", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        const std::string registro = "[Web]\nActivo=S\nMinutos=5\n" + caso.inicio;
        escribirIni(registro);
        arranque = caso.arranque ? instanteDeFechaHoraLocal(*caso.arranque) : std::nullopt;
        ticks = caso.ticks;
        TformMenuPrincipal& v = crearVentana();
        pulsar(v, v.BParar, "Web");
        EXPECT_EQ(leerIni(), "[Web]\nActivo=N\nMinutos=" + std::string(caso.minutos) + "\n" + caso.inicio
                                 + "Fin temporizador=" + std::to_string(caso.ticks) + "\nHora fin=12:00:00 pm\n");
        EXPECT_EQ(mostrados(v.dialogos()), caso.mostradosEsperados);
    }
}

// The start is read back in the regional forms in force: here the C locale's date and a
// 24-hour clock.
TEST_F(MedidorTest, ElInicioSeLeeEnLasFormasRegionales) {
    ConfiguracionRegional c;
    c.formatoFechaCorta = "d mmm yyyy";
    c.reloj24Horas = true;
    c.ceroInicialHoras = true;
    instalarConfiguracionRegional(c);
    escribirIni("[Web]\nActivo=N\n");
    TformMenuPrincipal& v = crearVentana();
    ahora = el15(9, 45);
    ticks = 4294000000u;
    pulsar(v, v.BIniciar, "Web");
    EXPECT_EQ(leerIni(), "[Web]\nActivo=S\nFecha inicio=15 Mar 2023\nHora inicio=09:45:00\nInicio temporizador=4294000000\n");

    ahora = el15(12, 0);
    arranque = instanteDeFechaHoraLocal(el15(11, 0));
    ticks = 3600000;
    pulsar(v, v.BParar, "Web");
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), "135");
    EXPECT_EQ(mostrados(v.dialogos()),
              std::vector<std::string>{
                  "mensaje: El sistema se ha reiniciado desde que se inició el contador, el 15 Mar 2023 a las "
                  "09:45:00. Se ha sumado el tiempo transcurrido desde entonces según el reloj."});
}

TEST(DecisionDeLaParada, CasosLimite) {
    const std::int64_t inicio = 1'000'000'000'000;
    const struct {
        const char* que;
        double t0, t1;
        std::optional<std::int64_t> instanteInicio, arranque;
        std::int64_t ahora;
        CasoParada caso;
        double segundos;
    } casos[] = {
        {"arranque justo en el inicio: no es reinicio", 0, 5000, inicio, inicio, inicio + 5000, CasoParada::normal, 5},
        {"arranque 1 ms tras el inicio", 0, 5000, inicio, inicio + 1, inicio + 7000, CasoParada::reinicio, 7},
        {"reinicio y ahora igual al inicio", 9, 5, inicio, inicio + 1, inicio, CasoParada::reinicio, 0},
        {"lecturas iguales", 7, 7, std::nullopt, std::nullopt, 0, CasoParada::normal, 0},
        {"vuelta desde la última lectura posible", 4294967295.0, 0, inicio, std::nullopt, 0, CasoParada::vuelta, 0.001},
        {"sin inicio, sin arranque, lectura menor", 10, 9, std::nullopt, std::nullopt, 0, CasoParada::sinInicio, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const Parada p = calcularParada(c.t0, c.t1, c.instanteInicio, c.arranque, c.ahora);
        EXPECT_EQ(p.caso, c.caso);
        EXPECT_EQ(p.segundos, c.segundos);
    }
}
