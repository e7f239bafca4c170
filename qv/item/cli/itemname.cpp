// The item-name composer.
//
// An item carries its base name as a coded string and its properties as item
// codes; the composer turns them into the coded strings of the item's name
// (for a stack and for one unit) and of its description, three sections of
// coloured lines.  The description of the single codes lives in the item-code
// describer (itemcode.cpp); this file runs a composition: the prelude lines
// that follow from the item's type and flags, the code groups, the closing
// value and type lines, and the name templates.  Every result is a coded
// string in the text system's frame buffers, which the caller copies.
#include "qv/item/cli/itemname.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "qv/const/constattrib.h"
#include "qv/const/constitempvp.h"
#include "qv/item/cli/itemcliint.h"
#include "qv/item/cli/itemnameint.h"

namespace {

// The STR_ values are text ids, the COLOR ones index s_colorText. COLOR_FROM_ITEM has no text of
// its own in that table: Flush must swap it for a colour taken from the item's flags before the
// lookup.
enum : unsigned {
    STR_SEPARATOR = 2,
    STR_NOTE_JOIN = 2475,
    STR_NOTES = 2472,
    COLOR_FROM_ITEM = 2,
    COLORS = 9,
};

// The colour text wrapped around a line of each colour when names are coloured.
const unsigned s_colorText[COLORS] = {2366, 2363, ITEM_TEXT_NONE, 2364, 2370, 2368, 2371, 65820, 71727};

// Indexed by rank - 1, so ranks 1 to 3 are the valid ones.
const unsigned s_rankText[3] = {2394, 2395, 2396};

struct TypeText {
    unsigned value, text;
};
// Searched by value, not indexed: the values have gaps (13, 17, 18 and 22, for instance), and a
// value without a row yields ITEM_TEXT_NONE.
const TypeText s_typeText[] = {
    {1, 34036}, {2, 931},   {3, 956},   {4, 948},   {5, 946},   {6, 950},   {7, 936},
    {8, 940},   {9, 32224}, {10, 960},  {11, 32222},{12, 952},  {14, 911},  {15, 944},
    {16, 942},  {19, 923},  {20, 938},  {21, 958},  {23, 32219},{24, 32220},{25, 954},
    {26, 38863},{27, 36382},{28, 18450},{29, 51773},
};

bool Empty(const TextWordArray& a) { return a.Count() == 0; }
// Null for an empty buffer, so BuildName can test a name part by its pointer alone.
const wchar_t* Ptr(const TextWordArray& a) { return a.Count() ? a.Ptr() : nullptr; }
void Clear(TextWordArray& a) { a.SetCount(0); }
// Null and empty strings add nothing, so callers may pass the result of an optional text without
// testing it.
void Append(TextWordArray& a, const wchar_t* coded) {
    if (coded && coded[0])
        TextAppendCodedToBuffer(&a, coded);
}
// A frame-buffer copy of a composer buffer, null when it is empty.
const wchar_t* Out(const TextWordArray& a) { return Empty(a) ? nullptr : TextConcatCoded(nullptr, a.Ptr()); }

// Flag 0x10 hides the parts unless 0x10000000 is set as well: 0x10 hides them, 0x10000010 shows
// them.
bool ItemHidesNameParts(uint32_t itemFlags) {
    return (itemFlags & 0x10) && !(itemFlags & 0x10000000);
}

}  // namespace

// ---- line functions -----------------------------------------------------------

void ItemNameComposer::Line(unsigned section, unsigned color, const wchar_t* coded) {
    // Only the text accumulates. Calls made before the next Flush join into one line, and the last
    // call decides the section and colour of the whole line.
    m_section = section;
    m_colorCurr = color;
    Append(m_line, coded);
}

// Notes gather apart from the line and are written behind the next line that Flush finds
// non-empty.
void ItemNameComposer::Note(const wchar_t* coded) {
    if (!Empty(m_notes))
        TextAppendIdToBuffer(&m_notes, STR_NOTE_JOIN);
    Append(m_notes, coded);
}

