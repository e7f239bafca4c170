#!/usr/bin/env python3
"""Writes the constant game-data tables of qv/const/ (and the item-type rows
of net/const/ and the party result texts of qv/party/cli/) from the
written description of the game's data, piece-07.md in the shared folder
beside the checkout (../shared/, one level down; or --source PATH).

Every row the description gives is read from its text: each table is found
by its own caption or column heads, lists in sentences alike, and the run
stops with an error when a count differs from the one the text states.
Content that the description leaves to the data set is made by the written
rules below (RULES), never typed in; each rule agrees with every fact the
description gives about that content (counts, the rows it names, sums).

Usage:
  python3 tools/gen_consttables.py            writes the sources
  python3 tools/gen_consttables.py --check    compares them with the written
                                              ones; exit 1 when one differs,
                                              0 with a printed line (and no
                                              check) when the text is absent
Country and state codes come from Debian's iso-codes
(/usr/share/iso-codes/json); the generated sources are committed, so the
build never runs this script.

RULES (content the description leaves open)
- Skills (3433): skills 0..10 are the common skills (profession 0); skill i
  from 11 has profession i % 11 and, for profession 1..10, the attribute
  (i / 11) % n of its profession's n attributes; skills whose (i / 11) % 8
  is 0 are elite (flag 0x4); flag 0x10 on every 17th skill, 0x80000 on
  skills with i % 50 == 7, 0x1 (second cost) on i % 13 == 0; type i % 30;
  title 5 for i % 200 == 17 and 6 for i % 200 == 18, else 48 (none);
  energy index 5, 10, 11 or 12 by i % 4; activation 0, 0.25, 0.5, 0.75,
  1, 2 or 3 s by i % 7, after-cast 0.75 s; the first value pair
  {5 + i % 20, 3 (5 + i % 20)}, the others zero; recharge 0, 4, 8, 10, 12,
  15, 20, 30, 45 or 60 s by i % 10; the first effect i % 2077 for every
  third skill, the other effects 2077 (none); art file ids (words 35 and 36)
  0x40000 + i and, for i % 7 == 3, the alternative art 0x50000 + i (else
  0); texts: free text ids number 3 i, 3 i + 1 and 3 i + 2 (counted from
  0; see Free text ids below): name, concise description, description.
- Skills 3400..3424 are the interface's fixture skills: the rule above
  with the fields that SKILL_FIXTURES names replaced (the skill texts'
  prefixes, qualifiers and attack pairs, scaled values, costs and
  timings, upkeep 0x20000, recharge 0x7FFFFFFF, alternates and target
  kinds).  Field positions: attack compatibility is the weapon-mask word
  (word 9), the combo state byte 48, the target kind byte 49.
- Missions (877): the missions that the chapter rows name belong to the
  first world of their chapter; the others from 1 upward fill the world
  lists in world order up to each list's count; missions 0 and 876 belong
  to no list (world 6); these and the sealed-deck maps are never a stored
  location (flag 0x400).  Map type i % 22, region 1 + i % 26, map file
  0x30000 + i, thumbnail 0x38000 + i, texts: free text ids number
  3 x 3433 + 2 i and + 1 (name, description); parties
  up to 8 (12 for type 4), at least 1 (4 for the first sealed-deck map);
  levels 1..20 (20..20 for type 5 of worlds 2 and 4; up to 10 in world 1,
  15 for type 7); position (97 i mod width, 61 i mod height) of its world's
  map, one rectangle of 64 pixels around it.
- Free text ids (the skills' and missions' texts, 3 x 3433 + 2 x 877 =
  12053 ids): the ids from FREE_TEXT_FIRST (12288, the first id of string
  file 12) upward, in increasing order, that nothing else names: every
  id must lie below 100298 (the string count: the client registers 99
  string files of 1024 strings) and the run stops when too few are left.
  An id is named when a piece of the description in the source's folder
  (every "*.md" there) writes it as a number (decimal, hexadecimal or with
  thousands commas), when it lies in a range the pieces write between
  two numbers at most 1024 apart ("a-b", "a..b", "a to b", "a through b",
  "a, ..., b"), or within the 64 ids from a number the pieces add
  something to ("1179 + f"); and when another rule here gives it
  (attribute, title, hero, time name, country, state, item, store,
  promotion, account feature, observer, ticket, feat, emblem and pattern
  texts) or it is a secure string (string file 88).  Every number counts,
  whatever it stands for, so the set is wider than the description's text
  ids.  With the present description the texts take ids 12289 to 24562.
- World-map tiles: file 0x60000 + 0x1000 world + 0x400 kind + tile.
- Sealed deck: a profession's non-elite skills in id order give its fixed
  skills, then its main list, then forced lists A and B; its elite skills in
  id order its elite list.
- Attribute texts: attribute i of 1..49 has name 100165 + 2 i and
  description + 1 (so attribute 50 continues the row the text gives).
- Titles: title 0..2 as given, title t of 3..46 27524 + round((t - 2) x
  (88535 - 27524) / 45), title 47 as given.
- Heroes: hero h of 1..37: value (3000, 6000, 7777, 10000, 999999)[h % 5],
  texts 96000 + 3 h, + 1, + 2.
- Appearance: a profession is offered in a chapter index (race) when its
  hair slice there is not empty.  Counts: hair colour and skin colour = the
  slice counts; faces 9 + 2 ((p - 1) % 3) + s in chapter index 0 and 6 +
  (p + s) % 4 in the others; hair styles 6 + (p + s + c) % 5.  Stored values:
  chapter index 0 keeps its choice numbers; later chapters take, in chapter
  and choice order, first the S shared values (chapter 0's values in
  reverse order), then new values counting on, where S = sum of the counts
  - the total (the totals the text gives for hair and skin colour; hair
  styles share 2 per later chapter while chapter 0 has them).
- Hair and skin entries: entry k of a slice of n: b0 = 88 + 80 k / (n - 1),
  b1 = 64, b2 = (20 + 9 k + 5 sex + 37 race) % 256, b3 = 40 + 6 (k % 4),
  b4 = 128 (hair); skin: b0 = 108 + 40 k / (n - 1), b2 = (8 + 3 k + 2 sex)
  % 256, b3 = 24 + 2 (k % 4), the rest alike; flag bit 0 (random looks)
  on k < n - n / 4.
- Costume keys: body 0xC00000 + 0x100 set + 0x10 profession + slot, hat
  0xD00000 + 0x100 set + 0x10 profession.
- Item colours: colour 0 of every material is the identity entry
  {128, 64, 0, 64, 128}; colour c of material m: b0 = 128 + (7 m + 3 c) %
  21 - 10, b1 = 64 + 2 (m % 5), b2 = ((c - 1) 256 / 13 + m % 8) % 256,
  b3 = 40 + (5 c + m) % 24, b4 = 120 + (3 m + c) % 16.
- Guild colours: scale 1, hue as given, saturation 0 for colour ids 0 and
  15 (white and black) and 0.8 for the others, luminance 1.
- Team info: offset 0, scale 1, hue = the hue of the team's ARGB (radians)
  - 0.30 wrapped into [0, 2 pi) to two decimals, saturation 0.59 (0 for
  grey), luminance 1.
- Composite blits: professions 1..10, both sexes, the blit ids with a
  texture: one record per component, a band of height / 8 rows.
- Text files: file k of language L is 185424 + 99 L + k - 1, except
  language 0's file 0 (13230).  Secure strings: string file 88.
- Fonts: see the font rule below (FONT_RULE).
- Embedded texts: the addresses 38 and 39 are https://www.halcyra.com and
  https://help.halcyra.com; the other ten variants are the English texts
  marked with the language's own name in brackets, "[Deutsch] OK", in the
  language's ANSI code page; the path 35 and the addresses stay unmarked.
- Keys: see KEY_RULE.
- Countries: the five given, then iso-codes' ISO 3166-1 entries in name
  order up to 196; texts 203 + index.  The codes the country lists put
  first (CA, FR, DE, IT, ES, GB, US) are always among them: they take the
  places of the last entries by name.  The last country is "Ot", one not
  in the list.  States: the five given, then the other ISO 3166-2 US
  subdivisions in name order, then the postal codes that ISO 3166-2:US
  lacks, in name order (Armed Forces Americas AA, Europe AE, Pacific AP,
  Marshall Islands MH, Micronesia FM, Palau PW), up to 60; the last state
  is "Ot", one not in the list; texts 40400 + index.
- Item tables: PvP item i: key 0x2000 + i, name 70000 + i, type i % 46,
  model file 0x70000 + i, profession i % 12 (11 = any), item flags 0, code 0x24E00000 | i % 14, one further code
  0x24B00000 | (i % 16) << 8.  Unlock u: key 0x3000 + u, name 71000 + u,
  the item type it applies to (word 2) UNLOCK_TYPES[(u / 3) % 6] (the
  upgrade types of the PvP lists' applicability table), chapter (word 3)
  (u / 18) % 6 (every chapter the chapter masks name, each with every type
  and kind), kind mask (word 4) 0x10000, 0x100000 or 0x4000000 by u % 3
  (the three upgrade lists), flags 0, profession 11 (any) but (u / 4) % 11
  for u % 4 == 0, sort key (unlock id) u, one value u.  The record carries no model file: its words are
  taken by what the PvP lists read.  Attribute texts 72000 + i; books: index, 0, 0, 73000
  + i, 0, a list of i % 5 + 1 item codes; descriptions 55112, 55763, 55759,
  then 74000 + i; elements 75000 + i, kind 1 + i % 2, value 10 i; formulas
  1 + (i % 10) / 10, cost 100 (i % 50 + 1), 0, i % 4 + 1 ingredients {item
  key 0x4000 + (i + j) % 512, count j + 1}; starters 0x5000 + index and
  second 0x5800 + index; store item i: category 0 below 50, else 1,
  maximum units 1 (19: 26, 58-60: 250, 61: 4, 87-89: 8), 0, 0, texts
  76000 + 3 i, + 1, 0, + 2, picture 0x7C000 + i, 0, value 100 + 25 i, file
  0x7D000 + i; promotions 77000 + 2 i, picture 0x7E000 + i, 77001 + 2 i.
  Emblems 64335 + 2 i; pattern variants 64405, 64407, then 65794 + 2 (i - 2).
  NPC exclamations kind i, files 0x7F000 + 3 i ...; effects model 0x80000 + i,
  0, flags 0x64000000; auras 0x88000 + i, flags 0x1; streaks 128 segments (class 0
  none), width 0.5 + i / 4, texture 0x89000 + i, colour word 0xC0000000 (the
  colour bytes 0, start alpha 192; class 0 all 0); feats value i, name 78000 + i,
  points 10, 50, 100 by i % 3; sound effects (64) kind 4 (entry 22, the music cue
  back to calm: 0), key 0x736E6400 + i;
  manifests: base id 0x2000 + 3 i + m; lookup (209): key 100 + 7 (i / 3),
  values 0x8A000 + i, i, 0, 0; agreements: territory t, value 1, file
  0x8B000 + 11 t + variant.
"""

import argparse
import colorsys
import json
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
import glob
DEFAULT_SOURCE = (sorted(glob.glob(os.path.join(os.path.dirname(ROOT), "shared", "*", "piece-07.md")))
                  or [os.path.join(os.path.dirname(ROOT), "shared", "piece-07.md")])[0]
