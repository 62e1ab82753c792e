#include "IniTexto.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "LineasTexto.h"
#include "ViasRapidas.h"

namespace {

// The blanks of Windows' profile reader: a hand-edited file may hold a vertical tab or a form
// feed around a name or a value where a space was meant.
bool esBlanco(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view sinBlancos(std::string_view s) {
    while (!s.empty() && esBlanco(s.front())) s.remove_prefix(1);
    while (!s.empty() && esBlanco(s.back())) s.remove_suffix(1);
    return s;
}

bool esAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

char minusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

using Linea = LineaTexto;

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

// Part of a line (a name, a value) in UTF-8, read in the encoding of the whole line.
std::string comoUtf8(std::string_view parte, std::string_view linea) {
    if (esTextoAscii(parte) || codificacionDeLinea(linea) == CodificacionIni::utf8) return std::string(parte);
    return windows1252AUtf8(parte);
}

// A section name or key looked for: UTF-8, without blanks around it.
struct NombreBuscado {
    explicit NombreBuscado(std::string_view n)
        : nombre(n), ascii(esTextoAscii(n)), conKoS(n.find_first_of("kKsS") != std::string_view::npos) {}
    std::string_view nombre;
    bool ascii;
    bool conKoS;  // holds a letter that the Kelvin sign or the long s fold to
};

// Two names of one size, compared from their end: the names of one file tend to share their
// start ("Programa 12", "Programa 13").
bool igualesSinCajaAscii(std::string_view a, std::string_view b) {
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i] && (!esAscii(a[i]) || !esAscii(b[i]) || minusculaAscii(a[i]) != minusculaAscii(b[i])))
            return false;
    return true;
}

// Whether the name `enTexto`, as the bytes of `linea` spell it, is `buscado`.
bool coincide(std::string_view enTexto, std::string_view linea, const NombreBuscado& buscado) {
    if (buscado.ascii) {
        // An ASCII name matches an ASCII one of its length only; a name beyond ASCII only through
        // the long s and the Kelvin sign, which fold to "s" and "k" and are longer than them.
        if (enTexto.size() == buscado.nombre.size() && igualesSinCajaAscii(enTexto, buscado.nombre)) return true;
        if (enTexto.size() <= buscado.nombre.size() || esTextoAscii(enTexto)) return false;
    }
    return mismoNombreIni(comoUtf8(enTexto, linea), buscado.nombre);
}

// Whether the header whose "[" lies just before t[pos] surely names another section than the
// ASCII name `buscado`: its bytes differ from the name's, both ASCII letters or digits or signs,
// at a place where the two are aligned. Most headers of a large file are turned down here,
// without finding their line's end (a fast path: BM_ViaRapida in bench_ini measures it). A name
// beyond ASCII, or a header too close to tell, goes to the full comparison.
bool descartable(std::string_view t, std::size_t pos, const NombreBuscado& buscado) {
    if (!buscado.ascii || buscado.nombre.empty()) return false;
    while (pos < t.size() && esBlanco(t[pos])) ++pos;
    const std::string_view n = buscado.nombre;
    if (t.size() - pos < n.size()) return false;
    const auto distintos = [&](std::size_t i, bool& seguir) {
        const char c = t[pos + i];
        seguir = c == n[i];
        if (seguir) return false;
        if (!esAscii(c) || c == '\r' || c == '\n' || c == ']' || esBlanco(c)) return false;
        seguir = minusculaAscii(c) == minusculaAscii(n[i]);
        return !seguir;
    };
    // Only the Kelvin sign and the long s, longer than "k" and "s", fold to ASCII letters: a name
    // without those letters can match an ASCII header alone, byte for byte, and is compared
    // from its end, since the names of one file tend to share their start ("Programa 12",
    // "Programa 13"). One with them is compared from its start, up to the first byte beyond
    // ASCII.
    bool seguir = true;
    if (!buscado.conKoS) {
        for (std::size_t i = n.size(); i-- > 0 && seguir;)
            if (distintos(i, seguir)) return true;
        return false;
    }
    for (std::size_t i = 0; i < n.size() && seguir; ++i)
        if (distintos(i, seguir)) return true;
    return false;
}

