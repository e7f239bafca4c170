// Template codes against vectors made here, from the format's tables, by a
// small encoder of the test's own (bits least significant first, six bits
// a character); skills and attributes found by their properties in the
// constant tables.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "base/services/bitstream.h"
#include "qv/account/accttemplatecode.h"
#include "qv/const/constattrib.h"
#include "qv/const/constskill.h"
#include "support/testsupport.h"

namespace {

// The test's encoder: (width, value) fields to code text.
std::wstring CodeOf(const std::vector<std::pair<unsigned, unsigned>>& fields) {
    std::vector<int> bits;
    for (const auto& f : fields)
        for (unsigned b = 0; b < f.first; ++b)
            bits.push_back((f.second >> b) & 1);
    while (bits.size() % 8)
        bits.push_back(0);
    while (bits.size() % 6)
        bits.push_back(0);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring text;
    for (size_t k = 0; k < bits.size(); k += 6) {
        unsigned v = 0;
        for (unsigned b = 0; b < 6; ++b)
            v |= (unsigned)bits[k + b] << b;
        text += (wchar_t)kAlphabet[v];
    }
    return text;
}

typedef std::vector<std::pair<unsigned, unsigned>> CodeFields;

// A skill body: professions of 4 bits, attributes of 4 + a bits, skills of
// 8 + s bits.
CodeFields SkillFields(unsigned type, unsigned prim, unsigned sec, const std::vector<std::pair<unsigned, unsigned>>& attribs,
                       unsigned a, const std::vector<unsigned>& skills, unsigned s, unsigned version = 0) {
    CodeFields f = {{4, type}};
    if (type == 14 || type == 15)
        f.push_back({4, version});
    f.insert(f.end(), {{2, 0}, {4, prim}, {4, sec}, {4, (unsigned)attribs.size()}, {4, a}});
    for (const auto& at : attribs) {
        f.push_back({a + 4, at.first});
        f.push_back({4, at.second});
    }
    f.push_back({4, s});
    for (unsigned i = 0; i < 8; ++i)
        f.push_back({s + 8, i < skills.size() ? skills[i] : 0});
    return f;
}

struct CodeItem {
    unsigned slot, index, option;
    std::vector<unsigned> unlocks;
};

CodeFields EquipFields(const std::vector<CodeItem>& items, unsigned type = 15) {
    CodeFields f = {{4, type}};
    if (type == 14 || type == 15)
        f.push_back({4, 0});
    f.insert(f.end(), {{4, 9}, {4, 9}, {3, (unsigned)items.size()}});
    for (const CodeItem& it : items) {
        f.insert(f.end(), {{3, it.slot}, {9, it.index}, {2, (unsigned)it.unlocks.size()}, {4, it.option}});
        for (unsigned u : it.unlocks)
            f.push_back({9, u});
    }
    return f;
}

// The attributes of a profession: its primary one and another.
void CodeAttribs(unsigned profession, unsigned* primary, unsigned* other) {
    *primary = *other = CHAR_ATTRIBS;
    unsigned cursor = 0;
    for (unsigned a = ConstAttribFindByProfession(profession, &cursor); a < CHAR_ATTRIBS;
         a = ConstAttribFindByProfession(profession, &cursor)) {
        if (ConstAttribIsPrimary(a))
            *primary = a;
        else if (*other == CHAR_ATTRIBS)
            *other = a;
    }
}

// A skill available to templates of that profession (0: any).
unsigned CodeSkill(unsigned profession, unsigned from = 1) {
    for (unsigned id = from; id < SKILLS; ++id) {
        const ConstSkill* s = ConstSkillGet(id);
        if (s->data1 == 1 && s->profession == profession)
            return id;
    }
    return 0;
}

}  // namespace

// The worked vectors: the empty skill bar of profession 1, the empty
// equipment set and one item with two upgrades; each decodes back.
TEST(QvAcctTemplateCode, WorkedVectors) {
    EXPECT_EQ(L"OQAAAAAAAAAAAAAA", CodeOf(SkillFields(14, 1, 0, {}, 0, {}, 0)));
    AccountTemplateDataSkill skill = {};
    skill.profPrimary = 1;
    std::wstring code;
    ASSERT_TRUE(AcctTemplateSkillToCode(skill, &code));
    EXPECT_EQ(L"OQAAAAAAAAAAAAAA", code);
    AccountTemplateDataEquip empty = {};
    ASSERT_TRUE(AcctTemplateEquipToCode(empty, &code));
    EXPECT_EQ(L"PkJA", code);
    EXPECT_EQ(CodeOf(EquipFields({})), code);

    AccountTemplateDataEquip one = {};
    one.itemCount = 1;
    one.item[0] = {2, 100, 2, {5, 389, 0}, 13};
    ASSERT_TRUE(AcctTemplateEquipToCode(one, &code));
    EXPECT_EQ(L"PkZEZsLQhB", code);
    EXPECT_EQ(CodeOf(EquipFields({{2, 100, 13, {5, 389}}})), code);
    AccountTemplateDataEquip back;
    unsigned error = 0;
    ASSERT_EQ(1, AcctTemplateDecodeEquip(L"PkZEZsLQhB", &back, &error));
    EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_EQ(0, memcmp(&one, &back, sizeof one));
    EXPECT_EQ(ACCOUNT_TEMPLATE_TYPE_EQUIP, AcctCliTemplateIsCode(L"PkZEZsLQhB"));
    EXPECT_EQ(ACCOUNT_TEMPLATE_TYPE_SKILL, AcctCliTemplateIsCode(L"OQAAAAAAAAAAAAAA"));
}

