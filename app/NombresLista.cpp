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

// A slot of the table holds a name's number + 1 in its low 25 bits (a file of 64 MiB has fewer
// than 2^24 different names: each takes a line of four bytes at least) and 7 bits of its hash
// above them, so that most names that only share a slot are told apart without reading them.
namespace {
constexpr std::uint32_t kBitsNumero = 25;
constexpr std::uint32_t kMascaraNumero = (1u << kBitsNumero) - 1;
std::uint32_t marca(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 57) << kBitsNumero; }
}  // namespace

void NombresLista::anadir(std::string_view nombre) {
    if (2 * inicios_.size() > tabla_.size()) crecerTabla();
    const std::size_t mascara = tabla_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(nombre);
    const std::uint32_t suya = marca(hash);
    for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
        const std::uint32_t t = tabla_[i];
        if (t == 0) {
            const auto n = static_cast<std::uint32_t>(inicios_.size() - 1);
            texto_.append(nombre);
            inicios_.push_back(static_cast<std::uint32_t>(texto_.size()));
            tabla_[i] = suya | (n + 1);
            filas_.push_back(n);
            return;
        }
        if ((t & ~kMascaraNumero) == suya && distinto((t & kMascaraNumero) - 1) == nombre) {
            filas_.push_back((t & kMascaraNumero) - 1);
            return;
        }
    }
}

void NombresLista::crecerTabla() {
    tabla_.assign(std::max<std::size_t>(1024, tabla_.size() * 2), 0);
    const std::size_t mascara = tabla_.size() - 1;
    for (std::uint32_t n = 0; n + 1 < inicios_.size(); ++n) {
        const std::size_t hash = std::hash<std::string_view>{}(distinto(n));
        std::size_t i = hash & mascara;
        while (tabla_[i] != 0) i = (i + 1) & mascara;
        tabla_[i] = marca(hash) | (n + 1);
    }
}

void NombresLista::ordenar() {
    tabla_ = {};
    const auto distintos = static_cast<std::uint32_t>(inicios_.size() - 1);
    // Each different name's class: names that the order finds equal share one, numbered in
    // the order's sequence.
    std::vector<std::uint32_t> clase(distintos);
    std::uint32_t clases = 0;
    QCollator orden;
    orden.setCaseSensitivity(Qt::CaseInsensitive);
    const PesosAscii& pesos = pesosAscii(orden);
    bool ascii = viasRapidas().pesosAscii && pesos.validos;
    for (std::uint32_t n = 0; ascii && n < distintos; ++n) ascii = esAscii(distinto(n));
    if (ascii) {
        // The first eight places packed in a number decide most comparisons without the names.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> pares(distintos);
        for (std::uint32_t n = 0; n < distintos; ++n) {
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
        std::sort(pares.begin(), pares.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            const int c = compararPesos(resto(a.second), resto(b.second), pesos);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        for (std::size_t k = 0; k < pares.size(); ++k) {
            if (k == 0 || pares[k - 1].first != pares[k].first ||
                compararPesos(resto(pares[k - 1].second), resto(pares[k].second), pesos) != 0)
                ++clases;
            clase[pares[k].second] = clases - 1;
        }
    } else {
        // Each name's collation key is made once, from the case-folded name: Qt's collator
        // without ICU ignores case in compare() but not in sortKey().
        std::vector<QCollatorSortKey> claves;
        claves.reserve(distintos);
        for (std::uint32_t n = 0; n < distintos; ++n) {
            const std::string_view s = distinto(n);
            claves.push_back(orden.sortKey(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded()));
        }
        std::vector<std::uint32_t> indices(distintos);
        for (std::uint32_t n = 0; n < distintos; ++n) indices[n] = n;
        std::stable_sort(indices.begin(), indices.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return claves[a].compare(claves[b]) < 0; });
        for (std::size_t k = 0; k < indices.size(); ++k) {
            if (k == 0 || claves[indices[k - 1]].compare(claves[indices[k]]) != 0) ++clases;
            clase[indices[k]] = clases - 1;
        }
    }
    // The entries by class, each class's in the order they came in.
    std::vector<std::uint32_t> inicio(static_cast<std::size_t>(clases) + 1, 0);
    for (std::uint32_t n : filas_) ++inicio[clase[n] + 1];
    for (std::size_t c = 1; c < inicio.size(); ++c) inicio[c] += inicio[c - 1];
    std::vector<std::uint32_t> ordenadas(filas_.size());
    for (std::uint32_t n : filas_) ordenadas[inicio[clase[n]]++] = n;
    filas_ = std::move(ordenadas);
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
