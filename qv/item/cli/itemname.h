// The item-name composer: turns an item's base-name coded string and its item
// codes into the coded strings of its name for a stack, its name for one unit
// and its description.
#pragma once
#include <stdint.h>

// Composes the item's texts; each out pointer may be null.  The texts stay
// valid until the next composition.  Answers the name for the stack.
const wchar_t* ItemNameCompose(const wchar_t* nameCodes, unsigned quantity, unsigned type, unsigned extra,
                               unsigned callerFlags, uint32_t itemFlags, uint32_t value, uint32_t goldTag,
                               unsigned codeCount, const uint32_t* codes, const wchar_t** outName,
                               const wchar_t** outSingle, const wchar_t** outDesc);
