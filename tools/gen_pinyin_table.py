#!/usr/bin/python3
"""Generates src/catalog/PinyinTable.cpp: the pinyin initial of every Chinese
character of GB2312 (lead bytes B0..F7, trail bytes A1..FE), for the product
quick code.

The 3755 characters of level 1 (B0A1..D7F9) are sorted by pinyin in the
standard itself, so their initial is the letter of the stretch they stand in
(LEVEL_ONE_STARTS).  That order gives a polyphone the reading people use
most (长 stands among the C syllables, 厦 among the X), where the first
reading of the Unihan database often does not (长 zhǎng, 厦 shà).  Each of
these initials is checked against the Unihan readings: a letter that is not
the initial of any reading of the character stops the script, so a wrong
stretch start cannot slip into the table.

The 3008 characters of level 2 (D8A1..F7FE) are sorted by radical; their
initial is the first letter of the first Mandarin reading in the Unihan
database (field kMandarin), without its tone mark, in upper case.

The Unihan data is the one shipped by Debian's unicode-data package.  The
output depends only on it and Python's gb2312 codec, so running the script
again gives the same file byte for byte.

    gen_pinyin_table.py            write the table
    gen_pinyin_table.py --check    exit 1 when the committed table differs
"""

import argparse
import bz2
import io
import os
import sys
import unicodedata
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(ROOT, "src", "catalog", "PinyinTable.cpp")
UNIHAN_CANDIDATES = [
    "/usr/share/unicode/Unihan_Readings.txt.bz2",
    "/usr/share/unicode/Unihan_Readings.txt",
    "/usr/share/unicode/Unihan.zip",
]


def find_unihan():
    for path in UNIHAN_CANDIDATES:
        if os.path.exists(path):
            return path
    return None


