// The item-name composer: turns an item's base-name coded string and its item
// codes into the coded strings of its name for a stack, its name for one unit
// and its description.
#pragma once
#include <stdint.h>

// Composes the item's texts; each out pointer may be null.  The texts are
// frame-buffer coded strings (valid until the text system releases its frame
// buffers); outDesc is null when the description is empty.  Answers the name
// for the stack.
const wchar_t* ItemNameCompose(const wchar_t* nameCodes, unsigned quantity, unsigned type, unsigned extra,
                               unsigned callerFlags, uint32_t itemFlags, uint32_t value, uint32_t goldTag,
                               unsigned codeCount, const uint32_t* codes, const wchar_t** outName,
                               const wchar_t** outSingle, const wchar_t** outDesc);

// A gold amount: below 1000 2498 {1: amount}; a multiple of 1000 2499
// {1: thousands}; otherwise (flag ? 2500 : 2501) {1: thousands, 2: rest}.
const wchar_t* ItemCliFormatGold(uint32_t amount, unsigned flag);

// The attribute's name, wrapped with the rank text for ranks 1-3.  An
// attribute out of range logs and gives null.
const wchar_t* ItemAttribRankText(unsigned attribute, unsigned rank);

// The display text of an item type for codes 11, 20 and 625; 100298 when the
// type shows nothing.
unsigned ItemNameTypeText(unsigned value);

// ---- the item API built on the composer (items with their detail) ----
// Flags: 0x2 the name for the stack (else for one unit), 0x4 append the
// item's custom text, 0x10 append text 77462 for item flag 0x40000000; the
// rest are composer caller flags.  Quantity 0 means the item's own.

// The item's name.
const wchar_t* ItemCliGetItemDetail(unsigned itemId, unsigned flags, unsigned quantity);
// The item's name and description (either out pointer may be null).
void ItemCliGetItemName(unsigned itemId, unsigned flags, unsigned quantity, unsigned extra, const wchar_t** outName,
                        const wchar_t** outDesc);
void ItemCliGetItemName2(unsigned itemId, unsigned flags, unsigned quantity, const wchar_t** outName,
                         const wchar_t** outDesc);
// The item's description.
const wchar_t* ItemCliGetItemInfoText(unsigned itemId, unsigned flags, unsigned extra);
// The name for one and the description of a PvP item and of a PvP unlock
// composed as a component with the caller's codes.
void ItemCliGetPvpItemName(unsigned pvpItemIndex, unsigned flags, const wchar_t** outName, const wchar_t** outDesc);
void ItemCliGetPvpUnlockName(unsigned unlockIndex, unsigned flags, unsigned codeCount, const uint32_t* codes,
                             const wchar_t** outName, const wchar_t** outDesc);
