#!/usr/bin/env python3
"""Builds a binary language file from its readable text source.

The source is UTF-8 text, one text a line:

    # a comment; blank lines are ignored too
    23 = Back

The id is a decimal number (0 .. 4294967295); the text is everything after the
'=', with blanks at both ends removed. Inside a text, \\n, \\t, \\s (a blank, for
blanks at either end) and \\\\ stand for a line break, a tab, a blank and a
backslash. An id may appear only once.

The output is the programs' language file: records back to back, each a 32-bit
little-endian id, a 32-bit little-endian byte length and that many bytes of
UTF-16LE text including its terminating NUL. The records keep the source's order.

    langfile.py SOURCE.txt OUTPUT.dat
"""
import os
import re
import struct
import sys

LINE = re.compile(r'^\s*(\d+)\s*=(.*)$')
ESCAPES = {'n': '\n', 't': '\t', 's': ' ', '\\': '\\'}


class SourceError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\':
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise SourceError(f'{where}: unknown escape in "{text}"')
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def read_source(path):
    records = []
    seen = set()
    with open(path, encoding='utf-8-sig') as source:
        for number, line in enumerate(source, 1):
            where = f'{path}:{number}'
            stripped = line.strip()
            if not stripped or stripped.startswith('#'):
                continue
            match = LINE.match(line.rstrip('\r\n'))
            if not match:
                raise SourceError(f'{where}: expected "<id> = <text>"')
            ident = int(match.group(1))
            if ident > 0xFFFFFFFF:
                raise SourceError(f'{where}: id {ident} does not fit 32 bits')
            if ident in seen:
                raise SourceError(f'{where}: id {ident} appears twice')
            seen.add(ident)
            records.append((ident, unescape(match.group(2).strip(), where)))
    return records


def encode(records):
    out = bytearray()
    for ident, text in records:
        data = (text + '\0').encode('utf-16-le')
        out += struct.pack('<II', ident, len(data)) + data
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    try:
        data = encode(read_source(source))
    except (SourceError, OSError, UnicodeDecodeError) as error:
        print(f'langfile: {error}', file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temporary = output + '.tmp'
    with open(temporary, 'wb') as target:
        target.write(data)
    os.replace(temporary, output)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
