// The district picker on the game window against the test login server:
// the drop-down offers one numbered district until the counts are known,
// opening it asks the server (code 27) and the list opens only when the
// answer arrives; a district is chosen by the mouse, a change is confirmed
// in the box and requested from the state machine; the selection dialog
// lists the regions in their order; waits for counts or a change that
// never come end after the time-out.  The open list is saved as
// ctl_district.bmp.
//
// The screen cases run in a process of their own: they start and end the
// client API, which takes the game protocol's definitions with it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctldroplist.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "qv/lang/langapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictldistrict.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uidistrictcountscontext.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

void TestFailingAssertHook(const char* expression, const char* path, int line);

TEST(QvUiCtlDistrictWord, FieldsPackedAndSignExtended) {
    struct {
        uint32_t territory, language;
        unsigned kind, number;
        uint32_t word;
    } cases[] = {
        {0, 0, UI_DISTRICT_KIND_DISTRICT, 0, 0x00000000u},
        {2, 10, UI_DISTRICT_KIND_NUMBERED, 4095, 0x020A3FFFu},
        {0xFFFFFFFEu, 0, UI_DISTRICT_KIND_DISTRICT, 0, 0xFE000000u},
        {7, 18, UI_DISTRICT_KIND_DIALOG, 0, UI_DISTRICT_WORD_DIALOG},
    };
    for (auto& c : cases) {
        uint32_t word = UiDistrictEntryWord(c.territory, c.language, c.kind, c.number);
        EXPECT_EQ(c.word, word);
        EXPECT_EQ(c.territory, UiDistrictWordTerritory(word));
        EXPECT_EQ(c.language, UiDistrictWordLanguage(word));
        EXPECT_EQ(c.kind, UiDistrictWordKind(word));
        EXPECT_EQ(c.number, UiDistrictWordNumber(word));
    }
    const uint32_t regions[][2] = {{0, 0}, {6, 1}, {5, 2}, {1, 3}, {3, 3}, {4, 3}, {2, 4}, {0xFFFFFFFEu, 5}, {7, 6}};
    for (auto& r : regions)
        EXPECT_EQ(r[1], UiDistrictRegionOf(r[0])) << r[0];
}

std::unique_ptr<TestLoginServer> UiDistrictTestServer(unsigned map, std::function<void()> onQuery);

