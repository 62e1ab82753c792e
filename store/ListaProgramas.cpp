#include "ListaProgramas.h"

#include "ArchivoTexto.h"
#include "CodificacionIni.h"
#include "LineasTexto.h"

namespace {
constexpr char kCtrlZ = '\x1A';
}  // namespace

void listarProgramas(std::string_view texto, const std::function<void(const std::string&)>& anadir) {
    texto.remove_prefix(largoMarcaUtf8(texto));
    for (std::size_t pos = 0; pos < texto.size();) {
        if (texto[pos] == kCtrlZ) return;  // Ctrl-Z where a line begins ends the file
        const LineaTexto l = lineaDesde(texto, pos);
        pos = l.siguiente;
        const std::string_view linea = texto.substr(l.inicio, l.fin - l.inicio);
        // Most lines are no header, and are passed over without being copied.
        if (!linea.starts_with('[')) continue;
        // A header line of at least three characters gives them from the second to the
        // next-to-last, "[Web];nota" giving "Web];not", each line in its own encoding.
        if (codificacionDeLinea(linea) == CodificacionIni::windows1252) {
            if (linea.size() >= 3) anadir(windows1252AUtf8(linea.substr(1, linea.size() - 2)));
            continue;
        }
        const std::size_t caracteres = contarCaracteres(linea);
        if (caracteres >= 3) anadir(std::string(primerosCaracteres(linea.substr(1), caracteres - 2)));
    }
}

void leerListaProgramas(const std::string& ruta, const std::function<void(const std::string&)>& anadir,
                        const std::function<void(std::string_view)>& conTexto) {
    leerListaProgramas(ArchivoBloqueado::abrirParaLeer(ruta), anadir, conTexto);
}

void leerListaProgramas(std::optional<ArchivoBloqueado> archivo, const std::function<void(const std::string&)>& anadir,
                        const std::function<void(std::string_view)>& conTexto) {
    leerArchivoAbierto(
        std::move(archivo),
        [&](std::string_view texto) {
            if (anadir) listarProgramas(texto, anadir);
            if (conTexto) conTexto(texto);
            return true;
        },
        [&](std::string_view parcial) {
            // The whole lines read before the failure are listed.
            if (!anadir) return;
            const std::size_t salto = parcial.find_last_of("\r\n");
            listarProgramas(parcial.substr(0, salto == std::string_view::npos ? 0 : salto + 1), anadir);
        });
}