// The header line of the first section named `seccion`. Headers are found from their "[",
// so that the lines between them are not walked one by one.
std::optional<Linea> buscarSeccion(std::string_view t, const NombreBuscado& seccion) {
    const std::size_t inicioTexto = largoMarcaUtf8(t);
    for (std::size_t pos = inicioTexto; pos < t.size();) {
        const void* hallado = std::memchr(t.data() + pos, '[', t.size() - pos);
        if (!hallado) return std::nullopt;
        const std::size_t corchete = static_cast<std::size_t>(static_cast<const char*>(hallado) - t.data());
        pos = corchete + 1;
        std::size_t inicio = corchete;
        while (inicio > inicioTexto && esBlanco(t[inicio - 1])) --inicio;
        if (inicio > inicioTexto && t[inicio - 1] != '\n' && t[inicio - 1] != '\r') continue;
        if (viasRapidas().descartarCabeceras && descartable(t, corchete + 1, seccion)) continue;
        const Linea cabecera = lineaDesde(t, inicio);
        const std::string_view linea = contenido(t, cabecera);
        if (coincide(nombreCabecera(linea), linea, seccion)) return cabecera;
        pos = cabecera.siguiente;
    }
    return std::nullopt;
}

// A key line of a section: the line, its text, its key without blanks, and the text after its
// "=" as it stands (blanks and all).
struct LineaClave {
    Linea linea;
    std::string_view texto;
    std::string_view clave;
    std::string_view resto;
};

// Calls `visitar` for each key line from `desde` on, up to the next header, in order, until it
// returns true. Each line is offered to `tomar` first, which passes over the lines it takes (as
// recorrerSeccionesIni says). Returns where it stopped: at the next header's line, after the
// line that `visitar` ended on, or at the text's end.
template <typename F, typename Tomar>
std::size_t recorrerClaves(std::string_view t, std::size_t desde, F&& visitar, Tomar&& tomar) {
    std::size_t pos = desde;
    while (pos < t.size()) {
        if (const std::size_t tomada = tomar(t.substr(pos))) {
            pos += tomada;
            continue;
        }
        const Linea l = lineaDesde(t, pos);
        const std::string_view texto = contenido(t, l);
        const char primero = primerCaracter(texto);
        if (primero == '[') break;
        pos = l.siguiente;
        if (primero == ';') continue;
        const std::size_t igual = texto.find('=');
        if (igual == std::string_view::npos) continue;
        if (visitar(LineaClave{l, texto, sinBlancos(texto.substr(0, igual)), texto.substr(igual + 1)})) break;
    }
    return pos;
}

template <typename F>
void recorrerClaves(std::string_view t, std::size_t desde, F&& visitar) {
    recorrerClaves(t, desde, std::forward<F>(visitar), [](std::string_view) -> std::size_t { return 0; });
}

// A value as a read returns it: without blanks around it, then without one pair of enclosing
// quotes, then its first 2,047 characters, in UTF-8. The text's own bytes, unless the line is in
// Windows-1252: then `buffer` holds it.
std::string_view valorLeido(std::string_view resto, std::string_view linea, std::string& buffer) {
    std::string_view valor = sinBlancos(resto);
    // One pair of quotes goes, and only when both ends hold the same mark:
    //   Nota = 'a b'       reads  a b
    //   Nota = 'a b"       reads  'a b"
    //   Nota = "a" y "b"   reads  a" y "b
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        valor = valor.substr(1, valor.size() - 2);
    if (esTextoAscii(valor)) return valor.substr(0, kMaxCaracteresValorIni);
    if (codificacionDeLinea(linea) == CodificacionIni::windows1252)
        return buffer = windows1252AUtf8(valor.substr(0, std::min(valor.size(), kMaxCaracteresValorIni)));
    return primerosCaracteres(valor, kMaxCaracteresValorIni);
}

