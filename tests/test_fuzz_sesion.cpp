// The session line fuzzer's seeds and kept findings through its checks.
#include <gtest/gtest.h>

#include "Comprobaciones.h"
#include "test_fuzz_apoyo.h"

namespace {

TEST(FuzzSesion, SemillasYHallazgosCumplenLasPropiedades) { comprobarEntradasGuardadas("sesion", comprobarSesion); }

}  // namespace
