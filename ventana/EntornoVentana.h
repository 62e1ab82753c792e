#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Entorno.h"

// What a window test puts in place of the desktop: each service that is set here answers with
// that value instead of asking the desktop. Unset services ask the desktop as usual.
struct ServiciosVentanaSimulados {
    std::optional<bool> bandejaDisponible;        // whether the desktop has a notification area
    std::optional<bool> anfitrionStatusNotifier;  // whether that area is a D-Bus StatusNotifier host
    bool dialogosSinVentanas = false;             // dialogs answer as if closed, never opening
    // The desktop's idle time in ms (InactividadEscritorio.h); std::nullopt where none answers.
    std::function<std::optional<std::int64_t>()> inactividad;
    std::optional<std::string> carpetaConfiguracion;  // the user's configuration folder ($XDG_CONFIG_HOME)
};

// The desktop's stand-ins in force, or nullptr when every service asks the desktop.
const ServiciosVentanaSimulados* serviciosVentanaSimulados();

// The system's stand-ins (EntornoSimulado) and the desktop's, in the one object that a window
// test holds: both come into force when it is made, in place of any earlier ones, and the
// earlier ones come back when it is destroyed.
class EntornoVentanaSimulado : public EntornoSimulado, public ServiciosVentanaSimulados {
public:
    EntornoVentanaSimulado();
    ~EntornoVentanaSimulado();
    EntornoVentanaSimulado(const EntornoVentanaSimulado&) = delete;
    EntornoVentanaSimulado& operator=(const EntornoVentanaSimulado&) = delete;

private:
    const ServiciosVentanaSimulados* anterior_;
};
