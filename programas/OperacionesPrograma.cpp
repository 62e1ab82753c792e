#include "OperacionesPrograma.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "ArchivoIni.h"
#include "ArchivosAnuales.h"
#include "Errores.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "ListaProgramas.h"
#include "Medidor.h"
#include "NombresSinCaja.h"
#include "Regional.h"
#include "RegistroPrograma.h"
#include "Reloj.h"
#include "Sesiones.h"
#include "SesionesAnuales.h"
#include "Solapes.h"
#include "UbicacionIni.h"

namespace {

// What a session added to "Minutos": the difference of the stored totals, each of 15 significant
// digits, taken to 15 significant digits too. The plain difference carries the binary remainder
// of both (9.999999999999998 for 10 minutes), which could cost the session a cent at its rounding.
double minutosAnadidos(double total, double previos) {
    const double diferencia = total - previos;
    char texto[40];
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, diferencia, std::chars_format::general, 15);
    double minutos = diferencia;
    if (error == std::errc()) std::from_chars(texto, fin, minutos);
    return minutos;
}

using namespace claves;

constexpr char kSeleccionar[] = "Debe seleccionar un programa.";
constexpr char kNoExisteAnadir[] = "El programa no existe, añádalo primero.";
constexpr char kNoExisteOEliminado[] = "El programa no existe o ya ha sido eliminado.";
constexpr char kNoExisteOHaSidoEliminado[] = "El programa no existe o ha sido eliminado.";
constexpr char kYaExiste[] = "El programa ya existe en la lista.";

// Refuses a name holding a line break (in UTF-8: CR, LF, U+2028, U+2029); answers whether the
// name holds anything but blanks. A name of blanks alone would be stored as the section "[]"
// (the store drops the blanks around a name), which the list does not show.
bool nombreUtil(const std::string& nombre) {
    if (nombre.find_first_of("\r\n") != std::string::npos || nombre.find("\u2028") != std::string::npos ||
        nombre.find("\u2029") != std::string::npos)
        throw ENombrePrograma();
    return !QString::fromUtf8(nombre.data(), static_cast<qsizetype>(nombre.size())).trimmed().isEmpty();
}

// The time of day of the record's "Hora inicio" (the stored text as it stands when it does not
// read as a time of day).
std::string horaInicioGuardada(const RegistroPrograma& registro) {
    const double leida = registro.hora(kHoraInicio, -1);
    return leida >= 0 ? horaATexto(leida) : registro.texto(kHoraInicio);
}

// "Inicio sistema" when it belongs to the stored start (see calcularParada).
std::optional<InicioSistema> inicioSistemaDeEsteInicio(const RegistroPrograma& registro) {
    const std::optional<InicioSistema> inicio = textoAInicioSistema(registro.texto(kInicioSistema));
    try {
        if (inicio && ticksDe(inicio->milisegundos) == registro.real(kInicioTemporizador, -1)) return inicio;
    } catch (const std::exception&) {  // a start reading beyond a double's range is no reading of it
    }
    return std::nullopt;
}

// The running program's start as it is shown (ProgramaEnMarcha).
ProgramaEnMarcha inicioMostrado(const RegistroPrograma& registro) {
    ProgramaEnMarcha p{registro.nombre(), {}, {}, {}};
    const double hoy = std::trunc(ahoraFechaHora());
    if (const auto inicio = inicioSistemaDeEsteInicio(registro)) {
        p.instante = inicio->instante;
        if (const std::optional<double> local = fechaHoraLocalDeInstante(inicio->instante)) {
            try {
                p.desde = horaATexto(*local);
                if (std::trunc(*local) != hoy) p.fecha = fechaATexto(*local);
                return p;
            } catch (const std::exception&) {  // beyond the calendar: named by the record instead
            }
        }
    }
    p.instante.reset();
    p.desde = horaInicioGuardada(registro);
    const std::string fecha = registro.texto(kFechaInicio);
    try {
        if (!fecha.empty() && fecha != fechaATexto(hoy)) p.fecha = fecha;
    } catch (const std::exception&) {
        p.fecha = fecha;
    }
    return p;
}

Respuesta mensaje(std::string texto, bool enfocar = false) {
    Respuesta r;
    r.mensaje = std::move(texto);
    r.enfocarPrograma = enfocar;
    return r;
}

// The program's sessions that may share time with the span from `desde` to `hasta`: its own in
// the settings file and those of the year files that the span reaches (SesionesAnuales.h).
std::vector<Sesion> sesionesConAnuales(const RegistroPrograma& registro, std::int64_t desde, std::int64_t hasta) {
    const std::string ruta = rutaArchivoIni();
    std::vector<ClaveIni> claves = registro.claves();
    anadirSesionesAnuales(claves, leerSesionesAnualesDe(ruta, aniosDelTramo(ruta, desde, hasta), registro.nombre()));
    return sesionesDe(registro.nombre(), claves);
}

// One read-decide-write of the program's record under the settings file's lock: `decidir` gets
// the record as it stands and answers the changes (none: nothing is written). A decision on the
// record's state alone gets it without its sessions (kSinSesiones).
enum class LecturaRegistro { conSesiones, sinSesiones };
constexpr LecturaRegistro kSinSesiones = LecturaRegistro::sinSesiones;
void modificar(const std::string& nombre, LecturaRegistro lectura,
               const std::function<std::vector<CambioIni>(const RegistroPrograma&)>& decidir) {
    modificarSeccionArchivoIni(
        rutaArchivoIni(), nombre,
        [&](std::optional<std::vector<ClaveIni>> claves) { return decidir(RegistroPrograma(nombre, std::move(claves))); },
        RegistroPrograma::filtroDeClaves(lectura == LecturaRegistro::conSesiones), trasladoDeMesesCerrados);
}
void modificar(const std::string& nombre, const std::function<std::vector<CambioIni>(const RegistroPrograma&)>& decidir) {
    modificar(nombre, LecturaRegistro::conSesiones, decidir);
}

