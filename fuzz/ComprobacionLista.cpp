// The program list scan's properties. An input is one byte of choices and the file's bytes
// (the rest). With bit 0 of the choices the file begins with a line of filler that puts the
// bytes across 64 KiB, the size that the read's buffer starts at, 1 to 128 bytes before it
// (bits 1 to 7); the filler ends in a line feed when the count is odd, so that the bytes either
// start a line or go on the filler's.
#include "Comprobaciones.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "CodificacionIni.h"
#include "EntradaFuzz.h"
#include "Errores.h"
#include "ListaProgramas.h"
#include "Utf8Fuzz.h"

namespace {

using Fallo = std::optional<std::string>;

constexpr std::size_t kBufferInicial = 64 * 1024;

// The names that the line rules give, read plainly over the whole text: a UTF-8 byte-order
// mark at the start is no part of the first line; lines end at CRLF, at a line feed or at a
// lone carriage return; a Ctrl-Z where a line begins ends the file; a line of three
// characters or more that begins with "[" gives its second to next-to-last characters. A line
// that is not valid UTF-8 is in Windows-1252, a byte a character, and its name comes as UTF-8.
std::vector<std::string> nombresEsperados(std::string_view texto) {
    constexpr std::string_view kMarca = "\xEF\xBB\xBF";
    if (texto.starts_with(kMarca)) texto.remove_prefix(kMarca.size());
    std::vector<std::string> nombres;
    std::size_t i = 0;
    while (i < texto.size()) {
        if (texto[i] == '\x1A') break;
        std::size_t salto = texto.find_first_of("\r\n", i);
        if (salto == std::string_view::npos) salto = texto.size();
        const std::string linea(texto.substr(i, salto - i));
        i = salto + (texto.substr(salto).starts_with("\r\n") ? 2 : 1);
        if (linea.empty() || linea[0] != '[') continue;
        if (!utf8fuzz::valido(linea)) {
            if (linea.size() >= 3) nombres.push_back(utf8fuzz::desdeWindows1252(linea.substr(1, linea.size() - 2)));
            continue;
        }
        const std::size_t n = utf8fuzz::caracteres(linea);
        if (n >= 3) nombres.emplace_back(utf8fuzz::primeros(std::string_view(linea).substr(1), n - 2));
    }
    return nombres;
}

const std::string& rutaTemporal() {
    static const std::string ruta = [] {
        const char* tmpdir = std::getenv("TMPDIR");
        const char* base = tmpdir && *tmpdir ? tmpdir : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string plantilla = std::string(base) + "/velora-lista-XXXXXX";
        if (!::mkdtemp(plantilla.data())) std::abort();
        return plantilla + "/velora.INI";
    }();
    static const bool limpieza = [] {
        return std::atexit([] {
            ::unlink(rutaTemporal().c_str());
            ::rmdir(rutaTemporal().substr(0, rutaTemporal().rfind('/')).c_str());
        }) == 0;
    }();
    static_cast<void>(limpieza);
    return ruta;
}

std::string mostrar(const std::string& s) {
    std::string r = "\"";
    for (std::size_t i = 0; i < s.size() && i < 80; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"') {
            r += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            r += hex;
        }
    }
    return r + (s.size() > 80 ? "...\"" : "\"");
}

Fallo comprobar(std::string_view datos) {
    EntradaFuzz entrada(datos);
    const std::uint8_t opciones = entrada.byte();
    std::string texto;
    if (opciones & 1) {
        const std::size_t antesDelLimite = (opciones >> 1) + 1u;
        texto.assign(kBufferInicial - antesDelLimite, 'x');
        if (antesDelLimite % 2 == 1) texto.back() = '\n';
    }
    texto.append(entrada.resto());

    const std::string& ruta = rutaTemporal();
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "the test file could not be made";
    const bool escrito = ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    if (::close(fd) != 0 || !escrito) return "the test file could not be written";

    std::vector<std::string> nombres;
    // A text in UTF-16 is refused whole.
    try {
        leerListaProgramas(ruta, [&nombres](const std::string& nombre) { nombres.push_back(nombre); });
    } catch (const EArchivoRechazado& e) {
        if (esUtf16(texto)) return std::nullopt;
        return std::string("refused: ") + e.what();
    }
    if (esUtf16(texto)) return "a text in UTF-16 was listed";
    const std::vector<std::string> esperados = nombresEsperados(texto);
    for (std::size_t i = 0; i < nombres.size() || i < esperados.size(); ++i) {
        if (i >= nombres.size()) return "name " + std::to_string(i) + " missing: " + mostrar(esperados[i]);
        if (i >= esperados.size()) return "name " + std::to_string(i) + " too many: " + mostrar(nombres[i]);
        if (nombres[i] != esperados[i])
            return "name " + std::to_string(i) + " is " + mostrar(nombres[i]) + ", not " + mostrar(esperados[i]);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> comprobarListaProgramas(std::string_view datos) {
    try {
        return comprobar(datos);
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
}
