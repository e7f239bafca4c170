// Template codes: the portable text form of a skill template (professions,
// attribute ranks, the eight skills of a bar) or an equipment template (PvP
// items with their upgrades).
//
// A code is a stream of bit fields written least significant bit first
// (base/services/bitstream.h), spelled six bits a character with the
// alphabet "A-Z a-z 0-9 + /": character k carries stream bits 6k (its
// value's bit 0) to 6k + 5.  This is not the usual base64 bit order, and no
// filler character is written.  Codes are exchanged between players, so
// every width and order here is part of the format.
#pragma once
#include <stdint.h>

#include <string>

#include "base/rtl/array.h"

class CBitReader;
class CBitWriter;

enum : unsigned {
    ACCOUNT_TEMPLATE_TYPE_SKILL = 0,
    ACCOUNT_TEMPLATE_TYPE_EQUIP = 1,
    ACCOUNT_TEMPLATE_TYPES = 2,      // also: the text is no valid code

    ACCOUNT_TEMPLATE_ERROR_DATA = 0,
    ACCOUNT_TEMPLATE_ERROR_NAME = 1,
    ACCOUNT_TEMPLATE_ERROR_FILE = 2,
    ACCOUNT_TEMPLATE_ERROR_NONE = 3,

    ACCOUNT_TEMPLATE_ATTRIBS = 12,
    ACCOUNT_TEMPLATE_SKILLS = 8,
    ACCOUNT_TEMPLATE_ITEMS = 7,
    ACCOUNT_TEMPLATE_UNLOCKS = 3,    // upgrade slots of an item

    // Header types of the current header (type, then version 0).
    TEMPLATE_CODE_TYPE_SKILL = 14,
    TEMPLATE_CODE_TYPE_EQUIP = 15,
    // The older 4-bit header: type 1 is an equipment code to
    // TemplateDecodeAny, any other a skill code.
    TEMPLATE_CODE_OLD_TYPE_EQUIP = 1,
};

struct AccountTemplateDataSkill {
    int32_t profPrimary;      // 1..10
    int32_t profSecondary;    // 0..10, 0 = none
    int32_t attribCount;      // used pairs, 0..11
    int32_t attrib[ACCOUNT_TEMPLATE_ATTRIBS];
    int32_t attribValue[ACCOUNT_TEMPLATE_ATTRIBS];
    int32_t skill[ACCOUNT_TEMPLATE_SKILLS];   // 0 = empty slot
};
static_assert(sizeof(AccountTemplateDataSkill) == 35 * 4, "35 words");

struct AccountTemplateItem {
    uint32_t equipSlot;       // below 9
    uint32_t pvpItemIndex;    // below 340
    uint32_t unlockCount;     // 0..3
    uint32_t unlockId[ACCOUNT_TEMPLATE_UNLOCKS];   // each below 390
    uint32_t option;          // 0 or 2..13
};

struct AccountTemplateDataEquip {
    uint32_t itemCount;       // 0..7
    AccountTemplateItem item[ACCOUNT_TEMPLATE_ITEMS];
};
static_assert(sizeof(AccountTemplateDataEquip) == 50 * 4, "50 words");

// ---- account API ----

// Writes the code of the data into code.  Data that does not fit the
// format is a programming error: asserted, and false with code empty.
bool AcctTemplateSkillToCode(const AccountTemplateDataSkill& data, std::wstring* code);
bool AcctTemplateEquipToCode(const AccountTemplateDataEquip& data, std::wstring* code);
// Decode a zero-terminated code: 1 and the data, or 0 with the record
// zero-filled and *error = ACCOUNT_TEMPLATE_ERROR_DATA (error may be null).
int AcctTemplateDecodeSkill(const wchar_t* code, AccountTemplateDataSkill* skillData, unsigned* error);
int AcctTemplateDecodeEquip(const wchar_t* code, AccountTemplateDataEquip* equipData, unsigned* error);
// ACCOUNT_TEMPLATE_TYPE_SKILL, ..._EQUIP, or ACCOUNT_TEMPLATE_TYPES when
// the text is no valid code.
unsigned AcctCliTemplateIsCode(const wchar_t* templateCode);
// 1 when the secondary profession is set and a used attribute or a skill
// of the template belongs to it.
int AcctTemplateUsesSecondary(const AccountTemplateDataSkill& data);
// Clears the secondary profession unless the template uses it.
void AcctTemplateClearUnusedSecondary(AccountTemplateDataSkill* data);
// Whether a record built elsewhere (from what the game server reported) is
// a template by the same rules as a decoded code: it is encoded and read
// back.  Never asserts: a record the encoder would refuse is simply not
// valid.
bool AcctTemplateSkillIsValid(const AccountTemplateDataSkill& data);
bool AcctTemplateEquipIsValid(const AccountTemplateDataEquip& data);

// ---- building blocks ----

// The alphabet step: bytes to text, and text to bytes.  Decoding stops at
// the first character outside the alphabet (the terminator, a blank, "=",
// any other); the text is read as UTF-16 directly, so no code page can turn
// another character into an alphabet one.
void TemplateBase64Encode(const TArray<uint8_t>& bytes, std::wstring* text);
void TemplateBase64Decode(TArray<uint8_t>* bytes, const wchar_t* text);
// The same over single-byte text (the template files).
void TemplateBase64DecodeBytes(TArray<uint8_t>* bytes, const char* text, unsigned length);
// Header and body to a writer (the caller flushes); false (asserted) for
// data that does not fit the format.
bool TemplateSkillEncode(CBitWriter* writer, const AccountTemplateDataSkill& data);
bool TemplateEquipWrite(CBitWriter* writer, const AccountTemplateDataEquip& data);
// Header and body of the asked kind; 1 when valid.  Every field read is
// stored, even when the template turns out invalid.
int TemplateSkillRead(AccountTemplateDataSkill* data, CBitReader* reader);
int TemplateEquipRead(AccountTemplateDataEquip* data, CBitReader* reader);
// A code of either kind: 0 skill (skillData filled), 1 equipment
// (equipData filled), 2 invalid.
unsigned TemplateDecodeAny(CBitReader* reader, AccountTemplateDataSkill* skillData,
                           AccountTemplateDataEquip* equipData);
