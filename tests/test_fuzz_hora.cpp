// The time-of-day text form fuzzer's seeds and kept findings through its checks.
#include <gtest/gtest.h>

#include "Comprobaciones.h"
#include "test_fuzz_apoyo.h"

namespace {

TEST(FuzzHora, SemillasYHallazgosCumplenLasPropiedades) { comprobarEntradasGuardadas("hora", comprobarHora); }

}  // namespace
