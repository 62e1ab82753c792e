#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

// A date typed in the regional short form ("30/11/26"), or picked from a calendar under its
// button. What is typed is taken whole or not at all: a text that is no date (the 30th of
// February, a month 13) is refused with `rechazada`, which gives the sentence to show, and the
// date shown before comes back, never a neighbouring date chosen for the user. Two-digit years are those of 2000 to 2099.
class CampoFecha : public QWidget {
    Q_OBJECT
public:
    CampoFecha(const QDate& fecha, QWidget* padre);

    QDate fecha() const { return fecha_; }
    // Shows `fecha` without `elegida`.
    void fijarFecha(const QDate& fecha);
    QLineEdit* texto() const { return texto_; }

signals:
    void elegida(const QDate& fecha);
    void rechazada(const QString& mensaje);  // "«30/2/26» no es una fecha: se mantiene el 1/2/26."

protected:
    void changeEvent(QEvent* evento) override;

private:
    void tomarTexto();
    void elegir(const QDate& fecha);

    QString formato_;
    QDate fecha_;
    QLineEdit* texto_;
    QToolButton* boton_;
    QCalendarWidget* calendario_;
};
