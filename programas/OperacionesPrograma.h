#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Sesiones.h"

// The operations on a program record that the window's buttons and the command line ask for.
// Each takes the program's name once, reads its record once, decides under one exclusive lock of
// the settings file (a second copy's operation waits, then sees the result) and writes all its
// changes in one atomic replace. None of them holds the lock while the user is asked something.
//
// Failures of the settings file pass on as exceptions (EInOutError, EIniFileException,
// EOverflow, EValorGuardado), with nothing written by the failing step; a name that cannot be
// used throws ENombrePrograma.

// A program name that cannot be used: one holding a line break (CR, LF, or the Unicode line
// and paragraph separators), which would end the section's header line in the settings file and
// split the report's first line. Every operation refuses it before it reads or writes anything;
// what() is the message for the error box. A name of blanks alone is no name: the operations
// answer it as the empty name.
class ENombrePrograma : public std::runtime_error {
public:
    ENombrePrograma() : std::runtime_error("El nombre del programa no puede contener saltos de línea.") {}
};

// What a failed add, price change, delete, start or stop left as it was: the sentence that
// follows the failure's message (the window's error box, the command line). Each of them makes
// all its changes in one atomic replace of the settings file, which a failure leaves unmade.
// Whether a failure's message already says that nothing changed (a file refused whole, such as
// one in UTF-16), so that the sentence of what a click left is not added to it twice.
inline bool yaDiceQueNoHaCambiado(std::string_view mensaje) {
    return mensaje.find("No se ha cambiado nada") != std::string_view::npos;
}
inline constexpr char kSinCambiosAnadir[] = "No se ha cambiado nada: el programa no se ha añadido.";
inline constexpr char kSinCambiosPrecio[] = "No se ha cambiado nada: el precio sigue siendo el de antes.";
inline constexpr char kSinCambiosEliminar[] = "No se ha cambiado nada: el programa no se ha eliminado.";
inline constexpr char kSinCambiosIniciar[] = "No se ha cambiado nada: el contador no se ha puesto en marcha.";
inline constexpr char kSinCambiosParar[] = "No se ha cambiado nada: el contador sigue en marcha.";

// A program whose meter runs, and its start as it is shown: the time of day in the time-of-day
// text form (the stored text as it stands when it does not read as a time of day), and the date
// in the regional short form when the start was not today. The start is the UTC instant of
// "Inicio sistema" shown in the present time zone when the record holds one of this start,
// otherwise "Fecha inicio" and "Hora inicio".
struct ProgramaEnMarcha {
    std::string nombre;
    std::string desde;
    std::string fecha;  // empty for a start today (or one of no known date)
    std::optional<std::int64_t> instante = std::nullopt;  // the start in ms since 1970 UTC, when known
    // What a stop now would add, as the command line's stop counts it (Medidor.h): the time
    // since the start less the sleep it leaves out, in seconds; std::nullopt when it would add
    // nothing or the record cannot tell (and for a start just made).
    std::optional<double> segundos = std::nullopt;
    double suspendido = 0;  // the sleep left out of `segundos` (a minute or more), in seconds
};

// The start of a running program after "desde": "las 9:05:00" today, "el 12/12/26 a las
// 17:00:00" on another day.
std::string desdeEnTexto(const ProgramaEnMarcha& programa);

// The running program's time as a stop now would add it: "2 h 5 min", "2 h 5 min sin contar
// 7 h 40 min de suspensión"; empty when not known.
std::string tiempoEnMarchaEnTexto(const ProgramaEnMarcha& programa);

// Sleep shorter than this, in seconds, is not told apart from time awake.
inline constexpr double kSuspensionContada = 60;

// The report's figures: the price per hour, the total in minutes and the amount to bill.
struct ValoresInforme {
    double precioHora = 0;
    double minutos = 0;
    long double importe = 0;
};

