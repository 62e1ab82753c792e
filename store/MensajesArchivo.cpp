/*
 * Turns an errno value, the step that failed and a path into one Spanish sentence, and quotes
 * paths for people and for shells. The step picks the wording, and codes without a special one get
 * the general text of mensajeErrorES. Both quotings rest on textoVisible: rutaCitada shows its
 * result, while entreComillas only asks it whether anything would be escaped, since a command
 * needs the exact bytes.
 */
#include "MensajesArchivo.h"

#include <cerrno>

#include "ArchivoTexto.h"
#include "CodificacionIni.h"
#include "TextoVisible.h"

std::string rutaCitada(std::string_view ruta) { return "«" + textoVisible(ruta) + "»"; }

std::string mensajeFalloArchivo(int codigo, PasoES paso, std::string_view ruta) {
    const std::string archivo = "el archivo " + rutaCitada(ruta);
    const bool denegado = codigo == EACCES || codigo == EPERM;
    switch (paso) {
    case PasoES::leer: break;
    case PasoES::bloquear:
        if (codigo == EWOULDBLOCK)
            return "Otro programa tiene bloqueado " + archivo + " y no lo ha soltado en " +
                   std::to_string(kEsperaBloqueoMs / 1000) + " segundos";
        return mensajeErrorES(codigo) + ": no se puede bloquear " + archivo;
    case PasoES::escribirEnCarpeta:
        // Only a refusal or a missing path is blamed on the folder; other codes, such as a full
        // disk, fall through to the wording for the file.
        if (denegado || codigo == ENOENT) {
            const std::size_t barra = ruta.rfind('/');
            // "velora.INI" gives ".", "/velora.INI" gives "/" and "/x/velora.INI" gives "/x".
            const std::string_view carpeta = barra == std::string_view::npos ? std::string_view(".")
                                             : barra == 0                    ? std::string_view("/")
                                                                             : ruta.substr(0, barra);
            return denegado ? "Permiso denegado: la carpeta " + rutaCitada(carpeta) + " no admite escritura"
                            : "No existe la carpeta " + rutaCitada(carpeta) + ": no se puede escribir " + archivo;
        }
        [[fallthrough]];
    case PasoES::escribir:
        if (denegado) return "Permiso denegado: " + archivo + " no admite escritura";
        return mensajeErrorES(codigo, OperacionES::escritura) + ": no se puede escribir " + archivo;
    }
    return mensajeErrorES(codigo) + ": no se puede leer " + archivo;
}

std::string entreComillas(const std::string& ruta) {
    std::string citada = "'";
    if (textoVisible(ruta) == ruta) {
        // No escape works inside single quotes, so an apostrophe closes them, stands escaped and
        // reopens them: a'b becomes 'a'\''b'.
        for (const char c : ruta) citada += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return citada + "'";
    }
    citada = "$'";
    for (std::size_t i = 0; i < ruta.size();) {
        const std::string_view caracter = std::string_view(ruta).substr(i, largoDeCaracter(std::string_view(ruta).substr(i)));
        i += caracter.size();
        if (caracter == "\\" || caracter == "'") {
            citada += "\\" + std::string(caracter);
        } else if (textoVisible(caracter) == caracter) {
            citada += caracter;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            // Each byte is cast to unsigned first, as a negative char would index outside kHex.
            for (const char c : caracter)
                citada += {'\\', 'x', kHex[static_cast<unsigned char>(c) >> 4], kHex[static_cast<unsigned char>(c) & 0xF]};
        }
    }
    return citada + "'";
}
