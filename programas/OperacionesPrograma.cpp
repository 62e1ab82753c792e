#include "OperacionesPrograma.h"

#include <QString>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ArchivoIni.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "ListaProgramas.h"
#include "Medidor.h"
#include "RegistroPrograma.h"
#include "Reloj.h"

namespace {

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

// One read-decide-write of the program's record under the settings file's lock: `decidir` gets
// the record as it stands and answers the changes (none: nothing is written).
void modificar(const std::string& nombre, const std::function<std::vector<CambioIni>(const RegistroPrograma&)>& decidir) {
    modificarSeccionArchivoIni(rutaArchivoIni(), nombre, [&](const std::optional<std::vector<ClaveIni>>& claves) {
        return decidir(RegistroPrograma(nombre, claves));
    });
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
    case CasoParada::mismoArranque:
    case CasoParada::sinMarca: return {};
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

}  // namespace

Respuesta anadirPrograma(const std::string& nombre, const PreguntaPrecio& preguntar) {
    if (!nombreUtil(nombre)) return mensaje("Debe introducir un nombre para el programa.", true);
    Respuesta r;
    r.refrescarLista = true;
    const auto yaExiste = [&r] {
        r.mensaje = kYaExiste;
        r.enfocarPrograma = true;
    };
    if (!RegistroPrograma::leer(nombre).ausente()) {
        yaExiste();
        return r;
    }
    // The price is asked before anything is written, so that the record comes into being whole,
    // in one replace, and no lock is held while the user answers.
    const std::optional<double> precio = precioDeRespuesta(preguntar("Introduce el precio hora para el nuevo programa:", "20"));
    if (!precio) r.mensaje = kPrecioNoValido;
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        if (!registro.ausente()) {  // added meanwhile by another copy
            yaExiste();
            return {};
        }
        return {{kActivo, "N"}, {kFechaInicio, fechaATexto(std::trunc(ahoraFechaHora()))},
                {kPrecioHora, realATexto(precio.value_or(0))}};
    });
    return r;
}

Respuesta cambiarPrecio(const std::string& nombre, const PreguntaPrecio& preguntar) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    const RegistroPrograma registro = RegistroPrograma::leer(nombre);
    if (registro.ausente()) return mensaje(kNoExisteOEliminado);
    const std::string actual = realATexto(registro.real(kPrecioHora, 0));
    const std::optional<double> precio = precioDeRespuesta(preguntar("Introduce el precio hora para el programa:", actual));
    if (!precio) return mensaje(kPrecioNoValido);
    Respuesta r;
    modificar(nombre, [&](const RegistroPrograma& ahora) -> std::vector<CambioIni> {
        if (ahora.ausente()) {  // deleted meanwhile by another copy
            r = mensaje(kNoExisteOEliminado);
            return {};
        }
        return {{kPrecioHora, realATexto(*precio)}};
    });
    return r;
}

namespace {

// The changes that stop the running (or irregular) program's meter, with what the stop added
// and its note in `r`; nothing when the program is not running, with the answer in `r`.
std::vector<CambioIni> cambiosDeParada(const RegistroPrograma& registro, Respuesta& r) {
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
    if (registro.texto(kInicioTemporizador).empty())
        throw EValorGuardado("El programa \"" + registro.nombre() + "\" está en marcha pero no guarda \"" +
                             kInicioTemporizador + "\", la lectura del contador al iniciarlo, y no se sabe cuánto "
                             "tiempo sumar. No se ha cambiado nada: corrija el registro en el archivo de configuración");
    LecturasParada lecturas;
    lecturas.inicioTicks = registro.realEstricto(kInicioTemporizador, 0);
    lecturas.inicio = textoAInicioSistema(registro.texto(kInicioSistema));
    lecturas.milisegundos = milisegundosDesdeArranque();
    lecturas.arranque = identidadArranque();
    lecturas.instante = instanteUtc();
    const Parada parada = calcularParada(lecturas);
    r.nota = mensajeParada(parada, lecturas, registro);
    r.minutosSumados = parada.segundos / 60;
    return {{kFinTemporizador, realATexto(ticksDe(lecturas.milisegundos))},
            {kHoraFin, horaATexto(ahoraFechaHora())},
            {kMinutos, realATexto(nuevoTotal(previos, parada.segundos))},
            {kActivo, "N"}};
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

}  // namespace

Respuesta eliminarPrograma(const std::string& nombre, const Confirmacion& confirmar) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar);
    // The question is asked with no lock held; the record is then changed only if it is still
    // the one asked about (another copy may start, stop or delete it meanwhile), else asked anew.
    for (;;) {
        const RegistroPrograma visto = RegistroPrograma::leer(nombre);
        if (visto.ausente()) return mensaje(kNoExisteOEliminado);
        const bool enMarcha = visto.texto(kActivo) != "N";
        if (enMarcha && !confirmar(preguntaEliminarEnMarcha(visto))) return {};
        Respuesta r;
        bool cambiado = false;
        modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
            r = {};
            cambiado = registro.texto(kActivo) != visto.texto(kActivo) ||
                       (enMarcha && registro.texto(kInicioTemporizador) != visto.texto(kInicioTemporizador));
            if (cambiado) return {};
            if (!enMarcha) return {{kActivo, ""}};
            std::vector<CambioIni> cambios = cambiosDeParada(registro, r);
            cambios.back().valor = "";  // "Activo", written last: stopped, then deleted
            const std::string sumado = "Se ha parado el contador de «" + nombre + "» y se han sumado " +
                                       duracionEnTexto(*r.minutosSumados * 60) + " antes de eliminarlo.";
            r.nota = r.nota.empty() ? sumado : r.nota + " " + sumado;
            return cambios;
        });
        if (!cambiado) return r;
    }
}

