// The game's controls side by side on the game window, saved as
// game_controls.bmp for a person to look at: dividers, a warning hint,
// bullets, an open group header and stat lines; a focused edit box with
// its caret and input-method indicator; the name creator's rule lines
// after a name is typed; an open drop menu; the district list; the status
// icon and the clock.  Each control's own fixture art has a colour of its
// own, and the test looks for it in the control's area, so a control that
// goes missing fails it.
//
// Only one pop-up list is open at a time, so the district list is drawn
// first, its area kept, and laid into the final picture beside the open
// drop menu.  The district picker asks the test login server for its
// counts, and starting and ending the client API takes the game protocol's
// definitions with it: the picture runs in a process of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctllist.h"
#include "engine/event/event.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "qv/lang/langapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictldistrict.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uictlnamecreator.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uidistrictcountscontext.h"
#include "qv/ui/uipage.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/qv/ui/uictleditbox_scene.h"
#include "tests/qv/ui/uictlsmall_test.h"

void TestFailingAssertHook(const char* expression, const char* path, int line);

// The shared helpers of the controls' own screen tests.
bool WriteNameRuleMarksArt();
uint32_t NameRuleMarkColour(unsigned image);
unsigned NameCreatorForPicture(unsigned parent, FrameRectF rect);
int DropMenuTestButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
void UiPageTestBuildFrames(unsigned parent, float x, float y);
bool UiPageTestWriteArt();
std::unique_ptr<TestLoginServer> UiDistrictTestServer(unsigned map, std::function<void()> onQuery);
uint32_t UiPageTestArtColour(unsigned id, unsigned cell);