def read_readings_text(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return archive.read("Unihan_Readings.txt").decode("utf-8")
    if path.endswith(".bz2"):
        with bz2.open(path, "rb") as f:
            return f.read().decode("utf-8")
    with open(path, "rb") as f:
        return f.read().decode("utf-8")


# The first GB2312 code of each initial's stretch of level 1, in code order.
# No syllable of Mandarin starts with I, U or V, so they have no stretch.
LEVEL_ONE_STARTS = [
    ("A", 0xB0A1), ("B", 0xB0C5), ("C", 0xB2C1), ("D", 0xB4EE), ("E", 0xB6EA),
    ("F", 0xB7A2), ("G", 0xB8C1), ("H", 0xB9FE), ("J", 0xBBF7), ("K", 0xBFA6),
    ("L", 0xC0AC), ("M", 0xC2E8), ("N", 0xC4C3), ("O", 0xC5B6), ("P", 0xC5BE),
    ("Q", 0xC6DA), ("R", 0xC8BB), ("S", 0xC8F6), ("T", 0xCBFA), ("W", 0xCDDA),
    ("X", 0xCEF4), ("Y", 0xD1B9), ("Z", 0xD4D1),
]
LEVEL_ONE_END = 0xD7F9

# The Unihan fields whose readings may confirm a level 1 initial: besides
# kMandarin (one reading), the dictionaries that list every reading.
CONFIRMING_FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu")


def unihan_readings(text):
    """Code point -> {field: [readings]} for the Mandarin fields."""
    readings = {}
    for line in io.StringIO(text):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 3 or fields[1] not in CONFIRMING_FIELDS:
            continue
        found = []
        for entry in fields[2].split():
            # "0994.020:shà", "10019.020:zhǎng,cháng", "zhǎng(1879)", "shà"
            for reading in entry.split(":")[-1].split(","):
                found.append(reading.split("(")[0])
        readings.setdefault(int(fields[0][2:], 16), {})[fields[1]] = found
    return readings


def level_one_initial(code):
    letter = None
    for initial, start in LEVEL_ONE_STARTS:
        if code >= start:
            letter = initial
    return letter


def initial_of(reading):
    letter = unicodedata.normalize("NFD", reading)[0].lower()
    if not ("a" <= letter <= "z"):
        raise ValueError("reading %r does not start with a Latin letter" % reading)
    return letter.upper()


def gb2312_hanzi():
    """(GB2312 code, character) of the hanzi area, in code point order."""
    chars = []
    for lead in range(0xB0, 0xF8):
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(((lead << 8) | trail, bytes([lead, trail]).decode("gb2312")))
            except UnicodeDecodeError:
                pass  # the five empty places at the end of row 55
    return sorted(chars, key=lambda item: item[1])


def build_table(readings):
    table = []
    missing = []
    for code, ch in gb2312_hanzi():
        cp = ord(ch)
        if cp > 0xFFFF:
            raise ValueError("U+%04X is outside the BMP" % cp)
        known = readings.get(cp, {})
        if code <= LEVEL_ONE_END:
            letter = level_one_initial(code)
            confirming = {initial_of(r) for found in known.values() for r in found}
            if letter not in confirming:
                raise ValueError("%s (GB2312 %04X) stands among the %s syllables, "
                                 "but no Unihan reading starts with %s" % (ch, code, letter, letter))
            table.append((cp, letter))
        elif "kMandarin" in known:
            table.append((cp, initial_of(known["kMandarin"][0])))
        else:
            missing.append(cp)
    return table, missing


def render(table, missing):
    out = []
    out.append("// Generated by tools/gen_pinyin_table.py; do not edit.")
    out.append("// The pinyin initial of each Chinese character of GB2312 (lead bytes B0..F7),")
    out.append("// level 1 (B0A1..D7F9) from the pinyin order of the standard, level 2 from")
    out.append("// the first kMandarin reading of the Unihan database.")
    out.append("// %d characters%s." % (
        len(table),
        "" if not missing else ", %d without a reading left out" % len(missing)))
    out.append('#include "catalog/QuickCode.h"')
    out.append("")
    out.append("#include <algorithm>")
    out.append("#include <iterator>")
    out.append("")
    out.append("namespace moquan {")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("// Code points in ascending order.")
    out.append("const char16_t kCodePoints[%d] = {" % len(table))
    per_line = 12
    for i in range(0, len(table), per_line):
        chunk = table[i:i + per_line]
        out.append("    " + ", ".join("0x%04X" % cp for cp, _ in chunk) + ",")
    out.append("};")
    out.append("")
    out.append("// The initial of the code point at the same place.")
    out.append("const char kInitials[%d + 1] =" % len(table))
    letters = "".join(letter for _, letter in table)
    per_line = 72
    for i in range(0, len(letters), per_line):
        out.append('    "%s"' % letters[i:i + per_line])
    out[-1] += ";"
    out.append("")
    out.append("} // namespace")
    out.append("")
    out.append("QChar pinyinInitial(char32_t ch)")
    out.append("{")
    out.append("    if (ch < kCodePoints[0] || ch > kCodePoints[std::size(kCodePoints) - 1])")
    out.append("        return {};")
    out.append("    const char16_t *end = std::end(kCodePoints);")
    out.append("    const char16_t *at = std::lower_bound(std::begin(kCodePoints), end, char16_t(ch));")
    out.append("    if (at == end || *at != ch)")
    out.append("        return {};")
    out.append("    return QLatin1Char(kInitials[at - std::begin(kCodePoints)]);")
    out.append("}")
    out.append("")
    out.append("} // namespace moquan")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--unihan", help="Unihan_Readings.txt(.bz2) or Unihan.zip")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--check", action="store_true",
                        help="compare with the existing output instead of writing it")
    args = parser.parse_args()

    source = args.unihan or find_unihan()
    if not source:
        sys.exit("no Unihan data found (install Debian's unicode-data)")
    table, missing = build_table(unihan_readings(read_readings_text(source)))
    text = render(table, missing).encode("utf-8")

    if args.check:
        try:
            with open(args.output, "rb") as f:
                current = f.read()
        except OSError as e:
            sys.exit("cannot read %s: %s" % (args.output, e))
        if current != text:
            sys.exit("%s differs from what %s generates" % (args.output, os.path.basename(__file__)))
        return
    with open(args.output, "wb") as f:
        f.write(text)


if __name__ == "__main__":
    main()
