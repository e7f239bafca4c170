// The item-code describer of the name composer.
//
// Every item-code identifier has one fixed way of being described: a note on
// the current line, a line of its own, a name part, or a value carried to a
// later code.  The identifiers are a table of rows {identifier, handler,
// constants}; most handlers are shared by many rows and read their string
// ids from the row.  Codes index small constant tables by values the server
// chose, so every such value is checked first: one outside its table adds
// nothing and logs.
#include <stdlib.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "net/const/itemtype.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constitem.h"
#include "qv/const/constitemcolor.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemname.h"
#include "qv/item/cli/itemnameint.h"

namespace {

// A code at or above CODE_MARKER has both top bits set, and CODE_NOT_DESCRIBED is bit 18;
// ItemCodeDescribeGroup passes over both sorts. The CHAR_ values are table sizes, and DAMAGE_NONE
// equals CHAR_DAMAGES, one past the last damage type.
enum : unsigned {
    CODE_MARKER = 0xC0000000u,
    CODE_NOT_DESCRIBED = 0x40000,
    CHAR_KINDS = 12,
    CHAR_DAMAGES = 14,
    CHAR_CONDITIONS = 9,
    DAMAGE_NONE = 14,

    // Tells a handler which name part the code just before it gave, so that it can put its own
    // text in that part, as HAttribRank does.
    PREV_NONE = 0,
    PREV_PART_A = 1,
    PREV_PART_B = 2,
};

// The identifier is bits 20-29; the mask drops the top two bits. 0x21000512 reads as identifier
// 528 with V 5 and B 18, which row 528 turns into a line with the number 18.
unsigned CodeId(uint32_t code) { return (code >> 20) & 0x3FF; }

// One code being described.
struct CodeState {
    // The composer outlives this state: what a handler leaves in m_kind, m_damage or m_flags is
    // there for later codes, also in later groups of the same composer.
    ItemNameComposer* c;
    uint32_t code;
    unsigned id;
    unsigned V;       // bits 8-17
    int S;            // V read signed
    unsigned B;       // bits 0-7
    unsigned A;       // bits 0-17
    const uint32_t* next;   // the codes after this one ...
    const uint32_t* end;    // ... up to the end of the item's codes
    unsigned prevKind;      // PREV_*: the kind of the code just before
    unsigned prevPrevId;    // the identifier of the code before that one
};

struct ItemCodeRow;
typedef void (*ItemCodeHandler)(CodeState& s, const ItemCodeRow& row);

struct ItemCodeRow {
    uint16_t id;
    ItemCodeHandler handler;
    uint32_t k[6];
};

const wchar_t* T(unsigned id) { return TextEncodeId(id); }

// The first later code with the identifier, or null.
const uint32_t* Later(const CodeState& s, unsigned id) {
    for (const uint32_t* p = s.next; p < s.end; ++p)
        if (*p < CODE_MARKER && CodeId(*p) == id)
            return p;
    return nullptr;
}

// Whether a value the server sent lies in its table; logs when it does not.
bool Within(const CodeState& s, unsigned value, unsigned size) {
    if (value < size)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Item code %u (0x%08X): value %u is outside its table of %u", s.id,
           (unsigned)s.code, value, size);
    return false;
}

void L(CodeState& s, unsigned t, unsigned x, unsigned n) {
    s.c->Line(1, 2, TextEncodeIdArgs(t, TEXT_PARAM_CODED1, T(x), TEXT_PARAM_NUM1, n, 0));
}

// The sign picks the string and the number is passed as its magnitude: 4 gives string 2436 with 4,
// -3 gives 2430 with 3, and 0 goes with the positive ones.
void SignedLine(CodeState& s, unsigned x, int n, unsigned section = 1, unsigned color = 2) {
    if (n >= 0)
        s.c->Line(section, color, TextEncodeIdArgs(2436, TEXT_PARAM_CODED1, T(x), TEXT_PARAM_NUM1, (unsigned)n, 0));
    else
        s.c->Line(section, color, TextEncodeIdArgs(2430, TEXT_PARAM_CODED1, T(x), TEXT_PARAM_NUM1, (unsigned)-n, 0));
}

void NoteTextNum(CodeState& s, unsigned note, unsigned text, unsigned n) {
    s.c->Note(TextEncodeIdArgs(note, TEXT_PARAM_CODED1, T(text), TEXT_PARAM_NUM1, n, 0));
}

// The note of the item's attribute requirement; false (and nothing added)
// when the item has none.
bool CheckRequirement(const CodeState& s) { return Within(s, s.c->m_attribRestrict, CHAR_ATTRIBS); }
// Looks up the attribute without testing it, so CheckRequirement must have returned true first.
void RequirementNote(CodeState& s) {
    NoteTextNum(s, 2473, ConstAttribGetNameTextId(s.c->m_attribRestrict), s.c->m_attribValue);
    s.c->m_flags |= NAME_FLAG_NOTE_REQUIREMENT;
}

// Gives the range low to high with the damage type in m_damage, which code 587 sets, so 587 has to
// come earlier among the codes. NAME_FLAG_DAMAGE_PREFIX changes just the colour of a typed line,
// from 1 to 2.
void DamageLine(CodeState& s, unsigned low, unsigned high) {
    ItemNameComposer* c = s.c;
    if (c->m_damage == DAMAGE_NONE)
        c->Line(0, 1, TextEncodeIdArgs(2440, TEXT_PARAM_CODED1, T(2382), 1, low, 2, high, 0));
    else
        c->Line(0, (c->m_flags & NAME_FLAG_DAMAGE_PREFIX) ? 2 : 1,
                TextEncodeIdArgs(2441, 10, T(2382), 11, T(ConstCharGetDamageTextId2(c->m_damage)), 1, low, 2, high, 0));
}

