#include "IniTexto.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool esBlanco(char c) { return c == ' ' || c == '\t'; }

std::string_view sinBlancos(std::string_view s) {
    while (!s.empty() && esBlanco(s.front())) s.remove_prefix(1);
    while (!s.empty() && esBlanco(s.back())) s.remove_suffix(1);
    return s;
}

bool esAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

char minusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

#if defined(__SSE2__)
__m128i cargar16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
unsigned mascara16(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
#endif

// The position of the first byte of p[desde, fin) beyond ASCII, or `fin`. A settings file is
// mostly ASCII: sixty-four bytes are passed over at a time.
std::size_t primerNoAscii(const char* p, std::size_t desde, std::size_t fin) {
    std::size_t i = desde;
#if defined(__SSE2__)
    for (; i + 64 <= fin; i += 64) {
        const __m128i todo = _mm_or_si128(_mm_or_si128(cargar16(p + i), cargar16(p + i + 16)),
                                          _mm_or_si128(cargar16(p + i + 32), cargar16(p + i + 48)));
        if (mascara16(todo) != 0) break;
    }
    for (; i + 16 <= fin; i += 16)
        if (const unsigned m = mascara16(cargar16(p + i)); m != 0) return i + static_cast<std::size_t>(std::countr_zero(m));
#endif
    for (; i < fin; ++i)
        if (!esAscii(p[i])) return i;
    return fin;
}

bool esTextoAscii(std::string_view s) { return primerNoAscii(s.data(), 0, s.size()) == s.size(); }

// The length of the valid UTF-8 sequence that begins at s[0], or 0 when none begins there
// (a stray continuation byte, an overlong form, a surrogate, a code point beyond U+10FFFF or a
// sequence cut short). `cortada`, when given, tells whether s ends inside a sequence that is
// valid as far as it goes.
std::size_t longitudSecuenciaUtf8(std::string_view s, bool* cortada = nullptr) {
    if (cortada) *cortada = false;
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
    if (s.size() >= 2 && (b(1) < min || b(1) > max)) return 0;
    for (std::size_t i = 2; i < std::min(longitud, s.size()); ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    if (s.size() < longitud) {
        if (cortada) *cortada = true;
        return 0;
    }
    return longitud;
}

// The code point of a valid UTF-8 sequence of `longitud` bytes.
char32_t puntoDeCodigo(std::string_view s, std::size_t longitud) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (longitud) {
        case 1:
            return b(0);
        case 2:
            return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

void anadirUtf8(std::string& salida, char32_t c) {
    if (c < 0x80) {
        salida.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        salida.push_back(static_cast<char>(0xC0 | c >> 6));
        salida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        salida.push_back(static_cast<char>(0xE0 | c >> 12));
        salida.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        salida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Windows-1252's 0x80-0x9F. The five bytes that the code page leaves unassigned read as the C1
// controls of the same value, as Windows reads them.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a code point, or std::nullopt when the code page lacks it.
std::optional<char> byteWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < std::size(kWindows1252); ++i)
        if (kWindows1252[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

// `texto` (UTF-8) in Windows-1252 into `salida`; the position of the first character that the
// code page lacks (or of the first byte that is not UTF-8), or npos when all of it went.
std::size_t codificarWindows1252(std::string_view texto, std::string& salida) {
    salida.clear();
    salida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t n = longitudSecuenciaUtf8(texto.substr(i));
        if (n == 0) return i;
        const auto byte = byteWindows1252(puntoDeCodigo(texto.substr(i), n));
        if (!byte) return i;
        salida.push_back(*byte);
        i += n;
    }
    return std::string_view::npos;
}

// The encoding of a text, looked into only when first asked for: the whole text must be
// validated, which a read or write of ASCII names and values never needs.
class CodificacionDelTexto {
public:
    explicit CodificacionDelTexto(std::string_view texto) : texto_(texto) {
        if (largoMarcaUtf8(texto) > 0) valor_ = CodificacionIni::utf8;
    }
    CodificacionIni obtener() {
        if (!valor_) valor_ = esUtf8Valido(texto_) ? CodificacionIni::utf8 : CodificacionIni::windows1252;
        return *valor_;
    }

private:
    std::string_view texto_;
    std::optional<CodificacionIni> valor_;
};

// A section name or key looked for in a text: the argument (UTF-8, blanks dropped) and, for
// turning down headers before their line is looked at, its bytes as the text would hold them.
class NombreBuscado {
public:
    NombreBuscado(std::string_view nombre, CodificacionDelTexto& codificacion) : nombre_(nombre) {
        bool kos = false;
        for (const char c : nombre) {
            ascii_ = ascii_ && esAscii(c);
            const char m = static_cast<char>(c | 0x20);
            kos = kos || m == 'k' || m == 's';
        }
        if (ascii_ || codificacion.obtener() == CodificacionIni::utf8) {
            bytes_ = nombre;
            tieneBytes_ = true;
            // An ASCII name matches only ASCII names of its length, byte for byte but for
            // letter case, except through the two characters beyond ASCII that fold to ASCII
            // letters: the long s (to "s") and the Kelvin sign (to "k").
            anchoFijo_ = ascii_ && !kos;
        } else if (codificarWindows1252(nombre, bytesWindows1252_) == std::string_view::npos) {
            // One byte a character, and a character's other case is one byte too.
            bytes_ = bytesWindows1252_;
            tieneBytes_ = true;
            anchoFijo_ = true;
        }
    }
    NombreBuscado(const NombreBuscado&) = delete;
    NombreBuscado& operator=(const NombreBuscado&) = delete;

    // Whether the header name that starts at t[pos] (after the "[" and its blanks) cannot be
    // this name: the bytes differ in an ASCII character before the name ends. Most headers of
    // a large file are turned down here, without finding their line's end.
    bool descarta(std::string_view t, std::size_t pos) const {
        if (!tieneBytes_ || bytes_.empty()) return false;
        if (anchoFijo_) {
            // Names of one file tend to share their start ("Programa 12", "Programa 13"): the
            // last character is looked at first.
            if (pos + bytes_.size() > t.size()) return true;
            const char x = t[pos + bytes_.size() - 1], y = bytes_.back();
            if (esAscii(y) && x != y && (!esAscii(x) || minusculaAscii(x) != minusculaAscii(y))) return true;
        }
        const std::size_t n = std::min(bytes_.size(), t.size() - pos);
        std::size_t i = 0;
        while (i + 8 <= n && std::memcmp(t.data() + pos + i, bytes_.data() + i, 8) == 0) i += 8;
        for (; i < n; ++i) {
            const char x = t[pos + i], y = bytes_[i];
            if (x == y) continue;
            if (!esAscii(x) || !esAscii(y)) return false;
            return minusculaAscii(x) != minusculaAscii(y);
        }
        return false;
    }

    // Whether a name of the text (as its bytes stand) is this one.
    bool coincide(std::string_view enTexto, CodificacionDelTexto& codificacion) const {
        if (ascii_) {
            // Only the long s and the Kelvin sign let a name beyond ASCII match, and only in UTF-8.
            return mismoNombreIni(enTexto, nombre_) &&
                   (esTextoAscii(enTexto) || codificacion.obtener() == CodificacionIni::utf8);
        }
        if (codificacion.obtener() == CodificacionIni::utf8) return mismoNombreIni(enTexto, nombre_);
        if (tieneBytes_ && enTexto == bytes_) return true;
        return mismoNombreIni(windows1252AUtf8(enTexto), nombre_);
    }

private:
    std::string_view nombre_;
    bool ascii_ = true;
    std::string bytesWindows1252_;
    std::string_view bytes_;
    bool tieneBytes_ = false;
    bool anchoFijo_ = false;
};

// One line of a text: its content is [inicio, fin), its line end [fin, siguiente); `igual` is
// the position of its first "=", or npos.
struct Linea {
    std::size_t inicio;
    std::size_t fin;
    std::size_t siguiente;
    std::size_t igual;

    bool tieneFinDeLinea() const { return siguiente > fin; }
};

// The line that begins at t[pos]: its end is the first CR or LF (or the text's end), found in the
// same pass as its first "=".
Linea lineaDesde(std::string_view t, std::size_t pos) {
    const char* p = t.data();
    const std::size_t n = t.size();
    std::size_t igual = std::string_view::npos;
    std::size_t i = pos;
    std::size_t fin = n;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), ig = _mm_set1_epi8('=');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = cargar16(p + i);
        const unsigned finales = mascara16(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (igual == std::string_view::npos)
            if (const unsigned iguales = mascara16(_mm_cmpeq_epi8(v, ig)); iguales != 0)
                igual = i + static_cast<std::size_t>(std::countr_zero(iguales));
        if (finales != 0) {
            fin = i + static_cast<std::size_t>(std::countr_zero(finales));
            break;
        }
    }
    if (fin == n)
#endif
        for (; i < n; ++i) {
            if (p[i] == '\r' || p[i] == '\n') {
                fin = i;
                break;
            }
            if (p[i] == '=' && igual == std::string_view::npos) igual = i;
        }
    if (igual != std::string_view::npos && igual >= fin) igual = std::string_view::npos;
    if (fin == n) return {pos, fin, fin, igual};
    return {pos, fin, (p[fin] == '\r' && fin + 1 < n && p[fin + 1] == '\n') ? fin + 2 : fin + 1, igual};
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

#if defined(__SSE2__)
// The first 64-byte block from `bloque` on that holds a "[", with `n` the text's size: its start,
// and in `mascara` its "[" bytes, one bit a byte. When none does, the start of the part shorter
// than a block that is left, `mascara` untouched.
std::size_t bloqueConCorchete(const char* p, std::size_t bloque, std::size_t n, std::uint64_t& mascara) {
    const __m128i corchete = _mm_set1_epi8('[');
    for (; bloque + 64 <= n; bloque += 64) {
        const char* b = p + bloque;
        const __m128i w = _mm_cmpeq_epi8(cargar16(b), corchete), x = _mm_cmpeq_epi8(cargar16(b + 16), corchete),
                      y = _mm_cmpeq_epi8(cargar16(b + 32), corchete), z = _mm_cmpeq_epi8(cargar16(b + 48), corchete);
        if (mascara16(_mm_or_si128(_mm_or_si128(w, x), _mm_or_si128(y, z))) == 0) continue;
        mascara = std::uint64_t{mascara16(w)} | std::uint64_t{mascara16(x)} << 16 | std::uint64_t{mascara16(y)} << 32 |
                  std::uint64_t{mascara16(z)} << 48;
        return bloque;
    }
    return bloque;
}
#endif

// The positions of "[" in a text, in order. A large file has far fewer headers than lines, so
// headers are found from their "[" rather than by walking every line; the bytes are looked at
// sixty-four at a time.
class Corchetes {
public:
    Corchetes(std::string_view t, std::size_t desde) : p_(t.data()), n_(t.size()), bloque_(desde) {}

    std::size_t siguiente() {
        while (mascara_ == 0) {
            if (bloque_ >= n_) return std::string_view::npos;
#if defined(__SSE2__)
            bloque_ = bloqueConCorchete(p_, bloque_, n_, mascara_);
#endif
            base_ = bloque_;
            if (mascara_ != 0) {
                bloque_ += 64;
                break;
            }
            // Less than a block left.
            for (std::size_t k = 0; k < 64 && bloque_ < n_; ++k, ++bloque_)
                if (p_[bloque_] == '[') mascara_ |= std::uint64_t{1} << k;
        }
        const auto k = static_cast<std::size_t>(std::countr_zero(mascara_));
        mascara_ &= mascara_ - 1;
        return base_ + k;
    }

private:
    const char* p_;
    std::size_t n_;
    std::size_t bloque_;
    std::size_t base_ = 0;
    std::uint64_t mascara_ = 0;
};

// The header line of the first section named `seccion`.
std::optional<Linea> buscarSeccion(std::string_view t, const NombreBuscado& seccion, CodificacionDelTexto& codificacion) {
    const std::size_t inicioTexto = largoMarcaUtf8(t);
    Corchetes corchetes(t, inicioTexto);
    for (std::size_t corchete; (corchete = corchetes.siguiente()) != std::string_view::npos;) {
        std::size_t inicio = corchete;
        while (inicio > inicioTexto && esBlanco(t[inicio - 1])) --inicio;
        if (inicio > inicioTexto && t[inicio - 1] != '\n' && t[inicio - 1] != '\r') continue;
        std::size_t nombre = corchete + 1;
        while (nombre < t.size() && esBlanco(t[nombre])) ++nombre;
        if (seccion.descarta(t, nombre)) continue;
        const Linea cabecera = lineaDesde(t, inicio);
        if (seccion.coincide(nombreCabecera(contenido(t, cabecera)), codificacion)) return cabecera;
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
        if (l.igual == std::string_view::npos) continue;
        const std::size_t igual = l.igual - l.inicio;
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

// A value as a read returns it: its first 2,047 characters, in UTF-8.
std::string valorLeido(std::string_view valor, CodificacionDelTexto& codificacion) {
    if (esTextoAscii(valor)) return std::string(valor.substr(0, kMaxCaracteresValorIni));
    if (codificacion.obtener() == CodificacionIni::windows1252)
        return windows1252AUtf8(valor.substr(0, std::min(valor.size(), kMaxCaracteresValorIni)));
    return std::string(primerosCaracteres(valor, kMaxCaracteresValorIni));
}

// Why a text that a write would put into a Windows-1252 file cannot go there.
std::string motivoSinWindows1252(std::string_view texto, std::size_t posicion) {
    const std::size_t largo = std::max<std::size_t>(1, longitudSecuenciaUtf8(texto.substr(posicion)));
    constexpr std::size_t kMaxCitado = 60;
    std::string citado(primerosCaracteres(texto, kMaxCitado));
    if (citado.size() < texto.size()) citado += "…";
    return "el archivo está escrito en Windows-1252, que no tiene el carácter «" +
           std::string(texto.substr(posicion, largo)) + "» de «" + citado + "»";
}

}  // namespace

namespace {

// The value of a key line as a read returns it: without blanks around it, then without one pair
// of enclosing quotes, then cut to 2,047 characters, in UTF-8.
std::string valorDeLinea(std::string_view resto, CodificacionDelTexto& codificacion) {
    std::string_view valor = sinBlancos(resto);
    // One pair of quotes goes, and only when both ends hold the same mark:
    //   Nota = 'a b'       reads  a b
    //   Nota = 'a b"       reads  'a b"
    //   Nota = "a" y "b"   reads  a" y "b
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        valor = valor.substr(1, valor.size() - 2);
    return valorLeido(valor, codificacion);
}

// A name of the text (a key as the file spells it) in UTF-8.
std::string nombreLeido(std::string_view nombre, CodificacionDelTexto& codificacion) {
    if (esTextoAscii(nombre) || codificacion.obtener() == CodificacionIni::utf8) return std::string(nombre);
    return windows1252AUtf8(nombre);
}

}  // namespace

std::optional<std::string> leerValorIni(std::string_view texto, std::string_view seccion, std::string_view clave) {
    CodificacionDelTexto codificacion(texto);
    const NombreBuscado nombreSeccion(sinBlancos(seccion), codificacion);
    const auto cabecera = buscarSeccion(texto, nombreSeccion, codificacion);
    if (!cabecera) return std::nullopt;
    const NombreBuscado nombreClave(sinBlancos(clave), codificacion);
    std::optional<std::string> resultado;
    recorrerClaves(texto, *cabecera, [&](const LineaClave& l) {
        if (!nombreClave.coincide(l.clave, codificacion)) return false;
        resultado.emplace(valorDeLinea(l.resto, codificacion));
        return true;
    });
    return resultado;
}

std::optional<std::vector<ClaveIni>> leerSeccionIni(std::string_view texto, std::string_view seccion) {
    CodificacionDelTexto codificacion(texto);
    const NombreBuscado nombreSeccion(sinBlancos(seccion), codificacion);
    const auto cabecera = buscarSeccion(texto, nombreSeccion, codificacion);
    if (!cabecera) return std::nullopt;
    std::vector<ClaveIni> claves;
    recorrerClaves(texto, *cabecera, [&](const LineaClave& l) {
        claves.push_back({nombreLeido(l.clave, codificacion), valorDeLinea(l.resto, codificacion)});
        return false;
    });
    return claves;
}

std::vector<SeccionIni> leerSeccionesIni(std::string_view texto) {
    CodificacionDelTexto codificacion(texto);
    std::vector<SeccionIni> secciones;
    for (std::size_t pos = largoMarcaUtf8(texto); pos < texto.size();) {
        const Linea l = lineaDesde(texto, pos);
        pos = l.siguiente;
        const std::string_view linea = contenido(texto, l);
        const char primero = primerCaracter(linea);
        if (primero == '[') {
            secciones.push_back({nombreLeido(nombreCabecera(linea), codificacion), {}});
        } else if (primero != ';' && l.igual != std::string_view::npos && !secciones.empty()) {
            const std::size_t igual = l.igual - l.inicio;
            secciones.back().claves.push_back({nombreLeido(sinBlancos(linea.substr(0, igual)), codificacion),
                                               valorDeLinea(linea.substr(igual + 1), codificacion)});
        }
    }
    return secciones;
}

std::optional<std::string> valorDeClave(const std::vector<ClaveIni>& claves, std::string_view clave) {
    clave = sinBlancos(clave);
    for (const ClaveIni& c : claves)
        if (mismoNombreIni(c.clave, clave)) return c.valor;
    return std::nullopt;
}

std::vector<EdicionIni> edicionesEscribirValoresIni(std::string_view texto, std::string_view seccion,
                                                    const std::vector<CambioIni>& cambios) {
    for (const CambioIni& c : cambios)
        if (auto motivo = motivoRechazoIni(seccion, c.clave, c.valor)) throw std::invalid_argument(*motivo);
    for (std::size_t i = 0; i < cambios.size(); ++i)
        for (std::size_t j = i + 1; j < cambios.size(); ++j)
            if (mismoNombreIni(sinBlancos(cambios[i].clave), sinBlancos(cambios[j].clave)))
                throw std::invalid_argument("a key cannot be written twice in one change");
    if (cambios.empty()) return {};
    seccion = sinBlancos(seccion);
    CodificacionDelTexto codificacion(texto);

    // What the write puts into the text, in the text's encoding: into a Windows-1252 text the
    // section, the keys and the values all go in that code page, or the write is refused.
    struct Escrito {
        std::string_view clave;  // UTF-8, blanks dropped
        std::string claveEscrita;
        std::string valorEscrito;
        bool hecho = false;
    };
    std::vector<Escrito> escritos;
    escritos.reserve(cambios.size());
    bool todoAscii = esTextoAscii(seccion);
    for (const CambioIni& c : cambios) {
        const std::string_view clave = sinBlancos(c.clave);
        escritos.push_back({clave, std::string(clave), c.valor});
        todoAscii = todoAscii && esTextoAscii(clave) && esTextoAscii(c.valor);
    }
    std::string seccionEscrita(seccion);
    if (!todoAscii && codificacion.obtener() == CodificacionIni::windows1252) {
        const auto codificar = [](std::string_view utf8, std::string& escrito) {
            if (const std::size_t falta = codificarWindows1252(utf8, escrito); falta != std::string_view::npos)
                throw std::invalid_argument(motivoSinWindows1252(utf8, falta));
        };
        codificar(seccion, seccionEscrita);
        for (std::size_t i = 0; i < escritos.size(); ++i) {
            codificar(escritos[i].clave, escritos[i].claveEscrita);
            codificar(cambios[i].valor, escritos[i].valorEscrito);
        }
    }
    const std::string_view fin = finDeLineaDelTexto(texto);
    const auto lineaClave = [](std::string_view nombre, std::string_view valor) {
        std::string linea;
        linea.reserve(nombre.size() + 1 + valor.size());
        linea.append(nombre).append("=").append(valor);
        return linea;
    };
    // The lines of the keys that the section lacks, each with its line end.
    const auto lineasNuevas = [&] {
        std::string nuevas;
        for (const Escrito& e : escritos)
            if (!e.hecho) nuevas.append(lineaClave(e.claveEscrita, e.valorEscrito)).append(fin);
        return nuevas;
    };

    const NombreBuscado nombreSeccion(seccion, codificacion);
    const auto cabecera = buscarSeccion(texto, nombreSeccion, codificacion);
    if (!cabecera) {
        EdicionIni edicion{texto.size(), texto.size(), {}};
        const std::size_t marca = largoMarcaUtf8(texto);
        if (texto.size() > marca && texto.back() != '\n' && texto.back() != '\r') edicion.insertar.append(fin);
        edicion.insertar.append("[").append(seccionEscrita).append("]").append(fin);
        edicion.insertar.append(lineasNuevas());
        return {std::move(edicion)};
    }

    std::deque<NombreBuscado> nombres;
    for (const Escrito& e : escritos) nombres.emplace_back(e.clave, codificacion);
    std::vector<EdicionIni> ediciones;
    std::size_t pendientes = escritos.size();
    Linea ultima = *cabecera;
    recorrerClaves(texto, *cabecera, [&](const LineaClave& l) {
        ultima = l.linea;
        for (std::size_t i = 0; i < escritos.size(); ++i) {
            if (escritos[i].hecho || !nombres[i].coincide(l.clave, codificacion)) continue;
            // Only the first line of a key reads; that one takes the value.
            ediciones.push_back({l.linea.inicio, l.linea.fin, lineaClave(l.clave, escritos[i].valorEscrito)});
            escritos[i].hecho = true;
            --pendientes;
            break;
        }
        return pendientes == 0;
    });
    if (pendientes == 0) return ediciones;

    // New keys follow the section's last key line. When that line is the text's last and has
    // no line end, it gets one first.
    std::string nuevas = lineasNuevas();
    if (!ultima.tieneFinDeLinea()) nuevas.insert(0, fin);
    ediciones.push_back({ultima.siguiente, ultima.siguiente, std::move(nuevas)});
    return ediciones;
}

EdicionIni edicionEscribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                                   std::string_view valor) {
    std::vector<EdicionIni> ediciones =
        edicionesEscribirValoresIni(texto, seccion, {CambioIni{std::string(clave), std::string(valor)}});
    return std::move(ediciones.front());
}

std::string aplicarEdicionIni(std::string_view texto, const EdicionIni& edicion) {
    std::string resultado;
    resultado.reserve(texto.size() - (edicion.hasta - edicion.desde) + edicion.insertar.size());
    resultado.append(texto.substr(0, edicion.desde)).append(edicion.insertar).append(texto.substr(edicion.hasta));
    return resultado;
}

std::string aplicarEdicionesIni(std::string_view texto, const std::vector<EdicionIni>& ediciones) {
    std::size_t tamano = texto.size();
    for (const EdicionIni& e : ediciones) tamano = tamano - (e.hasta - e.desde) + e.insertar.size();
    std::string resultado;
    resultado.reserve(tamano);
    std::size_t pos = 0;
    for (const EdicionIni& e : ediciones) {
        resultado.append(texto.substr(pos, e.desde - pos)).append(e.insertar);
        pos = e.hasta;
    }
    resultado.append(texto.substr(pos));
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
    // A key line is the key, "=" and the value: a key that begins with "[" or ";" would make it a
    // header or a comment, and one that holds "=" another key, none of them read back.
    const std::string_view claveEscrita = sinBlancos(clave);
    if (claveEscrita.starts_with('[') || claveEscrita.starts_with(';') || claveEscrita.find('=') != std::string_view::npos)
        return "a key cannot begin with \"[\" or \";\" or hold \"=\"";
    if (!esUtf8Valido(seccion)) return "a section name must be UTF-8 text";
    if (!esUtf8Valido(clave)) return "a key must be UTF-8 text";
    if (!esUtf8Valido(valor)) return "a value must be UTF-8 text";
    return std::nullopt;
}

bool mismoNombreIni(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = a[i], y = b[i];
        if (x == y) continue;
        if (esAscii(x) && esAscii(y)) {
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

std::string nombreSinCaja(std::string_view nombre) {
    if (!esTextoAscii(nombre) && esUtf8Valido(nombre))
        return QString::fromUtf8(nombre.data(), static_cast<qsizetype>(nombre.size())).toCaseFolded().toStdString();
    std::string forma(nombre);
    for (char& c : forma) c = minusculaAscii(c);
    return forma;
}

CodificacionIni codificacionIni(std::string_view texto) { return CodificacionDelTexto(texto).obtener(); }

bool esUtf8Valido(std::string_view texto) {
    for (std::size_t i = 0;;) {
        i = primerNoAscii(texto.data(), i, texto.size());
        if (i == texto.size()) return true;
        const std::size_t n = longitudSecuenciaUtf8(texto.substr(i));
        if (n == 0) return false;
        i += n;
    }
}

void ValidadorUtf8::anadir(std::string_view pieza) {
    if (!valido_) return;
    std::size_t i = 0;
    if (pendientes_ > 0) {
        // A sequence cut by the end of the last piece goes on here.
        char junto[8];
        std::memcpy(junto, pendiente_, pendientes_);
        const std::size_t tomados = std::min<std::size_t>(pieza.size(), 4 - pendientes_);
        std::memcpy(junto + pendientes_, pieza.data(), tomados);
        const std::string_view secuencia(junto, pendientes_ + tomados);
        bool cortada = false;
        const std::size_t n = longitudSecuenciaUtf8(secuencia, &cortada);
        if (n == 0) {
            if (!cortada) {
                valido_ = false;
                return;
            }
            std::memcpy(pendiente_, junto, secuencia.size());
            pendientes_ = secuencia.size();
            return;
        }
        i = n - pendientes_;
        pendientes_ = 0;
    }
    for (;;) {
        i = primerNoAscii(pieza.data(), i, pieza.size());
        if (i == pieza.size()) return;
        bool cortada = false;
        const std::size_t n = longitudSecuenciaUtf8(pieza.substr(i), &cortada);
        if (n == 0) {
            if (cortada) {
                pendientes_ = pieza.size() - i;
                std::memcpy(pendiente_, pieza.data() + i, pendientes_);
            } else {
                valido_ = false;
            }
            return;
        }
        i += n;
    }
}

std::string windows1252AUtf8(std::string_view texto) {
    std::string salida;
    salida.reserve(texto.size() + texto.size() / 2);
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) salida.push_back(c);
        else anadirUtf8(salida, b < 0xA0 ? kWindows1252[b - 0x80] : b);
    }
    return salida;
}

std::optional<std::string> utf8AWindows1252(std::string_view texto) {
    std::string salida;
    if (codificarWindows1252(texto, salida) != std::string_view::npos) return std::nullopt;
    return salida;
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
