#include "NombresSinCaja.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "IniTexto.h"
#include "ViasRapidas.h"

namespace {

// Names go in blocks of this size (a longer one in a block of its own); a name's place is its
// block's number times this size plus where it lies in the block, which fits 32 bits for up to
// 4,095 blocks.
constexpr std::size_t kBitsBloque = 20;
constexpr std::size_t kBloque = std::size_t{1} << kBitsBloque;
constexpr std::size_t kMaxBloques = (std::size_t{1} << (32 - kBitsBloque)) - 1;

bool esAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The hash of a name's form without case: of an ASCII name, its letters lowered as it is read.
std::uint64_t hashDeForma(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(minuscula(c))) * 0x100000001b3ULL;
    return h ^ (h >> 29);
}

std::size_t tamanoDeTabla(std::size_t nombres) {
    std::size_t n = 16;
    while (n < 2 * nombres) n *= 2;
    return n;
}

// A length, 7 bits a byte, the lowest first.
void escribirLargo(char*& p, std::size_t largo) {
    while (largo >= 0x80) {
        *p++ = static_cast<char>(0x80 | (largo & 0x7f));
        largo >>= 7;
    }
    *p++ = static_cast<char>(largo);
}

std::size_t leerLargo(const char*& p) {
    std::size_t largo = 0;
    for (unsigned desplazamiento = 0;; desplazamiento += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        largo |= static_cast<std::size_t>(b & 0x7f) << desplazamiento;
        if (b < 0x80) return largo;
    }
}

std::size_t bytesDeLargo(std::size_t largo) {
    std::size_t n = 1;
    for (; largo >= 0x80; largo >>= 7) ++n;
    return n;
}

}  // namespace

// A name looked for or added: the name, its form without case when that is not the name's own
// ASCII letters lowered (a name beyond ASCII), and the hash of that form.
struct NombresSinCaja::Buscado {
    std::string_view nombre;
    std::string_view forma;  // empty for an ASCII name
    bool ascii;
    std::uint64_t hash;
};

// What a place holds: its number, the name as first added, and the form of a name beyond ASCII.
// The number's 4 bytes come first, then the name's length times 2 (plus 1 when a form
// follows), the name, and the form's length and the form.
struct NombresSinCaja::Guardado {
    std::uint32_t numero;
    std::string_view nombre;
    std::string_view forma;  // empty for an ASCII name
    bool ascii;
    const char* fin;

    // Whether the two forms are one: an ASCII name's is the name with its letters lowered, which
    // is done here as they are compared (a form beyond ASCII has no capitals to lower).
    bool es(const Buscado& b) const {
        const std::string_view x = ascii ? nombre : forma, y = b.ascii ? b.nombre : b.forma;
        if (x.size() != y.size()) return false;
        // Compared from their end: the names of one file tend to share their start ("Programa
        // 12", "Programa 13").
        for (std::size_t i = x.size(); i-- > 0;)
            if (x[i] != y[i] && minuscula(x[i]) != minuscula(y[i])) return false;
        return true;
    }
};

NombresSinCaja::Buscado NombresSinCaja::buscado(std::string_view nombre, std::string& buffer) {
    if (esAscii(nombre)) return {nombre, {}, true, hashDeForma(nombre)};
    buffer = nombreSinCaja(nombre);
    // A form made of ASCII alone (the Kelvin sign folds to "k") hashes as that ASCII name would,
    // and is compared as its form.
    return {nombre, buffer, false, hashDeForma(buffer)};
}

std::uint64_t NombresSinCaja::huella(std::string_view nombre) {
    std::string buffer;
    return buscado(nombre, buffer).hash;
}

NombresSinCaja::Guardado NombresSinCaja::guardado(std::uint32_t lugar) const {
    const char* p = bloques_[lugar >> kBitsBloque].get() + (lugar & (kBloque - 1));
    Guardado g{};
    std::memcpy(&g.numero, p, sizeof g.numero);
    p += sizeof g.numero;
    const std::size_t largo = leerLargo(p);
    g.ascii = (largo & 1) == 0;
    g.nombre = {p, largo >> 1};
    p += largo >> 1;
    if (!g.ascii) {
        const std::size_t largoForma = leerLargo(p);
        g.forma = {p, largoForma};
        p += largoForma;
    }
    g.fin = p;
    return g;
}

NombresSinCaja::NombresSinCaja(std::size_t previstos) : tabla_(tamanoDeTabla(previstos), 0) {}

