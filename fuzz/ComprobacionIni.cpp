// The INI engine's properties. An input is one byte of choices, then the section, the key and
// the value (each a field of EntradaFuzz: two bytes of length, low byte first, then the
// bytes), then the file's text (the rest of the input). Choices:
//   bit 0  the write goes through the real file as well
//   bit 1  the section name is repeated to over 2,000 characters
//   bit 2  the value is repeated to over 2,047 characters (the read's cut)
//   bit 3  a second value follows, written through the section name in capitals
//   bit 4  with bit 0, the file has 520 KiB of comment lines before the text
#include "Comprobaciones.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "ArchivoIni.h"
#include "EntradaFuzz.h"
#include "Errores.h"
#include "IniTexto.h"
#include "Utf8Fuzz.h"

namespace {

using Fallo = std::optional<std::string>;

bool esBlanco(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view sinBlancos(std::string_view s) {
    while (!s.empty() && esBlanco(s.front())) s.remove_prefix(1);
    while (!s.empty() && esBlanco(s.back())) s.remove_suffix(1);
    return s;
}

char primerCaracter(std::string_view s) {
    for (char c : s)
        if (!esBlanco(c)) return c;
    return '\0';
}

// A text for a message: printable ASCII as it is, other bytes as \xHH, long texts cut.
std::string mostrar(std::string_view s) {
    std::string r = "\"";
    for (std::size_t i = 0; i < s.size() && i < 160; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            r += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            r += hex;
        }
    }
    if (s.size() > 160) r += "...(" + std::to_string(s.size()) + " bytes)";
    return r + "\"";
}

constexpr std::string_view kMarca = "\xEF\xBB\xBF";

// A line as the layout defines it: CRLF, LF and a lone CR each end one.
struct Linea {
    std::string_view contenido;
    std::string_view fin;
    bool operator==(const Linea&) const = default;
};

std::vector<Linea> lineas(std::string_view t) {
    std::vector<Linea> r;
    std::size_t i = t.starts_with(kMarca) ? kMarca.size() : 0;  // the mark is no part of a line
    while (i < t.size()) {
        const std::size_t j = t.find_first_of("\r\n", i);
        if (j == std::string_view::npos) {
            r.push_back({t.substr(i), {}});
            break;
        }
        const std::size_t largo = (t[j] == '\r' && j + 1 < t.size() && t[j + 1] == '\n') ? 2 : 1;
        r.push_back({t.substr(i, j - i), t.substr(j, largo)});
        i = j + largo;
    }
    return r;
}

bool ascii(std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Each line is in its own encoding: UTF-8 when valid, Windows-1252 otherwise.
bool lineaEnWindows1252(std::string_view linea) { return !utf8fuzz::valido(linea); }

// New text goes into Windows-1252 when every line beyond ASCII is in it (and there is no
// byte-order mark), into UTF-8 otherwise.
bool nuevoEnWindows1252(std::string_view texto) {
    if (texto.starts_with(kMarca)) return false;
    bool alguna = false;
    for (const Linea& l : lineas(texto)) {
        if (ascii(l.contenido)) continue;
        if (!lineaEnWindows1252(l.contenido)) return false;
        alguna = true;
    }
    return alguna;
}

// A name or value as it stands in bytes written in that encoding, or nothing when the code page
// cannot hold it.
std::optional<std::string> codificar(bool windows1252, std::string_view s) {
    if (windows1252) return utf8fuzz::aWindows1252(s);
    return std::string(s);
}

// A name or value of a line, as UTF-8.
std::string descodificar(std::string_view linea, std::string_view s) {
    return lineaEnWindows1252(linea) ? utf8fuzz::desdeWindows1252(s) : std::string(s);
}

// What a write must refuse: names that are not UTF-8 or hold a line break or NUL, a value that
// is not UTF-8 or holds a line break, a key that its line would not read back.
bool debeRechazarse(std::string_view seccion, std::string_view clave, std::string_view valor) {
    using namespace std::string_view_literals;
    const auto tiene = [](std::string_view s, std::string_view cuales) {
        return s.find_first_of(cuales) != std::string_view::npos;
    };
    if (tiene(seccion, "\r\n\0"sv) || tiene(clave, "\r\n\0"sv) || tiene(valor, "\r\n")) return true;
    if (!utf8fuzz::valido(seccion) || !utf8fuzz::valido(clave) || !utf8fuzz::valido(valor)) return true;
    // A key line is the key, "=" and the value: no key that would make it a header, a comment or
    // the line of another key.
    const std::string_view claveEscrita = sinBlancos(clave);
    return claveEscrita.starts_with('[') || claveEscrita.starts_with(';') || tiene(claveEscrita, "=");
}

// What a write may refuse besides: text that Windows-1252 cannot hold, when the text has a line
// in that code page that the write could have to match.
bool puedeRechazarse(std::string_view texto, std::string_view seccion, std::string_view clave, std::string_view valor) {
    bool hayWindows1252 = false;
    for (const Linea& l : lineas(texto)) hayWindows1252 = hayWindows1252 || (!ascii(l.contenido) && lineaEnWindows1252(l.contenido));
    return hayWindows1252 &&
           (!utf8fuzz::aWindows1252(seccion) || !utf8fuzz::aWindows1252(sinBlancos(clave)) || !utf8fuzz::aWindows1252(valor));
}

// The value as a read gives it back: blanks around it gone, then one pair of enclosing quotes,
// then cut to 2,047 characters.
std::string leidoEsperado(std::string_view valor) {
    valor = sinBlancos(valor);
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        valor = valor.substr(1, valor.size() - 2);
    return std::string(utf8fuzz::primeros(valor, 2047));
}

std::string repetir(const std::string& s, std::size_t minimo) {
    if (s.empty()) return s;
    std::string r = s;
    while (r.size() < minimo) r += s;
    return r;
}

std::string mayusculasAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// `despues` is `antes` with one key line replaced in place (same line end), or with the key's
// line (and before it the section's header, at the end of the text) inserted, the last line
// given a line end first when it has none. `exacto` also checks the bytes of the new lines.
Fallo comprobarLineas(std::string_view antes, std::string_view despues, std::string_view seccion,
                      std::string_view clave, std::string_view valor, bool exacto) {
    if (antes.starts_with(kMarca) != despues.starts_with(kMarca)) return "the byte-order mark came or went";
    const std::vector<Linea> a = lineas(antes);
    const std::vector<Linea> d = lineas(despues);
    // New lines end like the first line: CRLF, LF or a lone CR (LF when the text has no line end).
    const std::string_view fin = a.empty() || a[0].fin.empty() ? std::string_view("\n") : std::string_view(a[0].fin);
    const bool nuevo1252 = nuevoEnWindows1252(antes);
    const std::string lineaClave =
        codificar(nuevo1252, sinBlancos(clave)).value_or("") + "=" + codificar(nuevo1252, valor).value_or("");

    if (d.size() == a.size()) {
        std::vector<std::size_t> distintas;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == d[i])) distintas.push_back(i);
        if (distintas.empty()) return antes == despues ? Fallo{} : Fallo{"the text changed, its lines did not"};
        if (distintas.size() > 1)
            return "lines " + std::to_string(distintas[0]) + " and " + std::to_string(distintas[1]) + " both changed";
        const Linea& vieja = a[distintas[0]];
        const Linea& nueva = d[distintas[0]];
        if (vieja.fin != nueva.fin) return "the replaced line's end changed";
        const std::size_t igual = vieja.contenido.find('=');
        const char primero = primerCaracter(vieja.contenido);
        if (igual == std::string_view::npos || primero == '[' || primero == ';')
            return "a line that holds no key was replaced: " + mostrar(vieja.contenido);
        const std::string_view claveVieja = sinBlancos(vieja.contenido.substr(0, igual));
        if (!mismoNombreIni(descodificar(vieja.contenido, claveVieja), sinBlancos(clave)))
            return "the line of another key was replaced: " + mostrar(vieja.contenido);
        // The value goes in the encoding of the key that the line keeps, when the key lies
        // beyond ASCII, so that the line reads whole.
        const bool valor1252 = ascii(claveVieja) ? nuevo1252 : lineaEnWindows1252(vieja.contenido);
        if (exacto && nueva.contenido != std::string(claveVieja) + "=" + codificar(valor1252, valor).value_or(""))
            return "the replaced line reads " + mostrar(nueva.contenido);
        return std::nullopt;
    }
    if (d.size() < a.size()) return "the text lost lines";
    const std::size_t anadidas = d.size() - a.size();
    if (anadidas > 2) return std::to_string(anadidas) + " lines were added";

