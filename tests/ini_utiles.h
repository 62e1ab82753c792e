#pragma once

// Helpers for the settings-file tests: a temporary folder per test, whole-file reads and
// writes, running the helper program, and running code as an unprivileged user.

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ini_utiles {

class CarpetaTemporal {
public:
    // A new folder in the system's temporary folder, or in `base`.
    explicit CarpetaTemporal(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string plantilla = (base / "velora-ini-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp failed");
        ruta_ = plantilla;
    }
    ~CarpetaTemporal() {
        std::error_code ignorado;
        std::filesystem::remove_all(ruta_, ignorado);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

    const std::filesystem::path& ruta() const { return ruta_; }
    std::string operator/(const std::string& nombre) const { return (ruta_ / nombre).string(); }

    // The names in this folder, or in the folder `ruta`, sorted.
    std::vector<std::string> nombres() const { return nombresDe(ruta_); }
    static std::vector<std::string> nombresDe(const std::filesystem::path& ruta) {
        std::vector<std::string> resultado;
        for (const auto& entrada : std::filesystem::directory_iterator(ruta))
            resultado.push_back(entrada.path().filename().string());
        std::sort(resultado.begin(), resultado.end());
        return resultado;
    }

private:
    std::filesystem::path ruta_;
};

inline std::string leerArchivo(const std::string& ruta) {
    std::ifstream entrada(ruta, std::ios::binary);
    if (!entrada) throw std::runtime_error("cannot read " + ruta);
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

inline void escribirArchivo(const std::string& ruta, const std::string& contenido) {
    std::ofstream salida(ruta, std::ios::binary | std::ios::trunc);
    salida << contenido;
    if (!salida.flush()) throw std::runtime_error("cannot write " + ruta);
}

// How many file descriptors this process has open.
inline std::size_t descriptoresAbiertos() {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

// Starts a program with `argumentos` (the first is its path); its standard output goes to
// `salida` when given (a file descriptor, closed here in the child's copy only).
inline pid_t lanzar(const std::vector<std::string>& argumentos, int salida = -1) {
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (salida >= 0) ::dup2(salida, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) throw std::runtime_error("fork failed");
    return pid;
}

// The exit status of a started program (its exit code, or 128 + the signal that ended it).
inline int esperar(pid_t pid) {
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
}

struct Resultado {
    int estado;
    std::string salida;
};

// Runs a program to its end and returns its exit status and standard output.
inline Resultado ejecutar(const std::vector<std::string>& argumentos) {
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = lanzar(argumentos, tubo[1]);
    ::close(tubo[1]);
    std::string salida;
    char bloque[4096];
    ssize_t n;
    while ((n = ::read(tubo[0], bloque, sizeof bloque)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) salida.append(bloque, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    return {esperar(pid), salida};
}

// Runs `accion` in a child process that cannot override file permissions (as the user
// "nobody" when this process is root) and returns the text it returned. std::nullopt when
// the privileges cannot be given up here.
inline std::optional<std::string> sinPrivilegios(const std::function<std::string()>& accion) {
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::string texto;
        try {
            texto = accion();
        } catch (const std::exception& e) {
            texto = std::string("unexpected exception: ") + e.what();
        }
        const bool escrito = ::write(tubo[1], texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
        ::_exit(escrito ? 0 : 4);
    }
    ::close(tubo[1]);
    std::string texto;
    char bloque[4096];
    ssize_t n;
    while ((n = ::read(tubo[0], bloque, sizeof bloque)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) texto.append(bloque, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    const int estado = esperar(pid);
    if (estado == 3) return std::nullopt;
    if (estado != 0) throw std::runtime_error("the unprivileged child failed");
    return texto;
}

}  // namespace ini_utiles
