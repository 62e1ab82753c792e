#pragma once

#include <string>

// The running executable's own full path, resolved through /proc/self/exe (symbolic links
// followed); a test may stand in for it (Entorno.h). Throws std::runtime_error when the system cannot tell it.
std::string rutaEjecutable();
