// The operations on a program record through the real settings file, without a window: what a
// stop adds in every combination of boot, clock and time zone; totals stored under another
// decimal mark; a stop on a name never added; and one replace of the file per operation.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ArchivoIni.h"
#include "Entorno.h"
#include "Errores.h"
#include "OperacionesPrograma.h"
#include "RegistroPrograma.h"
#include "ini_utiles.h"

using namespace ini_utiles;

namespace {

constexpr std::uint64_t k2a32 = 4294967296ULL;
constexpr std::int64_t kUtcInicio = 1'700'000'000'000;  // 14 November 2023, 22:13:20 UTC
constexpr double kLocalInicio = 45244.5;                // a local date-time value: noon that day

// Sets the time zone for one test and puts the previous one back.
class ZonaHoraria {
public:
    explicit ZonaHoraria(const char* zona) {
        if (const char* previa = std::getenv("TZ")) previa_ = previa;
        cambiar(zona);
    }
    ~ZonaHoraria() {
        if (previa_) setenv("TZ", previa_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static void cambiar(const char* zona) {
        setenv("TZ", zona, 1);
        tzset();
    }

private:
    std::optional<std::string> previa_;
};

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
};

// The start's boot, clock and zone, and the stop's: what "Minutos" (5 before) becomes and whether
// a message says why.
TEST_F(Programas, LoQueSumaUnaParada) {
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
        {"sin clave: la diferencia de lecturas", Marca::sinClave, 10'000'000, 10'090'000, 0, 0, "6.5", ""},
        {"sin clave, vuelta del contador: nada", Marca::sinClave, k2a32 - 30'000, k2a32 + 60'000, 90'000, 0, "5",
         "La lectura del contador"},
        {"sin clave, lectura de otro equipo mayor que la de ahora: nada", Marca::sinClave, 3'000'000'000, 60'000,
         60'000, 0, "5", "La lectura del contador"},
        {"sin clave y otro huso", Marca::sinClave, 10'000'000, 10'090'000, 90'000, 0.5, "6.5", ""},
        {"sin clave y cambio de hora de verano", Marca::sinClave, 10'000'000, 10'090'000, 90'000, -1.0 / 24, "6.5",
         ""},
        {"clave de un inicio anterior: no cuenta", Marca::antigua, 10'000'000, 10'090'000, 7'200'000, 0, "6.5", ""},
        {"arranque desconocido al iniciar", Marca::arranqueDesconocido, 10'000'000, 10'090'000, 7'200'000, 0, "6.5",
         ""},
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
        EXPECT_EQ(r.mensaje.substr(0, std::string(c.mensaje).size()), c.mensaje) << r.mensaje;
        EXPECT_EQ(r.mensaje.empty(), std::string(c.mensaje).empty()) << r.mensaje;
    }
}

// The messages name the start they counted from.
TEST_F(Programas, LosMensajesDeLaParadaNombranElInicio) {
    ZonaHoraria zona("UTC0");
    escribirArchivo(ini(), "[Web]\nActivo=N\n");
    ASSERT_EQ(iniciarPrograma("Web").mensaje, "");
    entorno.identidadArranque = "arranque-2";
    entorno.instanteUtc = kUtcInicio + 60'000;
    EXPECT_EQ(pararPrograma("Web").mensaje,
              "El contador se inició en otra sesión del sistema (antes de reiniciarlo, o en otro equipo), el 11/14/23 "
              "a las 10:13:20 pm. Se ha sumado el tiempo transcurrido desde entonces según el reloj.");

    escribirArchivo(ini(), "[Web]\nActivo=S\nFecha inicio=3/1/23\nHora inicio=9:00:00 am\nInicio temporizador=20000000\n");
    EXPECT_EQ(pararPrograma("Web").mensaje,
              "La lectura del contador de milisegundos del sistema (10000000) es menor que la guardada al iniciar "
              "(20000000, el 3/1/23 a las 9:00:00 am): el contador se inició antes de reiniciar el sistema, en otro "
              "equipo, o ha dado la vuelta. No se ha sumado tiempo; revise el total de minutos del programa.");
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
         "El programa \"Web\" guarda en \"Minutos\" el texto \"diez\", que no es un número. No se ha cambiado nada: "
         "corrija ese valor en el archivo de configuración"},
        {"miles y decimales", ConfiguracionRegional{}, "Minutos=1.234,5\nInicio temporizador=1000\n", nullptr,
         "El programa \"Web\" guarda en \"Minutos\" el texto \"1.234,5\", que no es un número. No se ha cambiado "
         "nada: corrija ese valor en el archivo de configuración"},
        {"inicio escrito a mano", coma, "Minutos=1\nInicio temporizador=las diez\n", nullptr,
         "El programa \"Web\" guarda en \"Inicio temporizador\" el texto \"las diez\", que no es un número. No se "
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
}

TEST_F(Programas, ParadaDeUnNombreQueNuncaSeAnadio) {
    const struct {
        const char* que;
        std::optional<std::string> archivo;
        std::string despues;  // "" : unchanged
    } casos[] = {
        {"sin archivo", std::nullopt, ""},
        {"sin sección", "[Otro]\nActivo=S\n", ""},
        {"sección vacía", "[Web]\n", ""},
        {"sección con solo el precio", "[Web]\nPrecio Hora=20\nFecha inicio=3/1/23\n", ""},
        {"eliminado: para desde su inicio", "[Web]\nActivo=\nMinutos=2\nInicio temporizador=30000\n",
         "[Web]\nActivo=N\nMinutos=4\nInicio temporizador=30000\nFin temporizador=150000\nHora fin=12:00:00 pm\n"},
        {"solo minutos: para", "[Web]\nMinutos=2\n",
         "[Web]\nMinutos=4.5\nFin temporizador=150000\nHora fin=12:00:00 pm\nActivo=N\n"},
    };
    entorno.milisegundosArranque = 150'000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        std::filesystem::remove(ini());
        if (c.archivo) escribirArchivo(ini(), *c.archivo);
        const Respuesta r = pararPrograma("Web");
        if (c.despues.empty()) {
            EXPECT_EQ(r.mensaje, "El programa no existe, añádalo primero.");
            EXPECT_EQ(std::filesystem::exists(ini()), c.archivo.has_value());
            if (c.archivo) {
                EXPECT_EQ(texto(), *c.archivo);
            }
        } else {
            EXPECT_EQ(r.mensaje, "");
            EXPECT_EQ(texto(), c.despues);
        }
    }
    EXPECT_EQ(carpeta.nombres(), std::vector<std::string>{"velora.INI"});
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
        const std::function<void()> operaciones[] = {
            [&] { anadirPrograma(nombre, precio); }, [&] { cambiarPrecio(nombre, precio); },
            [&] { eliminarPrograma(nombre); },       [&] { iniciarPrograma(nombre); },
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
        {"eliminar", [] { return eliminarPrograma("Web"); }, 1, ""},
        {"eliminar otra vez", [] { return eliminarPrograma("Web"); }, 0, "El programa no existe o ya ha sido eliminado."},
        {"informe", [] { return informePrograma("Web"); }, 0, "El programa no existe o ha sido eliminado."},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.que);
        Respuesta r;
        EXPECT_EQ(reemplazosDurante(carpeta.ruta().string(), [&] { r = p.operacion(); }), p.reemplazos);
        EXPECT_EQ(r.mensaje, p.mensaje);
    }
    EXPECT_EQ(texto(), "[Web]\nActivo=\nFecha inicio=11/14/23\nPrecio Hora=30\nHora inicio=12:00:00 pm\n"
                       "Inicio temporizador=10000000\nInicio sistema=arranque-1 10000000 1700000000000\n"
                       "Fin temporizador=10060000\nHora fin=12:01:00 pm\nMinutos=1\n");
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
