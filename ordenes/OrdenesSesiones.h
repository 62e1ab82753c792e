#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "ListadoSesiones.h"
#include "OperacionesPrograma.h"

// The command line's verbs on the history: the sessions of a period (`velora sesiones`, from
// ListadoSesiones.h), a stop at a given time, a session added or removed by hand, the report of
// a period. Each answers as the
// operations do; an option's value that cannot be read throws EUsoOrden with the usage error's
// text.

class EUsoOrden : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// "AAAA-MM-DD" as a period's first or last day; std::nullopt when not given. A first day after
// the last throws EUsoOrden: such a period holds no day, and answering it with nothing would
// look like a period without work.
Periodo periodoDeOpciones(const std::optional<std::string>& desde, const std::optional<std::string>& hasta);

// `velora parar NOMBRE --a-las HORA`: HORA as leerFechaHoraEscrita reads it (HoraLocal.h),
// HH:MM[:SS] for today or "AAAA-MM-DD HH:MM[:SS]", local time, or either with its UTC offset.
Respuesta pararALasOrden(const std::string& nombre, const std::string& aLas);

// `velora anotar NOMBRE INICIO FIN [--precio P]`: a session added by hand (anadirSesion), its
// start and end read as --a-las's time; a session of more than 12 hours is noted.
Respuesta anotarOrden(const std::string& nombre, const std::string& inicio, const std::string& fin,
                      std::optional<double> precio);

// `velora quitar-sesion NOMBRE INICIO`: the session that starts in that second removed
// (quitarSesionQueEmpieza), INICIO read as --a-las's time, or as the listing for scripts
// writes a start ("2026-12-14T08:00:00+01:00").
Respuesta quitarSesionOrden(const std::string& nombre, const std::string& inicio);