    std::size_t i = 0;
    while (i < a.size() && a[i] == d[i]) ++i;
    std::size_t desde = i;
    if (i + 1 == a.size() && a[i].fin.empty() && d[i].contenido == a[i].contenido) {
        if (d[i].fin != fin) return "the last line was given another line end";
        desde = a.size();
    }
    for (std::size_t j = desde; j < a.size(); ++j)
        if (!(a[j] == d[j + anadidas])) return "line " + std::to_string(j) + " changed or moved";
    // Before a blank line under LF, the last added line of a text of lone CRs ends in CRLF:
    // a lone CR there would fuse with that LF and the blank line would be lost.
    const bool anteBlancoLf = fin == "\r" && desde < a.size() && a[desde].contenido.empty() && a[desde].fin == "\n";
    for (std::size_t j = desde; j < desde + anadidas; ++j) {
        const bool ultimaAnadida = j + 1 == desde + anadidas;
        const std::string_view esperado = ultimaAnadida && anteBlancoLf ? std::string_view("\r\n") : fin;
        if (d[j].fin != esperado) return "an added line ends unlike the text's first line";
    }
    if (anadidas == 2) {
        if (desde != a.size()) return "a section was added before the end of the text";
        if (exacto && d[desde].contenido != "[" + codificar(nuevo1252, sinBlancos(seccion)).value_or("") + "]")
            return "the added header reads " + mostrar(d[desde].contenido);
    }
    if (exacto && d[desde + anadidas - 1].contenido != lineaClave)
        return "the added key line reads " + mostrar(d[desde + anadidas - 1].contenido);
    return std::nullopt;
}

