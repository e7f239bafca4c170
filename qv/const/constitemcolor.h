// Item colours by material, the stored colour entries and the packed dye
// colours of items.
#pragma once
#include <stdint.h>

#include "qv/const/constchar.h"    // ConstColorEntry
#include "qv/const/constcolor.h"   // ConstColorTransform

enum : unsigned {
    ITEM_COLORS = 14,                  // colour 0 = none
    ITEM_MATERIALS = 50,
    ITEM_COLOR_SLOT_COLORS = 8,
    ITEM_COLOR_IDENTITY = 0,           // no dye (with ITEM_COLOR_FLAG_IDS)
    ITEM_COLOR_CODE_IDENTITY = 57400,  // no dye (a transform code)
};

enum : uint32_t {
    ITEM_COLOR_FLAG_IDS = 0x20000000,  // the packed value holds colour ids
};

// The entry of a colour (< ITEM_COLORS) for a material (< ITEM_MATERIALS).
const ConstColorEntry* ConstItemGetColorMaterial(unsigned color, unsigned material);
// The colour's name text id.
unsigned ConstItemGetColorValue(unsigned color);
// The transform an entry stands for.
void ConstColorUnpackHsl(const ConstColorEntry* entry, ConstColorTransform* out);
// Three bytes a, b, c -> {angle, 1 + b / 100, 1 + c / 100}.
void ConstColorUnpackTransform(uint8_t a, uint8_t b, uint8_t c, float out[3]);
// The entry's colour as blue, green, red bytes.
void ConstColorUnpackDye(const ConstColorEntry* entry, uint8_t outBgr[3]);
// The transform of a packed dye colour for a material.
void ConstItemColorGetTransform(uint32_t packed, uint32_t flags, unsigned material, ConstColorTransform* out);
// Whether the packed dye means no dye.
bool ConstItemColorIsIdentity(uint32_t packed, uint32_t flags);
// The dye colour id offered for slot colour `index`; 0 from index 8 on.
unsigned ConstItemColorGetSlotColor(unsigned index);
