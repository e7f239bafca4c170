#!/usr/bin/env python3
"""Assembles pixel shaders of version ps_1_1 and vertex shaders of version
vs_1_1 into Direct3D 9 shader tokens and writes them as C++ arrays.

Input: a text file of shaders, each opened by a line "shader NAME" (a
pixel shader) or "vshader NAME" (a vertex shader) and followed by one
instruction per line ('#' or ';' starts a comment).  The
optional line "noend" leaves the end token off the shader's stream.  A
line starting with '+' is co-issued with the previous instruction.

    shader s_example
    tex t0
    tex t1
    add_sat r0.a, t1_bias.a, t1_bias.a
    + mul r1.rgb, t1, v0

Output: a C++ source with one `extern const uint32_t NAME[]` and
`extern const unsigned NAME_TOKENS` per shader (a declaration header is
written beside it when --header is given).

Run from the source root:
    python3 tools/psasm.py engine/model/mdlshaders.psh engine/model/mdlshaders.cpp
    python3 tools/psasm.py engine/services/postproc/postprocshaders.psh \
        engine/services/postproc/postprocshaders.cpp --header engine/services/postproc/postprocshaders.h
    python3 tools/psasm.py engine/map/terrain/terrainshaders.psh \
        engine/map/terrain/terrainshaders.cpp --header engine/map/terrain/terrainshaders.h

Token format (32-bit little-endian words, as the Direct3D 9 driver
interface defines the shader byte code):

- Version token: 0xFFFF0000 | major << 8 | minor (ps_1_1: 0xFFFF0101).
- Instruction token: bits 0-15 the opcode; bit 30 marks an instruction
  co-issued with the one before it.  Shaders below version 2.0 carry no
  instruction length, so the bits 24-27 stay 0.
- Destination parameter: bits 0-10 the register number; bits 16-19 the
  write mask (x 1, y 2, z 4, w 8; rgb is 7, a is 8); bits 20-23 the result
  modifier (saturate 1); bits 24-27 the shift scale (x2 1, x4 2, d2 15);
  bits 28-30 the register type; bit 31 always set.
- Source parameter: bits 0-10 the register number; bits 16-23 the swizzle,
  two bits per output component (x 0, y 1, z 2, w 3; identity 0xE4, a
  replicated 0xFF); bits 24-27 the source modifier (none 0, negate 1,
  bias 2, bias-negate 3, sign 4, sign-negate 5, complement 6, x2 7,
  x2-negate 8); bits 28-30 the register type; bit 31 always set.
- Register types: temporary r 0, input (colour) v 1, constant c 2,
  texture t 3; in vertex shaders also the address register a 3, the
  position output oPos 4 (the fog output oFog is register 1 of that
  type), colour outputs oD 5 and texture-coordinate outputs oT 6.
- Vertex shaders (version token 0xFFFE0101) declare their inputs with
  "dcl_position v0" and the like: the instruction token 31, a usage token
  (bit 31, usage in bits 0-4, usage index in bits 16-19) and the register.
  Their write masks are any ordered subset of xyzw and their swizzles any
  one to four components (the last repeated), with negation as the only
  source modifier.
- "def" is followed by its destination and four IEEE single floats.
- The texture-matrix instructions "texm3x3pad tN, tM", "texm3x3tex tN, tM"
  and "texm3x3vspec tN, tM" (opcodes 73, 74 and 77) take a texture
  register as destination (all four components written, no modifier) and
  an earlier texture register as source, plain or with _bx2.  They come as
  one group: two pads on consecutive registers, then the tex or vspec on
  the next one, all three reading the same source.  Each row's texture
  coordinates are dotted with the source; vspec reflects the eye vector
  held in the w coordinates of the three rows about the resulting normal
  and samples its register's cube with it, tex samples with the normal
  itself.
- "texbem tN, tM" (opcode 67): samples tN at its coordinates offset by
  tM's two signed components through stage N's bump matrix.
- "fogstep DEST" in a vertex shader: the renderer's fog step, the token
  0x0000F000, the word 2 and the destination; the back end replaces it
  before Direct3D sees the program.
- End token: 0x0000FFFF.
"""

import argparse
import os
import re
import struct
import sys

OPCODES = {
    'nop': 0, 'mov': 1, 'add': 2, 'sub': 3, 'mad': 4, 'mul': 5, 'dp3': 8, 'dp4': 9,
    'lrp': 18, 'cnd': 80, 'cmp': 88, 'tex': 66, 'def': 81,
    'texm3x3pad': 73, 'texm3x3tex': 74, 'texm3x3vspec': 77, 'texbem': 67,
}
TEXM3X3 = ('texm3x3pad', 'texm3x3tex', 'texm3x3vspec')
# Operand counts after the destination.
SOURCES = {'nop': 0, 'mov': 1, 'add': 2, 'sub': 2, 'mad': 3, 'mul': 2, 'dp3': 2, 'dp4': 2,
           'lrp': 3, 'cnd': 3, 'cmp': 3, 'tex': 0,
           'texm3x3pad': 1, 'texm3x3tex': 1, 'texm3x3vspec': 1, 'texbem': 1}
