// The question after a spell away from the desk: the desktop's idle time (through the window's
// stand-in for it), the threshold in the user's configuration file, the question and what each
// answer writes, and the one copy of the window that asks.

#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "ConfiguracionVentana.h"
#include "OperacionesPrograma.h"
#include "UnidadProcedimientos.h"
#include "test_medidor_apoyo.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

constexpr std::int64_t kMinuto = 60 * 1000;
constexpr std::int64_t kHora = 60 * kMinuto;

// "Web", running since 10:00 (two hours before kAhora) at 20 an hour, started at the boot
// clock's 1000 ms; the boot clock at kAhora is then 7,201,000.
const std::string kWebEnMarcha =
    "[Web]\nActivo=S\nPrecio Hora=20\nMinutos=0\nFecha inicio=3/15/23\nHora inicio=10:00:00 am\n"
    "Inicio temporizador=1000\nInicio sistema=arranque-1 1000 " + std::to_string(kUtcAhora - 2 * kHora) + " 1000\n";
constexpr std::uint64_t kArranqueAhora = 1000 + 2 * kHora;

class Inactividad : public MedidorTest {
protected:
    void SetUp() override {
        MedidorTest::SetUp();
        ASSERT_TRUE(configuracion_.isValid());
        entorno.carpetaConfiguracion = configuracion_.path().toStdString();
        entorno.milisegundosArranque = kArranqueAhora;
        entorno.inactividad = [this] { return inactivo; };
    }

    QString rutaConf() const { return configuracion_.path() + QStringLiteral("/velora/velora.conf"); }
    void escribirConf(const std::string& texto) {
        ASSERT_TRUE(QDir(configuracion_.path()).mkpath(QStringLiteral("velora")));
        QFile f(rutaConf());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.data(), static_cast<qint64>(texto.size()));
    }
    std::string leerConf() const {
        QFile f(rutaConf());
        if (!f.open(QIODevice::ReadOnly)) return "<sin fichero>";
        return f.readAll().toStdString();
    }

    // The desk idle for `ms`, seen by a tick, then input again, seen by the next tick.
    void ausencia(TformMenuPrincipal& v, std::int64_t ms) {
        inactivo = ms;
        v.TInactividadTimer();
        inactivo = 300;
        v.TInactividadTimer();
    }

    std::optional<std::int64_t> inactivo = 0;  // the desktop's idle time; std::nullopt: none tells it

private:
    QTemporaryDir configuracion_;
};

// Each answer to the question after 45 minutes away (from 11:15 to 12:00), and the settings
// file that it leaves, byte for byte: the session ends at 11:15, and "seguir" starts the meter
// again now in the same replace. The close box does what the default does.
TEST_F(Inactividad, CadaRespuestaYSuArchivo) {
    const std::string parada =
        "Fin temporizador=4501000\nHora fin=11:15:00 am\n"
        "Sesion 1678874400000=2023-03-15T10:00:00.000+00:00 2023-03-15T11:15:00.000+00:00 75 20\n";
    const std::string seguir = "[Web]\nActivo=S\nPrecio Hora=20\nMinutos=75\nFecha inicio=3/15/23\nHora inicio=12:00:00 pm\n"
                               "Inicio temporizador=7201000\nInicio sistema=arranque-1 7201000 1678881600000 7201000\n" +
                               parada;
    const struct {
        const char* boton;  // nullptr: the close box
        std::string ini;
    } casos[] = {
        {"Quitar ese tiempo y seguir", seguir},
        {nullptr, seguir},
        {"Quitar ese tiempo y parar",
         "[Web]\nActivo=N\nPrecio Hora=20\nMinutos=75\nFecha inicio=3/15/23\nHora inicio=10:00:00 am\n"
         "Inicio temporizador=1000\nInicio sistema=arranque-1 1000 1678874400000 1000\n" + parada},
        {"Contarlo", kWebEnMarcha},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.boton ? caso.boton : "cierre");
        escribirIni(kWebEnMarcha);
        TformMenuPrincipal& v = crearVentana();
        if (caso.boton) v.dialogos().encolarRespuesta(QString::fromUtf8(caso.boton));
        else v.dialogos().encolarCancelar();
        ausencia(v, 45 * kMinuto);
        EXPECT_EQ(mostrados(v.dialogos()),
                  std::vector<std::string>{"pregunta: No ha habido actividad desde las 11:15 am (45 min) con «Web» en marcha."});
        EXPECT_EQ(leerIni(), caso.ini);
        EXPECT_EQ(leerConf(), "<sin fichero>") << "the default threshold is not written";
    }
}