// The price that the user answered: 0 for an empty answer; std::nullopt for a text that is not
// a number in the regional form (any failure of the conversion, overflow included).
std::optional<double> precioDeRespuesta(const std::string& respuesta) {
    if (respuesta.empty()) return 0.0;
    try {
        return textoAReal(respuesta);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The start that a stop counted from, for its message: "el <date> a las <time>".
std::string inicioEnTexto(std::optional<double> fechaHora) {
    if (fechaHora) {
        try {
            return "el " + fechaATexto(*fechaHora) + " a las " + horaATexto(*fechaHora);
        } catch (const std::exception&) {  // an instant beyond the calendar: named by the record instead
        }
    }
    return {};
}

// The start as the record names it in local date and time, "el 3/15/23 a las 10:00:00 am",
// as far as the record holds them.
std::string inicioGuardadoEnTexto(const RegistroPrograma& r) {
    const std::string fecha = r.texto(kFechaInicio), hora = r.texto(kHoraInicio);
    std::string texto;
    if (!fecha.empty()) texto += "el " + fecha;
    if (!hora.empty()) texto += (texto.empty() ? "a las " : " a las ") + hora;
    return texto.empty() ? "sin fecha ni hora guardadas" : texto;
}

std::string mensajeParada(const Parada& parada, const LecturasParada& l, const RegistroPrograma& r) {
    const auto deOtroArranque = [&] {
        std::string inicio = inicioEnTexto(l.inicio ? fechaHoraLocalDeInstante(l.inicio->instante) : std::nullopt);
        if (inicio.empty()) inicio = inicioGuardadoEnTexto(r);
        return "El contador se inició en otra sesión del sistema (antes de reiniciarlo, o en otro equipo), " + inicio;
    };
    switch (parada.caso) {
    case CasoParada::mismoArranque: return {};
    case CasoParada::sinMarca: {
        // Said, so that the user knows why a stop across a restart may have added too little.
        const bool guardado = !r.texto(kFechaInicio).empty() || !r.texto(kHoraInicio).empty();
        return "El inicio" + (guardado ? " (" + inicioGuardadoEnTexto(r) + ")" : std::string()) +
               " no guarda en qué sesión del sistema se hizo, como los de las versiones anteriores: se han sumado " +
               duracionEnTexto(parada.segundos) + " según el contador de milisegundos del sistema.";
    }
    case CasoParada::otroArranque:
        return deOtroArranque() + ". Se han sumado " + duracionEnTexto(parada.segundos) + " según el reloj.";
    case CasoParada::otroArranqueSinTiempo:
        return deOtroArranque() + ", pero esa hora es posterior a la actual. No se ha sumado tiempo.";
    case CasoParada::negativo:
        return "La lectura del contador de milisegundos del sistema (" + realATexto(ticksDe(l.milisegundos)) +
               ") es menor que la guardada al iniciar (" + realATexto(l.inicioTicks) + ", " +
               inicioGuardadoEnTexto(r) +
               "): el contador se inició antes de reiniciar el sistema, en otro equipo, o ha dado la vuelta. No se "
               "ha sumado tiempo; revise el total de minutos del programa.";
    }
    return {};
}

// A deleted program keeps its total and its sessions, and adding its name again brings them
// back: the note says what came back, "Se ha recuperado «Gamma», que estaba eliminado, con
// 4 h 22 min y 2 sesiones anteriores."; empty when the record holds neither.
std::string notaDeRecuperado(const RegistroPrograma& registro) {
    double minutos = 0;
    try {
        minutos = registro.real(kMinutos, 0);
    } catch (const std::exception&) {  // a total beyond a double's range: the add need not read it
    }
    const std::size_t sesiones = sesionesDe(registro.nombre(), registro.claves()).size();
    if (!(minutos > 0) && sesiones == 0) return {};
    std::string nota = "Se ha recuperado «" + registro.nombre() + "», que estaba eliminado, con " +
                       duracionEnTexto(minutos * 60);
    if (sesiones == 1) nota += " y 1 sesión anterior.";
    else if (sesiones > 1) nota += " y " + std::to_string(sesiones) + " sesiones anteriores.";
    else nota += " anteriores.";
    return nota;
}

}  // namespace

Respuesta anadirPrograma(const std::string& nombre, const PreguntaPrecio& preguntar) {
    if (!nombreUtil(nombre)) return mensaje("Debe introducir un nombre para el programa.", true);
    Respuesta r;
    r.refrescarLista = true;
    const auto yaExiste = [&r] {
        r.mensaje = kYaExiste;
        r.enfocarPrograma = true;
        r.anadido = false;
    };
    if (!RegistroPrograma::leer(nombre, false).ausente()) {
        yaExiste();
        return r;
    }
    // The price is asked before anything is written, so that the record comes into being whole,
    // in one replace, and no lock is held while the user answers.
    std::optional<double> precio = precioDeRespuesta(preguntar("Introduce el precio hora para el nuevo programa:", "20"));
    if (!precio) r.mensaje = kPrecioNoValido;
    // A negative price would bill the client's money back: taken as an answer that is no price.
    if (precio && *precio < 0) {
        r.mensaje = kPrecioNegativo;
        precio.reset();
    }
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        if (!registro.ausente()) {  // added meanwhile by another copy
            yaExiste();
            return {};
        }
        r.nota = notaDeRecuperado(registro);
        r.anadido = true;
        return {{kActivo, "N"}, {kFechaInicio, fechaATexto(std::trunc(ahoraFechaHora()))},
                {kPrecioHora, realATexto(precio.value_or(0))}};
    });
    return r;
}

Respuesta cambiarPrecio(const std::string& nombre, const PreguntaPrecio& preguntar) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    const RegistroPrograma registro = RegistroPrograma::leer(nombre, false);
    if (registro.ausente()) return mensaje(kNoExisteOEliminado);
    const std::string actual = realATexto(registro.real(kPrecioHora, 0));
    const std::optional<double> precio = precioDeRespuesta(preguntar("Introduce el precio hora para el programa:", actual));
    if (!precio) return mensaje(kPrecioNoValido);
    if (*precio < 0) return mensaje(kPrecioNegativo);
    Respuesta r;
    modificar(nombre, kSinSesiones, [&](const RegistroPrograma& ahora) -> std::vector<CambioIni> {
        if (ahora.ausente()) {  // deleted meanwhile by another copy
            r = mensaje(kNoExisteOEliminado);
            return {};
        }
        return {{kPrecioHora, realATexto(*precio)}};
    });
    return r;
}

