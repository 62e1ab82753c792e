#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names of the window's program list, as compact as a file of millions of sections asks:
// each different name once, in one block of UTF-8, and each entry of the list a number into
// them. A name becomes a QString only when it is shown.
class NombresLista {
public:
    // Adds an entry at the end: the names come in the file's order.
    void anadir(std::string_view nombre);

    // Puts the entries in the combo's order: alphabetical without regard to case as the
    // locale's QCollator sorts the case-folded names, equal names (of any case) in the order
    // they came in.
    void ordenar();

    std::size_t size() const { return filas_.size(); }
    bool empty() const { return filas_.empty(); }
    std::string_view nombre(std::size_t fila) const { return distinto(filas_[fila]); }
    QString texto(std::size_t fila) const;

    // The same entries in the same order.
    bool operator==(const NombresLista& otra) const;

private:
    std::string_view distinto(std::uint32_t n) const {
        return std::string_view(texto_).substr(inicios_[n], inicios_[n + 1] - inicios_[n]);
    }
    void crecerTabla();

    std::string texto_;                       // the different names, one after another
    std::vector<std::uint32_t> inicios_{0};   // where each begins, and where the last ends
    std::vector<std::uint32_t> filas_;        // each entry's name
    std::vector<std::uint32_t> tabla_;        // while adding: a name's number + 1, by its hash
};