REGTYPES = {'r': 0, 'v': 1, 'c': 2, 't': 3}
# Register counts of ps_1_1.
REGLIMITS = {'r': 2, 'v': 2, 'c': 8, 't': 4}

# vs_1_1: its instructions, operand counts and registers.
VS_OPCODES = {
    'nop': 0, 'mov': 1, 'add': 2, 'sub': 3, 'mad': 4, 'mul': 5, 'rcp': 6, 'rsq': 7, 'dp3': 8,
    'dp4': 9, 'min': 10, 'max': 11, 'slt': 12, 'sge': 13, 'frc': 19, 'def': 81,
}
VS_SOURCES = {'nop': 0, 'mov': 1, 'add': 2, 'sub': 2, 'mad': 3, 'mul': 2, 'rcp': 1, 'rsq': 1,
              'dp3': 2, 'dp4': 2, 'min': 2, 'max': 2, 'slt': 2, 'sge': 2, 'frc': 1}
VS_REGTYPES = {'r': 0, 'v': 1, 'c': 2, 'a': 3, 'oPos': 4, 'oD': 5, 'oT': 6}
VS_REGLIMITS = {'r': 12, 'v': 16, 'c': 96, 'a': 1, 'oPos': 1, 'oD': 2, 'oT': 8}
VS_USAGES = {'position': 0, 'blendweight': 1, 'blendindices': 2, 'normal': 3, 'texcoord': 5,
             'tangent': 6, 'binormal': 7, 'color': 10}
VERSION_VS_1_1 = 0xFFFE0101
MASKS = {'': 0xF, 'rgba': 0xF, 'xyzw': 0xF, 'rgb': 0x7, 'xyz': 0x7, 'a': 0x8, 'w': 0x8}
COMPONENTS = {'x': 0, 'r': 0, 'y': 1, 'g': 1, 'z': 2, 'b': 2, 'w': 3, 'a': 3}
SHIFTS = {'': 0, 'x2': 1, 'x4': 2, 'd2': 15}
SRCMODS = {'': 0, 'bias': 2, 'bx2': 4, 'x2': 7}

VERSION_PS_1_1 = 0xFFFF0101
END_TOKEN = 0x0000FFFF
FOG_STEP_TOKEN = 0x0000F000
COISSUE = 0x40000000


class AsmError(Exception):
    pass


def register(text):
    m = re.fullmatch(r'([rvct])(\d+)', text)
    if not m:
        raise AsmError('bad register "%s"' % text)
    kind, number = m.group(1), int(m.group(2))
    if number >= REGLIMITS[kind]:
        raise AsmError('register "%s" out of range' % text)
    return kind, number


def destination(text, saturate, shift):
    name, _, mask = text.partition('.')
    if mask not in MASKS:
        raise AsmError('bad write mask "%s"' % text)
    kind, number = register(name)
    return (0x80000000 | REGTYPES[kind] << 28 | SHIFTS[shift] << 24 | (1 if saturate else 0) << 20
            | MASKS[mask] << 16 | number)


def source(text):
    negate = text.startswith('-')
    if negate:
        text = text[1:].strip()
    complement = text.startswith('1-')
    if complement:
        text = text[2:].strip()
    name, _, swizzle = text.partition('.')
    name, _, modifier = name.partition('_')
    if modifier not in SRCMODS:
        raise AsmError('bad source modifier "%s"' % text)
    mod = SRCMODS[modifier]
    if complement:
        if mod or negate:
            raise AsmError('complement with another modifier "%s"' % text)
        mod = 6
    elif negate:
        mod = {0: 1, 2: 3, 4: 5, 7: 8}[mod]
    if swizzle in ('', 'rgba', 'xyzw'):
        swz = 0xE4
    elif len(swizzle) == 1 and swizzle in COMPONENTS:
        c = COMPONENTS[swizzle]
        swz = c | c << 2 | c << 4 | c << 6
    else:
        raise AsmError('bad swizzle "%s"' % text)
    kind, number = register(name)
    return 0x80000000 | REGTYPES[kind] << 28 | mod << 24 | swz << 16 | number