namespace {

// The instant, in the present time zone, as "el <date> a las <time>".
std::string instanteEnTexto(std::int64_t instante) {
    const std::string texto = inicioEnTexto(fechaHoraLocalDeInstante(instante));
    return texto.empty() ? std::to_string(instante) : texto;
}

// The instant at which the record's meter started: "Inicio sistema"'s when it is this start's,
// else "Fecha inicio" and "Hora inicio" as a local date and time; std::nullopt when neither
// reads.
std::optional<std::int64_t> instanteDeInicio(const RegistroPrograma& registro) {
    if (const auto inicio = inicioSistemaDeEsteInicio(registro)) return inicio->instante;
    try {
        const double fecha = textoAFecha(registro.texto(kFechaInicio), std::trunc(ahoraFechaHora()));
        const double hora = textoAHora(registro.texto(kHoraInicio));
        return instanteDeFechaHoraLocal(fecha + hora);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A stop as it would count now, or at `finPedido` (ms since 1970 UTC).
struct CuentaParada {
    Parada parada;
    LecturasParada lecturas;
    std::int64_t inicio = 0, fin = 0;  // the session's span, in UTC
    std::uint64_t msFin = 0;           // the boot clock for "Fin temporizador"
};

// The running record's stop, counted now or at `finPedido`. Throws EValorGuardado for a stored
// number that is not one, or a record without its start reading; a time before the start or
// after now is answered in `r`, with std::nullopt.
std::optional<CuentaParada> contarParada(const RegistroPrograma& registro, std::optional<std::int64_t> finPedido,
                                         Respuesta& r) {
    if (registro.texto(kInicioTemporizador).empty())
        throw EValorGuardado("El programa «" + registro.nombre() + "» está en marcha pero no guarda «" +
                             kInicioTemporizador + "», la lectura del contador al iniciarlo, y no se sabe cuánto "
                             "tiempo sumar. No se ha cambiado nada: corrija el registro en el archivo de configuración");
    CuentaParada c;
    LecturasParada& l = c.lecturas;
    l.inicioTicks = registro.realEstricto(kInicioTemporizador, 0);
    l.inicio = textoAInicioSistema(registro.texto(kInicioSistema));
    l.milisegundos = milisegundosDesdeArranque();
    l.monotonos = milisegundosMonotonos();
    l.arranque = identidadArranque();
    l.instante = instanteUtc();
    if (finPedido) {
        const std::optional<std::int64_t> inicio = instanteDeInicio(registro);
        if (!inicio) {
            r = mensaje("No se sabe cuándo se inició el contador de «" + registro.nombre() +
                        "»: su registro no guarda una fecha y una hora de inicio legibles. No se ha cambiado nada.");
            return std::nullopt;
        }
        if (*finPedido < *inicio) {
            r = mensaje("La hora de parada (" + instanteEnTexto(*finPedido) + ") es anterior al inicio del contador (" +
                        instanteEnTexto(*inicio) + "). No se ha cambiado nada.");
            return std::nullopt;
        }
        if (*finPedido == *inicio) {
            r = mensaje("La hora de parada (" + instanteEnTexto(*finPedido) +
                        ") es la del inicio del contador: no habría tiempo que sumar. No se ha cambiado nada.");
            return std::nullopt;
        }
        if (*finPedido > l.instante) {
            r = mensaje("La hora de parada (" + instanteEnTexto(*finPedido) +
                        ") todavía no ha llegado. No se ha cambiado nada.");
            return std::nullopt;
        }
        if (const auto solape = solapeDe(*inicio, *finPedido, sesionesConAnuales(registro, *inicio, *finPedido))) {
            r = mensaje(*solape + " No se ha cambiado nada.");
            return std::nullopt;
        }
        c.inicio = *inicio;
        c.fin = *finPedido;
        c.parada = {CasoParada::mismoArranque, static_cast<double>(c.fin - c.inicio) / 1000};
        const auto propio = inicioSistemaDeEsteInicio(registro);
        c.msFin = propio && l.arranque == propio->arranque ? propio->milisegundos + static_cast<std::uint64_t>(c.fin - c.inicio)
                                                           : l.milisegundos;
        return c;
    }
    c.parada = calcularParada(l);
    c.msFin = l.milisegundos;
    const auto ms = static_cast<std::int64_t>(std::llround(c.parada.segundos * 1000));
    switch (c.parada.caso) {
    case CasoParada::mismoArranque:
        c.inicio = l.inicio->instante;
        c.fin = c.inicio + ms;
        break;
    case CasoParada::otroArranque:
        c.inicio = l.inicio->instante;
        c.fin = l.instante;
        break;
    case CasoParada::sinMarca:
        // A start that does not say which boot it was taken in (an older version's): the ticks
        // count the time, and the session starts when the record says the meter started, as
        // long as that is not after the stop.
        c.fin = l.instante;
        c.inicio = c.fin - ms;
        if (const std::optional<std::int64_t> guardado = instanteDeInicio(registro); guardado && *guardado <= c.fin)
            c.inicio = *guardado;
        break;
    default:
        c.fin = l.instante;
        c.inicio = c.fin - ms;
        break;
    }
    // A wall clock set back during the span would put the end before the start: the end is
    // then the start plus the time counted, so that the session reads as one.
    if (c.fin < c.inicio) c.fin = c.inicio + std::max<std::int64_t>(ms, 0);
    return c;
}

// The changes that stop the running (or irregular) program's meter, now or at `finPedido`, and
// record the span as a session; with what the stop added and its note in `r`. Nothing when the
// program is not running, or the time asked is refused, with the answer in `r`.
std::vector<CambioIni> cambiosDeParada(const RegistroPrograma& registro, Respuesta& r,
                                       std::optional<std::int64_t> finPedido = std::nullopt,
                                       Suspension suspension = Suspension::sumar) {
    const std::string activo = registro.texto(kActivo);
    if (activo.empty()) {
        r = mensaje(kNoExisteOHaSidoEliminado);
        return {};
    }
    if (activo == "N") {
        // A stop time that the record does not hold is not made up: the program was added and
        // never started, or its stop was not recorded.
        const double leida = registro.hora(kHoraFin, -1);
        const std::string fin = leida >= 0 ? horaATexto(leida) : registro.texto(kHoraFin);
        r = mensaje(fin.empty() ? std::string("El programa no está en marcha.") : "El programa ya ha sido parado a las " + fin);
        return {};
    }
    const double previos = registro.realEstricto(kMinutos, 0);
    const double precio = registro.realEstricto(kPrecioHora, 0);
    std::optional<CuentaParada> cuenta = contarParada(registro, finPedido, r);
    if (!cuenta) return {};
    // The time the system slept since the start, on the start's boot: a stop now leaves it out
    // when asked to (the span stays the session's, its minutes are the time awake); a stop at a
    // given time counts to that time, and the answer says that sleep lay before now.
    const double suspendido = calcularParada(cuenta->lecturas).suspendido;
    if (suspendido >= kSuspensionContada) {
        r.suspendido = suspendido;
        if (!finPedido && suspension == Suspension::noSumar) {
            cuenta->parada.segundos -= suspendido;
            r.suspensionDescontada = true;
        }
    }
    // How a start that does not tell its boot was counted is said where a stop may say it
    // without a box (the command line's standard error); the window stops it silently.
    (cuenta->parada.caso == CasoParada::sinMarca ? r.cuenta : r.nota) =
        mensajeParada(cuenta->parada, cuenta->lecturas, registro);
    // The total as it is stored (15 digits), so that the session holds exactly what it gained.
    const std::string total = realATexto(nuevoTotal(previos, cuenta->parada.segundos));
    Sesion sesion;
    sesion.inicio = cuenta->inicio;
    sesion.fin = cuenta->fin;
    sesion.desfaseInicio = desfaseUtcEn(sesion.inicio);
    sesion.desfaseFin = desfaseUtcEn(sesion.fin);
    sesion.minutos = minutosAnadidos(textoARealGuardado(total), previos);
    sesion.precioHora = precio;
    r.minutosSumados = sesion.minutos;
    const std::optional<double> finLocal =
        finPedido ? fechaHoraLocalDeInstante(*finPedido) : std::optional<double>(ahoraFechaHora());
    std::vector<CambioIni> cambios{{kFinTemporizador, realATexto(ticksDe(cuenta->msFin))},
                                   {kHoraFin, horaATexto(finLocal.value_or(ahoraFechaHora()))},
                                   {kMinutos, total}};
    // A stop that adds nothing (a start from another boot that lies ahead, a tick reading below
    // the start's) records no session: there is no span worked to show or to bill.
    if (sesion.minutos > 0)
        cambios.push_back({claveSesion(claveLibre(sesion.inicio, registro.claves())), sesionATexto(sesion)});
    cambios.push_back({kActivo, "N"});
    return cambios;
}

// What tells one start of a meter from another: a question asked about one start answers for
// that start alone.
std::string identidadDelInicio(const RegistroPrograma& registro) {
    return registro.texto(kActivo) + '\n' + registro.texto(kInicioTemporizador) + '\n' + registro.texto(kInicioSistema);
}

// The question asked before a running program is deleted.
std::string preguntaEliminarEnMarcha(const RegistroPrograma& registro) {
    const ProgramaEnMarcha inicio = inicioMostrado(registro);
    std::string desde;
    std::string fecha = inicio.fecha;
    if (fecha.empty() && (!registro.texto(kFechaInicio).empty() || inicioSistemaDeEsteInicio(registro)))
        fecha = fechaATexto(std::trunc(ahoraFechaHora()));  // started today
    if (!fecha.empty()) desde += " el " + fecha;
    if (!inicio.desde.empty()) desde += " a las " + inicio.desde;
    return "El contador de «" + registro.nombre() + "» está en marcha" + (desde.empty() ? "" : " desde" + desde) +
           ". ¿Pararlo, sumar su tiempo y eliminar el programa?";
}

// The running program's start, as the stop's questions name it: " (desde el 12/12/26 a las
// 17:00:00)".
std::string desdeCuando(const RegistroPrograma& registro) {
    const ProgramaEnMarcha desde = inicioMostrado(registro);
    return " (desde el " + (desde.fecha.empty() ? fechaATexto(std::trunc(ahoraFechaHora())) : desde.fecha) + " a las " +
           desde.desde + ")";
}

// The question asked when the system slept `suspendido` seconds while the meter ran.
std::string preguntaSuspension(const RegistroPrograma& registro, double suspendido) {
    return "El equipo estuvo suspendido " + duracionEnTexto(suspendido) + " mientras «" + registro.nombre() +
           "» estaba en marcha" + desdeCuando(registro) + ". ¿Qué hacer con ese tiempo?";
}

// The changes that start the meter now, with the start in `r.iniciado`.
std::vector<CambioIni> cambiosDeInicio(const std::string& nombre, Respuesta& r) {
    // One reading of each clock: the date and the time of day cannot straddle midnight, and the
    // tick reading is the boot clock's own.
    const double ahora = ahoraFechaHora();
    const std::uint64_t milisegundos = milisegundosDesdeArranque();
    const std::uint64_t monotonos = milisegundosMonotonos();
    const std::optional<std::string> arranque = identidadArranque();
    const std::int64_t instante = instanteUtc();
    r.iniciado = ProgramaEnMarcha{nombre, horaATexto(ahora), {}, instante};
    return {{kActivo, "S"},
            {kFechaInicio, fechaATexto(std::trunc(ahora))},
            {kHoraInicio, horaATexto(ahora)},
            {kInicioTemporizador, realATexto(ticksDe(milisegundos))},
            // Without a boot identity the key is emptied, so that no older start's is taken for
            // this one.
            {kInicioSistema,
             arranque ? inicioSistemaATexto({*arranque, milisegundos, instante, monotonos}) : std::string()}};
}

}  // namespace

Respuesta eliminarPrograma(const std::string& nombre, const Confirmacion& confirmar,
                           const PreguntaSuspension& preguntarSuspension, Suspension fija) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar);
    // A running program's delete is asked about with no lock held, then tried again, and goes
    // ahead only on the start that was asked about (another copy may start, stop or delete it
    // meanwhile); so is the sleep during its span. A stopped program's delete is the one access.
    std::optional<std::string> confirmado;
    std::optional<std::pair<std::string, Suspension>> suspension;  // the start whose sleep was answered
    for (;;) {
        Respuesta r;
        enum class Pregunta { ninguna, eliminar, suspension } pregunta = Pregunta::ninguna;
        std::string inicio, texto;
        modificar(nombre, kSinSesiones, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
            r = {};
            pregunta = Pregunta::ninguna;
            if (registro.ausente()) {
                r = mensaje(kNoExisteOEliminado);
                return {};
            }
            if (registro.texto(kActivo) == "N") return {{kActivo, ""}};
            inicio = identidadDelInicio(registro);
            if (confirmado != inicio) {
                pregunta = Pregunta::eliminar;
                texto = preguntaEliminarEnMarcha(registro);
                return {};
            }
            const bool respondida = suspension && suspension->first == inicio;
            const Suspension s =
                !preguntarSuspension ? fija : respondida ? suspension->second : Suspension::noSumar;
            std::vector<CambioIni> cambios = cambiosDeParada(registro, r, std::nullopt, s);
            if (cambios.empty()) return {};
            if (preguntarSuspension && r.suspendido && !respondida) {
                pregunta = Pregunta::suspension;
                texto = preguntaSuspension(registro, *r.suspendido);
                return {};
            }
            cambios.back().valor = "";  // "Activo", written last: stopped, then deleted
            const std::string sumado = "Se ha parado el contador de «" + nombre + "» y se han sumado " +
                                       duracionEnTexto(*r.minutosSumados * 60) + " antes de eliminarlo.";
            r.nota = r.nota.empty() ? sumado : r.nota + " " + sumado;
            return cambios;
        });
        switch (pregunta) {
        case Pregunta::ninguna: return r;
        case Pregunta::eliminar:
            if (!confirmar(texto)) return {};
            confirmado = inicio;
            break;
        case Pregunta::suspension:
            switch (preguntarSuspension(texto)) {
            case AnteSuspension::cancelar: return {};
            case AnteSuspension::noSumar: suspension = {inicio, Suspension::noSumar}; break;
            case AnteSuspension::sumar: suspension = {inicio, Suspension::sumar}; break;
            }
            break;
        }
    }
}

