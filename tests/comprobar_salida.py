#!/usr/bin/env python3
"""Reads velora's output for scripts back from standard input and compares it with what is expected.

Usage: comprobar_salida.py FORMA ESPERADO, where FORMA is texto, tsv, csv or json, and ESPERADO is
JSON: for texto a list of regular expressions, one for each whole line; for the others a list of
rows, each an object of the columns to check (a row may leave columns out). A number is expected
as a number: a JSON number in json, a field that Python reads as a float ("." decimals) in tsv
and csv. None is an empty field, or null in json. Exits 1 with the difference on standard error.
The here-string that feeds it adds one line feed, which is dropped first.
"""
import csv
import io
import json
import re
import sys


def campo_tsv(campo):
    """A TSV field read back: \\\\, \\t, \\n, \\r, \\e, \\xHH and \\uHHHH, as velora escapes them."""
    escapes = {"\\": "\\", "t": "\t", "n": "\n", "r": "\r", "e": "\x1b"}
    return re.sub(r"\\([\\tnre]|x[0-9a-f]{2}|u[0-9a-f]{4})",
                  lambda m: escapes.get(m.group(1)) or chr(int(m.group(1)[1:], 16)), campo)


def filas_tsv(texto):
    if not texto.endswith("\n"):
        raise ValueError("the last line is not ended")
    lineas = [[campo_tsv(campo) for campo in linea.split("\t")] for linea in texto[:-1].split("\n")]
    return lineas[0], lineas[1:]


def filas_csv(texto):
    if re.search(r"(?<!\r)\n", texto) or not texto.endswith("\r\n"):
        raise ValueError("lines not ended by CRLF")
    lineas = list(csv.reader(io.StringIO(texto, newline=""), strict=True))
    return lineas[0], lineas[1:]


def valor(campo, esperado):
    if esperado is None:
        return None if campo == "" else campo
    if isinstance(esperado, (int, float)):
        return float(campo)
    return campo


def main():
    forma, esperado = sys.argv[1], json.loads(sys.argv[2])
    texto = sys.stdin.read()
    texto = texto[:-1] if texto.endswith("\n") else texto
    if forma == "texto":
        lineas = texto.split("\n")
        if lineas[-1] != "" or len(lineas) - 1 != len(esperado):
            raise ValueError(f"{len(lineas) - 1} lines, expected {len(esperado)}")
        for linea, patron in zip(lineas, esperado):
            if not re.fullmatch(patron, linea):
                raise ValueError(f"line {linea!r} does not match {patron!r}")
        return
    if forma == "json":
        filas = json.loads(texto)
        columnas = None
    else:
        columnas, celdas = (filas_tsv if forma == "tsv" else filas_csv)(texto)
        if any(len(fila) != len(columnas) for fila in celdas):
            raise ValueError("a row's length differs from the header's")
        filas = [dict(zip(columnas, fila)) for fila in celdas]
    if len(filas) != len(esperado):
        raise ValueError(f"{len(filas)} rows, expected {len(esperado)}: {filas!r}")
    for fila, esperada in zip(filas, esperado):
        for clave, bueno in esperada.items():
            if clave not in fila:
                raise ValueError(f"no column {clave!r} in {fila!r}")
            leido = fila[clave] if columnas is None else valor(fila[clave], bueno)
            if columnas is None and isinstance(bueno, (int, float)) and (
                    isinstance(leido, bool) or not isinstance(leido, (int, float))):
                raise ValueError(f"{clave}: {leido!r} is not a JSON number")
            if leido != bueno:
                raise ValueError(f"{clave}: {leido!r}, expected {bueno!r}")


try:
    main()
except (ValueError, json.JSONDecodeError, csv.Error) as e:
    print(f"comprobar_salida: {e}", file=sys.stderr)
    sys.exit(1)
