#include "IniTexto.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

bool esBlanco(char c) { return c == ' ' || c == '\t'; }

std::string_view sinBlancos(std::string_view s) {
    while (!s.empty() && esBlanco(s.front())) s.remove_prefix(1);
    while (!s.empty() && esBlanco(s.back())) s.remove_suffix(1);
    return s;
}

// The length of the valid UTF-8 sequence that begins at s[0], or 0 when none begins there
// (a stray continuation byte, an overlong form, a surrogate, a code point beyond U+10FFFF or a
// sequence cut short).
std::size_t longitudSecuenciaUtf8(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t longitud = 0;
    unsigned char min = 0x80, max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        longitud = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        longitud = 3;
        if (c == 0xE0) min = 0xA0;
        if (c == 0xED) max = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        longitud = 4;
        if (c == 0xF0) min = 0x90;
        if (c == 0xF4) max = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < longitud || b(1) < min || b(1) > max) return 0;
    for (std::size_t i = 2; i < longitud; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    return longitud;
}

bool esUtf8Valido(std::string_view s) {
    while (!s.empty()) {
        const std::size_t n = longitudSecuenciaUtf8(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

char minusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// One line of a text: its content is [inicio, fin), its line end [fin, siguiente).
struct Linea {
    std::size_t inicio;
    std::size_t fin;
    std::size_t siguiente;

    bool tieneFinDeLinea() const { return siguiente > fin; }
};

Linea lineaDesde(std::string_view t, std::size_t pos) {
    const char* base = t.data();
    const auto* lf = static_cast<const char*>(std::memchr(base + pos, '\n', t.size() - pos));
    const std::size_t limite = lf ? static_cast<std::size_t>(lf - base) : t.size();
    if (const auto* cr = static_cast<const char*>(std::memchr(base + pos, '\r', limite - pos))) {
        const auto c = static_cast<std::size_t>(cr - base);
        return {pos, c, (c + 1 < t.size() && t[c + 1] == '\n') ? c + 2 : c + 1};
    }
    return {pos, limite, lf ? limite + 1 : limite};
}

std::string_view contenido(std::string_view t, const Linea& l) { return t.substr(l.inicio, l.fin - l.inicio); }

// The first non-blank character of a line, or '\0' for a blank line.
char primerCaracter(std::string_view linea) {
    for (char c : linea)
        if (!esBlanco(c)) return c;
    return '\0';
}

// The section name of a header line (one whose first non-blank character is "[").
std::string_view nombreCabecera(std::string_view linea) {
    std::string_view resto = linea.substr(linea.find('[') + 1);
    // Windows stops at the first "]", which makes a name holding "]" unreadable and lets every
    // write add another copy of its section; "[a]b]" names "a]b" here.
    if (const std::size_t cierre = resto.rfind(']'); cierre != std::string_view::npos) resto = resto.substr(0, cierre);
    return sinBlancos(resto);
}

// Whether the header name that starts at t[pos] (after the "[" and its blanks) cannot be
// `seccion`: the bytes differ in an ASCII character before `seccion` ends. Most headers of a
// large file are turned down here, without finding their line's end.
bool descartaCabecera(std::string_view t, std::size_t pos, std::string_view seccion) {
    const std::size_t n = std::min(seccion.size(), t.size() - pos);
    std::size_t i = 0;
    // Names of one file tend to share their start ("Programa 12", "Programa 13"): skip equal
    // bytes eight at a time.
    while (i + 8 <= n && std::memcmp(t.data() + pos + i, seccion.data() + i, 8) == 0) i += 8;
    for (; i < n; ++i) {
        const char x = t[pos + i], y = seccion[i];
        if (x == y) continue;
        if (static_cast<unsigned char>(x) >= 0x80 || static_cast<unsigned char>(y) >= 0x80) return false;
        return minusculaAscii(x) != minusculaAscii(y);
    }
    return false;
}

// The header line of the first section named `seccion`. Headers are found by looking for "["
// at the start of a line (after blanks) rather than walking every line, since a large file
// has far fewer headers than lines.
std::optional<Linea> buscarSeccion(std::string_view t, std::string_view seccion) {
    std::size_t pos = 0;
    while (pos < t.size()) {
        const auto* p = static_cast<const char*>(std::memchr(t.data() + pos, '[', t.size() - pos));
        if (!p) break;
        const auto corchete = static_cast<std::size_t>(p - t.data());
        pos = corchete + 1;
        std::size_t inicio = corchete;
        while (inicio > 0 && esBlanco(t[inicio - 1])) --inicio;
        if (inicio > 0 && t[inicio - 1] != '\n' && t[inicio - 1] != '\r') continue;
        std::size_t nombre = pos;
        while (nombre < t.size() && esBlanco(t[nombre])) ++nombre;
        if (descartaCabecera(t, nombre, seccion)) continue;
        const Linea cabecera = lineaDesde(t, inicio);
        if (mismoNombreIni(nombreCabecera(contenido(t, cabecera)), seccion)) return cabecera;
        pos = cabecera.siguiente;
    }
    return std::nullopt;
}

// A key line of a section: the line, its key without blanks, and the text after its "=" as it
// stands (blanks and all).
struct LineaClave {
    Linea linea;
    std::string_view clave;
    std::string_view resto;
};

// Calls `visitar` for each key line of the section whose header is `cabecera`, in order, until
// it returns true.
template <typename F>
void recorrerClaves(std::string_view t, const Linea& cabecera, F&& visitar) {
    for (std::size_t pos = cabecera.siguiente; pos < t.size();) {
        const Linea l = lineaDesde(t, pos);
        pos = l.siguiente;
        const std::string_view texto = contenido(t, l);
        const char primero = primerCaracter(texto);
        if (primero == '[') return;
        if (primero == ';') continue;
        const std::size_t igual = texto.find('=');
        if (igual == std::string_view::npos) continue;
        if (visitar(LineaClave{l, sinBlancos(texto.substr(0, igual)), texto.substr(igual + 1)})) return;
    }
}

std::string_view finDeLineaDelTexto(std::string_view t) {
    const std::size_t fin = t.find_first_of("\r\n");
    if (fin != std::string_view::npos && t[fin] == '\r' && fin + 1 < t.size() && t[fin + 1] == '\n') return "\r\n";
    return "\n";
}

bool contieneAlguno(std::string_view s, std::string_view caracteres) {
    return s.find_first_of(caracteres) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> leerValorIni(std::string_view texto, std::string_view seccion, std::string_view clave) {
    const auto cabecera = buscarSeccion(texto, sinBlancos(seccion));
    if (!cabecera) return std::nullopt;
    clave = sinBlancos(clave);
    std::optional<std::string> resultado;
    recorrerClaves(texto, *cabecera, [&](const LineaClave& l) {
        if (!mismoNombreIni(l.clave, clave)) return false;
        std::string_view valor = sinBlancos(l.resto);
        // One pair of quotes goes, and only when both ends hold the same mark:
        //   Nota = 'a b'       reads  a b
        //   Nota = 'a b"       reads  'a b"
        //   Nota = "a" y "b"   reads  a" y "b
        if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
            valor = valor.substr(1, valor.size() - 2);
        resultado.emplace(primerosCaracteres(valor, kMaxCaracteresValorIni));
        return true;
    });
    return resultado;
}

EdicionIni edicionEscribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                                   std::string_view valor) {
    if (auto motivo = motivoRechazoIni(seccion, clave, valor)) throw std::invalid_argument(*motivo);
    seccion = sinBlancos(seccion);
    clave = sinBlancos(clave);
    const std::string_view fin = finDeLineaDelTexto(texto);
    const auto lineaClave = [&](std::string_view nombre) {
        std::string linea;
        linea.reserve(nombre.size() + 1 + valor.size());
        linea.append(nombre).append("=").append(valor);
        return linea;
    };

    const auto cabecera = buscarSeccion(texto, seccion);
    if (!cabecera) {
        EdicionIni edicion{texto.size(), texto.size(), {}};
        if (!texto.empty() && texto.back() != '\n' && texto.back() != '\r') edicion.insertar.append(fin);
        edicion.insertar.append("[").append(seccion).append("]").append(fin);
        edicion.insertar.append(lineaClave(clave)).append(fin);
        return edicion;
    }

    std::optional<EdicionIni> reemplazo;
    Linea ultima = *cabecera;
    recorrerClaves(texto, *cabecera, [&](const LineaClave& l) {
        if (mismoNombreIni(l.clave, clave)) {
            reemplazo = EdicionIni{l.linea.inicio, l.linea.fin, lineaClave(l.clave)};
            return true;
        }
        ultima = l.linea;
        return false;
    });
    if (reemplazo) return *std::move(reemplazo);

    if (ultima.tieneFinDeLinea()) return {ultima.siguiente, ultima.siguiente, lineaClave(clave).append(fin)};
    // The line to follow is the text's last and has no line end: give it one first.
    return {ultima.siguiente, ultima.siguiente, std::string(fin).append(lineaClave(clave)).append(fin)};
}

std::string aplicarEdicionIni(std::string_view texto, const EdicionIni& edicion) {
    std::string resultado;
    resultado.reserve(texto.size() - (edicion.hasta - edicion.desde) + edicion.insertar.size());
    resultado.append(texto.substr(0, edicion.desde)).append(edicion.insertar).append(texto.substr(edicion.hasta));
    return resultado;
}

std::string escribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                             std::string_view valor) {
    return aplicarEdicionIni(texto, edicionEscribirValorIni(texto, seccion, clave, valor));
}

std::optional<std::string> motivoRechazoIni(std::string_view seccion, std::string_view clave,
                                            std::string_view valor) {
    using namespace std::string_view_literals;
    const auto saltoONulo = "\r\n\0"sv;
    if (contieneAlguno(seccion, saltoONulo)) return "a section name cannot hold a line break or NUL character";
    if (contieneAlguno(clave, saltoONulo)) return "a key cannot hold a line break or NUL character";
    if (contieneAlguno(valor, "\r\n")) return "a value cannot hold a line break";
    return std::nullopt;
}

bool mismoNombreIni(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = a[i], y = b[i];
        if (x == y) continue;
        const bool ascii = static_cast<unsigned char>(x) < 0x80 && static_cast<unsigned char>(y) < 0x80;
        if (ascii) {
            if (minusculaAscii(x) == minusculaAscii(y)) continue;
            return false;
        }
        // Beyond ASCII, "Ñandú" and "ÑANDÚ" are one name, and so are "k" and the Kelvin sign.
        if (!esUtf8Valido(a) || !esUtf8Valido(b)) return false;
        const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
        const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
        return qa.compare(qb, Qt::CaseInsensitive) == 0;
    }
    return a.size() == b.size();
}

std::size_t contarCaracteres(std::string_view texto) {
    std::size_t caracteres = 0;
    while (!texto.empty()) {
        texto.remove_prefix(std::max<std::size_t>(1, longitudSecuenciaUtf8(texto)));
        ++caracteres;
    }
    return caracteres;
}

std::string_view primerosCaracteres(std::string_view texto, std::size_t cuantos) {
    if (texto.size() <= cuantos) return texto;  // never more characters than bytes
    std::size_t pos = 0;
    for (std::size_t i = 0; i < cuantos && pos < texto.size(); ++i)
        pos += std::max<std::size_t>(1, longitudSecuenciaUtf8(texto.substr(pos)));
    return texto.substr(0, pos);
}

std::string mensajeErrorES(int codigo) {
    switch (codigo) {
        case ENOENT:
            return "Archivo no encontrado";
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return "Nombre de archivo no válido";
        case EMFILE:
        case ENFILE:
            return "Demasiados archivos abiertos";
        case EACCES:
        case EPERM:
            return "Acceso al archivo denegado";
        case ENOSPC:
        case EDQUOT:
            return "Disco lleno";
        default:
            return "Error E/S " + std::to_string(codigo);
    }
}