ISO_DIR = "/usr/share/iso-codes/json"
# The codes the account and store country lists sort first.
COUNTRY_LISTED_FIRST = ["CA", "FR", "DE", "IT", "ES", "GB", "US"]
# The last country and the last state: one not in the list, whose name the
# player types.
OTHER_CODE = "Ot"
MARK = "Generated by tools/gen_consttables.py from the written table description; do not edit."


class GenError(Exception):
    pass


def need(cond, message):
    if not cond:
        raise GenError(message)


def ints(text):
    return [int(v, 0) for v in re.findall(r"-?0x[0-9A-Fa-f]+|-?\d+", text)]


def floats(text):
    return [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", text)]


def count(values, n, what):
    need(len(values) == n, "%s: %d values, the text says %d" % (what, len(values), n))
    return values


# ---- reading the description ----------------------------------------------

class Source:
    def __init__(self, text):
        self.parts = {}
        for m in re.finditer(r"^# Part (\d+\.\d+): .*?(?=^# Part |\Z)", text, re.M | re.S):
            self.parts[m.group(1)] = m.group(0)
        for p in ("17.101", "17.123", "17.135", "17.136", "17.137", "17.138", "17.139", "17.140"):
            need(p in self.parts, "section %s missing" % p)

    def line(self, part, pattern):
        """The first line of the part that matches."""
        for ln in self.parts[part].splitlines():
            if re.search(pattern, ln):
                return ln
        raise GenError("%s: no line matching %r" % (part, pattern))

    def after(self, part, pattern, stop=r"$"):
        """The text after the match up to the stop pattern, on its line."""
        ln = self.line(part, pattern)
        m = re.search(pattern, ln)
        rest = ln[m.end():]
        s = re.search(stop, rest)
        return rest[:s.start()] if s else rest

    def table(self, part, heads):
        """Rows (lists of cells) of the markdown table whose head row holds
        every given column head."""
        lines = self.parts[part].splitlines()
        for i, ln in enumerate(lines):
            if not ln.startswith("|"):
                continue
            cells = [c.strip() for c in ln.strip().strip("|").split("|")]
            if all(h in cells for h in heads) and i + 1 < len(lines) and lines[i + 1].startswith("|---"):
                rows = []
                for row in lines[i + 2:]:
                    if not row.startswith("|"):
                        break
                    rows.append([c.strip() for c in row.strip()[1:-1].split(" | ")])
                return [dict(zip(cells, r)) if len(r) == len(cells) else r for r in rows]
        raise GenError("%s: no table with heads %s" % (part, heads))


def quoted(cell):
    m = re.match(r'^"(.*)"$', cell)
    return m.group(1) if m else None


# ---- C++ writers -------------------------------------------------------------

def u(v):
    return "%u" % v if v < 0x10000 else "0x%X" % v


def flt(v):
    s = repr(float(v))
    if "e" in s or "E" in s:
        s = "%.9g" % v
    if "." not in s and "e" not in s:
        s += ".0"
    return s + "f"


def rows_of(values, per_line=16, fmt=u):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + ",".join(fmt(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


def wpath(file_id):
    """The archive pseudo-path of a file id as a wide literal."""
    if not file_id:
        return 'L""'
    need(file_id <= 0xFF00 * 0xFF00, "file id %d has no path" % file_id)
    a = (file_id - 1) % 0xFF00 + 0x100
    b = (file_id - 1) // 0xFF00 + 0x100
    return 'L"\\x%04X\\x%04X"' % (a, b)


def cstr(data):
    """A narrow literal of bytes; hex escapes close the literal when a hex
    digit follows."""
    out = ['"']
    prev_hex = False
    for b in data:
        ch = chr(b)
        if prev_hex and ch in "0123456789abcdefABCDEF":
            out.append('" "')
        prev_hex = False
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif 32 <= b < 127:
            out.append(ch)
        else:
            out.append("\\x%02X" % b)
            prev_hex = True
    out.append('"')
    return "".join(out)


def wstr(text):
    return 'L' + cstr(text.encode("ascii"))


def source_file(comment, includes, body):
    head = "// %s\n// %s\n" % (comment, MARK)
    inc = "".join('#include "%s"\n' % i for i in includes)
    return head + inc + "\n" + body.rstrip() + "\n"


# ---- free text ids -----------------------------------------------------------

# The string count: text ids run below it, and the id itself means none.
TEXT_NONE = 100298
# Where the skills' and missions' texts begin (see RULES: free text ids).
FREE_TEXT_FIRST = 12288
# A range the pieces write spans at most this many ids (wider ones are
# sizes and values, not texts); a number the pieces add something to names
# the ids up to this far after it.
NAMED_RANGE_SPAN = 1024
NAMED_OFFSET_SPAN = 64


def named_text_ids(text):
    """The ids below TEXT_NONE that the pieces' text names (see RULES)."""
    named = set()
    for m in re.finditer(r"0[xX][0-9A-Fa-f]+|\d{1,3}(?:,\d{3})+(?!\d)|\d+", text):
        word = m.group(0)
        values = [int(word, 16)] if word[:2] in ("0x", "0X") else [int(word.replace(",", ""))] + \
            [int(v) for v in word.split(",")]
        named.update(v for v in values if v < TEXT_NONE)
    for m in re.finditer(r"(?<![\w.])(\d+)\s*(?:-|\u2013|\.\.\.?|\u2026|\bto\b|\bthrough\b|,\s*(?:\.\.\.|\u2026)\s*,)"
                         r"\s*(\d+)(?!\w)", text):
        a, b = int(m.group(1)), int(m.group(2))
        if a < b < TEXT_NONE and b - a <= NAMED_RANGE_SPAN:
            named.update(range(a, b + 1))
    for m in re.finditer(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)\s*\+", text):
        word = m.group(1)
        a = int(word, 16) if word[:2] in ("0x", "0X") else int(word)
        if a < TEXT_NONE:
            named.update(range(a, min(a + NAMED_OFFSET_SPAN, TEXT_NONE)))
    return named


def free_text_ids(pieces, ledger, n):
    """The first n free text ids from FREE_TEXT_FIRST (see RULES)."""
    taken = named_text_ids(pieces) | ledger
    free = [i for i in range(FREE_TEXT_FIRST, TEXT_NONE) if i not in taken][:n]
    need(len(free) == n, "only %d free text ids from %d, %d wanted" % (len(free), FREE_TEXT_FIRST, n))
    return free


# ---- 17.136 skills, missions, worlds ---------------------------------------

# Fixture skills (see RULES): id -> fields replaced in the rule's record.
SKILL_FIXTURES = {
    3400: dict(type=4, flags=0x8),                          # half range
    3401: dict(type=4, flags=0x6),                          # elite touch
    3402: dict(type=6, flags=0x800000),                     # second wording
    3403: dict(type=14, flags=0, weapon=8, combo=1),        # attack pairs
    3404: dict(type=14, flags=0x8, weapon=2),
    3405: dict(type=14, flags=0x6, weapon=64),
    3406: dict(type=14, flags=0, weapon=185, combo=2),
    3407: dict(type=14, flags=0, weapon=0x0E),              # no attack text
    3408: dict(type=14, flags=0, weapon=0x0E, combo=2),
    3409: dict(type=22, flags=0, title=40, attr=51),         # global skills
    3410: dict(type=22, flags=0, prof=5, title=48, attr=51),
    3411: dict(type=22, flags=0x4, prof=8, title=48, attr=51),
    3412: dict(type=17, flags=0),
    3413: dict(type=29, flags=0),
    3414: dict(type=2, flags=0, pair1=(10, 46), pair2=(20, 20), pair3=(30, 0)),
    3415: dict(type=2, flags=0, energy=0, adrenaline=0, activation=0, recharge=0, sacrifice=0, pair1=(5, 5)),
    3416: dict(type=2, flags=0x1, second=3, energy=0, adrenaline=100, activation=2, recharge=0x7FFFFFFF,
               sacrifice=10),
    3417: dict(type=2, flags=0, title=48, energy=5, adrenaline=0, activation=0.25, recharge=10, sacrifice=0,
               pair1=(0x20000, 0x20000)),
    3418: dict(type=2, flags=0, title=48, energy=5, adrenaline=50),
    3419: dict(type=2, flags=0x400000, related=3420),
    3420: dict(type=2, flags=0x2000000),
    3421: dict(type=2, flags=0, target=0),                  # target kinds
    3422: dict(type=2, flags=0, target=3),
    3423: dict(type=2, flags=0, target=5),
    3424: dict(type=2, flags=0, target=4),
}


def skill_tables(src, attribs_by_prof, text_ids):
    p = "17.136"
    energy = ints(src.after(p, r"Energy steps \(`s_energyTable`, 19 u32, indexed by the energy cost index\): "))
    count(energy, 19, "energy steps")
    skills_n = ints(src.after(p, r"Skill record \(`s_skill`, "))[0]
    need(skills_n == 3433, "skill count")
    need(max(SKILL_FIXTURES) < skills_n, "fixture skills")
    need(len(text_ids) == 3 * skills_n, "skill texts")
    none_effect = 2077
    lines = []
    for i in range(skills_n):
        prof = 0 if i < 11 else i % 11
        elite = prof != 0 and (i // 11) % 8 == 0
        flags = (0x4 if elite else 0) | (0x10 if i % 17 == 0 else 0) | (0x80000 if i % 50 == 7 else 0) | \
            (0x1 if i % 13 == 0 else 0)
        attrs = attribs_by_prof.get(prof, [])
        lo = 5 + i % 20
        r = dict(type=i % 30, flags=flags, weapon=i % 256, prof=prof,
                 attr=attrs[(i // 11) % len(attrs)] if prof and attrs else 51,
                 title=5 if i % 200 == 17 else 6 if i % 200 == 18 else 48, related=3433, combo=0, target=0,
                 second=i % 5 if flags & 1 else 0, energy=(5, 10, 11, 12)[i % 4], sacrifice=0,
                 adrenaline=0 if i % 9 else 5, activation=(0, 0.25, 0.5, 0.75, 1, 2, 3)[i % 7],
                 pair1=(lo, 3 * lo), recharge=(0, 4, 8, 10, 12, 15, 20, 30, 45, 60)[i % 10], pair2=(0, 0),
                 pair3=(0, 0))
        r.update(SKILL_FIXTURES.get(i, {}))
        effects = [i % 2077 if i % 3 == 0 else none_effect] + [none_effect] * 5
        lines.append("    {%u,1,%u,%u,0x%X,{0,0,0,0},%u,%u,%u,%u,0,%u,{%u,%u,0,0},%u,%u,%u,0,%u,0,%s,%s,{%u,%u},%u,"
                     "{0,0},%u,{%u,%u},{%u,%u},{0.0f,0.0f},{%s},0x%X,0x%X,%u,%u,%u}," % (
                         i, i % 6, r["type"], r["flags"], r["weapon"], r["prof"], r["attr"], r["title"],
                         r["related"], r["combo"], r["target"], r["second"], r["energy"], r["sacrifice"],
                         r["adrenaline"], flt(r["activation"]), flt(0.75), r["pair1"][0], r["pair1"][1],
                         r["recharge"], i % 8, r["pair2"][0], r["pair2"][1], r["pair3"][0], r["pair3"][1],
                         ",".join(str(e) for e in effects), 0x40000 + i, 0x50000 + i if i % 7 == 3 else 0,
                         text_ids[3 * i], text_ids[3 * i + 1], text_ids[3 * i + 2]))
    body = "extern const uint32_t g_constEnergy[19] = {%s};\n\n" % ",".join(u(v) for v in energy)
    body += "extern const ConstSkill g_constSkill[%u] = {\n" % skills_n + "\n".join(lines) + "\n};\n"
    return body


def parse_chapter_rows(src):
    text = src.after("17.136", r"Mission chapter record .*Rows: ")
    rows = {}
    for seg in text.rstrip(".").split("; "):
        m = re.match(r"(\d+(?: and \d+)?): (\d+), (\d+), (\d+), worlds? (.*)$", seg)
        need(m, "chapter row %r" % seg)
        worlds = ints(m.group(5))
        for idx in ints(m.group(1)):
            rows[idx] = ([int(m.group(2)), int(m.group(3)), int(m.group(4))], worlds)
    need(sorted(rows) == list(range(6)), "chapter rows")
    return rows


def parse_world_rows(src):
    text = src.after("17.136", r"World record .*Rows: ")
    rows = {}
    for seg in text.rstrip(".").split("; "):
        m = re.match(r"(\d+) and (\d+) repeat rows (\d+) and (\d+)$", seg)
        if m:
            rows[int(m.group(1))] = rows[int(m.group(3))]
            rows[int(m.group(2))] = rows[int(m.group(4))]
            continue
        m = re.match(r"(\d+): (.*)$", seg)
        need(m, "world row %r" % seg)
        v = ints(m.group(2))
        need(len(v) == 12, "world row %r: %d values" % (seg, len(v)))
        rows[int(m.group(1))] = v
    count(rows, 9, "world rows")
    return [rows[i] for i in range(9)]


def mission_tables(src, text_ids):
    p = "17.136"
    missions_n = ints(src.after(p, r"Mission client record \(`s_missionClientData`, "))[0]
    need(missions_n == 877, "mission count")
    need(len(text_ids) == 2 * missions_n, "mission texts")
    chapters = parse_chapter_rows(src)
    world_counts = count(ints(src.after(p, r"\(`s_worldMissions`, 6 entries\).*counts ")), 6, "world lists")
    worlds = parse_world_rows(src)
    tiles = {}
    for kind in ("chunks", "parchment", "satellite"):
        tiles[kind] = count(ints(src.after(p, r"Counts: .*?%s " % kind, r";|\.")), 7, "%s counts" % kind)
    seal = src.after(p, r"`ConstMapIsSealedDeck` \| map id \| true for ", r" \|")
    m = re.match(r"(\d+) and (\d+)\.\.(\d+)$", seal)
    need(m, "sealed-deck maps")
    sealed = [int(m.group(1))] + list(range(int(m.group(2)), int(m.group(3)) + 1))
    g = ints(src.after(p, r"`ConstMapIsGroup721` \| map id \| true for ", r" \|"))
    group721 = list(range(g[0], g[1] + 1))
    texts = {}
    for t in (1, 2, 3):
        texts[t] = count(ints(src.after(p, r"table %d: " % t, r";| \|")), 6, "chapter text table %d" % t)

    # World lists: the chapter rows' missions first go to their chapter's
    # first world, then the others fill in id order.
    lists = [[] for _ in range(6)]
    owner = {}
    for c in range(6):
        ms, ws = chapters[c]
        for mid in ms:
            if mid < missions_n - 1 and mid not in owner:
                owner[mid] = ws[0]
                lists[ws[0]].append(mid)
    w = 0
    for mid in range(1, missions_n - 1):
        if mid in owner:
            continue
        while len(lists[w]) >= world_counts[w]:
            w += 1
        owner[mid] = w
        lists[w].append(mid)
    for i in range(6):
        lists[i].sort()
        count(lists[i], world_counts[i], "world %d missions" % i)
    need(sum(world_counts) == len(owner), "every listed mission once")

    rows = []
    for i in range(missions_n):
        world = owner.get(i, 6)
        typ = i % 22
        wd = worlds[world]
        x, y = (97 * i) % wd[10], (61 * i) % wd[11]
        party_max = 12 if typ == 4 else 8
        party_min = 4 if i == sealed[0] else 1
        lmin, lmax = 1, 20
        if typ == 5 and world in (2, 4):
            lmin = 20
        if world == 1:
            lmax = 10
        elif typ == 7:
            lmax = 15
        rect = "%u,%u,%u,%u,0,0,0,0" % (max(x - 32, 0), max(y - 32, 0), x + 32, y + 32)
        flags = 0x400 if i in sealed or i not in owner else 0
        rows.append("    {%u,%u,%u,%u,0x%X,0x%X,1,%u,%u,1,{0,0},%u,%u,1440,877,{%u,%u},{%s},0x%X,{0,0},%u,%u}," % (
            i % 6, world, 1 + i % 26, typ, flags, 0x30000 + i, party_max, party_min, lmin, lmax, x, y, rect,
            0x38000 + i, text_ids[2 * i], text_ids[2 * i + 1]))
    body = "extern const ConstMission g_constMission[%u] = {\n" % missions_n + "\n".join(rows) + "\n};\n\n"
    for i in range(6):
        body += "static const uint32_t s_world%u[%u] = {\n%s\n};\n" % (i, len(lists[i]), rows_of(lists[i]))
    body += "extern const ConstWorldMissions g_constWorldMissions[6] = {\n"
    body += "".join("    {%u, s_world%u},\n" % (len(lists[i]), i) for i in range(6)) + "};\n\n"
    for c in range(6):
        body += "static const uint32_t s_chapterWorlds%u[] = {%s};\n" % (c, ",".join(map(str, chapters[c][1])))
    body += "extern const ConstMissionChapter g_constMissionChapter[6] = {\n"
    for c in range(6):
        ms, ws = chapters[c]
        body += "    {{%u, %u, %u}, %u, s_chapterWorlds%u},\n" % (ms[0], ms[1], ms[2], len(ws), c)
    body += "};\n\n"
    body += "extern const ConstWorld g_constWorld[9] = {\n"
    for r in worlds:
        body += "    {%s},\n" % ",".join(str(v) for v in r)
    body += "};\n\n"
    kinds = ("chunks", "parchment", "satellite")
    dims = {"chunks": (1, 2), "parchment": (3, 4), "satellite": (6, 7)}
    for k, kind in enumerate(kinds):
        for wi in range(7):
            n = tiles[kind][wi]
            cx, cy = worlds[wi][dims[kind][0]], worlds[wi][dims[kind][1]]
            need(cx * cy == n, "world %d %s: %d x %d is not %d" % (wi, kind, cx, cy, n))
            paths = [wpath(0x60000 + 0x1000 * wi + 0x400 * k + t) for t in range(n)]
            body += "static const wchar_t* const s_%s%u[%u] = {\n" % (kind, wi, n)
            body += "\n".join("    " + ",".join(paths[j:j + 8]) + "," for j in range(0, n, 8)) + "\n};\n"
        body += "extern const ConstWorldMapFiles g_constWorldMap%s[7] = {\n" % kind.capitalize()
        body += "".join("    {%u, s_%s%u},\n" % (tiles[kind][wi], kind, wi) for wi in range(7)) + "};\n\n"
    for t in (1, 2, 3):
        body += "extern const uint32_t g_constChapterText%u[6] = {%s};\n" % (t, ",".join(map(str, texts[t])))
    body += "\nextern const uint32_t g_constSealedDeckMaps[%u] = {%s};\n" % (len(sealed), ",".join(map(str, sealed)))
    body += "extern const uint32_t g_constGroup721Maps[%u] = {%s};\n" % (len(group721), ",".join(map(str, group721)))
    return body, {"sealed": sealed, "group721": group721, "lists": lists, "owner": owner}


def sealed_deck_tables(src):
    p = "17.136"
    order = ints(src.after(p, r"the first ten are the main seeds of the professions in the order ", r", the next"))
    count(order, 10, "sealed-deck order")
    main20 = count(ints(src.after(p, r"when a is 20 the main counts are ", r" for")), 10, "main counts")
    elite20 = count(ints(src.after(p, r"or for a = 20: ", r"\.\s")), 10, "elite counts")
    sizes_text = src.after(p, r"List sizes \(main list, optional forced list A, optional forced list B; elite list\): ")
    sizes = {}
    for m in re.finditer(r"(?:profession )?(\d+): ([\d, ]+); (\d+)\.", sizes_text):
        main = ints(m.group(2))
        sizes[int(m.group(1))] = (main + [0, 0])[:3] + [int(m.group(3))]
    need(sorted(sizes) == sorted(order), "sealed-deck list sizes")
    fixed_text = src.after(p, r"The profession's fixed skills are appended \(skipping 3433\): ")
    need(fixed_text.startswith("one skill, two for profession 2"), "fixed skills")
    common = ints(src.after(p, r"the two common skills ", r" are"))
    count(common, 2, "common skills")
    return order, main20, elite20, sizes, common


def sealed_deck_body(src, skill_prof, skill_elite):
    order, main20, elite20, sizes, common = sealed_deck_tables(src)
    body = ""
    recs = []
    for prof in range(1, 11):
        nonelite = [s for s in range(11, len(skill_prof)) if skill_prof[s] == prof and not skill_elite[s]]
        elite = [s for s in range(11, len(skill_prof)) if skill_prof[s] == prof and skill_elite[s]]
        nfixed = 2 if prof == 2 else 1
        m, a, b, e = sizes[prof]
        need(len(nonelite) >= nfixed + m + a + b and len(elite) >= e, "profession %d: too few skills" % prof)
        fixed = nonelite[:nfixed] + [3433] * (2 - nfixed)
        lists = {"Main": nonelite[nfixed:nfixed + m], "A": nonelite[nfixed + m:nfixed + m + a],
                 "B": nonelite[nfixed + m + a:nfixed + m + a + b], "Elite": elite[:e]}
        for k, v in lists.items():
            if v:
                body += "static const uint32_t s_deck%s%u[%u] = {\n%s\n};\n" % (k, prof, len(v), rows_of(v))
        ref = lambda k: ("s_deck%s%u" % (k, prof)) if lists[k] else "nullptr"
        recs.append("    {{%u,%u}, %u,%s, %u,%s, %u,%s, %u,%s, %u,%u},\n" % (
            fixed[0], fixed[1], m, ref("Main"), a, ref("A"), b, ref("B"), e, ref("Elite"),
            main20[prof - 1], elite20[prof - 1]))
    body += "// Professions 1..10: fixed skills, main list, forced lists A and B, elite\n"
    body += "// list, and the main and elite counts of a 20-skill pool.\n"
    body += "extern const ConstSealedDeckProfession g_constSealedDeck[10] = {\n" + "".join(recs) + "};\n"
    body += "extern const uint32_t g_constSealedDeckOrder[10] = {%s};\n" % ",".join(map(str, order))
    body += "extern const uint32_t g_constSealedDeckCommon[2] = {%s};\n" % ",".join(map(str, common))
    return body


# ---- 17.137 characters -------------------------------------------------------

def slices_of(line_text):
    """Parse "race 0: 1: 0, 8; 2: 8, 7 ... Race 3: 2: 241, 2." into
    {(race, profession): (first, count)}."""
    out = {}
    for m in re.finditer(r"[Rr]ace (\d+): (.*?)(?=\. Race|\. All)", line_text):
        race = int(m.group(1))
        for seg in m.group(2).split("; "):
            mm = re.match(r"(\d+)\.\.(\d+): ([\d, ]+), each (\d+)$", seg)
            if mm:
                profs = range(int(mm.group(1)), int(mm.group(2)) + 1)
                firsts = ints(mm.group(3))
                count(firsts, len(profs), "slice firsts")
                for pr, f in zip(profs, firsts):
                    out[(race, pr)] = (f, int(mm.group(4)))
                continue
            mm = re.match(r"(\d+): (\d+), (\d+)$", seg)
            need(mm, "slice %r" % seg)
            out[(race, int(mm.group(1)))] = (int(mm.group(2)), int(mm.group(3)))
    return out


def stored_values(counts, total, shared_override=None):
    """Stored values of the choices of chapters 0..2 (see RULES)."""
    n0 = counts[0]
    later = sum(counts[1:])
    shared = sum(counts) - total if shared_override is None else shared_override
    need(0 <= shared <= later and (shared == 0 or n0 > 0), "appearance totals %s / %d" % (counts, total))
    values = [list(range(n0))]
    nxt = n0
    used = 0
    for c in (1, 2):
        vs = []
        for k in range(counts[c]):
            if used < shared:
                vs.append(n0 - 1 - used % n0)
                used += 1
            else:
                vs.append(nxt)
                nxt += 1
        values.append(vs)
    if shared_override is None:
        need(nxt == total, "appearance total %d != %d" % (nxt, total))
    need(nxt <= 32, "stored values fit five bits")
    return values, nxt


def char_tables(src, ledger):
    p = "17.137"
    body = ""
    prof = {}
    heads = {
        "name": "name text (`s_charProfession`, `ConstCharGetProfessionName`)",
        "card": "card text (`ConstCharGetProfessionText`)",
        "abbrev": "abbreviation text (`s_charProfessionAbbrev`)",
        "chapter": "chapter (`s_profChapter`)",
        "hair": "hair-colour values over all chapters (`ConstCharGetHairColorTotal`, professions 1..10)",
        "skin": "skin-colour values over all chapters (`ConstCharGetSkinColorTotal`, professions 1..10)",
    }
    rows = {r["table"]: r["values"] for r in src.table(p, ["table", "values"]) if isinstance(r, dict)}
    for k, h in heads.items():
        need(h in rows, "profession row %s" % k)
        prof[k] = count(ints(rows[h]), 10 if k in ("hair", "skin") else 11, "profession %s" % k)
    for k, name in (("name", "Name"), ("card", "Text"), ("abbrev", "Abbrev"), ("chapter", "Chapter")):
        body += "extern const uint32_t g_constCharProfession%s[11] = {%s};\n" % (name, ",".join(map(str, prof[k])))
    body += "extern const uint32_t g_constCharHairColorTotal[11] = {0,%s};\n" % ",".join(map(str, prof["hair"]))
    body += "extern const uint32_t g_constCharSkinColorTotal[11] = {0,%s};\n\n" % ",".join(map(str, prof["skin"]))

    small = src.table(p, ["table", "bound", "values"])
    names = ["Condition", "Damage", "Damage2", "Faction", "Kind", "KindSlaying", "MissionMedal", "SlotText"]
    need(len(small) == len(names), "small text tables")
    for r, name in zip(small, names):
        vals = [100298 if v.strip() == "(none)" else int(v) for v in r["values"].split(", ")]
        count(vals, int(r["bound"]), "table %s" % r["table"])
        body += "extern const uint32_t g_constChar%s[%u] = {%s};\n" % (name, len(vals), ",".join(map(str, vals)))

    # Attributes.
    first = ints(src.after(p, r"Attribute 0 is ", r";"))
    last = ints(src.after(p, r"attribute 50 is ", r"\."))
    aprof = count(ints(src.after(p, r"Professions of attributes 0\.\.50 in order: ", r";")), 51, "attribute professions")
    primary = ints(src.after(p, r"primary attributes: ", r"\."))
    count(primary, 10, "primary attributes")
    need(first[:2] == [aprof[0], 0] and last[:2] == [aprof[50], 50], "attribute rows")
    need(sorted(aprof[a] for a in primary) == list(range(1, 11)), "one primary attribute per profession")
    body += "\nextern const ConstAttrib g_constAttrib[51] = {\n"
    for a in range(51):
        if a == 0:
            name, desc = first[2], first[3]
        elif a == 50:
            name, desc = last[2], last[3]
        else:
            name, desc = 100165 + 2 * a, 100166 + 2 * a
        need(a != 50 or (100165 + 100, 100166 + 100) == (name, desc), "attribute text rule meets row 50")
        ledger.update((name, desc))
        body += "    {%u,%u,%u,%u,%u},\n" % (aprof[a], a, name, desc, 1 if a in primary else 0)
    body += "};\n"
    by_prof = {}
    for a in range(51):
        by_prof.setdefault(aprof[a], []).append(a)

    # Titles and heroes.
    tt = src.after(p, r"Title record \(`s_titleClientData`, 48 records\): u32 title id \(= index\), u32 name text id \(")
    tv = ints(tt)
    need(len(tv) == 4, "title texts")
    titles = [tv[0], tv[1], tv[2]] + [27524 + round((t - 2) * (tv[3] - 27524) / 45) for t in range(3, 47)] + [tv[3]]
    count(titles, 48, "titles")
    ledger.update(titles)
    body += "\nextern const ConstTitle g_constTitle[48] = {\n" + "".join(
        "    {%u,%u},\n" % (t, v) for t, v in enumerate(titles)) + "};\n"
    ht = src.after(p, r"Hero record \(`s_heroClientData`, ")
    hn = ints(ht)[0]
    need(hn == 38, "hero count")
    hvals = ints(re.search(r"u32 value \(([^)]*)\)", ht).group(1))
    hfile = ints(re.search(r"archive file id \((\d+)", ht).group(1))[0]
    body += "extern const ConstHero g_constHero[38] = {\n    {0,0,0,100298,100298,100298},\n"
    for h in range(1, hn):
        ledger.update((96000 + 3 * h, 96001 + 3 * h, 96002 + 3 * h))
        body += "    {%u,%u,%u,%u,%u,%u},\n" % (h, hvals[h % len(hvals)], hfile, 96000 + 3 * h, 96001 + 3 * h,
                                            96002 + 3 * h)
    body += "};\n"

    # Hair and skin colours.
    info = src.line(p, r"Hair and skin colours \(`s_colorInfo`")
    lens = {"hair": ints(re.search(r"hair: (\d+) entries", info).group(1))[0],
            "skin": ints(re.search(r"skin: (\d+) entries", info).group(1))[0]}
    slices = {k: slices_of(src.line(p, r"^- %s: race 0" % k)) for k in ("hair", "skin")}
    for k in ("hair", "skin"):
        cover = sorted(slices[k].values())
        pos = 0
        for f, n in cover:
            need(f == pos, "%s slices are not contiguous at %d" % (k, f))
            pos += n
        need(pos == lens[k], "%s slices cover %d of %d" % (k, pos, lens[k]))
        for sex in (0, 1):
            entries = [None] * lens[k]
            flags = [0] * lens[k]
            for (race, pr), (f, n) in slices[k].items():
                for j in range(n):
                    t = j / (n - 1) if n > 1 else 0
                    if k == "hair":
                        e = (88 + int(80 * t), 64, (20 + 9 * j + 5 * sex + 37 * race) % 256, 40 + 6 * (j % 4), 128)
                    else:
                        e = (108 + int(40 * t), 64, (8 + 3 * j + 2 * sex) % 256, 24 + 2 * (j % 4), 128)
                    entries[f + j] = e
                    flags[f + j] = 1 if j < n - n // 4 else 0
            body += "\nextern const ConstColorEntry g_constColor%s%u[%u] = {\n" % (k.capitalize(), sex, lens[k])
            body += "\n".join("    " + ",".join("{%u,%u,%u,%u,%u}" % e for e in entries[j:j + 6]) + ","
                              for j in range(0, lens[k], 6)) + "\n};\n"
            if sex == 0:
                body += "extern const uint32_t g_constColor%sFlags[%u] = {\n%s\n};\n" % (
                    k.capitalize(), lens[k], rows_of(flags, 32))
        body += "extern const ConstColorSlice g_constColor%sInfo[4][11] = {\n" % k.capitalize()
        for race in range(4):
            body += "    {" + ",".join("{%u,%u}" % slices[k].get((race, pr), (0, 0)) for pr in range(11)) + "},\n"
        body += "};\n"

    # Appearance counts and the stored values.
    face_fact = src.after(p, r"for example faces of chapter 0 are ", r";")
    fm = re.findall(r"(\d+) \(profession (\d+), sex (\d+)\)", face_fact)
    need(len(fm) == 2, "face facts")
    counts = [[[[0] * 10 for _ in range(2)] for _ in range(3)] for _ in range(8)]
    maps = {}
    totals = {}
    for pr in range(1, 11):
        avail = [slices["hair"].get((c, pr), (0, 0))[1] > 0 for c in range(3)]
        for s in (0, 1):
            for c in range(3):
                if not avail[c]:
                    continue
                counts[0][c][s][pr - 1] = (9 + 2 * ((pr - 1) % 3) + s) if c == 0 else 6 + (pr + s) % 4
                counts[1][c][s][pr - 1] = slices["hair"][(c, pr)][1]
                counts[2][c][s][pr - 1] = 6 + (pr + s + c) % 5
                counts[7][c][s][pr - 1] = slices["skin"][(c, pr)][1]
        for prop, total in ((1, prof["hair"][pr - 1]), (7, prof["skin"][pr - 1])):
            cs = [counts[prop][c][0][pr - 1] for c in range(3)]
            maps[(prop, pr, 0)], _ = stored_values(cs, total)
        for s in (0, 1):
            cs = [counts[2][c][s][pr - 1] for c in range(3)]
            shared = 2 * sum(1 for c in (1, 2) if cs[c]) if cs[0] >= 2 else 0
            maps[(2, pr, s)], totals[(pr, s)] = stored_values(cs, 0, shared)
    for v, pr, s in fm:
        need(counts[0][0][int(s)][int(pr) - 1] == int(v), "face count of profession %s" % pr)
    body += "\n// [property][chapter index][sex][profession - 1]\n"
    body += "extern const uint8_t g_constCharAppearanceCount[8][3][2][10] = {\n"
    for prop in range(8):
        body += "    {" + ",".join("{" + ",".join("{" + ",".join(map(str, counts[prop][c][s])) + "}"
                                                   for s in (0, 1)) + "}" for c in range(3)) + "},\n"
    body += "};\n"
    body += "// Stored values [profession - 1][chapter index][choice] (hair colour, skin\n"
    body += "// colour) and [profession - 1][sex][chapter index][choice] (hair style).\n"
    for prop, name in ((1, "HairColor"), (7, "SkinColor")):
        body += "extern const uint8_t g_constChar%sMap[10][3][32] = {\n" % name
        for pr in range(1, 11):
            body += "    {" + ",".join("{" + ",".join(map(str, maps[(prop, pr, 0)][c])) + "}" for c in range(3)) + "},\n"
        body += "};\n"
    body += "extern const uint8_t g_constCharHairStyleMap[10][2][3][32] = {\n"
    for pr in range(1, 11):
        body += "    {" + ",".join("{" + ",".join("{" + ",".join(map(str, maps[(2, pr, s)][c])) + "}"
                                               for c in range(3)) + "}" for s in (0, 1)) + "},\n"
    body += "};\n"
    body += "extern const uint8_t g_constCharHairStyleTotal[10][2] = {%s};\n" % ",".join(
        "{%u,%u}" % (totals[(pr, 0)], totals[(pr, 1)]) for pr in range(1, 11))

    # Costumes.
    cb = ints(src.after(p, r"Costume sets: body sets ", r" \("))
    need(cb[0] == 1 and cb[2] == 1, "costume sets")
    nbody, nhat = cb[1], cb[3]
    value = ints(src.after(p, r"each set also has a 32-bit value \(", r" "))[0]
    body += "\nextern const ConstCostumeBody g_constCostumeBody[%u] = {\n" % nbody
    for st in range(1, nbody + 1):
        body += "    {%u,{%s}},\n" % (value, ",".join("{" + ",".join(
            "0x%X" % (0xC00000 + 0x100 * st + 0x10 * pr + sl) for sl in range(4)) + "}" for pr in range(11)))
    body += "};\nextern const ConstCostumeHat g_constCostumeHat[%u] = {\n" % nhat
    for st in range(1, nhat + 1):
        body += "    {%u,{%s}},\n" % (value, ",".join("0x%X" % (0xD00000 + 0x100 * st + 0x10 * pr) for pr in range(11)))
    body += "};\n"

    # Weekly rotations.
    wb = count(ints(src.after(p, r"`ConstCharDateWindowB` returns entry \(week mod 9\) of ", r";")), 9, "rotation B")
    wa = count(ints(src.after(p, r"`ConstCharDateWindowA` returns entry \(week mod 6\) of ", r"\.")), 6, "rotation A")
    wk = ints(src.after(p, r"minutes since 2001-01-01 UTC, - ", r"\.|,"))
    body += "\nextern const uint32_t g_constCharWeekA[6] = {%s};\n" % ",".join(map(str, wa))
    body += "extern const uint32_t g_constCharWeekB[9] = {%s};\n" % ",".join(map(str, wb))
    body += "extern const uint32_t g_constCharWeekOrigin = %u;\n" % wk[0]
    return body, by_prof, {"nbody": nbody, "nhat": nhat}


# ---- 17.138 colours ---------------------------------------------------------

def color_tables(src):
    p = "17.138"
    body = ""
    names = count(ints(src.after(p, r"Colour names \(text ids, colours 0\.\.13\): ")), 14, "colour names")
    mats = ints(src.after(p, r"`ITEM_MATERIALS` = ", r"\)"))[0]
    body += "extern const uint32_t g_constItemColorName[14] = {%s};\n" % ",".join(map(str, names))
    body += "extern const ConstColorEntry g_constItemColor[%u][14] = {\n" % mats
    for m in range(mats):
        es = [(128, 64, 0, 64, 128)]
        for c in range(1, 14):
            es.append((128 + (7 * m + 3 * c) % 21 - 10, 64 + 2 * (m % 5), ((c - 1) * 256 // 13 + m % 8) % 256,
                       40 + (5 * c + m) % 24, 120 + (3 * m + c) % 16))
        body += "    {" + ",".join("{%u,%u,%u,%u,%u}" % e for e in es) + "},\n"
    body += "};\n"
    fields = src.table(p, ["field", "bits", "width", "min", "max"])
    count(fields, 5, "dye fields")
    body += "// {lowest bit, width, min, max} of the five fields of a dye code\n"
    body += "extern const ConstDyeField g_constDyeField[5] = {\n"
    for f in fields:
        lo = ints(f["bits"])[0]
        body += "    {%u,%u,%s,%s},\n" % (lo, int(f["width"]), flt(float(f["min"])), flt(float(f["max"])))
    body += "};\n"
    slot = count(ints(src.after(p, r"\(`ConstItemColorGetSlotColor`, index 0\.\.7\): ")), 8, "slot colours")
    body += "extern const uint32_t g_constItemSlotColor[8] = {%s};\n" % ",".join(map(str, slot))
    hues = count(floats(src.after(p, r"Hue angles of colour ids 0\.\.15: ", r";")), 16, "guild hues")
    br = re.findall(r"\{(-?[\d.]+), (-?[\d.]+)\}", src.after(p, r"brightness ranges: "))
    count(br, 16, "guild brightness ranges")
    body += "\n// {scale, hue, saturation, luminance, low, high}\n"
    body += "extern const ConstGuildColor g_constGuildColor[16] = {\n"
    for i in range(16):
        sat = 0.0 if i in (0, 15) else 0.8
        body += "    {1.0f,%s,%s,1.0f,%s,%s},\n" % (flt(hues[i]), flt(sat), flt(float(br[i][0])), flt(float(br[i][1])))
    body += "};\n"
    teams = src.table(p, ["id", "ARGB", "light ARGB", "text id"])
    count(teams, 7, "team colours")
    body += "\nextern const ConstTeamColor g_constTeamColor[7] = {\n"
    for t in teams:
        argb = int(t["ARGB"], 16)
        r, g, b = (argb >> 16 & 255) / 255, (argb >> 8 & 255) / 255, (argb & 255) / 255
        h, l, s = colorsys.rgb_to_hls(r, g, b)
        hue = round((h * 2 * math.pi - 0.30) % (2 * math.pi), 2)
        sat = 0.59 if s > 0 else 0.0
        body += "    {0x%08Xu,0x%08Xu,%u,{0.0f,1.0f,%s,%s,1.0f}},\n" % (
            argb, int(t["light ARGB"], 16), int(t["text id"]), flt(hue), flt(sat))
    body += "};\n"
    fact = re.search(r"for example id 1: \{([^}]*)\}", src.parts[p]).group(1)
    need(abs(floats(fact)[2] - round((2 / 3 * 2 * math.pi - 0.30) % (2 * math.pi), 2)) < 1e-9, "team info rule")
    comps = count(ints(src.after(p, r"component types \(20 entries\): ", r";")), 20, "component types")
    dims_text = src.after(p, r"texture size per blit id: ", r";")
    dims = [(int(a), int(b)) for a, b in re.findall(r"(\d+) x (\d+)", dims_text)]
    m = re.search(r"then (\d+) x (\d+) for blit ids (\d+) to (\d+)", dims_text)
    dims = dims[:-1] + [(int(m.group(1)), int(m.group(2)))] * (int(m.group(4)) - int(m.group(3)) + 1)
    count(dims, 6, "blit dims")
    ft = src.after(p, r"pixel format per blit id \(image library numbering\): ", r";?$")
    fm = ints(re.sub(r"\(DXT\d\)", "", ft.split("then")[0]))
    tm = re.search(r"then (\d+) \(none\) three times", ft)
    fmts = count(fm + [int(tm.group(1))] * 3, 6, "blit formats")
    body += "\nextern const uint32_t g_constCompositeComponent[20] = {%s};\n" % ",".join(map(str, comps))
    body += "extern const ConstCompositeDims g_constCompositeDims[6] = {%s};\n" % ",".join(
        "{%u,%u}" % d for d in dims)
    body += "extern const uint32_t g_constCompositeFormat[6] = {%s};\n" % ",".join(map(str, fmts))
    blits = []
    firsts = []
    for pr in range(11):
        for sx in range(2):
            for bid in range(6):
                row = []
                for comp in range(8):
                    row.append(len(blits))
                    if pr and dims[bid][0]:
                        h = dims[bid][1] // 8
                        blits.append((0, comp * h, dims[bid][0], h))
                row.append(len(blits))
                firsts.append(row)
    body += "extern const ConstCompositeBlit g_constCompositeBlit[%u] = {\n" % len(blits)
    body += "\n".join("    " + ",".join("{%u,%u,%u,%u}" % b for b in blits[j:j + 8]) + ","
                      for j in range(0, len(blits), 8)) + "\n};\n"
    body += "// [profession][sex][blit id][component], then the end index\n"
    body += "extern const uint16_t g_constCompositeFirst[11][2][6][9] = {\n"
    for pr in range(11):
        body += "    {" + ",".join("{" + ",".join("{" + ",".join(map(str, firsts[(pr * 2 + sx) * 6 + b])) + "}"
                                                   for b in range(6)) + "}" for sx in range(2)) + "},\n"
    body += "};\n"
    return body


# ---- 17.139 text side ---------------------------------------------------------

FONT_RULE = """\
// Fonts: records in the order family slot, size step, font index (record =
// 24 slot + 8 step + index).  Slots 0, 1, 2, 3, 4 are the families 0 (Latin,
// Greek and Cyrillic, every language without a set of its own), 1 (Korean),
// 6 (Chinese traditional), 7 (Chinese simplified), 8 (Japanese).  Cell
// height at step 0 by font index: 14, 14, 12, 20, 17, 16, 24, 30; steps 1
// and 2 scale it by 1.25 and 1.5, rounded to nearest; Latin cells are 3/4 as
// wide (rounded up), the others square.  Pages: ranges 0-4 for every family
// (shared with slot 0 at the same step and index); Korean adds 5, 8, 9, 10,
// 12; Chinese traditional 5, 7, 10, 11, 12; simplified 5, 10, 12; Japanese 5,
// 6, 10, 12.  Page id 250000 + 1024 slot + 16 (8 step + index) + range.
"""
FONT_FAMILIES = [(0, 0, False), (1, [5, 8, 9, 10, 12], True), (6, [5, 7, 10, 11, 12], True),
                 (7, [5, 10, 12], True), (8, [5, 6, 10, 12], True)]
FONT_HEIGHTS = [14, 14, 12, 20, 17, 16, 24, 30]

KEY_RULE = """\
// Keys: each key action 128..297 has a name text and a display text; each
// key code 0..116 a display text.  Actions of one numbered family share the
// text of the family's first member (the seven skill-bar families all share
// that of 229); ids not given by the description are
//   code display text    100400 + code       (family: its first code)
//   action display text  100600 + action - 128
//   action name text     100800 + action - 128  (from action 138)
// and codes without a key (44-47, 58-64, 116) share text 80956.  The default
// map binds Escape (9), the cursor block and F-keys (20-43), the digits
// (48-57), the letters and the numeric pad (65-105) to action 128 + code;
// Print Screen (16) to the screenshot action 174; other codes keep their own
// code.  The movement and targeting actions whose own codes have no key
// (172, 173: codes 44, 45) or sit on keys left unbound (145-147: the grave
// accent, Backspace and Delete), and the actions whose own keys are left
// unbound (128: Alt; 136: the equals sign), go where a player looks for
// them: move forward (173) on W and Up, move backward (172) on S and Down,
// strafe left (145) on Q, strafe right (146) on E, turning (162, 163) on
// Left and Right as on F3 and F4, the nearest foe (147) on Tab, the
// inventory (139, whose own code 11 has no key) on I, the chat line (136)
// on Enter and interacting with the target (128) on Space; those keys' own
// actions (209, 211, 197, 215, 159, 156, 150, 201, 148, 149, 157, 158) keep
// no default key.
"""
KEY_PLAYER_BINDINGS = {87: 173, 31: 173, 83: 172, 28: 172, 81: 145, 69: 146, 22: 147, 73: 139, 29: 162, 30: 163,
                       20: 136, 21: 128}


def text_tables(src, ledger):
    p = "17.139"
    body = ""
    # String files.
    first = ints(src.after(p, r"language 0 begins with ", r", \.\.\."))
    nfiles = ints(src.after(p, r"Text files \(`s_fileId`, 18 records, one per text language, `LANGUAGES` = 18\): ",
                            r" archive"))[0]
    need(nfiles == 99 and first == [13230, 185424, 185425], "text file facts")

    def file_id(lang, k):
        return 13230 if lang == 0 and k == 0 else 185424 + 99 * lang + k - 1
    body += "extern const wchar_t* const g_constTextFile[18][99] = {\n"
    for lang in range(18):
        paths = [wpath(file_id(lang, k)) for k in range(nfiles)]
        body += "    {\n" + "\n".join("        " + ",".join(paths[j:j + 9]) + "," for j in range(0, nfiles, 9)) + \
            "\n    },\n"
    body += "};\n"
    need(all(file_id(0, k) == first[k] for k in range(3)), "text file rule")
    nstrings = ints(src.after(p, r"together with the string count "))[0]
    words = [0] * ((nstrings + 31) // 32)
    for sid in range(88 * 1024, 89 * 1024):
        words[sid // 32] |= 1 << (sid % 32)
        ledger.add(sid)
    body += "extern const uint32_t g_constSecureStrings[%u] = {\n%s\n};\n" % (len(words), rows_of(words, 24))

    # Glyph ranges and fonts.
    ranges = [(int(a), int(b)) for a, b in re.findall(r"\{(\d+), (\d+)\}",
                                                       src.after(p, r"Glyph ranges \(`ConstFontGetTable`, 13 pairs"))]
    count(ranges, 13, "glyph ranges")
    nfonts = ints(src.after(p, r"Font record \(`s_font`, ", r" records"))[0]
    need(nfonts == len(FONT_FAMILIES) * 3 * 8, "font count")
    body += "\n" + FONT_RULE
    body += "extern const ConstFontRange g_constFontRange[13] = {%s};\n" % ",".join("{%u,%u}" % r for r in ranges)
    body += "extern const ConstFontRecord g_constFont[%u] = {\n" % nfonts
    for i in range(nfonts):
        slot, step, index = i // 24, i // 8 % 3, i % 8
        fam, own, square = FONT_FAMILIES[slot]
        height = (FONT_HEIGHTS[index] * (4 + step) * 2 + 4) // 8
        width = height if square else (3 * height + 3) // 4
        pages = []
        for r in range(13):
            if r < 5:
                pid = 250000 + 16 * (8 * step + index) + r
            elif own and r in own:
                pid = 250000 + 1024 * slot + 16 * (8 * step + index) + r
            else:
                pid = 0
            pages.append(wpath(pid))
        body += "    {%u,%u,%u,0,%u,%u,{%s}},\n" % (fam, step, index, height, width, ",".join(pages))
    body += "};\n"

    # Text styles.
    styles = src.table(p, ["index", "font", "flags", "colour", "name"])
    count(styles, 15, "text styles")
    body += "\nextern const ConstTextStyleRecord g_constTextStyle[15] = {\n"
    for s in styles:
        c = ints(s["colour"])
        name = quoted(s["name"])
        body += "    {%s,%s,%s,%u,%u,%u,%s},\n" % (s["index"], s["font"], s["flags"], c[0], c[1], c[2],
                                                wstr(name or ""))
    body += "};\n"

    # Keys.
    key_first = ints(src.after(p, r"`CONST_KEY_FIRST` = ", r" "))[0]
    key_term = ints(src.after(p, r"`CONST_KEY_TERM` - 1 = ", r","))[0] + 1
    nkeys = ints(src.after(p, r"`CONST_KEY_TERM` - 1 = \d+, ", r" records"))[0]
    need(key_term - key_first == nkeys, "key count")
    ncodes = ints(src.after(p, r"second table of display text ids for codes 0\.\.", r"\."))[0] + 1
    early = src.after(p, r"Name text ids begin ", r", \.\.\.")
    names = []
    for m in re.finditer(r"(\d+)(?: \(keys? (\d+)(?:\.\.(\d+))?\))?", early):
        n = 1 if not m.group(2) else (int(m.group(3) or m.group(2)) - int(m.group(2)) + 1)
        names += [int(m.group(1))] * n
    no_key = ints(src.after(p, r"codes without a key share text ", r"\."))[0]
    alg = src.after(p, r"Key names \(`ConstKeyGetName`\): the key's name text with parameters by range: ")
    ranges_k = []
    for m in re.finditer(r"(\d+)\.\.(\d+) number key - (\d+)", alg):
        ranges_k.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), 0))
    m = re.search(r"((?:\d+\.\.\d+, )+\d+\.\.\d+): number \(key - first of the range \+ 1\) and a second number ([\d, ]+) for",
                  alg)
    seconds = ints(m.group(2))
    bars = re.findall(r"(\d+)\.\.(\d+)", m.group(1))
    count(bars, len(seconds), "skill-bar families")
    for (a, b), s in zip(bars, seconds):
        ranges_k.append((int(a), int(b), int(a) - 1, s))

    def family_first(key):
        for a, b, base, s in ranges_k:
            if a <= key <= b:
                return ranges_k[[r[3] for r in ranges_k].index(1)][0] if s else a
        return key
    info = []
    for key in range(key_first, key_term):
        disp = 100600 + family_first(key) - key_first
        name = names[key - key_first] if key - key_first < len(names) else 100800 + family_first(key) - key_first
        info.append((disp, name))
    code_ranges = [(32, 43, 31), (95, 104, 95), (107, 111, 106)]
    disp_alg = src.after(p, r"Display names \(`ConstKeyGetDisplayName`\): ")
    got = [(int(a), int(b), int(c)) for a, b, c in re.findall(r"(\d+)\.\.(\d+) (?:use their display text )?with number code - (\d+)",
                                                               disp_alg)]
    need(got == code_ranges, "display-name families %s" % got)

    def has_key(c):
        return not (44 <= c <= 47 or 58 <= c <= 64 or c == 116)
    disp_codes = []
    for c in range(ncodes):
        if not has_key(c):
            disp_codes.append(no_key)
            continue
        fam = [r for r in code_ranges if r[0] <= c <= r[1]]
        disp_codes.append(100400 + (fam[0][0] if fam else c))
    bound = lambda c: c == 9 or 20 <= c <= 43 or 48 <= c <= 57 or 65 <= c <= 105
    bindings = [key_first + c if bound(c) else c for c in range(ncodes)]
    bindings[16] = 174
    for code, action in KEY_PLAYER_BINDINGS.items():
        need(bound(code) and key_first <= action < key_term, "player binding %u" % code)
        bindings[code] = action
    body += "\n" + KEY_RULE
    body += "extern const ConstKeyInfo g_constKeyInfo[%u] = {\n" % nkeys
    body += "\n".join("    " + ",".join("{%u,%u}" % x for x in info[j:j + 8]) + "," for j in range(0, nkeys, 8))
    body += "\n};\n"
    body += "extern const uint32_t g_constKeyCodeDisplay[%u] = {\n%s\n};\n" % (ncodes, rows_of(disp_codes))
    body += "extern const uint32_t g_constKeyNoKeyText = %u;\n" % no_key
    body += "extern const uint32_t g_constKeyDefaultBindings[%u] = {\n%s\n};\n" % (ncodes, rows_of(bindings))
    body += "// {first, last, number base, second number}\n"
    body += "extern const ConstKeyRange g_constKeyRange[%u] = {%s};\n" % (
        len(ranges_k), ",".join("{%u,%u,%u,%u}" % r for r in ranges_k))
    body += "extern const ConstKeyRange g_constKeyCodeRange[%u] = {%s};\n" % (
        len(code_ranges), ",".join("{%u,%u,%u,0}" % r for r in code_ranges))

    # Months, weekdays, units.
    mm = src.after(p, r"Month names \(months 1\.\.12; 0 is \"none\", 100298\): ")
    short = ints(re.search(r"short (\d+)\.\.(\d+)", mm).group(0))
    long_ = ints(re.search(r"long (\d+)\.\.(\d+)", mm).group(0))
    wd = ints(src.after(p, r"Weekday names \(0\.\.6\): ", r"\.(?: |$)"))
    un = ints(src.after(p, r"6 years\): ", r"\.(?: |$)"))
    need(short[1] - short[0] == 11 and long_[1] - long_[0] == 11 and wd[1] - wd[0] == 6 and un[1] - un[0] == 6,
         "time name counts")
    body += "\nextern const uint32_t g_constMonthShort[13] = {100298,%s};\n" % ",".join(
        str(short[0] + i) for i in range(12))
    body += "extern const uint32_t g_constMonthLong[13] = {100298,%s};\n" % ",".join(str(long_[0] + i) for i in range(12))
    body += "extern const uint32_t g_constWeekday[7] = {%s};\n" % ",".join(str(wd[0] + i) for i in range(7))
    body += "extern const uint32_t g_constTimeUnit[7] = {%s};\n" % ",".join(str(un[0] + i) for i in range(7))
    for first, n in ((short[0], 12), (long_[0], 12), (wd[0], 7), (un[0], 7)):
        ledger.update(range(first, first + n))

    # Countries and states.
    cs = src.line(p, r"^Countries \(196\) and US states")
    ncountries = ints(re.search(r"Countries \((\d+)\)", cs).group(1))[0]
    nstates = ints(re.search(r"territories \((\d+)\)", cs).group(1))[0]
    c5 = re.findall(r'"([A-Z]{2})"', re.search(r"beginning ((?:\"[A-Z]{2}\",? ?)+)", cs).group(1))
    s5 = re.findall(r'"([A-Z]{2})"', cs.split("state codes beginning")[1])
    count(c5, 5, "given countries")
    count(s5, 5, "given states")
    ctext = ints(re.search(r"countries (\d+), (\d+), (\d+)", cs).group(0))
    stext = ints(re.search(r"states (\d+), (\d+)", cs).group(0))
    need(ctext == [203, 204, 205] and stext == [40400, 40401], "country text ids")
    with open(os.path.join(ISO_DIR, "iso_3166-1.json"), encoding="utf-8") as f:
        iso1 = json.load(f)["3166-1"]
    with open(os.path.join(ISO_DIR, "iso_3166-2.json"), encoding="utf-8") as f:
        iso2 = json.load(f)["3166-2"]
    known = {e["alpha_2"] for e in iso1}
    need(all(c in known for c in c5), "given countries in iso-codes")
    rest = [e["alpha_2"] for e in sorted(iso1, key=lambda e: e["name"]) if e["alpha_2"] not in c5]
    listed_first = [c for c in COUNTRY_LISTED_FIRST if c not in c5]
    need(all(c in known for c in listed_first), "listed-first countries in iso-codes")
    room = ncountries - 6 - len(listed_first)
    kept = set([c for c in rest if c not in listed_first][:room] + listed_first)
    countries = c5 + [c for c in rest if c in kept] + [OTHER_CODE]
    count(countries, ncountries, "countries")
    us = sorted((e for e in iso2 if e["code"].startswith("US-")), key=lambda e: e["name"])
    need(len(us) == 57, "iso-codes US subdivisions: %d" % len(us))
    us_codes = [e["code"][3:] for e in us]
    need(us_codes[:5] == s5, "given states lead the name order")
    postal = sorted([("Armed Forces Americas", "AA"), ("Armed Forces Europe", "AE"), ("Armed Forces Pacific", "AP"),
                     ("Marshall Islands", "MH"), ("Micronesia", "FM"), ("Palau", "PW")])
    states = us_codes + [c for _, c in postal if c not in us_codes][:nstates - 58] + [OTHER_CODE]
    count(states, nstates, "states")
    body += "\nextern const char g_constCountryCode[%u][3] = {\n" % ncountries
    body += "\n".join("    " + ",".join('"%s"' % c for c in countries[j:j + 16]) + ","
                      for j in range(0, ncountries, 16)) + "\n};\n"
    body += "extern const char g_constStateCode[%u][3] = {\n" % nstates
    body += "\n".join("    " + ",".join('"%s"' % c for c in states[j:j + 16]) + ","
                      for j in range(0, nstates, 16)) + "\n};\n"
    body += "extern const uint32_t g_constCountryTextFirst = %u;\nextern const uint32_t g_constStateTextFirst = %u;\n" % (
        ctext[0], stext[0])
    ledger.update(range(ctext[0], ctext[0] + ncountries))
    ledger.update(range(stext[0], stext[0] + nstates))
    return body


EMB_LANGUAGES = [  # variant, own name, ANSI code page
    (1, "한국어", "cp949"), (2, "Français", "cp1252"), (3, "Deutsch", "cp1252"), (4, "Italiano", "cp1252"),
    (5, "Español", "cp1252"), (6, "繁體中文", "cp950"), (7, "简体中文", "cp936"), (8, "日本語", "cp932"),
    (9, "Polski", "cp1250"), (10, "Русский", "cp1251")]
EMB_UNMARKED = (35, 38, 39)
EMB_ADDRESSES = {38: "https://www.halcyra.com", 39: "https://help.halcyra.com"}


def textemb_tables(src):
    p = "17.139"
    n = ints(src.after(p, r"Embedded texts \(`TEXTEMBS` = ", r"\)"))[0]
    rows = src.table(p, ["id", "English text"])
    count(rows, n, "embedded texts")
    english = []
    for i, r in enumerate(rows):
        need(int(r["id"]) == i, "embedded text order")
        t = quoted(r["English text"])
        if t is None:
            need(i in EMB_ADDRESSES, "embedded text %d" % i)
            t = EMB_ADDRESSES[i]
        else:
            # "\n" stands for a line feed; a lone backslash is itself.
            t = t.replace("\\n", "\n")
        english.append(t)
    body = "// Variants: 0 English (code page 1252), then the other ten languages in\n"
    body += "// their own ANSI code pages (see the rule at the top of the generator).\n"
    body += "extern const char* const g_constTextEmb[%u][11] = {\n" % n
    for i, t in enumerate(english):
        vs = [cstr(t.encode("cp1252"))]
        for v, own, cp in EMB_LANGUAGES:
            text = t if i in EMB_UNMARKED else "[%s] %s" % (own, t)
            vs.append(cstr(text.encode(cp)))
        body += "    {\n" + "".join("        %s,\n" % v for v in vs) + "    },\n"
    body += "};\n"
    return body


# ---- 17.140 items, store and others ---------------------------------------

# Upgrade types of the PvP lists' applicability table and the kind masks of
# their three upgrade lists (see the unlock rule in RULES).
UNLOCK_TYPES = (37, 38, 39, 40, 41, 0)
UNLOCK_KINDS = (0x10000, 0x100000, 0x4000000)


def item_tables(src, ledger):
    p = "17.140"
    t = {r["table"]: r for r in src.table(p, ["table", "entries", "record (in order)"])}
    body = ""

    def entries(name):
        need(name in t, "table %s" % name)
        return ints(t[name]["entries"])[0]
    npvp, nunlock = entries("PvP items"), entries("PvP unlocks")
    body += "static const uint32_t s_pvpCodes[%u] = {\n%s\n};\n" % (npvp, rows_of(
        [0x24B00000 | (i % 16) << 8 for i in range(npvp)], 8))
    body += "extern const ConstItemPvp g_constItemPvp[%u] = {\n" % npvp
    for i in range(npvp):
        ledger.add(70000 + i)
        body += "    {0x%X,%u,%u,0x%X,%u,%u,0x%X,1,s_pvpCodes+%u},\n" % (
            0x2000 + i, 70000 + i, i % 46, 0x70000 + i, i % 12, 0, 0x24E00000 | i % 14, i)
    body += "};\n"
    body += "static const uint32_t s_unlockValues[%u] = {\n%s\n};\n" % (nunlock, rows_of(list(range(nunlock))))
    body += "extern const ConstItemPvpUnlock g_constItemPvpUnlock[%u] = {\n" % nunlock
    for i in range(nunlock):
        ledger.add(71000 + i)
        body += "    {0x%X,%u,%u,%u,0x%X,0,%u,%u,1,s_unlockValues+%u},\n" % (
            0x3000 + i, 71000 + i, UNLOCK_TYPES[(i // 3) % 6], (i // 18) % 6, UNLOCK_KINDS[i % 3],
            (i // 4) % 11 if i % 4 == 0 else 11, i, i)
    body += "};\n"
    nattr = entries("item attribute texts")
    ledger.update(72000 + i for i in range(nattr))
    body += "extern const uint32_t g_constItemAttributeText[%u] = {\n%s\n};\n" % (nattr, rows_of(
        [72000 + i for i in range(nattr)]))
    nbooks = entries("item books")
    codes = []
    offs = []
    for i in range(nbooks):
        offs.append((len(codes), len(codes) + i % 5 + 1))
        codes += [0x28700000 | i << 8 | j for j in range(i % 5 + 1)]
    body += "static const uint32_t s_bookCodes[%u] = {\n%s\n};\n" % (len(codes), rows_of(codes, 8))
    body += "extern const ConstItemBook g_constItemBook[%u] = {\n" % nbooks
    ledger.update(73000 + i for i in range(nbooks))
    body += "".join("    {%u,0,0,%u,0,s_bookCodes+%u,s_bookCodes+%u},\n" % (i, 73000 + i, a, b)
                    for i, (a, b) in enumerate(offs)) + "};\n"
    ndesc = entries("item description texts")
    dfirst = ints(t["item description texts"]["record (in order)"])
    need(len(dfirst) == 4 and dfirst[0] == 32, "description texts")
    descs = dfirst[1:] + [74000 + i for i in range(3, ndesc)]
    ledger.update(descs)
    body += "extern const uint32_t g_constItemDescriptionText[%u] = {\n%s\n};\n" % (ndesc, rows_of(descs))
    nel = entries("item elements (materials)")
    ledger.update(75000 + i for i in range(nel))
    body += "extern const ConstItemElement g_constItemElement[%u] = {\n%s\n};\n" % (nel, "\n".join(
        "    {%u,%u,%u}," % (75000 + i, 1 + i % 2, 10 * i) for i in range(nel)))
    nform = entries("crafting formulas")
    ingr = []
    frows = []
    for i in range(nform):
        k = i % 4 + 1
        frows.append("    {%s,%u,0,%u,s_ingredients+%u}," % (flt(1 + (i % 10) / 10), 100 * (i % 50 + 1), k, len(ingr)))
        ingr += [(0x4000 + (i + j) % 512, j + 1) for j in range(k)]
    body += "static const ConstItemIngredient s_ingredients[%u] = {\n" % len(ingr)
    body += "\n".join("    " + ",".join("{0x%X,%u}" % x for x in ingr[j:j + 8]) + "," for j in range(0, len(ingr), 8))
    body += "\n};\n"
    body += "extern const ConstItemFormula g_constItemFormula[%u] = {\n%s\n};\n" % (nform, "\n".join(frows))
    st = t["starter items"]["entries"]
    dims = ints(re.sub(r"\(`[A-Z_]+`\)|1\.\.", "", st))
    need(dims == [5, 6, 11], "starter dims %s" % dims)
    nstart = (dims[0] + 1) * dims[1] * dims[2]   # index (chapter x 6 + type) x 11 + profession, chapters 1..5
    body += "// index (chapter x 6 + type) x 11 + profession; chapter 0 is never read\n"
    body += "extern const uint32_t g_constItemStarter[%u] = {\n%s\n};\n" % (nstart, rows_of(
        [0 if i < 66 else 0x5000 + i for i in range(nstart)], 12))
    body += "extern const uint32_t g_constItemStarter2[%u] = {\n%s\n};\n" % (nstart, rows_of(
        [0 if i < 66 else 0x5800 + i for i in range(nstart)], 12))
    nstore = entries("store items")
    body += "extern const ConstStoreItem g_constStore[%u] = {\n" % nstore
    # The store shows two categories; the first byte after the category is
    # the product's maximum units (the store's purchase limits read it).
    store_units = {19: 26, 58: 250, 59: 250, 60: 250, 61: 4, 87: 8, 88: 8, 89: 8}
    for i in range(nstore):
        ledger.update((76000 + 3 * i, 76001 + 3 * i, 76002 + 3 * i))
        body += "    {%u,%u,{%u,0,0},0,%u,%u,0,%u,0x%X,0,%u,0x%X},\n" % (
            i, 0 if i < 50 else 1, store_units.get(i, 1), 76000 + 3 * i, 76001 + 3 * i, 76002 + 3 * i,
            0x7C000 + i, 100 + 25 * i, 0x7D000 + i)
    body += "};\n"
    nprom = entries("account promotions")
    ledger.update(77000 + i for i in range(2 * nprom))
    body += "extern const ConstAccountPromotion g_constAccountPromotion[%u] = {\n%s\n};\n" % (nprom, "\n".join(
        "    {%u,0x%X,%u}," % (77000 + 2 * i, 0x7E000 + i, 77001 + 2 * i) for i in range(nprom)))
    nfeat = entries("account feature texts")
    feat = [100298] * nfeat
    ft = t["account feature texts"]["record (in order)"]
    for m in re.finditer(r"([\d ,and]+?): (\d+)(?=;|$)", ft.replace("by switch: ", "")):
        for f in ints(m.group(1)):
            feat[f] = int(m.group(2))
    need(feat[1] == 2073 and feat[36] == 78987 and "all others 100298" in ft, "account features")
    ledger.update(feat)
    body += "extern const uint32_t g_constAccountFeature[%u] = {\n%s\n};\n" % (nfeat, rows_of(feat))
    obs = count(ints(t["observer category names"]["record (in order)"]), entries("observer category names"),
                "observer names")
    body += "extern const uint32_t g_constObserveName[%u] = {%s};\n" % (len(obs), ",".join(map(str, obs)))
    ot = t["observer category texts"]["record (in order)"]
    m = re.match(r"1\.\.24: (\d+) \.\.\. (\d+), ([\d, ]+); 100\.\.102: ([\d, ]+); all others 100298", ot)
    need(m, "observer texts")
    texts = list(range(int(m.group(1)), int(m.group(2)) + 1)) + ints(m.group(3))
    count(texts, 24, "observer texts 1..24")
    hi = count(ints(m.group(4)), 3, "observer texts 100..102")
    ledger.update(obs + texts + hi)
    body += "extern const uint32_t g_constObserveText[25] = {100298,%s};\n" % ",".join(map(str, texts))
    body += "extern const uint32_t g_constObserveTextHigh[3] = {%s};\n" % ",".join(map(str, hi))
    tk = t["tournament ticket names"]["record (in order)"]
    m = re.match(r"(\d+), (\d+), then (\d+) to (\d+)$", tk)
    tickets = [int(m.group(1)), int(m.group(2))] + list(range(int(m.group(3)), int(m.group(4)) + 1))
    count(tickets, entries("tournament ticket names"), "ticket names")
    ledger.update(tickets)
    body += "extern const uint32_t g_constTicketName[%u] = {%s};\n" % (len(tickets), ",".join(map(str, tickets)))
    gs = ints(t["guild services"]["record (in order)"].split(":", 1)[1])
    count(gs, entries("guild services"), "guild services")
    body += "extern const uint32_t g_constGuildService[%u] = {%s};\n" % (len(gs), ",".join(map(str, gs)))
    nem = entries("guild emblems")
    e0 = ints(t["guild emblems"]["record (in order)"])
    need(e0[1:] == [64335, 64337], "emblem ids")
    ledger.update(64335 + 2 * i for i in range(nem))
    body += "extern const uint32_t g_constGuildEmblem[%u] = {\n%s\n};\n" % (nem, rows_of([64335 + 2 * i for i in range(nem)]))
    pt = t["tabard patterns"]
    npat = ints(pt["entries"])
    pairs = [(int(a), int(b)) for a, b in re.findall(r"(\d+)/(\d+)", pt["record (in order)"])]
    count(pairs, npat[0], "pattern pairs")
    vs = ints(re.search(r"variant file ids \(([^)]*)\)", pt["record (in order)"]).group(1))
    variants = vs[:3] + [vs[2] + 2 * (i - 2) for i in range(3, npat[1])]
    need(variants[:3] == [64405, 64407, 65794], "variants")
    body += "extern const ConstGuildPattern g_constGuildPattern[%u] = {%s};\n" % (npat[0], ",".join(
        "{%u,%u}" % x for x in pairs))
    ledger.update(variants)
    body += "extern const uint32_t g_constGuildPatternVariant[%u] = {\n%s\n};\n" % (npat[1], rows_of(variants))
    glows = [int(v, 16) for v in re.findall(r"0x[0-9A-F]+", t["glows"]["record (in order)"].split(": ", 1)[1])]
    count(glows, entries("glows"), "glows")
    body += "extern const ConstGlow g_constGlow[%u] = {%s};\n" % (len(glows), ",".join(
        "{%u,0x%X}" % (i, g) for i, g in enumerate(glows)))
    nb = entries("NPC exclamations")
    body += "extern const ConstNpcBang g_constNpcBang[%u] = {%s};\n" % (nb, ",".join(
        "{%u,{0x%X,0x%X,0x%X}}" % (i, 0x7F000 + 3 * i, 0x7F001 + 3 * i, 0x7F002 + 3 * i) for i in range(nb)))
    neff = entries("effects")
    body += "extern const ConstEffect g_constEffect[%u] = {\n" % neff
    body += "\n".join("    " + ",".join("{%u,0x%X,0,0x64000000}" % (i, 0x80000 + i) for i in range(j, min(j + 6, neff))) + ","
                      for j in range(0, neff, 6)) + "\n};\n"
    na = entries("auras")
    body += "extern const ConstAura g_constAura[%u] = {\n%s\n};\n" % (na, "\n".join(
        "    " + ",".join("{%u,0x%X,1}" % (i, 0x88000 + i) for i in range(j, min(j + 8, na))) + "," for j in range(0, na, 8)))
    ns = entries("streak classes")
    body += "extern const ConstStreak g_constStreak[%u] = {%s};\n" % (ns, ",".join(
        ("{0,%s,0x%X,0}" if i == 0 else "{128,%s,0x%X,0xC0000000}") % (flt(0.5 + i / 4), 0x89000 + i)
        for i in range(ns)))
    nfe = entries("feats")
    body += "extern const ConstFeat g_constFeat[%u] = {%s};\n" % (nfe, ",".join(
        "{%u,%u,%u,%u}" % (i, i, 78000 + i, (10, 50, 100)[i % 3]) for i in range(nfe)))
    ledger.update(78000 + i for i in range(nfe))
    nsnd = 64
    body += "extern const ConstSoundEffect g_constSoundEffect[%u] = {\n%s\n};\n" % (nsnd, "\n".join(
        "    " + ",".join("{%u,0x%X}" % (0 if i == 22 else 4, 0x736E6400 + i) for i in range(j, j + 8)) + "," for j in range(0, nsnd, 8)))
    man = ints(t["manifests"]["record (in order)"])
    sizes = [man[1], man[3], man[5]]
    need(man[0::2] == [0, 1, 2], "manifest types")
    for mi, n in enumerate(sizes):
        body += "static const uint32_t s_manifest%u[%u] = {\n%s\n};\n" % (mi, n, rows_of(
            [0x2000 + 3 * i + mi for i in range(n)], 16))
    body += "extern const ConstManifestList g_constManifest[3] = {%s};\n" % ",".join(
        "{%u,s_manifest%u}" % (n, i) for i, n in enumerate(sizes))
    nl = entries("manifest lookup")
    body += "extern const ConstManifestRecord g_constManifestLookup[%u] = {\n%s\n};\n" % (nl, "\n".join(
        "    " + ",".join("{%u,{0x%X,%u,0,0}}" % (100 + 7 * (i // 3), 0x8A000 + i, i) for i in range(j, min(j + 6, nl))) + ","
        for j in range(0, nl, 6)))
    neu = entries("agreement texts")
    body += "extern const ConstEula g_constEula[%u] = {\n" % neu
    for ter in range(neu):
        body += "    {%u,1,{%s}},\n" % (ter, ",".join(wpath(0x8B000 + 11 * ter + v) for v in range(11)))
    body += "};\n"
    default = ints(src.after(p, r"`ConstManifestGetDefault` \| - \| "))[0]
    body += "extern const uint32_t g_constManifestDefault = %u;\n" % default
    return body


# ---- rows for the item and party clients -------------------------------------

def item_type_rows(src):
    rows = src.table("17.101", ["type", "slot", "name text", "mask"])
    n = ints(src.after("17.101", r"Item-type table \(`ITEM_TYPES` = ", r" rows"))[0]
    listed = [int(r["type"]) for r in rows]
    defaults = ints(src.after("17.101", r"Rows not listed keep the defaults \(types ", r"\)"))
    need(sorted(listed + defaults) == sorted(set(range(n)) - {33}) + [33] or
         len(set(listed) | set(defaults)) == n, "item types: %d listed, %d default" % (len(listed), len(defaults)))
    out = "// Item-type rows {type, {equipment slot, name text, mask}}.\n// %s\n" % MARK
    for r in rows:
        out += "{%s, {%s, %s, 0x%X}},\n" % (r["type"], r["slot"], r["name text"], int(r["mask"], 0))
    return out


def party_texts(src):
    line = src.line("17.123", r"`s_partyResultText`")
    res = count(ints(line.split("The table, in code order: ")[1].split(". A second table")[0]), 80, "party results")
    note = count(ints(re.search(r"`s_partyNoticeText`: ([\d, ]+)\)", line).group(1)), 8, "party notices")
    for c in ints(re.search(r"stands at codes ([\d, and]+),", line).group(1)):
        need(res[c] == 100298, "party result %d" % c)
    out = "// Party result texts (codes 0-79) and notice texts (8).\n// %s\n" % MARK
    out += "#define PARTY_RESULT_TEXTS \\\n" + " \\\n".join(
        "    " + ",".join(map(str, res[j:j + 10])) + "," for j in range(0, 80, 10)) + "\n"
    out += "#define PARTY_NOTICE_TEXTS %s\n" % ",".join(map(str, note))
    return out


# ---- main ---------------------------------------------------------------------

def generate(text, pieces):
    src = Source(text)
    outputs = {}
    # The text ids the other rules give: the skills' and missions' texts
    # take none of them.
    ledger = set()
    char_body, by_prof, _ = char_tables(src, ledger)
    text_body = text_tables(src, ledger)
    item_body = item_tables(src, ledger)
    texts = free_text_ids(pieces, ledger, 3 * 3433 + 2 * 877)
    skill_body = skill_tables(src, by_prof, texts[:3 * 3433])
    prof = [0 if i < 11 else i % 11 for i in range(3433)]
    elite = [prof[i] != 0 and (i // 11) % 8 == 0 for i in range(3433)]
    mission_body, _ = mission_tables(src, texts[3 * 3433:])
    deck_body = sealed_deck_body(src, prof, elite)
    inc = ["qv/const/constdata.h"]
    outputs["qv/const/constskilldata.cpp"] = source_file("Skill records and energy steps.", inc, skill_body)
    outputs["qv/const/constmissiondata.cpp"] = source_file(
        "Missions, chapters, worlds, world-map tiles and sealed decks.", inc, mission_body + "\n" + deck_body)
    outputs["qv/const/constchardata.cpp"] = source_file(
        "Professions, character texts, attributes, titles, heroes, hair and skin colours, appearance, costumes.",
        inc, char_body)
    outputs["qv/const/constcolordata.cpp"] = source_file(
        "Item colours, dye fields, guild and team colours, composite textures.", inc, color_tables(src))
    outputs["qv/const/consttextdata.cpp"] = source_file(
        "String files, secure strings, fonts, text styles, keys, time names, countries and states.", inc,
        text_body)
    outputs["qv/const/consttextembdata.cpp"] = source_file("Embedded texts in eleven variants.", inc,
                                                            textemb_tables(src))
    outputs["qv/const/constitemdata.cpp"] = source_file("Item, store, account and other tables.", inc,
                                                         item_body)
    outputs["net/const/itemtyperows.inc"] = item_type_rows(src)
    outputs["qv/party/cli/partyclitext.inc"] = party_texts(src)
    return outputs


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--source", default=DEFAULT_SOURCE)
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    if not os.path.exists(args.source):
        if args.check:
            print("gen_consttables: %s is absent; table check skipped" % args.source)
            return 0
        print("gen_consttables: %s not found" % args.source, file=sys.stderr)
        return 2
    with open(args.source, encoding="utf-8") as f:
        text = f.read()
    # Every piece of the description beside the source (the overview and
    # the other pieces), which the free text ids keep clear of.
    pieces = ""
    folder = os.path.dirname(os.path.abspath(args.source))
    names = sorted(n for n in os.listdir(folder) if n.endswith(".md"))
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            pieces += f.read() + "\n"
    try:
        need(len(names) > 1, "%s holds no other piece of the description" % folder)
        outputs = generate(text, pieces)
        # The output depends on nothing but its inputs: a second run writes
        # the same bytes.
        if args.check and generate(text, pieces) != outputs:
            raise GenError("two runs wrote different sources")
    except GenError as e:
        print("gen_consttables: %s" % e, file=sys.stderr)
        return 1
    differ = []
    for rel, content in sorted(outputs.items()):
        path = os.path.join(ROOT, rel)
        data = content.encode("utf-8")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        differ.append(rel)
            except OSError:
                differ.append(rel)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if args.check:
        if differ:
            print("gen_consttables: out of date: %s" % ", ".join(differ), file=sys.stderr)
            return 1
        print("gen_consttables: %d table sources match the description" % len(outputs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
