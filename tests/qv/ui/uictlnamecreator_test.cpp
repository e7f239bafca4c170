// Name creator: the modes each home territory offers each creator type and
// the rule lines of each mode (read back as the coded texts the lines
// hold), then names typed into it through the game window: every key
// re-checks the name, hands the edit its character marks, rewrites the
// status line and ticks or crosses each rule line, whose mark art shows on
// the screen.  A mode change keeps the name and swaps the rule lines,
// which are made once and then only hidden and shown again.
#include <windows.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uictlnamecreator.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "tests/qv/ui/codedrender.h"

// The rule marks' art: four 32 x 32 cells, each a colour of its own.
static const uint32_t MARK_COLOURS[4] = {0xFFC03030u, 0xFF30C030u, 0xFF3030C0u, 0xFFC0C030u};

// For shared pictures of the game's controls: the rule marks' fixture art
// written into the default archive, and a character-name creator with
// Korean and English modes at rect under parent (a string file with ids
// 3 and 1165-1206 gives it its words).  Focus it and type to fill it.
// NameRuleMarkColour gives the colour of a mark image (0-3).
bool WriteNameRuleMarksArt() {
    return TestWriteCellArt(UI_ART_NAME_RULE_MARKS, 64, 64, 32, 32, [](unsigned cell) { return MARK_COLOURS[cell]; });
}

uint32_t NameRuleMarkColour(unsigned image) {
    return MARK_COLOURS[image & 3];
}

unsigned NameCreatorForPicture(unsigned parent, FrameRectF rect) {
    GcSetHomeTerritoryForTests(1);
    unsigned creator = FrameCreate(parent, 0, 0, UiCtlNameCreatorProc,
                                   reinterpret_cast<void*>((uintptr_t)UI_NAME_CREATOR_CHARACTER), nullptr);
    if (!creator)
        return 0;
    FramePointF at = {rect.x0, rect.y0};
    FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
    FrameSetPlacementEx(creator, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    return creator;
}

namespace {

// The marks the edit was last handed (a class pushed on the edit sees
// them on their way down).
std::vector<uint32_t> s_marks;
int MarksProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_EDIT_MSG_SET_MARKS && param1) {
        const CtlEditMarks* marks = reinterpret_cast<const CtlEditMarks*>(param1);
        s_marks.assign(marks->values, marks->values + marks->count);
    }
    return FrameDefProc(hdr, param1, param2);
}

std::string MarksText() {
    std::string out;
    for (uint32_t v : s_marks)
        out += (char)('0' + v);
    return out;
}

std::string NameCreatorWords(const TArray<wchar_t>& words) {
    std::wstring text(words.Ptr(), words.Ptr() + words.Count());
    text.push_back(0);
    return Render(text.c_str());
}