// Widths follow the largest values; a full template goes round.
TEST(QvAcctTemplateCode, WidthsAndARoundTrip) {
    unsigned primary1, other1, primary2, other2;
    CodeAttribs(1, &primary1, &other1);
    CodeAttribs(2, &primary2, &other2);
    ASSERT_LT(primary1, (unsigned)CHAR_ATTRIBS);
    ASSERT_LT(other2, (unsigned)CHAR_ATTRIBS);
    const unsigned s1 = CodeSkill(1), s2 = CodeSkill(2), s0 = CodeSkill(0);
    ASSERT_TRUE(s1 && s2 && s0);
    AccountTemplateDataSkill data = {};
    data.profPrimary = 1;
    data.profSecondary = 2;
    data.attribCount = 2;
    data.attrib[0] = (int32_t)primary1;
    data.attribValue[0] = 12;
    data.attrib[1] = (int32_t)other2;
    data.attribValue[1] = 3;
    data.skill[0] = (int32_t)s1;
    data.skill[3] = (int32_t)s2;
    data.skill[7] = (int32_t)s0;
    const unsigned maxAttrib = primary1 > other2 ? primary1 : other2;
    const unsigned a = maxAttrib >= 32 ? 2 : maxAttrib >= 16 ? 1 : 0;
    unsigned maxSkill = s1 > s2 ? s1 : s2;
    maxSkill = maxSkill > s0 ? maxSkill : s0;
    unsigned bits = 0;
    for (unsigned m = maxSkill; m; m >>= 1)
        ++bits;
    const unsigned s = bits >= 9 ? bits - 8 : 0;
    std::wstring code;
    ASSERT_TRUE(AcctTemplateSkillToCode(data, &code));
    EXPECT_EQ(CodeOf(SkillFields(14, 1, 2, {{primary1, 12}, {other2, 3}}, a, {s1, 0, 0, s2, 0, 0, 0, s0}, s)), code);
    AccountTemplateDataSkill back;
    ASSERT_EQ(1, AcctTemplateDecodeSkill(code.c_str(), &back, nullptr));
    EXPECT_EQ(0, memcmp(&data, &back, sizeof data));
    EXPECT_EQ(1, AcctTemplateUsesSecondary(back));

    // The secondary profession named only beyond the used pairs is cleared.
    AccountTemplateDataSkill unused = data;
    unused.attribCount = 1;
    unused.skill[3] = 0;
    AcctTemplateClearUnusedSecondary(&unused);
    EXPECT_EQ(0, unused.profSecondary);
    AcctTemplateClearUnusedSecondary(&data);
    EXPECT_EQ(2, data.profSecondary);
}