namespace {

const unsigned MAP = 12;
const uint32_t MENU_BODY = 0xFF3050A0u, MENU_HIGHLIGHT = 0xFFC08030u;
const uint32_t DROP_BOX = 0xFF305080u, DROP_ITEMS = 0xFF284060u, DROP_OPEN = 0xFF5070A0u;

// Text glyphs: every channel light (the labels' cream included).
bool Bright(uint32_t c) {
    return ((c >> 16) & 0xFF) >= 0xA0 && ((c >> 8) & 0xFF) >= 0xA0 && (c & 0xFF) >= 0xA0;
}

bool WriteSolid(unsigned id, uint32_t colour) {
    return TestWriteArt(id, 32, 32, [&](unsigned, unsigned) { return colour; });
}

class DISABLED_QvUiGameControlsBody : public ScreenTest {
protected:
    DISABLED_QvUiGameControlsBody() { m_stringsPerFile = 100300; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        PrefSetValue(PREF_VALUE_CLOCK_MODE, UI_CLOCK_MODE_LOCAL);

        // Every control's fixture art; the drop-downs' and the menu's last,
        // in colours of their own.
        QvUiCtlSmallWriteArt();
        QvUiCtlSmallRegisterForm();
        EditBoxWriteArt();
        ASSERT_TRUE(WriteNameRuleMarksArt());
        ASSERT_TRUE(UiPageTestWriteArt());
        const struct {
            unsigned id;
            uint32_t colour;
        } arts[] = {{UI_TIP_ART_BODY, MENU_BODY},       {UI_ART_HIGHLIGHT_FILE, MENU_HIGHLIGHT},
                    {UI_ART_DROPLIST_BOX, DROP_BOX},    {UI_ART_DROPLIST_ITEMS, DROP_ITEMS},
                    {UI_ART_DROPLIST_OPEN, DROP_OPEN},  {UI_ART_DROPLIST_DISABLED, 0xFF505050u}};
        for (const auto& art : arts)
            ASSERT_TRUE(WriteSolid(art.id, art.colour)) << art.id;

        // One string file for all of them.
        std::vector<std::wstring> strings(m_stringsPerFile);
        const struct {
            unsigned id;
            const wchar_t* text;
        } texts[] = {
            {1, L"Weapons"},       {2, L"Armour"},       {3, L"Hit"},
            {4, L"%num1%"},        {5, L"-%num1%"},      {8, L"%str1%"},
            {24, L"Cancel"},       {25, L"Yes"},         {26, L"No"},
            {27, L"Back"},         {28, L"Next"},        {35, L"OK"},
            {42, L"Caps Lock is on"},
            {1144, L"Change district?"},
            {1165, L"Script:"},    {1166, L"Simplified"}, {1167, L"Traditional"},
            {1168, L"English"},    {1169, L"Japanese"},  {1170, L"Korean"},
            {1171, L"%num1% more letters fit."},         {1172, L"No more letters fit."},
            {1173, L"The name is too long."},
            {1179, L"At most %num1% letters"},           {1180, L"At most %num1% letters (ok)"},
            {1181, L"At least %num1% letters"},          {1182, L"At least %num1% letters (ok)"},
            {1632, L"AM"},         {1633, L"PM"},        {1634, L"%str1%:%str2% %str3%"},
            {33141, L"Logo"},      {47336, L"%num1% KB"}, {47337, L"%num1%.%num2% MB"},
            {47338, L"Server %str1%"},                   {47339, L"Ping %num1% (%num2%)"},
            {68155, L"Any"},       {68157, L"No.%num1%"}, {68159, L"%str1% %str2%"},
            {68160, L"%str1%/%str2%"},                   {68161, L"West"},
            {68162, L"East"},      {68163, L"Middle"},   {68164, L"Intl"},
            {68165, L"More..."},   {100275, L"%str1%:%str2%"},
        };
        for (const auto& t : texts)
            strings[t.id] = t.text;
        for (unsigned id = 1175; id <= 1178; ++id)
            strings[id] = L"Hint for this script.";
        for (unsigned id = 1183; id <= 1206; id += 2) {
            strings[id] = L"Rule " + std::to_wstring(id);
            strings[id + 1] = L"Rule " + std::to_wstring(id) + L" (ok)";
        }
        for (unsigned l = 0; l < 11; ++l) {
            unsigned id = LangGetTextId(l);
            if (id < strings.size() && strings[id].empty())
                strings[id] = L"L" + std::to_wstring(l);
        }
        SetStrings(0, strings);

        // The login server counts 3 districts of language 0 and 7 of
        // language 3 on MAP.
        m_server = UiDistrictTestServer(MAP, nullptr);
        ASSERT_TRUE(GcStartup(6112));
        ASSERT_TRUE(StepUntil([] { return GcIsAuthConnected() == 0; }, 500, 20));
        DistrictCountsCreate();
        GcApiLatencyClear();
        GcApiLatencyAdd(320);   // the status icon's middle image
        UiDnStatEnable(false);  // the latency image, not the download picture

        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.frameId != m_menu || n.notifyId != UI_DROPMENU_NOTIFY_FILL)
                return;
            const wchar_t* labels[3] = {m_labels[0].c_str(), m_labels[1].c_str(), m_labels[2].c_str()};
            for (unsigned i = 0; i < 3; ++i) {
                UiDropMenuEntry entry = {11 + i, {nullptr, nullptr, nullptr, labels[i]}};
                if (i == 2)
                    FrameSendMessage(m_menu, UI_DROPMENU_MSG_ADD_CUSTOM, 0, 0);   // a divider
                FrameSendMessage(m_menu, i == 1 ? UI_DROPMENU_MSG_ADD_DISABLED : UI_DROPMENU_MSG_ADD,
                                 reinterpret_cast<uintptr_t>(&entry), 0);
            }
        };
        for (unsigned id = 1; id <= 3; ++id)
            m_labels.push_back(TextEncodeId(id));
        MouseMove(1000, 10);
    }
    void TearDown() override {
        EventImeStateRecord none = {0, 0, 0};
        EventOsSetImeState(&none);
        GcSetHomeTerritoryForTests(0);
        GcApiLatencyClear();
        UiDnStatEnable(true);
        DistrictCountsDestroy();
        GcShutdown();
        m_server.reset();
        FormResetAll();
        ScreenTest::TearDown();
    }

    // Whether a pixel of the colour lies in the rectangle (root units).
    bool AreaHas(const std::vector<uint32_t>& screen, FrameRectF r, uint32_t colour) {
        for (float y = r.y0 + 0.5f; y < r.y1; y += 1)
            for (float x = r.x0 + 0.5f; x < r.x1; x += 1)
                if (TestColourNear(PixelAt(screen, x, y), colour, 12))
                    return true;
        return false;
    }

    bool AreaHasText(const std::vector<uint32_t>& screen, FrameRectF r) {
        for (float y = r.y0 + 0.5f; y < r.y1; y += 1)
            for (float x = r.x0 + 0.5f; x < r.x1; x += 1)
                if (Bright(PixelAt(screen, x, y)))
                    return true;
        return false;
    }

    std::unique_ptr<TestLoginServer> m_server;
    std::vector<std::wstring> m_labels;
    UiDropMenuCreate m_create = {DropMenuTestButtonProc, &m_buttonValue};
    uint32_t m_buttonValue = 5;
    unsigned m_menu = 0;
};

}  // namespace

