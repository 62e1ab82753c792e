/*
 * Names, lists and vets the per-year session files that sit beside a settings file. Building a
 * name and searching the folder start from the same root, the settings path without its extension,
 * so a name built for years 1 to 9999 is one that the listing recognises. Opening hands a file
 * over only after the ownership check, while the listing looks at names alone. No state is kept
 * between calls.
 */
#include "ArchivosAnuales.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "Errores.h"
#include "MensajesArchivo.h"
#include "UbicacionIni.h"

namespace {

constexpr std::string_view kExtension = ".INI";

// The settings file's name less its ".INI", with the folder: what every year file's name starts
// with before its "-AAAA.INI".
std::string raizDe(const std::string& rutaIni) {
    const std::size_t barra = rutaIni.rfind('/');
    const std::size_t nombre = barra == std::string::npos ? 0 : barra + 1;
    // Keeps the four characters compared inside the file name: a shorter name is returned whole,
    // and the subtraction below cannot wrap.
    if (rutaIni.size() >= nombre + kExtension.size()) {
        const std::string_view final = std::string_view(rutaIni).substr(rutaIni.size() - kExtension.size());
        if (std::equal(final.begin(), final.end(), kExtension.begin(), kExtension.end(),
                       [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return rutaIni.substr(0, rutaIni.size() - kExtension.size());
    }
    return rutaIni;
}

std::string carpetaDe(const std::string& ruta) {
    const std::size_t barra = ruta.rfind('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : ruta.substr(0, barra);
}

}  // namespace

std::string rutaArchivoAnual(const std::string& rutaIni, int anio) {
    std::string cifras = std::to_string(anio);
    // Year 987 becomes "0987", the fixed width that aniosConArchivo counts on.
    if (cifras.size() < 4) cifras.insert(0, 4 - cifras.size(), '0');
    return raizDe(rutaIni) + "-" + cifras + std::string(kExtension);
}

std::vector<int> aniosConArchivo(const std::string& rutaIni) {
    const std::string raiz = raizDe(rutaIni);
    const std::size_t barra = raiz.rfind('/');
    const std::string prefijo = (barra == std::string::npos ? raiz : raiz.substr(barra + 1)) + "-";
    std::vector<int> anios;
    DIR* dir = ::opendir(carpetaDe(rutaIni).c_str());
    if (!dir) return anios;
    while (const dirent* entrada = ::readdir(dir)) {
        const std::string_view nombre = entrada->d_name;
        // For the prefix "velora-" the length must be 7 + 4 + 4 = 15, so "velora-2025-1.INI" is
        // passed over and the slice below always holds four characters. The extension must be in
        // capitals, as rutaArchivoAnual writes it.
        if (nombre.size() != prefijo.size() + 4 + kExtension.size() || !nombre.starts_with(prefijo) ||
            !nombre.ends_with(kExtension))
            continue;
        const std::string_view cifras = nombre.substr(prefijo.size(), 4);
        if (!std::all_of(cifras.begin(), cifras.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        // Four digits fit an int, so stoi cannot throw here; "0000" is then dropped.
        const int anio = std::stoi(std::string(cifras));
        if (anio >= 1) anios.push_back(anio);
    }
    ::closedir(dir);
    // readdir gives entries in no set order.
    std::sort(anios.begin(), anios.end());
    return anios;
}

void comprobarArchivoAnual(const std::string& ruta, const struct stat& estado) {
    const uid_t yo = usuarioEfectivo();
    struct stat carpeta {};
    if (estado.st_uid != yo && ::stat(carpetaDe(ruta).c_str(), &carpeta) == 0 &&
        otrosEscribenEnCarpeta(carpeta, estado, yo))
        throw EArchivoRechazado("El archivo de sesiones antiguas " + rutaCitada(ruta) + " es de otro usuario (uid " +
                                std::to_string(estado.st_uid) +
                                ") y está en una carpeta en la que pueden escribir otros usuarios; no se usa y no se ha "
                                "cambiado nada");
    if (carpetaDe(ruta) == carpetaDe(rutaIniPorUsuario()))
        if (auto rechazo = rechazoArchivoDelUsuario(ruta)) throw EArchivoRechazado(*rechazo);
}

std::optional<ArchivoBloqueado> abrirArchivoAnual(const std::string& ruta) {
    std::optional<ArchivoBloqueado> archivo = ArchivoBloqueado::abrirParaLeer(ruta);
    // Checked on the status that the opened file carries; a refusal throws, so the caller gets no
    // file.
    if (archivo) comprobarArchivoAnual(ruta, archivo->estado());
    return archivo;
}