// Every pair of a section named in `antes` (or the written one) and a key named there reads the
// same before and after the write, but for the written pair.
Fallo comprobarOtrasLecturas(std::string_view antes, std::string_view despues, std::string_view seccion,
                             std::string_view clave) {
    std::vector<std::string> secciones{std::string(sinBlancos(seccion))};
    std::vector<std::string> claves{std::string(sinBlancos(clave))};
    for (const Linea& l : lineas(antes)) {
        const char primero = primerCaracter(l.contenido);
        if (primero == '[' && secciones.size() < 10) {
            std::string_view nombre = l.contenido.substr(l.contenido.find('[') + 1);
            if (const std::size_t cierre = nombre.rfind(']'); cierre != std::string_view::npos)
                nombre = nombre.substr(0, cierre);
            secciones.push_back(descodificar(l.contenido, sinBlancos(nombre)));
        } else if (primero != ';' && claves.size() < 10) {
            if (const std::size_t igual = l.contenido.find('='); igual != std::string_view::npos)
                claves.push_back(descodificar(l.contenido, sinBlancos(l.contenido.substr(0, igual))));
        }
    }
    // Each line reads in its own encoding, so a write changes how no other line reads.
    for (const std::string& s : secciones) {
        for (const std::string& k : claves) {
            if (mismoNombreIni(s, sinBlancos(seccion)) && mismoNombreIni(k, sinBlancos(clave))) continue;
            if (leerValorIni(antes, s, k) != leerValorIni(despues, s, k))
                return "the write changed what " + mostrar(s) + "/" + mostrar(k) + " reads";
        }
    }
    return std::nullopt;
}

// One write on text in memory with all its properties; `despues` gets the new text.
Fallo comprobarEscritura(std::string_view antes, const std::string& seccion, const std::string& clave,
                         const std::string& valor, std::string& despues) {
    try {
        despues = escribirValorIni(antes, seccion, clave, valor);
    } catch (const std::invalid_argument& e) {
        despues = std::string(antes);
        if (debeRechazarse(seccion, clave, valor) || puedeRechazarse(antes, seccion, clave, valor)) return std::nullopt;
        return std::string("a write was refused: ") + e.what();
    }
    if (debeRechazarse(seccion, clave, valor)) return "a write stored what cannot be read back";

    const auto leido = leerValorIni(despues, seccion, clave);
    if (leido != leidoEsperado(valor))
        return "the write reads back as " + (leido ? mostrar(*leido) : std::string("nothing")) + ", not " +
               mostrar(leidoEsperado(valor));
    if (auto f = comprobarLineas(antes, despues, seccion, clave, valor, true)) return f;
    if (auto f = comprobarOtrasLecturas(antes, despues, seccion, clave)) return f;
    if (escribirValorIni(despues, seccion, clave, valor) != despues) return "writing the same value again changed the text";
    return std::nullopt;
}

