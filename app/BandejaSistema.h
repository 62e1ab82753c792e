#pragma once

// Whether the desktop has a notification area that can hold the application's icon. Asked at
// each use, since a panel may come and go while the application runs; a test may stand in for
// the answer (Entorno.h). Throws nothing.
bool bandejaDisponible();
