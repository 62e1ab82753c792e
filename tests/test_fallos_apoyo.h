#pragma once

// Shared by the fault tests: a private mount namespace for this test process, in which small
// tmpfs disks and read-only bind mounts refuse writes the way real disks do (a permission bit
// alone proves nothing when the tests run as root), and a way to fill a disk.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fallos {

// Moves this process into a mount namespace of its own, once, with every mount private, so
// that what the tests mount is seen by no other process and goes away when this one ends.
// std::nullopt when that worked; otherwise why the machine refused it (the tests that need it
// then skip, saying so).
inline const std::optional<std::string>& espacioDeMontajePrivado() {
    static const std::optional<std::string> motivo = []() -> std::optional<std::string> {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("the machine refuses a private mount namespace (unshare: ") + std::strerror(errno) + ")";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("the machine refuses private mounts (mount --make-rprivate /: ") + std::strerror(errno) + ")";
        return std::nullopt;
    }();
    return motivo;
}

// A mount made by a test, undone when it goes out of scope.
class Montaje {
public:
    Montaje() = default;
    Montaje(const Montaje&) = delete;
    Montaje& operator=(const Montaje&) = delete;
    ~Montaje() { desmontar(); }

    // A tmpfs of `bytes` on `carpeta`. Empty text when done, otherwise why not.
    std::string tmpfs(const std::string& carpeta, std::size_t bytes) {
        const std::string opciones = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", carpeta.c_str(), "tmpfs", 0, opciones.c_str()) != 0) return error("mount -t tmpfs");
        carpeta_ = carpeta;
        return {};
    }

    // `carpeta` mounted on itself, read-only.
    std::string soloLecturaPorEnlace(const std::string& carpeta) {
        if (::mount(carpeta.c_str(), carpeta.c_str(), nullptr, MS_BIND, nullptr) != 0) return error("mount --bind");
        carpeta_ = carpeta;
        esEnlace_ = true;
        return remontar(true);
    }

    // The mount made above, remounted read-only or read-write.
    std::string remontar(bool soloLectura) {
        const unsigned long marcas = MS_REMOUNT | (esEnlace_ ? MS_BIND : 0) | (soloLectura ? MS_RDONLY : 0);
        if (::mount(nullptr, carpeta_.c_str(), nullptr, marcas, nullptr) != 0) return error("mount -o remount");
        return {};
    }

    void desmontar() {
        if (!carpeta_.empty()) ::umount2(carpeta_.c_str(), MNT_DETACH);
        carpeta_.clear();
        esEnlace_ = false;
    }

private:
    static std::string error(const char* que) { return std::string(que) + ": " + std::strerror(errno); }

    std::string carpeta_;
    bool esEnlace_ = false;
};

// Fills the disk that holds `ruta` with a new file at `ruta`, leaving at most `dejar` bytes
// free (in whole 4,096-byte blocks). Returns the bytes written.
inline std::size_t llenar(const std::string& ruta, std::size_t dejar = 0) {
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    std::vector<char> bloque(4096, 'r');
    std::size_t escritos = 0;
    for (;;) {
        const ssize_t n = ::write(fd, bloque.data(), bloque.size());
        if (n <= 0) break;
        escritos += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (dejar > 0) {
        const std::size_t quitar = (dejar + 4095) / 4096 * 4096;
        if (::truncate(ruta.c_str(), static_cast<off_t>(escritos > quitar ? escritos - quitar : 0)) == 0)
            escritos = escritos > quitar ? escritos - quitar : 0;
    }
    return escritos;
}

}  // namespace fallos
