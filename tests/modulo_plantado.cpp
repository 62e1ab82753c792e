// A stand-in for the window's module, for modulo_ventana.sh. Its constructor, which runs as soon
// as the module is loaded, before any check that the program could make of it, leaves a line in
// the file that VELORA_MARCA names; its entry returns 42 without opening any window.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {
__attribute__((constructor)) void marcar() {
    const char* marca = std::getenv("VELORA_MARCA");
    if (!marca) return;
    const int fd = ::open(marca, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t escrito = ::write(fd, "cargado\n", 8);
    ::close(fd);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int velora_abrir_ventana(int*, char**) { return 42; }