namespace {

const unsigned DISTRICT_MAP = 12;          // answered by the server
const unsigned MAP_SILENT = 13;   // never answered

// Catches the change requests the state machine would carry out.
std::vector<UiDistrict> s_requests;
int RequestProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_CHANGE_DISTRICT && param2) {
        s_requests.push_back(*reinterpret_cast<const UiDistrict*>(param2));
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class DISABLED_QvUiCtlDistrictBody : public ScreenTest {
protected:
    DISABLED_QvUiCtlDistrictBody() { m_stringsPerFile = 70000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_log = LogQueueOpen(0);
        PrefInitialize();   // the way home reads the last district visited
        // Fixture art of the game's drop-down, a solid colour each.
        const struct {
            unsigned id;
            uint32_t colour;
        } arts[] = {{UI_ART_DROPLIST_BOX, 0xFF305080u},
                    {UI_ART_DROPLIST_ITEMS, 0xFF284060u},
                    {UI_ART_DROPLIST_OPEN, 0xFF5070A0u},
                    {UI_ART_DROPLIST_DISABLED, 0xFF505050u}};
        for (const auto& art : arts)
            ASSERT_TRUE(TestWriteArt(art.id, 32, 32, [&](unsigned, unsigned) { return art.colour; })) << art.id;
        std::vector<std::wstring> strings(68166);
        strings[3] = L"All";
        strings[24] = L"Cancel";
        strings[25] = L"Yes";
        strings[26] = L"No";
        strings[35] = L"OK";
        strings[1144] = L"Change district?";
        strings[68155] = L"Any";
        strings[68157] = L"No.%num1%";
        strings[68159] = L"%str1% %str2%";
        strings[68160] = L"%str1%/%str2%";
        strings[68161] = L"West";
        strings[68162] = L"East";
        strings[68163] = L"Middle";
        strings[68164] = L"Intl";
        strings[68165] = L"More...";
        for (unsigned l = 0; l < 11; ++l) {
            unsigned id = LangGetTextId(l);
            if (id < strings.size() && strings[id].empty())
                strings[id] = L"L" + std::to_wstring(l);
        }
        SetStrings(0, strings);

        // The login server counts 3 districts of language 0 and 7 of
        // language 3 on DISTRICT_MAP, and never answers for MAP_SILENT.
        m_server = UiDistrictTestServer(DISTRICT_MAP, [this] { ++m_queries; });
        ASSERT_TRUE(GcStartup(6112));
        ASSERT_TRUE(StepUntil([] { return GcIsAuthConnected() == 0; }, 500, 20));
        DistrictCountsCreate();

        m_requestFrame = FrameCreate(0, 0, 0, RequestProc, nullptr, nullptr);
        FrameSetMouseFlags(m_requestFrame, 0, 0xFF);
        FrameRegisterMessage(m_requestFrame, UI_MSG_CHANGE_DISTRICT);
        s_requests.clear();
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.notifyId == UI_DISTRICT_NOTIFY_CHOSEN && n.param1 && FrameHasClass(n.frameId, UiCtlDistrictProc))
                m_chosen.push_back(*reinterpret_cast<const UiDistrict*>(n.param1));
        };
        MouseMove(1000, 10);
    }
    void TearDown() override {
        if (m_requestFrame)
            FrameDestroy(m_requestFrame);
        DistrictCountsDestroy();
        GcShutdown();
        m_server.reset();
        if (m_log)
            LogQueueClose(m_log);
        ScreenTest::TearDown();
    }

    unsigned Picker(const char* name, FrameRectF rect, const UiDistrict& d, unsigned styles = 0) {
        unsigned picker = Create(name, UiCtlDistrictProc, rect, styles);
        FrameSendMessage(picker, UI_DISTRICT_MSG_SET, reinterpret_cast<uintptr_t>(&d), 0);
        Step();
        return picker;
    }
    static unsigned DropOf(unsigned picker) { return FrameGetChild(picker, UI_DISTRICT_CHILD_DROPLIST); }
    static std::vector<uint32_t> Words(unsigned drop) {
        std::vector<uint32_t> out;
        for (unsigned i = 0; i < CtlDropListGetCount(drop); ++i)
            out.push_back(CtlDropListGetItemData(drop, i));
        return out;
    }
    static uint32_t Word(uint32_t t, uint32_t l, unsigned kind, unsigned n = 0) {
        return UiDistrictEntryWord(t, l, kind, n);
    }
    // The centre of row `index` of a drop-down's open list.
    FramePointF RowCentre(unsigned drop, unsigned index) {
        unsigned list = FrameGetChild(drop, CTL_LIST);
        FrameRectF r = RectOf(list);
        FrameRectF client = FrameGetClientRect(list);
        float top = r.y1 - client.y1, bottom = r.y0 + client.y0;
        float row = (top - bottom) / (float)CtlDropListGetCount(drop);
        return {(r.x0 + r.x1) / 2, top - row * ((float)index + 0.5f)};
    }
    bool LogSaw(const char* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            m_lines.push_back(line);
        std::wstring wanted(text, text + strlen(text));
        for (const std::wstring& line : m_lines)
            if (line.find(wanted) != std::wstring::npos)
                return true;
        return false;
    }
    // Opens the picker's list with the mouse and waits for it to open.
    bool OpenByMouse(unsigned picker) {
        unsigned drop = DropOf(picker);
        return ClickUntil(CentreOf(drop), [drop] { return CtlDropListHasList(drop); }, 100);
    }

    std::unique_ptr<TestLoginServer> m_server;
    unsigned m_queries = 0;
    unsigned m_requestFrame = 0;
    std::vector<UiDistrict> m_chosen;
    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
};

}  // namespace