// The first text wins: once the part is filled, later calls change nothing. m_itemFlags must be
// set before this is called, which Reset does.
void ItemNameComposer::SetPartA(const wchar_t* coded) {
    if (Empty(m_partA) && coded && !ItemHidesNameParts(m_itemFlags))
        Append(m_partA, coded);
}

void ItemNameComposer::SetPartB(const wchar_t* coded) {
    if (Empty(m_partB) && coded && !ItemHidesNameParts(m_itemFlags))
        Append(m_partB, coded);
}

// Moves the pending line and its notes into a section. With no line pending it returns at once and
// keeps the notes for a later line, so an extra Flush costs nothing and adds no blank line.
void ItemNameComposer::Flush() {
    if (Empty(m_line))
        return;
    // An out-of-range section is reported and its line goes to the last section, which keeps the
    // index inside m_sections.
    if (m_section >= NAME_SECTIONS) {
        AssertFail("m_section < arrsize(m_sections)", __FILE__, __LINE__);
        m_section = NAME_SECTIONS - 1;
    }
    // The separator goes in front of every line but the section's first, so a section never begins
    // with one.
    TextWordArray& section = m_sections[m_section];
    if (!Empty(section))
        TextAppendIdToBuffer(&section, STR_SEPARATOR);
    unsigned color = m_colorCurr;
    // The item's flags are tested in order of precedence. Flag 0x10 alone gives colour 6 (text
    // 2371), 0x10 with 0x10000000 gives colour 7 (text 65820), and an item with none of the tested
    // flags gets colour 3.
    if (color == COLOR_FROM_ITEM) {
        // Remembered for BuildName, which wraps the name of an otherwise plain item in 2367
        // instead of 2365 once such a line exists. The lines must therefore be flushed before the
        // name is built.
        m_flags |= NAME_FLAG_COLOR2_LINE;
        if (m_itemFlags & 0x10)
            color = (m_itemFlags & 0x10000000) ? 7 : 6;
        else if (m_itemFlags & 0x400000)
            color = 4;
        else if (m_itemFlags & 0x20000)
            color = 5;
        else
            color = 3;
    } else if (color >= COLORS) {
        AssertFail("m_colorCurr < arrsize(s_colorText)", __FILE__, __LINE__);
        color = 1;
    }
    if (m_flags & NAME_FLAG_COLORED)
        Append(section, TextEncodeIdArgs(s_colorText[color], TEXT_PARAM_CODED1, m_line.Ptr(), 0));
    else
        Append(section, m_line.Ptr());
    // Notes follow their line without a separator and in a colour wrap of their own, so the line's
    // colour does not extend over them.
    if (!Empty(m_notes)) {
        const wchar_t* notes = TextEncodeIdArgs(STR_NOTES, TEXT_PARAM_CODED1, m_notes.Ptr(), 0);
        if (m_flags & NAME_FLAG_COLORED) {
            // 2369 needs both the caller's 0x200 and a requirement among the notes; otherwise the
            // notes take 2366, the text of colour 0.
            const unsigned wrap = (m_flags & NAME_FLAG_CALLER_200) && (m_flags & NAME_FLAG_NOTE_REQUIREMENT) ? 2369 : 2366;
            Append(section, TextEncodeIdArgs(wrap, TEXT_PARAM_CODED1, notes, 0));
        } else {
            Append(section, notes);
        }
        // Both belong to the line just written; left in place, they would show up again behind the
        // next one.
        m_flags &= ~NAME_FLAG_NOTE_REQUIREMENT;
        Clear(m_notes);
    }
    Clear(m_line);
}

// ---- names --------------------------------------------------------------------

