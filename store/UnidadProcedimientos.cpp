/*
 * Reads and writes single settings, all carried as text. The numeric writers format their value
 * and hand it to escribirCadenaIni; the numeric readers parse what leerCadenaIni returns. Nothing
 * is kept between calls, so another process may write between a read and the write that follows
 * it.
 */
#include "UnidadProcedimientos.h"

#include "ArchivoIni.h"
#include "Errores.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "IniTexto.h"
#include "UbicacionIni.h"

std::string leerCadenaIni(const std::string& seccion, const std::string& clave, const std::string& porDefecto) {
    auto valor = leerArchivoAbierto(abrirArchivoIniEnUso(),
                                    [&](std::string_view texto) { return leerValorIni(texto, seccion, clave); });
    // Two levels of optional: the outer is empty without a file, the inner without the key. A key
    // stored empty passes both and returns "", not the default.
    if (valor && *valor) return **std::move(valor);
    std::string defecto = porDefecto;
    // For "si  " the last non-blank is at 1, so erasing starts at 2; for all blanks npos + 1 wraps
    // to 0 and clears everything.
    defecto.erase(defecto.find_last_not_of(' ') + 1);
    return defecto;
}

void escribirCadenaIni(const std::string& seccion, const std::string& clave, const std::string& valor) {
    escribirValorArchivoIni(rutaArchivoIni(), seccion, clave, valor);
}

void escribirRealIni(const std::string& seccion, const std::string& clave, double valor) {
    escribirCadenaIni(seccion, clave, realATexto(valor));
}

void escribirFechaIni(const std::string& seccion, const std::string& clave, double valor) {
    escribirCadenaIni(seccion, clave, fechaATexto(valor));
}

void escribirHoraIni(const std::string& seccion, const std::string& clave, double valor) {
    escribirCadenaIni(seccion, clave, horaATexto(valor));
}

double leerHoraIni(const std::string& seccion, const std::string& clave, double porDefecto) {
    const std::string texto = leerCadenaIni(seccion, clave, "");
    // With "" as the default, a missing key and an empty one look alike here.
    if (texto.empty()) return porDefecto;
    try {
        return textoAHora(texto);
    } catch (const EConvertError&) {
        return porDefecto;
    }
}

double leerRealIni(const std::string& seccion, const std::string& clave, double porDefecto) {
    const std::string texto = leerCadenaIni(seccion, clave, "");
    if (texto.empty()) return porDefecto;
    try {
        return textoARealGuardado(texto);
    } catch (const EConvertError&) {
        return porDefecto;
    }
}