Respuesta iniciarPrograma(const std::string& nombre) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    Respuesta r;
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        r = {};
        const std::string activo = registro.texto(kActivo);
        if (activo == "N") {
            // One reading of each clock: the date and the time of day cannot straddle midnight,
            // and the tick reading is the boot clock's own.
            const double ahora = ahoraFechaHora();
            const std::uint64_t milisegundos = milisegundosDesdeArranque();
            const std::optional<std::string> arranque = identidadArranque();
            const std::int64_t instante = instanteUtc();
            r.iniciado = ProgramaEnMarcha{nombre, horaATexto(ahora), {}, instante};
            return {{kActivo, "S"},
                    {kFechaInicio, fechaATexto(std::trunc(ahora))},
                    {kHoraInicio, horaATexto(ahora)},
                    {kInicioTemporizador, realATexto(ticksDe(milisegundos))},
                    // Without a boot identity the key is emptied, so that no older start's is
                    // taken for this one.
                    {kInicioSistema,
                     arranque ? inicioSistemaATexto({*arranque, milisegundos, instante}) : std::string()}};
        }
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

Respuesta pararPrograma(const std::string& nombre) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar, true);
    Respuesta r;
    modificar(nombre, [&](const RegistroPrograma& registro) {
        r = {};
        return cambiosDeParada(registro, r);
    });
    return r;
}

Respuesta informePrograma(const std::string& nombre) {
    if (!nombreUtil(nombre)) return mensaje(kSeleccionar);
    const RegistroPrograma registro = RegistroPrograma::leer(nombre);
    if (registro.ausente()) return mensaje(kNoExisteOHaSidoEliminado);
    // A stored text that is not a number is an error, as for the stop: read as 0 it would
    // report no work and nothing to bill.
    const double precio = registro.realEstricto(kPrecioHora, 0);
    const double minutos = registro.realEstricto(kMinutos, 0);
    const double horas = minutos / 60;
    Respuesta r;
    r.informe.push_back("Programa: " + nombre);
    r.informe.push_back("Precio Hora: " + realATexto(precio));
    // Exactly 60 minutes already shows as hours.
    if (horas >= 1) r.informe.push_back("Horas: " + realATexto(horas));
    else r.informe.push_back("Minutos: " + realATexto(minutos));
    // The amount uses the hours in both cases, and is not rounded to a double before it is
    // written.
    r.valores = ValoresInforme{precio, minutos, static_cast<long double>(precio) * horas};
    r.informe.push_back("Importe: " + extendidoATexto(r.valores->importe));
    return r;
}

bool programaEliminado(const std::string& nombre) {
    if (!nombreUtil(nombre)) return true;
    return RegistroPrograma::leer(nombre).ausente();
}

std::vector<ProgramaEnMarcha> programasEnMarcha() { return leerListaYEnMarcha({}); }

namespace {

// The list's names handed to `anadir`, then each program's record (the first section of its
// name) with the keys that tell its state and start handed to `registro`: one read of the file.
void leerListaYRegistros(const std::function<void(const std::string&)>& anadir,
                         const std::function<void(const RegistroPrograma&)>& registro) {
    leerListaProgramas(rutaArchivoIni(), anadir, [&](std::string_view texto) {
        std::unordered_set<std::string> vistos;
        for (SeccionIni& seccion :
             leerSeccionesIni(texto, {kActivo, kFechaInicio, kHoraInicio, kInicioTemporizador, kInicioSistema}))
            if (vistos.insert(nombreSinCaja(seccion.nombre)).second)
                registro(RegistroPrograma(seccion.nombre, std::move(seccion.claves)));
    });
}

}  // namespace

std::vector<ProgramaEnMarcha> leerListaYEnMarcha(const std::function<void(const std::string&)>& anadir) {
    std::vector<ProgramaEnMarcha> enMarcha;
    leerListaYRegistros(anadir, [&](const RegistroPrograma& registro) {
        if (registro.texto(kActivo) == "S") enMarcha.push_back(inicioMostrado(registro));
    });
    return enMarcha;
}

std::vector<ProgramaListado> listarProgramasConEstado() {
    std::vector<ProgramaListado> lista;
    std::unordered_map<std::string, std::size_t> posicion;  // by nombreSinCaja
    leerListaYRegistros(
        [&](const std::string& nombre) {
            if (posicion.emplace(nombreSinCaja(nombre), lista.size()).second) lista.push_back({nombre, EstadoPrograma::eliminado, {}});
        },
        [&](const RegistroPrograma& registro) {
            const auto it = posicion.find(nombreSinCaja(registro.nombre()));
            if (it == posicion.end()) return;
            ProgramaListado& p = lista[it->second];
            const std::string activo = registro.texto(kActivo);
            if (activo == "S") {
                p.estado = EstadoPrograma::enMarcha;
                p.enMarcha = inicioMostrado(registro);
            } else if (!activo.empty()) {
                p.estado = EstadoPrograma::parado;
            }
        });
    return lista;
}

std::string desdeEnTexto(const ProgramaEnMarcha& programa) {
    if (programa.fecha.empty()) return "las " + programa.desde;
    return "el " + programa.fecha + " a las " + programa.desde;
}
