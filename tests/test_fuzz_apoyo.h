#pragma once

// The inputs that a fuzzer starts from (fuzz/corpus/<name>) and the ones it found and that are
// kept (fuzz/regresiones/<name>), each run through that fuzzer's own check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct EntradaGuardada {
    std::string nombre;
    std::string datos;
};

inline std::vector<EntradaGuardada> entradasGuardadas(const std::string& fuzzer, const std::string& carpeta) {
    std::vector<EntradaGuardada> entradas;
    const std::filesystem::path ruta = std::filesystem::path(VELORA_FUZZ_DIR) / carpeta / fuzzer;
    if (!std::filesystem::is_directory(ruta)) return entradas;
    for (const auto& archivo : std::filesystem::directory_iterator(ruta)) {
        if (!archivo.is_regular_file() || archivo.path().extension() == ".md") continue;
        std::ifstream entrada(archivo.path(), std::ios::binary);
        entradas.push_back({archivo.path().filename().string(),
                            std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>())});
    }
    return entradas;
}

// Runs every seed and every kept finding of `fuzzer` through `comprobar`; there must be seeds.
template <typename F>
void comprobarEntradasGuardadas(const std::string& fuzzer, F comprobar) {
    const auto semillas = entradasGuardadas(fuzzer, "corpus");
    ASSERT_FALSE(semillas.empty()) << "no seeds in fuzz/corpus/" << fuzzer;
    for (const std::string carpeta : {"corpus", "regresiones"}) {
        for (const EntradaGuardada& e : entradasGuardadas(fuzzer, carpeta)) {
            SCOPED_TRACE(carpeta + "/" + fuzzer + "/" + e.nombre);
            EXPECT_EQ(comprobar(std::string_view(e.datos)), std::nullopt);
        }
    }
}