TEST_F(DISABLED_QvUiCtlDistrictBody, CountsAskedOnOpeningThenChosenByTheMouse) {
    unsigned picker = Picker("picker", {100, 600, 250, 624}, {DISTRICT_MAP, 0, 0, 0});
    unsigned drop = DropOf(picker);
    ASSERT_NE(0u, drop);
    // No counts yet: exactly one numbered district, the international
    // districts and the dialog entry.
    const uint32_t before[] = {Word(0, 0, 0), Word(0, 0, 3, 1), Word(0xFFFFFFFEu, 0, 0), UI_DISTRICT_WORD_DIALOG};
    EXPECT_EQ(std::vector<uint32_t>(before, before + 4), Words(drop));
    EXPECT_EQ(0u, CtlDropListGetSelection(drop));
    EXPECT_TRUE(FrameIsEnabled(drop));

    // Opening asks the server; the list stays closed and disabled until the
    // answer arrives, then opens with three numbered districts.
    FramePointF at = CentreOf(drop);
    Click(at.x, at.y);
    ASSERT_TRUE(!FrameIsEnabled(drop) || CtlDropListHasList(drop));
    if (!CtlDropListHasList(drop)) {
        EXPECT_FALSE(FrameIsEnabled(drop)) << "disabled while waiting";
    }
    ASSERT_TRUE(StepUntil([drop] { return CtlDropListHasList(drop); }, 500, 20)) << "opened when the counts came";
    EXPECT_TRUE(FrameIsEnabled(drop));
    EXPECT_EQ(1u, m_queries);
    const uint32_t after[] = {Word(0, 0, 0), Word(0, 0, 3, 1), Word(0, 0, 3, 2), Word(0, 0, 3, 3),
                              Word(0xFFFFFFFEu, 0, 0), UI_DISTRICT_WORD_DIALOG};
    EXPECT_EQ(std::vector<uint32_t>(after, after + 6), Words(drop));

    SettleTexts();
    EXPECT_TRUE(SaveScreen(Screen(), "ctl_district.bmp"));

    // District 2, chosen by the mouse, goes to the owner.
    ASSERT_TRUE(ClickUntil(RowCentre(drop, 2), [this] { return !m_chosen.empty(); }));
    UiDistrict chosen = m_chosen.back();
    EXPECT_EQ(DISTRICT_MAP, chosen.mission);
    EXPECT_EQ(0u, chosen.territory);
    EXPECT_EQ(0u, chosen.language);
    EXPECT_EQ(2u, chosen.instance);
    EXPECT_FALSE(CtlDropListHasList(drop));

    // Fresh counts: opening again asks nothing and opens at once.
    ASSERT_TRUE(OpenByMouse(picker));
    EXPECT_EQ(1u, m_queries);
}