// Item types 4, 13 and 16 take n as it stands, type 7 three times and type 19 twice. Other types
// get three lines: with n 5 these say 15, 10 and 5, each with its own note.
void PerPieceLines(CodeState& s, unsigned t, const wchar_t* x, unsigned n) {
    ItemNameComposer* c = s.c;
    const unsigned type = c->m_type;
    if (type == 4 || type == 13 || type == 16 || type == 7 || type == 19) {
        const unsigned m = type == 7 ? 3 * n : type == 19 ? 2 * n : n;
        c->Line(1, 2, TextEncodeIdArgs(t, 10, x, 1, m, 0));
        return;
    }
    const unsigned notes[3] = {51815, 51816, 51817};
    for (unsigned i = 0; i < 3; ++i) {
        c->Line(1, 2, TextEncodeIdArgs(t, 10, x, 1, (3 - i) * n, 0));
        c->Note(T(notes[i]));
        c->Flush();
    }
}

// Describes a skill at a rank: name part, note, then the skill's own description with its scaled
// number. Codes 600, 601 and 638 share it and differ in where they hold the skill and the rank.
void SkillLine(CodeState& s, unsigned skill, unsigned rank) {
    if (!Within(s, skill, SKILLS))
        return;
    ItemNameComposer* c = s.c;
    const ConstSkill* record = ConstSkillGet(skill);
    if (s.prevKind == PREV_PART_B) {
        const wchar_t* p = T(record->nameTextId);
        // Ranks 1 to 3 add string 2394, 2395 or 2396 to the name; other ranks leave the bare name.
        if (rank >= 1 && rank <= 3)
            p = TextEncodeIdArgs(2443, 10, p, 11, T(2393 + rank), 0);
        c->SetPartB(TextEncodeIdArgs(8, 10, p, 0));
    }
    if (record->flags & 0x10000)
        c->Note(T(2481));
    else if (record->flags & 0x20000)
        c->Note(T(2482));
    // Ranks beyond the skill's scale extrapolate it; one whose value would
    // fall below zero is logged instead of scaled.
    const unsigned level = (unsigned)(((rank ? 15ull * rank - 14 : 1)) >> 1);
    // Ranks 1, 2 and 3 become levels 0, 8 and 15, and rank 4 level 23; rank 0 counts as 1. The
    // check below is done in 64 bits, where neither the product nor a negative result wraps.
    const long long lo = (int)record->valuePair1[0], hi = (int)record->valuePair1[1];
    const long long d = (hi - lo) * (long long)level;
    // Divides by 15 rounded to the nearest, working on the magnitude because integer division
    // truncates towards zero. With values 10 and 4, rank 4 gives 10 - 9 = 1 and passes; rank 5 is
    // level 30, giving 10 - 12 = -2, and is refused.
    if (lo + (d >= 0 ? (d + 7) / 15 : -((-d + 7) / 15)) < 0) {
        LogMsg(LOG_SEVERITY_WARNING, "Item code %u: rank %u of skill %u is out of range", s.id, rank, skill);
        return;
    }
    const unsigned n = ConstSkillScaleValue(level, record->valuePair1[0], record->valuePair1[1]);
    c->Line(1, 2, TextEncodeIdArgs(8, 10, TextEncodeIdArgs(record->descriptionTextId, 1, n, 0), 0));
    c->Flush();
}

// ---- handlers --------------------------------------------------------------

// k0 a plain note (0: none).
void HNote(CodeState& s, const ItemCodeRow& r) {
    if (r.k[0])
        s.c->Note(T(r.k[0]));
}

// note k0 {1: V}
void HNoteV(CodeState& s, const ItemCodeRow& r) { s.c->Note(TextEncodeIdArgs(r.k[0], 1, s.V, 0)); }

// Codes 1 and 14: the requirement of attribute V at level B, note k0.
void HAttribNote(CodeState& s, const ItemCodeRow& r) {
    if (!Within(s, s.V, CHAR_ATTRIBS))
        return;
    NoteTextNum(s, r.k[0], ConstAttribGetNameTextId(s.V), s.B);
    s.c->m_flags |= NAME_FLAG_NOTE_REQUIREMENT;
}

// A V outside the damage table falls back to string 3 and is not logged, unlike in HTableNoteLine.
void H5(CodeState& s, const ItemCodeRow&) {
    const unsigned text = s.V < CHAR_DAMAGES ? ConstCharGetDamageTextId2(s.V) : 3;
    s.c->Note(TextEncodeIdArgs(2476, 10, T(text), 0));
}

void H6(CodeState& s, const ItemCodeRow&) {
    // The top two bits pick the form. 0x80600900 has them at 2 with V 9, so it is a requirement
    // note on the current line; other values make a line of its own in section 2.
    if ((s.code >> 30) == 2) {
        NoteTextNum(s, 2473, 2390, s.V);
        s.c->m_flags |= NAME_FLAG_NOTE_REQUIREMENT;
    } else {
        s.c->Line(2, 0, TextEncodeIdArgs(2474, 10, T(2389), 1, s.V, 0));
    }
}

void H8(CodeState& s, const ItemCodeRow&) {
    if (!Within(s, s.V, CHAR_KINDS))
        return;
    s.c->Note(TextEncodeIdArgs(2479, 10, T(ConstCharGetKindTextId(s.V)), 0));
    // Kept for SlayingPartB. m_kind is a shared slot: code 579 leaves a number for 578 in it and
    // code 600 a skill for 601, so each pair relies on no other writer coming between.
    s.c->m_kind = s.V;
}

// Codes 11 and 20: the type note k0.
void HTypeNote(CodeState& s, const ItemCodeRow& r) {
    const unsigned t = ItemNameTypeText(s.V);
    if (t == ITEM_TEXT_NONE)
        return;
    s.c->Note(TextEncodeIdArgs(r.k[0], 10, T(t), 0));
    s.c->m_flags |= NAME_FLAG_NOTE_REQUIREMENT;
}