std::string valorLeido(const LineaClave& l) {
    std::string buffer;
    return std::string(valorLeido(l.resto, l.texto, buffer));
}

bool contieneAlguno(std::string_view s, std::string_view caracteres) {
    return s.find_first_of(caracteres) != std::string_view::npos;
}

// `utf8` as a write puts it into a text: unchanged for UTF-8, through the code page for
// Windows-1252, or refused when the code page lacks one of its characters.
std::string enCodificacion(std::string_view utf8, CodificacionIni codificacion) {
    if (codificacion == CodificacionIni::utf8 || esTextoAscii(utf8)) return std::string(utf8);
    if (auto escrito = utf8AWindows1252(utf8)) return *std::move(escrito);
    const std::size_t posicion = primerCaracterSinWindows1252(utf8);
    constexpr std::size_t kMaxCitado = 60;
    std::string citado(primerosCaracteres(utf8, kMaxCitado));
    if (citado.size() < utf8.size()) citado += "…";
    throw std::invalid_argument("Windows-1252, la codificación del archivo, no tiene el carácter «" +
                                std::string(utf8.substr(posicion, largoDeCaracter(utf8.substr(posicion)))) + "» de «" +
                                citado + "»");
}

}  // namespace

std::optional<std::string> leerValorIni(std::string_view texto, std::string_view seccion, std::string_view clave) {
    const auto cabecera = buscarSeccion(texto, NombreBuscado(sinBlancos(seccion)));
    if (!cabecera) return std::nullopt;
    const NombreBuscado buscada(sinBlancos(clave));
    std::optional<std::string> resultado;
    recorrerClaves(texto, cabecera->siguiente, [&](const LineaClave& l) {
        if (!coincide(l.clave, l.texto, buscada)) return false;
        resultado.emplace(valorLeido(l));
        return true;
    });
    return resultado;
}

std::optional<std::vector<ClaveIni>> leerSeccionIni(std::string_view texto, std::string_view seccion) {
    return SeccionBuscadaIni(texto, seccion).claves();
}

SeccionBuscadaIni::SeccionBuscadaIni(std::string_view texto, std::string_view seccion) : texto_(texto), seccion_(seccion) {
    const auto cabecera = buscarSeccion(texto, NombreBuscado(sinBlancos(seccion)));
    if (!cabecera) return;
    hallada_ = true;
    cabecera_ = cabecera->inicio;
    finCabecera_ = cabecera->fin;
    trasCabecera_ = cabecera->siguiente;
}

std::optional<std::vector<ClaveIni>> SeccionBuscadaIni::claves(const std::function<bool(std::string_view)>& quiere) const {
    if (!hallada_) return std::nullopt;
    std::vector<ClaveIni> claves;
    recorrerClaves(texto_, trasCabecera_, [&](const LineaClave& l) {
        std::string clave = comoUtf8(l.clave, l.texto);
        if (!quiere || quiere(clave)) claves.push_back({std::move(clave), valorLeido(l)});
        return false;
    });
    return claves;
}

std::string_view ClaveVistaIni::clave() const {
    if (esTextoAscii(clave_)) return clave_;
    return bufferClave_ = comoUtf8(clave_, linea_);
}

std::string_view ClaveVistaIni::valor() const { return valorLeido(resto_, linea_, bufferValor_); }