Respuesta iniciarPrograma(const std::string& nombre) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    Respuesta r;
    modificar(nombre, kSinSesiones, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        r = {};
        const std::string activo = registro.texto(kActivo);
        if (activo == "N") return cambiosDeInicio(nombre, r);
        if (activo.empty()) {
            r = mensaje(kNoExisteAnadir);
            return {};
        }
        const ProgramaEnMarcha inicio = inicioMostrado(registro);
        if (inicio.desde.empty()) r = mensaje("El programa ya ha sido iniciado; no se guarda la hora de su inicio.");
        else if (inicio.fecha.empty()) r = mensaje("El programa ya ha sido iniciado a las: " + inicio.desde);
        else r = mensaje("El programa ya ha sido iniciado el " + inicio.fecha + " a las " + inicio.desde);
        return {};
    });
    return r;
}

namespace {

// A stop now, with its questions asked with no lock held; the stop is then tried again and goes
// ahead only on the start that the answers were given for (another copy may stop or restart it
// meanwhile). Without `suspension`'s question, `fija` says whether sleep is added. Any stop that
// asks nothing is the one access.
Respuesta pararPreguntando(const std::string& nombre, const PreguntasParada& preguntas, Suspension fija) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    std::optional<std::string> confirmado;                          // the start whose long span was accepted
    std::optional<std::pair<std::string, Suspension>> suspension;  // the start whose sleep was answered
    for (;;) {
        Respuesta r;
        enum class Pregunta { ninguna, suspension, larga } pregunta = Pregunta::ninguna;
        std::string inicio, texto;
        modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
            r = {};
            pregunta = Pregunta::ninguna;
            inicio = identidadDelInicio(registro);
            const bool respondida = suspension && suspension->first == inicio;
            const Suspension s = !preguntas.suspension ? fija : respondida ? suspension->second : Suspension::noSumar;
            std::vector<CambioIni> cambios = cambiosDeParada(registro, r, std::nullopt, s);
            if (cambios.empty()) return cambios;
            if (preguntas.suspension && r.suspendido && !respondida) {
                pregunta = Pregunta::suspension;
                texto = preguntaSuspension(registro, *r.suspendido);
                return {};
            }
            // Sleep added on purpose was asked about with the start in view: not asked again.
            if (!preguntas.larga || !r.minutosSumados || *r.minutosSumados * 60 <= kParadaLarga ||
                confirmado == inicio || (respondida && s == Suspension::sumar))
                return cambios;
            pregunta = Pregunta::larga;
            texto = "El contador de «" + nombre + "» lleva " + duracionEnTexto(*r.minutosSumados * 60) + " en marcha" +
                    (r.suspensionDescontada ? " sin contar el tiempo suspendido" : "") + desdeCuando(registro) +
                    ". ¿Sumar todo ese tiempo?";
            return {};
        });
        switch (pregunta) {
        case Pregunta::ninguna: return r;
        case Pregunta::suspension:
            switch (preguntas.suspension(texto)) {
            case AnteSuspension::cancelar: return {};
            case AnteSuspension::noSumar: suspension = {inicio, Suspension::noSumar}; break;
            case AnteSuspension::sumar: suspension = {inicio, Suspension::sumar}; break;
            }
            break;
        case Pregunta::larga:
            switch (preguntas.larga(texto)) {
            case ParadaLarga::cancelar: return {};
            case ParadaLarga::otraHora: {
                Respuesta otra;
                otra.pedirHoraParada = true;
                return otra;
            }
            case ParadaLarga::sumarTodo: confirmado = inicio; break;
            }
            break;
        }
    }
}

}  // namespace

Respuesta pararPrograma(const std::string& nombre, const PreguntaParadaLarga& preguntar, Suspension suspension) {
    return pararPreguntando(nombre, {{}, preguntar}, suspension);
}

Respuesta pararPrograma(const std::string& nombre, const PreguntasParada& preguntas) {
    return pararPreguntando(nombre, preguntas, Suspension::sumar);
}

Respuesta pararProgramaA(const std::string& nombre, std::int64_t instante) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    Respuesta r;
    modificar(nombre, [&](const RegistroPrograma& registro) {
        r = {};
        return cambiosDeParada(registro, r, instante);
    });
    // Where in the span the sleep lay is not known: the time given is taken whole, and said so.
    if (r.mensaje.empty() && r.suspendido)
        r.nota += (r.nota.empty() ? "" : " ") + std::string("El equipo estuvo suspendido ") +
                  duracionEnTexto(*r.suspendido) + " desde el inicio de «" + nombre +
                  "»; la parada a una hora dada cuenta todo el tramo hasta esa hora.";
    return r;
}

std::optional<std::int64_t> inicioDelContador(const std::string& nombre) {
    if (!nombreUtil(nombre)) return std::nullopt;
    const RegistroPrograma registro = RegistroPrograma::leer(nombre, false);
    if (registro.ausente() || registro.texto(kActivo) == "N") return std::nullopt;
    return instanteDeInicio(registro);
}