class QvUiNameCreator : public ScreenTest {
protected:
    QvUiNameCreator() { m_stringsPerFile = 2048; }
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(WriteNameRuleMarksArt());
        std::vector<std::wstring> strings(1207);
        strings[3] = L"(no mode)";
        strings[1165] = L"Script:";
        const wchar_t* modes[5] = {L"Simplified", L"Traditional", L"English", L"Japanese", L"Korean"};
        for (unsigned m = 0; m < 5; ++m)
            strings[1166 + m] = modes[m];
        strings[1171] = L"%num1% more letters fit.";
        strings[1172] = L"No more letters fit.";
        strings[1173] = L"The name is too long.";
        for (unsigned id = 1175; id <= 1178; ++id)
            strings[id] = L"Hint for this script.";
        strings[1179] = L"At most %num1% letters";
        strings[1180] = L"At most %num1% letters (ok)";
        strings[1181] = L"At least %num1% letters";
        strings[1182] = L"At least %num1% letters (ok)";
        for (unsigned id = 1183; id <= 1206; id += 2) {
            strings[id] = L"Rule " + std::to_wstring(id);
            strings[id + 1] = L"Rule " + std::to_wstring(id) + L" (ok)";
        }
        SetStrings(0, strings);
        MouseMove(1000, 10);
        s_marks.clear();
    }
    void TearDown() override {
        GcSetHomeTerritoryForTests(0);
        ScreenTest::TearDown();
    }

    unsigned Make(unsigned territory, unsigned creatorType) {
        GcSetHomeTerritoryForTests(territory);
        unsigned creator = Create("creator", UiCtlNameCreatorProc, {100, 200, 600, 740}, 0,
                                  reinterpret_cast<void*>((uintptr_t)creatorType));
        if (unsigned edit = FrameGetChild(creator, UI_NAME_CREATOR_CHILD_EDIT))
            FramePushClass(edit, MarksProbe, 0);
        Step();
        return creator;
    }
    static unsigned Child(unsigned creator, unsigned childId) { return FrameGetChild(creator, childId); }
    static std::string TextOf(unsigned text) {
        TArray<wchar_t> words;
        FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, reinterpret_cast<uintptr_t>(&words));
        return NameCreatorWords(words);
    }
    // The shown rule lines in child order: "check" each, and their texts.
    static std::string ShownChecks(unsigned creator) {
        std::string out;
        for (unsigned c = FrameGetRelation(creator, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(creator, FRAME_REL_CHILD_NEXT, c)) {
            unsigned id = FrameGetChildId(c);
            if (id >= UI_NAME_CREATOR_CHILD_RULE_FIRST && id < CHILD_RULES_CHECK_TERM && FrameIsShown(c))
                out += (out.empty() ? "" : " ") + std::to_string(id - UI_NAME_CREATOR_CHILD_RULE_FIRST);
        }
        return out;
    }
    static std::string LineTexts(unsigned creator) {
        std::string out;
        for (unsigned c = FrameGetRelation(creator, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(creator, FRAME_REL_CHILD_NEXT, c)) {
            unsigned id = FrameGetChildId(c);
            if (id >= UI_NAME_CREATOR_CHILD_RULE_FIRST && id < CHILD_RULES_CHECK_TERM && FrameIsShown(c))
                out += (out.empty() ? "" : " ") + TextOf(FrameGetChild(c, UI_NAME_RULE_CHILD_TEXT));
        }
        return out;
    }
    static std::string Status(unsigned creator) {
        TArray<wchar_t> words;
        CtlTextMlGetCodedText(Child(creator, UI_NAME_CREATOR_CHILD_STATUS), &words);
        return NameCreatorWords(words);
    }
    static bool Valid(unsigned creator) {
        uint32_t valid = 2;
        FrameSendMessage(creator, UI_NAME_CREATOR_MSG_IS_VALID, 0, reinterpret_cast<uintptr_t>(&valid));
        return valid == 1;
    }
    static std::wstring Name(unsigned creator) {
        wchar_t name[40] = L"?";
        FrameSendMessage(creator, UI_NAME_CREATOR_MSG_GET_NAME, 40, reinterpret_cast<uintptr_t>(name));
        return name;
    }
    static std::string Modes(unsigned creator) {
        unsigned list = Child(creator, UI_NAME_CREATOR_CHILD_MODES);
        std::string out;
        for (unsigned i = 0; i < CtlDropListGetCount(list); ++i)
            out += (out.empty() ? "" : ",") + std::to_string(CtlDropListGetItemData(list, i));
        return out;
    }
    // Puts the focus on the creator (which hands it to its edit) with the
    // game window in front, so that posted characters reach the edit.
    void Focus(unsigned creator) {
        FrameSetFocus(creator);
        for (int i = 0; i < 20 && GetForegroundWindow() != m_window; ++i) {
            SetForegroundWindow(m_window);
            Step();
        }
        Step();
    }
};

}  // namespace

