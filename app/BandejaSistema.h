#pragma once

#include <optional>

// Whether the desktop has a notification area that can hold the application's icon. Asked at
// each use, since a panel may come and go while the application runs. Throws nothing.
bool bandejaDisponible();

// Tests only: makes bandejaDisponible() answer `disponible` instead of asking the desktop;
// std::nullopt restores the real answer.
void sustituirBandejaDisponible(std::optional<bool> disponible);
