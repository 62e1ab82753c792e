/*
 * Linearises the sRGB channels into a luminance, on which the contrast ratio, the dark-palette
 * test and the search for a readable shade all rest.
 */
#include "Colores.h"

#include <algorithm>
#include <cmath>

namespace {

// Undoes the sRGB transfer curve, because the luminance weights hold only for linear light.
double canalLineal(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

double luminanciaRelativa(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * canalLineal(rgb.redF()) + 0.7152 * canalLineal(rgb.greenF()) + 0.0722 * canalLineal(rgb.blueF());
}

double contraste(const QColor& a, const QColor& b) {
    const double la = luminanciaRelativa(a);
    const double lb = luminanciaRelativa(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool paletaOscura(const QPalette& paleta) {
    return luminanciaRelativa(paleta.color(QPalette::Window)) < luminanciaRelativa(paleta.color(QPalette::WindowText));
}

QColor colorSobre(const QColor& color, const QPalette& paleta) {
    if (!paletaOscura(paleta)) return color;
    const QColor fondo = paleta.color(QPalette::Window);
    const QColor hsl = color.toHsl();
    // Starts at the colour's own lightness, so it never darkens. On a black window the shade must
    // reach luminance 0.175: (0.175 + 0.05) / 0.05 = 4.5.
    for (int luz = hsl.lightness(); luz <= 255; ++luz) {
        const QColor tono = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), luz).toRgb();
        if (contraste(tono, fondo) >= kContrasteMinimo) return tono;
    }
    return QColor(Qt::white);
}
