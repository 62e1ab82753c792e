/*
 * Keeps the window's inactivity threshold, in seconds, as readable text under one key of an INI
 * file. Reading parses that text and falls back to the default when it is absent or not
 * understood; saving makes the folders, formats the number and writes it. Zero stands for never.
 * Both work out the path afresh at each call.
 */
#include "ConfiguracionVentana.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "ArchivoIni.h"
#include "EntornoVentana.h"
#include "Errores.h"
#include "MensajesArchivo.h"

namespace {

constexpr char kSeccion[] = "Ventana";
constexpr char kClave[] = "Inactividad";
constexpr int kUmbralMaximo = 24 * 3600;

std::string_view sinBlancos(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

}  // namespace

std::string carpetaConfiguracionVentana() {
    if (const auto* s = serviciosVentanaSimulados(); s && s->carpetaConfiguracion) return *s->carpetaConfiguracion + "/velora";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is used instead.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velora";
    const char* casa = std::getenv("HOME");
    return std::string(casa ? casa : "") + "/.config/velora";
}

std::string rutaConfiguracionVentana() { return carpetaConfiguracionVentana() + "/velora.conf"; }

// Returns seconds, or nothing for a text it refuses: "5" and "5 min" give 300, "90 s" gives 90 and
// "nunca" gives 0, while "0 s", "2 h" and "1441 min" (86460, over the 86400 limit) are refused.
std::optional<int> textoAUmbral(std::string_view texto) {
    texto = sinBlancos(texto);
    if (texto == "nunca" || texto == "Nunca") return 0;
    int numero = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    if (error != std::errc() || fin == texto.data()) return std::nullopt;
    const std::string_view unidad = sinBlancos(texto.substr(static_cast<std::size_t>(fin - texto.data())));
    long segundos = 0;
    if (unidad.empty() || unidad == "min") segundos = numero * 60L;
    else if (unidad == "s") segundos = numero;
    else return std::nullopt;
    if (segundos < 1 || segundos > kUmbralMaximo) return std::nullopt;
    return static_cast<int>(segundos);
}

// Whole minutes come first: 300 gives "5 min", 90 gives "90 s". From 1 to 86400 the text parses
// back to the same number.
std::string umbralATexto(int segundos) {
    if (segundos <= 0) return "nunca";
    if (segundos % 60 == 0) return std::to_string(segundos / 60) + " min";
    return std::to_string(segundos) + " s";
}

int leerUmbralInactividad() {
    const std::optional<std::string> texto = leerValorArchivoIni(rutaConfiguracionVentana(), kSeccion, kClave);
    if (!texto) return kUmbralPorDefecto;
    return textoAUmbral(*texto).value_or(kUmbralPorDefecto);
}

void guardarUmbralInactividad(int segundos) {
    // ~/.config may be missing on a new account; velora's own folder is the user's alone.
    const std::string carpeta = carpetaConfiguracionVentana();
    const std::string padre = carpeta.substr(0, carpeta.rfind('/'));
    // Parent first, since mkdir makes one level at a time; a folder already there is accepted and
    // keeps its permissions.
    for (const std::string& c : {padre, carpeta})
        if (::mkdir(c.c_str(), 0700) != 0 && errno != EEXIST)
            throw EIniFileException(mensajeFalloArchivo(errno, PasoES::escribirEnCarpeta, c));
    const std::string ruta = rutaConfiguracionVentana();
    const mode_t mascara = ::umask(0077);  // a new file, the user's alone
    // The mask belongs to the whole process, so it is put back on failure as well as on success.
    try {
        escribirValorArchivoIni(ruta, kSeccion, kClave, umbralATexto(segundos));
    } catch (...) {
        ::umask(mascara);
        throw;
    }
    ::umask(mascara);
}