namespace {

// Only reads the composer, so one composition can build the stack name and the single name in
// turn. It has to run after the code groups and Finish, since the flags it reads may change until
// then.
const wchar_t* BuildName(ItemNameComposer* c, unsigned quantity) {
    // A base name that is missing or malformed (it comes from the server)
    // gives no name rather than a broken coded string.
    if (!c->m_baseName)
        return nullptr;
    const wchar_t* base = c->m_baseName;
    const wchar_t* a = Ptr(c->m_partA);
    const wchar_t* b = Ptr(c->m_partB);
    // Each template that holds part B has a twin one id higher for a coloured part B, such as 2353
    // and 2354.
    const bool colorB = (c->m_flags & NAME_FLAG_PART_B_COLOR) != 0;
    const wchar_t* name;
    // Here the upgrade text stands in for the whole name: base, parts, quantity and colour wrap
    // are left out. The base name must still be present, or the function has already returned
    // null.
    if (c->m_type == 8 && c->m_upgradeText != ITEM_TEXT_NONE) {
        name = TextEncodeIdArgs(56261, TEXT_PARAM_CODED1, TextEncodeId(c->m_upgradeText), 0);
    } else {
        // Quantities 0 and 1 use the templates without a number. The plural flag forces the
        // numbered ones, so a quantity of 1 then appears as parameter 1.
        if (quantity <= 1 && !(c->m_flags & NAME_FLAG_PLURAL)) {
            if (a && b)
                name = TextEncodeIdArgs(colorB ? 2354 : 2353, 10, base, 11, a, 12, b, 0);
            else if (a)
                name = TextEncodeIdArgs(2352, 10, base, 11, a, 0);
            else if (b)
                name = TextEncodeIdArgs(colorB ? 2356 : 2355, 10, base, 11, b, 0);
            else
                name = base;
        } else {
            // Parameter 1 is the quantity, 10 the base and 11 the first part present, so a lone
            // part B travels in 11, not 12. The closing 0 ends the argument list.
            if (a && b)
                name = TextEncodeIdArgs(colorB ? 2360 : 2359, 1, quantity, 10, base, 11, a, 12, b, 0);
            else if (a)
                name = TextEncodeIdArgs(2358, 1, quantity, 10, base, 11, a, 0);
            else if (b)
                name = TextEncodeIdArgs(colorB ? 2362 : 2361, 1, quantity, 10, base, 11, b, 0);
            else
                name = TextEncodeIdArgs(2357, 1, quantity, 10, base, 0);
        }
        if (c->m_flags & NAME_FLAG_COLORED) {
            const uint32_t f = c->m_itemFlags;
            unsigned wrap;
            if (f & 0x10)
                wrap = (f & 0x10000000) ? 65820 : 2371;
            else if (f & 0x20000)
                wrap = 2368;
            else if (f & 0x400000)
                wrap = 2370;
            else
                wrap = (c->m_flags & NAME_FLAG_COLOR2_LINE) ? 2367 : 2365;
            name = TextEncodeIdArgs(wrap, TEXT_PARAM_CODED1, name, 0);
        }
    }
    // Appended after the colour wrap, so the tag stays outside the name's colour; it also follows
    // an upgrade name.
    if (c->m_flags & NAME_FLAG_GOLD_TAG)
        name = TextAppendId(name, 71729);
    return name;
}

// Gives every field a starting value, so nothing from outside the composition can leak into it.
// Must run before Prelude, which adds to m_flags.
void Reset(ItemNameComposer* c, const wchar_t* baseName, unsigned type, unsigned extra, unsigned callerFlags,
           uint32_t itemFlags) {
    c->m_baseName = baseName;
    c->m_itemFlags = itemFlags;
    c->m_type = type;
    c->m_extra = extra;
    c->m_flags = 0;
    // CHAR_ATTRIBS is one past the last valid attribute and so stands for no restriction.
    c->m_attribRestrict = CHAR_ATTRIBS;
    c->m_attribValue = 0;
    c->m_colorCurr = 1;
    c->m_damage = 14;
    c->m_upgradeText = ITEM_TEXT_NONE;
    c->m_kind = c->m_kindAttrib = 0;
    c->m_section = 2;
    Clear(c->m_notes);
    Clear(c->m_partA);
    Clear(c->m_partB);
    Clear(c->m_line);
    for (TextWordArray& s : c->m_sections)
        Clear(s);
    // Only these caller bits become composer flags here. Prelude and Finish test 0x8, 0x20, 0x40
    // and 0x80 on callerFlags directly.
    if (callerFlags & 0x1)
        c->m_flags |= NAME_FLAG_COLORED;
    if (callerFlags & 0x200)
        c->m_flags |= NAME_FLAG_CALLER_200;
    if (callerFlags & 0x400)
        c->m_flags |= NAME_FLAG_PLURAL;
    if (callerFlags & 0x100)
        c->m_flags |= NAME_FLAG_SKIP_NAME_PARTS;
}

void Prelude(ItemNameComposer* c, unsigned callerFlags, uint32_t goldTag, unsigned codeCount, const uint32_t* codes) {
    const uint32_t f = c->m_itemFlags;
    const unsigned type = c->m_type;
    // Needs both the caller's bit and a non-zero tag. Finish and BuildName then test the flag
    // alone.
    if ((callerFlags & 0x8) && goldTag)
        c->m_flags |= NAME_FLAG_GOLD_TAG;
    if (callerFlags & 0x20)
        c->m_flags |= NAME_FLAG_TYPE_LINE;
    if (f & 0x800000) {
        c->Line(1, 2, TextEncodeId(2453));
        c->Flush();
    }
    // Bits 26 and 27 form one two-bit number: 0x08000000 gives 2 and adds the line, while
    // 0x0C000000 gives 3 and does not.
    if (((f >> 26) & 3) == 2) {
        c->Line(2, 2, TextEncodeId(55327));
        c->Flush();
    }
    if ((f & 0x2) && (f & 0x4000) && type != 0) {
        c->Line(2, 1, TextEncodeId(70534));
        c->Flush();
    }
    if (callerFlags & 0x40) {
        unsigned id = 0;
        if (type == 0 || type == 17)
            id = 2461;
        else if (type == 8)
            id = 2454;
        else if (type == 21)
            id = 2460;
        else if (type == 11 && !(f & 0x20000) && !(f & 0x100))
            id = (f & 0x20) ? 2458 : 2457;
        if (id)
            c->Line(0, 1, TextEncodeId(id));
    }
    // Makes ItemNameCompose skip the code groups; the prelude and closing lines still appear.
    if (type == 17)
        c->m_flags |= NAME_FLAG_NO_CODES;
    // Writes the line queued above, and does nothing when no id was chosen.
    c->Flush();
    if ((f & 0x200000) && type != 5) {
        c->Line(2, 0, TextEncodeId(type == 32 ? 2451 : 2452));
        c->Flush();
    }
    // Runs ahead of the groups so that the restriction is known from the first group on, wherever
    // its code stands in the list. The code 0x27900509 has 0x279 = 633 in bits 20 to 29, and
    // yields attribute 5 and value 9. If several match, the last one counts.
    for (unsigned i = 0; i < codeCount; ++i) {
        const uint32_t code = codes[i];
        if (code < 0xC0000000u && ((code >> 20) & 0x3FF) == 633) {
            c->m_attribValue = code & 0xFF;
            c->m_attribRestrict = (code >> 8) & 0x3FF;
        }
    }
}

void Finish(ItemNameComposer* c, unsigned callerFlags, unsigned quantity, uint32_t value, uint32_t goldTag) {
    const unsigned type = c->m_type;
    // The line shows the worth of the whole quantity: 3 units of value 250 give 750. Types 3 and
    // 20 and items without flag 0x1 get no such line.
    if ((callerFlags & 0x80) && value && type != 20 && type != 3 && (c->m_itemFlags & 0x1)) {
        c->Line(2, 0, TextEncodeIdArgs(2442, 10, TextEncodeId(2393), 11,
                                       ItemCliFormatGold((uint32_t)(quantity * value), 1), 0));
        c->Flush();
    }
    if (c->m_flags & NAME_FLAG_GOLD_TAG) {
        c->Line(2, 8, TextEncodeIdArgs(2442, 10, TextEncodeId(71728), 11, ItemCliFormatGold(goldTag, 1), 0));
        c->Flush();
    }
    if (c->m_flags & NAME_FLAG_TYPE_LINE) {
        unsigned id = 0;
        switch (type) {
            case 0: case 17: id = 2462; break;
            case 8: id = 2455; break;
            case 10: id = 2456; break;
            case 14: id = 2459; break;
            case 31: id = 2463; break;
            case 33: id = 771; break;
            case 34: id = 770; break;
            default: break;
        }
        if (id)
            c->Line(2, 0, TextEncodeId(id));
    }
    // A line still pending here would be lost, because the description is put together from
    // m_sections alone.
    c->Flush();
}

}  // namespace

