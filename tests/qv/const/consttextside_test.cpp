// Text-side tables: the embedded-text variant a machine's code page and
// locale choose (and the language resolution that reads the same locale),
// each variant's code page, time formats, month names, countries and states.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/rtltime.h"
#include "engine/text/text.h"
#include "qv/const/constcountry.h"
#include "qv/const/consttextemb.h"
#include "qv/const/consttime.h"
#include "qv/lang/langapi.h"
#include "support/testsupport.h"
#include "tests/qv/ui/codedrender.h"

TEST(QvConstTextEmb, VariantByCodePageGroupAndLanguage) {
    const struct {
        unsigned group, language, variant;
    } cases[] = {
        {1, 0, 0}, {1, 2, 2}, {1, 3, 3}, {1, 4, 4}, {1, 5, 5},
        {1, 1, 0},    // 1252 with a Korean locale: English
        {1, 8, 0}, {2, 1, 1}, {2, 3, 0}, {3, 6, 6}, {3, 7, 0}, {4, 7, 7}, {4, 6, 0}, {5, 8, 8}, {6, 9, 9},
        {6, 10, 0}, {7, 10, 10}, {0, 3, 0}, {0, 0, 0}, {8, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.variant, ConstTextEmbGetVariant(c.group, c.language)) << c.group << " " << c.language;
}

// Every variant holds the English text marked with the language's own name
// in its code page; the path and the web addresses stay as they are.
TEST(QvConstTextEmb, VariantsAreMarkedInTheirCodePages) {
    const struct {
        unsigned variant;
        const char* ok;
    } cases[] = {
        {0, "OK"},
        {1, "[\xC7\xD1\xB1\xB9\xBE\xEE] OK"},            // cp949
        {2, "[Fran\xE7" "ais] OK"},                      // cp1252
        {3, "[Deutsch] OK"},
        {5, "[Espa\xF1ol] OK"},
        {8, "[\x93\xFA\x96\x7B\x8C\xEA] OK"},            // cp932
        {9, "[Polski] OK"},
        {10, "[\xD0\xF3\xF1\xF1\xEA\xE8\xE9] OK"},       // cp1251
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.ok, ConstTextEmbGetVariantText(13, c.variant)) << c.variant;
    for (unsigned v = 0; v < TEXTEMB_VARIANTS; ++v) {
        EXPECT_STREQ("C:\\Program Files", ConstTextEmbGetVariantText(35, v)) << v;
        EXPECT_STREQ("https://www.halcyra.com", ConstTextEmbGetVariantText(38, v)) << v;
        for (unsigned id = 0; id < TEXTEMBS; ++id)
            EXPECT_NE('\0', ConstTextEmbGetVariantText(id, v)[0]) << id << " " << v;
    }
    // The right single quote of text 57 in each code page.
    EXPECT_NE(nullptr, strstr(ConstTextEmbGetVariantText(57, 0), "System\x92s"));
    EXPECT_NE(nullptr, strstr(ConstTextEmbGetVariantText(57, 1), "System\xA1\xAFs"));
    EXPECT_STREQ("", ConstTextEmbGetVariantText(72, 0));
    AssertCapture capture;
    EXPECT_STREQ("", ConstTextEmbGet(TEXTEMBS));
    EXPECT_TRUE(capture.saw("textEmb < TEXTEMBS"));
}

// A child run per locale (Wine takes the code page and the user's locale
// from LC_ALL): the embedded text it shows, its language resolution and
// the first languages of its enumeration.
CHILD_SCENARIO(QvConstLocaleRun) {
    (void)argc;
    (void)argv;
    printf("emb=[%s] acp=%u user=%u resolve8=%u resolve6=%u resolve99=%u enum=%u,%u,%u,%u\n", ConstTextEmbGet(13),
           OsGetAnsiLanguage(), OsGetUserLanguage(), LangResolveIndex(8), LangResolveIndex(6), LangResolveIndex(99),
           LangGetEnum(0), LangGetEnum(1), LangGetEnum(2), LangGetEnum(11));
    fflush(stdout);
    return 0;
}

// Wine takes the code page and the user's locale from LC_ALL of the Unix
// environment a program starts with; the environment block of a child run
// does not reach it, so the child shows the machine's own choice: its text
// is the variant that the machine's code page group and language select,
// and its language resolution follows the same language.
TEST(QvConstTextEmb, VariantAndLanguageOfTheMachineInAChildRun) {
    const ChildResult result = RunChild("QvConstLocaleRun");
    EXPECT_EQ(0u, result.exitCode);
    unsigned acp = 99, user = 99, resolve8 = 99;
    const size_t at = result.output.find("] acp=");
    ASSERT_NE(std::string::npos, at) << result.output;
    ASSERT_EQ(3, sscanf(result.output.c_str() + at, "] acp=%u user=%u resolve8=%u", &acp, &user, &resolve8));
    EXPECT_EQ(OsGetAnsiLanguage(), acp);
    EXPECT_EQ(OsGetUserLanguage(), user);
    const std::string expected =
        std::string("emb=[") + ConstTextEmbGetVariantText(13, ConstTextEmbGetVariant(acp, user)) + "]";
    EXPECT_NE(std::string::npos, result.output.find(expected)) << result.output;
    EXPECT_EQ(LangIsValid(user) ? user : 0u, resolve8);
}

TEST(QvConstTime, ClockElapsedAndMonthTexts) {
    const struct {
        unsigned seconds;
        const char* text;
    } clocks[] = {
        {0, "31896(8='00',9='00')"},
        {3599, "31896(8='59',9='59')"},
        {3600, "31895(7='01',8='00',9='00')"},
        {363599, "31895(7='100',8='59',9='59')"},
    };
    for (const auto& c : clocks)
        EXPECT_EQ(c.text, Render(ConstTimeFormatClock(c.seconds))) << c.seconds;
    EXPECT_EQ("1635(1=5,10=1637)", Render(ConstTimeFormatElapsedSecs(300)));
    EXPECT_EQ("1635(1=2,10=1642)", Render(ConstTimeFormatElapsedSecs(2 * 31556926u)));
    EXPECT_EQ("1635(1=3,10=1639)", Render(ConstTimeFormatElapsedUnit({3, 3})));
    EXPECT_EQ("59835(1=2,10=1638,2=5,11=1637)", Render(ConstTimeFormatHoursMinutes(2 * 3600 + 5 * 60 + 59)));
    EXPECT_EQ("1629", Render(ConstTimeGetMonthName(12, true)));
    EXPECT_EQ("1606", Render(ConstTimeGetMonthName(1, false)));
    AssertCapture capture;
    EXPECT_EQ("100298", Render(ConstTimeGetMonthName(0, true)));
    EXPECT_TRUE(capture.saw("month"));
    EXPECT_EQ("100298", Render(ConstTimeGetMonthName(13, true)));
    EXPECT_TRUE(capture.saw("month < arrsize(s_monthStr)"));
    EXPECT_EQ("1635(1=4,10=1636)", Render(ConstTimeFormatElapsedUnit({7, 4})));
    EXPECT_TRUE(capture.saw("simpleElapsedDesc.timeUnit < arrsize(s_unitStrs)"));
}

// Dates and times of day in UTC (the child runs' locale is the test's; the
// UTC flag and a UTC time zone keep these independent of it).
TEST(QvConstTime, TimesOfDayAndDates) {
    const uint64_t noon = TIME_FILETIME_2001 + (8400ull * 86400 + 12 * 3600 + 5 * 60) * 10000000ull;   // 2024-01-01
    const uint64_t midnight = TIME_FILETIME_2001 + 8400ull * 86400 * 10000000ull;
    const struct {
        uint64_t time;
        unsigned flags;
        const char* text;
    } cases[] = {
        {noon, CONST_TIME_UTC | CONST_TIME_AMPM, "1634(7='12',8='05',12=1633)"},
        {midnight, CONST_TIME_UTC | CONST_TIME_AMPM, "1634(7='12',8='00',12=1632)"},
        {midnight, CONST_TIME_UTC | CONST_TIME_24H | CONST_TIME_LEADING_ZERO, "100275(7='00',8='00',12=1632)"},
        {noon, CONST_TIME_UTC, "100275(7='12',8='05',12=1633)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Render(ConstTimeFormatClockTime(c.time, c.flags))) << c.flags;
    AssertCapture capture;
    EXPECT_EQ("100275(7='12',8='05',12=1633)",
              Render(ConstTimeFormatClockTime(noon, CONST_TIME_UTC | CONST_TIME_24H | CONST_TIME_AMPM)));
    EXPECT_TRUE(capture.saw("!showAmPm || !use24"));
    // Dates use local time: the weekday and day of a time far from midnight.
    const std::string date = Render(ConstTimeFormatDate(noon));
    EXPECT_EQ("1631(10=1593,2=1,12=1618,4=2024)", date);
    EXPECT_EQ("1630(2=1,3=1,4=2024)", Render(ConstTimeFormatDateShort(noon, true)));
    EXPECT_EQ("61774(2=1,3=1,4=2024)", Render(ConstTimeFormatDateShort(noon, false)));
}

TEST(QvConstCountry, CodesAndNames) {
    const char* first[] = {"AF", "AL", "DZ", "AD", "AR"};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_STREQ(first[i], ConstCountryGetCode(i));
    const char* states[] = {"AL", "AK", "AS", "AZ", "AR"};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_STREQ(states[i], ConstStateGetCode(i));
    std::set<std::string> codes;
    for (unsigned i = 0; i < CONST_COUNTRIES; ++i) {
        const char* code = ConstCountryGetCode(i);
        ASSERT_TRUE(code);
        EXPECT_EQ(2u, strlen(code));
        EXPECT_TRUE(codes.insert(code).second) << code;
    }
    codes.clear();
    for (unsigned i = 0; i < CONST_STATES; ++i)
        EXPECT_TRUE(codes.insert(ConstStateGetCode(i)).second) << i;
    EXPECT_TRUE(codes.count("CA") && codes.count("DC") && codes.count("PR") && codes.count("AE"));
    EXPECT_EQ(nullptr, ConstCountryGetCode(196));
    EXPECT_EQ(nullptr, ConstStateGetCode(61));
    EXPECT_EQ("203", Render(ConstCountryGetName(0)));
    EXPECT_EQ("398", Render(ConstCountryGetName(195)));
    EXPECT_EQ("100298", Render(ConstCountryGetName(196)));
    EXPECT_EQ("40460", Render(ConstStateGetName(60)));
    EXPECT_EQ("100298", Render(ConstStateGetName(61)));
}