// Codes 7 and 595: a name part.
void HNamePart(CodeState& s, const ItemCodeRow&) {
    ItemNameComposer* c = s.c;
    // Bits 1-16 are the attribute index. Bit 17 marks an upgrade text; without it bit 0 chooses
    // part B (1) or part A (0). 0x00700015 is thus identifier 7, part B, index 10.
    const unsigned x = (s.code >> 1) & 0xFFFF;
    if (s.code & 0x20000) {
        if (!(c->m_flags & NAME_FLAG_UPGRADE_SEEN) && Within(s, x, ITEM_ATTRIBUTES)) {
            const unsigned t = ConstItemGetAttributeTextId(x);
            c->m_upgradeText = t;
            if (c->m_type != 8 && t != ITEM_TEXT_NONE) {
                c->Line(1, 2, TextEncodeIdArgs(56261, 10, T(t), 0));
                c->Flush();
            }
        }
        // Set even when the index was refused or had no text: the first code of its kind uses up
        // the turn, and later ones change nothing. The part A and part B flags work alike.
        c->m_flags |= NAME_FLAG_UPGRADE_SEEN;
    } else if (s.code & 0x1) {
        if (!(c->m_flags & NAME_FLAG_PART_B_SEEN) && Within(s, x, ITEM_ATTRIBUTES)) {
            const unsigned t = ConstItemGetAttributeTextId(x);
            if (t != ITEM_TEXT_NONE)
                c->SetPartB(T(t));
        }
        c->m_flags |= NAME_FLAG_PART_B_SEEN;
    } else {
        if (!(c->m_flags & NAME_FLAG_PART_A_SEEN) && Within(s, x, ITEM_ATTRIBUTES)) {
            const unsigned t = ConstItemGetAttributeTextId(x);
            if (t != ITEM_TEXT_NONE)
                c->SetPartA(T(t));
        }
        c->m_flags |= NAME_FLAG_PART_A_SEEN;
    }
}

// The common form of the 513-649 rows: an optional note, then L k3 (k4, n).
// k0: note form (0 none, 1 note k1, 2 note k1 {10: text(k2), 1: V},
// 3 the same with B); k5: n is B (0), V (1) or 100 - V (2).
enum : uint32_t { N_NONE, N_PLAIN, N_TEXT_V, N_TEXT_B };
enum : uint32_t { SRC_B, SRC_V, SRC_100_MINUS_V };
void HLine(CodeState& s, const ItemCodeRow& r) {
    switch (r.k[0]) {
        case N_PLAIN: s.c->Note(T(r.k[1])); break;
        case N_TEXT_V: NoteTextNum(s, r.k[1], r.k[2], s.V); break;
        case N_TEXT_B: NoteTextNum(s, r.k[1], r.k[2], s.B); break;
        default: break;
    }
    const unsigned n = r.k[5] == SRC_B ? s.B : r.k[5] == SRC_V ? s.V : 100 - s.V;
    L(s, r.k[3], r.k[4], n);
}

// A signed line with text k0 in section k1, colour k2.
void HSigned(CodeState& s, const ItemCodeRow& r) { SignedLine(s, r.k[0], s.S, r.k[1], r.k[2]); }

// A line k0 {10: text(k1), 1: n} in section k2, colour k3, n by k4 (SRC_*, or 3 for A).
void HTextNum(CodeState& s, const ItemCodeRow& r) {
    // A k4 that is neither SRC_B nor SRC_V takes the whole 18-bit A; row 581 uses 3 for that.
    const unsigned n = r.k[4] == SRC_B ? s.B : r.k[4] == SRC_V ? s.V : s.A;
    s.c->Line(r.k[2], r.k[3], TextEncodeIdArgs(r.k[0], 10, T(r.k[1]), 1, n, 0));
}

// String k0 added to line(k1, k2).
void HString(CodeState& s, const ItemCodeRow& r) { s.c->Line(r.k[1], r.k[2], T(r.k[0])); }

// Note k0 {10: text(k1)} by V into a damage (k2 0) or kind (k2 1) text, then L 2436 (2372, B).
void HTableNoteLine(CodeState& s, const ItemCodeRow& r) {
    if (!Within(s, s.V, r.k[2] ? CHAR_KINDS : CHAR_DAMAGES))
        return;
    const unsigned text = r.k[2] ? ConstCharGetKindTextId(s.V) : ConstCharGetDamageTextId2(s.V);
    s.c->Note(TextEncodeIdArgs(r.k[0], 10, T(text), 0));
    L(s, 2436, 2372, s.B);
}

// 542, 543: an attribute rank; note k0.
void HAttribRank(CodeState& s, const ItemCodeRow& r) {
    if (!Within(s, s.V, CHAR_ATTRIBS))
        return;
    // Part B gets the attribute and rank just when the code directly before was a part B name;
    // otherwise they appear in the line alone.
    if (s.prevKind == PREV_PART_B)
        s.c->SetPartB(TextEncodeIdArgs(8, 10, ItemAttribRankText(s.V, s.B), 0));
    s.c->Note(T(r.k[0]));
    L(s, 2436, ConstAttribGetNameTextId(s.V), s.B);
}

// 544, 545, 569, 570: note 2439 {10: text(2376), 1: V}, then a line about
// text k0; k1: 0 line 2432, 1 line 2433 with attribute B, 2 as 0 in
// section 0 colour 1 when B is 1.
void HBonus(CodeState& s, const ItemCodeRow& r) {
    // B is an attribute index in form 1 alone, so the other forms must not be refused for it. The
    // test comes before the note so that a refused code adds nothing.
    if (r.k[1] == 1 && !Within(s, s.B, CHAR_ATTRIBS))
        return;
    NoteTextNum(s, 2439, 2376, s.V);
    if (r.k[1] == 1)
        s.c->Line(1, 2, TextEncodeIdArgs(2433, 10, T(r.k[0]), 11, T(ConstAttribGetNameTextId(s.B)), 0));
    else if (r.k[1] == 2 && s.B == 1)
        s.c->Line(0, 1, TextEncodeIdArgs(2432, 10, T(r.k[0]), 0));
    else
        s.c->Line(1, 2, TextEncodeIdArgs(2432, 10, T(r.k[0]), 0));
}

// 571, 602: note 2439 {10: text(2376), 1: B}; string k0 added to line(1, 2).
void HBonusString(CodeState& s, const ItemCodeRow& r) {
    NoteTextNum(s, 2439, 2376, s.B);
    s.c->Line(1, 2, T(r.k[0]));
}

