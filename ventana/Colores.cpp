/*
 * Picks text colours that stay readable on a palette's window. Luminance feeds the contrast ratio,
 * and that ratio drives two searches that raise the HSL lightness step by step: one compares plain
 * colours, the other starts from its result and measures the text as painted. On a light palette
 * both hand the colour back unchanged.
 */
#include "Colores.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The sRGB transfer function undone: a channel from 0 to 1 as light.
double canalLineal(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

double luminanciaRelativa(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * canalLineal(rgb.redF()) + 0.7152 * canalLineal(rgb.greenF()) + 0.0722 * canalLineal(rgb.blueF());
}

double contraste(const QColor& a, const QColor& b) {
    const double la = luminanciaRelativa(a);
    const double lb = luminanciaRelativa(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool paletaOscura(const QPalette& paleta) {
    return luminanciaRelativa(paleta.color(QPalette::Window)) < luminanciaRelativa(paleta.color(QPalette::WindowText));
}

QColor colorSobre(const QColor& color, const QPalette& paleta) {
    if (!paletaOscura(paleta)) return color;
    const QColor fondo = paleta.color(QPalette::Window);
    const QColor hsl = color.toHsl();
    // Starts at the colour's own lightness, so one that already has enough contrast keeps its
    // shade.
    for (int luz = hsl.lightness(); luz <= 255; ++luz) {
        const QColor tono = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), luz).toRgb();
        if (contraste(tono, fondo) >= kContrasteMinimo) return tono;
    }
    return QColor(Qt::white);
}

double contrasteDibujado(const QString& texto, const QFont& fuente, const QColor& color, const QColor& fondo) {
    const QFontMetrics metricas(fuente);
    // The top of the scale, so a text that is empty or all blanks returns 21 and passes the
    // minimum.
    double menor = 21.0;
    for (const QChar c : texto) {
        if (c.isSpace()) continue;
        // Two spare pixels on each side leave room for smoothing. A box at (0, -7) of 5 by 7
        // becomes (-2, -9) of 9 by 11, and drawing at (2, 9) brings it inside the image.
        const QRect caja = metricas.boundingRect(c).adjusted(-2, -2, 2, 2);
        // The format of a window's backing store, so that the glyph is smoothed as on screen.
        QImage imagen(caja.size(), QImage::Format_RGB32);
        imagen.fill(fondo);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter pintor(&imagen);
            pintor.setFont(fuente);
            pintor.setPen(color);
            pintor.drawText(-caja.left(), -caja.top(), QString(c));
        }
        double mayor = 1.0;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x) mayor = std::max(mayor, contraste(imagen.pixelColor(x, y), fondo));
        menor = std::min(menor, mayor);
    }
    return menor;
}

QColor colorDibujadoSobre(const QColor& color, const QPalette& paleta, const QFont& fuente, const QString& texto) {
    const QColor inicial = colorSobre(color, paleta);
    if (!paletaOscura(paleta)) return inicial;
    const QColor fondo = paleta.color(QPalette::Window);
    const QColor hsl = inicial.toHsl();
    // Each step paints and scans the non-blank characters again, so the cost grows with the text's
    // length and the number of shades tried.
    for (int luz = hsl.lightness(); luz <= 255; ++luz) {
        const QColor tono = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), luz).toRgb();
        if (contrasteDibujado(texto, fuente, tono, fondo) >= kContrasteMinimo) return tono;
    }
    return QColor(Qt::white);
}