void recorrerSeccionesIni(std::string_view texto, const std::function<bool(const std::string&)>& seccion,
                          const std::function<void(const ClaveVistaIni&)>& clave,
                          const std::function<std::size_t(std::string_view)>& tomarLinea) {
    std::string bufferClave, bufferValor;
    for (std::size_t pos = largoMarcaUtf8(texto); pos < texto.size();) {
        const Linea l = lineaDesde(texto, pos);
        pos = l.siguiente;
        const std::string_view linea = contenido(texto, l);
        if (primerCaracter(linea) != '[' || !seccion(comoUtf8(nombreCabecera(linea), linea))) continue;
        pos = recorrerClaves(
            texto, pos,
            [&](const LineaClave& c) {
                clave(ClaveVistaIni(c.texto, c.clave, c.resto, bufferClave, bufferValor));
                return false;
            },
            [&](std::string_view resto) -> std::size_t { return tomarLinea ? tomarLinea(resto) : 0; });
    }
}

std::vector<SeccionIni> leerSeccionesIni(std::string_view texto, const std::vector<std::string_view>& soloClaves) {
    std::vector<std::string_view> buscadas;
    for (const std::string_view clave : soloClaves) buscadas.push_back(sinBlancos(clave));
    const auto buscada = [&](std::string_view clave) {
        if (buscadas.empty()) return true;
        for (const std::string_view b : buscadas)
            if (mismoNombreIni(clave, b)) return true;
        return false;
    };
    std::vector<SeccionIni> secciones;
    recorrerSeccionesIni(
        texto,
        [&](const std::string& nombre) {
            secciones.push_back(SeccionIni{nombre, {}});
            return true;
        },
        [&](const ClaveVistaIni& c) {
            if (buscada(c.clave())) secciones.back().claves.push_back({std::string(c.clave()), std::string(c.valor())});
        });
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
    return SeccionBuscadaIni(texto, seccion).ediciones(cambios);
}