// 546, 548: the slaying part B after a kind code and a part-B name code.
void SlayingPartB(CodeState& s) {
    // The wanted order is code 8, a part B name code, then 546 or 548. Within stands last so that
    // a bad kind is logged just when a slaying name is due.
    if (s.prevKind == PREV_PART_B && s.prevPrevId == 8 && Within(s, s.c->m_kind, CHAR_KINDS))
        s.c->SetPartB(T(ConstCharGetKindSlayingTextId(s.c->m_kind)));
}
void H546(CodeState& s, const ItemCodeRow&) {
    SlayingPartB(s);
    SignedLine(s, 2382, s.S);
}
void H548(CodeState& s, const ItemCodeRow&) {
    SlayingPartB(s);
    if (s.S >= 0)
        L(s, 2437, 2382, (unsigned)s.S);
    else
        L(s, 2431, 2382, (unsigned)-s.S);
}

void H555(CodeState& s, const ItemCodeRow&) { s.c->Line(1, 2, TextEncodeIdArgs(2466, 1, s.B, 0)); }

// 556: only the last one of the item.
void H556(CodeState& s, const ItemCodeRow&) {
    // Later looks to the end of the item, past this group, so this code stays silent even if the
    // next 556 stands in another group.
    if (!Later(s, 556))
        SignedLine(s, 2071, s.S, 0, 1);
}

void H572(CodeState& s, const ItemCodeRow&) {
    if (!Later(s, 572))
        s.c->Line(0, 1, TextEncodeIdArgs(2438, 10, T(2372), 1, s.V, 0));
}

// 573: a value between B and V by the caller's value (twentieths); computed
// signed, so that V below B gives a value between them.
void H573(CodeState& s, const ItemCodeRow&) {
    ItemNameComposer* c = s.c;
    // Without a caller's value the line shows the range B to V. With B 40, V 80 and value 5 it
    // shows 40 + 40 * 5 / 20 = 50.
    if (c->m_extra) {
        const long long b = s.B, v = s.V;
        long long n = b + (v - b) * (long long)c->m_extra / 20;
        // A value above 20 with V below B can run under zero: B 20, V 10 and value 60 give -10,
        // shown as 0.
        if (n < 0)
            n = 0;
        c->Line(0, 1, TextEncodeIdArgs(2438, 10, T(2372), 1, (unsigned)n, 0));
    } else {
        c->Line(0, 1, TextEncodeIdArgs(2440, 10, T(2372), 1, s.B, 2, s.V, 0));
    }
    c->Note(T(51163));
}

void H577(CodeState& s, const ItemCodeRow&) {
    if (!Within(s, s.V, CHAR_ATTRIBS))
        return;
    if (s.prevKind == PREV_PART_B)
        s.c->SetPartB(T(ConstAttribGetNameTextId(s.V)));
    s.c->Note(TextEncodeIdArgs(2497, 1, s.B, 0));
    L(s, 2436, ConstAttribGetNameTextId(s.V), 1);
}

// Needs an earlier code 579, which leaves the attribute in m_kindAttrib and the line's number in
// m_kind. The skill and the attribute are both tested before anything is added.
void H578(CodeState& s, const ItemCodeRow&) {
    if (!Within(s, s.A, SKILLS) || !Within(s, s.c->m_kindAttrib, CHAR_ATTRIBS))
        return;
    const wchar_t* q = T(ConstSkillGet(s.A)->nameTextId);
    if (s.prevKind == PREV_PART_B)
        s.c->SetPartB(TextEncodeIdArgs(8, 10, q, 0));
    s.c->Note(TextEncodeIdArgs(2494, 10, q, 0));
    L(s, 2436, ConstAttribGetNameTextId(s.c->m_kindAttrib), s.c->m_kind);
}

void H579(CodeState& s, const ItemCodeRow&) {
    s.c->m_kind = s.B;
    s.c->m_kindAttrib = s.V;
}

void H580(CodeState& s, const ItemCodeRow&) { s.c->Line(0, 1, TextEncodeIdArgs(2464, 1, s.V, 0)); }

// 582, 583: note 2481; line(1, 2) k0 {10: the skill's name}.
void HSkillName(CodeState& s, const ItemCodeRow& r) {
    if (!Within(s, s.A, SKILLS))
        return;
    s.c->Note(T(2481));
    s.c->Line(1, 2, TextEncodeIdArgs(r.k[0], 10, T(ConstSkillGet(s.A)->nameTextId), 0));
}

// 584: only the last one of the item gives the damage line.
void H584(CodeState& s, const ItemCodeRow&) {
    if (Later(s, 584))
        return;
    DamageLine(s, s.B, s.V);
    // Cleared after DamageLine has read it, so that the prefix colour does not carry over to a
    // later damage line.
    s.c->m_flags &= ~NAME_FLAG_DAMAGE_PREFIX;
}

void H585(CodeState& s, const ItemCodeRow&) {
    // Shows what V has above 100: 125 gives 25, and 100 or less gives no line.
    if (s.V > 100)
        s.c->Line(1, 1, TextEncodeIdArgs(2437, 10, T(2380), 1, s.V - 100, 0));
}

void H587(CodeState& s, const ItemCodeRow&) {
    ItemNameComposer* c = s.c;
    // The extra entry lets DAMAGE_NONE through. It is stored before the return below, so a 587
    // with 14 takes the damage type back off later damage lines.
    if (!Within(s, s.V, CHAR_DAMAGES + 1))
        return;
    c->m_damage = s.V;
    if (s.V == DAMAGE_NONE)
        return;
    if (s.prevKind == PREV_PART_A) {
        c->SetPartA(T(ConstCharGetDamageTextId(s.V)));
        c->m_flags |= NAME_FLAG_DAMAGE_PREFIX;
    }
    if (c->m_type == 8)
        c->Line(1, 2, TextEncodeIdArgs(2443, 10, T(2380), 11, T(ConstCharGetDamageTextId2(c->m_damage)), 0));
}

