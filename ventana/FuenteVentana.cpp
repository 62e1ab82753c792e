/*
 * Chooses a font for a set of buttons by measuring their captions against the room that the style
 * leaves inside each frame. Both public functions start from the same list of installed families,
 * which always holds at least one entry. The fitting search takes each button's content area once,
 * then tries every family at one size before going a pixel smaller, and stops at the first font
 * that holds every caption.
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
    // Pixels, not points: the size is compared with widget rectangles, so it must not vary with
    // the screen's DPI.
    f.setPixelSize(pixeles);
    return f;
}

// The button's style option as QPushButton fills it for drawing (its own is protected).
QStyleOptionButton opcionDe(const QPushButton& boton, const QFont& fuente) {
    QStyleOptionButton opcion;
    opcion.initFrom(&boton);
    opcion.fontMetrics = QFontMetrics(fuente);
    opcion.text = boton.text();
    opcion.icon = boton.icon();
    opcion.iconSize = boton.iconSize();
    opcion.features = QStyleOptionButton::None;
    // A style may size the frame by these flags, so they must be the real button's for the content
    // area to come out right.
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

namespace {

// The installed families of familiasCandidatas(), then the desktop's sans-serif.
QStringList familiasInstaladas() {
    QStringList familias;
    for (const QString& familia : familiasCandidatas())
        if (QFontDatabase::hasFamily(familia)) familias << familia;
    // The desktop's sans-serif, whatever fontconfig makes of the generic name.
    QFont generica;
    generica.setStyleHint(QFont::SansSerif);
    generica.setFamilies({QStringLiteral("Sans Serif")});
    // QFontInfo names the family that the request really resolves to, not the generic name asked
    // for.
    const QString propia = QFontInfo(generica).family();
    if (!propia.isEmpty() && !familias.contains(propia, Qt::CaseInsensitive)) familias << propia;
    if (familias.isEmpty()) familias << QFont().family();
    return familias;
}

}  // namespace

QFont fuentePreferida(int pixeles) { return conFamilia(familiasInstaladas().front(), pixeles); }

std::optional<QFont> fuenteQueCabe(const std::vector<const QPushButton*>& botones, int pixeles, int minimo) {
    const QStringList familias = familiasInstaladas();

    // Each button's content area, inside its frame, is the style's and the same in every font;
    // only the captions' sizes are measured per font.
    struct Medida {
        const QPushButton* boton;
        QRect area;
        Qt::LayoutDirection direccion;
    };
    std::vector<Medida> medidas;
    for (const QPushButton* b : botones) {
        const QStyleOptionButton opcion = opcionDe(*b, b->font());
        medidas.push_back({b, b->style()->subElementRect(QStyle::SE_PushButtonContents, &opcion, b), opcion.direction});
    }
    const auto caben = [&](const QFont& f) {
        const QFontMetrics metricas(f);
        for (const Medida& m : medidas) {
            const QSize tamano = metricas.size(Qt::TextShowMnemonic, m.boton->text());
            const QRect rotulo = QStyle::alignedRect(m.direccion, Qt::AlignCenter, tamano, m.area);
            // With a margin of 2, an area of 80 by 24 leaves 76 by 20: a caption 76 wide fits, one
            // 77 wide does not.
            if (!m.area.adjusted(kMargenRotulo, kMargenRotulo, -kMargenRotulo, -kMargenRotulo).contains(rotulo))
                return false;
        }
        return true;
    };
    // Size comes before family: a later family at 13 pixels wins over the first one at 12. With no
    // buttons, the first family at `pixeles` is returned.
    for (int tamano = pixeles; tamano >= minimo; --tamano)
        for (const QString& familia : familias)
            if (const QFont f = conFamilia(familia, tamano); caben(f)) return f;
    return std::nullopt;
}
