#!/usr/bin/env python3
"""Reference bytes of account and character preference data.

Plain Python, written from the description of the format only (not from the
client's writer):

  u16 version (8 account, 5 character), then records {u8 tag; u16 body
  bytes; body} in the order f, K (account only), s, v, w, each written also
  when empty:
  f  {u8 n; n bytes present; n bytes on}, bit = flag key, n = 4 x the 32-bit
     words needed for the location's highest flag key
  K  {u16 count; count x {u16 key code; u16 entry}}: entries that differ from
     the default bindings
  s  per string {u8 chars with the terminator; UTF-16 chars}
  v  {u8 n; n bytes key bitmap; bit stream, least significant bit first, of
     {2-bit code c; value in 4 << c bits}}; c from the bit length of the value
     (1 for 0): below 4 -> 0, below 8 -> 1, below 16 -> 2, else 3
  w  {u8 n; n bytes key bitmap; records}, window record {u8 fb; horizontal
     pair; vertical pair}, a pair {s8 position; u8 size} when the size is at
     most 254 and the position within -126..126 (fb 0x20 / 0x40), else
     {s16; u16}
  The bitmaps of v and w hold bytes up to the highest key present.

  prefvectors.py   prints the C++ literals used by tests/qv/pref/prdata_test.cpp

The state is the one that test builds: the defaults after start-up plus the
changes listed in ACCOUNT and CHARACTER below.
"""
import struct

# Account flags: key -> on (the defaults, then the test's changes: flag 0
# (key 72) on, flag 21 (key 9) off).
ACCT_FLAG_KEYS = [72, 73, 17, 16, 31, 35, 18, 19, 20, 21, 22, 48, 76, 9, 5, 3, 47, 38, 37, 63,
                  64, 65, 66, 67, 68, 69, 70, 71, 30, 79, 53, 54, 55, 56, 57, 52, 4, 77, 43, 42,
                  50, 60, 75, 14, 78, 25, 26, 27, 28, 8, 41, 74, 88, 94, 95, 96, 97, 98, 99, 100,
                  101]
ACCT_FLAGS_ON = {76, 3, 47, 4, 77, 60, 75, 14, 25, 26, 27, 28, 74, 88, 72}   # 9 turned off

CHAR_FLAG_KEYS = [36, 58, 10, 11, 12, 13, 6, 7]
CHAR_FLAGS_ON = {36, 58, 10, 11, 12, 13, 6}

KEY_CHANGES = [(5, 250)]                    # key code 5 bound to action 250
SLOT_ORDER = "ab"

# Account values by key: stored forms.
ACCT_VALUES = {
    27: 1,      # AutoTournPartySort set to 0, stored 1
    29: 8,      # DistrictLastVisitedLanguage set to 8: bit length 4, code 1
    30: 7,      # bit length 3, code 0
    31: 255,    # set to 255: bit length 8, code 2
    32: 7,
    24: 2,      # SkillListFilterRarity default 2
    25: 7,      # SkillListSortMethod set to 3, stored 7
    26: 2,      # SkillListViewMode default 2
    33: 65535,  # Vote: bit length 16, code 3
    40: 2,      # ClockMode
}

# Account windows hidden by default (flags 2, all four numbers 0) by key; the
# visible ones (flags 3) are not written unless changed.
ACCT_HIDDEN_KEYS = [68, 69, 70, 31, 17, 39, 81, 32, 33, 93, 89, 34, 42, 35, 46, 36, 91, 51, 65,
                    85, 30, 16, 84, 86, 87, 88, 79, 37, 64, 38, 92, 52, 83, 71, 72, 73, 74, 75,
                    40, 67, 43, 95, 96, 97, 98, 99, 100, 101, 102]
