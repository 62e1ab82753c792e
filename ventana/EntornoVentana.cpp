#include "EntornoVentana.h"

namespace {
const ServiciosVentanaSimulados* enVigor = nullptr;
}

const ServiciosVentanaSimulados* serviciosVentanaSimulados() { return enVigor; }

EntornoVentanaSimulado::EntornoVentanaSimulado() : anterior_(enVigor) { enVigor = this; }

EntornoVentanaSimulado::~EntornoVentanaSimulado() { enVigor = anterior_; }