// What to show after an operation.
struct Respuesta {
    std::string mensaje;               // why nothing was done, for the message box; empty for none
    std::string nota;                  // what the user should know of what was done; empty for none
    std::string cuenta;                // how a stop of a start without its boot's mark counted, for
                                       // the command line; empty for any other stop
    bool enfocarPrograma = false;      // the input focus goes to the program name's box
    bool refrescarLista = false;       // the list of programs is filled again
    bool anadido = false;              // an add created the record (or made a deleted one live)
    std::vector<std::string> informe;  // the report's lines, without line ends
    std::optional<double> minutosSumados;  // what a stop added to the total, when it stopped
    std::optional<ProgramaEnMarcha> iniciado;  // the program a start started, and since when
    bool pedirHoraParada = false;  // the user chose to stop the meter at another time: ask it
    std::optional<ValoresInforme> valores;     // the report's figures, as numbers
    // The plain report bills every minute at today's price: when the program's sessions carry
    // other prices, their own amount (the sum of each one's, as the history gives it); none once
    // year files hold sessions (SesionesAnuales.h), which the plain report does not read.
    std::optional<double> importeSesiones;
    // A stop: the seconds the system slept since the start (a minute or more), and whether the
    // stop left them out.
    std::optional<double> suspendido;
    bool suspensionDescontada = false;
};

// Asks the user for a price per hour: the prompt and the preset answer; returns the answer,
// or the preset unchanged when the user cancels.
using PreguntaPrecio = std::function<std::string(const std::string& indicacion, const std::string& predeterminado)>;

// Adds the program: "Activo" = "N", "Fecha inicio" = today and the price answered (20 offered;
// an empty answer is 0, one that is not a number is 0 with a message). An existing program is
// answered "El programa ya existe en la lista.". The list is refreshed either way.
Respuesta anadirPrograma(const std::string& nombre, const PreguntaPrecio& preguntar);

// Stores a new price for an existing program, offering the stored one. An answer that is not a
// number stores nothing, with a message.
Respuesta cambiarPrecio(const std::string& nombre, const PreguntaPrecio& preguntar);

// Asks the user a yes-or-no question; true for yes.
using Confirmacion = std::function<bool(const std::string& pregunta)>;

// Whether a stop adds the time the system slept during the span (pararPrograma below).
enum class Suspension { sumar, noSumar };

// What the user answers when the system slept a minute or more while the meter ran.
enum class AnteSuspension { noSumar, sumar, cancelar };
using PreguntaSuspension = std::function<AnteSuspension(const std::string& pregunta)>;

// Marks the program deleted: "Activo" emptied, every other key kept. A program whose meter runs
// is first stopped as pararPrograma stops it, in the same replace, once `confirmar` says yes to
// the question that names its start (no: nothing is written); the note then says what the stop
// added. The sleep during its span is then asked about as a stop asks it (`preguntarSuspension`,
// a minute or more: "Cancelar" writes nothing); without the question, `fija` says whether it is
// added, and the answer says what was left out (suspendido, suspensionDescontada).
Respuesta eliminarPrograma(const std::string& nombre, const Confirmacion& confirmar,
                           const PreguntaSuspension& preguntarSuspension = {},
                           Suspension fija = Suspension::noSumar);

// Starts the meter of a stopped program; names the start of a running one.
Respuesta iniciarPrograma(const std::string& nombre);

// What the user answers to a stop of more than kParadaLarga seconds.
enum class ParadaLarga { sumarTodo, otraHora, cancelar };
using PreguntaParadaLarga = std::function<ParadaLarga(const std::string& pregunta)>;
inline constexpr double kParadaLarga = 12 * 3600;

// Records the span as a session (Sesiones.h), in the same replace.
// With `preguntar`, a stop that would add more than 12 hours asks first ("Cancelar" writes
// nothing; "Parar a otra hora…" writes nothing and answers pedirHoraParada).
// Stops the meter and adds the time since its start to "Minutos" (see Medidor.h); the note
// says how it counted when the start came from another boot. A program that is not running is
// answered and nothing is written: one never added or deleted, one stopped (with its stored
// stop time) and one never started. A stored "Minutos" or "Inicio temporizador" that is not a
// number, or a running record without "Inicio temporizador", throws EValorGuardado, with nothing
// written.
// With Suspension::noSumar, the time the system slept during the span (on the start's boot,
// known from the start's sleepless clock reading) is left out: the session keeps its span and
// records the time awake, and the answer says how much was left out (suspendido,
// suspensionDescontada). Sleep of under a minute is not told apart.
Respuesta pararPrograma(const std::string& nombre, const PreguntaParadaLarga& preguntar = {},
                        Suspension suspension = Suspension::sumar);

