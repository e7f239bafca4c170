// Key names: an action's name and display text with the numbers of its
// family, a key code's display text, its US English character when it has
// a printable one, and the shared text of the codes without a key.
#include <gtest/gtest.h>

#include <string>

#include "qv/const/constkey.h"
#include "support/testsupport.h"
#include "tests/qv/ui/codedrender.h"

TEST(QvConstKeyNames, ActionNamesCarryTheNumbersOfTheirFamily) {
    const struct {
        unsigned key;
        const char* name;
        const char* display;
    } cases[] = {
        {128, "1418", "100600"},
        {129, "1422(1=1)", "100601(1=1)"},   // 129..132: key - 128
        {132, "1422(1=4)", "100601(1=4)"},
        {133, "1436", "100605"},
        {137, "1476", "100609"},
        {138, "100810", "100610"},
        {141, "100813", "100613"},
        {149, "100821", "100621"},
        {150, "100822(1=1)", "100622(1=1)"},  // 150..157: key - 149
        {157, "100822(1=8)", "100622(1=8)"},
        {158, "100830", "100630"},
        {164, "100836(1=1)", "100636(1=1)"},  // 164..171: key - 163
        {171, "100836(1=8)", "100636(1=8)"},
        {180, "100852(1=1)", "100652(1=1)"},  // 180..181: key - 179
        {181, "100852(1=2)", "100652(1=2)"},
        {198, "100870(1=9)", "100670(1=9)"},  // 198..201: key - 189
        {201, "100870(1=12)", "100670(1=12)"},
        {228, "100900", "100700"},
        // Seven skill-bar families: slot and bar.
        {229, "100901(1=1,2=1)", "100701(1=1,2=1)"},
        {236, "100901(1=8,2=1)", "100701(1=8,2=1)"},
        {237, "100901(1=1,2=2)", "100701(1=1,2=2)"},
        {252, "100901(1=8,2=3)", "100701(1=8,2=3)"},
        {253, "100925", "100725"},
        {261, "100933", "100733"},
        {262, "100901(1=1,2=4)", "100701(1=1,2=4)"},
        {285, "100901(1=8,2=6)", "100701(1=8,2=6)"},
        {286, "100901(1=1,2=7)", "100701(1=1,2=7)"},
        {293, "100901(1=8,2=7)", "100701(1=8,2=7)"},
        {294, "100966", "100766"},
        {297, "100969", "100769"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, Render(ConstKeyGetName(c.key))) << c.key;
        EXPECT_EQ(c.display, Render(ConstKeyGetDisplayName(c.key))) << c.key;
    }

    // Outside the actions: an assertion and no text.
    for (unsigned key : {0u, 127u, 298u}) {
        AssertCapture capture;
        EXPECT_EQ("100298", Render(ConstKeyGetName(key))) << key;
        EXPECT_EQ(1u, capture.count()) << key;
        EXPECT_TRUE(capture.saw(key < 128 ? "key >= CONST_KEY_FIRST" : "key < CONST_KEY_TERM")) << key;
    }
}

TEST(QvConstKeyNames, KeyCodesShowTheirCharacterOrTheirText) {
    const struct {
        unsigned code;
        const char* display;
    } cases[] = {
        // Printable on the US English layout: the character itself.
        {65, "8(7='A')"},
        {90, "8(7='Z')"},
        {48, "8(7='0')"},
        {57, "8(7='9')"},
        {14, "8(7=';')"},
        {6, "8(7=',')"},
        {15, "8(7='/')"},
        // Space, Escape, Enter, Tab and Backspace give no printable one.
        {21, "100421"},
        {9, "100409"},
        {20, "100420"},
        {22, "100422"},
        {18, "100418"},
        {0, "100400"},
        {31, "100431"},
        // F1-F12, the pad's digits and the mouse buttons are numbered.
        {32, "100432(1=1)"},
        {43, "100432(1=12)"},
        {95, "100495(1=0)"},
        {104, "100495(1=9)"},
        {107, "100507(1=1)"},
        {111, "100507(1=5)"},
        // The pad's signs keep their texts although they print.
        {91, "100491"},
        {93, "100493"},
        {94, "100494"},
        {106, "100506"},
        {112, "100512"},
        {115, "100515"},
        // Codes without a key share one text.
        {44, "80956"},
        {47, "80956"},
        {58, "80956"},
        {64, "80956"},
        {116, "80956"},
        {120, "80956"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.display, Render(ConstKeyGetDisplayName(c.code))) << c.code;
}
