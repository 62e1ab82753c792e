/*
 * Reads one program's section of the settings file into memory and answers questions about its
 * keys from that copy. The filter decides during the read which lines are kept, so the accessors
 * can see nothing that it dropped. Text lookup underlies the number and time readers, which differ
 * in whether unreadable text becomes the default or an exception.
 */
#include "RegistroPrograma.h"

#include "SesionesAnuales.h"

#include <array>
#include <iterator>
#include <utility>

#include "ArchivoIni.h"
#include "Errores.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "Sesiones.h"
#include "UbicacionIni.h"

RegistroPrograma::RegistroPrograma(std::string nombre, std::optional<std::vector<ClaveIni>> claves)
    : nombre_(std::move(nombre)), claves_(std::move(claves)) {}

RegistroPrograma RegistroPrograma::leer(const std::string& nombre, bool sesiones) {
    auto claves = leerArchivoAbierto(abrirArchivoIniEnUso(), [&](std::string_view texto) {
        return SeccionBuscadaIni(texto, nombre).claves(filtroDeClaves(sesiones));
    });
    // Two levels of optional fold into one here: no result from the file and no such section both
    // leave the record without keys.
    return RegistroPrograma(nombre, claves ? *std::move(claves) : std::nullopt);
}

std::function<bool(std::string_view)> RegistroPrograma::filtroDeClaves(bool sesiones) {
    // A key missing from this table is dropped by leer() and then reads as absent, so a new key of
    // the record must be added here too.
    static constexpr const char* kConocidas[] = {claves::kActivo, claves::kFechaInicio, claves::kHoraInicio,
                                                 claves::kInicioTemporizador, claves::kFinTemporizador, claves::kHoraFin,
                                                 claves::kMinutos, claves::kPrecioHora, claves::kInicioSistema};
    // Of the record's own keys, only the first line reads: a repeated one is left out.
    return [vistas = std::array<bool, std::size(kConocidas)>{}, sesiones](std::string_view clave) mutable {
        if (clave.starts_with(kPrefijoSesion) || clave.starts_with(kPrefijoQuitada)) return sesiones;
        for (std::size_t i = 0; i < std::size(kConocidas); ++i) {
            if (!mismoNombreIni(clave, kConocidas[i])) continue;
            // exchange returns the old mark: a first "Minutos" gives !false and is kept, a second
            // gives !true and is dropped.
            return !std::exchange(vistas[i], true);
        }
        return false;
    };
}

const std::vector<ClaveIni>& RegistroPrograma::claves() const {
    // Static, so that the reference returned for a missing section stays valid after the call.
    static const std::vector<ClaveIni> ninguna;
    return claves_ ? *claves_ : ninguna;
}

bool RegistroPrograma::tiene(std::string_view clave) const {
    return claves_ && valorDeClave(*claves_, clave).has_value();
}

std::string RegistroPrograma::texto(std::string_view clave) const {
    if (!claves_) return {};
    return valorDeClave(*claves_, clave).value_or(std::string());
}

double RegistroPrograma::real(std::string_view clave, double porDefecto) const {
    try {
        return realEstricto(clave, porDefecto);
    } catch (const EValorGuardado&) {
        return porDefecto;
    }
}

double RegistroPrograma::realEstricto(std::string_view clave, double porDefecto) const {
    const std::string valor = texto(clave);
    if (valor.empty()) return porDefecto;
    try {
        return textoARealGuardado(valor);
    } catch (const EConvertError&) {
        // yaDiceQueNoHaCambiado searches messages for "No se ha cambiado nada"; rewording it here
        // would make that check fail.
        throw EValorGuardado("El programa «" + nombre_ + "» guarda en «" + std::string(clave) + "» el texto «" +
                             valor + "», que no es un número. No se ha cambiado nada: corrija ese valor en el "
                             "archivo de configuración");
    }
}

double RegistroPrograma::hora(std::string_view clave, double porDefecto) const {
    const std::string valor = texto(clave);
    if (valor.empty()) return porDefecto;
    try {
        return textoAHora(valor);
    } catch (const EConvertError&) {
        return porDefecto;
    }
}