void H589(CodeState& s, const ItemCodeRow&) {
    ItemNameComposer* c = s.c;
    // Colour 0 is left out without a log entry; colour 1 is the one that also gets a line.
    if (!Within(s, s.V, ITEM_COLORS) || !s.V)
        return;
    const wchar_t* q = T(ConstItemGetColorValue(s.V));
    if (s.V == 1)
        c->Line(0, 1, TextEncodeIdArgs(2442, 10, T(2378), 11, q, 0));
    // The colour templates are used only when part B does name the colour.
    const bool had = c->m_partB.Count() != 0;
    c->SetPartB(TextEncodeIdArgs(8, 10, q, 0));
    if (!had && c->m_partB.Count())
        c->m_flags |= NAME_FLAG_PART_B_COLOR;
}

// With a 601 still to come, the skill is just put by in m_kind for it; without one the skill is
// described here at rank 1.
void H600(CodeState& s, const ItemCodeRow&) {
    if (Later(s, 601))
        s.c->m_kind = s.A;
    else
        SkillLine(s, s.A, 1);
}
void H601(CodeState& s, const ItemCodeRow&) { SkillLine(s, s.c->m_kind, s.A + 1); }
// Skill and rank share one code: the skill in bits 0-15, the rank less one in bits 16-17. An A of
// 0x20025 is skill 37 at rank 3.
void H638(CodeState& s, const ItemCodeRow&) { SkillLine(s, s.code & 0xFFFF, (s.A >> 16) + 1); }

void H603(CodeState& s, const ItemCodeRow&) {
    const unsigned t = ItemTypeGetNameText(s.V);
    if (t == ITEM_TEXT_NONE)
        return;
    const wchar_t* name = T(t);
    if (s.c->m_type == 8 && (s.c->m_itemFlags & 0x4000000))
        name = TextEncodeIdArgs(56363, 10, name, 0);
    s.c->Line(2, 0, TextEncodeIdArgs(37404, 10, name, 0));
}

// 606 (only with the type line), 611: string row[V] added to line(2, 0).
const uint32_t s_rows606[] = {2446, 2448, 2449, 2450, 2447, 74690, 74699, ITEM_TEXT_NONE, 84431, 84432};
// From index 3 on these are the strings of s_rows606, so V 3 here is V 0 there; s_rows615 is
// shifted by one in the same way. ITEM_TEXT_NONE holds the place of a value without text.
const uint32_t s_rows611[] = {ITEM_TEXT_NONE, 2444, 2445, 2446, 2448, 2449, 2450,
                              2447, 74690, 74699, ITEM_TEXT_NONE, 84431, 84432};
const uint32_t s_rows615[] = {2445, 2446, 2448, 2449, 2450, 2447, 74690, 74699, ITEM_TEXT_NONE, 84431, 84432};

void H606(CodeState& s, const ItemCodeRow&) {
    if (!(s.c->m_flags & NAME_FLAG_TYPE_LINE) || !Within(s, s.V, (unsigned)(sizeof s_rows606 / sizeof *s_rows606)))
        return;
    if (s_rows606[s.V] != ITEM_TEXT_NONE)
        s.c->Line(2, 0, T(s_rows606[s.V]));
}
void H611(CodeState& s, const ItemCodeRow&) {
    if (!Within(s, s.V, (unsigned)(sizeof s_rows611 / sizeof *s_rows611)))
        return;
    if (s_rows611[s.V] != ITEM_TEXT_NONE)
        s.c->Line(2, 0, T(s_rows611[s.V]));
}
// Here B picks the string and V is the number put into it, while H606 and H611 pick by V.
void H615(CodeState& s, const ItemCodeRow&) {
    if (!Within(s, s.B, (unsigned)(sizeof s_rows615 / sizeof *s_rows615)))
        return;
    if (s_rows615[s.B] != ITEM_TEXT_NONE)
        s.c->Line(2, 1, TextEncodeIdArgs(s_rows615[s.B], 1, s.V, 0));
}

void H609(CodeState& s, const ItemCodeRow&) {
    if (s.c->m_type != 5 || !Within(s, s.V, 5))
        return;
    s.c->Line(2, 0, TextEncodeIdArgs(69415, 10, T(69416 + s.V), 0));
}

// 620, 621: per-piece lines of text k0 with B (k1 0) or V (k1 1).
void HPerPiece(CodeState& s, const ItemCodeRow& r) {
    PerPieceLines(s, 2436, T(r.k[0]), r.k[1] ? s.V : s.B);
}
// 629, 646: per-piece lines 53729 with the damage type B and V.
void HPerPieceDamage(CodeState& s, const ItemCodeRow&) {
    if (!Within(s, s.B, CHAR_DAMAGES))
        return;
    PerPieceLines(s, 53729, T(ConstCharGetDamageTextId2(s.B)), s.V);
}

// 622, 623, 626, 627: one line L 2436 (2372, V) per entry e of the row's
// list (k1..k4, 0 ends it), each with note k0 {1: e} or, for k5 set,
// note k0 {10: text(k5), 1: e}; flushed each.
void HLineList(CodeState& s, const ItemCodeRow& r) {
    // The limit of 5 keeps k5, the note's text, out of the list. Row 622 stops at its zero after
    // 1, 3 and 5; row 627 fills k1 to k4 and gets 80, 60, 40 and 20.
    for (unsigned i = 1; i < 5 && r.k[i]; ++i) {
        L(s, 2436, 2372, s.V);
        if (r.k[5])
            NoteTextNum(s, r.k[0], r.k[5], r.k[i]);
        else
            s.c->Note(TextEncodeIdArgs(r.k[0], 1, r.k[i], 0));
        s.c->Flush();
    }
}
// 624: per text t of the row: L 2436 (2372, V) with note 2473 {10: text(t), 1: B}.
void H624(CodeState& s, const ItemCodeRow& r) {
    for (unsigned i = 0; i < 4; ++i) {
        L(s, 2436, 2372, s.V);
        NoteTextNum(s, 2473, r.k[i], s.B);
        s.c->Flush();
    }
}
// The type text is looked up once, ahead of the loop, so a B without one adds no lines at all;
// otherwise there are four, with notes numbered 1 to 4.
void H625(CodeState& s, const ItemCodeRow&) {
    const unsigned t = ItemNameTypeText(s.B);
    if (t == ITEM_TEXT_NONE)
        return;
    for (unsigned e = 1; e <= 4; ++e) {
        L(s, 2436, 2372, s.V);
        s.c->Note(TextEncodeIdArgs(52126, 10, T(t), 1, e, 0));
        s.c->Flush();
    }
}

