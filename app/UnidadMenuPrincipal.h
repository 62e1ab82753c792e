#pragma once

#include <QWidget>

class TformMenuPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TformMenuPrincipal(QWidget* parent = nullptr);
};