// Modes offered, the list's visibility, the rule lines in table order and
// their texts for the empty name, and the hint, per territory and creator
// type.  Territories from 7 on count as 0; the Korean rules (0x17) reach
// the character rule line through the 0x10 bit alone.
TEST_F(QvUiNameCreator, ModesAndRuleLinesPerTerritoryAndType) {
    struct {
        unsigned territory, type;
        const char* modes;
        bool listShown;
        const char* checks;
        const char* lines;
        const char* status;
        const char* hint;       // "" hidden
    } cases[] = {
        {0, UI_NAME_CREATOR_CHARACTER, "2", false, "0 1 4 2", "1180(1=19) 1181(1=3) 1191 1198", "1171(1=19)", "1176"},
        {1, UI_NAME_CREATOR_CHARACTER, "4,2", true, "0 1 3 2", "1180(1=19) 1181(1=3) 1189 1202", "1171(1=19)", "1178"},
        {3, UI_NAME_CREATOR_GUILD, "1,2", true, "0 1 3 5 2", "1180(1=16) 1181(1=3) 1185 1206 1196", "1171(1=16)",
         "1175"},
        {4, UI_NAME_CREATOR_CHARACTER, "3,2", true, "0 1 3 5 2", "1180(1=16) 1181(1=4) 1187 1206 1200",
         "1171(1=16)", "1177"},
        {5, UI_NAME_CREATOR_CHARACTER, "0,2", true, "0 1 3 5 2", "1180(1=16) 1181(1=4) 18430 1206 1194",
         "1171(1=16)", ""},
        {6, UI_NAME_CREATOR_GUILD, "0,2", true, "0 1 3 5 2", "1180(1=16) 1181(1=4) 18430 1206 1194", "1171(1=16)",
         ""},
        {7, UI_NAME_CREATOR_CHARACTER, "2", false, "0 1 4 2", "1180(1=19) 1181(1=3) 1191 1198", "1171(1=19)", "1176"},
        {21, UI_NAME_CREATOR_GUILD, "2", false, "0 1 4 2", "1180(1=31) 1181(1=3) 1191 1198", "1171(1=31)", "1176"},
        {21, UI_NAME_CREATOR_GUILD_TAG, "2", false, "0 1 5 2", "1180(1=4) 1181(1=2) 1206 1204", "1171(1=4)", ""},
        {1, UI_NAME_CREATOR_GUILD_TAG, "4", false, "0 1 5 2", "1180(1=4) 1181(1=2) 1206 1204", "1171(1=4)", ""},
        {5, UI_NAME_CREATOR_GUILD_TAG, "0", false, "0 1 5 2", "1180(1=4) 1181(1=2) 1206 1204", "1171(1=4)", ""},
    };
    for (auto& k : cases) {
        const std::string what = "territory " + std::to_string(k.territory) + " type " + std::to_string(k.type);
        unsigned creator = Make(k.territory, k.type);
        ASSERT_NE(0u, creator) << what;
        EXPECT_EQ(k.modes, Modes(creator)) << what;
        EXPECT_EQ(0u, CtlDropListGetSelection(Child(creator, UI_NAME_CREATOR_CHILD_MODES))) << what;
        EXPECT_EQ(k.listShown, FrameIsShown(Child(creator, UI_NAME_CREATOR_CHILD_MODES))) << what;
        EXPECT_EQ(k.listShown, FrameIsShown(Child(creator, UI_NAME_CREATOR_CHILD_MODES_LABEL))) << what;
        EXPECT_EQ(k.checks, ShownChecks(creator)) << what;
        EXPECT_EQ(k.lines, LineTexts(creator)) << what;
        EXPECT_EQ(k.status, Status(creator)) << what;
        EXPECT_FALSE(Valid(creator)) << what;
        const unsigned hint = Child(creator, UI_NAME_CREATOR_CHILD_HINT);
        EXPECT_EQ(*k.hint != 0, FrameIsShown(hint)) << what;
        if (*k.hint) {
            EXPECT_EQ(k.hint, TextOf(hint)) << what;
        }
        // Names of characters and guilds are capitalized, tags are not.
        const unsigned edit = Child(creator, UI_NAME_CREATOR_CHILD_EDIT);
        EXPECT_EQ(k.type == UI_NAME_CREATOR_GUILD_TAG ? 0x922300u : 0x92E300u,
                  FrameTestStyles(edit, 0xFFFFFF00u & ~(unsigned)CTL_STYLE_TABSTOP))
            << what;
        EXPECT_TRUE(FrameHasClass(edit, UiCtlEditBoxProc)) << what;
        // The children stack from the top: the edit above the status line,
        // the status line above the rule lines.
        const FrameRectF e = RectOf(edit), s = RectOf(Child(creator, UI_NAME_CREATOR_CHILD_STATUS));
        EXPECT_LE(e.x1 - e.x0, 250.5f) << what;
        EXPECT_LE(s.y1, e.y0) << what;
        FrameDestroy(creator);
        Step();
    }
}

