#pragma once

#include <cstdint>
#include <optional>

// How long the desktop has had no keyboard or mouse input, from whichever source answers: the X
// server's screen-saver extension on X11, and on Wayland the desktop's idle interfaces on the
// session bus (GNOME's org.gnome.Mutter.IdleMonitor, then org.freedesktop.ScreenSaver's
// GetSessionIdleTime). Under XWayland the bus is asked first: the X server there sees only the
// input that goes to X windows.
class InactividadEscritorio {
public:
    enum class Fuente { ninguna, x11, mutter, salvapantallas };

    // The milliseconds since the last input; std::nullopt when no source answers. The first call
    // asks each source in turn and keeps the first that answers; later calls ask that one alone,
    // and look again when it stops answering. Once none answered, it is not asked again until
    // buscar() is called.
    std::optional<std::int64_t> milisegundos();

    // Forgets the source found (or that none was) and looks again: where the desktop's services
    // may have come up since. Returns the source that answers now.
    Fuente buscar();

    // The bus is given this long to answer, so that a desktop service that hangs costs a tick
    // little.
    static constexpr int kEsperaBusMs = 500;

private:
    std::optional<std::int64_t> preguntar(Fuente fuente) const;
    std::optional<Fuente> fuente_;
};
