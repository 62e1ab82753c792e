#include "NombresLista.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "ViasRapidas.h"

namespace {

bool esAscii(std::string_view nombre) {
    return std::all_of(nombre.begin(), nombre.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Each printable ASCII character's place under a collator, from 1 (characters that it finds
// equal share one), where comparing names of such characters place by place gives that
// collator's order: checked on every string of up to two of them, and of three letters or
// digits. Where it does not (a locale whose letters join, as Czech "ch" or Danish "aa"),
// `validos` is false.
struct PesosAscii {
    std::array<std::uint8_t, 128> peso{};
    bool validos = false;
};

int compararPesos(std::string_view a, std::string_view b, const PesosAscii& p) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t x = p.peso[static_cast<unsigned char>(a[i])], y = p.peso[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

PesosAscii calcularPesos(const QCollator& orden) {
    const auto porClave = [&orden](const std::vector<std::string>& textos) {
        std::vector<QCollatorSortKey> claves;
        claves.reserve(textos.size());
        for (const std::string& t : textos) claves.push_back(orden.sortKey(QString::fromLatin1(t).toCaseFolded()));
        std::vector<std::size_t> indices(textos.size());
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
        std::stable_sort(indices.begin(), indices.end(),
                         [&](std::size_t a, std::size_t b) { return claves[a].compare(claves[b]) < 0; });
        return std::pair(std::move(claves), std::move(indices));
    };

    PesosAscii p;
    std::vector<std::string> unos;
    for (char c = 0x20; c < 0x7f; ++c) unos.emplace_back(1, c);
    const auto [clavesUnos, ordenUnos] = porClave(unos);
    std::uint8_t peso = 0;
    for (std::size_t k = 0; k < ordenUnos.size(); ++k) {
        if (k == 0 || clavesUnos[ordenUnos[k - 1]].compare(clavesUnos[ordenUnos[k]]) != 0) ++peso;
        p.peso[static_cast<unsigned char>(unos[ordenUnos[k]][0])] = peso;
    }

    std::vector<std::string> prueba{""};
    prueba.insert(prueba.end(), unos.begin(), unos.end());
    for (const std::string& a : unos)
        for (const std::string& b : unos) prueba.push_back(a + b);
    const std::string letras = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (char a : letras)
        for (char b : letras)
            for (char c : letras) prueba.push_back({a, b, c});
    const auto [claves, orden2] = porClave(prueba);
    for (std::size_t k = 1; k < orden2.size(); ++k) {
        const int segunClave = claves[orden2[k - 1]].compare(claves[orden2[k]]) < 0 ? -1 : 0;
        if (compararPesos(prueba[orden2[k - 1]], prueba[orden2[k]], p) != segunClave) return p;
    }
    p.validos = true;
    return p;
}

// The places for the collator of the current locale, worked out once for each locale.
const PesosAscii& pesosAscii(const QCollator& orden) {
    static QString locale;
    static PesosAscii pesos;
    const QString este = orden.locale().name() + u' ' + orden.locale().bcp47Name();
    if (este != locale) {
        pesos = calcularPesos(orden);
        locale = este;
    }
    return pesos;
}

}  // namespace

// A slot of the names seen lately holds a name's number + 1 in its low 25 bits (a file of
// 64 MiB has fewer than 2^25 sections: each takes a line of three bytes at least) and 7 bits of
// its hash above them, so that most names that only share a slot are told apart without reading
// them. A slot holds the last name that came to it: the slots stay within the processor's cache
// however many names a file holds, and a name kept twice is only some bytes more, since the
// order puts equal names together anyway.
namespace {
constexpr std::uint32_t kBitsNumero = 25;
constexpr std::uint32_t kMascaraNumero = (1u << kBitsNumero) - 1;
constexpr std::size_t kRecientes = std::size_t{1} << 14;
std::uint32_t marca(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 57) << kBitsNumero; }
}  // namespace

void NombresLista::anadir(std::string_view nombre) {
    if (recientes_.empty()) recientes_.assign(kRecientes, 0);
    const std::size_t hash = std::hash<std::string_view>{}(nombre);
    std::uint32_t& reciente = recientes_[hash & (kRecientes - 1)];
    if (reciente != 0 && (reciente & ~kMascaraNumero) == marca(hash) &&
        distinto((reciente & kMascaraNumero) - 1) == nombre) {
        // The first name used twice: until now each entry was the name of its number.
        if (filas_.empty())
            for (std::uint32_t fila = 0; fila < entradas_; ++fila) filas_.push_back(fila);
        filas_.push_back((reciente & kMascaraNumero) - 1);
        ++entradas_;
        return;
    }
    const auto n = static_cast<std::uint32_t>(inicios_.size() - 1);
    texto_.append(nombre);
    inicios_.push_back(static_cast<std::uint32_t>(texto_.size()));
    reciente = marca(hash) | (n + 1);
    if (!filas_.empty()) filas_.push_back(n);
    ++entradas_;
}

void NombresLista::ordenar() {
    recientes_ = {};
    texto_.shrink_to_fit();
    inicios_.shrink_to_fit();
    const auto guardados = static_cast<std::uint32_t>(inicios_.size() - 1);
    // The entries from the kept names put in the order's sequence (`enOrden`, equal ones in the
    // order they came in): when each entry has a name of its own, that sequence itself; else
    // each name's class (names that the order finds equal share one, the same name kept twice
    // among them) and the entries by class, each class's in the order they came in.
    const auto porClases = [this, guardados](std::vector<std::uint32_t> enOrden, const auto& iguales) {
        if (filas_.empty()) {
            filas_ = std::move(enOrden);
            return;
        }
        std::vector<std::uint32_t> clase(guardados);
        std::uint32_t clases = 0;
        for (std::size_t k = 0; k < enOrden.size(); ++k) {
            if (k == 0 || !iguales(enOrden[k - 1], enOrden[k])) ++clases;
            clase[enOrden[k]] = clases - 1;
        }
        enOrden = {};
        std::vector<std::uint32_t> inicio(static_cast<std::size_t>(clases) + 1, 0);
        for (std::uint32_t n : filas_) ++inicio[clase[n] + 1];
        for (std::size_t c = 1; c < inicio.size(); ++c) inicio[c] += inicio[c - 1];
        std::vector<std::uint32_t> ordenadas(filas_.size());
        for (std::uint32_t n : filas_) ordenadas[inicio[clase[n]]++] = n;
        filas_ = std::move(ordenadas);
    };
    QCollator orden;
    orden.setCaseSensitivity(Qt::CaseInsensitive);
    const PesosAscii& pesos = pesosAscii(orden);
    bool ascii = viasRapidas().pesosAscii && pesos.validos;
    for (std::uint32_t n = 0; ascii && n < guardados; ++n) ascii = esAscii(distinto(n));
    if (ascii) {
        std::vector<std::uint32_t> enOrden(guardados);
        {
            // The first eight places packed in a number decide most comparisons without the
            // names. A pair takes 12 bytes, not 16: a file of millions of names sorts in less
            // memory.
#pragma pack(push, 4)
            struct Par {
                std::uint64_t prefijo;
                std::uint32_t n;
            };
#pragma pack(pop)
            static_assert(sizeof(Par) == 12);
            std::vector<Par> pares(guardados);
            for (std::uint32_t n = 0; n < guardados; ++n) {
                const std::string_view s = distinto(n);
                std::uint64_t prefijo = 0;
                for (std::size_t i = 0; i < 8; ++i)
                    prefijo = prefijo << 8 | (i < s.size() ? pesos.peso[static_cast<unsigned char>(s[i])] : 0u);
                pares[n] = {prefijo, n};
            }
            const auto resto = [this](std::uint32_t n) {
                const std::string_view s = distinto(n);
                return s.substr(std::min<std::size_t>(8, s.size()));
            };
            std::sort(pares.begin(), pares.end(), [&](const Par& a, const Par& b) {
                if (a.prefijo != b.prefijo) return a.prefijo < b.prefijo;
                const int c = compararPesos(resto(a.n), resto(b.n), pesos);
                return c != 0 ? c < 0 : a.n < b.n;
            });
            for (std::size_t k = 0; k < pares.size(); ++k) enOrden[k] = pares[k].n;
        }
        porClases(std::move(enOrden), [&](std::uint32_t a, std::uint32_t b) {
            return compararPesos(distinto(a), distinto(b), pesos) == 0;
        });
    } else {
        // Each name's collation key is made once, from the case-folded name: Qt's collator
        // without ICU ignores case in compare() but not in sortKey().
        std::vector<QCollatorSortKey> claves;
        claves.reserve(guardados);
        for (std::uint32_t n = 0; n < guardados; ++n) {
            const std::string_view s = distinto(n);
            claves.push_back(orden.sortKey(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded()));
        }
        std::vector<std::uint32_t> enOrden(guardados);
        for (std::uint32_t n = 0; n < guardados; ++n) enOrden[n] = n;
        std::stable_sort(enOrden.begin(), enOrden.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return claves[a].compare(claves[b]) < 0; });
        porClases(std::move(enOrden), [&](std::uint32_t a, std::uint32_t b) { return claves[a].compare(claves[b]) == 0; });
    }
}

QString NombresLista::texto(std::size_t fila) const {
    const std::string_view s = nombre(fila);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool NombresLista::operator==(const NombresLista& otra) const {
    if (size() != otra.size()) return false;
    for (std::size_t fila = 0; fila < size(); ++fila)
        if (nombre(fila) != otra.nombre(fila)) return false;
    return true;
}
