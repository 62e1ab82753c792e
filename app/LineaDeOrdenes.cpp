/*
 * Runs one verb of the command line and turns its outcome into output and an exit status. The
 * arguments are parsed, help and version are answered, and the verb is looked up in a static table
 * that holds its argument bounds, its options and its action. Only when the counts and options
 * agree with that table does the action run, so a command line it rejects touches no program. Each
 * action returns a Respuesta, whose report goes to the output and whose message or note goes to
 * the error stream.
 */
#include "LineaDeOrdenes.h"

#include <QCommandLineParser>
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ArchivoIni.h"
#include "CodificacionIni.h"
#include "Dialogos.h"
#include "IniTexto.h"
#include "Medidor.h"
#include "OperacionesPrograma.h"
#include "OrdenesSesiones.h"
#include "UbicacionIni.h"

namespace {

using Argumentos = std::vector<std::string>;

// The options that some verbs take, as given.
struct Opciones {
    // An unset value means that the option was not given, which differs from one given with empty
    // text.
    std::optional<std::string> desde, hasta, formato, aLas;
};

// Every line of the list, in the settings file's order: a running program's first section
// followed by the time of day of its start.
Respuesta listar(const Argumentos&, const Opciones&) {
    // The callback collects the names in the report, while the running programs come back as the
    // result; the second loop then joins the two by the case-folded name.
    Respuesta r;
    std::unordered_map<std::string, std::string> desde;
    // A start today by its time alone, one of another day with its date.
    for (const ProgramaEnMarcha& p : leerListaYEnMarcha([&r](const std::string& nombre) { r.informe.push_back(nombre); }))
        desde.emplace(nombreSinCaja(p.nombre), p.fecha.empty() ? p.desde : desdeEnTexto(p));
    std::unordered_set<std::string> vistos;
    for (std::string& linea : r.informe) {
        // Taken before the start time is appended, or the suffix would become part of the key.
        const std::string forma = nombreSinCaja(linea);
        // Only the first section of a name is the program's record.
        if (vistos.insert(forma).second)
            if (const auto it = desde.find(forma); it != desde.end()) linea += " (en marcha desde " + it->second + ")";
    }
    return r;
}

// The price box answered with the price on the command line, or with its preset when none
// was given.
PreguntaPrecio precioDado(const Argumentos& a) {
    // Holds the arguments by reference, so the returned function must not outlive them. For "nuevo
    // X" the list has one element and the preset is used; "precio" requires two, so there the
    // given price is the answer.
    return [&a](const std::string&, const std::string& predeterminado) { return a.size() > 1 ? a[1] : predeterminado; };
}

// One row of the verb table. The bounds count the arguments after the verb and are checked before
// the action runs, so an action may read a[0] unchecked when its minimum is 1. A row without an
// option list accepts none of the verb options.
struct Orden {
    const char* nombre;
    const char* argumentos;  // as the usage names them
    std::size_t minimo, maximo;
    std::function<Respuesta(const Argumentos&, const Opciones&)> ejecutar;
    std::vector<std::string> opciones = {};  // the options it takes
};

// A stop of more than 12 hours is added without a question; the note says how much.
Respuesta parar(const Argumentos& a, const Opciones& o) {
    // A stop at a stated time takes its own path and gets no note about a long stop.
    if (o.aLas) return pararALasOrden(a[0], *o.aLas);
    Respuesta r = pararPrograma(a[0]);
    // An empty message means that the stop went through. Minutes are turned into seconds for the
    // comparison: with a limit of 12 hours, 720 minutes give 43200 and no note, 721 give 43260 and
    // a note.
    if (r.mensaje.empty() && r.minutosSumados && *r.minutosSumados * 60 > kParadaLarga) {
        const std::string sumado = "Se han sumado " + duracionEnTexto(*r.minutosSumados * 60) + " al programa «" + a[0] +
                                   "» (velora parar NOMBRE --a-las HORA para a otra hora).";
        // A note that the stop already left is kept, and this one follows it.
        r.nota = r.nota.empty() ? sumado : r.nota + " " + sumado;
    }
    return r;
}

Respuesta informe(const Argumentos& a, const Opciones& o) {
    // One bound is enough to ask for a period; with neither, the form without a period is used.
    if (o.desde || o.hasta) return informePrograma(a[0], periodoDeOpciones(o.desde, o.hasta));
    return informePrograma(a[0]);
}

Respuesta sesiones(const Argumentos& a, const Opciones& o) {
    // The format is checked before anything is read, and the exception becomes a usage error with
    // status 2 in ejecutarLineaDeOrdenes.
    const std::string formato = o.formato.value_or("texto");
    if (formato != "texto" && formato != "csv" && formato != "json")
        throw EUsoOrden("--formato espera texto, csv o json, no «" + formato + "»");
    return listarSesiones(a.empty() ? std::nullopt : std::optional(a[0]), periodoDeOpciones(o.desde, o.hasta), formato);
}

const std::vector<Orden>& ordenes() {
    // Built once and never changed, so a pointer to one of its rows stays valid.
    static const std::vector<Orden> lista{
        {"lista", "", 0, 0, listar},
        {"nuevo", "NOMBRE [PRECIO]", 1, 2,
         [](const Argumentos& a, const Opciones&) { return anadirPrograma(a[0], precioDado(a)); }},
        {"precio", "NOMBRE PRECIO", 2, 2,
         [](const Argumentos& a, const Opciones&) { return cambiarPrecio(a[0], precioDado(a)); }},
        {"iniciar", "NOMBRE", 1, 1, [](const Argumentos& a, const Opciones&) { return iniciarPrograma(a[0]); }},
        {"parar", "NOMBRE [--a-las HORA]", 1, 1, parar, {"a-las"}},
        {"informe", "NOMBRE [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD]", 1, 1, informe, {"desde", "hasta"}},
        // A running program is stopped first without a question; the note says what it added.
        {"eliminar", "NOMBRE", 1, 1,
         [](const Argumentos& a, const Opciones&) {
             // Answers yes to the question, as there is no window to ask it in.
             return eliminarPrograma(a[0], [](const std::string&) { return true; });
         }},
        {"sesiones", "[NOMBRE] [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD] [--formato texto|csv|json]", 0, 1, sesiones,
         {"desde", "hasta", "formato"}},
    };
    return lista;
}

// Returns the status for a usage error, so that callers can report and leave in one statement.
int errorDeUso(std::ostream& errores, const std::string& texto) {
    errores << "velora: " << texto << "\nPruebe «velora --help» para ver las órdenes.\n";
    return 2;
}

}  // namespace