// Under the threshold, with no meter running, or where the desktop tells no idle time, nothing
// is asked; the threshold in the configuration file is the one in force, seconds included.
TEST_F(Inactividad, CuandoNoSePregunta) {
    const struct {
        const char* que;
        std::string ini;
        std::string conf;
        std::int64_t ausente;
        bool sinFuente;
        bool pregunta;
    } casos[] = {
        {"under the default 10 min", kWebEnMarcha, "", 9 * kMinuto, false, false},
        {"at the default 10 min", kWebEnMarcha, "", 10 * kMinuto, false, true},
        {"never", kWebEnMarcha, "[Ventana]\nInactividad=nunca\n", 3 * kHora, false, false},
        {"30 min, away 20", kWebEnMarcha, "[Ventana]\nInactividad=30 min\n", 20 * kMinuto, false, false},
        {"3 s, away 4", kWebEnMarcha, "[Ventana]\nInactividad=3 s\n", 4000, false, true},
        {"a threshold that does not read is the default", kWebEnMarcha, "[Ventana]\nInactividad=pronto\n",
         11 * kMinuto, false, true},
        {"no meter running", "[Web]\nActivo=N\n", "", kHora, false, false},
        {"no source", kWebEnMarcha, "", kHora, true, false},
        // A meter started while nobody was at the desk was started by someone: not asked about.
        {"started during the idle time", kWebEnMarcha, "", 3 * kHora, false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        escribirIni(caso.ini);
        QFile::remove(rutaConf());
        if (!caso.conf.empty()) escribirConf(caso.conf);
        TformMenuPrincipal& v = crearVentana();
        if (caso.sinFuente) entorno.inactividad = [] { return std::optional<std::int64_t>(); };
        v.dialogos().encolarRespuesta(QStringLiteral("Quitar ese tiempo y parar"));
        ausencia(v, caso.ausente);
        EXPECT_EQ(v.dialogos().mostrados().size(), caso.pregunta ? 1u : 0u);
        EXPECT_EQ(leerIni() != caso.ini, caso.pregunta) << "the file changes only with the question's answer";
        entorno.inactividad = [this] { return inactivo; };
    }
}

// Several meters: one question names every one that ran since before the idle time began, and
// the answer stops each at that time, one replace each.
TEST_F(Inactividad, VariosContadoresUnaPregunta) {
    const std::string otro = "[Diseño]\nActivo=S\nMinutos=0\nInicio temporizador=2000\nInicio sistema=arranque-1 2000 " +
                             std::to_string(kUtcAhora - 2 * kHora + 1000) + " 2000\n";
    escribirIni(kWebEnMarcha + otro + "[Parado]\nActivo=N\n");
    TformMenuPrincipal& v = crearVentana();
    v.dialogos().encolarRespuesta(QStringLiteral("Quitar ese tiempo y parar"));
    ausencia(v, 45 * kMinuto);
    EXPECT_EQ(mostrados(v.dialogos()),
              std::vector<std::string>{
                  "pregunta: No ha habido actividad desde las 11:15 am (45 min) con «Web» y «Diseño» en marcha."});
    EXPECT_EQ(leerCadenaIni("Web", "Activo", ""), "N");
    EXPECT_EQ(leerCadenaIni("Diseño", "Activo", ""), "N");
    EXPECT_EQ(leerCadenaIni("Diseño", "Hora fin", ""), "11:15:00 am");
    EXPECT_EQ(leerCadenaIni("Diseño", "Minutos", ""), "74.9833333333333");
    EXPECT_TRUE(txtProgramas(v)->itemIcon(0).isNull() && txtProgramas(v)->itemIcon(2).isNull())
        << "the list's running marks follow the answer";
}

// The answer acts on the start that the question named: a meter stopped, or stopped and
// started again, meanwhile (another copy, the command line) is left as it is, and said.
TEST_F(Inactividad, UnContadorCambiadoEntretantoNoSeToca) {
    escribirIni(kWebEnMarcha);
    const std::optional<PreguntaInactividad> pregunta = preguntaInactividad(kUtcAhora - 45 * kMinuto, kUtcAhora);
    ASSERT_TRUE(pregunta);
    ASSERT_TRUE(pararPrograma("Web").minutosSumados);
    ASSERT_TRUE(iniciarPrograma("Web").iniciado);
    const std::string antes = leerIni();
    const std::vector<Respuesta> respuestas = responderInactividad(*pregunta, TiempoInactivo::quitarYSeguir);
    ASSERT_EQ(respuestas.size(), 1u);
    EXPECT_EQ(respuestas[0].mensaje, "El contador de «Web» se ha parado o iniciado de nuevo desde la pregunta. "
                                     "No se ha cambiado nada en él.");
    EXPECT_EQ(leerIni(), antes);
}

// Idle time that began on another day names the day; a whole night away.
TEST_F(Inactividad, OtroDia) {
    escribirIni("[Web]\nActivo=S\nMinutos=0\nInicio temporizador=1000\nInicio sistema=arranque-1 1000 " +
                std::to_string(kUtcAhora - 20 * kHora) + " 1000\n");
    const auto pregunta = preguntaInactividad(kUtcAhora - 17 * kHora - 55 * kMinuto, kUtcAhora);
    ASSERT_TRUE(pregunta);
    EXPECT_EQ(pregunta->texto,
              "No ha habido actividad desde el 3/14/23 a las 6:05 pm (17 h 55 min) con «Web» en marcha.");
}

// The threshold chosen in the popup menu goes to the user's configuration file, never to the
// settings file; the submenu marks the one in force, and says so where the desktop tells no
// idle time.
TEST_F(Inactividad, UmbralEnElMenu) {
    TformMenuPrincipal& v = crearVentana();
    auto* submenu = componente<QMenu>(v, "mnuInactividad");
    QMetaObject::invokeMethod(submenu, "aboutToShow");
    EXPECT_TRUE(accion(v, "mnuInactividad10")->isChecked()) << "10 min by default";
    EXPECT_FALSE(accion(v, "mnuSinInactividad")->isVisible());
    accion(v, "mnuInactividad30")->trigger();
    EXPECT_EQ(leerConf(), "[Ventana]\nInactividad=30 min\n");
    accion(v, "mnuInactividad0")->trigger();
    EXPECT_EQ(leerConf(), "[Ventana]\nInactividad=nunca\n");
    EXPECT_EQ(leerIni(), "<sin fichero>");
    EXPECT_TRUE(QFileInfo(rutaConf()).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));

    // A window opened later takes the stored threshold.
    TformMenuPrincipal& otra = crearVentana();
    QMetaObject::invokeMethod(componente<QMenu>(otra, "mnuInactividad"), "aboutToShow");
    EXPECT_TRUE(accion(otra, "mnuInactividad0")->isChecked());

    entorno.inactividad = [] { return std::optional<std::int64_t>(); };
    QMetaObject::invokeMethod(componente<QMenu>(otra, "mnuInactividad"), "aboutToShow");
    EXPECT_TRUE(accion(otra, "mnuSinInactividad")->isVisible());
    EXPECT_EQ(accion(otra, "mnuSinInactividad")->text(), "Este escritorio no informa de la inactividad");
    EXPECT_FALSE(accion(otra, "mnuInactividad10")->isEnabled());
}

