#pragma once

#include <optional>
#include <string>
#include <string_view>

// The window's own settings, in the user's configuration file
// `$XDG_CONFIG_HOME/velora/velora.conf` (~/.config when unset), never in the settings file,
// whose every section is a program:
//
//     [Ventana]
//     Inactividad=10 min
//
// "Inactividad" is how long the desk may stand without input, while a meter runs, before the
// window asks about that time: "nunca", "<n> min" or "<n> s" (a bare number is minutes).

// The configuration folder, `$XDG_CONFIG_HOME/velora` (~/.config/velora when unset or not
// absolute), and the file in it.
std::string carpetaConfiguracionVentana();
std::string rutaConfiguracionVentana();

// The threshold in seconds that a text of "Inactividad" gives, 0 for "nunca"; std::nullopt for
// a text that does not read, or a threshold under 1 second or over a day.
std::optional<int> textoAUmbral(std::string_view texto);
// The text stored for a threshold: "nunca", "10 min", "90 s".
std::string umbralATexto(int segundos);

inline constexpr int kUmbralPorDefecto = 10 * 60;

// The stored threshold in seconds; kUmbralPorDefecto when the file, the section or the key is
// missing, or the text does not read. Throws EInOutError when the file exists but cannot be read.
int leerUmbralInactividad();
// Stores the threshold, making the folder (mode 0700) and the file (mode 0600) when missing.
// Throws EIniFileException when it cannot be written, the file then as it was.
void guardarUmbralInactividad(int segundos);
