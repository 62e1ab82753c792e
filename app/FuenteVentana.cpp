/*
 * Picks a font in which the captions of a set of buttons fit, by measuring them with the buttons'
 * own style. A style option is filled as for drawing but with the candidate font's metrics; from
 * it come the content area and the caption's rectangle, and the fit test compares the two. The
 * buttons must already have their final size, since the content area follows from it.
 */
#include "FuenteVentana.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QFont conFamilia(const QString& familia, int pixeles) {
    QFont f(familia);
    f.setStyleHint(QFont::SansSerif);
    // A size in pixels keeps the measure independent of the screen's resolution in dots per inch.
    f.setPixelSize(pixeles);
    return f;
}

// The button's style option as QPushButton fills it for drawing (its own is protected).
QStyleOptionButton opcionDe(const QPushButton& boton, const QFont& fuente) {
    QStyleOptionButton opcion;
    opcion.initFrom(&boton);
    // initFrom took the metrics of the button's present font; replacing them measures the
    // candidate without setting it on the button.
    opcion.fontMetrics = QFontMetrics(fuente);
    opcion.text = boton.text();
    opcion.icon = boton.icon();
    opcion.iconSize = boton.iconSize();
    opcion.features = QStyleOptionButton::None;
    if (boton.isFlat()) opcion.features |= QStyleOptionButton::Flat;
    if (boton.autoDefault()) opcion.features |= QStyleOptionButton::AutoDefaultButton;
    if (boton.isDefault()) opcion.features |= QStyleOptionButton::DefaultButton;
    return opcion;
}

}  // namespace

QStringList familiasCandidatas() {
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("Arimo"),
            QStringLiteral("Arial"),           QStringLiteral("Helvetica"),   QStringLiteral("DejaVu Sans Condensed")};
}

QRect areaDeContenido(const QPushButton& boton) {
    const QStyleOptionButton opcion = opcionDe(boton, boton.font());
    return boton.style()->subElementRect(QStyle::SE_PushButtonContents, &opcion, &boton);
}

namespace {

// The button's content area and its caption's place in it, at `fuente`.
std::pair<QRect, QRect> areaYRotulo(const QPushButton& boton, const QFont& fuente) {
    const QStyleOptionButton opcion = opcionDe(boton, fuente);
    const QRect area = boton.style()->subElementRect(QStyle::SE_PushButtonContents, &opcion, &boton);
    const QSize tamano = opcion.fontMetrics.size(Qt::TextShowMnemonic, boton.text());
    // A caption larger than the area is still centred and sticks out on both sides, which makes
    // the fit test fail.
    return {area, QStyle::alignedRect(opcion.direction, Qt::AlignCenter, tamano, area)};
}

}  // namespace

QRect rectanguloDelRotulo(const QPushButton& boton, const QFont& fuente) { return areaYRotulo(boton, fuente).second; }

bool rotuloCabe(const QPushButton& boton, const QFont& fuente) {
    const auto [area, rotulo] = areaYRotulo(boton, fuente);
    // With a margin of 2, an area of 100 by 30 leaves 96 by 26 for the caption.
    return area.adjusted(kMargenRotulo, kMargenRotulo, -kMargenRotulo, -kMargenRotulo).contains(rotulo);
}

QFont fuenteQueCabe(const std::vector<const QPushButton*>& botones, int pixeles, int minimo) {
    QStringList familias;
    for (const QString& familia : familiasCandidatas())
        if (QFontDatabase::hasFamily(familia)) familias << familia;
    // The desktop's sans-serif, whatever fontconfig makes of the generic name.
    QFont generica;
    generica.setStyleHint(QFont::SansSerif);
    generica.setFamilies({QStringLiteral("Sans Serif")});
    // QFontInfo gives the family that is really used, not the generic name asked for.
    const QString propia = QFontInfo(generica).family();
    if (!propia.isEmpty() && !familias.contains(propia, Qt::CaseInsensitive)) familias << propia;
    // The last line takes the front of this list, so it must not be empty.
    if (familias.isEmpty()) familias << QFont().family();

    // Size is the outer loop, so a later family at a larger size wins over the first family at a
    // smaller one. With no buttons, the first family at the full size is returned.
    for (int tamano = pixeles; tamano >= minimo; --tamano) {
        for (const QString& familia : familias) {
            const QFont f = conFamilia(familia, tamano);
            bool caben = true;
            for (const QPushButton* b : botones) {
                if (!rotuloCabe(*b, f)) {
                    caben = false;
                    break;
                }
            }
            if (caben) return f;
        }
    }
    return conFamilia(familias.front(), minimo);
}
