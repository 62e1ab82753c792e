#pragma once

// The fast paths of the store and of the operations on it. Each stays only while bench_ini shows
// it ahead of the plain code beside it on a realistic file; the benchmark turns each one off and
// on, and prints the ratio, so that the claim can be checked again on any machine. All are on
// unless a benchmark turns them off.
struct ViasRapidas {
    // A header turned down by its name's bytes, before its line's end is found (IniTexto).
    bool descartarCabeceras = true;
    // The read buffer kept from one access to the next on each thread (bufferDeLectura);
    // off, each access gets its memory from the allocator and gives it back.
    bool bufferPorHilo = true;
    // A name looked for in the order the names were added tried first at the place after the
    // last one found, without the table (NombresSinCaja::buscarEnOrden); off, in the table.
    bool nombresEnOrden = true;
    // The window's list of names of printable ASCII sorted by each character's place under the
    // locale's collator, where those places give its order (NombresLista::ordenar); off, by a
    // collation key for each different name.
    bool pesosAscii = true;
};

// The switches in force for the whole process.
ViasRapidas& viasRapidas();
