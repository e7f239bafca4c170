// Character classes and case mapping of single characters.
#include "base/rtl/charclass.h"

#include <stdint.h>

extern const uint8_t g_charCjkClass[20902];   // charcjk.cpp

namespace {

struct CharRange {
    unsigned first;
    unsigned last;   // inclusive
};

// Sorted, inclusive; the row index is the range number.
const CharRange s_ranges[CHAR_RANGES] = {
    {0x0000, 0x001F}, {0x0020, 0x007E}, {0x00A1, 0x017F}, {0x0391, 0x045F}, {0x2010, 0x20B5},
    {0x2100, 0x266A}, {0x3000, 0x301F}, {0x3041, 0x3094}, {0x30A1, 0x30FE}, {0x3105, 0x3129},
    {0x3131, 0x318E}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3}, {0xF900, 0xFA6A}, {0xFF01, 0xFF64},
    {0xFF65, 0xFF9F}, {0xFFE0, 0xFFE6},
};

// Letters of names: Latin, Greek and Cyrillic, Hangul, Bopomofo, kana, CJK
// ideographs and the full-width Latin letters.
const CharRange s_letters[] = {
    {'A', 'Z'},       {'a', 'z'},       {0x00C0, 0x017F}, {0x0391, 0x045F}, {0x3131, 0x318E},
    {0xAC00, 0xD7A3}, {0x3105, 0x3129}, {0x3041, 0x3094}, {0x30A1, 0x30FE}, {0x4E00, 0x9FA5},
    {0xF900, 0xFA6A}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

const unsigned CJK_FIRST = 0x4E00;
const unsigned CJK_LAST = 0x9FA5;
static_assert(CJK_LAST - CJK_FIRST + 1 == sizeof(g_charCjkClass), "CJK class table size");

}  // namespace

unsigned CharToLower(unsigned ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xD6) || (ch >= 0xD9 && ch <= 0xDD))
        return ch + 0x20;
    return ch;
}

unsigned CharToLowerAscii(unsigned ch) {
    return (ch >= 'A' && ch <= 'Z') ? ch + 0x20 : ch;
}

unsigned CharToUpperAscii(unsigned ch) {
    return (ch >= 'a' && ch <= 'z') ? ch - 0x20 : ch;
}

unsigned CharHexDigit(unsigned value) {
    return (unsigned char)"0123456789ABCDEF"[value & 15];
}

bool CharIsLetter(unsigned ch) {
    for (const CharRange& range : s_letters) {
        if (ch >= range.first && ch <= range.last)
            return true;
    }
    return false;
}

int CharGetRange(unsigned ch) {
    // First row whose upper bound is at least ch, then its lower bound.
    int low = 0;
    int high = CHAR_RANGES;
    while (low < high) {
        int mid = (low + high) / 2;
        if (s_ranges[mid].last < ch)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < CHAR_RANGES && ch >= s_ranges[low].first)
        return low;
    return -1;
}

unsigned CharCjkClass(unsigned ch) {
    if (ch < CJK_FIRST || ch > CJK_LAST)
        return 0;
    return g_charCjkClass[ch - CJK_FIRST];
}