// The questions a stop from the window asks.
struct PreguntasParada {
    PreguntaSuspension suspension;
    PreguntaParadaLarga larga;
};

// The stop as above, asking first about the sleep during the span (a minute or more, known on
// the start's boot): "Cancelar" writes nothing, "No sumarlo" leaves it out as Suspension::noSumar
// does, "Sumarlo" adds it. The 12-hour question then weighs what is to be added: after "No
// sumarlo" the time awake (and says so), never after "Sumarlo", whose question showed the start
// and what the whole span holds. Each answer holds for the start it was asked about alone: a
// start that another copy stopped or restarted meanwhile is asked about anew.
Respuesta pararPrograma(const std::string& nombre, const PreguntasParada& preguntas);

// Stops the meter as of `instante` (ms since 1970 UTC), counting from the start's instant
// ("Inicio sistema", else "Fecha inicio" and "Hora inicio" as local time), and records the
// session. An instant not after the start, or after now, a span that shares time with one of
// the program's sessions (Solapes.h), or a start that cannot be told, is answered and nothing
// is written. When the system slept since the start (suspendido), the span to the time given is
// added whole, and the note says so.
Respuesta pararProgramaA(const std::string& nombre, std::int64_t instante);

// The instant at which the running program's meter started, as pararProgramaA takes it;
// std::nullopt when it is not running or the record cannot tell.
std::optional<std::int64_t> inicioDelContador(const std::string& nombre);

// Adds a session of work done away from the computer, at `precio` per hour (the program's
// present price when not given), and its minutes to "Minutos", in one replace. An end not after
// the start, or after now, a price below 0, a span that shares time with one of the program's
// sessions or with its running meter (Solapes.h), and a program that does not exist are
// answered, and nothing is written.
Respuesta anadirSesion(const std::string& nombre, std::int64_t inicio, std::int64_t fin,
                       std::optional<double> precio = std::nullopt);

// Removes the session of key `clave` and takes its minutes off "Minutos", in one replace. A
// session no longer in the file is answered, and nothing is written.
Respuesta quitarSesion(const std::string& nombre, std::int64_t clave);

// The same for the one session of the program whose start falls in the same second as `inicio`
// (ms since 1970 UTC), as the listings show starts; none, or more than one, is answered, and
// nothing is written.
Respuesta quitarSesionQueEmpieza(const std::string& nombre, std::int64_t inicio);

// A program's history: its sessions, its total, and what the total holds beyond them (minutes
// from before the history, "sin desglose").
struct HistorialPrograma {
    std::string programa;
    bool eliminado = false;
    bool legible = true;       // "Minutos" and "Precio Hora" read as numbers
    double minutos = 0;
    double precioHora = 0;
    double sinDesglose = 0;
    std::vector<Sesion> sesiones;
    std::vector<SesionDanada> danadas;  // session lines that do not read, in file order
};

// Every program's history (the first section of each name), in the file's order: one read of
// the whole file, and of the year files that `alcance` reaches (SesionesAnuales.h; all of them
// for a period open at both ends), each program's sessions there after its own. A program that
// only year files name comes last, deleted, its total the sum of its sessions. `sinDesglose`
// counts the sessions read: it is the minutes from before the history only when every year file
// was read. A "Minutos" or "Precio Hora" that is not a number, or lies beyond a double's range,
// makes that program's history not `legible`, and nothing more. Throws EInOutError when the file
// or a year file that the period needs cannot be read, naming it.
std::vector<HistorialPrograma> leerHistorial(const Periodo& alcance = {});

// The same histories handed to `visitar` one after the other: a listing of a file of millions of
// sections holds one at a time (the year files' sessions are read first). Throws as leerHistorial.
// With SesionesDeSeccion::Danadas::laPrimera, each program's `danadas` holds its first damaged
// line alone.
void recorrerHistorial(const std::function<void(HistorialPrograma&&)>& visitar, const Periodo& alcance = {},
                       SesionesDeSeccion::Danadas danadas = SesionesDeSeccion::Danadas::todas);

