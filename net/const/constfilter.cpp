// The chat word filter (see constfilter.h).
#include "net/const/constfilter.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/str.h"

namespace {

// Hiragana of the half-width katakana U+FF66-U+FF9F, as offsets from U+3041
// (the prolonged mark stays U+30FC, the voicing marks become U+309B/U+309C).
const uint8_t s_halfWidthKana[58] = {
    0x51, 0x00, 0x02, 0x04, 0x06, 0x08, 0x42, 0x44, 0x46, 0x22, 0xBB, 0x01, 0x03, 0x05, 0x07,
    0x09, 0x0A, 0x0C, 0x0E, 0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E, 0x20, 0x23, 0x25,
    0x27, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x31, 0x34, 0x37, 0x3A, 0x3D, 0x3E, 0x3F, 0x40,
    0x41, 0x43, 0x45, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4E, 0x52, 0x5A, 0x5B,
};

const unsigned MATCH_SLOTS = 17;
const wchar_t CENSOR = L'-';

// The character as the word tree spells it: half- and full-width forms
// folded, lower case, katakana as hiragana, punctuation as spaces.
wchar_t Normalize(unsigned ch) {
    if (ch >= 0xFF01 && ch <= 0xFF5E)
        ch -= 0xFEE0;
    if (ch >= 'A' && ch <= 'Z')
        ch += 'a' - 'A';
    if (ch <= 0xFF) {
        if ((ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) ||
            (ch >= 0x5B && ch <= 0x60) || (ch >= 0x7B && ch <= 0xBF))
            return L' ';
        return (wchar_t)ch;
    }
    if ((ch >= 0x3000 && ch <= 0x301F) || (ch >= 0x2010 && ch <= 0x2670) ||
        (ch >= 0xFF61 && ch <= 0xFF65))
        return L' ';
    if (ch >= 0x30A1 && ch <= 0x30F6)
        return (wchar_t)(ch - 0x60);
    if (ch >= 0xFF66 && ch <= 0xFF9F)
        return (wchar_t)(0x3041 + s_halfWidthKana[ch - 0xFF66]);
    return (wchar_t)ch;
}

struct Match {
    bool active;
    bool wordStart;     // began at the start of a word
    bool spaced;        // a space lies between its start and the last character
    unsigned start;
    unsigned end;       // last character of the longest permitted end, or NO_END
    unsigned first;     // node range to look the next character up in
    unsigned count;
};
const unsigned NO_END = 0xFFFFFFFF;

// Index of the node of ch among nodes[first .. first + count), or -1.
int FindNode(const FilterRec* nodes, unsigned first, unsigned count, wchar_t ch) {
    unsigned lo = first, hi = first + count;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        if (nodes[mid].ch < (uint16_t)ch)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < first + count && nodes[lo].ch == (uint16_t)ch)
        return (int)lo;
    return -1;
}

}  // namespace

void ConstFilterApplyTree(wchar_t* text, unsigned filterLevelIndex, const FilterRec* nodes,
                          unsigned nodeCount, unsigned rootCount) {
    ASSERT(text);
    ASSERT(nodes);
    ASSERT_MSG(filterLevelIndex < FILTER_LEVELS, "filterLevelIndex < marrsize(FilterRec, level)");
    if (!text || !nodes || !(filterLevelIndex < FILTER_LEVELS))
        return;
    if (rootCount > nodeCount)
        rootCount = nodeCount;

    const unsigned length = StrLen(text);
    wchar_t local[256];
    wchar_t* norm = local;
    if (length + 1 > sizeof(local) / sizeof(local[0])) {
        norm = (wchar_t*)ALLOC((length + 1) * sizeof(wchar_t), 0);
        if (!norm)
            return;
    }
    for (unsigned i = 0; i < length; ++i)
        norm[i] = Normalize(text[i]);
    norm[length] = 0;

    // One step of a match at pos: follow the character down the tree, or end
    // the match and censor its longest permitted end.
    auto step = [&](Match& match, unsigned pos) {
        const wchar_t ch = norm[pos];
        int found = ch ? FindNode(nodes, match.first, match.count, ch) : -1;
        if (found >= 0) {
            const FilterRec& node = nodes[found];
            bool childrenValid = node.childCount &&
                                 (unsigned)node.firstChild + node.childCount <= nodeCount;
            match.first = childrenValid ? node.firstChild : 0;
            match.count = childrenValid ? node.childCount : 0;
            bool permitted;
            switch (node.level[filterLevelIndex]) {
            case FILTER_ACTION_UNSPACED:
                permitted = !match.spaced;
                break;
            case FILTER_ACTION_ALWAYS:
                permitted = true;
                break;
            case FILTER_ACTION_WORD_START:
                permitted = !match.spaced && match.wordStart;
                break;
            case FILTER_ACTION_WORD:
                permitted = !match.spaced && match.wordStart &&
                            (norm[pos + 1] == L' ' || norm[pos + 1] == 0);
                break;
            default:
                permitted = false;
                break;
            }
            if (permitted)
                match.end = pos;
            return;
        }
        if (match.end != NO_END) {
            for (unsigned i = match.start; i <= match.end; ++i) {
                if (norm[i] != L' ')
                    text[i] = CENSOR;
            }
        }
        match.active = false;
    };

    Match slots[MATCH_SLOTS] = {};
    unsigned nextSlot = 0;
    bool wordStart = true;
    for (unsigned pos = 0; pos <= length; ++pos) {
        if (norm[pos] == L' ') {
            wordStart = true;
            for (Match& match : slots)
                match.spaced = true;
            continue;
        }
        // The running matches first, so that the slot taken next has had its
        // last step: a match covers at most MATCH_SLOTS characters.
        for (Match& match : slots) {
            if (match.active)
                step(match, pos);
        }
        Match& fresh = slots[nextSlot];
        nextSlot = (nextSlot + 1) % MATCH_SLOTS;
        fresh.active = true;
        fresh.wordStart = wordStart;
        fresh.spaced = false;
        fresh.start = pos;
        fresh.end = NO_END;
        fresh.first = 0;
        fresh.count = rootCount;
        wordStart = false;
        step(fresh, pos);
    }

    if (norm != local)
        FREE(norm);
}

void ConstFilterChatApply(wchar_t* text, unsigned level) {
    if (level == 0 || level > FILTER_LEVELS)
        return;
    ConstFilterApplyTree(text, level - 1, g_filterRecs, g_filterRecCount, g_filterRootCount);
}