std::string textoAyuda() {
    // The file in use and why that one; a per-user file that is refused, with the reason.
    std::string ruta;
    // A failure to find the settings file becomes part of the text, so that the help can still be
    // shown.
    try {
        const UbicacionIni ubicacion = ubicacionArchivoIni();
        const bool junto = ubicacion.motivo == UbicacionIni::Motivo::juntoAlPrograma;
        ruta = ubicacion.ruta + (junto ? " (junto al programa)" : " (archivo del usuario)");
        // The reason for a refusal is asked only for a per-user file; one beside the program skips
        // the check.
        if (const auto rechazo = junto ? std::nullopt : rechazoArchivoDelUsuario(ubicacion.ruta))
            ruta += "\n" + *rechazo + ".";
    } catch (const std::exception& e) {
        ruta = std::string("(desconocido: ") + e.what() + ")";
    }
    return "Uso: velora [ORDEN [ARGUMENTOS...]]\n"
           "\n"
           "Sin argumentos abre la ventana de Velora. Con una orden, la lleva a cabo sin ventana:\n"
           "\n"
           "  lista                  los programas, uno por línea, en el orden del archivo; tras\n"
           "                         los que están en marcha, la hora en que se iniciaron\n"
           "  nuevo NOMBRE [PRECIO]  añade el programa con su precio por hora (20 si no se da)\n"
           "  precio NOMBRE PRECIO   cambia el precio por hora del programa\n"
           "  iniciar NOMBRE         pone en marcha el contador del programa\n"
           "  parar NOMBRE           para el contador y suma el tiempo transcurrido\n"
           "  informe NOMBRE         el informe del programa: precio hora, horas o minutos, importe\n"
           "  eliminar NOMBRE        marca el programa como eliminado (si está en marcha, antes lo para)\n"
           "  sesiones [NOMBRE]      las sesiones de todos los programas, o de uno\n"
           "\n"
           "Opciones de las órdenes:\n"
           "  parar NOMBRE --a-las HH:MM[:SS]           para el contador a esa hora de hoy\n"
           "  parar NOMBRE --a-las \"AAAA-MM-DD HH:MM\"   o de ese día (hora local)\n"
           "  informe, sesiones --desde AAAA-MM-DD --hasta AAAA-MM-DD\n"
           "                         solo las sesiones que empiezan en esos días (ambos incluidos)\n"
           "  sesiones --formato texto|csv|json\n"
           "                         una tabla alineada (por omisión), CSV o JSON\n"
           "\n"
           "Opciones:\n"
           "  -h, --help             muestra esta ayuda\n"
           "  -v, --version          muestra la versión\n"
           "\n"
           "El precio se escribe con el separador decimal de la configuración regional. Un nombre\n"
           "con espacios va entre comillas; uno que empieza por \"-\" va tras \"--\".\n"
           "\n"
           "Estado de salida: 0 hecho; 1 un mensaje o un error, en la salida de errores; 2 una\n"
           "orden u opción desconocida o un número de argumentos equivocado.\n"
           "\n"
           "Archivo de configuración: " +
           ruta + "\n";
}

