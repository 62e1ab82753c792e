#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A set of section names told apart as the settings file tells them (mismoNombreIni: without
// regard to letter case, in Unicode's composed form), each with a number of its own: 0 for the
// first name added, 1 for the next... A reader of a whole file asks it which header is the first
// of its name, and gets the names back in their order as they were first spelled. It keeps each
// name once, in blocks, beside its number (and, for a name beyond ASCII, its form without case),
// and a table of where they lie: some 9 bytes besides the name for each, where a hash set of
// strings takes some 70, and none of it moves once written, so that a file of millions of headers
// costs about what its names do. A look-up reads the table and the name's place, no more.
class NombresSinCaja {
public:
    // Room for `previstos` names without growing the table.
    explicit NombresSinCaja(std::size_t previstos = 0);

    // The number of `nombre` (UTF-8) and whether it is new: a name that was added before (in
    // any letter case) keeps its number, and its first spelling.
    std::pair<std::uint32_t, bool> anadir(std::string_view nombre);

    // The number of `nombre`, or -1 when it was never added.
    std::int64_t buscar(std::string_view nombre) const;

    // The same, for a reader that asks for the names mostly in the order they were added (a
    // second pass over the same file): the name after the last one found is tried first, which
    // lies next to it, and the table only when that is another.
    std::int64_t buscarEnOrden(std::string_view nombre);

    std::size_t size() const { return cuantos_; }

    // A number of `nombre` that is the same for any two names that the set tells apart as one
    // (and most often differs for two others): for a reader that keeps a filter of names.
    static std::uint64_t huella(std::string_view nombre);

    // Each name as it was first added, in the order of their numbers.
    void recorrer(const std::function<void(std::string_view)>& visitar) const;

private:
    struct Buscado;
    struct Guardado;

    static Buscado buscado(std::string_view nombre, std::string& buffer);
    Guardado guardado(std::uint32_t lugar) const;
    std::size_t casilla(const Buscado& b) const;
    void crecer();
    std::uint32_t guardar(std::uint32_t numero, std::string_view nombre, std::string_view forma);

    std::vector<std::unique_ptr<char[]>> bloques_;
    std::vector<std::size_t> usados_;  // the bytes written in each block
    std::size_t libreEnBloque_ = 0;
    std::size_t cuantos_ = 0;
    std::vector<std::uint32_t> tabla_;  // open addressing: a name's place + 1, 0 for a free one
    std::string buffer_;
    std::size_t bloqueSiguiente_ = 0;  // where the name after the last one found lies
    std::size_t posSiguiente_ = 0;
};
