#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names of the window's program list, as compact as a file of millions of sections asks:
// the names in one block of UTF-8, and each entry of the list a number into them. A name that
// comes again while it is among those seen lately is kept once (a file of one section repeated
// millions of times costs one name); a file of millions of different names costs no table of
// them. A name becomes a QString only when it is shown.
class NombresLista {
public:
    // Adds an entry at the end: the names come in the file's order.
    void anadir(std::string_view nombre);

    // Puts the entries in the combo's order: alphabetical without regard to case as the
    // locale's QCollator sorts the case-folded names, equal names (of any case) in the order
    // they came in.
    void ordenar();

    std::size_t size() const { return entradas_; }
    bool empty() const { return entradas_ == 0; }
    std::string_view nombre(std::size_t fila) const {
        return distinto(filas_.empty() ? static_cast<std::uint32_t>(fila) : filas_[fila]);
    }
    QString texto(std::size_t fila) const;

    // The same entries in the same order.
    bool operator==(const NombresLista& otra) const;

private:
    std::string_view distinto(std::uint32_t n) const {
        return std::string_view(texto_).substr(inicios_[n], inicios_[n + 1] - inicios_[n]);
    }

    std::string texto_;                       // the names kept, one after another
    std::vector<std::uint32_t> inicios_{0};   // where each begins, and where the last ends
    std::vector<std::uint32_t> filas_;        // each entry's name; none while each has its own
    std::size_t entradas_ = 0;
    std::vector<std::uint32_t> recientes_;    // while adding: names seen lately, by their hash
};