std::vector<EdicionIni> SeccionBuscadaIni::ediciones(const std::vector<CambioIni>& cambios) const {
    const std::string_view texto = texto_;
    std::string_view seccion = seccion_;
    for (const CambioIni& c : cambios)
        if (auto motivo = motivoRechazoIni(seccion, c.clave, c.valor)) throw std::invalid_argument(*motivo);
    for (std::size_t i = 0; i < cambios.size(); ++i)
        for (std::size_t j = i + 1; j < cambios.size(); ++j)
            if (mismoNombreIni(sinBlancos(cambios[i].clave), sinBlancos(cambios[j].clave)))
                throw std::invalid_argument("Una clave no puede escribirse dos veces en un mismo cambio");
    if (cambios.empty()) return {};
    seccion = sinBlancos(seccion);

    // The encoding of new text, looked into only when something beyond ASCII is written.
    bool todoAscii = esTextoAscii(seccion);
    for (const CambioIni& c : cambios) todoAscii = todoAscii && esTextoAscii(c.clave) && esTextoAscii(c.valor);
    const CodificacionIni nueva = todoAscii ? CodificacionIni::utf8 : codificacionIni(texto);
    const std::string_view fin = finDeLineaDelTexto(texto);
    const auto lineaClave = [](std::string_view nombre, std::string_view valor) {
        std::string linea;
        linea.reserve(nombre.size() + 1 + valor.size());
        linea.append(nombre).append("=").append(valor);
        return linea;
    };
    std::vector<bool> hecho(cambios.size(), false);
    // The lines of the keys that the section lacks, each with its line end.
    const auto lineasNuevas = [&] {
        std::string nuevas;
        for (std::size_t i = 0; i < cambios.size(); ++i)
            if (!hecho[i] && !cambios[i].quitar)
                nuevas.append(lineaClave(enCodificacion(sinBlancos(cambios[i].clave), nueva),
                                         enCodificacion(cambios[i].valor, nueva)))
                    .append(fin);
        return nuevas;
    };

    if (!hallada_) {
        bool algoQueEscribir = false;
        for (const CambioIni& c : cambios) algoQueEscribir = algoQueEscribir || !c.quitar;
        if (!algoQueEscribir) return {};
        EdicionIni edicion{texto.size(), texto.size(), {}};
        const std::size_t marca = largoMarcaUtf8(texto);
        if (texto.size() > marca && texto.back() != '\n' && texto.back() != '\r') edicion.insertar.append(fin);
        edicion.insertar.append("[").append(enCodificacion(seccion, nueva)).append("]").append(fin);
        edicion.insertar.append(lineasNuevas());
        return {std::move(edicion)};
    }

    std::vector<NombreBuscado> claves;
    for (const CambioIni& c : cambios) claves.emplace_back(sinBlancos(c.clave));
    std::vector<EdicionIni> ediciones;
    std::size_t pendientes = cambios.size();
    Linea ultima{cabecera_, finCabecera_, trasCabecera_};
    recorrerClaves(texto, trasCabecera_, [&](const LineaClave& l) {
        ultima = l.linea;
        for (std::size_t i = 0; i < cambios.size(); ++i) {
            if (hecho[i] || !coincide(l.clave, l.texto, claves[i])) continue;
            // Only the first line of a key reads; that one takes the value, in the encoding of
            // its key when the key lies beyond ASCII, so that the line reads whole.
            const CodificacionIni codificacion = esTextoAscii(l.clave) ? nueva : codificacionDeLinea(l.texto);
            if (cambios[i].quitar) {
                // The line goes with its end; but where a lone CR ends the line before and the
                // line after is blank under LF, the two would fuse into one CRLF and the blank
                // line would be lost: then the line before gives up its CR instead.
                const bool fundiria = l.linea.inicio > 0 && texto[l.linea.inicio - 1] == '\r' &&
                                      l.linea.siguiente < texto.size() && texto[l.linea.siguiente] == '\n';
                if (fundiria)
                    ediciones.push_back({l.linea.inicio - 1, l.linea.fin, {}});
                else
                    ediciones.push_back({l.linea.inicio, l.linea.siguiente, {}});  // the line with its end
            } else
                ediciones.push_back(
                    {l.linea.inicio, l.linea.fin, lineaClave(l.clave, enCodificacion(cambios[i].valor, codificacion))});
            hecho[i] = true;
            --pendientes;
            break;
        }
        return pendientes == 0;
    });
    if (pendientes == 0) return ediciones;
    bool quedanNuevas = false;
    for (std::size_t i = 0; i < cambios.size(); ++i) quedanNuevas = quedanNuevas || (!hecho[i] && !cambios[i].quitar);
    if (!quedanNuevas) return ediciones;

    // New keys follow the section's last key line. When that line is the text's last and has
    // no line end, it gets one first.
    std::string nuevas = lineasNuevas();
    if (!ultima.tieneFinDeLinea()) nuevas.insert(0, fin);
    // In a text of lone CRs, a blank line under LF right after would fuse with the last new line
    // into one CRLF: that line takes the LF too, so the blank line stays.
    if (nuevas.ends_with('\r') && ultima.siguiente < texto.size() && texto[ultima.siguiente] == '\n')
        nuevas.push_back('\n');
    ediciones.push_back({ultima.siguiente, ultima.siguiente, std::move(nuevas)});
    return ediciones;
}

EdicionIni SeccionBuscadaIni::edicionAnadirLineas(const std::vector<std::string>& lineas) const {
    const std::string_view texto = texto_;
    const std::string_view fin = finDeLineaDelTexto(texto);
    std::string nuevas;
    for (const std::string& linea : lineas) nuevas.append(linea).append(fin);
    if (!hallada_) {
        const std::string_view seccion = sinBlancos(seccion_);
        const CodificacionIni nueva = esTextoAscii(seccion) ? CodificacionIni::utf8 : codificacionIni(texto);
        EdicionIni edicion{texto.size(), texto.size(), {}};
        if (texto.size() > largoMarcaUtf8(texto) && texto.back() != '\n' && texto.back() != '\r') edicion.insertar.append(fin);
        edicion.insertar.append("[").append(enCodificacion(seccion, nueva)).append("]").append(fin).append(nuevas);
        return edicion;
    }
    Linea ultima{cabecera_, finCabecera_, trasCabecera_};
    recorrerClaves(texto, trasCabecera_, [&](const LineaClave& l) {
        ultima = l.linea;
        return false;
    });
    // As ediciones() does: a last line without its end gets one, and a blank LF line after a
    // lone CR keeps its own line.
    if (!ultima.tieneFinDeLinea()) nuevas.insert(0, fin);
    if (nuevas.ends_with('\r') && ultima.siguiente < texto.size() && texto[ultima.siguiente] == '\n')
        nuevas.push_back('\n');
    return {ultima.siguiente, ultima.siguiente, std::move(nuevas)};
}

