// Credits categories: names split at ";" into the single column and the two
// columns (odd entries left from 0x1000003, even ones right), one
// two-column name alone standing in the single column's place, no frame
// for a text id of 100298, and the names decoded again on a language
// change (surplus name frames removed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "qv/const/constmanifest.h"
#include "qv/ui/game/credits/creditscategory.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

// Shows a credits category on a real screen and reads its names back by child code. The fixture
// fills one string file per language, and a test picks texts from them through the four ids of a
// manifest record. Open makes the frame and steps until the names are decoded, so Name and the
// rectangle checks come after it. The frame is kept in m_category, which the tests read and
// TearDown destroys.
class QvUiGmCreditsCategory : public ScreenTest {
protected:
    QvUiGmCreditsCategory() { m_stringsPerFile = 1024; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // The two languages differ only in text 13, five names against two, so switching from 0 to
        // 1 leaves three frames too many.
        SetStrings(0, Strings(L"Ann;Bo;Cyd;Dee;Eve"));
        SetStrings(1, Strings(L"Ann;Bo"));
    }
    void TearDown() override {
        // The category must go before the base class takes the screen down; the id is still 0 when
        // setup stopped early.
        if (m_category && FrameIsValid(m_category))
            FrameDestroy(m_category);
        ScreenTest::TearDown();
    }
    static std::vector<std::wstring> Strings(const wchar_t* doubleNames) {
        std::vector<std::wstring> s(1024);
        s[10] = L"Credits";
        s[11] = L"Design";
        s[12] = L"Kai;Lee;Mo";
        s[13] = doubleNames;
        s[14] = L"Solo";
        return s;
    }
    void Open(const ConstManifestRecord& record) {
        m_category = Create("Category", CreditsCategoryProc, {100, 100, 600, 700}, 0,
                            const_cast<ConstManifestRecord*>(&record));
        ASSERT_NE(0u, m_category);
        // Needs a record that yields at least one name at the first single code.
        StepUntil([&] { return FrameGetChild(m_category, CREDITS_SINGLE_FIRST) != 0; });
        Step();
    }
    std::wstring Name(unsigned code) {
        const unsigned child = FrameGetChild(m_category, code);
        // A missing frame reads as "-", so absence can be compared like a name and differs from an
        // empty text.
        if (!child)
            return L"-";
        return TextOf(child);
    }
    unsigned m_category = 0;
};

}  // namespace

TEST_F(QvUiGmCreditsCategory, ColumnsFromTheSplitTexts) {
    // Text 12 splits into codes 2 to 4 and text 13 into 0x1000003 to 0x1000007; the code after
    // each run must be absent.
    const ConstManifestRecord record = {1, {10, 11, 12, 13}};
    Open(record);
    EXPECT_NE(0u, FrameGetChild(m_category, CREDITS_CHILD_TITLE));
    EXPECT_NE(0u, FrameGetChild(m_category, CREDITS_CHILD_HEADING));
    const struct {
        unsigned code;
        const wchar_t* name;
    } cases[] = {
        {2, L"Kai"}, {3, L"Lee"}, {4, L"Mo"}, {5, L"-"},
        {0x1000003, L"Ann"}, {0x1000004, L"Bo"}, {0x1000005, L"Cyd"}, {0x1000006, L"Dee"}, {0x1000007, L"Eve"},
        {0x1000008, L"-"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(std::wstring(k.name), Name(k.code)) << std::hex << k.code;
    // Odd codes on the left of the centre line, even ones on the right.
    const FrameRectF area = RectOf(m_category);
    const float centre = (area.x0 + area.x1) / 2;
    for (unsigned code : {0x1000003u, 0x1000005u, 0x1000007u})
        EXPECT_LE(RectOf(FrameGetChild(m_category, code)).x1, centre + 0.5f) << std::hex << code;
    for (unsigned code : {0x1000004u, 0x1000006u})
        EXPECT_GE(RectOf(FrameGetChild(m_category, code)).x0, centre - 0.5f) << std::hex << code;
    // Another language with fewer names: the surplus frames go.
    SetLanguage(1);
    // Ann and Bo read the same in both languages, so only the third name's disappearance shows
    // that the new text has been decoded.
    StepUntil([&] { return FrameGetChild(m_category, 0x1000005) == 0; });
    EXPECT_EQ(L"Ann", Name(0x1000003));
    EXPECT_EQ(L"Bo", Name(0x1000004));
    EXPECT_EQ(L"-", Name(0x1000005));
    EXPECT_EQ(L"-", Name(0x1000007));
}

TEST_F(QvUiGmCreditsCategory, OneTwoColumnNameAloneIsCentred) {
    const ConstManifestRecord record = {1, {CREDITS_TEXT_NONE, 11, CREDITS_TEXT_NONE, 14}};
    Open(record);
    EXPECT_EQ(0u, FrameGetChild(m_category, CREDITS_CHILD_TITLE));
    EXPECT_EQ(L"Solo", Name(CREDITS_SINGLE_FIRST));
    EXPECT_EQ(L"-", Name(CREDITS_DOUBLE_FIRST));
}

TEST_F(QvUiGmCreditsCategory, RecordWithoutTextsIsEmpty) {
    const ConstManifestRecord record = {1, {CREDITS_TEXT_NONE, CREDITS_TEXT_NONE, CREDITS_TEXT_NONE,
                                            CREDITS_TEXT_NONE}};
    // Open would wait here for a name that never comes, so the frame is made directly and given
    // five steps in which a stray child could appear.
    m_category = Create("Category", CreditsCategoryProc, {100, 100, 600, 700}, 0,
                        const_cast<ConstManifestRecord*>(&record));
    for (int i = 0; i < 5; ++i)
        Step();
    for (unsigned code : {0u, 1u, 2u, 0x1000003u})
        EXPECT_EQ(0u, FrameGetChild(m_category, code)) << code;
}
