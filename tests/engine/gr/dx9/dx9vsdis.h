// A small vs_1_1 disassembler for the shader tests, written from the token
// format (not from the generator): one line per instruction, such as
// "mad r1, r0.x, c7, r1" or "dcl_normal v2"; literals appear as their
// registers, with the values in "def" lines.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

// Turns a token array back into text without any outside table: DisVs walks the array and hands
// operand tokens to DisRegister, which decodes type, number and modifiers from the bits alone. Its
// dest flag matters because bits 16 and up hold a write mask in a destination but a swizzle and
// sign in a source. Tests then search the resulting lines with DisHasRun, which compares whole
// strings, so any change to spacing or suffixes here changes what they must expect. DisJoin makes
// one printable text of the lines.
inline std::string DisRegister(uint32_t p, bool dest) {
    unsigned type = (p >> 28) & 7, reg = p & 0x7FF;
    char buf[32];
    switch (type) {
    case 0: snprintf(buf, sizeof(buf), "r%u", reg); break;
    case 1: snprintf(buf, sizeof(buf), "v%u", reg); break;
    case 2:
        if (p & 0x2000)
            snprintf(buf, sizeof(buf), "c[a0.x+%u]", reg);
        else
            snprintf(buf, sizeof(buf), "c%u", reg);
        break;
    case 3: snprintf(buf, sizeof(buf), "a%u", reg); break;
    case 4: snprintf(buf, sizeof(buf), "%s", reg == 0 ? "oPos" : reg == 1 ? "oFog" : "oPts"); break;
    case 5: snprintf(buf, sizeof(buf), "oD%u", reg); break;
    case 6: snprintf(buf, sizeof(buf), "oT%u", reg); break;
    default: snprintf(buf, sizeof(buf), "?%u", reg); break;
    }
    std::string s = buf;
    static const char xyzw[] = "xyzw";
    if (dest) {
        unsigned mask = (p >> 16) & 0xF;
        if (mask != 0xF) {
            s += '.';
            for (unsigned i = 0; i < 4; ++i)
                if (mask & (1u << i))
                    s += xyzw[i];
        }
    } else {
        unsigned sw = (p >> 16) & 0xFF;
        // 0xE4 is binary 11 10 01 00, which selects x, y, z, w in order, so it prints no suffix.
        // 0x55 selects y four times and shortens to ".y".
        if (sw != 0xE4) {
            s += '.';
            unsigned c[4] = {sw & 3, (sw >> 2) & 3, (sw >> 4) & 3, (sw >> 6) & 3};
            if (c[0] == c[1] && c[1] == c[2] && c[2] == c[3])
                s += xyzw[c[0]];
            else
                for (unsigned i = 0; i < 4; ++i)
                    s += xyzw[c[i]];
        }
        if (p & 0x01000000)
            s = "-" + s;
    }
    return s;
}

inline std::vector<std::string> DisVs(const uint32_t* t, unsigned count) {
    static const char* names[] = {"nop", "mov", "add", "sub", "mad", "mul", "rcp", "rsq", "dp3", "dp4", "min",
                                  "max", "slt", "sge", "exp", "log", "lit", "dst", "lrp", "frc", "m4x4", "m4x3",
                                  "m3x4", "m3x3", "m3x2"};
    static const char* usages[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord",
                                   "tangent", "binormal", "tessfactor", "positiont", "color"};
    std::vector<std::string> out;
    // Token 0 is the version, so decoding starts at 1.
    for (unsigned i = 1; i < count;) {
        uint32_t op = t[i];
        char buf[96];
        if (op == 0xFFFF) {
            out.push_back("end");
            break;
        }
        // A dcl's usage token has its top bit set like a register, so the general loop below would
        // print it as an operand. Usage 5 with index 1 gives "dcl_texcoord1"; index 0 is left out.
        if (op == 31) {
            unsigned usage = t[i + 1] & 0x1F, index = (t[i + 1] >> 16) & 0xF;
            snprintf(buf, sizeof(buf), "dcl_%s%s %s", usage < 11 ? usages[usage] : "?",
                     index ? std::to_string(index).c_str() : "", DisRegister(t[i + 2], true).c_str());
            out.push_back(buf);
            i += 3;
            continue;
        }
        // The four literals are raw float bits. Bit 31 is then the sign, not an operand mark, so
        // they must be stepped over by count: six tokens in all.
        if (op == 81) {
            float f[4];
            memcpy(f, &t[i + 2], 16);
            snprintf(buf, sizeof(buf), "def c%u, %g, %g, %g, %g", t[i + 1] & 0x7FF, f[0], f[1], f[2], f[3]);
            out.push_back(buf);
            i += 6;
            continue;
        }
        std::string line = op < 25 ? names[op] : "op" + std::to_string(op);
        bool first = true;
        // A vs_1_1 instruction token holds no length; operands run until a token with bit 31
        // clear. The first is taken as the destination.
        for (++i; i < count && (t[i] & 0x80000000); ++i) {
            line += first ? " " : ", ";
            line += DisRegister(t[i], first);
            first = false;
        }
        out.push_back(line);
    }
    return out;
}

// Whether lines holds want as a contiguous run.
inline bool DisHasRun(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    // Adding want.size() on the left avoids the unsigned wrap that a subtraction would give when
    // want is longer than lines. An empty want matches at once.
    for (size_t i = 0; i + want.size() <= lines.size(); ++i) {
        size_t k = 0;
        while (k < want.size() && lines[i + k] == want[k])
            ++k;
        if (k == want.size())
            return true;
    }
    return false;
}

inline std::string DisJoin(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}
