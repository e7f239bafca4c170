// The name composer's state, shared by the composer and the item-code
// describer.
#pragma once
#include <stdint.h>

#include "engine/text/textcoded.h"

enum : unsigned {
    ITEM_TEXT_NONE = 100298,           // a string id that shows nothing

    NAME_FLAG_COLOR2_LINE = 0x1,       // a line of colour 2 was emitted
    NAME_FLAG_DAMAGE_PREFIX = 0x2,     // part A holds a damage prefix
    NAME_FLAG_COLORED = 0x4,           // lines and names are wrapped in colour texts
    NAME_FLAG_PLURAL = 0x8,            // always the plural templates
    NAME_FLAG_UPGRADE_SEEN = 0x10,
    NAME_FLAG_PART_A_SEEN = 0x20,
    NAME_FLAG_PART_B_SEEN = 0x40,
    NAME_FLAG_NO_CODES = 0x80,         // the codes are not described
    NAME_FLAG_GOLD_TAG = 0x100,
    NAME_FLAG_CALLER_200 = 0x200,
    NAME_FLAG_NOTE_REQUIREMENT = 0x400,// the notes hold an attribute requirement
    NAME_FLAG_TYPE_LINE = 0x800,
    NAME_FLAG_SKIP_NAME_PARTS = 0x1000,
    NAME_FLAG_PART_B_COLOR = 0x2000,   // part B names the item's colour

    NAME_SECTIONS = 3,
};

struct ItemNameComposer {
    uint32_t m_attribValue;
    uint32_t m_attribRestrict;
    const wchar_t* m_baseName;
    uint32_t m_colorCurr;
    uint32_t m_damage;
    uint32_t m_flags;
    uint32_t m_upgradeText;
    uint32_t m_itemFlags;
    uint32_t m_type;
    uint32_t m_extra;
    uint32_t m_kind;
    uint32_t m_kindAttrib;
    uint32_t m_section;
    TextWordArray m_notes;
    TextWordArray m_partA;
    TextWordArray m_line;
    TextWordArray m_sections[NAME_SECTIONS];
    TextWordArray m_partB;

    // line(s, k) T: targets section s in colour k and appends the text.
    void Line(unsigned section, unsigned color, const wchar_t* coded);
    // Appends a note, joined to earlier ones by string 2475.
    void Note(const wchar_t* coded);
    // Moves the line (and its notes) into its section.
    void Flush();
    // Sets a name part unless one is already set or the item hides them.
    void SetPartA(const wchar_t* coded);
    void SetPartB(const wchar_t* coded);
};

// Describes one group of codes [group, groupEnd); `end` ends all of the
// item's codes (for codes that look ahead).  Ends by flushing the line.
void ItemCodeDescribeGroup(ItemNameComposer* composer, const uint32_t* group, const uint32_t* groupEnd,
                           const uint32_t* end);

// The described identifiers, in ascending order, for checks of the table.
unsigned ItemCodeGetDescribedIds(const uint16_t** outIds);
