#include "ListaProgramas.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "Errores.h"
#include "IniTexto.h"

namespace {

constexpr char kCtrlZ = '\x1A';

// Hands over the name of one line (its line feed already gone) if it is a header line: a line
// of at least three characters whose first is "[" gives them from the second to the
// next-to-last, "[Web];nota" giving "Web];not". A carriage return is no part of a line's text,
// wherever it stands.
void entregarLinea(std::string_view linea, const std::function<void(const std::string&)>& anadir) {
    const std::size_t primero = linea.find_first_not_of('\r');
    if (primero == std::string_view::npos || linea[primero] != '[') return;
    std::string texto;
    texto.reserve(linea.size());
    for (char c : linea.substr(primero))
        if (c != '\r') texto.push_back(c);
    const std::size_t caracteres = contarCaracteres(texto);
    if (caracteres < 3) return;
    anadir(std::string(primerosCaracteres(std::string_view(texto).substr(1), caracteres - 2)));
}

[[noreturn]] void fallar(int codigo) { throw EInOutError(mensajeErrorES(codigo)); }

}  // namespace

void leerListaProgramas(const std::string& ruta, const std::function<void(const std::string&)>& anadir) {
    struct stat estado {};
    if (::stat(ruta.c_str(), &estado) == 0) {
        if (S_ISDIR(estado.st_mode)) return;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        return;
    }

    int fd;
    do fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) fallar(errno);
    struct Cierre {
        int& fd;
        ~Cierre() {
            if (fd >= 0) ::close(fd);
        }
    } cierre{fd};
    // Writers wait while the list is read. A file system without flock is read unlocked: a
    // write replaces the file by a rename and never changes the one open here.
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }

    // Lines are taken as the blocks arrive, so that a read that fails half-way has handed over
    // the names before it. `pendiente` holds the start of a line that runs past its block.
    std::string pendiente;
    bool lineaEmpezada = false;
    char bloque[64 * 1024];
    for (bool fin = false; !fin;) {
        const ssize_t leidos = ::read(fd, bloque, sizeof bloque);
        if (leidos < 0) {
            if (errno == EINTR) continue;
            fallar(errno);
        }
        if (leidos == 0) {
            if (lineaEmpezada) entregarLinea(pendiente, anadir);  // the last line, without a line end
            break;
        }
        const std::string_view datos(bloque, static_cast<std::size_t>(leidos));
        for (std::size_t pos = 0; pos < datos.size();) {
            if (!lineaEmpezada && datos[pos] == kCtrlZ) {  // Ctrl-Z where a line begins ends the file
                fin = true;
                break;
            }
            const std::size_t salto = datos.find('\n', pos);
            if (salto == std::string_view::npos) {
                pendiente.append(datos.substr(pos));
                lineaEmpezada = true;
                break;
            }
            if (lineaEmpezada) {
                pendiente.append(datos.substr(pos, salto - pos));
                entregarLinea(pendiente, anadir);
                pendiente.clear();
            } else {
                entregarLinea(datos.substr(pos, salto - pos), anadir);
            }
            lineaEmpezada = false;
            pos = salto + 1;
        }
    }

    const int cerrado = ::close(std::exchange(fd, -1));
    if (cerrado != 0) fallar(errno);
}