// The report's four lines: the name, the price per hour, the hours (or the minutes, below one
// hour) and the amount. Reads only. A stored "Precio Hora" or "Minutos" that is not a number
// throws EValorGuardado.
Respuesta informePrograma(const std::string& nombre);

// The report of the program's sessions that started in `periodo`, each billed at its own
// price: the same four lines, "Precio Hora" naming the one price of those sessions (the
// program's present price when there are none, "varios" when they differ). Answers and throws
// as informePrograma.
Respuesta informePrograma(const std::string& nombre, const Periodo& periodo);

// The programs whose meter runs ("Activo" = "S"), in the settings file's order, each with the
// time a stop now would add: one read of the whole file. Throws EInOutError when it cannot be
// read.
std::vector<ProgramaEnMarcha> programasEnMarcha();

// The program list's names (leerListaProgramas) handed to `anadir`, and the running programs as
// programasEnMarcha gives them, from the same single read of the file. Throws as
// leerListaProgramas, the names of the whole lines read before a failure handed over first.
std::vector<ProgramaEnMarcha> leerListaYEnMarcha(const std::function<void(const std::string&)>& anadir);

// A program of the list and the state of its record.
enum class EstadoPrograma : std::uint8_t { parado, enMarcha, eliminado };
struct ProgramaListado {
    std::string nombre;
    EstadoPrograma estado = EstadoPrograma::eliminado;
    std::optional<ProgramaEnMarcha> enMarcha;  // for a running one
};

// The program list's names, each once (a later header of the same name is no record), in the
// settings file's order, with the state of each: running ("Activo" = "S", with its start as
// programasEnMarcha gives it), deleted ("Activo" empty or missing), stopped (any other). One
// read of the whole file; throws as leerListaProgramas.
std::vector<ProgramaListado> listarProgramasConEstado();
// The same programs handed to `visitar` one after the other, in that order, none kept.
void listarProgramasConEstado(const std::function<void(const ProgramaListado&)>& visitar);

// Whether the program's "Activo" reads as the empty text: never added, or deleted. Reads only.
bool programaEliminado(const std::string& nombre);

// The message for a price answer that is not a number, and for one below 0.
inline constexpr char kPrecioNoValido[] =
    "El precio introducido no es un número correcto. Pulse \"Precio\" para volver a intentarlo.";
inline constexpr char kPrecioNegativo[] =
    "El precio por hora no puede ser negativo. Pulse \"Precio\" para volver a intentarlo.";

// Idle at the desk: the desktop had no keyboard or mouse input from `desde` until `hasta` (ms
// since 1970 UTC), while meters may have run.
struct ProgramaInactivo {
    std::string nombre;
    std::string inicio;  // what tells the start that was asked about from a later one
};
struct PreguntaInactividad {
    std::string texto;
    std::vector<ProgramaInactivo> programas;
    std::int64_t desde = 0;
};

// The question for the programs whose meter has run since before `desde`, all of them in one
// question: "No ha habido actividad desde las 12:05 (45 min) con «X» en marcha." ("desde el
// <date> a las <time>" for another day; "con «X», «Y» y «Z» en marcha"; a span of a minute or
// more to the minute). std::nullopt when no meter ran then. One read of the settings file;
// throws EInOutError when it cannot be read.
std::optional<PreguntaInactividad> preguntaInactividad(std::int64_t desde, std::int64_t hasta);

// What the user answers to it.
enum class TiempoInactivo { quitarYSeguir, quitarYParar, contarlo };

// Applies the answer to each program of the question, each in one locked replace, and answers
// for each (none for contarlo, which writes nothing): quitarYParar stops the meter as of
// `desde`, as pararProgramaA does; quitarYSeguir does the same and starts the meter again now
// (iniciado), so that the session ends where the idle time began. A meter stopped or started
// again since the question, or a stop that pararProgramaA would refuse, is answered in its
// message and left as it is. Throws as pararProgramaA, the programs before the failure changed.
std::vector<Respuesta> responderInactividad(const PreguntaInactividad& pregunta, TiempoInactivo eleccion);