// Characters typed into the game window reach the name edit through the
// creator's focus; after each key the rule lines, the status line, the
// edit's marks and the validity follow, and the owner hears of it.
TEST_F(QvUiNameCreator, RuleLinesFollowEachKey) {
    unsigned creator = Make(0, UI_NAME_CREATOR_CHARACTER);
    Record(m_dialog);
    Focus(creator);
    EXPECT_TRUE(FrameHasFocus(Child(creator, UI_NAME_CREATOR_CHILD_EDIT)));
    Trace();
    struct {
        const wchar_t* typed;       // null: Backspace
        const wchar_t* name;
        const char* lines;
        const char* status;
        const char* marks;
        bool valid;
    } steps[] = {
        {L"a", L"A", "1180(1=19) 1181(1=3) 1191 1198", "1171(1=18)", "0", false},
        {L"bc", L"Abc", "1180(1=19) 1182(1=3) 1191 1198", "1171(1=16)", "000", false},
        {L" d", L"Abc D", "1180(1=19) 1182(1=3) 1192 1198", "1171(1=14)", "00000", true},
        {L"9", L"Abc D9", "1180(1=19) 1182(1=3) 1192 1197", "1171(1=13)", "000001", false},
        {nullptr, L"Abc D", "1180(1=19) 1182(1=3) 1192 1198", "1171(1=14)", "00000", true},
        {L"efghijklmnopqr", L"Abc Defghijklmnopqr", "1180(1=19) 1182(1=3) 1192 1198", "1172", "0000000000000000000",
         true},
        {L"s", L"Abc Defghijklmnopqrs", "1179(1=19) 1182(1=3) 1192 1198", "1173", "00000000000000000001", false},
    };
    for (auto& k : steps) {
        const std::string what = k.typed ? codedrender::Narrow(std::wstring(k.typed)) : std::string("Backspace");
        if (k.typed)
            Type(k.typed);
        else
            Key(SCAN_BACKSPACE);
        Step();
        EXPECT_EQ(std::wstring(k.name), Name(creator)) << what;
        EXPECT_EQ(k.lines, LineTexts(creator)) << what;
        EXPECT_EQ(k.status, Status(creator)) << what;
        EXPECT_EQ(k.marks, MarksText()) << what;
        EXPECT_EQ(k.valid, Valid(creator)) << what;
        const std::string trace = Trace();
        EXPECT_NE(std::string::npos, trace.find("creator:6:0:0")) << what << ": " << trace;
    }
    uint32_t length = 0;
    FrameSendMessage(creator, UI_NAME_CREATOR_MSG_GET_LENGTH, 0, reinterpret_cast<uintptr_t>(&length));
    EXPECT_EQ(20u, length);
}

// Seventeen letters in the first mode, where 16 fit: the validator's '#'
// on the seventeenth becomes the edit's only mark, the length line fails
// with 16 and the status says the name is too long.
TEST_F(QvUiNameCreator, OverlongNameMarksItsTail) {
    unsigned creator = Make(5, UI_NAME_CREATOR_CHARACTER);
    Focus(creator);
    Type(L"abcdefghijklmnopq");
    Step();
    EXPECT_EQ(L"Abcdefghijklmnopq", Name(creator));
    EXPECT_EQ("00000000000000001", MarksText());
    EXPECT_EQ("1179(1=16)", TextOf(FrameGetChild(Child(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST),
                                                  UI_NAME_RULE_CHILD_TEXT)));
    EXPECT_EQ("1173", Status(creator));
    EXPECT_FALSE(Valid(creator));
}