void H631(CodeState& s, const ItemCodeRow&) {
    // 9 equals CHAR_CONDITIONS, so Within would log it; testing it first leaves it out quietly. If
    // either value fails, neither line is added.
    if (s.B == 9 || s.V == 9 || !Within(s, s.B, CHAR_CONDITIONS) || !Within(s, s.V, CHAR_CONDITIONS))
        return;
    s.c->Note(T(2482));
    s.c->Line(1, 2, TextEncodeIdArgs(2471, 10, T(ConstCharGetConditionTextId(s.B)), 0));
    s.c->Flush();
    s.c->Note(T(2482));
    s.c->Line(1, 2, TextEncodeIdArgs(2471, 10, T(ConstCharGetConditionTextId(s.V)), 0));
}

void H645(CodeState& s, const ItemCodeRow&) {
    if (s.V == 9 || !Within(s, s.V, CHAR_CONDITIONS))
        return;
    s.c->Note(T(2481));
    s.c->Line(1, 2, TextEncodeIdArgs(2471, 10, T(ConstCharGetConditionTextId(s.V)), 0));
}

void H632(CodeState& s, const ItemCodeRow&) {
    if (Within(s, s.A, ITEM_DESCRIPTIONS))
        s.c->Line(2, 0, T(ConstItemGetDescriptionTextId(s.A)));
}

// 634: one damage line per attribute of the requirement's weapon group.
void H634(CodeState& s, const ItemCodeRow&) {
    ItemNameComposer* c = s.c;
    if (!CheckRequirement(s))
        return;
    // Row 0 is for attribute 45 and row 5 for 50, each ended by 0. CheckRequirement lets through
    // values below CHAR_ATTRIBS, so raising that count past 51 needs more rows here.
    static const uint32_t s_weapon[6][6] = {
        {2104, 2078, 2092, 2098, 2146, 0}, {2078, 2080, 2082, 2084, 0, 0}, {2092, 2086, 2090, 2088, 0, 0},
        {2098, 2094, 2096, 2100, 2102, 0}, {2104, 2106, 2110, 2108, 0, 0}, {2144, 2148, 2150, 2146, 0, 0},
    };
    uint32_t single[2] = {ConstAttribGetNameTextId(c->m_attribRestrict), 0};
    // An attribute under 45 gives one line with its own name. 46 takes row 1 and gives four: 2078,
    // 2080, 2082 and 2084.
    const uint32_t* ids = c->m_attribRestrict >= 45 ? s_weapon[c->m_attribRestrict - 45] : single;
    for (; *ids; ++ids) {
        DamageLine(s, s.B, s.V);
        NoteTextNum(s, 2473, *ids, c->m_attribValue);
        c->m_flags |= NAME_FLAG_NOTE_REQUIREMENT;
        c->Flush();
    }
    c->m_flags &= ~NAME_FLAG_DAMAGE_PREFIX;
}

void H635(CodeState& s, const ItemCodeRow&) {
    if (!CheckRequirement(s))
        return;
    s.c->Line(0, 1, TextEncodeIdArgs(2438, 10, T(2372), 1, s.V, 0));
    RequirementNote(s);
}

void H636(CodeState& s, const ItemCodeRow&) {
    ItemNameComposer* c = s.c;
    // Attribute 45 is spread over the five strings that open the table in H634, one flushed line
    // each; other valid attributes give one line.
    if (c->m_attribRestrict == 45) {
        static const uint32_t s_ids[] = {2104, 2078, 2092, 2098, 2146};
        for (uint32_t t : s_ids) {
            SignedLine(s, 2071, s.S, 0, 1);
            NoteTextNum(s, 2473, t, c->m_attribValue);
            c->m_flags |= NAME_FLAG_NOTE_REQUIREMENT;
            c->Flush();
        }
        return;
    }
    if (!CheckRequirement(s))
        return;
    SignedLine(s, 2071, s.S, 0, 1);
    RequirementNote(s);
}

// 637, 641: a signed line k0 in section k1, colour k2 with the requirement note.
void HSignedRequirement(CodeState& s, const ItemCodeRow& r) {
    if (!CheckRequirement(s))
        return;
    SignedLine(s, r.k[0], s.S, r.k[1], r.k[2]);
    RequirementNote(s);
}

void H640(CodeState& s, const ItemCodeRow& r) {
    ItemNameComposer* c = s.c;
    NoteTextNum(s, 2439, 2376, s.V);
    // Tested here rather than with CheckRequirement, because an item without a requirement still
    // gets its line, from string 56260, and no log entry.
    if (c->m_attribRestrict >= CHAR_ATTRIBS)
        c->Line(1, 2, TextEncodeIdArgs(56260, 10, T(r.k[0]), 0));
    else
        c->Line(1, 2, TextEncodeIdArgs(2433, 10, T(r.k[0]), 11, T(ConstAttribGetNameTextId(c->m_attribRestrict)), 0));
}

void H643(CodeState& s, const ItemCodeRow&) {
    const unsigned requirement = s.c->m_attribRestrict;
    NoteTextNum(s, 2439, 2376, s.V);
    L(s, 2436, requirement < CHAR_ATTRIBS ? ConstAttribGetNameTextId(requirement) : 56454, 1);
}

void H644(CodeState& s, const ItemCodeRow&) {
    const uint32_t* later = Later(s, 542);
    // The attribute is V of the later code: 0x21E01403 is identifier 542 with V 20. The number in
    // the line is this code's own B. With no 542 ahead, string 56454 is used.
    const unsigned attribute = later ? (*later >> 8) & 0x3FF : CHAR_ATTRIBS;
    if (later && !Within(s, attribute, CHAR_ATTRIBS))
        return;
    s.c->Note(T(2481));
    L(s, 2436, later ? ConstAttribGetNameTextId(attribute) : 56454, s.B);
}

