#include "NombresSinCaja.h"

#include <algorithm>
#include <cstring>

#include "IniTexto.h"

namespace {

constexpr std::size_t kBloque = 1 << 20;

bool esAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The form of a name without case, put in `buffer` when it is not the name itself.
std::string_view formaSinCaja(std::string_view nombre, std::string& buffer) {
    if (esAscii(nombre)) {
        if (std::none_of(nombre.begin(), nombre.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return nombre;
        buffer.assign(nombre);
        for (char& c : buffer)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return buffer;
    }
    return buffer = nombreSinCaja(nombre);
}

std::uint64_t hashDe(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h ^ (h >> 29);
}

std::size_t tamanoDeTabla(std::size_t nombres) {
    std::size_t n = 16;
    while (n < 2 * nombres) n *= 2;
    return n;
}

}  // namespace

NombresSinCaja::NombresSinCaja(std::size_t previstos) : tabla_(tamanoDeTabla(previstos), 0) {
    formas_.reserve(previstos);
}

std::string_view NombresSinCaja::forma(std::uint32_t numero) const {
    const char* p = formas_[numero];
    std::uint32_t largo;
    std::memcpy(&largo, p - sizeof largo, sizeof largo);
    return {p, largo};
}

std::string_view NombresSinCaja::guardar(std::string_view forma) {
    const std::size_t necesario = sizeof(std::uint32_t) + forma.size();
    if (necesario > libreEnBloque_) {
        const std::size_t tamano = std::max(kBloque, necesario);
        bloques_.push_back(std::make_unique<char[]>(tamano));
        siguiente_ = bloques_.back().get();
        libreEnBloque_ = tamano;
    }
    const auto largo = static_cast<std::uint32_t>(forma.size());
    std::memcpy(siguiente_, &largo, sizeof largo);
    char* p = siguiente_ + sizeof largo;
    std::memcpy(p, forma.data(), forma.size());
    siguiente_ += necesario;
    libreEnBloque_ -= necesario;
    return {p, forma.size()};
}

std::size_t NombresSinCaja::casilla(std::string_view f, std::uint64_t hash) const {
    const std::size_t mascara = tabla_.size() - 1;
    for (std::size_t i = hash & mascara;; i = (i + 1) & mascara)
        if (tabla_[i] == 0 || forma(tabla_[i] - 1) == f) return i;
}

void NombresSinCaja::crecer() {
    std::vector<std::uint32_t> anterior(tabla_.size() * 2, 0);
    anterior.swap(tabla_);
    const std::size_t mascara = tabla_.size() - 1;
    for (const std::uint32_t n : anterior) {
        if (n == 0) continue;
        std::size_t i = hashDe(forma(n - 1)) & mascara;
        while (tabla_[i] != 0) i = (i + 1) & mascara;
        tabla_[i] = n;
    }
}

std::pair<std::uint32_t, bool> NombresSinCaja::anadir(std::string_view nombre) {
    const std::string_view f = formaSinCaja(nombre, buffer_);
    const std::uint64_t hash = hashDe(f);
    std::size_t i = casilla(f, hash);
    if (tabla_[i] != 0) return {tabla_[i] - 1, false};
    if (2 * (formas_.size() + 1) > tabla_.size()) {
        crecer();
        i = casilla(f, hash);
    }
    const auto numero = static_cast<std::uint32_t>(formas_.size());
    formas_.push_back(guardar(f).data());
    tabla_[i] = numero + 1;
    return {numero, true};
}

std::int64_t NombresSinCaja::buscar(std::string_view nombre) const {
    std::string buffer;
    const std::string_view f = formaSinCaja(nombre, buffer);
    const std::size_t i = casilla(f, hashDe(f));
    return tabla_[i] == 0 ? -1 : static_cast<std::int64_t>(tabla_[i] - 1);
}