// A new mode from the list: the typed name stays and is checked under the
// new rules, the rule lines of the old mode hide and those of the new one
// show in table order; going back shows the very frames made first.  The
// creator's enabled state reaches every child.
TEST_F(QvUiNameCreator, ModeChangeSwapsRuleLinesAndKeepsTheName) {
    unsigned creator = Make(1, UI_NAME_CREATOR_CHARACTER);
    Record(m_dialog);
    Focus(creator);
    Type(L"abc d");
    Step();
    EXPECT_EQ("0 1 3 2", ShownChecks(creator));
    const unsigned nativeLine = Child(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST + UI_NAME_RULE_CHECK_NATIVE);
    const unsigned lengthLine = Child(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST);
    ASSERT_NE(0u, nativeLine);
    Trace();

    const unsigned list = Child(creator, UI_NAME_CREATOR_CHILD_MODES);
    // The list opens under a click on its field; a click on the lower
    // or upper half of the open list (two items) chooses.
    auto choose = [&](unsigned index) {
        Click(list);
        ASSERT_TRUE(StepUntil([&] { return CtlDropListHasList(list); }, 20)) << index;
        Step();
        const FrameRectF open = RectOf(FrameGetChild(list, CTL_LIST));
        const float h = open.y1 - open.y0;
        Click((open.x0 + open.x1) / 2, index ? open.y0 + h / 4 : open.y1 - h / 4);
        EXPECT_TRUE(StepUntil([&] { return CtlDropListGetSelection(list) == index && !CtlDropListHasList(list); }, 20))
            << index;
        Step();
    };
    choose(1);     // English
    EXPECT_EQ(L"Abc D", Name(creator));
    EXPECT_EQ("0 1 4 2", ShownChecks(creator));
    EXPECT_EQ("1180(1=19) 1182(1=3) 1192 1198", LineTexts(creator));
    EXPECT_TRUE(Valid(creator));
    EXPECT_FALSE(FrameIsShown(nativeLine));
    EXPECT_EQ("1176", TextOf(Child(creator, UI_NAME_CREATOR_CHILD_HINT)));
    EXPECT_NE(std::string::npos, Trace().find("creator:6:0:0"));

    choose(0);     // Korean again
    EXPECT_EQ("0 1 3 2", ShownChecks(creator));
    EXPECT_EQ(nativeLine, Child(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST + UI_NAME_RULE_CHECK_NATIVE));
    EXPECT_EQ(lengthLine, Child(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST));
    EXPECT_EQ("1178", TextOf(Child(creator, UI_NAME_CREATOR_CHILD_HINT)));
    // The rule lines stack below one another in the order shown.
    float above = RectOf(Child(creator, UI_NAME_CREATOR_CHILD_STATUS)).y0;
    for (unsigned check : {0u, 1u, 3u, 2u}) {
        FrameRectF r = RectOf(Child(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST + check));
        EXPECT_LE(r.y1, above + 0.01f) << check;
        above = r.y0;
    }

    FrameEnable(creator, 0);
    Step();
    for (unsigned childId : {UI_NAME_CREATOR_CHILD_MODES, UI_NAME_CREATOR_CHILD_EDIT, UI_NAME_CREATOR_CHILD_STATUS,
                             UI_NAME_CREATOR_CHILD_RULE_FIRST})
        EXPECT_FALSE(FrameIsEnabled(Child(creator, childId))) << childId;
    FrameEnable(creator, 1);
    Step();
    EXPECT_TRUE(FrameIsEnabled(Child(creator, UI_NAME_CREATOR_CHILD_EDIT)));
}

// The rule lines' marks on the screen: a passed rule shows image 1 of the
// shared art, a failed one image 3.  The picture is saved for a person to
// look at.
TEST_F(QvUiNameCreator, RuleMarksOnTheScreenSavedAsCtlNameCreator) {
    unsigned creator = NameCreatorForPicture(m_dialog, {100, 200, 600, 740});
    ASSERT_NE(0u, creator);
    Focus(creator);
    Type(L"abc9");
    Step();
    // Korean: digits are allowed, three letters fit the minimum, no Hangul.
    EXPECT_EQ("1180(1=19) 1182(1=3) 1189 1202", LineTexts(creator));
    std::vector<uint32_t> screen;
    auto markAt = [&](unsigned check) {
        unsigned line = Child(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST + check);
        FramePointF c = CentreOf(FrameGetChild(line, UI_NAME_RULE_CHILD_IMAGE));
        return PixelAt(screen, c.x, c.y);
    };
    bool drawn = StepUntil([&] {
        screen = Screen();
        return TestColourNear(markAt(UI_NAME_RULE_CHECK_TOO_LONG), MARK_COLOURS[1], 12) &&
               TestColourNear(markAt(UI_NAME_RULE_CHECK_NATIVE), MARK_COLOURS[3], 12);
    }, 30);
    EXPECT_TRUE(drawn) << std::hex << markAt(UI_NAME_RULE_CHECK_TOO_LONG) << " " << markAt(UI_NAME_RULE_CHECK_NATIVE);
    SaveScreen(screen, "ctl_namecreator.bmp");
}