void H649(CodeState& s, const ItemCodeRow&) {
    // A is read as a signed 18-bit number: 0x3FFFE gives -2, and 5 stays 5. S would not do, as it
    // covers just bits 8-17.
    const int n = (s.A & 0x20000) ? (int)s.A - 0x40000 : (int)s.A;
    SignedLine(s, 2069, n);
}

// The described identifiers in ascending order.
const ItemCodeRow s_rows[] = {
    {1, HAttribNote, {2473}},
    {3, HNote, {2477}},
    {4, HNote, {2480}},
    {5, H5, {}},
    {6, H6, {}},
    {7, HNamePart, {}},
    {8, H8, {}},
    {9, HNote, {2484}},
    {10, HNote, {2496}},
    {11, HTypeNote, {52124}},
    {12, HNote, {2489}},
    {13, HNote, {2495}},
    {14, HAttribNote, {2483}},
    {15, HNoteV, {27726}},
    {16, HNoteV, {31874}},
    {17, HNote, {2490}},
    {18, HNote, {52062}},
    {19, HNote, {52064}},
    {20, HTypeNote, {52125}},
    {513, HLine, {N_PLAIN, 2484, 0, 2430, 2372, SRC_B}},
    {514, HLine, {N_PLAIN, 2485, 0, 2430, 2372, SRC_B}},
    {515, HLine, {N_NONE, 0, 0, 2431, 2374, SRC_100_MINUS_V}},
    {516, HLine, {N_NONE, 0, 0, 2431, 2375, SRC_100_MINUS_V}},
    {517, HLine, {N_NONE, 0, 0, 2431, 2379, SRC_B}},
    {518, HLine, {N_NONE, 0, 0, 2431, 2380, SRC_B}},
    {519, HLine, {N_TEXT_V, 2439, 2376, 2430, 56143, SRC_B}},
    {520, HLine, {N_PLAIN, 2487, 0, 2430, 56143, SRC_B}},
    {521, HLine, {N_PLAIN, 2488, 0, 2430, 56143, SRC_B}},
    {522, HLine, {N_PLAIN, 2490, 0, 2430, 56143, SRC_B}},
    {523, HLine, {N_NONE, 0, 0, 2430, 2383, SRC_B}},
    {524, HLine, {N_NONE, 0, 0, 2430, 2385, SRC_B}},
    {525, HLine, {N_NONE, 0, 0, 2430, 2386, SRC_B}},
    {526, HLine, {N_NONE, 0, 0, 2430, 2387, SRC_B}},
    {527, HSigned, {2372, 1, 2}},
    {528, HLine, {N_NONE, 0, 0, 2436, 2372, SRC_B}},
    {529, HTableNoteLine, {2476, 0, 0}},
    {530, HLine, {N_PLAIN, 2477, 0, 2436, 2372, SRC_B}},
    {531, HLine, {N_PLAIN, 2477, 0, 2436, 2372, SRC_B}},
    {532, HTableNoteLine, {2479, 0, 1}},
    {533, HLine, {N_PLAIN, 2480, 0, 2436, 2372, SRC_B}},
    {534, HLine, {N_PLAIN, 2480, 0, 2436, 2372, SRC_B}},
    {535, HLine, {N_PLAIN, 2484, 0, 2436, 2372, SRC_B}},
    {536, HLine, {N_PLAIN, 2485, 0, 2436, 2372, SRC_B}},
    {537, HLine, {N_PLAIN, 2487, 0, 2436, 2372, SRC_B}},
    {538, HLine, {N_TEXT_V, 2492, 2386, 2436, 2372, SRC_B}},
    {539, HLine, {N_TEXT_V, 2491, 2386, 2436, 2372, SRC_B}},
    {540, HLine, {N_PLAIN, 2488, 0, 2436, 2372, SRC_B}},
    {541, HLine, {N_NONE, 0, 0, 2437, 2374, SRC_V}},
    {542, HAttribRank, {2482}},
    {543, HAttribRank, {2481}},
    {544, HBonus, {2375, 0}},
    {545, HBonus, {2375, 1}},
    {546, H546, {}},
    {547, HLine, {N_NONE, 0, 0, 2437, 2380, SRC_B}},
    {548, H548, {}},
    {549, HLine, {N_PLAIN, 2478, 0, 2437, 2380, SRC_B}},
    {550, HLine, {N_PLAIN, 2487, 0, 2437, 2380, SRC_B}},
    {551, HLine, {N_TEXT_V, 2492, 2386, 2437, 2380, SRC_B}},
    {552, HLine, {N_TEXT_V, 2491, 2386, 2437, 2380, SRC_B}},
    {553, HLine, {N_PLAIN, 2488, 0, 2437, 2380, SRC_B}},
    {554, HLine, {N_PLAIN, 2490, 0, 2437, 2380, SRC_B}},
    {555, H555, {}},
    {556, H556, {}},
    {557, HLine, {N_NONE, 0, 0, 2436, 2383, SRC_B}},
    {558, HSigned, {2072, 1, 2}},
    {559, HLine, {N_PLAIN, 2487, 0, 2436, 2383, SRC_B}},
    {560, HLine, {N_TEXT_V, 2492, 2386, 2436, 2383, SRC_B}},
    {561, HLine, {N_TEXT_V, 2491, 2386, 2436, 2383, SRC_B}},
    {562, HLine, {N_PLAIN, 2488, 0, 2436, 2383, SRC_B}},
    {563, HSigned, {2069, 1, 2}},
    {564, HLine, {N_NONE, 0, 0, 2436, 2386, SRC_V}},
    {565, HSigned, {2070, 1, 2}},
    {566, HLine, {N_PLAIN, 2487, 0, 2436, 2386, SRC_V}},
    {567, HLine, {N_PLAIN, 2488, 0, 2436, 2386, SRC_V}},
    {568, HLine, {N_PLAIN, 2490, 0, 2436, 2386, SRC_V}},
    {569, HBonus, {2392, 1}},
    {570, HBonus, {2392, 2}},
    {571, HBonusString, {2465}},
    {572, H572, {}},
    {573, H573, {}},
    {574, HLine, {N_NONE, 0, 0, 2437, 2373, SRC_B}},
    {575, HLine, {N_TEXT_V, 2439, 2376, 2437, 2373, SRC_B}},
    {577, H577, {}},
    {578, H578, {}},
    {579, H579, {}},
    {580, H580, {}},
    {581, HTextNum, {2438, 2377, 1, 0, 3}},
    {582, HSkillName, {2468}},
    {583, HSkillName, {2471}},
    {584, H584, {}},
    {585, H585, {}},
    {587, H587, {}},
    {589, H589, {}},
    {593, HTextNum, {2438, 2384, 1, 2, SRC_B}},
    {594, HTextNum, {2438, 2388, 1, 2, SRC_V}},
    {595, HNamePart, {}},
    {596, HTextNum, {2439, 2391, 1, 2, SRC_B}},
    {600, H600, {}},
    {601, H601, {}},
    {602, HBonusString, {2467}},
    {603, H603, {}},
    {606, H606, {}},
    {607, HString, {2470, 1, 2}},
    {608, HString, {2469, 1, 2}},
    {609, H609, {}},
    {610, HString, {2505, 1, 1}},
    {611, H611, {}},
    {613, HSigned, {2071, 1, 2}},
    {615, H615, {}},
    {619, HSigned, {56143, 1, 2}},
    {620, HPerPiece, {2383, 0}},
    {621, HPerPiece, {2386, 1}},
    {622, HLineList, {27726, 1, 3, 5, 0, 0}},
    {623, HLineList, {31874, 1, 2, 3, 0, 0}},
    {624, H624, {2094, 2096, 2100, 2102}},
    {625, H625, {}},
    {626, HLineList, {52063, 1, 3, 5, 0, 0}},
    {627, HLineList, {2491, 80, 60, 40, 20, 2386}},
    {628, HLine, {N_PLAIN, 53730, 0, 2436, 2372, SRC_V}},
    {629, HPerPieceDamage, {}},
    {631, H631, {}},
    {632, H632, {}},
    {634, H634, {}},
    {635, H635, {}},
    {636, H636, {}},
    {637, HSignedRequirement, {2069, 0, 1}},
    {638, H638, {}},
    {639, HLine, {N_NONE, 0, 0, 2430, 56143, SRC_V}},
    {640, H640, {2375}},
    {641, HSignedRequirement, {2372, 1, 2}},
    {642, H640, {2392}},
    {643, H643, {}},
    {644, H644, {}},
    {645, H645, {}},
    {646, HPerPieceDamage, {}},
    {649, H649, {}},
};
const unsigned ROWS = (unsigned)(sizeof s_rows / sizeof *s_rows);

