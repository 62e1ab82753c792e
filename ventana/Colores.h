#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// The relative luminance of a colour (WCAG 2): 0 for black, 1 for white.
double luminanciaRelativa(const QColor& color);

// The contrast ratio between two colours (WCAG 2), from 1 (equal) to 21 (black on white).
inline constexpr double kContrasteMinimo = 4.5;
double contraste(const QColor& a, const QColor& b);

// Whether the palette writes light text on a dark window.
bool paletaOscura(const QPalette& paleta);

// The colour in which to write a text of colour `color` on the palette's window: the colour
// itself on a light palette; on a dark one, the first lighter shade of its hue and saturation
// with at least kContrasteMinimo against the window's colour (white, if none reaches it).
QColor colorSobre(const QColor& color, const QPalette& paleta);

// The contrast of `texto` drawn in `fuente` and `color` on `fondo`, pixel by pixel: each
// character's strongest pixel against the background, and of those the weakest. A thin stroke
// is blended into the background at its edges, and one that falls between two pixel columns
// never reaches its own colour: at 9 pixels a colour of 4.5:1 draws at about 3.4:1.
double contrasteDibujado(const QString& texto, const QFont& fuente, const QColor& color, const QColor& fondo);

// colorSobre; on a dark palette, where `texto` in `fuente` does not draw at kContrasteMinimo in
// that colour (contrasteDibujado), the first lighter shade of its hue and saturation that does
// (white, if none). A light palette keeps the colour as given, dark on light as designed.
QColor colorDibujadoSobre(const QColor& color, const QPalette& paleta, const QFont& fuente, const QString& texto);