Respuesta anadirSesion(const std::string& nombre, std::int64_t inicio, std::int64_t fin, std::optional<double> precio) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    if (fin <= inicio) return mensaje("El fin de la sesión debe ser posterior a su inicio. No se ha cambiado nada.");
    if (fin > instanteUtc())
        return mensaje("El fin de la sesión (" + instanteEnTexto(fin) + ") todavía no ha llegado. No se ha cambiado nada.");
    const auto precioNoValido = [](double p) {
        return mensaje("El precio por hora de la sesión (" + realATexto(p) +
                       ") no es válido: debe ser un número de 0 en adelante. No se ha cambiado nada.");
    };
    if (precio && !(*precio >= 0 && std::isfinite(*precio))) return precioNoValido(*precio);
    Respuesta r;
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        r = {};
        if (registro.ausente()) {
            r = mensaje(kNoExisteOHaSidoEliminado);
            return {};
        }
        const double previos = registro.realEstricto(kMinutos, 0);
        const double precioHora = precio ? *precio : registro.realEstricto(kPrecioHora, 0);
        if (!(precioHora >= 0)) {
            r = precioNoValido(precioHora);
            return {};
        }
        std::optional<TramoEnMarcha> enMarcha;
        if (registro.texto(kActivo) == "S")
            if (const auto desde = instanteDeInicio(registro)) enMarcha = TramoEnMarcha{*desde, instanteUtc()};
        if (const auto solape = solapeDe(inicio, fin, sesionesConAnuales(registro, inicio, fin), enMarcha)) {
            r = mensaje(*solape + " No se ha cambiado nada.");
            return {};
        }
        const std::string total = realATexto(nuevoTotal(previos, static_cast<double>(fin - inicio) / 1000));
        Sesion sesion;
        sesion.inicio = inicio;
        sesion.fin = fin;
        sesion.desfaseInicio = desfaseUtcEn(inicio);
        sesion.desfaseFin = desfaseUtcEn(fin);
        sesion.minutos = minutosAnadidos(textoARealGuardado(total), previos);
        sesion.precioHora = precioHora;
        r.minutosSumados = sesion.minutos;
        // Nor the key of a session whose removal from a year file is still marked.
        std::vector<ClaveIni> usadas = registro.claves();
        for (const ClaveIni& c : registro.claves())
            if (const auto quitada = instanteDeClaveQuitada(c.clave)) usadas.push_back({claveSesion(*quitada), {}});
        return {{kMinutos, total}, {claveSesion(claveLibre(inicio, usadas)), sesionATexto(sesion)}};
    });
    return r;
}

namespace {

// The program's sessions in the settings file and in the year files of `anios`, each with the
// year of the file that holds it (0: the settings file alone).
std::vector<std::pair<Sesion, int>> sesionesYSuArchivo(const RegistroPrograma& registro, const std::string& ruta,
                                                       const std::vector<int>& anios) {
    std::vector<std::pair<Sesion, int>> halladas;
    for (Sesion& s : sesionesDe(registro.nombre(), registro.claves())) halladas.emplace_back(std::move(s), 0);
    for (const int anio : anios) {
        std::vector<ClaveIni> claves = registro.claves();
        const std::size_t propias = claves.size();
        anadirSesionesAnuales(claves, leerSesionesAnualesDe(ruta, {anio}, registro.nombre()));
        claves.erase(claves.begin(), claves.begin() + static_cast<std::ptrdiff_t>(propias));
        for (Sesion& s : sesionesDe(registro.nombre(), claves)) {
            // A key in both (a move cut short) is the year file's: both lines go.
            const auto propia = std::find_if(halladas.begin(), halladas.end(),
                                             [&](const auto& h) { return h.second == 0 && h.first.clave == s.clave; });
            if (propia != halladas.end()) propia->second = anio;
            else if (std::none_of(halladas.begin(), halladas.end(), [&](const auto& h) { return h.first.clave == s.clave; }))
                halladas.emplace_back(std::move(s), anio);
        }
    }
    return halladas;
}

// The changes that take the session `s` out of the record and its minutes off "Minutos"; for one
// that the year file of `anio` holds, the mark that keeps it out until that file loses it.
std::vector<CambioIni> cambiosDeQuitar(const RegistroPrograma& registro, const Sesion& s, int anio, Respuesta& r) {
    const double previos = registro.realEstricto(kMinutos, 0);
    r.minutosSumados = -s.minutos;
    std::vector<CambioIni> cambios{{kMinutos, realATexto(previos - s.minutos)}, {claveSesion(s.clave), {}, true}};
    if (anio) cambios.push_back({claveQuitada(s.clave), std::to_string(anio)});
    return cambios;
}

// The second half of the removal of the session of key `clave` from the year file of `anio`:
// that file without it, under the settings file's lock. A failure leaves the mark to keep it out,
// and the next write of the settings file tries again.
void quitarDelArchivoAnual(const std::string& ruta, const std::string& nombre, std::int64_t clave, int anio) {
    try {
        conCerrojoIni(ruta, [&](const struct stat& modelo) {
            anadirClavesArchivoIni(rutaArchivoAnual(ruta, anio), {}, modelo, {SeccionIni{nombre, {{claveSesion(clave), {}}}}});
        });
    } catch (const std::exception&) {
    }
}

}  // namespace

Respuesta quitarSesion(const std::string& nombre, std::int64_t clave) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    const std::string ruta = rutaArchivoIni();
    const std::vector<int> anios = aniosDelTramo(ruta, clave, clave);
    Respuesta r;
    int anio = 0;
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        r = {};
        anio = 0;
        for (const auto& [s, suyo] : sesionesYSuArchivo(registro, ruta, anios))
            if (s.clave == clave) {
                anio = suyo;
                return cambiosDeQuitar(registro, s, suyo, r);
            }
        r = mensaje("La sesión ya no está en el archivo de configuración (otra copia de Velora la ha quitado). No se "
                    "ha cambiado nada.");
        return {};
    });
    if (anio && r.mensaje.empty()) quitarDelArchivoAnual(ruta, nombre, clave, anio);
    return r;
}

Respuesta quitarSesionQueEmpieza(const std::string& nombre, std::int64_t inicio) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    const auto segundo = [](std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); };
    const std::string ruta = rutaArchivoIni();
    const std::vector<int> anios = aniosDelTramo(ruta, inicio, inicio);
    Respuesta r;
    int anio = 0;
    std::int64_t clave = 0;
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        r = {};
        anio = 0;
        if (registro.ausente()) {
            r = mensaje(kNoExisteOHaSidoEliminado);
            return {};
        }
        std::vector<std::pair<Sesion, int>> halladas;
        for (auto& h : sesionesYSuArchivo(registro, ruta, anios))
            if (segundo(h.first.inicio) == segundo(inicio)) halladas.push_back(std::move(h));
        if (halladas.size() == 1) {
            anio = halladas.front().second;
            clave = halladas.front().first.clave;
            return cambiosDeQuitar(registro, halladas.front().first, anio, r);
        }
        const std::string cuando = instanteEnTexto(segundo(inicio) * 1000);
        r = mensaje(halladas.empty() ? "«" + nombre + "» no tiene ninguna sesión que empiece " + cuando +
                                           ". No se ha cambiado nada."
                                     : "«" + nombre + "» tiene " + std::to_string(halladas.size()) +
                                           " sesiones que empiezan " + cuando +
                                           ", en el mismo segundo: quítela desde el historial de la ventana. No se ha "
                                           "cambiado nada.");
        return {};
    });
    if (anio && r.mensaje.empty()) quitarDelArchivoAnual(ruta, nombre, clave, anio);
    return r;
}

