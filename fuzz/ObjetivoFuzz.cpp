// The entry point of one libFuzzer target: VELORA_COMPROBACION names its check (see
// Comprobaciones.h). A property that fails is a finding like a crash: its text goes to
// standard error and the process aborts, so that libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Comprobaciones.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    const auto fallo = VELORA_COMPROBACION(std::string_view(reinterpret_cast<const char*>(datos), tamano));
    if (fallo) {
        std::fprintf(stderr, "\nPROPERTY VIOLATED: %s\n", fallo->c_str());
        std::abort();
    }
    return 0;
}
