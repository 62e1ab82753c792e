#include "OperacionesPrograma.h"

#include <cmath>
#include <optional>
#include <unordered_set>

#include "ArchivoIni.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "ListaProgramas.h"
#include "Medidor.h"
#include "RegistroPrograma.h"
#include "Reloj.h"
#include "UbicacionIni.h"

namespace {

using namespace claves;

constexpr char kSeleccionar[] = "Debe seleccionar un programa.";
constexpr char kNoExisteAnadir[] = "El programa no existe, añádalo primero.";
constexpr char kNoExisteOEliminado[] = "El programa no existe o ya ha sido eliminado.";
constexpr char kYaExiste[] = "El programa ya existe en la lista.";

// Refuses a name holding a line break (in UTF-8: CR, LF, U+2028, U+2029).
void comprobarNombre(const std::string& nombre) {
    if (nombre.find_first_of("\r\n") != std::string::npos || nombre.find("\u2028") != std::string::npos ||
        nombre.find("\u2029") != std::string::npos)
        throw ENombrePrograma();
}

// The time of day of the record's start, as ProgramaEnMarcha names it.
std::string desdeDe(const RegistroPrograma& registro) {
    const double leida = registro.hora(kHoraInicio, -1);
    return leida >= 0 ? horaATexto(leida) : registro.texto(kHoraInicio);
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
        return deOtroArranque() + ". Se ha sumado el tiempo transcurrido desde entonces según el reloj.";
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
    comprobarNombre(nombre);
    if (nombre.empty()) return mensaje("Debe introducir un nombre para el programa.", true);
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
    comprobarNombre(nombre);
    if (nombre.empty()) return mensaje(kSeleccionar, true);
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

Respuesta eliminarPrograma(const std::string& nombre) {
    comprobarNombre(nombre);
    if (nombre.empty()) return mensaje(kSeleccionar);
    Respuesta r;
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        if (registro.ausente()) {
            r = mensaje(kNoExisteOEliminado);
            return {};
        }
        return {{kActivo, ""}};
    });
    return r;
}

Respuesta iniciarPrograma(const std::string& nombre) {
    comprobarNombre(nombre);
    if (nombre.empty()) return mensaje(kSeleccionar, true);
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
            r.iniciado = ProgramaEnMarcha{nombre, horaATexto(ahora)};
            return {{kActivo, "S"},
                    {kFechaInicio, fechaATexto(std::trunc(ahora))},
                    {kHoraInicio, horaATexto(ahora)},
                    {kInicioTemporizador, realATexto(ticksDe(milisegundos))},
                    // Without a boot identity the key is emptied, so that no older start's is
                    // taken for this one.
                    {kInicioSistema,
                     arranque ? inicioSistemaATexto({*arranque, milisegundos, instanteUtc()}) : std::string()}};
        }
        if (activo.empty()) {
            r = mensaje(kNoExisteAnadir);
            return {};
        }
        r = mensaje("El programa ya ha sido iniciado a las: " + horaATexto(registro.hora(kHoraInicio, ahoraFechaHora())));
        return {};
    });
    return r;
}

Respuesta pararPrograma(const std::string& nombre) {
    comprobarNombre(nombre);
    if (nombre.empty()) return mensaje(kSeleccionar, true);
    Respuesta r;
    modificar(nombre, [&](const RegistroPrograma& registro) -> std::vector<CambioIni> {
        r = {};
        if (registro.texto(kActivo) == "N") {
            r = mensaje("El programa ya ha sido parado a las " + horaATexto(registro.hora(kHoraFin, ahoraFechaHora())));
            return {};
        }
        // A name that was never added has no record to stop. A deleted program keeps its keys
        // ("Activo" empty among them) and stops from its old start.
        if (!registro.tiene(kActivo) && !registro.tiene(kMinutos) && !registro.tiene(kInicioTemporizador)) {
            r = mensaje(kNoExisteAnadir);
            return {};
        }
        const double previos = registro.realEstricto(kMinutos, 0);
        LecturasParada lecturas;
        lecturas.inicioTicks = registro.realEstricto(kInicioTemporizador, 0);
        lecturas.inicio = textoAInicioSistema(registro.texto(kInicioSistema));
        lecturas.milisegundos = milisegundosDesdeArranque();
        lecturas.arranque = identidadArranque();
        lecturas.instante = instanteUtc();
        const Parada parada = calcularParada(lecturas);
        r.mensaje = mensajeParada(parada, lecturas, registro);
        r.minutosSumados = parada.segundos / 60;
        return {{kFinTemporizador, realATexto(ticksDe(lecturas.milisegundos))},
                {kHoraFin, horaATexto(ahoraFechaHora())},
                {kMinutos, realATexto(nuevoTotal(previos, parada.segundos))},
                {kActivo, "N"}};
    });
    return r;
}

Respuesta informePrograma(const std::string& nombre) {
    comprobarNombre(nombre);
    if (nombre.empty()) return mensaje(kSeleccionar);
    const RegistroPrograma registro = RegistroPrograma::leer(nombre);
    if (registro.ausente()) return mensaje("El programa no existe o ha sido eliminado.");
    const double precio = registro.real(kPrecioHora, 0);
    const double minutos = registro.real(kMinutos, 0);
    const double horas = minutos / 60;
    Respuesta r;
    r.informe.push_back("Programa: " + nombre);
    r.informe.push_back("Precio Hora: " + realATexto(precio));
    // Exactly 60 minutes already shows as hours.
    if (horas >= 1) r.informe.push_back("Horas: " + realATexto(horas));
    else r.informe.push_back("Minutos: " + realATexto(minutos));
    // The amount uses the hours in both cases, and is not rounded to a double before it is
    // written.
    r.informe.push_back("Importe: " + extendidoATexto(static_cast<long double>(precio) * horas));
    return r;
}

bool programaEliminado(const std::string& nombre) {
    comprobarNombre(nombre);
    return RegistroPrograma::leer(nombre).ausente();
}

std::vector<ProgramaEnMarcha> programasEnMarcha() { return leerListaYEnMarcha({}); }

std::vector<ProgramaEnMarcha> leerListaYEnMarcha(const std::function<void(const std::string&)>& anadir) {
    std::vector<ProgramaEnMarcha> enMarcha;
    leerListaProgramas(rutaArchivoIni(), anadir, [&](std::string_view texto) {
        std::unordered_set<std::string> vistos;
        for (SeccionIni& seccion : leerSeccionesIni(texto, {kActivo, kHoraInicio})) {
            // Only the first section of a name is the program's record.
            if (!vistos.insert(nombreSinCaja(seccion.nombre)).second) continue;
            const RegistroPrograma registro(seccion.nombre, std::move(seccion.claves));
            if (registro.texto(kActivo) == "S") enMarcha.push_back({seccion.nombre, desdeDe(registro)});
        }
    });
    return enMarcha;
}