namespace {

// A record's key line added to its `claves`: only the first line of a key reads.
void tomarClave(std::vector<ClaveIni>& claves, const ClaveVistaIni& c) {
    const std::string_view clave = c.clave();
    for (const ClaveIni& vista : claves)
        if (mismoNombreIni(vista.clave, clave)) return;
    claves.push_back({std::string(clave), std::string(c.valor())});
}

// The sections of `texto` that are records (the first of each name), each with the first line of
// each of its keys that `quiere` names handed to `registro` one after the other, and with
// `sesiones`, its sessions read as their lines come (SesionesDeSeccion): a file of millions of
// sections or keys costs no string for those that nothing reads. `primera` tells whether a
// section is the first of its name, for a caller that keeps the names already; without it the
// names are kept here.
void recorrerRegistros(std::string_view texto, const std::function<bool(std::string_view)>& quiere,
                       const std::function<void(RegistroPrograma&&, SesionesDeSeccion*)>& registro,
                       std::optional<SesionesDeSeccion::Danadas> conSesiones = std::nullopt,
                       const std::function<bool(const std::string&)>& primera = {}) {
    NombresSinCaja vistos;
    std::optional<std::string> actual;
    std::vector<ClaveIni> claves;
    std::optional<SesionesDeSeccion> sesiones;
    const auto cerrar = [&] {
        if (actual) registro(RegistroPrograma(*std::move(actual), std::move(claves)), sesiones ? &*sesiones : nullptr);
        actual.reset();
        sesiones.reset();
        claves = {};
    };
    recorrerSeccionesIni(
        texto,
        [&](const std::string& nombre) {
            cerrar();
            if (!(primera ? primera(nombre) : vistos.anadir(nombre).second)) return false;
            actual = nombre;
            if (conSesiones) sesiones.emplace(nombre, *conSesiones);
            return true;
        },
        [&](const ClaveVistaIni& c) {
            const std::string_view clave = c.clave();
            if (sesiones && clave.starts_with(kPrefijoSesion)) {
                sesiones->anadir(clave, c.valor());
                return;
            }
            if (quiere(clave)) tomarClave(claves, c);
        });
    cerrar();
}

// The records of `texto` (the first section of each name) that hold a key that `quiere` names,
// each with the first line of each such key, handed to `registro` in file order. Only the
// sections with such keys are numbered by name, so that a file of millions of empty sections is
// read with no set of all its names. The first section with keys of a name is its record unless
// an empty section of that name comes before it: the empty ones only leave a bit in a filter of
// their names' hashes, and a section with keys whose bit is set (an empty one of its name before
// it, or another name's that shares the bit) waits for a look at the headers that tells which.
// Records are handed over as they are read up to the first that waits; from there on, once the
// waiting ones are told, by a second read.
void recorrerRegistrosConClaves(std::string_view texto, const std::function<bool(std::string_view)>& quiere,
                                const std::function<void(RegistroPrograma&&)>& registro) {
    // Some bits for each byte of the text (a section takes three at least), up to 8 MiB.
    std::uint64_t bitsFiltro = 1024;
    while (bitsFiltro < 4 * texto.size() && bitsFiltro < (std::uint64_t{1} << 26)) bitsFiltro *= 2;
    const auto bit = [bitsFiltro](const std::string& nombre) { return NombresSinCaja::huella(nombre) & (bitsFiltro - 1); };
    // Each section in turn, from 1, with its keys that `quiere` names.
    const auto leer = [&](const std::function<void(std::size_t, std::string&, std::vector<ClaveIni>&)>& cerrada) {
        std::size_t seccion = 0;
        std::string actual;
        std::vector<ClaveIni> claves;
        const auto cerrar = [&] {
            if (seccion != 0) cerrada(seccion, actual, claves);
            claves.clear();
        };
        recorrerSeccionesIni(
            texto,
            [&](const std::string& nombre) {
                cerrar();
                ++seccion;
                actual = nombre;
                return true;
            },
            [&](const ClaveVistaIni& c) {
                if (seccion != 0 && quiere(c.clave())) tomarClave(claves, c);
            });
        cerrar();
    };

    std::vector<bool> vacias(bitsFiltro, false);  // the empty sections' names, by bit
    NombresSinCaja conClaves;                      // the sections with keys' names
    std::vector<std::size_t> primera;              // by name: its first section with keys
    std::vector<bool> enDuda;                      // by name: whether that section waits
    std::size_t esperando = 0;                     // the first section that waits; 0: none
    leer([&](std::size_t i, std::string& nombre, std::vector<ClaveIni>& claves) {
        const std::uint64_t b = bit(nombre);
        if (claves.empty()) {
            vacias[b] = true;
            return;
        }
        if (!conClaves.anadir(nombre).second) return;
        primera.push_back(i);
        enDuda.push_back(vacias[b]);
        if (vacias[b] && esperando == 0) esperando = i;
        if (esperando == 0) registro(RegistroPrograma(std::move(nombre), std::move(claves)));
    });
    if (esperando == 0) return;

    // The headers: one before a waiting section, of its name, makes that section no record.
    std::vector<bool> dudosas(bitsFiltro, false);  // the waiting names, by bit
    conClaves.recorrer([&, n = std::size_t{0}](std::string_view nombre) mutable {
        if (enDuda[n++]) dudosas[bit(std::string(nombre))] = true;
    });
    vacias = {};
    std::vector<bool> esRegistro(primera.size(), true);
    std::size_t seccion = 0;
    recorrerSeccionesIni(
        texto,
        [&](const std::string& nombre) {
            ++seccion;
            if (!dudosas[bit(nombre)]) return false;
            const std::int64_t n = conClaves.buscar(nombre);
            if (n >= 0 && seccion < primera[static_cast<std::size_t>(n)]) esRegistro[static_cast<std::size_t>(n)] = false;
            return false;
        },
        [](const ClaveVistaIni&) {});

    // The records from the first that waited on, in file order: the names' first sections with
    // keys come in the order of their numbers.
    std::size_t n = 0;
    leer([&](std::size_t i, std::string& nombre, std::vector<ClaveIni>& claves) {
        if (i < esperando || claves.empty()) return;
        while (n < primera.size() && primera[n] < i) ++n;
        if (n < primera.size() && primera[n] == i && esRegistro[n])
            registro(RegistroPrograma(std::move(nombre), std::move(claves)));
    });
}

bool claveDeHistorial(std::string_view clave) {
    return mismoNombreIni(clave, kMinutos) || mismoNombreIni(clave, kPrecioHora) || mismoNombreIni(clave, kActivo) ||
           clave.starts_with(kPrefijoQuitada);
}

}  // namespace

void recorrerHistorial(const std::function<void(HistorialPrograma&&)>& visitar, const Periodo& alcance,
                       SesionesDeSeccion::Danadas danadas) {
    std::string ruta;
    std::optional<ArchivoBloqueado> archivo = abrirArchivoIniEnUso(ruta);
    // The closed months' sessions of the years that the period reaches, each program's after its
    // own in the settings file: a key in both (a move cut short) reads once, from there.
    std::vector<SeccionIni> anuales = leerSesionesAnuales(ruta, aniosDelPeriodo(ruta, alcance));
    std::vector<bool> visitados(anuales.size(), false);
    std::unordered_map<std::string, std::size_t> indice;
    for (std::size_t i = 0; i < anuales.size(); ++i) indice.emplace(nombreSinCaja(anuales[i].nombre), i);
    const auto anualesDe = [&](const std::string& programa) -> SeccionIni* {
        const auto hallado = indice.find(nombreSinCaja(programa));
        if (hallado == indice.end() || visitados[hallado->second]) return nullptr;
        visitados[hallado->second] = true;
        return &anuales[hallado->second];
    };
    leerListaProgramas(std::move(archivo), {}, [&](std::string_view texto) {
        recorrerRegistros(texto, claveDeHistorial, [&](RegistroPrograma&& registro, SesionesDeSeccion* sesiones) {
            HistorialPrograma h;
            h.programa = registro.nombre();
            h.eliminado = registro.ausente();
            if (SeccionIni* anual = anuales.empty() ? nullptr : anualesDe(h.programa))
                anadirSesionesAnuales(*sesiones, registro.claves(), anual->claves);
            h.sesiones = std::move(sesiones->sesiones);
            h.danadas = std::move(sesiones->danadas);
            double suma = 0;
            for (const Sesion& s : h.sesiones) suma += s.minutos;
            try {
                h.minutos = registro.realEstricto(kMinutos, 0);
                h.precioHora = registro.realEstricto(kPrecioHora, 0);
            } catch (const EValorGuardado&) {
                h.legible = false;
            } catch (const EOverflow&) {  // a number beyond a double's range reads as none
                h.legible = false;
            }
            h.sinDesglose = h.minutos - suma;
            visitar(std::move(h));
        }, danadas);
    });
    // Sessions of a program whose section the settings file no longer has: still there, billed
    // once, under a program shown as deleted.
    for (std::size_t i = 0; i < anuales.size(); ++i) {
        if (visitados[i]) continue;
        HistorialPrograma h;
        h.programa = anuales[i].nombre;
        h.eliminado = true;
        SesionesDeSeccion lector(h.programa, danadas);
        for (const ClaveIni& c : anuales[i].claves) lector.anadir(c.clave, c.valor);
        h.sesiones = std::move(lector.sesiones);
        h.danadas = std::move(lector.danadas);
        for (const Sesion& s : h.sesiones) h.minutos += s.minutos;
        visitar(std::move(h));
    }
}