// Each output pointer may be null, and the stack name is also the return value. A missing base
// name makes the names null but does not stop the description.
const wchar_t* ItemNameCompose(const wchar_t* nameCodes, unsigned quantity, unsigned type, unsigned extra,
                               unsigned callerFlags, uint32_t itemFlags, uint32_t value, uint32_t goldTag,
                               unsigned codeCount, const uint32_t* codes, const wchar_t** outName,
                               const wchar_t** outSingle, const wchar_t** outDesc) {
    // The state is rebuilt by every composition, and the results live in
    // the text system's frame buffers: a composer per call.
    ItemNameComposer composer;
    ItemNameComposer* c = &composer;
    if (!codes)
        codeCount = 0;
    // An empty name counts as missing, which also keeps it from being logged as malformed below.
    if (nameCodes && !nameCodes[0])
        nameCodes = nullptr;
    if (nameCodes && !TextValidateCoded(nameCodes)) {
        LogMsg(LOG_SEVERITY_WARNING, "Item names: malformed base name of an item of type %u", type);
        nameCodes = nullptr;
    }
    Reset(c, nameCodes, type, extra, callerFlags, itemFlags);
    Prelude(c, callerFlags, goldTag, codeCount, codes);
    // A code below 0xC0000000 with bit 0x80000 closes its group. With codes A, B, C and the bit on
    // B alone, the groups are A B and then C.
    if (!(c->m_flags & NAME_FLAG_NO_CODES) && codeCount) {
        const uint32_t* end = codes + codeCount;
        const uint32_t* group = codes;
        for (const uint32_t* p = codes; p < end; ++p) {
            if (*p < 0xC0000000u && (*p & 0x80000)) {
                ItemCodeDescribeGroup(c, group, p + 1, end);
                group = p + 1;
            }
        }
        // Codes after the last closing bit still form a group, so a list without any such bit is
        // described as a single group.
        if (group < end)
            ItemCodeDescribeGroup(c, group, end, end);
    }
    Finish(c, callerFlags, quantity, value, goldTag);

    // For type 20 the value is the number shown: quantity 1 with value 250 is named as 250 units.
    const wchar_t* name = BuildName(c, type == 20 ? value : quantity);
    if (outName)
        *outName = name;
    if (outSingle) {
        *outSingle = BuildName(c, 1);
    }
    if (outDesc) {
        // Joins the sections with the same separator that stands between lines. Empty sections are
        // skipped, so no separator is doubled, leading or trailing.
        TextWordArray desc;
        Append(desc, Ptr(c->m_sections[0]));
        for (unsigned s = 1; s < NAME_SECTIONS; ++s) {
            if (Empty(c->m_sections[s]))
                continue;
            if (!Empty(desc))
                TextAppendIdToBuffer(&desc, STR_SEPARATOR);
            Append(desc, c->m_sections[s].Ptr());
        }
        *outDesc = Out(desc);
    }
    return name;
}

