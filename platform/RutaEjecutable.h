#pragma once

#include <optional>
#include <string>

// The running executable's own full path, resolved through /proc/self/exe (symbolic links
// followed). Throws std::runtime_error when the system cannot tell it.
std::string rutaEjecutable();

// Tests only: makes rutaEjecutable() answer `ruta` instead of asking the system, so that a
// test's settings file lies in its own temporary folder; std::nullopt restores the real path.
void sustituirRutaEjecutable(std::optional<std::string> ruta);
