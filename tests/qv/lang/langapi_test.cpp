// Languages by index under several Windows locales: what is accepted, how an
// unsupported choice resolves, and the pick-list order with the user's
// language first.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "base/os/win32/ossysteminfo.h"
#include "qv/lang/langapi.h"
#include "support/testsupport.h"

namespace {

// The enumeration is built for the machine's locale at start-up; each case
// rebuilds it for a locale of its own and the machine's comes back after.
class QvLang : public ::testing::Test {
protected:
    void TearDown() override { LangInitialize(OsGetUserLanguage()); }
    // Goes through the Windows language id, so a case covers both the mapping to a language index
    // and the list built from it.
    static void UseLocale(LANGID id) { LangInitialize(OsLanguageFromLangId(id)); }
    static std::vector<unsigned> Enumeration() {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < LangGetEnumCount(); ++i)
            out.push_back(LangGetEnum(i));
        return out;
    }
};

}  // namespace

TEST_F(QvLang, LocalesResolveAndOrderThePickList) {
    const std::vector<unsigned> tableOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17};
    // An accepted choice stands, as 3 does under Traditional Chinese. Any other becomes the
    // locale's language if that is accepted, else 0: 99 under Catalan gives 5, while 8 under
    // Japanese gives 0 although 8 heads the list. Swedish has no entry of its own, so the table
    // order stays unchanged.
    struct {
        LANGID locale;
        unsigned asked;
        unsigned resolved;
        std::vector<unsigned> enumeration;
    } cases[] = {
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 8, 0, {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 17}},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 6, 0, {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 17}},
        {MAKELANGID(LANG_CATALAN, SUBLANG_DEFAULT), 99, 5, {5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 17}},
        {MAKELANGID(LANG_SWEDISH, SUBLANG_DEFAULT), 9, 0, tableOrder},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), 10, 7, {7, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 17}},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), 3, 3, {6, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 17}},
        {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), 17, 0, {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.locale);
        // Must come before both checks: the resolved index and the order each depend on the locale
        // last set.
        UseLocale(k.locale);
        EXPECT_EQ(LangResolveIndex(k.asked), k.resolved);
        EXPECT_EQ(Enumeration(), k.enumeration);
    }
}

// Sets no locale, so the values expected here must hold on any machine.
TEST_F(QvLang, AcceptedLanguagesAndNameTexts) {
    // Runs past 17, the highest listed index, and through the gap from 11 to 16. Being listed is
    // not enough: 6, 8, 9, 10 and 17 are in the pick list but not accepted.
    for (unsigned language = 0; language < 20; ++language) {
        bool accepted = language <= 5 || language == 7;
        EXPECT_EQ(LangIsValid(language), accepted ? 1u : 0u) << language;
    }
    // 11 and 18 are not in the pick list; both lookups give them the same text, 100298.
    struct {
        unsigned language, first, second;
    } cases[] = {
        {0, 2563, 57796}, {7, 2570, 57803}, {8, 57795, 57804}, {9, 44179, 57805},
        {10, 58781, 58782}, {17, 2572, 57806}, {11, 100298, 100298}, {18, 100298, 100298},
    };
    for (auto& k : cases) {
        EXPECT_EQ(LangGetTextId(k.language), k.first) << k.language;
        EXPECT_EQ(LangGetSecondTextId(k.language), k.second) << k.language;
    }
}

TEST_F(QvLang, PositionPastTheEnumerationAsserts) {
    AssertCapture capture;
    // The count is the first position past the end. The 0 returned is also a real language index,
    // so only the captured assertion tells the two apart.
    EXPECT_EQ(LangGetEnum(LANG_ENUM_COUNT), 0u);
    EXPECT_TRUE(capture.saw("index < arrsize(s_langEnumLUT)"));
}