std::vector<HistorialPrograma> leerHistorial(const Periodo& alcance) {
    std::vector<HistorialPrograma> historial;
    recorrerHistorial([&](HistorialPrograma&& h) { historial.push_back(std::move(h)); }, alcance);
    return historial;
}

namespace {

// The four report lines of a price text, a total of minutes and an amount.
std::vector<std::string> lineasInforme(const std::string& nombre, const std::string& precio, double minutos,
                                       long double importe) {
    const double horas = minutos / 60;
    std::vector<std::string> lineas{"Programa: " + nombre, "Precio Hora: " + precio};
    // Exactly 60 minutes already shows as hours.
    if (horas >= 1) lineas.push_back("Horas: " + realATexto(horas));
    else lineas.push_back("Minutos: " + realATexto(minutos));
    lineas.push_back("Importe: " + extendidoATexto(importe));
    return lineas;
}

}  // namespace

Respuesta informePrograma(const std::string& nombre) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar);
    const RegistroPrograma registro = RegistroPrograma::leer(nombre);
    if (registro.ausente()) return mensaje(kNoExisteOHaSidoEliminado);
    // A stored text that is not a number is an error, as for the stop: read as 0 it would
    // report no work and nothing to bill.
    const double precio = registro.realEstricto(kPrecioHora, 0);
    const double minutos = registro.realEstricto(kMinutos, 0);
    Respuesta r;
    // The amount uses the hours in both cases, and is not rounded to a double before it is
    // written.
    r.valores = ValoresInforme{precio, minutos, static_cast<long double>(precio) * (minutos / 60)};
    r.informe = lineasInforme(nombre, realATexto(precio), minutos, r.valores->importe);
    // Only while the settings file holds every session: once closed months have moved to year
    // files, which a click does not read, the sum of those here would be taken for the whole.
    const std::vector<Sesion> sesiones = sesionesDe(registro.nombre(), registro.claves());
    if (std::any_of(sesiones.begin(), sesiones.end(), [&](const Sesion& s) { return s.precioHora != precio; }) &&
        aniosConArchivo(rutaArchivoIni()).empty())
        r.importeSesiones = totalesDe(sesiones).total.importe();
    return r;
}

Respuesta informePrograma(const std::string& nombre, const Periodo& periodo) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar);
    // The record's own keys and the marks of removed sessions kept; its sessions read as their
    // lines come, the first damaged one alone kept: a history of millions of lines costs no
    // string for each.
    SesionesDeSeccion lector(nombre, SesionesDeSeccion::Danadas::laPrimera);
    auto claves = leerArchivoAbierto(abrirArchivoIniEnUso(), [&](std::string_view texto) {
        std::optional<std::vector<ClaveIni>> propias;
        const auto filtro = RegistroPrograma::filtroDeClaves(false);
        recorrerSeccionesIni(
            texto,
            [&](const std::string& seccion) {
                // The first section of the name is the record.
                if (propias || !mismoNombreIni(seccion, nombre)) return false;
                propias.emplace();
                return true;
            },
            [&](const ClaveVistaIni& c) {
                const std::string_view clave = c.clave();
                if (clave.starts_with(kPrefijoSesion)) lector.anadir(clave, c.valor());
                else if (clave.starts_with(kPrefijoQuitada) || filtro(clave))
                    propias->push_back({std::string(clave), std::string(c.valor())});
            });
        return propias;
    });
    const RegistroPrograma registro(nombre, claves ? *std::move(claves) : std::nullopt);
    if (registro.ausente()) return mensaje(kNoExisteOHaSidoEliminado);
    const std::string ruta = rutaArchivoIni();
    anadirSesionesAnuales(lector, registro.claves(),
                          leerSesionesAnualesDe(ruta, aniosDelPeriodo(ruta, periodo), registro.nombre()));
    std::vector<Sesion> sesiones = std::move(lector.sesiones);
    // A line that does not read may be a session of the period: no total leaves it out unsaid.
    if (!lector.danadas.empty()) return mensaje(mensajeSesionDanada(lector.danadas.front()));
    std::erase_if(sesiones, [&](const Sesion& s) { return !periodo.contiene(s); });
    std::optional<double> precio;
    bool varios = false;
    for (const Sesion& s : sesiones) {
        varios = varios || (precio && *precio != s.precioHora);
        precio = s.precioHora;
    }
    if (!precio) precio = registro.realEstricto(kPrecioHora, 0);
    const Totales t = totalesDe(sesiones).total;
    Respuesta r;
    // Several prices have no one price per hour: the scripts' column is then empty. The amount
    // is the sum of the sessions' amounts, each to the cent, as every view of the history gives
    // it; people read the minutes to four decimals, scripts get them whole.
    r.valores = ValoresInforme{varios ? std::nan("") : *precio, t.minutos, static_cast<long double>(t.centimos) / 100};
    r.informe = lineasInforme(nombre, varios ? std::string("varios") : realATexto(*precio), minutosParaPersonas(t.minutos),
                              r.valores->importe);
    return r;
}

bool programaEliminado(const std::string& nombre) {
    if (!nombreUtil(nombre)) return true;
    return RegistroPrograma::leer(nombre, false).ausente();
}

std::vector<ProgramaEnMarcha> programasEnMarcha() { return leerListaYEnMarcha({}); }

namespace {

// The list's names handed to `anadir`, then each program's record (the first section of its
// name) with the keys that tell its state and start handed to `registro`: one read of the file.
// Without `primera`, a record that holds none of those keys is not handed over.
void leerListaYRegistros(const std::function<void(const std::string&)>& anadir,
                         const std::function<void(const RegistroPrograma&)>& registro,
                         const std::function<bool(const std::string&)>& primera = {}) {
    const auto quiere = [](std::string_view clave) {
        for (const char* k : {kActivo, kFechaInicio, kHoraInicio, kInicioTemporizador, kInicioSistema})
            if (mismoNombreIni(clave, k)) return true;
        return false;
    };
    leerListaProgramas(abrirArchivoIniEnUso(), anadir, [&](std::string_view texto) {
        if (primera)
            recorrerRegistros(texto, quiere, [&](RegistroPrograma&& r, SesionesDeSeccion*) { registro(r); }, std::nullopt,
                              primera);
        else
            recorrerRegistrosConClaves(texto, quiere, [&](RegistroPrograma&& r) { registro(r); });
    });
}

// The clocks that a stop reads, read once for a whole listing, and only once a running program
// needs them.
class RelojesDeListado {
public:
    const LecturasParada& lecturas() {
        if (!leidas_) {
            l_.milisegundos = milisegundosDesdeArranque();
            l_.monotonos = milisegundosMonotonos();
            l_.arranque = identidadArranque();
            l_.instante = instanteUtc();
            leidas_ = true;
        }
        return l_;
    }

private:
    LecturasParada l_;
    bool leidas_ = false;
};

// The running program's start as it is shown, with what a stop now would add.
ProgramaEnMarcha enMarchaConTiempo(const RegistroPrograma& registro, RelojesDeListado& relojes) {
    ProgramaEnMarcha p = inicioMostrado(registro);
    LecturasParada l = relojes.lecturas();
    try {
        if (registro.texto(kInicioTemporizador).empty()) return p;
        l.inicioTicks = registro.realEstricto(kInicioTemporizador, 0);
    } catch (const std::exception&) {  // a stop would refuse it, and say why
        return p;
    }
    l.inicio = textoAInicioSistema(registro.texto(kInicioSistema));
    const Parada parada = calcularParada(l);
    if (parada.caso == CasoParada::negativo || parada.caso == CasoParada::otroArranqueSinTiempo) return p;
    p.suspendido = parada.suspendido >= kSuspensionContada ? parada.suspendido : 0;
    p.segundos = parada.segundos - p.suspendido;
    return p;
}

}  // namespace

