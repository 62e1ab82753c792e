// The floating-point text form fuzzer's seeds and kept findings through its checks.
#include <gtest/gtest.h>

#include "Comprobaciones.h"
#include "test_fuzz_apoyo.h"

namespace {

TEST(FuzzReal, SemillasYHallazgosCumplenLasPropiedades) { comprobarEntradasGuardadas("real", comprobarReal); }

}  // namespace