bool argumentoNoUtf8(int argc, const char* const* argv, std::ostream& errores) {
    // Looks at the raw bytes in argv and stops at the first bad argument. The program's own name
    // is skipped, so the number reported is the position as typed.
    for (int i = 1; i < argc; ++i) {
        if (esUtf8Valido(argv[i])) continue;
        errores << "velora: el argumento " << i
                << " no es texto UTF-8 válido (¿un nombre escrito con otra codificación?); no se ha hecho nada.\n";
        return true;
    }
    return false;
}

int ejecutarLineaDeOrdenes(const QStringList& argumentos, std::ostream& salida, std::ostream& errores) {
    QCommandLineParser analizador;
    const QCommandLineOption ayuda({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    analizador.addOption(ayuda);
    analizador.addOption(version);
    const QCommandLineOption desde(QStringLiteral("desde"), QString(), QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption hasta(QStringLiteral("hasta"), QString(), QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption formato(QStringLiteral("formato"), QString(), QStringLiteral("FORMATO"));
    const QCommandLineOption aLas(QStringLiteral("a-las"), QString(), QStringLiteral("HORA"));
    // Every verb option is registered whatever the verb, so the parser accepts it anywhere; the
    // table decides further down whether this verb takes it.
    for (const auto* o : {&desde, &hasta, &formato, &aLas}) analizador.addOption(*o);
    // parse() reports failure to the caller, where process() would end the program by itself.
    if (!analizador.parse(argumentos)) {
        const QStringList desconocidas = analizador.unknownOptionNames();
        // No unknown name means another kind of error, such as an option without its value, which
        // the parser words itself.
        if (desconocidas.isEmpty()) return errorDeUso(errores, analizador.errorText().toStdString());
        const QString& opcion = desconocidas.first();
        // The parser gives names without dashes; a single letter gets one back and a longer name
        // two.
        return errorDeUso(errores, "opción desconocida: " + std::string(opcion.size() == 1 ? "-" : "--") +
                                       opcion.toStdString());
    }
    // Comes before the verb is looked at, so "velora lista --help" shows the help, and help wins
    // over version when both are given.
    if (analizador.isSet(ayuda)) {
        salida << textoAyuda();
        return 0;
    }
    if (analizador.isSet(version)) {
        salida << VELORA_VERSION "\n";
        return 0;
    }

    const QStringList posicionales = analizador.positionalArguments();
    if (posicionales.isEmpty()) return errorDeUso(errores, "falta la orden.");
    const std::string verbo = posicionales.first().toStdString();
    const Orden* orden = nullptr;
    for (const Orden& o : ordenes())
        if (verbo == o.nombre) orden = &o;
    if (!orden) return errorDeUso(errores, "orden desconocida: " + verbo);
    // The verb itself is not counted: "velora nuevo X 30" gives 2.
    const auto n = static_cast<std::size_t>(posicionales.size() - 1);
    if (n < orden->minimo || n > orden->maximo) {
        std::string uso = std::string("velora ") + orden->nombre;
        if (*orden->argumentos) uso += std::string(" ") + orden->argumentos;
        return errorDeUso(errores, "número de argumentos equivocado; uso: " + uso);
    }
    Argumentos a;
    for (qsizetype i = 1; i < posicionales.size(); ++i) a.push_back(posicionales[i].toStdString());
    Opciones o;
    // Pairs each parser option with the field that receives its value, so one loop can check and
    // copy them all.
    const std::pair<const QCommandLineOption*, std::optional<std::string>*> dadas[] = {
        {&desde, &o.desde}, {&hasta, &o.hasta}, {&formato, &o.formato}, {&aLas, &o.aLas}};
    for (const auto& [opcion, valor] : dadas) {
        if (!analizador.isSet(*opcion)) continue;
        const std::string nombreOpcion = opcion->names().first().toStdString();
        // Rejecting the option keeps it from being silently ignored: "velora iniciar X --desde
        // 2024-01-01" ends with status 2 and starts nothing.
        if (std::find(orden->opciones.begin(), orden->opciones.end(), nombreOpcion) == orden->opciones.end())
            return errorDeUso(errores, "la orden " + std::string(orden->nombre) + " no admite --" + nombreOpcion);
        *valor = analizador.value(*opcion).toStdString();
    }
    try {
        const Respuesta respuesta = orden->ejecutar(a, o);
        // The report is written even when a message follows, and flushed first so that it comes
        // before the message on a terminal.
        for (const std::string& linea : respuesta.informe) salida << linea << '\n';
        salida.flush();
        if (respuesta.mensaje.empty()) {
            // A note accompanies success: it goes to the error stream, leaving only the report in
            // the output, and the status stays 0.
            if (!respuesta.nota.empty()) errores << respuesta.nota << '\n';
            return 0;
        }
        errores << respuesta.mensaje << '\n';
    } catch (const EUsoOrden& e) {
        // Kept apart from the other exceptions, which end with status 1, because here the command
        // line itself was wrong.
        return errorDeUso(errores, e.what());
    } catch (const std::exception& e) {
        // Worded as the window's error box words it.
        errores << Dialogos::conPuntoFinal(QString::fromStdString(e.what())).toStdString() << '\n';
    }
    return 1;
}