// Splits at the thousands: 999 uses 2498 with 999, 3000 uses 2499 with 3, and 3250 passes 3 and
// 250 to 2500 or, when flag is 0, to 2501.
const wchar_t* ItemCliFormatGold(uint32_t amount, unsigned flag) {
    if (amount < 1000)
        return TextEncodeIdArgs(2498, TEXT_PARAM_NUM1, (unsigned)amount, 0);
    if (amount % 1000 == 0)
        return TextEncodeIdArgs(2499, TEXT_PARAM_NUM1, (unsigned)(amount / 1000), 0);
    return TextEncodeIdArgs(flag ? 2500 : 2501, TEXT_PARAM_NUM1, (unsigned)(amount / 1000), TEXT_PARAM_NUM1 + 1,
                            (unsigned)(amount % 1000), 0);
}

const wchar_t* ItemAttribRankText(unsigned attribute, unsigned rank) {
    if (attribute >= CHAR_ATTRIBS) {
        LogMsg(LOG_SEVERITY_WARNING, "Item names: attribute %u is out of range", attribute);
        return nullptr;
    }
    const wchar_t* text = TextEncodeId(ConstAttribGetNameTextId(attribute));
    // Any other rank, 0 included, leaves the plain attribute name.
    if (rank >= 1 && rank <= 3)
        text = TextEncodeIdArgs(2443, 10, text, 11, TextEncodeId(s_rankText[rank - 1]), 0);
    return text;
}

