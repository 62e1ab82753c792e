#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Takes a fuzzer's input apart from the front: single bytes, fields with a two-byte length
// before them, and the rest. A field longer than what is left takes what is left, so every
// input decodes to something.
class EntradaFuzz {
public:
    explicit EntradaFuzz(std::string_view datos) : resto_(datos) {}

    std::uint8_t byte() {
        if (resto_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(resto_.front());
        resto_.remove_prefix(1);
        return b;
    }

    // A length (low byte first) and that many bytes.
    std::string campo() {
        const std::size_t bajo = byte();
        const std::size_t longitud = bajo | (static_cast<std::size_t>(byte()) << 8);
        const std::string_view texto = resto_.substr(0, longitud);
        resto_.remove_prefix(texto.size());
        return std::string(texto);
    }

    // The next eight bytes as an integer, zeros where the input has run out.
    std::uint64_t entero64() {
        std::uint64_t valor = 0;
        const std::size_t n = resto_.size() < 8 ? resto_.size() : 8;
        std::memcpy(&valor, resto_.data(), n);
        resto_.remove_prefix(n);
        return valor;
    }

    std::string_view resto() {
        const std::string_view todo = resto_;
        resto_ = {};
        return todo;
    }

private:
    std::string_view resto_;
};