TEST_F(DISABLED_QvUiCtlDistrictBody, ChangeRequestedAndWaitsEnded) {
    unsigned picker = Picker("picker", {100, 600, 250, 624}, {DISTRICT_MAP, 0, 0, 1}, UI_DISTRICT_STYLE_REQUEST);
    unsigned drop = DropOf(picker);
    ASSERT_TRUE(OpenByMouse(picker));
    // The international districts: the confirmation box asks first.
    ASSERT_TRUE(ClickUntil(RowCentre(drop, 4), [picker] {
        return FrameGetChild(picker, UI_DISTRICT_CHILD_CONFIRM) != 0;
    }));
    unsigned box = FrameGetChild(picker, UI_DISTRICT_CHILD_CONFIRM);
    EXPECT_EQ(0x254000u, FrameTestStyles(box, 0x254000));
    EXPECT_FALSE(FrameIsEnabled(drop));
    unsigned yes = FrameGetChild(box, DLG_MSG_CHILD_BTN_6);
    ASSERT_NE(0u, yes);
    Step();
    ASSERT_TRUE(ClickUntil(CentreOf(yes), [] { return !s_requests.empty(); }));
    EXPECT_EQ(0xFFFFFFFEu, s_requests[0].territory);
    EXPECT_EQ(DISTRICT_MAP, s_requests[0].mission);
    EXPECT_EQ(0u, s_requests[0].instance);
    // Disabled until the state machine reports the play ended.
    EXPECT_FALSE(FrameIsEnabled(drop));
    FrameBroadcastMessage(UI_MSG_PLAY_ENDED, 0, 0);
    Step();
    EXPECT_TRUE(FrameIsEnabled(drop));

    // A change never confirmed: the list comes back after the time-out.
    ASSERT_TRUE(OpenByMouse(picker));
    ASSERT_TRUE(ClickUntil(RowCentre(drop, 4), [picker] {
        return FrameGetChild(picker, UI_DISTRICT_CHILD_CONFIRM) != 0;
    }));
    box = FrameGetChild(picker, UI_DISTRICT_CHILD_CONFIRM);
    Step();
    ASSERT_TRUE(ClickUntil(CentreOf(FrameGetChild(box, DLG_MSG_CHILD_BTN_6)), [] { return s_requests.size() == 2; }));
    Step(UI_DISTRICT_WAIT_MS - 1000);
    EXPECT_FALSE(FrameIsEnabled(drop));
    Step(1000);
    Step();
    EXPECT_TRUE(FrameIsEnabled(drop));
    EXPECT_TRUE(LogSaw("the change of district was not confirmed"));

    // Counts that never come: the list comes back after the time-out with
    // one numbered district.
    unsigned queries = m_queries;
    unsigned silent = Picker("silent", {400, 600, 550, 624}, {MAP_SILENT, 0, 0, 0});
    drop = DropOf(silent);
    FramePointF at = CentreOf(drop);
    Click(at.x, at.y);
    ASSERT_FALSE(FrameIsEnabled(drop));
    ASSERT_TRUE(StepUntil([this, queries] { return m_queries == queries + 1; }, 200, 20));
    Step(UI_DISTRICT_WAIT_MS);
    Step();
    EXPECT_TRUE(FrameIsEnabled(drop));
    EXPECT_FALSE(CtlDropListHasList(drop));
    EXPECT_TRUE(LogSaw("no district counts for map 13"));
    // One numbered district.
    const uint32_t words[] = {Word(0, 0, 0), Word(0, 0, 3, 1), Word(0xFFFFFFFEu, 0, 0), UI_DISTRICT_WORD_DIALOG};
    EXPECT_EQ(std::vector<uint32_t>(words, words + 4), Words(drop));

    // In the international districts the way home is the last district
    // visited outside them when the home territory still reaches it, else
    // the home territory itself.
    struct {
        unsigned territory, language;
        uint32_t home;
    } homes[] = {{2, 3, Word(2, 3, 0)}, {5, 0, Word(0, 0, 0)}, {2, 7, Word(0, 0, 0)}};
    float y = 500;
    for (auto& h : homes) {
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTL, h.language);
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTL + 1, h.territory);
        unsigned away = Picker("away", {100, y, 250, y + 24}, {MAP_SILENT, 0xFFFFFFFEu, 0, 4});
        y -= 40;
        // The district's own number above the count stays offered.
        const uint32_t expected[] = {Word(0xFFFFFFFEu, 0, 0), Word(0xFFFFFFFEu, 0, 3, 1), Word(0xFFFFFFFEu, 0, 3, 4),
                                     h.home, UI_DISTRICT_WORD_DIALOG};
        EXPECT_EQ(std::vector<uint32_t>(expected, expected + 5), Words(DropOf(away))) << h.territory;
        EXPECT_EQ(2u, CtlDropListGetSelection(DropOf(away)));
    }
}

