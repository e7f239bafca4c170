// The item-name composer and the item-code describer, read back as coded
// word arrays: names, descriptions and gold texts against golden tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/text/text.h"
#include "net/const/itemtype.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constitem.h"
#include "qv/const/constitemcolor.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/item/cli/itemnameint.h"
#include "support/testsupport.h"
#include "base/rtl/prop.h"
#include "tests/qv/item/cli/itemclitest.h"
#include "tests/qv/ui/codedrender.h"

namespace {

const unsigned kNameBase = 5000;

// Packs one code word: the identifier from bit 20 up, v in bits 8 to 17 and b in bits 0 to 7.
// NameCode(528, 0, 3) is 528 << 20 | 3. Bits 18, 19, 30 and 31 stay clear for identifiers below
// 1024, so the cases can OR in 0x40000, 0x80000 or 0x80000000 as flags. Codes whose argument is
// not split this way pass the identifier alone and OR the argument into the low bits.
uint32_t NameCode(unsigned id, unsigned v = 0, unsigned b = 0) { return id << 20 | (v & 0x3FF) << 8 | (b & 0xFF); }

// The three composed texts in rendered form. They are copies, so they stay usable after the frame
// buffers are released. A text that was not produced reads "(null)".
struct NameResult {
    std::string name, single, desc;
};

// Inputs of one composition. The defaults describe a single item without flags, value or codes, so
// a test sets only what it is about.
struct NameArgs {
    unsigned quantity = 1, type = 2, extra = 0, callerFlags = 0;
    uint32_t itemFlags = 0, value = 0, goldTag = 0;
    std::vector<uint32_t> codes;
};

// Runs the composer once on the fixed base name and renders all three outputs. The code list is
// copied first, so the same NameArgs can be changed and run again.
NameResult NameRun(const NameArgs& a) {
    std::vector<uint32_t> codes = a.codes;
    // Closes the list with a word whose top two bits are set. It is counted in the size passed on,
    // so the composer never gets an empty list from here.
    codes.push_back(0xC0000000u);
    const wchar_t *name = nullptr, *single = nullptr, *desc = nullptr;
    ItemNameCompose(TextEncodeId(kNameBase), a.quantity, a.type, a.extra, a.callerFlags, a.itemFlags, a.value,
                    a.goldTag, (unsigned)codes.size(), codes.data(), &name, &single, &desc);
    // Rendering has to come before the release below, because the composed texts live in the frame
    // buffers.
    NameResult r{Render(name), Render(single), Render(desc)};
    TextReleaseFrameBuffers();
    return r;
}

// Shortcut for tests that only look at the description; quantity stays 1, and value and gold tag
// stay 0.
std::string NameDesc(std::vector<uint32_t> codes, unsigned type = 2, unsigned callerFlags = 0, unsigned extra = 0,
                     uint32_t itemFlags = 0) {
    NameArgs a;
    a.codes = std::move(codes);
    a.type = type;
    a.callerFlags = callerFlags;
    a.extra = extra;
    a.itemFlags = itemFlags;
    return NameRun(a).desc;
}

std::string NameT(unsigned id) { return std::to_string(id); }

// The first item attribute whose text shows something.
unsigned NameShownAttribute(unsigned from) {
    for (unsigned x = from; x < ITEM_ATTRIBUTES; ++x)
        if (ConstItemGetAttributeTextId(x) != ITEM_TEXT_NONE)
            return x;
    // Callers start at 1, so 0 cannot be mistaken for a hit.
    return 0;
}

// A property context of the test's own, so that every test starts with an
// empty text context.
class QvItemName : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = PropContextGet();
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }
    // The buffers are released while the test's own context is still current. The previous context
    // is then put back before this one is destroyed, so the current context never points at a
    // destroyed one.
    void TearDown() override {
        TextReleaseFrameBuffers();
        PropContextSet(m_previous);
        PropContextDestroy(m_context);
    }
    PropContext* m_previous = nullptr;
    PropContext* m_context = nullptr;
};

}  // namespace

