#pragma once

#include <QFont>
#include <QStringList>
#include <optional>
#include <vector>

class QPushButton;

// The families tried for the window's captions, narrow ones first: the first of them that is
// installed and at which every caption fits is used, else the desktop's own sans-serif.
QStringList familiasCandidatas();

// The room kept clear around a caption inside its button's content area, on each side.
inline constexpr int kMargenRotulo = 2;

// The window's font, measured against the buttons as they are laid out: the first installed
// family of familiasCandidatas() (then the desktop's sans-serif) at which every caption fits
// at `pixeles`; where none does, the same search one pixel smaller, down to `minimo`;
// std::nullopt when none fits even there. A caption fits when, centred in the style's content
// area of its button (inside the frame), it keeps kMargenRotulo pixels clear on each side.
std::optional<QFont> fuenteQueCabe(const std::vector<const QPushButton*>& botones, int pixeles, int minimo);

// The first installed family of familiasCandidatas() (else the desktop's sans-serif) at
// `pixeles`, whatever the captions measure in it.
QFont fuentePreferida(int pixeles);