def texm3x3(base, operands, coissue, saturate, shift, state):
    """Tokens of a texture-matrix instruction; state tracks the group."""
    if coissue or saturate or shift:
        raise AsmError('"%s" takes no co-issue or result modifier' % base)
    if len(operands) != 2:
        raise AsmError('"%s" takes 2 operands' % base)
    dest, src = operands
    kind, number = register(dest)
    if kind != 't' or '.' in dest:
        raise AsmError('"%s" writes a whole texture register' % base)
    name, _, modifier = src.partition('_')
    skind, snumber = register(name)
    if skind != 't' or modifier not in ('', 'bx2'):
        raise AsmError('"%s" reads a texture register, plain or _bx2' % base)
    if snumber >= number:
        raise AsmError('"%s" reads a later texture register' % base)
    pads = state.get('pads', [])
    if pads and (number != pads[-1][0] + 1 or src != pads[-1][1]):
        raise AsmError('"%s" does not follow its group\'s pads' % base)
    if base == 'texm3x3pad':
        if len(pads) == 2:
            raise AsmError('a third texm3x3pad')
        state['pads'] = pads + [(number, src)]
    else:
        if len(pads) != 2:
            raise AsmError('"%s" without two texm3x3pad before it' % base)
        state['pads'] = []
    return [OPCODES[base], destination(dest, False, ''), source(src)]


def instruction(line, state=None):
    if state is None:
        state = {}
    coissue = line.startswith('+')
    if coissue:
        line = line[1:].strip()
    op, _, rest = line.partition(' ')
    operands = [o.strip() for o in rest.split(',')] if rest.strip() else []
    base, *suffixes = op.split('_')
    saturate = 'sat' in suffixes
    shifts = [s for s in suffixes if s != 'sat']
    if base not in OPCODES or len(shifts) > 1 or (shifts and shifts[0] not in SHIFTS):
        raise AsmError('unknown instruction "%s"' % op)
    shift = shifts[0] if shifts else ''
    if base in TEXM3X3:
        return texm3x3(base, operands, coissue, saturate, shift, state)
    if state.get('pads'):
        raise AsmError('"%s" inside a texm3x3 group' % base)
    if base == 'texbem':
        if coissue or saturate or shift or len(operands) != 2:
            raise AsmError('"texbem" takes a texture register and an earlier one')
        kind, number = register(operands[0])
        skind, snumber = register(operands[1])
        if kind != 't' or skind != 't' or '.' in operands[0] or '.' in operands[1] or snumber >= number:
            raise AsmError('"texbem" takes a texture register and an earlier one')
        return [OPCODES[base], destination(operands[0], False, ''), source(operands[1])]
    tokens = [OPCODES[base] | (COISSUE if coissue else 0)]
    if base == 'def':
        if len(operands) != 5:
            raise AsmError('def takes a register and four values')
        tokens.append(destination(operands[0], False, ''))
        tokens += [struct.unpack('<I', struct.pack('<f', float(v)))[0] for v in operands[1:]]
        return tokens
    if len(operands) != 1 + SOURCES[base]:
        raise AsmError('"%s" takes %d operands' % (base, 1 + SOURCES[base]))
    tokens.append(destination(operands[0], saturate, shift))
    tokens += [source(o) for o in operands[1:]]
    return tokens


def vs_register(text):
    if text == 'oFog':
        return 'oPos', 1           # the fog output shares oPos's register type
    m = re.fullmatch(r'(oPos|oD|oT|[rvca])(\d*)', text)
    if not m or (m.group(1) != 'oPos' and not m.group(2)):
        raise AsmError('bad register "%s"' % text)
    kind, number = m.group(1), int(m.group(2) or 0)
    if number >= VS_REGLIMITS[kind]:
        raise AsmError('register "%s" out of range' % text)
    return kind, number


def vs_destination(text):
    name, _, mask = text.partition('.')
    bits = 0
    last = -1
    for ch in mask or 'xyzw':
        c = 'xyzw'.find(ch)
        if c <= last:
            raise AsmError('bad write mask "%s"' % text)
        bits |= 1 << c
        last = c
    kind, number = vs_register(name)
    return 0x80000000 | VS_REGTYPES[kind] << 28 | bits << 16 | number


def vs_source(text):
    negate = text.startswith('-')
    if negate:
        text = text[1:].strip()
    name, _, swizzle = text.partition('.')
    comps = [COMPONENTS.get(ch) for ch in (swizzle or 'xyzw')]
    if not 1 <= len(comps) <= 4 or None in comps or any(ch in 'rgba' for ch in swizzle):
        raise AsmError('bad swizzle "%s"' % text)
    comps += [comps[-1]] * (4 - len(comps))
    swz = comps[0] | comps[1] << 2 | comps[2] << 4 | comps[3] << 6
    kind, number = vs_register(name)
    if kind.startswith('o'):
        raise AsmError('an output read "%s"' % text)
    return 0x80000000 | VS_REGTYPES[kind] << 28 | (1 if negate else 0) << 24 | swz << 16 | number