std::vector<ProgramaEnMarcha> leerListaYEnMarcha(const std::function<void(const std::string&)>& anadir) {
    std::vector<ProgramaEnMarcha> enMarcha;
    RelojesDeListado relojes;
    leerListaYRegistros(anadir, [&](const RegistroPrograma& registro) {
        if (registro.texto(kActivo) == "S") enMarcha.push_back(enMarchaConTiempo(registro, relojes));
    });
    return enMarcha;
}

void listarProgramasConEstado(const std::function<void(const ProgramaListado&)>& visitar) {
    // The names and their states first, each name once in the set that numbers them and a byte
    // for its state; the running ones' starts apart. A file of millions of sections costs no
    // string and no record for each. A section's name is looked up once, to tell whether it is
    // the first of its name (a record) and which name of the list it is; one not in the list is
    // no record.
    std::vector<EstadoPrograma> estados;
    std::vector<std::pair<std::uint32_t, ProgramaEnMarcha>> enMarcha;
    NombresSinCaja posicion;  // the list's names, numbered in its order, as first spelled
    std::vector<bool> conRegistro;
    std::int64_t actual = -1;  // the number of the record being read
    RelojesDeListado relojes;
    leerListaYRegistros(
        [&](const std::string& nombre) {
            if (!posicion.anadir(nombre).second) return;
            conRegistro.push_back(false);
            estados.push_back(EstadoPrograma::eliminado);
        },
        [&](const RegistroPrograma& registro) {
            const std::int64_t i = actual;
            const std::string activo = registro.texto(kActivo);
            if (activo.empty()) return;
            if (activo == "S") {
                estados[static_cast<std::size_t>(i)] = EstadoPrograma::enMarcha;
                enMarcha.emplace_back(static_cast<std::uint32_t>(i), enMarchaConTiempo(registro, relojes));
            } else {
                estados[static_cast<std::size_t>(i)] = EstadoPrograma::parado;
            }
        },
        [&](const std::string& nombre) {
            actual = posicion.buscarEnOrden(nombre);
            if (actual < 0 || conRegistro[static_cast<std::size_t>(actual)]) return false;
            conRegistro[static_cast<std::size_t>(actual)] = true;
            return true;
        });
    std::sort(enMarcha.begin(), enMarcha.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto siguiente = enMarcha.begin();
    ProgramaListado p;
    std::size_t i = 0;
    posicion.recorrer([&](std::string_view nombre) {
        p.nombre.assign(nombre);
        p.estado = estados[i];
        p.enMarcha.reset();
        if (siguiente != enMarcha.end() && siguiente->first == i) p.enMarcha = std::move((siguiente++)->second);
        visitar(p);
        ++i;
    });
}

std::vector<ProgramaListado> listarProgramasConEstado() {
    std::vector<ProgramaListado> lista;
    listarProgramasConEstado([&](const ProgramaListado& p) { lista.push_back(p); });
    return lista;
}

std::string desdeEnTexto(const ProgramaEnMarcha& programa) {
    if (programa.fecha.empty()) return "las " + programa.desde;
    return "el " + programa.fecha + " a las " + programa.desde;
}

namespace {

// A time of day to the minute, "12:05" (or "12:05 pm"): the time-of-day text form without its
// seconds, as a person says when something began.
std::string horaYMinutoATexto(double fechaHora) {
    const std::string texto = horaATexto(fechaHora);
    const std::string& separador = configuracionRegional().separadorHora;
    const std::size_t primero = separador.empty() ? std::string::npos : texto.find(separador);
    const std::size_t segundo =
        primero == std::string::npos ? std::string::npos : texto.find(separador, primero + separador.size());
    if (segundo == std::string::npos) return texto;
    std::size_t fin = segundo + separador.size();
    while (fin < texto.size() && texto[fin] >= '0' && texto[fin] <= '9') ++fin;
    return texto.substr(0, segundo) + texto.substr(fin);
}

// "«A»", "«A» y «B»", "«A», «B» y «C»"; past kNombrados names, "y <n> más".
std::string nombresEnTexto(const std::vector<ProgramaInactivo>& programas) {
    constexpr std::size_t kNombrados = 10;
    const std::size_t nombrados = std::min(programas.size(), kNombrados);
    std::string texto;
    for (std::size_t i = 0; i < nombrados; ++i) {
        if (i > 0) texto += (i + 1 == nombrados && nombrados == programas.size()) ? " y " : ", ";
        texto += "«" + programas[i].nombre + "»";
    }
    if (programas.size() > nombrados) texto += " y " + std::to_string(programas.size() - nombrados) + " más";
    return texto;
}

}  // namespace

std::optional<PreguntaInactividad> preguntaInactividad(std::int64_t desde, std::int64_t hasta) {
    PreguntaInactividad pregunta;
    pregunta.desde = desde;
    leerListaYRegistros({}, [&](const RegistroPrograma& registro) {
        if (registro.texto(kActivo) != "S") return;
        // A meter started while nobody was at the desk (from the command line, or by another
        // copy) was started by someone: its time is not asked about.
        const std::optional<std::int64_t> inicio = instanteDeInicio(registro);
        if (!inicio || *inicio >= desde) return;
        pregunta.programas.push_back({registro.nombre(), identidadDelInicio(registro)});
    });
    if (pregunta.programas.empty()) return std::nullopt;
    // A minute or more is said to the minute, as the desk's idle time is measured in minutes.
    double segundos = static_cast<double>(std::max<std::int64_t>(hasta - desde, 0)) / 1000;
    segundos = segundos >= 60 ? std::round(segundos / 60) * 60 : std::round(segundos);
    std::string cuando = "hace " + duracionEnTexto(segundos);
    if (const std::optional<double> local = fechaHoraLocalDeInstante(desde)) {
        try {
            cuando = (std::trunc(*local) == std::trunc(ahoraFechaHora())
                          ? "las " + horaYMinutoATexto(*local)
                          : "el " + fechaATexto(*local) + " a las " + horaYMinutoATexto(*local)) +
                     " (" + duracionEnTexto(segundos) + ")";
        } catch (const std::exception&) {  // beyond the calendar: the span alone says it
        }
    }
    pregunta.texto = "No ha habido actividad desde " + cuando + " con " + nombresEnTexto(pregunta.programas) +
                     " en marcha.";
    return pregunta;
}

std::vector<Respuesta> responderInactividad(const PreguntaInactividad& pregunta, TiempoInactivo eleccion) {
    std::vector<Respuesta> respuestas;
    if (eleccion == TiempoInactivo::contarlo) return respuestas;
    for (const ProgramaInactivo& programa : pregunta.programas) {
        Respuesta r;
        modificar(programa.nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
            r = {};
            // Another copy or the command line may have stopped or started it again meanwhile:
            // the answer was about the start that the question named.
            if (identidadDelInicio(registro) != programa.inicio) {
                r = mensaje("El contador de «" + programa.nombre +
                            "» se ha parado o iniciado de nuevo desde la pregunta. No se ha cambiado nada en él.");
                return {};
            }
            std::vector<CambioIni> cambios = cambiosDeParada(registro, r, pregunta.desde);
            if (cambios.empty() || eleccion == TiempoInactivo::quitarYParar) return cambios;
            // The session ends where the idle time began and the meter starts again now, in the
            // same replace: "Activo" = "N", written last by the stop, gives way to the start's.
            cambios.pop_back();
            Respuesta inicio;
            for (CambioIni& cambio : cambiosDeInicio(programa.nombre, inicio)) cambios.push_back(std::move(cambio));
            r.iniciado = inicio.iniciado;
            return cambios;
        });
        respuestas.push_back(std::move(r));
    }
    return respuestas;
}

std::string tiempoEnMarchaEnTexto(const ProgramaEnMarcha& programa) {
    if (!programa.segundos) return {};
    std::string texto = duracionEnTexto(*programa.segundos);
    if (programa.suspendido > 0) texto += " sin contar " + duracionEnTexto(programa.suspendido) + " de suspensión";
    return texto;
}
