#pragma once

#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Dialogos.h"
#include "HoraLocal.h"

// The window's way of asking which of the two instants of a local time that the clocks show
// twice is meant (HoraLocal.h): a question box with a button for each, and "Cancelar", which
// Enter, Esc and the close box press.
inline EleccionInstante eleccionConPregunta(Dialogos& dialogos, QWidget* padre) {
    return [&dialogos, padre](const std::string& pregunta,
                              const std::vector<std::string>& opciones) -> std::optional<std::size_t> {
        QStringList botones;
        for (const std::string& o : opciones) botones << QString::fromStdString(o);
        botones << QStringLiteral("Cancelar");
        const int elegido =
            dialogos.pregunta(padre, QString::fromStdString(pregunta), botones, static_cast<int>(opciones.size()));
        if (elegido < 0 || static_cast<std::size_t>(elegido) >= opciones.size()) return std::nullopt;
        return static_cast<std::size_t>(elegido);
    };
}