def vs_instruction(line):
    op, _, rest = line.partition(' ')
    operands = [o.strip() for o in rest.split(',')] if rest.strip() else []
    if op.startswith('dcl_'):
        usage = re.fullmatch(r'dcl_([a-z]+)(\d*)', op)
        if not usage or usage.group(1) not in VS_USAGES or len(operands) != 1:
            raise AsmError('bad declaration "%s"' % line)
        kind, number = vs_register(operands[0])
        if kind != 'v':
            raise AsmError('a declaration of no input register "%s"' % line)
        return [31, 0x80000000 | int(usage.group(2) or 0) << 16 | VS_USAGES[usage.group(1)],
                0x80000000 | VS_REGTYPES['v'] << 28 | 0xF << 16 | number]
    if op == 'fogstep':
        # The renderer's fog step: replaced by the back end with the
        # vertex's fog factor (1 = no fog) written to the destination.
        if len(operands) != 1:
            raise AsmError('fogstep takes a destination')
        return [FOG_STEP_TOKEN, 2, vs_destination(operands[0])]
    if op not in VS_OPCODES:
        raise AsmError('unknown instruction "%s"' % op)
    if op == 'def':
        if len(operands) != 5:
            raise AsmError('def takes a register and four values')
        return ([81, vs_destination(operands[0])]
                + [struct.unpack('<I', struct.pack('<f', float(v)))[0] for v in operands[1:]])
    if len(operands) != 1 + VS_SOURCES[op]:
        raise AsmError('"%s" takes %d operands' % (op, 1 + VS_SOURCES[op]))
    return [VS_OPCODES[op], vs_destination(operands[0])] + [vs_source(o) for o in operands[1:]]


def assemble(lines):
    """Shaders of the text in order: [(name, tokens)]."""
    shaders = []
    current = None
    for number, raw in enumerate(lines, 1):
        line = re.split(r'[#;]', raw, 1)[0].strip()
        if not line:
            continue
        try:
            if line.startswith('shader '):
                current = {'name': line.split()[1], 'tokens': [VERSION_PS_1_1], 'end': True, 'vs': False,
                           'state': {}}
                shaders.append(current)
            elif line.startswith('vshader '):
                current = {'name': line.split()[1], 'tokens': [VERSION_VS_1_1], 'end': True, 'vs': True}
                shaders.append(current)
            elif current is None:
                raise AsmError('instruction before the first "shader" line')
            elif line == 'noend':
                current['end'] = False
            elif current['vs']:
                current['tokens'] += vs_instruction(line)
            else:
                current['tokens'] += instruction(line, current['state'])
        except AsmError as e:
            raise AsmError('line %d: %s' % (number, e))
    for s in shaders:
        if not s['vs'] and s['state'].get('pads'):
            raise AsmError('shader %s ends inside a texm3x3 group' % s['name'])
    return [(s['name'], s['tokens'] + ([END_TOKEN] if s['end'] else [])) for s in shaders]


def write_cpp(shaders, source_name, header):
    out = ['// Generated by tools/psasm.py from %s; do not edit.' % source_name]
    out.append('#include "%s"' % header if header else '#include <stdint.h>')
    out.append('')
    for name, tokens in shaders:
        out.append('extern const uint32_t %s[] = {' % name)
        for i in range(0, len(tokens), 6):
            out.append('    ' + ' '.join('0x%08X,' % t for t in tokens[i:i + 6]))
        out.append('};')
        out.append('extern const unsigned %s_TOKENS = %d;' % (name, len(tokens)))
        out.append('')
    return '\n'.join(out)


def write_header(shaders, source_name):
    out = ['// Generated by tools/psasm.py from %s; do not edit.' % source_name,
           '#pragma once', '#include <stdint.h>', '']
    for name, tokens in shaders:
        out.append('extern const uint32_t %s[%d];' % (name, len(tokens)))
        out.append('extern const unsigned %s_TOKENS;' % name)
    return '\n'.join(out) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('input')
    parser.add_argument('output')
    parser.add_argument('--header', help='also write this declaration header')
    args = parser.parse_args()
    with open(args.input) as f:
        try:
            shaders = assemble(f.readlines())
        except AsmError as e:
            sys.exit('%s: %s' % (args.input, e))
    source_name = os.path.basename(args.input)
    header_include = None
    if args.header:
        header_include = args.header.replace(os.sep, '/')
        with open(args.header, 'w') as f:
            f.write(write_header(shaders, source_name))
    with open(args.output, 'w') as f:
        f.write(write_cpp(shaders, source_name, header_include) + '\n')


if __name__ == '__main__':
    main()