// Whether the write in memory is accepted.
bool escribirValorIniSinFallo(std::string_view texto, const std::string& seccion, const std::string& clave,
                              const std::string& valor) {
    try {
        escribirValorIni(texto, seccion, clave, valor);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// A folder of this process for the real file, removed at exit.
const std::string& carpetaTemporal() {
    static const std::string carpeta = [] {
        const char* tmpdir = std::getenv("TMPDIR");
        const char* base = tmpdir && *tmpdir ? tmpdir : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string plantilla = std::string(base) + "/velora-fuzz-XXXXXX";
        if (!::mkdtemp(plantilla.data())) std::abort();
        return plantilla;
    }();
    static const bool limpieza = [] {
        return std::atexit([] {
            ::unlink((carpetaTemporal() + "/velora.INI").c_str());
            ::rmdir(carpetaTemporal().c_str());
        }) == 0;
    }();
    static_cast<void>(limpieza);
    return carpeta;
}

bool escribirArchivo(const std::string& ruta, std::string_view texto) {
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool bien = true;
    while (bien && !texto.empty()) {
        const ssize_t n = ::write(fd, texto.data(), texto.size());
        bien = n > 0;
        if (bien) texto.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::close(fd) == 0 && bien;
}

std::string leerArchivo(const std::string& ruta) {
    std::string texto;
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return texto;
    char bloque[4096];
    ssize_t n;
    while ((n = ::read(fd, bloque, sizeof bloque)) > 0) texto.append(bloque, static_cast<std::size_t>(n));
    ::close(fd);
    return texto;
}

// The same write through the settings file's own access: refused as in memory (the file then
// as it was), or the file ends up as the text in memory did and reads back the same.
Fallo comprobarArchivo(std::string_view antes, const std::string& seccion, const std::string& clave,
                       const std::string& valor, std::string_view despuesEnMemoria) {
    const std::string ruta = carpetaTemporal() + "/velora.INI";
    ::unlink(ruta.c_str());
    if (!antes.empty() && !escribirArchivo(ruta, antes)) return "the test file could not be written";
    // A file in UTF-16 is refused by a read and a write alike, and left as it was.
    if (esUtf16(antes)) {
        try {
            leerValorArchivoIni(ruta, seccion, clave);
            return "a file in UTF-16 was read";
        } catch (const EArchivoRechazado&) {
        }
        try {
            escribirValorArchivoIni(ruta, seccion, clave, valor);
            return "a file in UTF-16 was written";
        } catch (const EArchivoRechazado&) {
        }
        if (leerArchivo(ruta) != antes) return "a refused write changed a file in UTF-16";
        return std::nullopt;
    }
    if (leerValorArchivoIni(ruta, seccion, clave) != leerValorIni(antes, seccion, clave))
        return "the file reads otherwise than its text in memory";
    const bool guardable = escribirValorIniSinFallo(antes, seccion, clave, valor);
    try {
        escribirValorArchivoIni(ruta, seccion, clave, valor);
    } catch (const EIniFileException& e) {
        if (leerArchivo(ruta) != antes) return std::string("a refused write changed the file: ") + e.what();
        if (guardable) return std::string("the file write was refused: ") + e.what();
        return std::nullopt;
    }
    if (!guardable) return "the file write stored what the text in memory refuses";
    if (leerArchivo(ruta) != despuesEnMemoria) return "the file differs from the same write in memory";
    // A value of NUL bytes may leave a text that reads as UTF-16, which every later access
    // refuses whole.
    if (esUtf16(despuesEnMemoria)) {
        try {
            leerValorArchivoIni(ruta, seccion, clave);
            return "a file that reads as UTF-16 was read";
        } catch (const EArchivoRechazado&) {
            return std::nullopt;
        }
    }
    const auto leido = leerValorArchivoIni(ruta, seccion, clave);
    if (leido != leidoEsperado(valor))
        return "the file write reads back as " + (leido ? mostrar(*leido) : std::string("nothing"));
    return std::nullopt;
}

Fallo comprobar(std::string_view datos) {
    EntradaFuzz entrada(datos);
    const std::uint8_t opciones = entrada.byte();
    std::string seccion = entrada.campo();
    const std::string clave = entrada.campo();
    std::string valor = entrada.campo();
    const std::string_view texto = entrada.resto();
    if (opciones & 2) seccion = repetir(seccion, 2000);
    if (opciones & 4) valor = repetir(valor, 2100);

    // Reading never fails, and gives at most 2,047 characters.
    if (const auto leido = leerValorIni(texto, seccion, clave); leido && utf8fuzz::caracteres(*leido) > 2047)
        return "a read gave more than 2,047 characters";

    std::string despues;
    if (auto f = comprobarEscritura(texto, seccion, clave, valor, despues)) return f;
    if ((opciones & 1) && !(opciones & 16))
        if (auto f = comprobarArchivo(texto, seccion, clave, valor, despues)) return f;
    if ((opciones & 1) && (opciones & 16)) {
        // Comment lines before the text make a file over 512 KiB, as years of sessions do.
        static const std::string relleno = [] {
            std::string r;
            while (r.size() < 520 * 1024) r += "; relleno para que el archivo se lea por una proyeccion\n";
            return r;
        }();
        std::string grande = relleno + std::string(texto);
        std::string grandeDespues = grande;
        try {
            grandeDespues = escribirValorIni(grande, seccion, clave, valor);
        } catch (const std::invalid_argument&) {
        }
        if (auto f = comprobarArchivo(grande, seccion, clave, valor, grandeDespues)) return "large file: " + *f;
    }
    if ((opciones & 8) && escribirValorIniSinFallo(texto, seccion, clave, valor)) {
        std::string segunda;
        const std::string otroValor = valor + "2";
        if (auto f = comprobarEscritura(despues, mayusculasAscii(seccion), clave, otroValor, segunda))
            return "second write: " + *f;
        if (lineas(segunda).size() != lineas(despues).size()) return "a second write of the same key added lines";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> comprobarIni(std::string_view datos) {
    try {
        return comprobar(datos);
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
}
