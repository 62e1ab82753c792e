// A local date and time typed by a person, and the instant it names: the command line's forms;
// the hour that the clocks skip in spring and the one they repeat in autumn, in three zones;
// the same text giving the same instant whatever was converted before; and each of those cases
// through every way in: `velora parar --a-las`, `velora anotar`, `velora quitar-sesion`,
// "Parar a las…" and the history's session form.

#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>

#include "DialogoHistorial.h"
#include "FormularioSesion.h"
#include "HoraLocal.h"
#include "LineaDeOrdenes.h"
#include "OperacionesPrograma.h"
#include "Reloj.h"
#include "test_medidor_apoyo.h"
#include "zona_horaria.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

// The zones are the system's: a zone that is not installed would be taken for UTC.
void comprobarZona(const char* zona) {
    ASSERT_TRUE(std::filesystem::exists(std::string("/usr/share/zoneinfo/") + zona))
        << zona << " is not installed (scripts/install-deps.sh installs tzdata)";
}

// 2026-10-25 02:30 in Madrid, the first time (+02:00) and the second (+01:00).
constexpr std::int64_t kPrimera = 1792888200000, kSegunda = 1792891800000;

constexpr char kHueco[] =
    "Esa fecha y hora no existen en este huso horario: el reloj se adelantó una hora. No se ha cambiado nada.";
constexpr char kPliegue[] =
    "Esa fecha y hora se dan dos veces en este huso horario: el reloj se atrasó una hora. Escriba su desfase: "
    "«2026-10-25 02:30:00+02:00» es la primera y «2026-10-25 02:30:00+01:00» la segunda. No se ha cambiado nada.";
constexpr char kPreguntaPliegue[] =
    "El 10/25/26 a las 2:30:00 am se da dos veces en este huso horario: el reloj se atrasó una hora. ¿Cuál de las dos "
    "es?";
constexpr char kLaPrimera[] = "2:30:00 am UTC+02:00 (la primera)";
constexpr char kLaSegunda[] = "2:30:00 am UTC+01:00 (la segunda)";

// A conversion made before, which once decided the offset of a repeated hour: one in summer
// time, one in winter time, through the platform's conversion and through mktime itself.
void convertirAntes(bool verano) {
    const double fechaHora = verano ? 46204.5 : 46037.5;  // 1 July 2026, 15 January 2026, noon
    static_cast<void>(instanteDeFechaHoraLocal(fechaHora));
    static_cast<void>(instanteDeFechaHora(FechaHoraEscrita::deFechaHora(fechaHora)));
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = verano ? 6 : 0;
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_isdst = verano ? 1 : 0;
    static_cast<void>(mktime(&t));
}

