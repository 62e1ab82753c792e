#!/usr/bin/env python3
"""Writes the seed corpora under corpus/, one folder per fuzzer, in the input layouts that
Comprobacion*.cpp describe. Run it again after changing a layout; the fuzzers only read them."""
import os
import struct

AQUI = os.path.dirname(os.path.abspath(__file__))


def campo(b: bytes) -> bytes:
    return struct.pack('<H', len(b)) + b


def ini(opciones, seccion, clave, valor, texto):
    return bytes([opciones]) + campo(seccion) + campo(clave) + campo(valor) + texto


def lista(opciones, texto):
    return bytes([opciones]) + texto


def real(separador, doble, cifras, potencia, significando, exponente, texto):
    return (bytes([separador]) + struct.pack('<d', doble) + bytes([len(cifras) - 1]) +
            bytes(int(c) for c in cifras) + struct.pack('<h', potencia) +
            struct.pack('<Q', significando) + struct.pack('<h', exponente) + texto)


def sesion(clave, valor):
    return campo(clave) + valor


def hora(configuracion, ms, dias, variante, texto, libre=None):
    cabeza = struct.pack('<H', configuracion)
    if libre is not None:
        banderas, sep, dec, am, pm = libre
        cabeza = b'\xff\xff' + bytes([banderas]) + campo(sep) + campo(dec) + campo(am) + campo(pm)
    return cabeza + struct.pack('<I', ms) + struct.pack('<h', dias) + bytes([variante]) + texto


SEMILLAS = {
    'ini': [
        ini(0, b'Web', b'Activo', b'S', b'[Web]\nActivo=N\n'),
        ini(1, 'Diseño'.encode(), b'Minutos', b'750', '[Diseño]\r\nActivo=S\r\nMinutos=10\r\n'.encode()),
        ini(9, b'web', b'Precio Hora', b'35,5', b'; nota\n[WEB]\n  Activo = S \n[Otro]\nA=1'),
        ini(1, 'Diseño'.encode(), b'Activo', b'S', b'[Dise\xf1o]\r\nActivo=N\r\n'),
        ini(0, 'Ñandú'.encode(), b'Nota', '€ y ™'.encode(), b'[Otro]\nNota=\x93a\x94\n'),
        ini(0, b'a]b', b'Nota', b"'x y'", b'\xef\xbb\xbf[a]b]\nNota="q"\n'),
        ini(2, b'Largo ', b'K', b'v', b''),
        ini(4, b'S', b'Nota', b'  valor  ', b'[S]\rA=1\rB=2'),
        ini(0, b'S', b'K', b'a\nb', b'[S]\n'),
        ini(8, b' [x] ', b'k', b'=v', b'[x]\nk=1\n[ x ]\nk=2\n'),
        ini(1, b'Web', b'Activo', b'', b'[Web]\nActivo\n;Activo=S\n\n[Web2]\nActivo=S\n'),
    ],
    'lista': [
        lista(0, '[Web]\n[Diseño]\r\nActivo=S\n[]\n[W]\n [x]\n[ab'.encode()),
        lista(0, b'[Web]\n\x1a[Oculto]\n'),
        lista(1 | (5 << 1), b'[Dise\xf1o]\r\n[Nombre largo que cruza el bloque]\r\n'),
        lista(1 | (8 << 1), b'[abc]\r\n[def]\n'),
        lista(0, b'\r[a]\r\r\n[b]\r[c]\n\xef\xbb\xbf[d]\n'),
    ],
    'real': [
        real(1, 12.5, '125', -1, 0x8000000000000000, 0, b' 12,5 '),
        real(0, 2 / 3, '5', -5, 0xC000000000000000, 3, b'1E3'),
        real(1, -3.25, '999999999999999', 0, 0xFFFFFFFFFFFFFFFF, 20, b'-,'),
        real(0, 1e15, '179769313486232', 294, 0x8000000000000001, -70, b'1E4999'),
        real(2, 5e-324, '4', -324, 0x8000000000000000, -16000, b'12.5'),
        real(3, 1.7976931348623157e308, '1', 400, 0x8000000000000000, 16000, '1٫5e-400'.encode()),
        real(0, 0.1, '1', -1, 0xABCDEF0123456789, 0, b'0.' + b'0' * 300 + b'1' + b'9' * 800 + b'e-10'),
        real(0, 123456789.5, '1234567895', -1, 0x8000000000000000, 0, b'1E50000'),
    ],
    'hora': [
        hora(0, 9 * 3600000 + 5 * 60000 + 3999, 32000, 0, b'9:05 PM'),
        hora(1, 0, 0, 2, b'PM 9:05'),
        hora(2, 13 * 3600000 + 30 * 60000, -2, 1, b'12:15 AM'),
        hora(3, 12 * 3600000, 1, 3, b' 9 : 05 '),
        hora(4, 86399999, 7, 3, b'24:00:00'),
        hora(5, 43200000, 0, 2, b'13:00 pm'),
        hora(40, 3600000, 0, 0, b'9:05:03.123'),
        hora(0, 1000, 0, 0, b'1:2:3', libre=(2, b'h', b',', b'a.m.', b'p.m.')),
    ],
    'sesion': [
        sesion(b'Sesion 1765785600000', b'2025-12-15T09:00:00.000+01:00 2025-12-15T10:30:00.000+01:00 90 35.5'),
        sesion(b'Sesion 1', b'2026-03-01T00:00:00.000+14:00 2026-03-01T00:07:00.000+14:00 7 35.5'),
        sesion(b'Sesion 2', b'2026-03-01T00:00:00.000-00:00 2026-03-01T00:30:00.000+00:00 30 0.25'),
        sesion(b'Sesion -7', b'2024-02-29T23:59:59.999-09:30 2024-03-01T00:00:00.000-09:30 0.0166 0.7'),
        sesion(b'Sesion 3', b'2026-02-30T09:00:00.000+01:00 2026-02-30T10:00:00.000+01:00 60 20'),
        sesion(b'Sesion 4', b'2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 -60 1e300'),
        sesion(b'Sesion 5', b'2026-03-01T10:00:00.000+01:00 2026-03-01T09:00:00.000+01:00 nan inf'),
        sesion(b'Nota', b'x'),
    ],
}

for objetivo, semillas in SEMILLAS.items():
    carpeta = os.path.join(AQUI, 'corpus', objetivo)
    os.makedirs(carpeta, exist_ok=True)
    for i, semilla in enumerate(semillas):
        with open(os.path.join(carpeta, 'semilla-%02d' % i), 'wb') as f:
            f.write(semilla)
