#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Sesiones.h"

// No span of a program is billed twice: a session added by hand, or a stop at a given time,
// whose span shares time with one of the program's sessions, or with its running meter's span,
// is refused. Different programs may share time (several meters may run at once). Spans are
// half open: a session from 9:00 to 10:00 and one from 10:00 to 11:00 share nothing.

// The span that a running meter is billing: from its start to now.
struct TramoEnMarcha {
    std::int64_t desde = 0, hasta = 0;  // ms since 1970 UTC
};

// Why the span from `inicio` to `fin` (ms since 1970 UTC) cannot be billed for the program of
// `sesiones` and `enMarcha`: "Se solapa con la sesión del 12/12/26 de 17:46:40 a 18:26:40.",
// naming the earliest session that shares time with it (its date and times in the regional
// forms, as the history shows them), or "Se solapa con el contador en marcha desde el 12/12/26 a
// las 17:46:40."; std::nullopt when it shares none.
std::optional<std::string> solapeDe(std::int64_t inicio, std::int64_t fin, const std::vector<Sesion>& sesiones,
                                    const std::optional<TramoEnMarcha>& enMarcha = std::nullopt);
