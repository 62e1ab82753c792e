#pragma once

#include <QColor>
#include <QPalette>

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