TEST_F(QvItemName, GoldTexts) {
    // Amounts split at 1000. Below it, zero included, 2498 takes the whole amount; exact multiples
    // use 2499 with the thousands only; the rest need both numbers, and only there does the flag
    // choose between 2500 and 2501. The largest 32-bit amount, 4294967295, gives 4294967 and 295,
    // which shows that the split is unsigned.
    struct {
        uint32_t amount;
        unsigned flag;
        const char* expected;
    } cases[] = {
        {0, 1, "2498(1=0)"},           {999, 0, "2498(1=999)"},         {1000, 1, "2499(1=1)"},
        {2000, 0, "2499(1=2)"},        {2500, 1, "2500(1=2,2=500)"},    {2500, 0, "2501(1=2,2=500)"},
        {4294967295u, 1, "2500(1=4294967,2=295)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(c.expected, Render(ItemCliFormatGold(c.amount, c.flag)));
    }
    TextReleaseFrameBuffers();
}

TEST_F(QvItemName, NamesByQuantityTypeAndCallerFlags) {
    // In the expected texts the number before the bracket is a text id, argument 1 is a number and
    // argument 10 a nested text. Quantities 0 and 1 give the bare name and 5 gives a counted one,
    // while the single name stays bare. Caller flag 0x400 forces the count even for 1, in both
    // names. For type 20 the count is the value, 250, and not the quantity, 3.
    struct {
        unsigned quantity, type, callerFlags;
        uint32_t value;
        const char *name, *single;
    } cases[] = {
        {1, 2, 0, 0, "5000", "5000"},
        {0, 2, 0, 0, "5000", "5000"},
        {5, 2, 0, 0, "2357(1=5,10=5000)", "5000"},
        {1, 2, 0x400, 0, "2357(1=1,10=5000)", "2357(1=1,10=5000)"},
        {3, 20, 0, 250, "2357(1=250,10=5000)", "5000"},
        // Coloured names without coloured lines.
        {1, 2, 0x1, 0, "2365(10=5000)", "2365(10=5000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NameArgs a;
        a.quantity = c.quantity;
        a.type = c.type;
        a.callerFlags = c.callerFlags;
        a.value = c.value;
        NameResult r = NameRun(a);
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.single, r.single);
        EXPECT_EQ("(null)", r.desc);
    }
}

// Colour-2 lines take their colour from the item flags, and mark the name.
TEST_F(QvItemName, ColorTwoLinesFollowTheItemFlags) {
    struct {
        uint32_t flags;
        const char *desc, *name;
    } cases[] = {
        {0x800000, "2364(10=2453)", "2367(10=5000)"},
        {0x800000 | 0x10, "2371(10=2453)", "2371(10=5000)"},
        {0x800000 | 0x10 | 0x10000000, "65820(10=2453)", "65820(10=5000)"},
        {0x800000 | 0x400000, "2370(10=2453)", "2370(10=5000)"},
        {0x800000 | 0x20000, "2368(10=2453)", "2368(10=5000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        NameArgs a;
        a.callerFlags = 0x1;
        a.itemFlags = c.flags;
        NameResult r = NameRun(a);
        EXPECT_EQ(c.desc, r.desc);
        EXPECT_EQ(c.name, r.name);
    }
}

// Prelude and closing lines in their sections, joined by separators.
TEST_F(QvItemName, SectionsPreludeAndClosingLines) {
    NameArgs a;
    a.quantity = 2;
    a.type = 0;
    a.callerFlags = 0x8 | 0x20 | 0x40 | 0x80;
    a.itemFlags = 0x1 | 0x200000;
    a.value = 600;
    a.goldTag = 1500;
    NameResult r = NameRun(a);
    // A bare 2 between entries is the line separator. The value line is multiplied by the
    // quantity, 600 * 2 = 1200, shown as 1 and 200. The gold tag is not: 1500 appears as 1 and
    // 500.
    EXPECT_EQ("2461 + 2 + 2452 + 2 + 2442(10=2393,11=2500(1=1,2=200)) + 2 + 2442(10=71728,11=2500(1=1,2=500)) + 2 + 2462",
              r.desc);
    EXPECT_EQ("2357(1=2,10=5000) + 71729", r.name);
    // An invalid base name gives no name, and no assertion.
    AssertCapture asserts;
    const wchar_t bad[] = {0x100, 0x10A, 0};
    // Starts as a non-null text, so the null check below proves that the composer cleared it. The
    // call also covers null pointers for the outputs that are not wanted, and an empty code list.
    const wchar_t* name = L"x";
    ItemNameCompose(bad, 1, 2, 0, 0, 0, 0, 0, 0, nullptr, &name, nullptr, nullptr);
    EXPECT_EQ(nullptr, name);
    EXPECT_EQ(0u, asserts.count());
    TextReleaseFrameBuffers();
}

TEST_F(QvItemName, CodeTableIsSortedAndEveryIdentifierIsSafe) {
    const uint16_t* ids = nullptr;
    const unsigned count = ItemCodeGetDescribedIds(&ids);
    // Stops the test here if the table is nearly empty, since the loops below would then prove
    // little. The strict comparison that follows rules out duplicates as well as disorder, and
    // binary_search further down depends on that order.
    ASSERT_GT(count, 100u);
    for (unsigned i = 1; i < count; ++i)
        EXPECT_LT(ids[i - 1], ids[i]);
    // A generated code per identifier, with small and with large values:
    // none asserts, and identifiers outside the table add nothing.
    AssertCapture asserts;
    TestLogLines log;
    // 1024 covers the whole ten-bit identifier range. The top two bits stay clear, so none of
    // these words is a marker.
    for (unsigned id = 0; id < 1024; ++id) {
        const bool listed = std::binary_search(ids, ids + count, (uint16_t)id);
        // 0x00101 is v = 1 and b = 1; 0x3FFFF sets all 18 argument bits, which is v = 1023 and b =
        // 255, or -1 for codes that read a signed value.
        for (uint32_t arg : {0x00101u, 0x3FFFFu}) {
            SCOPED_TRACE(id);
            // Caller flag 0x20 is set because code 606 gives no line without it.
            const std::string desc = NameDesc({id << 20 | arg}, 2, 0x20);
            if (!listed) {
                EXPECT_EQ("(null)", desc);
            }
        }
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvItemName, CodeDescriptions) {
    const unsigned attr = NameShownAttribute(1);
    const std::string attrText = NameT(ConstItemGetAttributeTextId(attr));
    // Signed arguments show their magnitude under another template: v = 1020 is 1020 - 1024 = -4
    // and prints 4 with 2430, and 0x3FFFF is -1 in 18 bits. Bit 0x80000 ends a group, so a
    // separator follows its lines, while lines of one group are joined directly. Bit 0x80000000
    // turns code 6 from a line of its own into a note behind the next code's line. For 620 with 5,
    // type 2 lists three, two and one times the value: 15, 10 and 5.
    struct {
        const char* what;
        std::vector<uint32_t> codes;
        unsigned type, callerFlags, extra;
        std::string desc;
    } cases[] = {
        {"two 584: only the last", {NameCode(584, 20, 10), NameCode(584, 30, 15)}, 2, 0, 0,
         "2440(10=2382,1=15,2=30)"},
        {"573 between B and V", {NameCode(573, 24, 4)}, 2, 0, 10, "2438(10=2372,1=14) + 2472(10=51163)"},
        {"573 with V below B is signed", {NameCode(573, 4, 24)}, 2, 0, 10, "2438(10=2372,1=14) + 2472(10=51163)"},
        {"573 without extra", {NameCode(573, 24, 4)}, 2, 0, 0, "2440(10=2372,1=4,2=24) + 2472(10=51163)"},
        {"649 signed 18 bits", {NameCode(649) | 0x3FFFF}, 2, 0, 0, "2430(10=2069,1=1)"},
        {"527 signed", {NameCode(527, 1020)}, 2, 0, 0, "2430(10=2372,1=4)"},
        {"6 note", {0x80000000u | NameCode(6, 7), NameCode(528, 0, 3)}, 2, 0, 0,
         "2436(10=2372,1=3) + 2472(10=2473(10=2390,1=7))"},
        {"6 line", {NameCode(6, 7)}, 2, 0, 0, "2474(10=2389,1=7)"},
        {"groups flush their lines", {NameCode(528, 0, 3) | 0x80000, NameCode(528, 0, 4)}, 2, 0, 0,
         "2436(10=2372,1=3) + 2 + 2436(10=2372,1=4)"},
        {"one group joins its lines", {NameCode(528, 0, 3), NameCode(528, 0, 4)}, 2, 0, 0,
         "2436(10=2372,1=3) + 2436(10=2372,1=4)"},
        {"undescribed and markers", {NameCode(528, 0, 3) | 0x40000, 0xC0000001u, NameCode(2, 1)}, 2, 0, 0,
         "(null)"},
        {"name part hidden with its follower", {NameCode(7) | attr << 1, NameCode(528, 0, 3)}, 2, 0x100, 0,
         "(null)"},
        {"per-piece on a shield", {NameCode(620, 0, 5)}, 4, 0, 0, "2436(10=2383,1=5)"},
        {"per-piece on other types",
         {NameCode(620, 0, 5)},
         2,
         0,
         0,
         "2436(10=2383,1=15) + 2472(10=51815) + 2 + 2436(10=2383,1=10) + 2472(10=51816) + 2 + "
         "2436(10=2383,1=5) + 2472(10=51817)"},
        {"606 only with the type line", {NameCode(606, 1)}, 2, 0, 0, "(null)"},
        {"606 row", {NameCode(606, 1)}, 2, 0x20, 0, "2448"},
        {"615 row", {NameCode(615, 9, 1)}, 2, 0, 0, "2446(1=9)"},
        {"upgrade name line", {NameCode(7) | 0x20000 | attr << 1}, 2, 0, 0, "56261(10=" + attrText + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.desc, NameDesc(c.codes, c.type, c.callerFlags, c.extra));
    }
}

// Values outside their tables add no line and log; nothing asserts.
TEST_F(QvItemName, OutOfTableValuesAreLogged) {
    // Each case holds an argument its lookup must refuse; rows 1 of 606 and 9 with 1 of 615 are
    // accepted in the test above, while 10 and 11 are refused here. Some cases add a valid code
    // 555 after the bad one, to show that composing goes on without an assertion.
    struct {
        const char* what;
        std::vector<uint32_t> codes;
        unsigned type, callerFlags;
    } cases[] = {
        {"attribute", {NameCode(1, 51, 3), NameCode(555, 0, 1)}, 2, 0},
        {"kind", {NameCode(8, 12), NameCode(555, 0, 1)}, 2, 0},
        {"colour", {NameCode(589, 14)}, 2, 0},
        {"606 row", {NameCode(606, 10)}, 2, 0x20},
        {"611 row", {NameCode(611, 13)}, 2, 0},
        {"615 row", {NameCode(615, 1, 11)}, 2, 0},
        {"609 row", {NameCode(609, 5)}, 5, 0},
        {"condition", {NameCode(631, 10, 1)}, 2, 0},
        {"item attribute", {NameCode(7) | 549 << 1 | 1, NameCode(555, 0, 1)}, 2, 0},
        {"weapon without requirement", {NameCode(634, 10, 5)}, 2, 0},
        {"skill", {NameCode(582) | 0x3FFFF}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both captures are made anew for each case, so a log line from one case cannot satisfy
        // the next.
        AssertCapture asserts;
        TestLogLines log;
        const std::string desc = NameDesc(c.codes, c.type, c.callerFlags);
        EXPECT_TRUE(desc == "(null)" || desc == "2466(1=1)") << desc;
        EXPECT_TRUE(log.Saw(L"outside its table"));
        EXPECT_EQ(0u, asserts.count());
    }
}

TEST_F(QvItemName, SkillLinesAndNameParts) {
    const unsigned skill = 5;
    const ConstSkill* record = ConstSkillGet(skill);
    // Builds the expected line from the skill's own record, so the test holds whatever the tables
    // contain: the description text gets the first value pair scaled to the level, and text 8
    // wraps the result.
    auto skillLine = [&](unsigned level) {
        return "8(10=" + NameT(record->descriptionTextId) + "(1=" +
               std::to_string(ConstSkillScaleValue(level, record->valuePair1[0], record->valuePair1[1])) + "))";
    };
    // The note depends on the record's flags, and 0x10000 wins when both bits are set.
    std::string note;
    if (record->flags & 0x10000)
        note = " + 2472(10=2481)";
    else if (record->flags & 0x20000)
        note = " + 2472(10=2482)";
    // 600 alone: rank 1; 600 and a later 601: one line of 600's skill at
    // 601's rank; ranks 1-3 reach levels 0, 8 and 15.
    EXPECT_EQ(skillLine(0) + note, NameDesc({NameCode(600) | skill}));
    // Indexed by the argument of code 601, so 0, 1 and 2 select levels 0, 8 and 15. Argument 0
    // must give the same line as code 600 alone.
    const unsigned levels[] = {0, 8, 15};
    for (unsigned a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(skillLine(levels[a]) + note, NameDesc({NameCode(600) | skill, NameCode(601) | a}));
    }
    // A part-B name code before the skill code names the item by the skill.
    const unsigned attr = NameShownAttribute(1);
    NameArgs a;
    a.codes = {NameCode(600) | skill, NameCode(595) | attr << 1 | 1, NameCode(601) | 1};
    NameResult r = NameRun(a);
    EXPECT_EQ("2355(10=5000,11=" + NameT(ConstItemGetAttributeTextId(attr)) + ")", r.name);
    // ... unless part B was set already; a part-A code gives part A.
    a.codes = {NameCode(7) | attr << 1, NameCode(587, 3)};
    r = NameRun(a);
    EXPECT_EQ("2352(10=5000,11=" + NameT(ConstItemGetAttributeTextId(attr)) + ")", r.name);
    a.codes = {NameCode(8, 2), NameCode(595) | attr << 1 | 1, NameCode(546, 5)};
    a.itemFlags = 0;
    r = NameRun(a);
    EXPECT_EQ("2355(10=5000,11=" + NameT(ConstItemGetAttributeTextId(attr)) + ")", r.name);
    // A colour code's part B uses the colour templates.
    a.codes = {NameCode(589, 3)};
    a.quantity = 4;
    r = NameRun(a);
    EXPECT_EQ("2362(1=4,10=5000,11=8(10=" + NameT(ConstItemGetColorValue(3)) + "))", r.name);
    EXPECT_EQ("2356(10=5000,11=8(10=" + NameT(ConstItemGetColorValue(3)) + "))", r.single);
}


namespace {
// Adds nothing to QvItemCli; these tests run with its set-up under a suite name of their own.
class QvItemNameApi : public QvItemCli {};
}  // namespace

// Items of the item client get their names and descriptions from the
// composer; the API composes again for other quantities and flags.
TEST_F(QvItemNameApi, ItemsAreNamedAndDescribed) {
    ItemTestDef d;
    d.item = 7;
    d.type = 2;
    d.value = 40;
    d.flags = 0x1 | 0x40000000;
    // Delivers item 7 with quantity 3, one description code and base name 6000. The stored name
    // therefore nests the counted name 2357 inside the colour template 2367.
    Deliver(Detail(357, d, 0, 3, {NameCode(528, 0, 3)}, TextEncodeId(6000)));
    EXPECT_EQ("2367(10=2357(1=3,10=6000))", Render(ItemCliGetItemName(7)));
    // The quantity passed here, 5, replaces the delivered 3, and the colour template is gone
    // because the name is composed again with the caller's flags.
    EXPECT_EQ("2357(1=5,10=6000)", Render(ItemCliGetItemDetail(7, 0x2, 5)));
    EXPECT_EQ("6000", Render(ItemCliGetItemDetail(7, 0, 0)));
    EXPECT_EQ("2436(10=2372,1=3)", Render(ItemCliGetItemInfoText(7, 0, 0)));
    EXPECT_EQ("2436(10=2372,1=3) + 2 + 77462", Render(ItemCliGetItemInfoText(7, 0x10, 0)));
    const wchar_t *name = nullptr, *desc = nullptr;
    // The value line follows the requested quantity: 40 * 2 = 80, not 40 * 3 = 120. Both texts are
    // rendered before the buffers are released.
    ItemCliGetItemName(7, 0x80 | 0x2, 2, 0, &name, &desc);
    EXPECT_EQ("2357(1=2,10=6000)", Render(name));
    EXPECT_EQ("2436(10=2372,1=3) + 2 + 2442(10=2393,11=2498(1=80))", Render(desc));
    TextReleaseFrameBuffers();
}