# Changed windows: key -> (flags, x1, y1, x2, y2)
ACCT_WINDOWS = {
    49: (0x1 | 0x4 | 0x8, 10, -20, 30, 400),
    50: (0x10 | 0x20, 300, 50, 100, -60),
    55: (0x0, 10, 0, 30, 0),
}
for key in ACCT_HIDDEN_KEYS:
    ACCT_WINDOWS[key] = (0x2, 0, 0, 0, 0)

CHAR_WINDOWS = {94: (0x2, 0, 0, 0, 0)}


def record(tag, body):
    return struct.pack('<BH', ord(tag), len(body)) + body


def bitmap(keys):
    if not keys:
        return b''
    data = bytearray(max(keys) // 8 + 1)
    for k in keys:
        data[k // 8] |= 1 << (k % 8)
    return bytes(data)


def flags_body(keys, on):
    n = 4 * (max(keys) // 32 + 1)
    present = bytearray(n)
    bits = bytearray(n)
    for k in keys:
        present[k // 8] |= 1 << (k % 8)
        if k in on:
            bits[k // 8] |= 1 << (k % 8)
    return bytes([n]) + bytes(present) + bytes(bits)


def strings_body(texts):
    out = b''
    for t in texts:
        out += bytes([len(t) + 1]) + (t + '\0').encode('utf-16-le')
    return out


def values_body(values):
    keys = sorted(values)
    bm = bitmap(keys)
    acc, nbits = 0, 0
    for k in keys:
        v = values[k]
        length = max(v.bit_length(), 1)
        code = 0 if length < 4 else 1 if length < 8 else 2 if length < 16 else 3
        acc |= code << nbits
        nbits += 2
        acc |= v << nbits
        nbits += 4 << code
    stream = acc.to_bytes((nbits + 7) // 8, 'little') if nbits else b''
    return bytes([len(bm)]) + bm + stream


def pair(flags, near, far, a1, a2):
    if flags & near:
        pos, size = a1, a2 - a1
    elif flags & far:
        pos, size = a2, a1 - a2
    else:
        pos, size = a1, a1 + a2
    return pos, max(size, 0)


def window(w):
    flags, x1, y1, x2, y2 = w
    hp, hs = pair(flags, 0x4, 0x10, x1, x2)
    vp, vs = pair(flags, 0x8, 0x20, y1, y2)
    fb = (flags & 1) | (((flags >> 2) & 0xF) << 1)
    out = b''
    for shortbit, (p, s) in ((0x20, (hp, hs)), (0x40, (vp, vs))):
        if s <= 254 and -126 <= p <= 126:
            fb |= shortbit
            out += struct.pack('<bB', p, s)
        else:
            out += struct.pack('<hH', p, s)
    return bytes([fb]) + out


def windows_body(windows):
    keys = sorted(windows)
    bm = bitmap(keys)
    return bytes([len(bm)]) + bm + b''.join(window(windows[k]) for k in keys)


def account():
    keys = struct.pack('<H', len(KEY_CHANGES)) + b''.join(struct.pack('<HH', k, v) for k, v in KEY_CHANGES)
    return (struct.pack('<H', 8) + record('f', flags_body(ACCT_FLAG_KEYS, ACCT_FLAGS_ON)) +
            record('K', keys) + record('s', strings_body([SLOT_ORDER])) +
            record('v', values_body(ACCT_VALUES)) + record('w', windows_body(ACCT_WINDOWS)))


def character():
    return (struct.pack('<H', 5) + record('f', flags_body(CHAR_FLAG_KEYS, CHAR_FLAGS_ON)) +
            record('s', b'') + record('v', values_body({})) + record('w', windows_body(CHAR_WINDOWS)))


def literal(name, data):
    lines = ['const uint8_t %s[] = {' % name]
    for i in range(0, len(data), 16):
        lines.append('    ' + ' '.join('0x%02x,' % b for b in data[i:i + 16]))
    lines.append('};')
    return '\n'.join(lines)


if __name__ == '__main__':
    print(literal('kGoldenAccount', account()))
    print(literal('kGoldenCharacter', character()))