// The end of a code: trailing text is ignored, a leading blank fails; the
// last character carries only zero bits of the last byte, the one before
// it does not.
TEST(QvAcctTemplateCode, WhereTheCodeEnds) {
    AccountTemplateDataSkill data;
    unsigned error = 0;
    struct {
        const wchar_t* text;
        int ok;
    } cases[] = {
        {L"OQAAAAAAAAAAAAAA", 1},
        {L"OQAAAAAAAAAAAAAA  and more", 1},
        {L"OQAAAAAAAAAAAAAA=", 1},
        {L"OQAAAAAAAAAAAAA", 1},
        {L"OQAAAAAAAAAAAA", 0},
        {L" OQAAAAAAAAAAAAAA", 0},
        {L"", 0},
        {L"OQAAAAAA\u00C0AAAAAAAA", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        memset(&data, 0x5A, sizeof data);
        EXPECT_EQ(c.ok, AcctTemplateDecodeSkill(c.text, &data, &error));
        EXPECT_EQ(c.ok ? ACCOUNT_TEMPLATE_ERROR_NONE : ACCOUNT_TEMPLATE_ERROR_DATA, error);
        EXPECT_EQ(c.ok ? 1 : 0, data.profPrimary);
        EXPECT_EQ(0, data.skill[7]);
    }
}

// Invalid codes decode to nothing; the older 4-bit header is read as the
// kind the reader asks for (type 1 as equipment to the classifier).
TEST(QvAcctTemplateCode, InvalidCodesAndTheOlderHeader) {
    unsigned primary2, other2, primary1, other1;
    CodeAttribs(2, &primary2, &other2);
    CodeAttribs(1, &primary1, &other1);
    struct {
        const char* what;
        std::wstring code;
    } skills[] = {
        {"version 1", CodeOf(SkillFields(14, 1, 0, {}, 0, {}, 0, 1))},
        {"equipment type", CodeOf(SkillFields(15, 1, 0, {}, 0, {}, 0))},
        {"primary 0", CodeOf(SkillFields(14, 0, 0, {}, 0, {}, 0))},
        {"primary 11", CodeOf(SkillFields(14, 11, 0, {}, 0, {}, 0))},
        {"rank 13", CodeOf(SkillFields(14, 1, 0, {{primary1, 13}}, 0, {}, 0))},
        {"secondary's primary attribute", CodeOf(SkillFields(14, 1, 2, {{primary2, 5}}, primary2 >= 16 ? 2 : 0, {}, 0))},
        {"another profession's attribute", CodeOf(SkillFields(14, 1, 0, {{other2, 5}}, other2 >= 16 ? 2 : 0, {}, 0))},
        {"another profession's skill", CodeOf(SkillFields(14, 1, 0, {}, 0, {CodeSkill(3)}, 4))},
        {"skill 3433", CodeOf(SkillFields(14, 1, 0, {}, 0, {3433}, 4))},
    };
    for (const auto& c : skills) {
        SCOPED_TRACE(c.what);
        AccountTemplateDataSkill data;
        unsigned error = 0;
        EXPECT_EQ(0, AcctTemplateDecodeSkill(c.code.c_str(), &data, &error));
        EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_DATA, error);
        EXPECT_EQ(0, data.profPrimary);
        EXPECT_NE(ACCOUNT_TEMPLATE_TYPE_SKILL, AcctCliTemplateIsCode(c.code.c_str()));
    }
    struct {
        const char* what;
        std::wstring code;
    } equips[] = {
        {"option 1", CodeOf(EquipFields({{2, 100, 1, {}}}))},
        {"option 14", CodeOf(EquipFields({{2, 100, 14, {}}}))},
        {"index 340", CodeOf(EquipFields({{2, 340, 0, {}}}))},
        {"unlock 390", CodeOf(EquipFields({{2, 100, 0, {390}}}))},
        {"cut short", CodeOf(EquipFields({{2, 100, 0, {5, 6, 7}}})).substr(0, 6)},
    };
    for (const auto& c : equips) {
        SCOPED_TRACE(c.what);
        AccountTemplateDataEquip data;
        unsigned error = 0;
        EXPECT_EQ(0, AcctTemplateDecodeEquip(c.code.c_str(), &data, &error));
        EXPECT_EQ(ACCOUNT_TEMPLATE_ERROR_DATA, error);
        EXPECT_EQ(0u, data.itemCount);
    }

    // Older header: type 0 with a skill body is a skill code; the same
    // text read as equipment is an equipment body.
    const std::wstring old = CodeOf(SkillFields(0, 1, 0, {}, 0, {}, 0));
    EXPECT_EQ(ACCOUNT_TEMPLATE_TYPE_SKILL, AcctCliTemplateIsCode(old.c_str()));
    AccountTemplateDataSkill skill;
    EXPECT_EQ(1, AcctTemplateDecodeSkill(old.c_str(), &skill, nullptr));
    EXPECT_EQ(1, skill.profPrimary);
    const std::wstring oldEquip = CodeOf(EquipFields({{3, 7, 2, {}}}, 1));
    EXPECT_EQ(ACCOUNT_TEMPLATE_TYPE_EQUIP, AcctCliTemplateIsCode(oldEquip.c_str()));
    AccountTemplateDataEquip equip;
    ASSERT_EQ(1, AcctTemplateDecodeEquip(oldEquip.c_str(), &equip, nullptr));
    EXPECT_EQ(7u, equip.item[0].pvpItemIndex);
    const std::wstring zeroEquip = CodeOf(EquipFields({{3, 7, 2, {}}}, 0));
    EXPECT_EQ(1, AcctTemplateDecodeEquip(zeroEquip.c_str(), &equip, nullptr));
    EXPECT_EQ(3u, equip.item[0].equipSlot);
}

// Data that does not fit the format is refused by the encoder (asserted),
// which never clips.
TEST(QvAcctTemplateCode, EncoderRefusesWhatDoesNotFit) {
    AccountTemplateDataSkill data = {};
    data.profPrimary = 11;
    std::wstring code = L"x";
    AssertCapture asserts;
    EXPECT_FALSE(AcctTemplateSkillToCode(data, &code));
    EXPECT_TRUE(code.empty());
    EXPECT_TRUE(asserts.saw("data.profPrimary < CHAR_PROFESSIONS"));
    data.profPrimary = 1;
    data.attribCount = 1;
    data.attribValue[0] = 13;
    EXPECT_FALSE(AcctTemplateSkillToCode(data, &code));
    EXPECT_TRUE(asserts.saw("data.attribValue[index] <= 12"));
}
