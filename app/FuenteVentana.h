#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>
#include <vector>

class QPushButton;

// The families tried for the window's captions, narrow ones first: the first of them that is
// installed and at which every caption fits is used, else the desktop's own sans-serif.
QStringList familiasCandidatas();

// Where the button's style puts its caption when the button is drawn in `fuente`: the caption's
// size, without the "&" of its access key, centred in the style's content area of the button.
QRect rectanguloDelRotulo(const QPushButton& boton, const QFont& fuente);

// The style's content area of the button: inside its frame, where the caption is centred.
QRect areaDeContenido(const QPushButton& boton);

// Whether the button's caption in `fuente` lies inside its content area with at least
// kMargenRotulo pixels clear on each side.
inline constexpr int kMargenRotulo = 2;
bool rotuloCabe(const QPushButton& boton, const QFont& fuente);

// The window's font, measured against the buttons as they are laid out: the first installed
// family of familiasCandidatas() (then the desktop's sans-serif) at which every caption fits
// at `pixeles`; where none does, the same search one pixel smaller, down to `minimo`, where
// the first installed family is taken whatever it measures.
QFont fuenteQueCabe(const std::vector<const QPushButton*>& botones, int pixeles, int minimo);