unsigned ItemNameTypeText(unsigned value) {
    for (const TypeText& t : s_typeText)
        if (t.value == value)
            return t.text;
    return ITEM_TEXT_NONE;
}

// ---- the item API built on the composer ------------------------------------------

namespace {

// The common entry check of the item functions below: null when the item is not found or its high
// detail is absent, so callers must test the result before they read any name field.
ItemClient::CItem* NameItem(unsigned itemId) {
    ItemClient::CItem* item = ItemClient::ItemGetAsserted(ItemCliGetContext(), itemId, "ptr");
    if (item && !item->IsDetailHigh()) {
        AssertFail("ptr->IsDetailHigh()", __FILE__, __LINE__);
        return nullptr;
    }
    return item;
}

// Flag 0x2 selects the stack name, its absence the name of one unit, and only the selected one is
// requested. A quantity of 0 means the item's own quantity.
void NameComposeItem(ItemClient::CItem* item, unsigned flags, unsigned quantity, unsigned extra,
                     const wchar_t** outName, const wchar_t** outDesc) {
    const wchar_t* name = nullptr;
    const wchar_t* single = nullptr;
    ItemNameCompose(item->m_nameCodes, quantity ? quantity : item->m_quantity, item->m_data.type, extra, flags,
                    item->m_data.flags, item->m_data.value, item->m_goldTag, item->m_codeCount, item->m_codes,
                    (flags & 0x2) ? &name : nullptr, (flags & 0x2) ? nullptr : &single, outDesc);
    if (outName)
        *outName = (flags & 0x2) ? name : single;
}

// The custom-text and 77462 additions to a description.
const wchar_t* NameAdditions(ItemClient::CItem* item, unsigned flags, const wchar_t* desc) {
    // Added on top of the finished description, stored or freshly composed. With no description
    // yet, the addition stands alone, without a leading separator.
    if ((flags & 0x4) && item->m_customText) {
        const wchar_t* custom = TextEncodeIdArgs(2503, TEXT_PARAM_STR1, item->m_customText, 0);
        desc = desc && desc[0] ? TextConcatCoded(TextAppendId(desc, STR_SEPARATOR), custom) : custom;
    }
    if ((flags & 0x10) && (item->m_data.flags & 0x40000000))
        desc = desc && desc[0] ? TextAppendId(TextAppendId(desc, STR_SEPARATOR), 77462) : TextEncodeId(77462);
    return desc;
}

}  // namespace

const wchar_t* ItemCliGetItemDetail(unsigned itemId, unsigned flags, unsigned quantity) {
    ItemClient::CItem* item = NameItem(itemId);
    if (!item)
        return nullptr;
    // With both low bits set and no quantity override, the stored name is returned instead of
    // running a composition.
    if ((flags & 3) == 3 && !quantity)
        return item->m_nameText;
    const wchar_t* name = nullptr;
    NameComposeItem(item, flags, quantity, 0, &name, nullptr);
    return name;
}

