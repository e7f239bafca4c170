// Floating numbers: the signed numbers (damage, healing) that rise over an
// agent as a row of textured glyph quads, optionally followed by the icon
// or the name of the skill that caused them.
#pragma once
#include <stdint.h>

#include "qv/ui/game/agenttext/atmodeltext.h"

// Glyphs of the number texture: a 4 x 3 grid of quarter-size cells; 0-9
// the digits, 10 minus, 11 plus.
enum : unsigned {
    FLOATER_CHARACTERS = 12,
    AT_NUMBER_GLYPH_MINUS = 10,
    AT_NUMBER_GLYPH_PLUS = 11,
};
// Every digit of a 32-bit value and its sign.
enum : unsigned { AT_NUMBER_MAX_GLYPHS = 11 };
// Skill display of the create record.
enum : unsigned { AT_NUMBER_SKILL_ICON = 1, AT_NUMBER_SKILL_NAME = 2 };
// The five number materials and their textures (archive file ids).
enum : unsigned { AT_NUMBER_MATERIALS = 5 };
extern const unsigned AT_NUMBER_TEXTURE_FILES[AT_NUMBER_MATERIALS];
// Colours of a skill name: caused by a valid agent not of allegiance 3,
// or otherwise.
enum : uint32_t { AT_NUMBER_NAME_COLOR = 0xFFFFFF00u, AT_NUMBER_NAME_COLOR_OTHER = 0xFFFF8080u };
// The skill name's text control: child 2.
enum : unsigned { AT_NUMBER_NAME_CHILD = 2, AT_NUMBER_NAME_STYLE = 0x184200 };

// Texture rectangle of a glyph {left u, top v, right u, bottom v}.
struct AtNumberGlyphRect {
    float u0, v0, u1, v1;
};
AtNumberGlyphRect AtNumberGlyph(unsigned glyph);

// The glyph sequence of a value, sign first (none for 0); returns n, the
// count.
unsigned AtNumberGlyphs(int32_t value, unsigned glyphs[AT_NUMBER_MAX_GLYPHS]);
// The material of a number (0-4) by its kind, value and the agent that
// caused it.
unsigned AtNumberMaterialIndex(uint32_t kind, int32_t value, unsigned sourceAgent);

// One vertex of the glyph quads: position, then texture coordinates.
struct AtNumberVertex {
    float x, y, z;
    float u, v;
};
// The digit geometry of a value: four vertices and six indices per glyph;
// the box's width is 16 n, the first quad starts at -8 n.
void AtNumberDigitGeometry(int32_t value, TArray<AtNumberVertex>* vertices, TArray<uint16_t>* indices);

class AtModelNumber : public AtModelFloat {
public:
    explicit AtModelNumber(unsigned frameId);
    ~AtModelNumber() override;

    void Create(const void* record) override;
    // The glyph quads (and the skill icon) as the model.
    void BuildNumberModel();
    // Places the skill name (child 2) under the digits from its natural size.
    void PlaceSkillName();

    unsigned m_skillId = 0;
    unsigned m_skillImage = ~0u;        // slot in the numbers' icon list
    unsigned m_skillDisplay = 0;
    FrameSizeF m_digitsBox = {0, 0};    // the box before the skill name
};

// Part of AgentTextStartup and AgentTextShutdown.
void NumbersStartup();
void NumbersShutdown();

int AtModelNumberProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
