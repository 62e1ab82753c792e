/*
 * A text line and a drop-down calendar that edit one held date. Typed text is parsed when editing
 * finishes, while a calendar pick arrives as a date; both end in the same step, which stores the
 * date, rewrites the text and signals only a real change. The text is formatted from the held
 * date, so the two agree again after an accepted or a refused entry.
 */
#include "CampoFecha.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

CampoFecha::CampoFecha(const QDate& fecha, QWidget* padre)
    : QWidget(padre), formato_(QLocale::system().dateFormat(QLocale::ShortFormat)), fecha_(fecha),
      texto_(new QLineEdit(this)), boton_(new QToolButton(this)), calendario_(new QCalendarWidget(this)) {
    auto* disposicion = new QHBoxLayout(this);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->setSpacing(0);
    disposicion->addWidget(texto_, 1);
    disposicion->addWidget(boton_);
    setFocusProxy(texto_);
    texto_->setText(QLocale::system().toString(fecha_, formato_));
    // The calendar drops from the button, as a combo box's list does.
    auto* menu = new QMenu(boton_);
    auto* accion = new QWidgetAction(menu);
    // The action takes ownership of the calendar, which is then destroyed through the menu and the
    // button.
    accion->setDefaultWidget(calendario_);
    menu->addAction(accion);
    boton_->setMenu(menu);
    boton_->setPopupMode(QToolButton::InstantPopup);
    boton_->setArrowType(Qt::DownArrow);
    boton_->setAccessibleName(QStringLiteral("Calendario"));
    boton_->setFocusPolicy(Qt::NoFocus);
    connect(menu, &QMenu::aboutToShow, this, [this] { calendario_->setSelectedDate(fecha_); });
    connect(calendario_, &QCalendarWidget::clicked, this, [this, menu](const QDate& d) {
        menu->hide();
        elegir(d);
    });
    // A double-click can raise both clicked and activated; the second call finds the date already
    // held and emits nothing.
    connect(calendario_, &QCalendarWidget::activated, this, [this, menu](const QDate& d) {
        menu->hide();
        elegir(d);
    });
    connect(texto_, &QLineEdit::editingFinished, this, &CampoFecha::tomarTexto);
}

void CampoFecha::fijarFecha(const QDate& fecha) {
    fecha_ = fecha;
    texto_->setText(QLocale::system().toString(fecha_, formato_));
}

void CampoFecha::elegir(const QDate& fecha) {
    const bool otra = fecha != fecha_;
    fijarFecha(fecha);
    if (otra) emit elegida(fecha_);
}

void CampoFecha::tomarTexto() {
    const QString escrito = texto_->text().trimmed();
    // An untouched text ends here, as does a second editingFinished for the same entry.
    if (escrito == QLocale::system().toString(fecha_, formato_)) return;
    // The short form's two-digit year, or the year written whole.
    QDate d = QLocale::system().toDate(escrito, formato_);
    // The shift counts on a two-digit year being read as 19xx: 26 gives 1926, then 2026.
    if (d.isValid() && !formato_.contains(QStringLiteral("yyyy"))) d = d.addYears(2000 - 1900);
    if (!d.isValid()) {
        QString largo = formato_;
        largo.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        d = QLocale::system().toDate(escrito, largo);
    }
    if (!d.isValid()) {
        // Restored before the signal, so the message quotes the date as shown and a focus change
        // caused by a receiver finds nothing to refuse again.
        fijarFecha(fecha_);
        emit rechazada(QStringLiteral("«%1» no es una fecha: se mantiene el %2.").arg(escrito, texto_->text()));
        return;
    }
    elegir(d);
}

void CampoFecha::changeEvent(QEvent* evento) {
    if (evento->type() == QEvent::EnabledChange) boton_->setEnabled(isEnabled());
    QWidget::changeEvent(evento);
}
