#include "Entorno.h"

namespace {
const ServiciosSimulados* enVigor = nullptr;
}

const ServiciosSimulados* serviciosSimulados() { return enVigor; }

EntornoSimulado::EntornoSimulado() : anterior_(enVigor) { enVigor = this; }

// Destroy in reverse order of creation, or enVigor dangles.
EntornoSimulado::~EntornoSimulado() { enVigor = anterior_; }