// Two copies of the window on one settings file: one question, from the copy that holds the
// watch; when it closes, the other takes the watch over.
TEST_F(Inactividad, UnaSolaCopiaPregunta) {
    escribirIni(kWebEnMarcha);
    entorno.dialogosSinVentanas = true;
    auto primera = std::make_unique<TformMenuPrincipal>();
    TformMenuPrincipal segunda;
    primera->dialogos().encolarRespuesta(QStringLiteral("Contarlo"));
    segunda.dialogos().encolarRespuesta(QStringLiteral("Contarlo"));
    inactivo = 45 * kMinuto;
    primera->TInactividadTimer();
    segunda.TInactividadTimer();
    inactivo = 300;
    primera->TInactividadTimer();
    segunda.TInactividadTimer();
    EXPECT_EQ(primera->dialogos().mostrados().size(), 1u);
    EXPECT_EQ(segunda.dialogos().mostrados().size(), 0u);

    primera.reset();
    ausencia(segunda, 45 * kMinuto);
    EXPECT_EQ(segunda.dialogos().mostrados().size(), 1u);
}

TEST(UmbralInactividad, TextosDelArchivo) {
    const struct {
        const char* texto;
        std::optional<int> segundos;
    } casos[] = {
        {"nunca", 0}, {"10 min", 600}, {" 5min ", 300}, {"15", 900}, {"3 s", 3}, {"90 s", 90},
        {"0 s", std::nullopt}, {"-5 min", std::nullopt}, {"10 h", std::nullopt}, {"", std::nullopt},
        {"1441 min", std::nullopt}, {"diez", std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        EXPECT_EQ(textoAUmbral(caso.texto), caso.segundos);
        if (caso.segundos) {
            EXPECT_EQ(textoAUmbral(umbralATexto(*caso.segundos)), caso.segundos);
        }
    }
}

}  // namespace
