#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

// The lock that the writers of one settings file hold across each read-decide-write: flock on
// a lock file beside it (".velora.INI.cerrojo" beside "velora.INI"), made at the first write
// and never deleted, so that the kernel lets the lock go however its holder ends and no lock
// lies in whether a file exists. The lock file lets in only those who may write the settings
// file (its owner; its group and everyone as far as the settings file's write bits let them),
// so that a user who may only read the settings file can neither open the lock file nor hold
// its writers up. The settings file itself is never locked, and stays as readable as its mode
// says.
class CerrojoIni {
public:
    // The lock file of the settings file at `rutaIni`: ".NAME.cerrojo" in the same folder.
    static std::string rutaDe(const std::string& rutaIni);

    // The mode of the lock file of a settings file of mode `modoIni`: read and write for each
    // class that may write the settings file, nothing for the others (0644 -> 0600,
    // 0664 -> 0660, 0666 -> 0666).
    static mode_t modoPara(mode_t modoIni);

    // Takes the writers' lock of the settings file at `rutaIni` (the end of its links, not a
    // link), whose status as lstat gave it is `ini` (std::nullopt while there is none), waiting
    // at most kEsperaBloqueoMs. A missing lock file is made; one of this user's (any, for root)
    // is given the settings file's group and the mode that modoPara gives (0600 while there is
    // no settings file), and from root the settings file's owner. std::nullopt when this user
    // can neither open the lock file nor make it: not one of the file's writers, or a folder or
    // disk that takes no new file (a write would fail there too); `sinCerrojo`, when given, then
    // gets why, as a failed write of the settings file words it (mensajeFalloArchivo). Throws
    // EArchivoBloqueado, naming the settings file, when another process holds the lock past the
    // wait; EArchivoRechazado, naming the lock file, for one that someone who may not write the
    // settings file could open (and so hold), or that is not a plain file; EInOutError when the
    // system refuses the lock itself.
    static std::optional<CerrojoIni> tomar(const std::string& rutaIni, const std::optional<struct stat>& ini,
                                           std::string* sinCerrojo = nullptr);

    // Why the lock file of the settings file at `rutaIni` (status `ini`, as for tomar), as it
    // stands, cannot be used: what tomar would refuse it for, found without opening it (for a
    // user that tomar could not let in). std::nullopt when it is missing or fit for use.
    static std::optional<std::string> rechazo(const std::string& rutaIni, const std::optional<struct stat>& ini);

    CerrojoIni(CerrojoIni&& otro) noexcept;
    CerrojoIni& operator=(CerrojoIni&& otro) noexcept;
    CerrojoIni(const CerrojoIni&) = delete;
    CerrojoIni& operator=(const CerrojoIni&) = delete;
    // Lets the lock go.
    ~CerrojoIni();

private:
    explicit CerrojoIni(int fd) : fd_(fd) {}
    int fd_;
};