// Binary search over the half-open range lo to hi, so the rows must stay in ascending order with
// no identifier twice; a misplaced row can be missed. An identifier without a row, such as 576,
// gives null.
const ItemCodeRow* FindRow(unsigned id) {
    unsigned lo = 0, hi = ROWS;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (s_rows[mid].id == id)
            return &s_rows[mid];
        if (s_rows[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

// Must name the identifiers whose rows use HNamePart, since the skipping and the PREV_ tracking
// below both go by it.
bool IsNamePart(unsigned id) { return id == 7 || id == 595; }

}  // namespace

// Describes the codes from group up to groupEnd; end is the end of the item's codes and serves the
// look-ahead of Later. What is known of the codes before starts afresh with each call, while what
// the handlers store in the composer carries over.
void ItemCodeDescribeGroup(ItemNameComposer* composer, const uint32_t* group, const uint32_t* groupEnd,
                           const uint32_t* end) {
    unsigned prevKind = PREV_NONE, prevId = 0, prevPrevId = 0;
    for (const uint32_t* p = group; p < groupEnd; ++p) {
        const uint32_t code = *p;
        // Codes passed over here do not touch the three prev values, so a marker between a part B
        // name and its value code does not part them.
        if (code >= CODE_MARKER || (code & CODE_NOT_DESCRIBED))
            continue;
        const unsigned id = CodeId(code);
        if (IsNamePart(id) && (composer->m_flags & NAME_FLAG_SKIP_NAME_PARTS)) {
            ++p;  // the code that goes with the name part
            continue;
        }
        CodeState s;
        s.c = composer;
        s.code = code;
        s.id = id;
        s.V = (code >> 8) & 0x3FF;
        // Bit 17 is the sign bit of the 10-bit V: V 1021 becomes -3, and the range is -512 to 511.
        s.S = (code & 0x20000) ? (int)s.V - 1024 : (int)s.V;
        s.B = code & 0xFF;
        s.A = code & 0x3FFFF;
        s.next = p + 1;
        s.end = end;
        s.prevKind = prevKind;
        s.prevPrevId = prevPrevId;
        // An identifier without a row adds nothing and is not logged, yet counts as the previous
        // code below.
        if (const ItemCodeRow* row = FindRow(id))
            row->handler(s, *row);
        // prevPrevId must take prevId before that changes. After codes 8 and 595 the next code
        // sees prevPrevId 8, which is what SlayingPartB asks for.
        prevPrevId = prevId;
        prevId = id;
        prevKind = PREV_NONE;
        // An upgrade text, with bit 17 set, does not count as a name part for the next code.
        if (IsNamePart(id) && !(code & 0x20000))
            prevKind = (code & 1) ? PREV_PART_B : PREV_PART_A;
    }
    // Many handlers leave their line or note without a flush of their own; this ends the last of
    // them with the group.
    composer->Flush();
}

unsigned ItemCodeGetDescribedIds(const uint16_t** outIds) {
    // Static storage, refilled with the same values on each call. The caller gets a pointer to it,
    // must not free it, and finds the identifiers in the ascending order of the rows.
    static uint16_t s_ids[ROWS];
    for (unsigned i = 0; i < ROWS; ++i)
        s_ids[i] = s_rows[i].id;
    *outIds = s_ids;
    return ROWS;
}
