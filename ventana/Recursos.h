#pragma once

// Registers the application's compiled-in files (resources/resources.qrc: the icons) once; the
// window and the program entry call it before they use a ":/" path. The files live in the
// window's static library, from which the linker would otherwise drop them.
void cargarRecursos();
