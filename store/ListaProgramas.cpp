#include "ListaProgramas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Errores.h"
#include "IniTexto.h"

namespace {

constexpr char kCtrlZ = '\x1A';

// Hands over the names of the header lines in file order. Which characters a name has depends
// on the file's encoding, which is known only once the file has been read through (or as soon
// as a byte rules UTF-8 out): a line beyond ASCII waits for it, and so do the lines after it,
// so that the order is kept.
class Entregas {
public:
    explicit Entregas(const std::function<void(const std::string&)>& anadir) : anadir_(anadir) {}

    // One line of the file, its line feed already gone. A carriage return is no part of a
    // line's text, wherever it stands.
    void linea(std::string_view linea) {
        const std::size_t primero = linea.find_first_not_of('\r');
        if (primero == std::string_view::npos || linea[primero] != '[') return;
        std::string texto;
        texto.reserve(linea.size());
        for (char c : linea.substr(primero))
            if (c != '\r') texto.push_back(c);
        const bool ascii = std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (esperando_.empty() && (codificacion_ || ascii)) {
            entregar(texto);
            return;
        }
        esperando_.push_back(std::move(texto));
    }

    bool decidida() const { return codificacion_.has_value(); }
    bool esperan() const { return !esperando_.empty(); }

    void decidir(CodificacionIni codificacion) {
        codificacion_ = codificacion;
        std::vector<std::string> esperando = std::move(esperando_);
        esperando_.clear();
        for (const std::string& texto : esperando) entregar(texto);
    }

private:
    // A header line of at least three characters gives them from the second to the
    // next-to-last, "[Web];nota" giving "Web];not".
    void entregar(std::string_view texto) {
        if (codificacion_ == CodificacionIni::windows1252) {
            if (texto.size() >= 3) anadir_(windows1252AUtf8(texto.substr(1, texto.size() - 2)));
            return;
        }
        const std::size_t caracteres = contarCaracteres(texto);
        if (caracteres < 3) return;
        anadir_(std::string(primerosCaracteres(texto.substr(1), caracteres - 2)));
    }

    const std::function<void(const std::string&)>& anadir_;
    std::optional<CodificacionIni> codificacion_;
    std::vector<std::string> esperando_;
};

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

    Entregas entregas(anadir);
    ValidadorUtf8 validador;
    // Lines are taken as the blocks arrive, so that a read that fails half-way has handed over
    // the names before it. `pendiente` holds the start of a line that runs past its block.
    std::string pendiente;
    bool lineaEmpezada = false;
    bool primerBloque = true;
    bool finDeLineas = false;  // a Ctrl-Z ended the lines; the rest is read only for the encoding
    char bloque[64 * 1024];
    for (;;) {
        const ssize_t leidos = ::read(fd, bloque, sizeof bloque);
        if (leidos < 0) {
            if (errno == EINTR) continue;
            const int codigo = errno;
            if (!entregas.decidida())
                entregas.decidir(validador.validoHastaAhora() ? CodificacionIni::utf8 : CodificacionIni::windows1252);
            fallar(codigo);
        }
        if (leidos == 0) {
            if (lineaEmpezada && !finDeLineas) entregas.linea(pendiente);  // the last line, without a line end
            if (!entregas.decidida())
                entregas.decidir(validador.validoAlFinal() ? CodificacionIni::utf8 : CodificacionIni::windows1252);
            break;
        }
        std::string_view datos(bloque, static_cast<std::size_t>(leidos));
        if (primerBloque) {
            primerBloque = false;
            if (const std::size_t marca = largoMarcaUtf8(datos)) {  // the mark of a UTF-8 file
                entregas.decidir(CodificacionIni::utf8);
                datos.remove_prefix(marca);
            }
        }
        if (!entregas.decidida()) {
            validador.anadir(datos);
            if (!validador.validoHastaAhora()) entregas.decidir(CodificacionIni::windows1252);
        }
        if (finDeLineas) {
            if (entregas.decidida()) break;
            continue;
        }
        for (std::size_t pos = 0; pos < datos.size();) {
            if (!lineaEmpezada && datos[pos] == kCtrlZ) {  // Ctrl-Z where a line begins ends the file
                finDeLineas = true;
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
                entregas.linea(pendiente);
                pendiente.clear();
            } else {
                entregas.linea(datos.substr(pos, salto - pos));
            }
            lineaEmpezada = false;
            pos = salto + 1;
        }
        // Past a Ctrl-Z only names waiting for the encoding need the rest of the file.
        if (finDeLineas && (entregas.decidida() || !entregas.esperan())) break;
    }

    const int cerrado = ::close(std::exchange(fd, -1));
    if (cerrado != 0) fallar(errno);
}
