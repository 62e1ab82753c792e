#pragma once

// The window's part of the program, built as a module of its own (velora_ventana.so) that
// `velora` loads only when it opens the window: the command line then loads Qt Core alone,
// never Qt Gui, Widgets, D-Bus or the fonts.

// The name of the entry point that velora looks up in the module.
inline constexpr char kEntradaVentana[] = "velora_abrir_ventana";

// Opens the window on the display in use and runs it until it closes; returns the exit status.
// `argc` and `argv` are the program's (QApplication keeps a reference to `argc`).
extern "C" int velora_abrir_ventana(int* argc, char** argv);