void ItemCliGetItemName(unsigned itemId, unsigned flags, unsigned quantity, unsigned extra, const wchar_t** outName,
                        const wchar_t** outDesc) {
    ItemClient::CItem* item = NameItem(itemId);
    if (!item) {
        if (outName)
            *outName = nullptr;
        if (outDesc)
            *outDesc = nullptr;
        return;
    }
    // 0xFD is every bit of the low byte except 0x2, which merely picks between the two stored
    // names: 0xFF returns the stack name, 0xFD the single one. A quantity override always composes
    // afresh.
    if ((flags & 0xFD) == 0xFD && !quantity) {
        if (outName)
            *outName = (flags & 0x2) ? item->m_nameText : item->m_singleName;
        if (outDesc)
            *outDesc = item->m_descText;
    } else {
        NameComposeItem(item, flags, quantity, extra, outName, outDesc);
    }
    // Applies to both branches, since neither the stored nor the composed text passes through
    // NameAdditions earlier.
    if (outDesc)
        *outDesc = NameAdditions(item, flags, *outDesc);
}

void ItemCliGetItemName2(unsigned itemId, unsigned flags, unsigned quantity, const wchar_t** outName,
                         const wchar_t** outDesc) {
    ItemCliGetItemName(itemId, flags, quantity, 0, outName, outDesc);
}

const wchar_t* ItemCliGetItemInfoText(unsigned itemId, unsigned flags, unsigned extra) {
    ItemClient::CItem* item = NameItem(itemId);
    if (!item)
        return nullptr;
    const wchar_t* desc = nullptr;
    // The stored description serves only when extra is 0 and bits 0x80, 0x40, 0x20, 0x4 and 0x1
    // are all set; any other request is composed with the item's own quantity.
    if (!extra && (flags & 0xE5) == 0xE5)
        desc = item->m_descText;
    else
        NameComposeItem(item, flags, 0, extra, nullptr, &desc);
    return NameAdditions(item, flags, desc);
}

void ItemCliGetPvpItemName(unsigned pvpItemIndex, unsigned flags, const wchar_t** outName, const wchar_t** outDesc) {
    // On a bad index the outputs are left as the caller set them, unlike ItemCliGetItemName, which
    // nulls them for a missing item.
    if (pvpItemIndex >= ITEM_PVP_ITEM_COUNT) {
        AssertFail("pvpItemIndex < ITEM_PVP_ITEM_COUNT", __FILE__, __LINE__);
        return;
    }
    const ConstItemPvp* pvp = ConstItemPvpGet(pvpItemIndex);
    // Its item code, then its further codes.
    TArray<uint32_t> codes;
    codes.Add(pvp->itemCode);
    if (pvp->codeCount && pvp->codes)
        codes.Append(pvp->codes, pvp->codeCount);
    // This value is not below 0xC0000000, so it cannot close a group: it joins the last open
    // group, or forms one of its own if the code before it closed one.
    codes.Add(0xC0000000u);
    // Flag 0x1 is cleared and value and gold tag are 0, so Finish adds neither a value line nor a
    // gold tag line. The name comes through the single-unit output.
    ItemNameCompose(TextEncodeId(pvp->nameTextId), 1, pvp->itemType, 0, flags, pvp->itemFlags & ~1u, 0, 0,
                    codes.Count(), codes.Ptr(), nullptr, outName, outDesc);
}

void ItemCliGetPvpUnlockName(unsigned unlockIndex, unsigned flags, unsigned codeCount, const uint32_t* codes,
                             const wchar_t** outName, const wchar_t** outDesc) {
    if (unlockIndex >= ITEM_PVP_UNLOCK_COUNT) {
        AssertFail("unlockIndex < ITEM_PVP_UNLOCK_COUNT", __FILE__, __LINE__);
        return;
    }
    const ConstItemPvpUnlock* unlock = ConstItemPvpGetUnlock(unlockIndex);
    // The type is fixed at 8, so an upgrade text found among the codes replaces the unlock's own
    // name in BuildName. Null codes are allowed and count as none.
    ItemNameCompose(TextEncodeId(unlock->nameTextId), 1, 8, 0, flags, unlock->itemFlags & ~1u, 0, 0, codeCount, codes,
                    nullptr, outName, outDesc);
}
