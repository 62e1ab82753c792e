#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A set of section names told apart as the settings file tells them (mismoNombreIni: without
// regard to letter case, in Unicode's composed form), each with a number of its own: 0 for the
// first name added, 1 for the next... A reader of a whole file asks it which header is the first
// of its name. It keeps one copy of each name's form without case, in blocks, and a table of
// numbers: some 10 bytes besides the form for each name, where a hash set of strings takes some
// 70, and none of it moves once written, so that a file of millions of headers costs about
// what its names do.
class NombresSinCaja {
public:
    // Room for `previstos` names without growing the table.
    explicit NombresSinCaja(std::size_t previstos = 0);

    // The number of `nombre` (UTF-8) and whether it is new: a name that was added before (in
    // any letter case) keeps its number.
    std::pair<std::uint32_t, bool> anadir(std::string_view nombre);

    // The number of `nombre`, or -1 when it was never added.
    std::int64_t buscar(std::string_view nombre) const;

    std::size_t size() const { return formas_.size(); }

private:
    std::size_t casilla(std::string_view forma, std::uint64_t hash) const;
    void crecer();
    std::string_view forma(std::uint32_t numero) const;
    std::string_view guardar(std::string_view forma);

    std::vector<std::unique_ptr<char[]>> bloques_;
    std::size_t libreEnBloque_ = 0;
    char* siguiente_ = nullptr;
    std::vector<const char*> formas_;    // each form, its length in the 4 bytes before it
    std::vector<std::uint32_t> tabla_;   // open addressing: a number + 1, 0 for a free place
    std::string buffer_;
};
