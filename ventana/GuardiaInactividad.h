#pragma once

#include <string>

// Which copy of the window keeps the watch on the desk's idle time: the one that holds an
// exclusive flock on a file of the user's own (in $XDG_RUNTIME_DIR, else the configuration
// folder) named after the settings file in use. The others ask nothing, so that coming back to
// the desk brings one question, not one per copy; when the holder closes, the kernel lets the
// lock go and the next copy to try takes the watch over. Copies on other settings files keep
// watches of their own.
class GuardiaInactividad {
public:
    explicit GuardiaInactividad(std::string rutaIni);
    ~GuardiaInactividad();
    GuardiaInactividad(const GuardiaInactividad&) = delete;
    GuardiaInactividad& operator=(const GuardiaInactividad&) = delete;

    // Whether this copy holds the watch, trying to take it when it does not (without waiting).
    // A lock file that cannot be made or locked holds no one back: the copy then watches.
    bool tomar();
    // Lets the watch go, for another copy to take.
    void soltar();

    // The lock file for the settings file at `rutaIni`.
    static std::string rutaDe(const std::string& rutaIni);

private:
    std::string ruta_;
    int descriptor_ = -1;
};