TEST(FechaHoraEscrita, LasFormasDeLaLineaDeOrdenes) {
    const double hoy = 46327.75;  // 1 November 2026, 18:00
    const struct {
        const char* texto;
        std::optional<std::int64_t> dias;  // std::nullopt: not a time
        int segundos;
        std::optional<int> desfase;
    } casos[] = {
        {"09:30", 46327, 34200, {}},
        {"9:30:15", 46327, 34215, {}},
        {"2026-10-25 02:30", 46320, 9000, {}},
        {"2026-10-25 02:30:59", 46320, 9059, {}},
        {"2026-10-25 02:30+01:00", 46320, 9000, 3600},
        {"2026-10-25T02:30:00+02:00", 46320, 9000, 7200},
        {"2026-10-25T02:30:00-03:30", 46320, 9000, -12600},
        {"23:59:59+18:00", 46327, 86399, 64800},
        {"2024-02-29 00:00", 45351, 0, {}},
        {"24:00", {}, 0, {}},
        {"9:60", {}, 0, {}},
        {"9:5", {}, 0, {}},
        {"930", {}, 0, {}},
        {"09:30:", {}, 0, {}},
        {"2026-02-29 10:00", {}, 0, {}},
        {"2026-13-01 10:00", {}, 0, {}},
        {"2026-10-25  02:30", {}, 0, {}},
        {"2026-10-25", {}, 0, {}},
        {"10:00+18:01", {}, 0, {}},
        {"10:00+1:00", {}, 0, {}},
        {"10:00 +01:00", {}, 0, {}},
        {"10:00Z", {}, 0, {}},
        {"", {}, 0, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const std::optional<FechaHoraEscrita> e = leerFechaHoraEscrita(c.texto, hoy);
        ASSERT_EQ(e.has_value(), c.dias.has_value());
        if (!e) continue;
        EXPECT_EQ(e->dias, *c.dias);
        EXPECT_EQ(e->segundos, c.segundos);
        EXPECT_EQ(e->desfase, c.desfase);
    }
}

// The hour skipped and the hour repeated where they fall: an hour at 2:00 in Madrid, half an
// hour at 2:00 on Lord Howe Island, an hour at midnight in Santiago de Chile.
TEST(HoraLocal, LaHoraQueSeSaltaYLaQueSeRepiteEnTresHusos) {
    const struct {
        const char* zona;
        const char* texto;
        std::vector<std::int64_t> instantes;  // none: refused
        const char* mensaje;                  // of the command line
        std::vector<std::string> opciones;    // offered to the window
    } casos[] = {
        {"Europe/Madrid", "2026-07-01 12:00", {1782900000000}, "", {}},
        {"Europe/Madrid", "2026-03-29 02:30", {}, kHueco, {}},
        {"Europe/Madrid", "2026-10-25 02:30", {kPrimera, kSegunda}, kPliegue, {kLaPrimera, kLaSegunda}},
        {"Europe/Madrid", "2026-10-25 02:30+01:00", {kSegunda}, "", {}},
        {"Europe/Madrid", "2026-10-25 02:30+02:00", {kPrimera}, "", {}},
        {"Europe/Madrid", "2026-10-25 02:30+05:00", {kSegunda - 4 * 3600000}, "", {}},  // any offset names its instant
        {"Europe/Madrid", "2026-10-25 03:00", {1792893600000}, "", {}},
        {"Australia/Lord_Howe", "2026-10-04 02:15", {},
         "Esa fecha y hora no existen en este huso horario: el reloj se adelantó media hora. No se ha cambiado nada.",
         {}},
        {"Australia/Lord_Howe", "2026-04-05 01:45", {1775313900000, 1775315700000},
         "Esa fecha y hora se dan dos veces en este huso horario: el reloj se atrasó media hora. Escriba su desfase: "
         "«2026-04-05 01:45:00+11:00» es la primera y «2026-04-05 01:45:00+10:30» la segunda. No se ha cambiado nada.",
         {"1:45:00 am UTC+11:00 (la primera)", "1:45:00 am UTC+10:30 (la segunda)"}},
        {"America/Santiago", "2026-09-06 00:30", {},
         "Esa fecha y hora no existen en este huso horario: el reloj se adelantó una hora. No se ha cambiado nada.", {}},
        {"America/Santiago", "2026-04-04 23:30", {1775356200000, 1775359800000},
         "Esa fecha y hora se dan dos veces en este huso horario: el reloj se atrasó una hora. Escriba su desfase: "
         "«2026-04-04 23:30:00-03:00» es la primera y «2026-04-04 23:30:00-04:00» la segunda. No se ha cambiado nada.",
         {"11:30:00 pm UTC-03:00 (la primera)", "11:30:00 pm UTC-04:00 (la segunda)"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.zona) + " " + c.texto);
        comprobarZona(c.zona);
        ZonaHoraria zona(c.zona);
        const std::optional<FechaHoraEscrita> escrita = leerFechaHoraEscrita(c.texto, 0);
        ASSERT_TRUE(escrita);
        if (!escrita->desfase) {
            EXPECT_EQ(instantesDeFechaHoraLocal(escrita->fechaHora()), c.instantes);
        }
        // The command line: one instant, or the refusal.
        const InstanteEscrito linea = instanteDeFechaHora(*escrita);
        EXPECT_EQ(linea.instante, c.instantes.size() == 1 ? std::optional(c.instantes[0]) : std::nullopt);
        EXPECT_EQ(linea.mensaje, c.mensaje);
        // The window: asked only for a repeated time, and given the one chosen; nothing when
        // the user cancels.
        for (const std::optional<std::size_t> eleccion : {std::optional<std::size_t>(0), std::optional<std::size_t>(1),
                                                          std::optional<std::size_t>()}) {
            std::vector<std::string> ofrecidas;
            const InstanteEscrito ventana =
                instanteDeFechaHora(*escrita, [&](const std::string&, const std::vector<std::string>& opciones) {
                    ofrecidas = opciones;
                    return eleccion;
                });
            EXPECT_EQ(ofrecidas, c.opciones);
            if (c.instantes.size() == 2) {
                EXPECT_EQ(ventana.instante, eleccion ? std::optional(c.instantes[*eleccion]) : std::nullopt);
                EXPECT_EQ(ventana.mensaje, "");
            } else {
                EXPECT_EQ(ventana.instante, linea.instante);
                EXPECT_EQ(ventana.mensaje, linea.mensaje);
            }
        }
    }
}

// Once the offset of a repeated hour came from the conversion made before it: the same text
// now names the same instant after a summer-time conversion and after a winter-time one.
TEST(HoraLocal, ElMismoTextoDaElMismoInstante) {
    comprobarZona("Europe/Madrid");
    ZonaHoraria zona("Europe/Madrid");
    const double pliegue = 46320 + 9000 / 86400.0;  // 2026-10-25 02:30
    const double hueco = 46110 + 9000 / 86400.0;    // 2026-03-29 02:30
    for (const bool verano : {true, false, true}) {
        SCOPED_TRACE(verano ? "after summer time" : "after winter time");
        convertirAntes(verano);
        EXPECT_EQ(instanteDeFechaHoraLocal(pliegue), kPrimera);
        convertirAntes(verano);
        EXPECT_EQ(instantesDeFechaHoraLocal(pliegue), (std::vector<std::int64_t>{kPrimera, kSegunda}));
        convertirAntes(verano);
        // The hour skipped, where an instant must be had (a stored start): read as 3:30.
        EXPECT_EQ(instanteDeFechaHoraLocal(hueco), 1774747800000);
        convertirAntes(verano);
        EXPECT_EQ(instanteDeFechaHora(*leerFechaHoraEscrita("2026-10-25 02:30+01:00", 0)).instante, kSegunda);
    }
}

// Each way in, on one case after another, each after a summer-time conversion and after a
// winter-time one: Madrid, now 1 November 2026, 13:00 (12:00 UTC).
class EntradasDeHora : public MedidorTest {
protected:
    void SetUp() override {
        MedidorTest::SetUp();
        comprobarZona("Europe/Madrid");
        entorno.instanteUtc = 1793534400000;
        entorno.fechaHoraLocal = 46327 + 13 / 24.0;
    }

    // `velora ARGUMENTOS...` in this process: its status and standard error.
    std::pair<int, std::string> velora(const std::vector<std::string>& argumentos) {
        std::ostringstream salida, errores;
        const int estado = ejecutarLineaDeOrdenes(argumentos, salida, errores);
        std::string texto = errores.str();
        if (!texto.empty() && texto.back() == '\n') texto.pop_back();
        return {estado, texto};
    }

    // Web's sessions, as their starts and ends.
    static std::set<std::pair<std::int64_t, std::int64_t>> sesiones() {
        std::set<std::pair<std::int64_t, std::int64_t>> r;
        for (const HistorialPrograma& h : leerHistorial())
            if (h.programa == "Web")
                for (const Sesion& s : h.sesiones) r.insert({s.inicio, s.fin});
        return r;
    }

    ZonaHoraria zona{"Europe/Madrid"};
};

// Web running since 28 March 2026, 12:00 UTC.
const std::string kEnMarcha =
    "[Web]\nActivo=S\nMinutos=0\nPrecio Hora=20\nInicio temporizador=1\nInicio sistema=otro-arranque 1 1774699200000\n";
// Web stopped, with sessions of five minutes at each of the two 2:30 of 25 October, at 4:00
// that day, and at 3:30 on 29 March (where 2:30 used to be taken).
const std::string kConSesiones =
    "[Web]\nActivo=N\nMinutos=20\nPrecio Hora=20\n"
    "Sesion 1792888200000=2026-10-25T02:30:00.000+02:00 2026-10-25T02:35:00.000+02:00 5 20\n"
    "Sesion 1792891800000=2026-10-25T02:30:00.000+01:00 2026-10-25T02:35:00.000+01:00 5 20\n"
    "Sesion 1792897200000=2026-10-25T04:00:00.000+01:00 2026-10-25T04:05:00.000+01:00 5 20\n"
    "Sesion 1774747800000=2026-03-29T03:30:00.000+02:00 2026-03-29T03:35:00.000+02:00 5 20\n";

TEST_F(EntradasDeHora, LaLineaDeOrdenes) {
    const struct {
        const char* que;
        const char* texto;
        const char* antes;  // a start before it, for anotar
        std::optional<std::int64_t> instante;
        std::string errores;
    } casos[] = {
        {"the hour skipped", "2026-03-29 02:30", "2026-03-29 01:00", {}, std::string("velora: ") + kHueco},
        {"the hour repeated", "2026-10-25 02:30", "2026-10-25 01:00", {}, std::string("velora: ") + kPliegue},
        {"the first, by its offset", "2026-10-25 02:30+02:00", "2026-10-25 01:00", kPrimera, ""},
        {"the second, as the listing writes it", "2026-10-25T02:30:00+01:00", "2026-10-25 01:00", kSegunda, ""},
        {"after the change", "2026-10-25 04:00", "2026-10-25 01:00", 1792897200000, ""},
    };
    const struct {
        const char* orden;
        const std::string& archivo;
        bool quita;  // the instant is the start of the session removed, not the end of the one added
    } ordenes[] = {{"parar", kEnMarcha, false}, {"anotar", "[Web]\nActivo=N\nMinutos=0\n", false},
                   {"quitar-sesion", kConSesiones, true}};
    for (const auto& o : ordenes)
        for (const auto& c : casos)
            for (const bool verano : {true, false}) {
                SCOPED_TRACE(std::string(o.orden) + ", " + c.que + (verano ? ", after summer time" : ", after winter time"));
                escribirIni(o.archivo);
                const auto antes = sesiones();
                convertirAntes(verano);
                std::vector<std::string> argumentos{o.orden, "Web"};
                if (std::string(o.orden) == "parar") argumentos.insert(argumentos.end(), {"--a-las", c.texto});
                else if (std::string(o.orden) == "anotar") argumentos.insert(argumentos.end(), {c.antes, c.texto});
                else argumentos.push_back(c.texto);
                EXPECT_EQ(velora(argumentos), std::make_pair(c.instante ? 0 : 1, c.errores));
                if (!c.instante) {
                    EXPECT_EQ(leerIni(), o.archivo);
                    continue;
                }
                const auto despues = sesiones();
                std::vector<std::pair<std::int64_t, std::int64_t>> cambiadas;
                std::set_symmetric_difference(antes.begin(), antes.end(), despues.begin(), despues.end(),
                                              std::back_inserter(cambiadas));
                ASSERT_EQ(cambiadas.size(), 1u);
                EXPECT_EQ(o.quita ? cambiadas[0].first : cambiadas[0].second, *c.instante);
            }
}

TEST_F(EntradasDeHora, PararALasEnLaVentana) {
    const struct {
        const char* que;
        const char* fecha;
        const char* hora;
        const char* eleccion;  // the button pressed in the question; nullptr: none asked; "": its close box
        std::optional<std::int64_t> instante;
        const char* mensaje;  // nullptr: none
    } casos[] = {
        {"the hour skipped", "3/29/26", "2:30:00 am", nullptr, {}, kHueco},
        {"the hour repeated: the first", "10/25/26", "2:30:00 am", kLaPrimera, kPrimera, nullptr},
        {"the hour repeated: the second", "10/25/26", "2:30:00 am", kLaSegunda, kSegunda, nullptr},
        {"the hour repeated: cancelled", "10/25/26", "2:30:00 am", "", {}, nullptr},
        {"after the change", "10/25/26", "4:00:00 am", nullptr, 1792897200000, nullptr},
    };
    TformMenuPrincipal& v = crearVentana();
    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    for (const auto& c : casos)
        for (const bool verano : {true, false}) {
            SCOPED_TRACE(std::string(c.que) + (verano ? ", after summer time" : ", after winter time"));
            escribirIni(kEnMarcha);
            v.dialogos().olvidarMostrados();
            convertirAntes(verano);
            v.dialogos().encolarRespuesta(QString::fromUtf8(c.fecha) + u'\n' + QString::fromUtf8(c.hora));
            if (c.eleccion && *c.eleccion) v.dialogos().encolarRespuesta(QString::fromUtf8(c.eleccion));
            else if (c.eleccion) v.dialogos().encolarCancelar();
            accion(v, "mnuPararA")->trigger();
            std::vector<std::string> esperados{
                "fecha y hora: ¿A qué hora dejó de trabajar en «Web»? El contador está en marcha desde el 3/28/26 a "
                "las 1:00:00 pm."};
            if (c.eleccion) esperados.push_back(std::string("pregunta: ") + kPreguntaPliegue);
            if (c.mensaje) esperados.push_back(std::string("mensaje: ") + c.mensaje);
            EXPECT_EQ(mostrados(v.dialogos()), esperados);
            if (!c.instante) {
                EXPECT_EQ(leerIni(), kEnMarcha);
                continue;
            }
            ASSERT_EQ(sesiones().size(), 1u);
            EXPECT_EQ(sesiones().begin()->second, *c.instante);
        }
}

// The history's session form: a time that the clocks skip keeps "Aceptar" disabled and says
// why; one that they show twice is asked about on "Aceptar", and cancelling the question leaves
// the form open with nothing written.
TEST_F(EntradasDeHora, ElFormularioDeSesion) {
    const std::string archivo = "[Web]\nActivo=N\nMinutos=0\nPrecio Hora=20\n";
    const struct {
        const char* que;
        QDate fecha;
        QTime inicio;
        const char* resumen;   // the line under the fields; nullptr: not looked at
        bool valido;           // "Aceptar" enabled
        const char* eleccion;  // the button pressed in the question; nullptr: none asked; "": its close box
        std::optional<std::int64_t> instante;  // the session's start
    } casos[] = {
        {"the hour skipped", QDate(2026, 3, 29), QTime(2, 30),
         "El inicio es el 3/29/26 a las 2:30:00 am. Esa fecha y hora no existen en este huso horario: el reloj se "
         "adelantó una hora.", false, nullptr, {}},
        {"the hour repeated: the first", QDate(2026, 10, 25), QTime(2, 30),
         "El 10/25/26 de 2:30:00 am a 4:00:00 am. 2:30:00 am se da dos veces ese día: al aceptar se preguntará cuál "
         "de las dos es.", true, kLaPrimera, kPrimera},
        {"the hour repeated: the second", QDate(2026, 10, 25), QTime(2, 30), nullptr, true, kLaSegunda, kSegunda},
        {"the hour repeated: cancelled", QDate(2026, 10, 25), QTime(2, 30), nullptr, true, "", {}},
        {"after the change", QDate(2026, 10, 25), QTime(3, 0), "El 10/25/26 de 3:00:00 am a 4:30:00 am: 1:30 h, 30.00.",
         true, nullptr, 1792893600000},
    };
    Dialogos dialogos;
    for (const auto& c : casos)
        for (const bool verano : {true, false}) {
            SCOPED_TRACE(std::string(c.que) + (verano ? ", after summer time" : ", after winter time"));
            escribirIni(archivo);
            DialogoHistorial h(dialogos, "Web");
            dialogos.olvidarMostrados();
            alAbrirse([&](QWidget* w) {
                auto* f = dynamic_cast<FormularioSesion*>(w);
                if (!f) {
                    ADD_FAILURE() << "not the session form";
                    w->close();
                    return;
                }
                escribirFecha(f, c.fecha);
                escribirHora(f, "inicio", c.inicio);
                escribirHora(f, "duracion", QTime(1, 30));
                if (c.resumen) {
                    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("resumen"))->text().toStdString(), c.resumen);
                }
                auto* aceptar = f->findChild<QPushButton*>(QStringLiteral("aceptar"));
                EXPECT_EQ(aceptar->isEnabled(), c.valido);
                convertirAntes(verano);
                if (c.eleccion && *c.eleccion) dialogos.encolarRespuesta(QString::fromUtf8(c.eleccion));
                else if (c.eleccion) dialogos.encolarCancelar();
                aceptar->click();
                if (f->isVisible()) QTest::keyClick(f, Qt::Key_Escape);
            });
            h.findChild<QPushButton*>(QStringLiteral("BAnadirSesion"))->click();
            std::vector<std::string> esperados{"formulario: Añadir sesión - Velora"};
            if (c.eleccion) esperados.push_back(std::string("pregunta: ") + kPreguntaPliegue);
            EXPECT_EQ(mostrados(dialogos), esperados);
            if (!c.instante) {
                EXPECT_EQ(leerIni(), archivo);
                continue;
            }
            ASSERT_EQ(sesiones().size(), 1u);
            EXPECT_EQ(sesiones().begin()->first, *c.instante);
        }
}

}  // namespace
