// Template codes: bit layouts, widths, validity and the text alphabet.
#include "qv/account/accttemplatecode.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/services/bitstream.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constitempvp.h"
#include "qv/const/constskill.h"

namespace {

// Turns skill and equipment templates into short text codes and back. Encoding checks a record,
// packs its fields into a bit stream, flushes it and spells every 6 bits as one character;
// decoding reverses this, reads a header to learn the layout and then checks the fields against
// the game's constant tables. Field widths travel in the stream, so a body can only be read front
// to back in the order it was written. The writers check ranges while the readers also judge
// meaning, and so the validity functions write a record and read it back.
const char kTemplateAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum : unsigned {
    TEMPLATE_EQUIP_SLOTS = 9,
    TEMPLATE_OPTION_LIMIT = 14,
    TEMPLATE_SKILL_AVAILABLE = 1,
};

// The value of an alphabet character, -1 for any other.
int TemplateCharValue(unsigned c) {
    if (c >= 'A' && c <= 'Z')
        return (int)(c - 'A');
    if (c >= 'a' && c <= 'z')
        return (int)(c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return (int)(c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Position of the highest set bit plus 1, of max(m, 1).
unsigned TemplateBits(unsigned m) {
    // Zero still needs a field one bit wide.
    if (!m)
        m = 1;
    unsigned bits = 0;
    // For m = 5 the loop sees 5, 2 and 1 and returns 3; for 8 it returns 4.
    while (m) {
        ++bits;
        m >>= 1;
    }
    return bits;
}

// Reads the header.  Returns the kind of the current header (14 or 15 with
// version 0), or for the older header the type itself (the body follows at
// once); -1 for the current header with another version.
int TemplateReadHeader(CBitReader* reader) {
    const unsigned type = reader->Read(4);
    // Only the two current types are followed by a version, so an older code must not have 4 more
    // bits taken from it here: they already belong to the body.
    if (type == TEMPLATE_CODE_TYPE_SKILL || type == TEMPLATE_CODE_TYPE_EQUIP) {
        const unsigned version = reader->Read(4);
        return version == 0 ? (int)type : -1;
    }
    return (int)type;
}

// Stores what it reads and keeps reading after a bad value, collecting the verdict in valid. A 0
// result can therefore leave a partly filled record; TemplateDecode clears it for its callers.
int TemplateSkillBody(AccountTemplateDataSkill* data, CBitReader* reader) {
    bool valid = true;
    // Both professions share one width of 4, 6, 8 or 10 bits, for p = 0 to 3.
    const unsigned p = reader->Read(2);
    data->profPrimary = (int32_t)reader->Read(2 * p + 4);
    data->profSecondary = (int32_t)reader->Read(2 * p + 4);
    if (data->profPrimary < 1 || data->profPrimary >= (int32_t)CHAR_PROFESSIONS || data->profSecondary < 0 ||
        data->profSecondary >= (int32_t)CHAR_PROFESSIONS)
        valid = false;
    const unsigned count = reader->Read(4);
    data->attribCount = (int32_t)count;
    if (count >= ACCOUNT_TEMPLATE_ATTRIBS)
        valid = false;
    const unsigned a = reader->Read(4);
    // The count comes from the code and can be as high as 15, so the loop is held to the size of
    // the arrays. A count equal to that size is refused as well, though its pairs are still read.
    const unsigned pairs = count < ACCOUNT_TEMPLATE_ATTRIBS ? count : ACCOUNT_TEMPLATE_ATTRIBS;
    for (unsigned i = 0; i < pairs; ++i) {
        const unsigned attrib = reader->Read(a + 4);
        const unsigned value = reader->Read(4);
        data->attrib[i] = (int32_t)attrib;
        data->attribValue[i] = (int32_t)value;
        // The continue keeps an attribute number outside the table away from the lookups below.
        if (value > 12 || attrib >= CHAR_ATTRIBS) {
            valid = false;
            continue;
        }
        // Once something is invalid the lookups can change nothing, but the remaining pairs are
        // still read to keep the stream in step.
        if (!valid)
            continue;
        const unsigned profession = ConstAttribGetProfession(attrib);
        // An attribute must belong to one of the two professions, and a profession's primary
        // attribute counts only when that profession is the primary one. A secondary profession
        // thus brings its other attributes but not that one.
        if (profession == CHAR_ATTRIB_PROFESSION_OTHER ||
            (profession != (unsigned)data->profPrimary && profession != (unsigned)data->profSecondary))
            valid = false;
        else if (ConstAttribIsPrimary(attrib) && profession != (unsigned)data->profPrimary)
            valid = false;
    }
    const unsigned s = reader->Read(4);
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i) {
        // The list has a fixed length with no count in the stream; skill 0 is an empty place and
        // needs no further check.
        const unsigned skill = reader->Read(s + 8);
        data->skill[i] = (int32_t)skill;
        if (!skill)
            continue;
        if (skill >= SKILLS) {
            valid = false;
            continue;
        }
        const ConstSkill* record = ConstSkillGet(skill);
        // Besides being available, a skill must have profession 0, which suits everybody, or match
        // the template's primary or secondary profession.
        if (record->data1 != TEMPLATE_SKILL_AVAILABLE ||
            (record->profession != 0 && record->profession != (unsigned)data->profPrimary &&
             record->profession != (unsigned)data->profSecondary))
            valid = false;
    }
    // Tested after the last field, so a code that breaks off early is refused even if the values
    // read so far looked acceptable.
    if (reader->IsEndOfData())
        valid = false;
    return valid ? 1 : 0;
}

int TemplateEquipBody(AccountTemplateDataEquip* data, CBitReader* reader) {
    bool valid = true;
    // The widths of item indices and unlock ids come first, since every item below is read with
    // them. They are stored in 4 bits each, so neither can exceed 15.
    const unsigned w = reader->Read(4);
    const unsigned u = reader->Read(4);
    data->itemCount = reader->Read(3);
    for (unsigned i = 0; i < data->itemCount; ++i) {
        AccountTemplateItem& item = data->item[i];
        item.equipSlot = reader->Read(3);
        item.pvpItemIndex = reader->Read(w);
        item.unlockCount = reader->Read(2);
        item.option = reader->Read(4);
        // The option limit is tighter than its 4 bits: values 14 and 15 can be stored but are
        // refused, and so is 1.
        if (item.pvpItemIndex >= ITEM_PVP_ITEM_COUNT || item.equipSlot >= TEMPLATE_EQUIP_SLOTS ||
            item.unlockCount > ACCOUNT_TEMPLATE_UNLOCKS || item.option >= TEMPLATE_OPTION_LIMIT || item.option == 1)
            valid = false;
        // The unlock ids follow their own item directly, so they have to be read even when the
        // item is already invalid; otherwise the next item would start at the wrong bit.
        for (unsigned j = 0; j < item.unlockCount; ++j) {
            item.unlockId[j] = reader->Read(u);
            if (item.unlockId[j] >= ITEM_PVP_UNLOCK_COUNT)
                valid = false;
        }
    }
    if (reader->IsEndOfData())
        valid = false;
    return valid ? 1 : 0;
}

}  // namespace

// ---- alphabet ----------------------------------------------------------------------

void TemplateBase64Encode(const TArray<uint8_t>& bytes, std::wstring* text) {
    CBitReader reader;
    reader.InitArray(bytes);
    // Rounds up to whole characters: 3 bytes give 29 / 6 = 4, and 4 bytes give 37 / 6 = 6, whose
    // 36 bits cover the 32.
    const unsigned chars = (bytes.Count() * 8 + 5) / 6;
    for (unsigned i = 0; i < chars; ++i)
        text->push_back((wchar_t)kTemplateAlphabet[reader.Read(6)]);
}

void TemplateBase64Decode(TArray<uint8_t>* bytes, const wchar_t* text) {
    CBitWriter writer;
    writer.Init(bytes);
    for (; *text; ++text) {
        const int value = TemplateCharValue((unsigned)*text);
        // The first character outside the alphabet ends the code without an error. The text before
        // it is kept, and the body readers decide whether that is enough.
        if (value < 0)
            break;
        writer.Write(6, (unsigned)value);
    }
    // Six-bit writes need not end on a byte boundary, so the writer is flushed before the bytes
    // are used.
    writer.Flush();
}

void TemplateBase64DecodeBytes(TArray<uint8_t>* bytes, const char* text, unsigned length) {
    CBitWriter writer;
    writer.Init(bytes);
    for (unsigned i = 0; i < length; ++i) {
        const int value = TemplateCharValue((unsigned char)text[i]);
        if (value < 0)
            break;
        writer.Write(6, (unsigned)value);
    }
    writer.Flush();
}

// ---- writing -------------------------------------------------------------------------

bool TemplateSkillEncode(CBitWriter* writer, const AccountTemplateDataSkill& data) {
    // All checks come before the first write, so a refused record adds nothing to the stream. They
    // cover ranges only: primary profession 0 passes here, but TemplateSkillBody refuses it.
    if (!(data.profPrimary >= 0 && data.profPrimary < (int32_t)CHAR_PROFESSIONS)) {
        AssertFail("data.profPrimary < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return false;
    }
    if (!(data.profSecondary >= 0 && data.profSecondary < (int32_t)CHAR_PROFESSIONS)) {
        AssertFail("data.profSecondary < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return false;
    }
    if (!(data.attribCount >= 0 && data.attribCount < (int32_t)ACCOUNT_TEMPLATE_ATTRIBS)) {
        AssertFail("data.attribCount < arrsize(data.attrib)", __FILE__, __LINE__);
        return false;
    }
    unsigned maxAttrib = 0;
    for (int32_t i = 0; i < data.attribCount; ++i) {
        if (!(data.attrib[i] >= 0 && data.attrib[i] < (int32_t)CHAR_ATTRIBS)) {
            AssertFail("data.attrib[index] < CHAR_ATTRIBS", __FILE__, __LINE__);
            return false;
        }
        if (!(data.attribValue[i] >= 0 && data.attribValue[i] <= 12)) {
            AssertFail("data.attribValue[index] <= 12", __FILE__, __LINE__);
            return false;
        }
        if ((unsigned)data.attrib[i] > maxAttrib)
            maxAttrib = (unsigned)data.attrib[i];
    }
    unsigned maxSkill = 0;
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i) {
        if (!(data.skill[i] >= 0 && data.skill[i] < (int32_t)SKILLS)) {
            AssertFail("data.skill[index] < SKILLS", __FILE__, __LINE__);
            return false;
        }
        if ((unsigned)data.skill[i] > maxSkill)
            maxSkill = (unsigned)data.skill[i];
    }
    const unsigned maxProf =
        (unsigned)(data.profPrimary > data.profSecondary ? data.profPrimary : data.profSecondary);
    const unsigned bProf = TemplateBits(maxProf);
    // Picks the smallest p whose width 2p + 4 holds the larger profession. Up to 4 bits give p =
    // 0; 5 or 6 bits give p = 1 and a width of 6; 7 bits give p = 2 and a width of 8.
    const unsigned p = bProf < 5 ? 0 : (bProf - 3) / 2;
    const unsigned bAttrib = TemplateBits(maxAttrib);
    const unsigned a = bAttrib >= 5 ? bAttrib - 4 : 0;
    const unsigned bSkill = TemplateBits(maxSkill);
    // The stream holds the width less 8. A largest skill of 1500 needs 11 bits, so s = 3 and each
    // skill takes 11 bits; up to 255 the width stays at 8.
    const unsigned s = bSkill >= 9 ? bSkill - 8 : 0;

    // From here on the order and widths must mirror TemplateReadHeader and TemplateSkillBody
    // exactly: nothing in the stream marks where a field begins.
    writer->Write(4, TEMPLATE_CODE_TYPE_SKILL);
    writer->Write(4, 0);
    writer->Write(2, p);
    writer->Write(2 * p + 4, (unsigned)data.profPrimary);
    writer->Write(2 * p + 4, (unsigned)data.profSecondary);
    writer->Write(4, (unsigned)data.attribCount);
    writer->Write(4, a);
    for (int32_t i = 0; i < data.attribCount; ++i) {
        writer->Write(a + 4, (unsigned)data.attrib[i]);
        writer->Write(4, (unsigned)data.attribValue[i]);
    }
    writer->Write(4, s);
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i)
        writer->Write(s + 8, (unsigned)data.skill[i]);
    return true;
}

bool TemplateEquipWrite(CBitWriter* writer, const AccountTemplateDataEquip& data) {
    // Unlike the skill widths, these depend on the table sizes and not on the record, so every
    // equipment code from one build uses the same two widths.
    const unsigned w = TemplateBits(ITEM_PVP_ITEM_COUNT + 1);
    const unsigned u = TemplateBits(ITEM_PVP_UNLOCK_COUNT + 1);
    if (data.itemCount > ACCOUNT_TEMPLATE_ITEMS) {
        AssertFail("data.itemCount <= arrsize(data.item)", __FILE__, __LINE__);
        return false;
    }
    for (unsigned i = 0; i < data.itemCount; ++i) {
        const AccountTemplateItem& item = data.item[i];
        // These limits are what the bit fields can hold: 3 bits for the slot, w for the index and
        // 4 for the option. Whether the index names an existing item is left to the reader.
        if (item.equipSlot >= 8 || item.pvpItemIndex >= (1u << w) || item.unlockCount > ACCOUNT_TEMPLATE_UNLOCKS ||
            item.option >= 16) {
            AssertFail("item fits the format", __FILE__, __LINE__);
            return false;
        }
        for (unsigned j = 0; j < item.unlockCount; ++j) {
            if (item.unlockId[j] >= (1u << u)) {
                AssertFail("item fits the format", __FILE__, __LINE__);
                return false;
            }
        }
    }
    writer->Write(4, TEMPLATE_CODE_TYPE_EQUIP);
    writer->Write(4, 0);
    writer->Write(4, w);
    writer->Write(4, u);
    writer->Write(3, data.itemCount);
    for (unsigned i = 0; i < data.itemCount; ++i) {
        const AccountTemplateItem& item = data.item[i];
        writer->Write(3, item.equipSlot);
        writer->Write(w, item.pvpItemIndex);
        writer->Write(2, item.unlockCount);
        writer->Write(4, item.option);
        for (unsigned j = 0; j < item.unlockCount; ++j)
            writer->Write(u, item.unlockId[j]);
    }
    return true;
}

// ---- reading -------------------------------------------------------------------------

int TemplateSkillRead(AccountTemplateDataSkill* data, CBitReader* reader) {
    const int type = TemplateReadHeader(reader);
    // Only the current equipment header is turned away by kind. With an older header, the caller's
    // choice of function decides how the body is read.
    if (type < 0 || type == (int)TEMPLATE_CODE_TYPE_EQUIP)
        return 0;
    return TemplateSkillBody(data, reader);
}

int TemplateEquipRead(AccountTemplateDataEquip* data, CBitReader* reader) {
    const int type = TemplateReadHeader(reader);
    if (type < 0 || type == (int)TEMPLATE_CODE_TYPE_SKILL)
        return 0;
    return TemplateEquipBody(data, reader);
}

// Here the header picks the body reader, and only the matching record is filled. The result is 2
// for an unknown version and for a body its reader refuses.
unsigned TemplateDecodeAny(CBitReader* reader, AccountTemplateDataSkill* skillData,
                           AccountTemplateDataEquip* equipData) {
    const int type = TemplateReadHeader(reader);
    if (type < 0)
        return 2;
    if (type == (int)TEMPLATE_CODE_TYPE_EQUIP || type == (int)TEMPLATE_CODE_OLD_TYPE_EQUIP)
        return TemplateEquipBody(equipData, reader) ? (unsigned)ACCOUNT_TEMPLATE_TYPE_EQUIP : 2u;
    return TemplateSkillBody(skillData, reader) ? (unsigned)ACCOUNT_TEMPLATE_TYPE_SKILL : 2u;
}

// ---- account API --------------------------------------------------------------------

bool AcctTemplateSkillToCode(const AccountTemplateDataSkill& data, std::wstring* code) {
    if (!code) {
        AssertFail("code", __FILE__, __LINE__);
        return false;
    }
    // Cleared before encoding, so a refused record leaves an empty string and not the caller's old
    // text.
    code->clear();
    TArray<uint8_t> bytes;
    CBitWriter writer;
    writer.Init(&bytes);
    if (!TemplateSkillEncode(&writer, data))
        return false;
    writer.Flush();
    TemplateBase64Encode(bytes, code);
    return true;
}

bool AcctTemplateEquipToCode(const AccountTemplateDataEquip& data, std::wstring* code) {
    if (!code) {
        AssertFail("code", __FILE__, __LINE__);
        return false;
    }
    code->clear();
    TArray<uint8_t> bytes;
    CBitWriter writer;
    writer.Init(&bytes);
    if (!TemplateEquipWrite(&writer, data))
        return false;
    writer.Flush();
    TemplateBase64Encode(bytes, code);
    return true;
}

namespace {

// A code decoded into a cleared record by its reader; on any failure the
// record is cleared again and *error says so.
template <class Data, class Reader>
int TemplateDecode(const wchar_t* code, Data* data, unsigned* error, const char* dataName, Reader read) {
    unsigned local;
    // Lets the rest of the function store through error without testing it when the caller passed
    // null.
    if (!error)
        error = &local;
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (!code || !data) {
        AssertFail(!code ? "code" : dataName, __FILE__, __LINE__);
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
        return 0;
    }
    // The readers set only the entries present in the code. With 2 attribute pairs, the later
    // array entries hold zero only because of this.
    memset(data, 0, sizeof *data);
    TArray<uint8_t> bytes;
    TemplateBase64Decode(&bytes, code);
    CBitReader reader;
    reader.InitArray(bytes);
    // A text with no usable character gives no bytes and fails here without reaching the reader.
    if (bytes.Count() && read(data, &reader))
        return 1;
    memset(data, 0, sizeof *data);
    *error = ACCOUNT_TEMPLATE_ERROR_DATA;
    return 0;
}

}  // namespace

int AcctTemplateDecodeSkill(const wchar_t* code, AccountTemplateDataSkill* skillData, unsigned* error) {
    return TemplateDecode(code, skillData, error, "skillData", TemplateSkillRead);
}

int AcctTemplateDecodeEquip(const wchar_t* code, AccountTemplateDataEquip* equipData, unsigned* error) {
    return TemplateDecode(code, equipData, error, "equipData", TemplateEquipRead);
}

unsigned AcctCliTemplateIsCode(const wchar_t* templateCode) {
    if (!templateCode) {
        AssertFail("templateCode", __FILE__, __LINE__);
        return ACCOUNT_TEMPLATE_TYPES;
    }
    TArray<uint8_t> bytes;
    TemplateBase64Decode(&bytes, templateCode);
    if (!bytes.Count())
        return ACCOUNT_TEMPLATE_TYPES;
    CBitReader reader;
    reader.InitArray(bytes);
    // The readers need somewhere to store the fields; both records are dropped and only the kind
    // is returned.
    AccountTemplateDataSkill skill = {};
    AccountTemplateDataEquip equip = {};
    return TemplateDecodeAny(&reader, &skill, &equip);
}

int AcctTemplateUsesSecondary(const AccountTemplateDataSkill& data) {
    // Also keeps the skill test below right: skills with profession 0 are open to everybody and
    // would otherwise match an absent secondary.
    if (!data.profSecondary)
        return 0;
    const unsigned secondary = (unsigned)data.profSecondary;
    // The record need not have been validated, so the count is capped, a negative one skips the
    // loop, and each number is range-checked before its table lookup.
    const int32_t pairs = data.attribCount < (int32_t)ACCOUNT_TEMPLATE_ATTRIBS ? data.attribCount
                                                                                : (int32_t)ACCOUNT_TEMPLATE_ATTRIBS;
    for (int32_t i = pairs - 1; i >= 0; --i) {
        const int32_t attrib = data.attrib[i];
        if (attrib >= 0 && attrib < (int32_t)CHAR_ATTRIBS && ConstAttribGetProfession((unsigned)attrib) == secondary)
            return 1;
    }
    for (int i = ACCOUNT_TEMPLATE_SKILLS - 1; i >= 0; --i) {
        const int32_t skill = data.skill[i];
        if (skill > 0 && skill < (int32_t)SKILLS && ConstSkillGet((unsigned)skill)->profession == secondary)
            return 1;
    }
    return 0;
}

void AcctTemplateClearUnusedSecondary(AccountTemplateDataSkill* data) {
    if (!data) {
        AssertFail("data", __FILE__, __LINE__);
        return;
    }
    // Changes only the secondary profession; attributes and skills stay as they are.
    if (!AcctTemplateUsesSecondary(*data))
        data->profSecondary = 0;
}

// ---- records from elsewhere ------------------------------------------------------------

namespace {

// The ranges the writers assert on, checked quietly.
bool TemplateSkillFits(const AccountTemplateDataSkill& data) {
    if (data.profPrimary < 0 || data.profPrimary >= (int32_t)CHAR_PROFESSIONS || data.profSecondary < 0 ||
        data.profSecondary >= (int32_t)CHAR_PROFESSIONS || data.attribCount < 0 ||
        data.attribCount >= (int32_t)ACCOUNT_TEMPLATE_ATTRIBS)
        return false;
    for (int32_t i = 0; i < data.attribCount; ++i)
        if (data.attrib[i] < 0 || data.attrib[i] >= (int32_t)CHAR_ATTRIBS || data.attribValue[i] < 0 ||
            data.attribValue[i] > 12)
            return false;
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i)
        if (data.skill[i] < 0 || data.skill[i] >= (int32_t)SKILLS)
            return false;
    return true;
}

bool TemplateEquipFits(const AccountTemplateDataEquip& data) {
    if (data.itemCount > ACCOUNT_TEMPLATE_ITEMS)
        return false;
    for (unsigned i = 0; i < data.itemCount; ++i) {
        const AccountTemplateItem& item = data.item[i];
        // Stricter than TemplateEquipWrite for indices and unlock ids: they must lie inside their
        // tables and not merely fit their bit widths.
        if (item.equipSlot >= 8 || item.pvpItemIndex >= ITEM_PVP_ITEM_COUNT ||
            item.unlockCount > ACCOUNT_TEMPLATE_UNLOCKS || item.option >= 16)
            return false;
        for (unsigned j = 0; j < item.unlockCount; ++j)
            if (item.unlockId[j] >= ITEM_PVP_UNLOCK_COUNT)
                return false;
    }
    return true;
}

template <class Data, class Writer, class Reader>
bool TemplateRoundTrip(const Data& data, Writer write, Reader read) {
    TArray<uint8_t> bytes;
    CBitWriter writer;
    writer.Init(&bytes);
    // The callers run the matching range check first, so a record from elsewhere is turned down
    // without setting off the writer's assertions.
    if (!write(&writer, data))
        return false;
    writer.Flush();
    CBitReader reader;
    reader.InitArray(bytes);
    Data back;
    memset(&back, 0, sizeof back);
    // Only the reader's verdict counts; the copy is not compared with the original. This applies
    // the rules for decoded codes, such as professions matching skills, without stating them
    // twice.
    return bytes.Count() && read(&back, &reader);
}

}  // namespace

bool AcctTemplateSkillIsValid(const AccountTemplateDataSkill& data) {
    return TemplateSkillFits(data) && TemplateRoundTrip(data, TemplateSkillEncode, TemplateSkillRead);
}

bool AcctTemplateEquipIsValid(const AccountTemplateDataEquip& data) {
    return TemplateEquipFits(data) && TemplateRoundTrip(data, TemplateEquipWrite, TemplateEquipRead);
}