EdicionIni edicionEscribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                                   std::string_view valor) {
    std::vector<EdicionIni> ediciones =
        edicionesEscribirValoresIni(texto, seccion, {CambioIni{std::string(clave), std::string(valor)}});
    return std::move(ediciones.front());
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

std::string aplicarEdicionIni(std::string_view texto, const EdicionIni& edicion) {
    return aplicarEdicionesIni(texto, {edicion});
}

std::string escribirValorIni(std::string_view texto, std::string_view seccion, std::string_view clave,
                             std::string_view valor) {
    return aplicarEdicionIni(texto, edicionEscribirValorIni(texto, seccion, clave, valor));
}

std::optional<std::string> motivoRechazoIni(std::string_view seccion, std::string_view clave,
                                            std::string_view valor) {
    using namespace std::string_view_literals;
    const auto saltoONulo = "\r\n\0"sv;
    if (contieneAlguno(seccion, saltoONulo)) return "Un nombre de sección no puede contener saltos de línea ni el carácter NUL";
    if (contieneAlguno(clave, saltoONulo)) return "Una clave no puede contener saltos de línea ni el carácter NUL";
    if (contieneAlguno(valor, "\r\n")) return "Un valor no puede contener saltos de línea";
    // A key line is the key, "=" and the value: a key that begins with "[" or ";" would make it a
    // header or a comment, and one that holds "=" another key, none of them read back.
    const std::string_view claveEscrita = sinBlancos(clave);
    if (claveEscrita.starts_with('[') || claveEscrita.starts_with(';') || claveEscrita.find('=') != std::string_view::npos)
        return "Una clave no puede empezar por «[» ni por «;» ni contener «=»";
    if (!esUtf8Valido(seccion)) return "Un nombre de sección debe ser texto UTF-8";
    if (!esUtf8Valido(clave)) return "Una clave debe ser texto UTF-8";
    if (!esUtf8Valido(valor)) return "Un valor debe ser texto UTF-8";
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
        return nombreSinCaja(a) == nombreSinCaja(b);
    }
    return a.size() == b.size();
}

std::string nombreSinCaja(std::string_view nombre) {
    // In Unicode's composed form (NFC) first: "Café" typed as "e" and a combining accent, as
    // some keyboards and file names give it, is the name "Café" typed with "é".
    if (!esTextoAscii(nombre) && esUtf8Valido(nombre))
        return QString::fromUtf8(nombre.data(), static_cast<qsizetype>(nombre.size()))
            .normalized(QString::NormalizationForm_C)
            .toCaseFolded()
            .normalized(QString::NormalizationForm_C)
            .toStdString();
    std::string forma(nombre);
    for (char& c : forma) c = minusculaAscii(c);
    return forma;
}

CodificacionIni codificacionIni(std::string_view texto) {
    if (largoMarcaUtf8(texto) > 0) return CodificacionIni::utf8;
    bool hayWindows1252 = false;
    for (std::size_t pos = 0; pos < texto.size();) {
        const Linea l = lineaDesde(texto, pos);
        pos = l.siguiente;
        const std::string_view linea = contenido(texto, l);
        if (esTextoAscii(linea)) continue;
        if (esUtf8Valido(linea)) return CodificacionIni::utf8;
        hayWindows1252 = true;
    }
    return hayWindows1252 ? CodificacionIni::windows1252 : CodificacionIni::utf8;
}
