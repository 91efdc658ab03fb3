#!/usr/bin/env python3
"""ctypes_test.py LIBRARY DECODER WORK: binds the C interface of the shared
library from Python with ctypes, as a binding in any language would, encodes
texts and has zbar (DECODER, korvane_pgm_decode) read each symbol back from
a PGM picture; a text too long gives its sizes."""

import ctypes
import os
import subprocess
import sys

library_path, decoder, work = sys.argv[1:4]
os.makedirs(work, exist_ok=True)


class Options(ctypes.Structure):
    _fields_ = [("level", ctypes.c_int), ("encoding", ctypes.c_int),
                ("quiet_zone", ctypes.c_int), ("min_version", ctypes.c_int), ("micro", ctypes.c_int),
                ("version", ctypes.c_int), ("mask", ctypes.c_int), ("kanji", ctypes.c_int)]


class Error(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int), ("needed_bits", ctypes.c_longlong),
                ("available_bits", ctypes.c_longlong), ("byte_offset", ctypes.c_size_t)]


lib = ctypes.CDLL(library_path)
Symbol = ctypes.c_void_p
lib.korvane_qr_options_init.argtypes = [ctypes.POINTER(Options)]
lib.korvane_qr_encode.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(Options),
                                  ctypes.POINTER(Symbol), ctypes.POINTER(Error)]
lib.korvane_qr_encode.restype = ctypes.c_int
for name in ("size", "version", "mask"):
    function = getattr(lib, "korvane_qr_symbol_" + name)
    function.argtypes = [Symbol]
    function.restype = ctypes.c_int
lib.korvane_qr_symbol_is_dark.argtypes = [Symbol, ctypes.c_int, ctypes.c_int]
lib.korvane_qr_symbol_is_dark.restype = ctypes.c_int
lib.korvane_qr_symbol_free.argtypes = [Symbol]
lib.korvane_qr_error_message.argtypes = [ctypes.c_int]
lib.korvane_qr_error_message.restype = ctypes.c_char_p


def encode(text, level=0, encoding=0):
    data = text.encode("utf-8")
    options = Options()
    lib.korvane_qr_options_init(ctypes.byref(options))
    options.level, options.encoding = level, encoding
    symbol, error = Symbol(), Error()
    status = lib.korvane_qr_encode(data, len(data), ctypes.byref(options), ctypes.byref(symbol), ctypes.byref(error))
    return status, symbol, error


failures = []
# (text, level, encoding): zbar must read back the UTF-8 bytes.
cases = [("Hello from Python", 0, 0), ("0123456789" * 20, 3, 1),
         ("Съешь же ещё этих мягких булок", 1, 5), ("https://example.org/?q=1&r=ж", 2, 5)]
for number, (text, level, encoding) in enumerate(cases):
    status, symbol, _ = encode(text, level, encoding)
    if status != 0:
        failures.append(f"{text!r}: status {status} ({lib.korvane_qr_error_message(status).decode()})")
        continue
    size = lib.korvane_qr_symbol_size(symbol)
    scale = 4
    side = size * scale
    rows = bytearray()
    for y in range(side):
        rows += bytes(0 if lib.korvane_qr_symbol_is_dark(symbol, y // scale, x // scale) else 255
                      for x in range(side))
    version = lib.korvane_qr_symbol_version(symbol)
    lib.korvane_qr_symbol_free(symbol)
    if size != 17 + 4 * version + 8:
        failures.append(f"{text!r}: size {size} for version {version}")
    picture = os.path.join(work, f"symbol-{number}.pgm")
    with open(picture, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (side, side) + bytes(rows))
    result = subprocess.run([decoder, picture, text], capture_output=True, text=True)
    if result.returncode != 0:
        failures.append(f"{text!r}: zbar: {result.stdout}{result.stderr}")
    else:
        print(f"zbar reads {text!r} (version {version})")

status, symbol, error = encode("x" * 3000)
if (status, error.status, error.needed_bits, error.available_bits) != (1, 1, 4 + 16 + 3000 * 8, 2956 * 8):
    failures.append(f"too long: status {status}, {error.needed_bits} of {error.available_bits} bits")
elif symbol.value is not None:
    failures.append("too long: a symbol all the same")
else:
    print(f"too long: {error.needed_bits} bits needed, {error.available_bits} held:",
          lib.korvane_qr_error_message(status).decode())

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
