#include "ArchivoIni.h"

#include "Errores.h"
#include "RutaEjecutable.h"

std::string rutaIniDeEjecutable(const std::string& rutaEjecutable) { return rutaEjecutable + ".INI"; }
std::string rutaArchivoIni() { return rutaIniDeEjecutable(rutaEjecutable()); }
std::optional<std::string> leerValorArchivoIni(const std::string&, const std::string&, const std::string&) { return std::nullopt; }
void escribirValorArchivoIni(const std::string& ruta, const std::string&, const std::string&, const std::string&) {
    throw EIniFileException("Unable to write to " + ruta);
}
