#include "LineaDeOrdenes.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ArchivoIni.h"
#include "ArchivoTexto.h"
#include "CodificacionIni.h"
#include "FormatoReal.h"
#include "FormasSesiones.h"
#include "FormatoSalida.h"
#include "Medidor.h"
#include "OperacionesPrograma.h"
#include "OrdenesSesiones.h"
#include "RegistroPrograma.h"
#include "TextoVisible.h"
#include "ArchivosAnuales.h"
#include "UbicacionIni.h"

namespace {

// A name as a shell takes it back whole: bare when it is only letters, digits and "._-" (and
// does not start with "-"), else between single quotes; after "--" when it starts with "-".
std::string citaParaOrden(const std::string& nombre) {
    const bool simple = !nombre.empty() && std::all_of(nombre.begin(), nombre.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
    std::string cita;
    if (simple) cita = nombre;
    else {
        cita = "'";
        for (char c : nombre) cita += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cita += "'";
    }
    return nombre.starts_with('-') ? "-- " + cita : cita;
}

using Argumentos = std::vector<std::string>;

// The options that some verbs take besides --formato, as given.
struct Opciones {
    std::optional<std::string> desde, hasta, aLas, precio;
    bool conSuspension = false;  // parar, eliminar: the time the system slept is added too
};

// What a verb answers: the operation's answer, and what goes to standard output.
struct Resultado {
    Respuesta respuesta;
    std::string salida;
    // Output written as it is made, after `salida` and shown as it is meant: a list of millions
    // of lines is never held whole. It may throw as the verb would, before it writes anything.
    std::function<void(std::ostream&)> volcar = {};
};

Resultado conLineas(Respuesta r) {
    Resultado resultado{std::move(r), {}};
    for (const std::string& linea : resultado.respuesta.informe) resultado.salida += linea + '\n';
    return resultado;
}

const char* nombreDeEstado(EstadoPrograma estado) {
    switch (estado) {
    case EstadoPrograma::parado: return "parado";
    case EstadoPrograma::enMarcha: return "en marcha";
    case EstadoPrograma::eliminado: return "eliminado";
    }
    return "";
}

// The list: in text a running program followed by its start, by its time of day when it
// started today and with its date otherwise, and by what a stop now would add; a deleted one
// marked so. For scripts the columns nombre, estado, inicio, minutos, minutos_suspendido.
Resultado listar(const Argumentos&, FormatoSalida formato, const Opciones&) {
    Resultado r;
    if (formato == FormatoSalida::texto) {
        // The whole file is read before the first line is written, each line shown as the text
        // of the other verbs is (lineasVisibles).
        r.volcar = [](std::ostream& salida) {
            std::string linea;
            listarProgramasConEstado([&](const ProgramaListado& p) {
                // The name apart from the rest of its line: a name of many megabytes is not
                // copied once more.
                salida << lineasVisibles(p.nombre);
                linea.clear();
                if (p.enMarcha) {
                    const std::string tiempo = tiempoEnMarchaEnTexto(*p.enMarcha);
                    linea += " (en marcha desde " + (p.enMarcha->fecha.empty() ? p.enMarcha->desde : desdeEnTexto(*p.enMarcha)) +
                             (tiempo.empty() ? "" : ", " + tiempo) + ")";
                }
                else if (p.estado == EstadoPrograma::eliminado) linea += kMarcaEliminado;
                linea += '\n';
                salida << lineasVisibles(linea);
            });
        };
        return r;
    }
    // The rows are written as the programs come, once the whole file is read, and passed on a
    // megabyte at a time: a file of millions of sections keeps neither its list nor its table.
    r.volcar = [formato](std::ostream& salida) {
        // Columns are only added at the end: scripts may read them by place.
        EscritorTabla tabla(formato, {"nombre", "estado", "inicio", "minutos", "minutos_suspendido"});
        std::vector<Celda> fila;
        listarProgramasConEstado([&](const ProgramaListado& p) {
            Celda inicio, minutos, suspendido;
            if (p.enMarcha && p.enMarcha->instante)
                if (const auto iso = instanteIso8601(*p.enMarcha->instante)) inicio = *iso;
            if (p.enMarcha && p.enMarcha->segundos) {
                minutos = *p.enMarcha->segundos / 60;
                suspendido = p.enMarcha->suspendido / 60;
            }
            fila = {p.nombre, nombreDeEstado(p.estado), inicio, minutos, suspendido};
            tabla.fila(fila);
            if (tabla.pendiente() >= (std::size_t{1} << 20)) tabla.volcar(salida);
        });
        salida << tabla.terminar();
    };
    return r;
}

// The report: its four lines in text; for scripts the columns programa, precio_hora, minutos,
// importe.
Resultado informar(const Argumentos& a, FormatoSalida formato, const Opciones& o) {
    // With a period, of the sessions that start in it, each billed at its own price.
    Respuesta respuesta = o.desde || o.hasta ? informePrograma(a[0], periodoDeOpciones(o.desde, o.hasta))
                                             : informePrograma(a[0]);
    if (respuesta.importeSesiones)
        respuesta.nota = "Las sesiones de «" + a[0] + "» llevan otros precios por hora: a su precio suman " +
                         importeRegional(*respuesta.importeSesiones) + ". Para verlas: velora sesiones " +
                         citaParaOrden(a[0]) + ".";
    if (formato == FormatoSalida::texto || !respuesta.valores) return conLineas(std::move(respuesta));
    const ValoresInforme& v = *respuesta.valores;
    const Tabla tabla{{"programa", "precio_hora", "minutos", "importe"},
                      {{a[0], v.precioHora, v.minutos, static_cast<double>(v.importe)}}};
    return {std::move(respuesta), tablaEnFormato(tabla, formato)};
}

// The price box answered with the price typed on the command line (checked beforehand, see
// ejecutarOrden), in the regional form that the operations read; with its preset when none
// was given.
PreguntaPrecio precioDado(const Argumentos& a) {
    return [&a](const std::string&, const std::string& predeterminado) {
        return a.size() > 1 ? realATexto(*precioEscrito(a[1])) : predeterminado;
    };
}

// What a stop now left out: the sleep during the span, said first, since it changes what the
// stop added; `resto` ends the sentence with how to add it.
void decirSuspension(Respuesta& r, const std::string& nombre, const std::string& resto) {
    if (!r.mensaje.empty() || !r.suspensionDescontada) return;
    const std::string dicho =
        "El equipo estuvo suspendido " + duracionEnTexto(*r.suspendido) + " con «" + nombre + "» en marcha; " + resto;
    r.nota = r.nota.empty() ? dicho : dicho + "\n" + r.nota;
}

Suspension suspensionDe(const Opciones& o) { return o.conSuspension ? Suspension::sumar : Suspension::noSumar; }

// A stop at a given time, or now; a stop of more than 12 hours is added without a question, and
// the note says how much.
Resultado parar(const Argumentos& a, FormatoSalida, const Opciones& o) {
    if (o.aLas) {
        return conLineas(pararALasOrden(a[0], *o.aLas));
    }
    Respuesta r = pararPrograma(a[0], {}, suspensionDe(o));
    decirSuspension(r, a[0], "no se han sumado. Para sumarlos: velora parar --con-suspension " + citaParaOrden(a[0]));
    if (r.mensaje.empty() && r.minutosSumados && *r.minutosSumados * 60 > kParadaLarga) {
        // A note of the stop already says how much it added (one across a restart): only how to
        // stop at another time is added to it.
        r.nota = r.nota.empty() ? "Se han sumado " + duracionEnTexto(*r.minutosSumados * 60) + " al programa «" + a[0] +
                                      "» (velora parar NOMBRE --a-las HORA para a otra hora)."
                                : r.nota + " Para parar a otra hora: velora parar NOMBRE --a-las HORA.";
    }
    return conLineas(std::move(r));
}

// The sessions: an aligned table with totals in text; for scripts, the columns that the
// history's export writes too, written straight from the file.
Resultado sesiones(const Argumentos& a, FormatoSalida formato, const Opciones& o) {
    const std::optional<std::string> nombre = a.empty() ? std::nullopt : std::optional(a[0]);
    const Periodo periodo = periodoDeOpciones(o.desde, o.hasta);
    Resultado r;
    // Written to the output a piece at a time: a long name on each of many rows makes a listing
    // many times the file's size.
    auto lista = std::make_shared<std::vector<Sesion>>();
    r.respuesta = sesionesDelPeriodo(nombre, periodo, *lista);
    if (r.respuesta.mensaje.empty())
        r.volcar = [lista, formato](std::ostream& salida) {
            if (formato == FormatoSalida::texto) sesionesEnTexto(*lista, salida);
            else sesionesEnFormato(*lista, formato, salida);
        };
    return r;
}

struct Orden {
    const char* nombre;
    const char* argumentos;  // as the usage names them
    std::size_t minimo, maximo;
    bool conFormato;         // takes --formato
    bool conPrecio;          // its second argument is a price
    const char* resumen;     // the general help's line
    const char* detalle;     // the rest of `velora help ORDEN`
    std::function<Resultado(const Argumentos&, FormatoSalida, const Opciones&)> ejecutar;
    bool conPeriodo = false;  // takes --desde and --hasta
    bool conHora = false;     // takes --a-las
    bool conPrecioSesion = false;  // takes --precio
    bool conSuspension = false;    // takes --con-suspension
};

// What every verb that takes a local time says of it.
#define AYUDA_HORA_LOCAL                                                                   \
    "Tras la hora puede ir su desfase respecto a UTC (\"2026-10-25 02:30+01:00\"). Una hora\n" \
    "que el reloj se salta al adelantarse se rechaza, y también una que se da dos veces al\n"   \
    "atrasarse si no lleva su desfase.\n"

constexpr char kAyudaPrecio[] =
    "PRECIO es un número con, como mucho, un separador decimal, «.» o «,» (35.5 o 35,5), sin\n"
    "separador de millares; se lee igual en cualquier configuración regional.\n";

const std::vector<Orden>& ordenes() {
    static const std::vector<Orden> lista{
        {"lista", "", 0, 0, true, false, "los programas, uno por línea, con su estado",
         "Los programas, uno por línea, en el orden del archivo. En texto, tras uno en marcha va\n"
         "«(en marcha desde H:MM:SS, 2 h 5 min)», con la fecha si no se inició hoy y el tiempo que\n"
         "sumaría parar ahora (sin contar el que el equipo estuvo suspendido, que se dice), y tras\n"
         "uno eliminado «(eliminado)». Con --formato tsv, csv o json, las columnas nombre, estado\n"
         "(«parado», «en marcha» o «eliminado»), inicio (de uno en marcha, la hora local en ISO 8601\n"
         "con su desfase, 2026-12-15T09:05:00+01:00; vacío si el archivo no la guarda), minutos (los\n"
         "que sumaría parar ahora) y minutos_suspendido (los que el equipo estuvo suspendido desde\n"
         "el inicio y no se sumarían); vacíos si no está en marcha o no se sabe.\n",
         listar},
        {"nuevo", "NOMBRE [PRECIO]", 1, 2, false, true, "añade el programa con su precio por hora",
         "Añade el programa con su precio por hora (20 si no se da).\n", [](const Argumentos& a, FormatoSalida, const Opciones&) {
             return conLineas(anadirPrograma(a[0], precioDado(a)));
         }},
        {"precio", "NOMBRE PRECIO", 2, 2, false, true, "cambia el precio por hora del programa",
         "Cambia el precio por hora del programa.\n",
         [](const Argumentos& a, FormatoSalida, const Opciones&) { return conLineas(cambiarPrecio(a[0], precioDado(a))); }},
        {"iniciar", "NOMBRE", 1, 1, false, false, "pone en marcha el contador del programa",
         "Pone en marcha el contador del programa.\n",
         [](const Argumentos& a, FormatoSalida, const Opciones&) { return conLineas(iniciarPrograma(a[0])); }},
        {"parar", "NOMBRE", 1, 1, false, false, "para el contador y suma el tiempo transcurrido",
         "Para el contador del programa y suma a su total el tiempo transcurrido desde que se\n"
         "inició; el tramo queda como una sesión (velora sesiones). Si se inició en otra sesión del\n"
         "sistema, o lleva más de 12 horas en marcha, dice en la salida de errores cuánto ha sumado\n"
         "(estado 0). El tiempo que el equipo estuvo suspendido (un portátil cerrado con el\n"
         "contador en marcha) no se suma, y lo dice; --con-suspension lo suma también.\n"
         "\n"
         "--a-las HH:MM[:SS] lo para a esa hora de hoy, y --a-las \"AAAA-MM-DD HH:MM[:SS]\" a esa\n"
         "hora de ese día, en hora local: para un contador olvidado. Una hora que no es posterior\n"
         "al inicio, que aún no ha llegado, o con la que el tramo se solaparía con otra sesión del\n"
         "programa se rechaza sin cambiar nada (estado 1).\n"
         "\n" AYUDA_HORA_LOCAL,
         parar, false, true, false, true},
        {"informe", "NOMBRE", 1, 1, true, false, "el informe del programa: precio hora, tiempo, importe",
         "El informe del programa. En texto, cuatro líneas: el nombre, el precio por hora, las\n"
         "horas (o los minutos, por debajo de una hora) y el importe, en la forma regional. Con\n"
         "--formato tsv, csv o json, las columnas programa, precio_hora, minutos (el total, en\n"
         "minutos) e importe, con «.» decimal.\n"
         "\n"
         "Sin periodo, el importe es el de todos los minutos al precio de hoy; si las sesiones\n"
         "llevan otros precios, la salida de errores dice cuánto suman a su precio.\n"
         "\n"
         "--desde AAAA-MM-DD y --hasta AAAA-MM-DD (ambos incluidos, en hora local): el informe de\n"
         "las sesiones que empiezan en ese periodo, cada una a su precio: el importe de cada\n"
         "sesión se redondea al céntimo (la mitad, hacia arriba) y el del periodo es su suma, como\n"
         "en «velora sesiones» y en el historial. Una sesión cuenta entera en el día en que\n"
         "empieza, aunque acabe al día siguiente. Una línea de sesión dañada en el archivo se\n"
         "nombra y no se factura (estado 1).\n",
         informar, true},
        {"eliminar", "NOMBRE", 1, 1, false, false, "marca el programa como eliminado",
         "Marca el programa como eliminado. Si su contador está en marcha, primero lo para y suma\n"
         "su tiempo, y lo dice en la salida de errores. El tiempo que el equipo estuvo suspendido\n"
         "con el contador en marcha no se suma, y lo dice; --con-suspension lo suma también.\n",
         // A running program is stopped first without a question; the note says what it added.
         [](const Argumentos& a, FormatoSalida, const Opciones& o) {
             Respuesta r = eliminarPrograma(a[0], [](const std::string&) { return true; }, {}, suspensionDe(o));
             // The program is gone once this is said: the option is named for another time.
             decirSuspension(r, a[0], "no se han sumado antes de eliminarlo (con --con-suspension se suman).");
             return conLineas(std::move(r));
         },
         false, false, false, true},
        {"sesiones", "[NOMBRE]", 0, 1, true, false, "las sesiones de todos los programas, o de uno",
         "Las sesiones (los tramos que ha contado cada parada, o añadidos a mano) de todos los\n"
         "programas, o del nombrado, cada programa por su inicio. En texto, una tabla alineada con\n"
         "los totales de cada programa y el total, en las formas regionales. Con --formato tsv, csv\n"
         "o json, las columnas programa, inicio y fin (hora local en ISO 8601 con su desfase),\n"
         "minutos, precio_hora e importe (al céntimo), con «.» decimal. El importe de cada sesión\n"
         "son sus minutos por su precio entre 60, redondeado al céntimo (la mitad, hacia arriba);\n"
         "los totales son la suma de esos importes.\n"
         "\n"
         "--desde AAAA-MM-DD y --hasta AAAA-MM-DD (ambos incluidos, en hora local): solo las\n"
         "sesiones que empiezan en ese periodo. Una sesión cuenta entera en el día en que empieza,\n"
         "aunque acabe al día siguiente. Una línea de sesión dañada en el archivo (una fecha que no\n"
         "existe, minutos negativos, un fin anterior al inicio…) se nombra y no se lista (estado 1).\n",
         sesiones, true},
        {"anotar", "NOMBRE INICIO FIN", 3, 3, false, false, "anota una sesión hecha sin el contador",
         "Anota una sesión de trabajo hecha sin el contador en marcha y suma sus minutos al total\n"
         "del programa, en la misma escritura. Su precio por hora es el del programa, o el de\n"
         "--precio PRECIO.\n"
         "\n"
         "INICIO y FIN son \"AAAA-MM-DD HH:MM[:SS]\", o HH:MM[:SS] para hoy, en hora local.\n" AYUDA_HORA_LOCAL
         "\n"
         "Se rechaza sin cambiar nada (estado 1) un fin que no es posterior al inicio o que aún no\n"
         "ha llegado, y una sesión que se solapa con otra del mismo programa o con su contador en\n"
         "marcha: el mismo tiempo no se cobra dos veces. Las de programas distintos sí pueden\n"
         "solaparse.\n",
         [](const Argumentos& a, FormatoSalida, const Opciones& o) {
             return conLineas(anotarOrden(a[0], a[1], a[2], o.precio ? precioEscrito(*o.precio) : std::nullopt));
         },
         false, false, true},
        {"quitar-sesion", "NOMBRE INICIO", 2, 2, false, false, "quita una sesión y resta sus minutos del total",
         "Quita la sesión del programa que empieza en INICIO (en ese segundo) y resta sus minutos\n"
         "del total, en la misma escritura. INICIO se escribe como en «velora anotar», o tal como\n"
         "lo da la columna inicio de «velora sesiones --formato csv» (2026-12-14T08:00:00+01:00).\n"
         "Si el programa no tiene ninguna sesión que empiece en ese segundo, no cambia nada\n"
         "(estado 1).\n",
         [](const Argumentos& a, FormatoSalida, const Opciones&) { return conLineas(quitarSesionOrden(a[0], a[1])); }},
    };
    return lista;
}

constexpr char kVerboAyuda[] = "help";

const Orden* buscarOrden(const std::string& nombre) {
    for (const Orden& o : ordenes())
        if (nombre == o.nombre) return &o;
    return nullptr;
}

std::string usoDe(const Orden& o) {
    std::string uso = std::string("velora ") + o.nombre;
    if (*o.argumentos) uso += std::string(" ") + o.argumentos;
    if (o.conHora && o.conSuspension) uso += " [--a-las HORA | --con-suspension]";
    else if (o.conSuspension) uso += " [--con-suspension]";
    if (o.conPrecioSesion) uso += " [--precio PRECIO]";
    if (o.conPeriodo) uso += " [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD]";
    if (o.conFormato) uso += " [--formato texto|tsv|csv|json]";
    return uso;
}

// Distance between two words counted in characters: insertions, deletions, substitutions and
// swaps of two neighbours each cost one ("parra" is one from "parar").
std::size_t distancia(const std::u32string& a, const std::u32string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The verb nearest to a mistyped one, when it is near enough to be what was meant: at most
// two changes away, and fewer than half the typed word's letters.
std::string ordenCercana(const std::string& escrita) {
    const std::u32string palabra = QString::fromStdString(escrita).toLower().toStdU32String();
    std::string mejor;
    std::size_t menor = 3;
    std::vector<std::string> nombres{kVerboAyuda};
    for (const Orden& o : ordenes()) nombres.emplace_back(o.nombre);
    for (const std::string& nombre : nombres) {
        const std::size_t d = distancia(palabra, QString::fromStdString(nombre).toStdU32String());
        if (d < menor && 2 * d < palabra.size()) {
            menor = d;
            mejor = nombre;
        }
    }
    return mejor;
}

// Each line of `texto` on standard error, after "velora: ", its control characters escaped: a
// message may quote a name or a path that someone else wrote (TextoVisible.h).
void escribirError(std::ostream& errores, const std::string& texto) {
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        errores << "velora: " << textoVisible(std::string_view(texto).substr(inicio, fin - inicio)) << '\n';
        inicio = fin + 1;
    }
}

// What a failed verb left as it was, as the window's error box says it; nullptr for a verb that
// writes nothing.
const char* sinCambiosDe(const Orden& orden) {
    const struct {
        const char* verbo;
        const char* sinCambios;
    } verbos[] = {{"nuevo", kSinCambiosAnadir},     {"precio", kSinCambiosPrecio}, {"eliminar", kSinCambiosEliminar},
                  {"iniciar", kSinCambiosIniciar}, {"parar", kSinCambiosParar}};
    for (const auto& v : verbos)
        if (std::string_view(orden.nombre) == v.verbo) return v.sinCambios;
    return nullptr;
}

int errorDeUso(std::ostream& errores, const std::string& texto, const Orden* orden = nullptr) {
    escribirError(errores, texto + "\nPruebe «velora " + (orden ? std::string(kVerboAyuda) + " " + orden->nombre : "--help") +
                               "» para ver " + (orden ? "cómo se usa." : "las órdenes."));
    return 2;
}

int ordenDesconocida(std::ostream& errores, const std::string& verbo) {
    const std::string cercana = ordenCercana(verbo);
    return errorDeUso(errores, "orden desconocida: " + verbo + (cercana.empty() ? "" : ". ¿Quería decir «" + cercana + "»?"));
}

std::string textoAyudaOrden(const Orden& o) {
    std::string texto = "Uso: " + usoDe(o) + "\n\n" + o.detalle;
    if (o.conPrecio) texto += std::string("\n") + kAyudaPrecio;
    if (o.conFormato)
        texto += "\n--formato texto|tsv|csv|json: texto para leerlo (la forma por omisión); tsv, csv\n"
                 "(RFC 4180) o json para programas, con una línea de cabecera en tsv y csv y una\n"
                 "lista de objetos en json, iguales en cualquier configuración regional.\n";
    return texto;
}

// Runs a verb whose arguments have been counted.
int ejecutarOrden(const Orden& orden, const Argumentos& a, FormatoSalida formato, const Opciones& opciones,
                  std::ostream& salida, std::ostream& errores) {
    // A price that is not a number refuses the whole command, before anything is read or written:
    // a new program is not added at some price that was not meant.
    const std::optional<std::string>& precioSesion = opciones.precio;
    if (precioSesion && !precioEscrito(*precioSesion)) {
        escribirError(errores, "«" + *precioSesion +
                                   "» no es un precio: escriba un número con, como mucho, un separador decimal, «.» o "
                                   "«,», y sin separador de millares (--precio 35,5). No se ha hecho nada.");
        return 1;
    }
    // A price below 0 would bill money back (a session's own price says so where it is read).
    if (orden.conPrecio && a.size() > 1 && precioEscrito(a[1]) && *precioEscrito(a[1]) < 0) {
        escribirError(errores, "«" + a[1] + "»: un precio por hora no puede ser negativo. No se ha hecho nada.");
        return 1;
    }
    if (orden.conPrecio && a.size() > 1 && !precioEscrito(a[1])) {
        escribirError(errores, "«" + a[1] +
                                   "» no es un precio: escriba un número con, como mucho, un separador decimal, «.» o "
                                   "«,», y sin separador de millares (velora precio NOMBRE PRECIO, por ejemplo "
                                   "velora precio \"Web de Ana\" 35,5). No se ha hecho nada.");
        return 1;
    }
    // The file's names drop the spaces at their ends, so "Web " is the program "Web": said, so
    // that no one takes them for two.
    const std::string_view argumentos = orden.argumentos;
    if (!a.empty() && (argumentos.starts_with("NOMBRE") || argumentos.starts_with("[NOMBRE]")) &&
        (a[0].starts_with(' ') || a[0].ends_with(' '))) {
        const std::size_t desde = a[0].find_first_not_of(' ');
        if (desde != std::string::npos)
            escribirError(errores, "El nombre «" + a[0] + "» se toma sin los espacios de sus extremos: «" +
                                       a[0].substr(desde, a[0].find_last_not_of(' ') - desde + 1) + "».");
    }
    try {
        const Resultado r = orden.ejecutar(a, formato, opciones);
        // The text for people shows what a name holds rather than let a terminal obey it; TSV
        // escapes its fields itself, and CSV and JSON keep the names exact.
        if (formato == FormatoSalida::texto) {
            // A piece of whole lines at a time: the output may be many times the file.
            const std::string_view texto = r.salida;
            for (std::size_t desde = 0; desde < texto.size();) {
                const std::size_t salto = texto.find('\n', std::min(texto.size(), desde + (std::size_t{1} << 20)));
                const std::size_t hasta = salto == std::string_view::npos ? texto.size() : salto + 1;
                salida << lineasVisibles(texto.substr(desde, hasta - desde));
                desde = hasta;
            }
        } else {
            salida << r.salida;
        }
        if (r.volcar) r.volcar(salida);
        if (!r.respuesta.mensaje.empty()) {
            escribirError(errores, r.respuesta.mensaje);
            return 1;
        }
        if (!r.respuesta.cuenta.empty()) escribirError(errores, r.respuesta.cuenta);
        if (!r.respuesta.nota.empty()) escribirError(errores, r.respuesta.nota);
        return 0;
    } catch (const EUsoOrden& e) {
        return errorDeUso(errores, e.what(), &orden);
    } catch (const std::exception& e) {
        // Worded as the window's error box words it, with a final full stop, and followed by
        // what the failure left as it was: as the window, not for a name refused before anything
        // was read, and not twice for a stored value whose message says it already.
        std::string texto = e.what();
        if (!texto.empty() && static_cast<unsigned char>(texto.back()) > '.') texto += '.';
        const bool diceLoQueQueda = dynamic_cast<const ENombrePrograma*>(&e) || dynamic_cast<const EValorGuardado*>(&e) ||
                                    yaDiceQueNoHaCambiado(texto);
        if (const char* sinCambios = sinCambiosDe(orden); sinCambios && !diceLoQueQueda)
            texto += std::string(" ") + sinCambios;
        escribirError(errores, texto);
    }
    return 1;
}

// The command line taken apart: options anywhere before "--", "-hv" as "-h -v", and the
// format as "--formato json" or "--formato=json".
struct Analisis {
    bool ayuda = false, version = false;
    std::optional<std::string> formato;
    Opciones opciones;
    std::vector<std::string> posicionales;
    std::string error;  // a usage error, when the command line is wrong
};

Analisis analizar(const std::vector<std::string>& argumentos) {
    Analisis r;
    bool soloPosicionales = false;
    for (std::size_t i = 0; i < argumentos.size() && r.error.empty(); ++i) {
        const std::string& a = argumentos[i];
        if (soloPosicionales || a.size() < 2 || a[0] != '-') {
            r.posicionales.push_back(a);
        } else if (a == "--") {
            soloPosicionales = true;
        } else if (a[1] == '-') {
            const std::size_t igual = a.find('=');
            const std::string nombre = a.substr(2, igual == std::string::npos ? std::string::npos : igual - 2);
            std::optional<std::string>* conValor = nombre == "formato" ? &r.formato
                                                   : nombre == "desde"  ? &r.opciones.desde
                                                   : nombre == "hasta"  ? &r.opciones.hasta
                                                   : nombre == "a-las"  ? &r.opciones.aLas
                                                   : nombre == "precio" ? &r.opciones.precio
                                                                        : nullptr;
            if (conValor && conValor->has_value()) {
                // The last one would win unseen: "--desde 2026-12-01 … --desde 2026-11-01".
                r.error = "la opción --" + nombre + " se ha dado dos veces.";
            } else if (conValor) {
                if (igual != std::string::npos) *conValor = a.substr(igual + 1);
                else if (i + 1 < argumentos.size()) *conValor = argumentos[++i];
                else if (nombre == "formato") r.error = "falta el valor de --formato (texto, tsv, csv o json).";
                else r.error = "falta el valor de --" + nombre + ".";
            } else if (nombre == "con-suspension" && igual == std::string::npos) {
                if (r.opciones.conSuspension) r.error = "la opción --con-suspension se ha dado dos veces.";
                r.opciones.conSuspension = true;
            } else if ((nombre == "help" || nombre == "version") && igual == std::string::npos) {
                (nombre == "help" ? r.ayuda : r.version) = true;
            } else {
                r.error = "opción desconocida: --" + nombre;
            }
        } else {
            for (std::size_t j = 1; j < a.size() && r.error.empty(); ++j) {
                if (a[j] == 'h') r.ayuda = true;
                else if (a[j] == 'v') r.version = true;
                else r.error = "opción desconocida: -" + QString::fromStdString(a.substr(j)).left(1).toStdString();
            }
        }
    }
    return r;
}

int ejecutar(const std::vector<std::string>& argumentos, std::ostream& salida, std::ostream& errores) {
    Analisis analisis = analizar(argumentos);
    if (!analisis.error.empty()) return errorDeUso(errores, analisis.error);
    if (analisis.version) {
        salida << VELORA_VERSION "\n";
        return 0;
    }

    std::vector<std::string>& posicionales = analisis.posicionales;
    // `velora help ORDEN` is `velora ORDEN --help`.
    const bool pideAyuda = analisis.ayuda || (!posicionales.empty() && posicionales.front() == kVerboAyuda);
    if (!posicionales.empty() && posicionales.front() == kVerboAyuda) posicionales.erase(posicionales.begin());
    if (pideAyuda && posicionales.size() > 1)
        return errorDeUso(errores, "número de argumentos equivocado; uso: velora help [ORDEN]");
    if (posicionales.empty()) {
        if (!pideAyuda) return errorDeUso(errores, "falta la orden.");
        salida << lineasVisibles(textoAyuda());
        return 0;
    }
    const std::string& verbo = posicionales.front();
    const Orden* orden = buscarOrden(verbo);
    if (!orden) return ordenDesconocida(errores, verbo);
    if (pideAyuda) {
        salida << textoAyudaOrden(*orden);
        return 0;
    }

    FormatoSalida forma = FormatoSalida::texto;
    if (analisis.formato) {
        if (!orden->conFormato) return errorDeUso(errores, "la orden «" + verbo + "» no admite --formato.", orden);
        const auto elegido = formatoDeNombre(*analisis.formato);
        if (!elegido)
            return errorDeUso(errores, "formato desconocido: «" + *analisis.formato + "» (texto, tsv, csv o json).", orden);
        forma = *elegido;
    }
    const Opciones& o = analisis.opciones;
    if ((o.desde || o.hasta) && !orden->conPeriodo)
        return errorDeUso(errores, "la orden «" + verbo + "» no admite --desde ni --hasta.", orden);
    if (o.aLas && !orden->conHora) return errorDeUso(errores, "la orden «" + verbo + "» no admite --a-las.", orden);
    if (o.conSuspension && !orden->conSuspension)
        return errorDeUso(errores, "la orden «" + verbo + "» no admite --con-suspension.", orden);
    if (o.conSuspension && o.aLas)
        return errorDeUso(errores, "--con-suspension y --a-las no van juntas: a una hora dada se cuenta todo el tramo.", orden);
    if (o.precio && !orden->conPrecioSesion)
        return errorDeUso(errores, "la orden «" + verbo + "» no admite --precio.", orden);
    const Argumentos a(posicionales.begin() + 1, posicionales.end());
    if (a.size() < orden->minimo || a.size() > orden->maximo)
        return errorDeUso(errores, "número de argumentos equivocado; uso: " + usoDe(*orden), orden);
    return ejecutarOrden(*orden, a, forma, o, salida, errores);
}

}  // namespace

std::optional<double> precioEscrito(std::string_view texto) {
    // Why no grouping: "1.500" would be one and a half to one reader and fifteen hundred to
    // another; with one mark and no grouping it is one and a half everywhere.
    std::string numero(texto);
    bool signo = !numero.empty() && (numero.front() == '-' || numero.front() == '+');
    std::size_t cifras = 0, marcas = 0;
    for (std::size_t i = signo; i < numero.size(); ++i) {
        char& c = numero[i];
        if (c >= '0' && c <= '9') ++cifras;
        else if (c == '.' || c == ',') {
            ++marcas;
            c = '.';
        } else {
            return std::nullopt;
        }
    }
    if (cifras == 0 || marcas > 1) return std::nullopt;
    if (numero.front() == '+') numero.erase(0, 1);
    double valor = 0;
    const auto [fin, error] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    if (error != std::errc() || fin != numero.data() + numero.size()) return std::nullopt;
    return valor;
}

std::string textoAyuda() {
    // The file in use and why that one; a per-user file that is refused, with the reason.
    // Then what a backup takes: the files of that name in its folder, the year files included.
    std::string ruta, copia;
    try {
        const UbicacionIni ubicacion = ubicacionArchivoIni();
        const bool junto = ubicacion.motivo == UbicacionIni::Motivo::juntoAlPrograma;
        ruta = ubicacion.ruta + (junto ? " (junto al programa)" : " (archivo del usuario)");
        if (const auto rechazo = junto ? std::nullopt : rechazoArchivoDelUsuario(ubicacion.ruta))
            ruta += "\n" + *rechazo + ".";
        std::string patron = rutaArchivoAnual(ubicacion.ruta, 1);
        patron.replace(patron.size() - std::string_view("-0001.INI").size(), 5, "*");
        copia = "\nCopia de seguridad: " + patron + " (este archivo y uno por año con las sesiones de los meses cerrados)";
    } catch (const std::exception& e) {
        ruta = std::string("(desconocido: ") + e.what() + ")";
    }
    std::string ordenes;
    for (const Orden& o : ::ordenes()) {
        std::string uso = std::string("  ") + o.nombre + (*o.argumentos ? std::string(" ") + o.argumentos : "");
        // A usage too long for its column has its summary on the next line.
        if (uso.size() >= 25) uso += "\n";
        uso.resize(uso.size() < 25 ? 25 : uso.size() + 25, ' ');
        ordenes += uso + o.resumen + "\n";
    }
    return "Uso: velora [ORDEN [ARGUMENTOS...]]\n"
           "\n"
           "Sin argumentos abre la ventana de Velora. Con una orden, la lleva a cabo sin ventana:\n"
           "\n" +
           ordenes +
           "  help [ORDEN]           esta ayuda, o la de la orden\n"
           "\n"
           "Opciones:\n"
           "  -h, --help             muestra esta ayuda (tras una orden, la de la orden)\n"
           "  -v, --version          muestra la versión\n"
           "  --formato FORMATO      la salida de lista, informe y sesiones: texto (por omisión),\n"
           "                         tsv, csv o json, igual en cualquier configuración regional\n"
           "  --desde, --hasta AAAA-MM-DD\n"
           "                         informe y sesiones de los días de ese periodo (una sesión\n"
           "                         cuenta en el día en que empieza)\n"
           "  --a-las HORA           parar a esa hora: HH:MM[:SS] hoy, o \"AAAA-MM-DD HH:MM[:SS]\"\n"
           "  --con-suspension       parar, eliminar: sumar también el tiempo que el equipo estuvo\n"
           "                         suspendido\n"
           "  --precio PRECIO        anotar: el precio por hora de la sesión\n"
           "\n"
           "El precio es un número con, como mucho, un separador decimal, «.» o «,», sin separador\n"
           "de millares. Un nombre con espacios va entre comillas; uno que empieza por \"-\" va\n"
           "tras \"--\".\n"
           "\n"
           "Estado de salida: 0 hecho (una nota de lo hecho puede ir a la salida de errores); 1\n"
           "rechazado o fallido, sin cambiar nada, con el motivo en la salida de errores; 2 una\n"
           "orden u opción desconocida, una opción dada dos veces, un valor de opción que no se\n"
           "entiende o un número de argumentos equivocado.\n"
           "\n"
           "Archivo de configuración: " +
           ruta + copia + "\n";
}

bool argumentoNoUtf8(int argc, const char* const* argv, std::ostream& errores) {
    for (int i = 1; i < argc; ++i) {
        if (esUtf8Valido(argv[i])) continue;
        errores << "velora: el argumento " << i
                << " no es texto UTF-8 válido (¿un nombre escrito con otra codificación?); no se ha hecho nada.\n";
        return true;
    }
    return false;
}

int ejecutarLineaDeOrdenes(const std::vector<std::string>& argumentos, std::ostream& salida, std::ostream& errores) {
    // What could not be written is a failure, even of a verb that changed nothing: a script
    // must not take a list cut short by a full disk for the whole list. The write's error is
    // the last one seen (a stream that failed once writes no more).
    errno = 0;
    int estado = ejecutar(argumentos, salida, errores);
    salida.flush();
    if (!salida) {
        const int error = errno;
        errores << "velora: error de escritura: "
                << (error ? mensajeErrorES(error, OperacionES::escritura) : "la salida no admite más texto") << '\n';
        estado = 1;
    }
    return estado;
}
