#include "ListaProgramas.h"


#include "ArchivoTexto.h"
#include "CodificacionIni.h"

namespace {
constexpr char kCtrlZ = '\x1A';
}  // namespace

void listarProgramas(std::string_view texto, const std::function<void(const std::string&)>& anadir) {
    texto.remove_prefix(largoMarcaUtf8(texto));
    std::string linea;
    for (std::size_t pos = 0; pos < texto.size();) {
        if (texto[pos] == kCtrlZ) return;  // Ctrl-Z where a line begins ends the file
        std::size_t salto = texto.find('\n', pos);
        if (salto == std::string_view::npos) salto = texto.size();
        // A carriage return is no part of a line's text, wherever it stands.
        linea.clear();
        for (const char c : texto.substr(pos, salto - pos))
            if (c != '\r') linea.push_back(c);
        pos = salto + 1;
        if (linea.empty() || linea.front() != '[') continue;
        // A header line of at least three characters gives them from the second to the
        // next-to-last, "[Web];nota" giving "Web];not", each line in its own encoding.
        if (codificacionDeLinea(linea) == CodificacionIni::windows1252) {
            if (linea.size() >= 3) anadir(windows1252AUtf8(std::string_view(linea).substr(1, linea.size() - 2)));
            continue;
        }
        const std::size_t caracteres = contarCaracteres(linea);
        if (caracteres >= 3) anadir(std::string(primerosCaracteres(std::string_view(linea).substr(1), caracteres - 2)));
    }
}

void leerListaProgramas(const std::string& ruta, const std::function<void(const std::string&)>& anadir) {
    leerArchivoTexto(
        ruta,
        [&](std::string_view texto) {
            listarProgramas(texto, anadir);
            return true;
        },
        [&](std::string_view parcial) {
            // The whole lines read before the failure are listed.
            const std::size_t salto = parcial.rfind('\n');
            listarProgramas(parcial.substr(0, salto == std::string_view::npos ? 0 : salto + 1), anadir);
        });
}