std::uint32_t NombresSinCaja::guardar(std::uint32_t numero, std::string_view nombre, std::string_view forma) {
    const bool ascii = forma.empty() && esAscii(nombre);
    const std::size_t necesario = sizeof numero + bytesDeLargo(2 * nombre.size() + 1) + nombre.size() +
                                  (ascii ? 0 : bytesDeLargo(forma.size()) + forma.size());
    if (necesario > libreEnBloque_) {
        if (bloques_.size() >= kMaxBloques) throw std::length_error("Demasiados nombres de sección");
        const std::size_t tamano = std::max(kBloque, necesario);
        bloques_.push_back(std::make_unique_for_overwrite<char[]>(tamano));  // pages touched only as names fill them
        usados_.push_back(0);
        libreEnBloque_ = tamano;
    }
    const std::size_t bloque = bloques_.size() - 1;
    char* p = bloques_[bloque].get() + usados_[bloque];
    const auto lugar = static_cast<std::uint32_t>((bloque << kBitsBloque) | usados_[bloque]);
    std::memcpy(p, &numero, sizeof numero);
    p += sizeof numero;
    escribirLargo(p, 2 * nombre.size() + (ascii ? 0 : 1));
    std::memcpy(p, nombre.data(), nombre.size());
    p += nombre.size();
    if (!ascii) {
        escribirLargo(p, forma.size());
        std::memcpy(p, forma.data(), forma.size());
    }
    usados_[bloque] += necesario;
    libreEnBloque_ -= necesario;
    return lugar;
}

std::size_t NombresSinCaja::casilla(const Buscado& b) const {
    const std::size_t mascara = tabla_.size() - 1;
    for (std::size_t i = b.hash & mascara;; i = (i + 1) & mascara)
        if (tabla_[i] == 0 || guardado(tabla_[i] - 1).es(b)) return i;
}

void NombresSinCaja::crecer() {
    std::vector<std::uint32_t> anterior(tabla_.size() * 2, 0);
    anterior.swap(tabla_);
    const std::size_t mascara = tabla_.size() - 1;
    for (const std::uint32_t n : anterior) {
        if (n == 0) continue;
        const Guardado g = guardado(n - 1);
        std::size_t i = hashDeForma(g.ascii ? g.nombre : g.forma) & mascara;
        while (tabla_[i] != 0) i = (i + 1) & mascara;
        tabla_[i] = n;
    }
}

std::pair<std::uint32_t, bool> NombresSinCaja::anadir(std::string_view nombre) {
    const Buscado b = buscado(nombre, buffer_);
    std::size_t i = casilla(b);
    if (tabla_[i] != 0) return {guardado(tabla_[i] - 1).numero, false};
    if (2 * (cuantos_ + 1) > tabla_.size()) {
        crecer();
        i = casilla(b);
    }
    const auto numero = static_cast<std::uint32_t>(cuantos_);
    tabla_[i] = guardar(numero, nombre, b.forma) + 1;
    ++cuantos_;
    return {numero, true};
}

std::int64_t NombresSinCaja::buscar(std::string_view nombre) const {
    std::string buffer;
    const std::size_t i = casilla(buscado(nombre, buffer));
    return tabla_[i] == 0 ? -1 : static_cast<std::int64_t>(guardado(tabla_[i] - 1).numero);
}

std::int64_t NombresSinCaja::buscarEnOrden(std::string_view nombre) {
    const Buscado b = buscado(nombre, buffer_);
    const auto lugar = [](std::size_t bloque, std::size_t pos) {
        return static_cast<std::uint32_t>((bloque << kBitsBloque) | pos);
    };
    // A set holds a form once: the name at that place, when it is this one, is what the table
    // would find.
    std::optional<Guardado> g;
    if (viasRapidas().nombresEnOrden && bloqueSiguiente_ < bloques_.size() &&
        posSiguiente_ < usados_[bloqueSiguiente_]) {
        g = guardado(lugar(bloqueSiguiente_, posSiguiente_));
        if (!g->es(b)) g.reset();
    }
    if (!g) {
        const std::size_t i = casilla(b);
        if (tabla_[i] == 0) return -1;
        bloqueSiguiente_ = (tabla_[i] - 1) >> kBitsBloque;
        g = guardado(tabla_[i] - 1);
    }
    posSiguiente_ = static_cast<std::size_t>(g->fin - bloques_[bloqueSiguiente_].get());
    if (posSiguiente_ == usados_[bloqueSiguiente_]) {
        ++bloqueSiguiente_;
        posSiguiente_ = 0;
    }
    return g->numero;
}

void NombresSinCaja::recorrer(const std::function<void(std::string_view)>& visitar) const {
    for (std::size_t bloque = 0; bloque < bloques_.size(); ++bloque) {
        for (std::size_t pos = 0; pos < usados_[bloque];) {
            const Guardado g = guardado(static_cast<std::uint32_t>((bloque << kBitsBloque) | pos));
            visitar(g.nombre);
            pos = static_cast<std::size_t>(g.fin - bloques_[bloque].get());
        }
    }
}
