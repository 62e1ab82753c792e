#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ConfiguracionRegional.h"

// What a test puts in place of the system: each service that is set here answers with that
// value instead of asking the system. Unset services ask the system as usual.
struct ServiciosSimulados {
    std::optional<double> fechaHoraLocal;               // the local date and time (ahoraFechaHora)
    std::optional<std::uint64_t> milisegundosArranque;  // the 64-bit boot clock, also the tick reading's source
    // The clock that stops while the system sleeps; unset, it follows milisegundosArranque where
    // that is set (no sleep), else the system's.
    std::optional<std::uint64_t> milisegundosMonotonos;
    std::optional<std::int64_t> instanteUtc;            // ms since 1970-01-01 00:00 UTC
    std::optional<std::string> identidadArranque;       // the boot identity; "" for one the system does not tell
    std::optional<std::string> rutaEjecutable;          // the running executable's full path
    std::optional<std::string> carpetaDatos;            // the user's data folder ($XDG_DATA_HOME)
    std::optional<ConfiguracionRegional> regional;      // the regional settings in force
};

// The stand-ins in force, or nullptr when every service asks the system.
const ServiciosSimulados* serviciosSimulados();

// Stand-ins for the system while the object lives (a test's fixture holds one): it comes into
// force when made, in place of any earlier one, and puts the earlier one back when destroyed, so
// that nothing a test set outlives it. Set its fields at any time. The window's stand-ins (the
// notification area, the dialogs) live on the window's side: EntornoVentanaSimulado in ventana/.
class EntornoSimulado : public ServiciosSimulados {
public:
    EntornoSimulado();
    ~EntornoSimulado();
    EntornoSimulado(const EntornoSimulado&) = delete;
    EntornoSimulado& operator=(const EntornoSimulado&) = delete;

private:
    const ServiciosSimulados* anterior_;
};