TEST_F(DISABLED_QvUiGameControlsBody, Picture) {
    // The small controls in the top left, the name creator on the right,
    // the page frames under it; the edit box, the drop menu and the
    // district picker in the middle left, their lists opening downwards.
    QvUiCtlSmallBuildPicture(m_dialog, {0, 420, 570, 768}, TextEncodeId(1));
    const FrameRectF groupArea = {10, 548, 210, 568}, dividerArea = {10, 722, 310, 734};
    const FrameRectF hintArea = {10, 618, 230, 708};
    unsigned creator = NameCreatorForPicture(m_dialog, {590, 250, 1014, 758});
    ASSERT_NE(0u, creator);
    UiPageTestBuildFrames(m_dialog, 500, 16);
    m_menu = Create("menu", UiCtlDropMenuProc, {30, 330, 54, 354}, 0, &m_create);
    ASSERT_NE(0u, m_menu);
    unsigned button = 0;
    FrameSendMessage(m_menu, UI_DROPMENU_MSG_GET_BUTTON, 0, reinterpret_cast<uintptr_t>(&button));
    ASSERT_NE(0u, button);
    unsigned picker = Create("picker", UiCtlDistrictProc, {300, 330, 450, 354});
    const UiDistrict district = {MAP, 0, 0, 0};
    FrameSendMessage(picker, UI_DISTRICT_MSG_SET, reinterpret_cast<uintptr_t>(&district), 0);
    // The clock shows its time once its first second has passed.
    Step(1100);
    Step();

    // A name typed into the creator: its rule lines tick and cross.
    // Other programs on the display may hold the activation a while.
    ASSERT_TRUE(EnsureActive(300));
    FrameSetFocus(creator);
    Step();
    Type(L"abc9");
    Step();

    // The district list, open once the server's counts arrive; its area is
    // kept for the final picture.
    unsigned drop = FrameGetChild(picker, UI_DISTRICT_CHILD_DROPLIST);
    ASSERT_NE(0u, drop);
    ASSERT_TRUE(ClickUntil(CentreOf(drop), [drop] { return CtlDropListHasList(drop); }, 100));
    ASSERT_TRUE(SettleTexts());
    std::vector<uint32_t> districtScreen = Screen();
    FrameRectF districtList = RectOf(FrameGetChild(drop, CTL_LIST));
    EXPECT_TRUE(AreaHas(districtScreen, districtList, DROP_ITEMS)) << "the district list";
    CtlDropListClose(drop);
    Step();

    // The drop menu, opened by its button, the pointer on its first entry.
    ASSERT_TRUE(ClickUntil(CentreOf(button), [this] { return FrameGetChild(m_menu, CTL_LIST_ENTRIES) != 0; }));
    unsigned menuList = FrameGetChild(m_menu, CTL_LIST_ENTRIES);
    unsigned firstEntry = FrameGetRelation(menuList, FRAME_REL_CHILD_FIRST, 0);
    ASSERT_NE(0u, firstEntry);
    FramePointF first = CentreOf(firstEntry);
    MouseMove(first.x, first.y);

    // The edit box takes the focus last, with the traditional Chinese
    // conversion mode's indicator.
    unsigned edit = EditBoxShowcase(m_dialog, {30, 380, 330, 410}, L"Wo");
    ASSERT_NE(0u, edit);
    Step();
    EditBoxShowIndicator();
    SettleTexts();

    // The final picture: every control's art in its area, the district
    // list laid in where it was open.
    const FrameRectF editRect = RectOf(edit);
    const FramePointF indicator = {editRect.x0 + 12, (editRect.y0 + editRect.y1) / 2};
    unsigned markImage = FrameGetChild(FrameGetChild(creator, UI_NAME_CREATOR_CHILD_RULE_FIRST + UI_NAME_RULE_CHECK_TOO_LONG),
                                       UI_NAME_RULE_CHILD_IMAGE);
    const FramePointF mark = CentreOf(markImage);
    std::vector<uint32_t> screen;
    bool drawn = StepUntil([&] {
        screen = Screen();
        return FrameGetChild(m_menu, CTL_LIST_ENTRIES) != 0 &&
               TestColourNear(PixelAt(screen, indicator.x, indicator.y), EditBoxArtColour(UI_EDITBOX_ART_IME_INDICATOR, 7), 12) &&
               TestColourNear(PixelAt(screen, mark.x, mark.y), NameRuleMarkColour(1), 12);
    }, 30);
    EXPECT_TRUE(drawn) << "menu open " << (FrameGetChild(m_menu, CTL_LIST_ENTRIES) != 0) << std::hex
                       << " indicator " << PixelAt(screen, indicator.x, indicator.y) << " mark "
                       << PixelAt(screen, mark.x, mark.y);
    EXPECT_EQ(edit, FrameGetFocus()) << "the edit box keeps the focus";

    const struct {
        const char* what;
        FrameRectF area;
        uint32_t colour;
    } checks[] = {
        {"heavy divider", dividerArea, QvUiCtlSmallArtColour(UI_ART_SEPARATOR_HEAVY, 1)},
        {"warning hint", hintArea, QvUiCtlSmallArtColour(UI_ART_HINT_BODY_WARNING)},
        {"bullets", {10, 588, 43, 601}, QvUiCtlSmallArtColour(UI_ART_BULLET, 0)},
        {"stat section", {10, 428, 310, 528}, QvUiCtlSmallArtColour(UI_ART_STAT_SECTION)},
        {"edit box", editRect, EditBoxArtColour(UI_EDITBOX_ART_FOCUSED)},
        {"drop menu", RectOf(menuList), MENU_BODY},
        {"drop menu entry", RectOf(firstEntry), MENU_HIGHLIGHT},
        {"district box", RectOf(drop), DROP_BOX},
        {"status icon", {500, 40, 516, 56}, UiPageTestArtColour(UI_DNSTAT_ART_LATENCY, 1)},
        {"logo", {500, 80, 1012, 208}, UiPageTestArtColour(UI_PAGE_ART_LOGO, 0)},
    };
    for (const auto& c : checks)
        EXPECT_TRUE(AreaHas(screen, c.area, c.colour)) << c.what;
    // The group header's name and the clock's time: bright text.
    const struct {
        const char* what;
        FrameRectF area;
    } texts[] = {{"group header", groupArea}, {"clock", {540, 36, 660, 60}}};
    for (const auto& t : texts)
        EXPECT_TRUE(AreaHasText(screen, t.area)) << t.what;

    // The district list laid into the picture.
    for (float y = districtList.y0 + 0.5f; y < districtList.y1; y += 1) {
        for (float x = districtList.x0 + 0.5f; x < districtList.x1; x += 1) {
            POINT p = Pixel(x, y);
            if (p.x >= 0 && p.y >= 0 && (unsigned)p.x < WIDTH && (unsigned)p.y < HEIGHT)
                screen[p.y * WIDTH + p.x] = districtScreen[p.y * WIDTH + p.x];
        }
    }
    EXPECT_TRUE(AreaHas(screen, districtList, DROP_ITEMS));
    EXPECT_TRUE(SaveScreen(screen, "game_controls.bmp"));
}

// The picture above, run by GoogleTest in a child process.
CHILD_SCENARIO(QvUiGameControlsRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvUiGameControlsBody.*");
}

TEST(QvUiGameControls, Picture) {
    ExpectChildSuitesPassed("QvUiGameControlsRun", "[  PASSED  ] 1 test");
}