TEST_F(DISABLED_QvUiCtlDistrictBody, SelectionDialogListsRegionsInOrder) {
    unsigned picker = Picker("picker", {100, 600, 250, 624}, {DISTRICT_MAP, 2, 3, 0});
    unsigned drop = DropOf(picker);
    ASSERT_TRUE(OpenByMouse(picker));
    unsigned count = CtlDropListGetCount(drop);
    ASSERT_EQ(UI_DISTRICT_WORD_DIALOG, CtlDropListGetItemData(drop, count - 1));
    ASSERT_TRUE(ClickUntil(RowCentre(drop, count - 1), [picker] {
        return FrameGetChild(picker, CHILD_SELECTION_DIALOG) != 0;
    }));
    unsigned dlg = FrameGetChild(picker, CHILD_SELECTION_DIALOG);
    EXPECT_FALSE(FrameIsEnabled(drop)) << "disabled while the dialog is open";
    unsigned regions = FrameGetChild(dlg, UI_DISTRICT_DLG_REGION);
    unsigned languages = FrameGetChild(dlg, UI_DISTRICT_DLG_LANGUAGE);
    // Home territory 0 reaches territories 0-4 and the international
    // districts: regions 0, 4, 3 and 5 in this order.
    const uint32_t order[] = {0, 4, 3, 5};
    EXPECT_EQ(std::vector<uint32_t>(order, order + 4), Words(regions));
    EXPECT_EQ(1u, CtlDropListGetSelection(regions));
    const uint32_t spoken[] = {0, 2, 3, 4, 5, 9, 10};
    EXPECT_EQ(std::vector<uint32_t>(spoken, spoken + 7), Words(languages));
    EXPECT_EQ(2u, CtlDropListGetSelection(languages));
    // The counts the opening asked for: "any" and seven districts of
    // language 3; with fresh counts the number list opens at once.
    unsigned numbers = FrameGetChild(dlg, UI_DISTRICT_DLG_NUMBER);
    const uint32_t copies[] = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(std::vector<uint32_t>(copies, copies + 8), Words(numbers));
    EXPECT_EQ(0u, CtlDropListGetSelection(numbers));
    Step();
    ASSERT_TRUE(ClickUntil(CentreOf(numbers), [numbers] { return CtlDropListHasList(numbers); }));
    EXPECT_EQ(1u, m_queries);
    ASSERT_TRUE(ClickUntil(RowCentre(numbers, 5), [numbers] { return CtlDropListGetSelection(numbers) == 5; }));
    Step();
    // Cancel by the mouse: the dialog goes, the list comes back.
    unsigned cancel = FrameGetChild(dlg, UI_DISTRICT_DLG_CANCEL);
    ASSERT_TRUE(ClickUntil(CentreOf(cancel), [picker] { return FrameGetChild(picker, CHILD_SELECTION_DIALOG) == 0; }));
    Step();
    EXPECT_TRUE(FrameIsEnabled(drop));
    EXPECT_TRUE(m_chosen.empty());
    // The current district is shown again, not the dialog entry (which
    // could not be chosen a second time).
    EXPECT_EQ(Word(2, 3, 0), CtlDropListGetItemData(drop, CtlDropListGetSelection(drop)));

    // Opened again and confirmed with OK: the owner hears of the dialog's
    // district (territory 2, language 3, any copy).
    ASSERT_TRUE(OpenByMouse(picker));
    ASSERT_TRUE(ClickUntil(RowCentre(drop, CtlDropListGetCount(drop) - 1), [picker] {
        return FrameGetChild(picker, CHILD_SELECTION_DIALOG) != 0;
    }));
    dlg = FrameGetChild(picker, CHILD_SELECTION_DIALOG);
    Step();
    ASSERT_TRUE(ClickUntil(CentreOf(FrameGetChild(dlg, UI_DISTRICT_DLG_OK)), [this] { return !m_chosen.empty(); }));
    EXPECT_EQ(2u, m_chosen[0].territory);
    EXPECT_EQ(3u, m_chosen[0].language);
    EXPECT_EQ(0u, m_chosen[0].instance);
    Step();
    EXPECT_EQ(0u, FrameGetChild(picker, CHILD_SELECTION_DIALOG));
    EXPECT_TRUE(FrameIsEnabled(drop));
}

// The cases above, run by GoogleTest in a child process.
CHILD_SCENARIO(QvUiCtlDistrictRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvUiCtlDistrictBody.*");
}

TEST(QvUiCtlDistrict, PickedByTheMouseAgainstTheLoginServer) {
    ExpectChildSuitesPassed("QvUiCtlDistrictRun", "[  PASSED  ] 3 tests");
}

// For shared pictures of the game's controls: a login server that counts 3
// districts of language 0 and 7 of language 3 on map (and answers no other
// map), made the client's login server; onQuery hears every counts query.
std::unique_ptr<TestLoginServer> UiDistrictTestServer(unsigned map, std::function<void()> onQuery) {
    std::unique_ptr<TestLoginServer> server(new TestLoginServer);
    server->On(11, [map, onQuery](TestLoginServer& s, const TestLoginMsg& m) {
        if (onQuery)
            onQuery();
        if (m.U32(16) != map)
            return;
        std::vector<uint32_t> words = {26, m.U32(4), 2, 0, 3, 3, 7};
        words.resize(3 + 2 * DISTRICT_COUNT_LANGUAGES, 0);
        s.SendWords(words);
    });
    GcAuthResetForTests();
    GcDisconnect();
    GcSetAuthServer(server->Address().c_str());
    server->ScriptWelcome(0x1234567, 0);
    return server;
}
