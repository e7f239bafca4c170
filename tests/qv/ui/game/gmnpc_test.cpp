// The NPC interaction window and the dialogue balloons under the real game
// view, with the client's game connection to the test game server, which
// sends the dialogue texts, options and named lines and decodes the
// answers (66 for a character, 90 for a gadget).  Window: the speaker's
// name, one line per option, only the first sent answer counts, value 128
// closes without an answer, type 12 becomes a window button, a web link
// asks first (the link checked as the posted UI message, never a browser)
// and an unknown link id opens nothing; without a living character the
// options stay live.  Balloons: the queue by selector, the display time of
// a line and its cut when another waits, the chat copy, the sound, the
// fade and the double click; and "npc_dialog.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/services/url.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/gmagentdialogue.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmnpc.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmviewmsg.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uiroot.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    NPC_START = 1000,
    NPC_TEAM = 1,
    NPC_PLAYER = 3,
    NPC_AGENT = 40,
    NPC_SPEAKER = 41,
    NPC_SPEAKER_PLAYER = 4,
    NPC_SPEAKER_2 = 42,
    NPC_SPEAKER_2_PLAYER = 5,
    NPC_MSG_66 = 66,
    NPC_MSG_90 = 90,
    NPC_TEXT_GREETING = 100,
    NPC_TEXT_OPTION_A = 101,
    NPC_TEXT_OPTION_B = 102,
    NPC_TEXT_LEAVE = 103,
    NPC_TEXT_BUTTON = 104,
    NPC_TEXT_LINK = 105,
    NPC_TEXT_FORTY = 106,
    NPC_TEXT_SHORT = 107,
    NPC_LINK_KNOWN = 51,
};

const wchar_t NPC_FORMS[] =
    L"[GmView-Dialog]\r\n"
    L"DefSize=1024,768\r\n"
    L"NPCInteract=40,120,420,420\r\n";

struct NpcChatLine {
    uint32_t kind;
    std::wstring text, name;
    uint32_t agent, flag;
};
std::vector<NpcChatLine> s_npcLines;
std::vector<std::string> s_npcUrls;
std::vector<std::wstring> s_npcSounds;

void NpcSoundHook(const wchar_t* name, bool) {
    s_npcSounds.push_back(name ? name : L"");
}

int NpcListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CHAR_UI_CODED_FROM_AGENT && param1) {
        const CharUiCodedFromAgent* r = reinterpret_cast<const CharUiCodedFromAgent*>(param1);
        s_npcLines.push_back({r->kind, r->text ? r->text : L"", r->shortText ? r->shortText : L"", r->agent, r->zero});
        return 1;
    }
    if (hdr->msgId == UI_MSG_OPEN_URL && param1) {
        s_npcUrls.push_back(reinterpret_cast<const char*>(param1));
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

std::wstring NpcPath(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return path;
}

class QvUiGmNpc : public GmViewScreenTest {
protected:
    QvUiGmNpc() { m_stringsPerFile = 1024; }

    void BeforeWorld() override {
        m_start = NPC_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[8] = L"%str1%";
        strings[NPC_TEXT_GREETING] = L"Well met, traveller. The road north is closed since the storm.";
        strings[NPC_TEXT_OPTION_A] = L"Tell me about the storm.";
        strings[NPC_TEXT_OPTION_B] = L"Where can I rest?";
        strings[NPC_TEXT_LEAVE] = L"Farewell.";
        strings[NPC_TEXT_BUTTON] = L"Accept";
        strings[NPC_TEXT_LINK] = L"Read the notice board";
        strings[NPC_TEXT_FORTY] = L"0123456789012345678901234567890123456789";
        strings[NPC_TEXT_SHORT] = L"Hold!";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"npcforms.txt"), NPC_FORMS));
        ASSERT_TRUE(TestUiWriteDialogArt());
        // The option icons (a colour per cell) and the option backgrounds.
        ASSERT_TRUE(TestWriteArt(GM_NPC_ART_ICONS_LARGE, 256, 128, [](unsigned x, unsigned y) {
            return 0xFF000000u | ((x / 32) * 0x1F0000u) | ((y / 32) * 0x3Fu);
        }));
        ASSERT_TRUE(TestWriteArt(GM_NPC_ART_ICONS_SMALL, 128, 64, [](unsigned x, unsigned y) {
            return 0xFF000000u | ((x / 16) * 0x1F00u) | ((y / 16) * 0x3F0000u);
        }));
        ASSERT_TRUE(TestWriteArt(GM_NPC_ART_OPTION, 32, 32, [](unsigned, unsigned) { return 0xFF40342Cu; }));
        ASSERT_TRUE(TestWriteArt(GM_NPC_ART_OPTION_HOVER, 32, 32, [](unsigned, unsigned) { return 0xFF806040u; }));
        s_npcLines.clear();
        s_npcUrls.clear();
        s_npcSounds.clear();
        UiSetPlaySoundHook(NpcSoundHook);
        UrlSetLanguage(0);
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        m_listener = Create("Listener", NpcListenerProc, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, CHAR_UI_CODED_FROM_AGENT);
        FrameRegisterMessage(m_listener, UI_MSG_OPEN_URL);
        EnterAgent(NPC_SPEAKER, NPC_SPEAKER_PLAYER, 100, 0, NPC_TEAM);
        DeliverRecord(PlayerRecord(NPC_SPEAKER_PLAYER, NPC_SPEAKER, L"Mara"));
        EnterAgent(NPC_SPEAKER_2, NPC_SPEAKER_2_PLAYER, 200, 0, NPC_TEAM);
        DeliverRecord(PlayerRecord(NPC_SPEAKER_2_PLAYER, NPC_SPEAKER_2, L"Oswin"));
        // The two balloon queues where the layout puts them (this test's
        // forms have no place for them): above the skill bar, right.
        const FramePointF at1 = {560, 300}, at2 = {560, 420};
        const FrameSizeF size = {440, 110};
        FrameSetPlacement(FrameGetChild(m_view, GM_VIEW_CODE_NPC_DIALOGUE1), &at1, &size);
        FrameSetPlacement(FrameGetChild(m_view, GM_VIEW_CODE_NPC_DIALOGUE2), &at2, &size);
        Step();
    }
    void AfterWorld() override {
        UiSetPlaySoundHook(nullptr);
        FormResetAll();
    }

    // The player's own character, controlled and alive.
    void EnterPlayer() {
        Deliver({0xF3, NPC_TEAM});
        EnterAgent(NPC_AGENT, NPC_PLAYER, 0, 0, NPC_TEAM);
        Deliver({0x23, NPC_AGENT, 1});
        DeliverRecord(PlayerRecord(NPC_PLAYER, NPC_AGENT, L"Wanderer"));
        ASSERT_NE(nullptr, CharCliGetContext()->playerControlledChar);
    }
    // The speaker's dialogue text and its end: the game view opens the
    // window; then the options.
    struct Option {
        uint32_t type;
        unsigned textId;
        uint32_t value, extra;
    };
    void Interact(unsigned textId, std::initializer_list<Option> options) {
        if (textId)
            DeliverRecord(TestRecord(0x80).Text(122, TextEncodeId(textId)));
        Deliver({0x81, NPC_SPEAKER});
        for (const Option& o : options)
            DeliverRecord(TestRecord(0x7E).U32(o.type).Text(128, TextEncodeId(o.textId)).U32(o.value).U32(o.extra));
        Step();
        Step();
    }
    unsigned Window() const { return DialogGetFrame(m_view, DLG_NPC_INTERACT); }
    unsigned Content() const {
        const unsigned view = FrameGetChild(Window(), GM_NPC_CHILD_VIEW);
        return view ? CtlViewGetPage(view) : 0;
    }
    std::vector<unsigned> Lines(unsigned childId) const {
        std::vector<unsigned> out;
        const unsigned content = Content();
        for (unsigned c = content ? FrameGetRelation(content, FRAME_REL_CHILD_FIRST, 0) : 0; c;
             c = FrameGetRelation(content, FRAME_REL_CHILD_NEXT, c))
            if (FrameGetChildId(c) == childId)
                out.push_back(c);
        return out;
    }
    // Everything the client sent so far has reached the server.
    void Sync() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    bool Sent(unsigned id, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(id) >= count;
        });
    }
    void ClickAndStep(unsigned frame) {
        ASSERT_NE(0u, frame);
        StepUntil([&] { return RectOf(frame).x1 > RectOf(frame).x0; });
        Click(frame);
        Step();
    }
    static std::wstring PlainText(unsigned frame) { return TextOf(frame); }

    // ---- balloons ----
    unsigned Queue(unsigned code) const { return FrameGetChild(m_view, code); }
    std::vector<unsigned> Balloons(unsigned code) const {
        std::vector<unsigned> out;
        const unsigned queue = Queue(code);
        for (unsigned c = queue ? FrameGetRelation(queue, FRAME_REL_CHILD_FIRST, 0) : 0; c;
             c = FrameGetRelation(queue, FRAME_REL_CHILD_NEXT, c))
            out.push_back(c);
        return out;
    }
    static GmAgentDialogueInfo Info(unsigned balloon) {
        GmAgentDialogueInfo info = {};
        EXPECT_TRUE(GmAgentDialogueGetInfo(balloon, &info));
        return info;
    }
    // A line the game view gets as the character client broadcasts it.
    static std::wstring CodedName(const wchar_t* name) { return TextEncodeIdArgs(8, TEXT_PARAM_STR1, name, 0); }
    void Say(uint32_t agent, const wchar_t* name, unsigned textId, uint32_t ms, uint32_t selector) {
        const std::wstring coded = TextEncodeId(textId);
        const std::wstring codedName = CodedName(name);
        const CharUiNamedText record = {agent, codedName.c_str(), coded.c_str(), ms, selector};
        FrameBroadcastMessage(CHAR_UI_NAMED_TEXT, (uintptr_t)&record, 0);
    }
    void StepSeconds(float seconds) {
        for (unsigned ms = 0; ms < (unsigned)(seconds * 1000.0f); ms += 50)
            Step(50);
    }

    unsigned m_listener = 0;
};

}  // namespace

TEST_F(QvUiGmNpc, OptionIconsByType) {
    struct {
        uint32_t type;
        bool icon;
        unsigned list, image;
    } cases[] = {
        {0, true, 0, 20},  {1, true, 0, 12},  {2, true, 0, 14},  {3, true, 0, 2},   {4, true, 0, 16},
        {5, true, 0, 8},   {6, true, 0, 10},  {7, true, 0, 6},   {8, true, 0, 22},  {9, true, 0, 18},
        {10, true, 0, 24}, {11, true, 1, 0},  {12, false, 0, 0}, {13, true, 1, 10}, {14, true, 1, 12},
        {15, true, 1, 2},  {16, true, 0, 0},  {17, true, 0, 2},  {18, true, 1, 4},  {19, true, 1, 20},
        {20, true, 1, 18}, {21, true, 1, 6},  {22, true, 1, 8},  {23, true, 0, 4},  {24, true, 1, 10},
        {25, true, 1, 12}, {26, true, 1, 14}, {27, false, 0, 0}, {28, true, 1, 16}, {29, false, 0, 0},
        {0xFFFFFFFF, false, 0, 0},
    };
    for (const auto& c : cases) {
        unsigned list = 99, image = 99;
        EXPECT_EQ(c.icon, GmNpcOptionIcon(c.type, &list, &image)) << "type " << c.type;
        if (c.icon) {
            EXPECT_EQ(c.list, list) << "type " << c.type;
            EXPECT_EQ(c.image, image) << "type " << c.type;
        }
    }
}

// The window opens with the speaker's name and one line per option; two
// clicks send only the first answer (66 with its value).
TEST_F(QvUiGmNpc, OpensWithOptionsAndSendsOnlyTheFirstAnswer) {
    EnterPlayer();
    Interact(NPC_TEXT_GREETING, {{0, NPC_TEXT_OPTION_A, 5, 0}, {3, NPC_TEXT_OPTION_B, 6, 0}});
    const unsigned window = Window();
    ASSERT_NE(0u, window);
    // The name as the character client keeps it (a coded text).
    TArray<wchar_t> name;
    FrameSendMessage(FrameGetChild(window, GM_NPC_CHILD_NAME), CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&name);
    ASSERT_TRUE(name.Count() && CharCliGetAgentName(NPC_SPEAKER));
    EXPECT_EQ(std::wstring(CharCliGetAgentName(NPC_SPEAKER)), std::wstring(name.Ptr()));
    const std::vector<unsigned> options = Lines(GM_NPC_CONTENT_CHILD_OPTION);
    ASSERT_EQ(2u, options.size());
    EXPECT_EQ(5u, FrameGetUserData(options[0]));
    EXPECT_EQ(6u, FrameGetUserData(options[1]));
    EXPECT_TRUE(FrameGetChild(options[0], 0) != 0);     // the icon
    ClickAndStep(options[0]);
    ClickAndStep(options[1]);
    ASSERT_TRUE(Sent(NPC_MSG_66, 1));
    Sync();
    EXPECT_EQ(1u, m_server.Count(NPC_MSG_66));
    EXPECT_EQ(5u, TestGameServer::DialogAnswer(m_server.Last(NPC_MSG_66)));
    EXPECT_FALSE(m_server.Has(NPC_MSG_90));
    EXPECT_TRUE(FrameIsValid(window));
}

// Value 128 closes the window and sends nothing; an interaction without a
// text closes the open window and opens none.
TEST_F(QvUiGmNpc, LeaveOptionAndEmptyTextClose) {
    EnterPlayer();
    Interact(NPC_TEXT_GREETING, {{15, NPC_TEXT_LEAVE, GM_NPC_VALUE_CLOSE, 0}});
    ASSERT_NE(0u, Window());
    ClickAndStep(Lines(GM_NPC_CONTENT_CHILD_OPTION).at(0));
    EXPECT_EQ(0u, Window());
    Sync();
    EXPECT_FALSE(m_server.Has(NPC_MSG_66));

    Interact(NPC_TEXT_GREETING, {});
    ASSERT_NE(0u, Window());
    Interact(0, {});
    EXPECT_EQ(0u, Window());
}

// An option of type 12 is a button of the window; pressing it answers.
TEST_F(QvUiGmNpc, TypeTwelveBecomesAWindowButton) {
    EnterPlayer();
    Interact(NPC_TEXT_GREETING, {{GM_NPC_TYPE_BUTTON, NPC_TEXT_BUTTON, 21, 0}, {0, NPC_TEXT_OPTION_A, 5, 0}});
    const unsigned button = FrameGetChild(Window(), GM_NPC_CHILD_BUTTON);
    ASSERT_NE(0u, button);
    EXPECT_EQ(21u, FrameGetUserData(button));
    EXPECT_EQ(1u, Lines(GM_NPC_CONTENT_CHILD_OPTION).size());
    ClickAndStep(button);
    ASSERT_TRUE(Sent(NPC_MSG_66, 1));
    EXPECT_EQ(21u, TestGameServer::DialogAnswer(m_server.Last(NPC_MSG_66)));
}

// Without a controlled, living character nothing is sent, and the answer
// is not used up: once the character is there the same option answers.
TEST_F(QvUiGmNpc, WithoutALivingCharacterTheOptionsStayLive) {
    Interact(NPC_TEXT_GREETING, {{0, NPC_TEXT_OPTION_A, 5, 0}});
    const unsigned option = Lines(GM_NPC_CONTENT_CHILD_OPTION).at(0);
    {
        TestLogLines log;
        ClickAndStep(option);
        EXPECT_TRUE(log.Saw(L"answer 5 not sent"));
    }
    EnterPlayer();
    ClickAndStep(option);
    ASSERT_TRUE(Sent(NPC_MSG_66, 1));
    EXPECT_EQ(5u, TestGameServer::DialogAnswer(m_server.Last(NPC_MSG_66)));
}

// A web-link option asks first (the address is posted, no browser); the
// answer goes when the player declined or confirmed.  A link id that names
// no address opens nothing and answers at once.
TEST_F(QvUiGmNpc, WebLinkOptionsAskBeforeAnswering) {
    EnterPlayer();
    Interact(NPC_TEXT_GREETING, {{GM_NPC_TYPE_LINK, NPC_TEXT_LINK, 9, NPC_LINK_KNOWN}});
    ClickAndStep(Lines(GM_NPC_CONTENT_CHILD_OPTION).at(0));
    ASSERT_EQ(1u, s_npcUrls.size());
    char expected[UI_URL_CHARS] = {};
    ASSERT_TRUE(UrlGet(NPC_LINK_KNOWN, UI_URL_CHARS, expected));
    EXPECT_EQ(expected, s_npcUrls[0]);
    Sync();
    EXPECT_FALSE(m_server.Has(NPC_MSG_66));
    FrameBroadcastMessage(UI_MSG_URL_CONFIRMED, 0, (uintptr_t)expected);
    ASSERT_TRUE(Sent(NPC_MSG_66, 1));
    EXPECT_EQ(9u, TestGameServer::DialogAnswer(m_server.Last(NPC_MSG_66)));

    // A second window: the link id is past the address table.
    Interact(NPC_TEXT_GREETING, {{GM_NPC_TYPE_LINK, NPC_TEXT_LINK, 10, URL_IDS + 7}});
    AssertCapture capture;
    TestLogLines log;
    ClickAndStep(Lines(GM_NPC_CONTENT_CHILD_OPTION).at(0));
    EXPECT_EQ(0u, capture.count());
    EXPECT_TRUE(log.Saw(L"web link"));
    EXPECT_EQ(1u, s_npcUrls.size());
    ASSERT_TRUE(Sent(NPC_MSG_66, 2));
    EXPECT_EQ(10u, TestGameServer::DialogAnswer(m_server.Last(NPC_MSG_66)));
}

// A gadget's dialogue (kind 0) is answered with message 90; a skill
// option shows the skill's image with its tool tip.
TEST_F(QvUiGmNpc, GadgetDialogueAnswersWithNinetyAndSkillOptionsShowTheSkill) {
    EnterPlayer();
    const std::wstring coded = TextEncodeId(NPC_TEXT_GREETING);
    const CharUiDialogEnd gadget = {GM_NPC_KIND_GADGET, NPC_SPEAKER, coded.c_str()};
    FrameBroadcastMessage(CHAR_UI_DIALOG_END, (uintptr_t)&gadget, 0);
    DeliverRecord(TestRecord(0x7E).U32(GM_NPC_TYPE_SKILL).Text(128, TextEncodeId(NPC_TEXT_OPTION_A)).U32(7).U32(3));
    DeliverRecord(TestRecord(0x7E).U32(1).Text(128, TextEncodeId(NPC_TEXT_OPTION_B)).U32(8).U32(0));
    Step();
    const std::vector<unsigned> options = Lines(GM_NPC_CONTENT_CHILD_OPTION);
    ASSERT_EQ(2u, options.size());
    const unsigned skill = FrameGetChild(options[0], 0);
    ASSERT_NE(0u, skill);
    EXPECT_TRUE(FrameHasClass(skill, SkillImageProc));
    EXPECT_TRUE(FrameHasTip(skill));
    ClickAndStep(options[1]);
    ASSERT_TRUE(Sent(NPC_MSG_90, 1));
    EXPECT_EQ(8u, TestGameServer::DialogAnswer(m_server.Last(NPC_MSG_90)));
    Sync();
    EXPECT_FALSE(m_server.Has(NPC_MSG_66));
}

// A line of 40 characters from the server (no time given): queue 93 for
// selector 0, 1 + 3 s from its text and 1 s more when shown; the chat
// copy {11, text, name, speaker, 1}, the sound, the fade and the end.
TEST_F(QvUiGmNpc, BalloonFromTheServerStaysFiveSecondsAndGoesToTheChat) {
    m_server.SendNamedText(NPC_SPEAKER, CodedName(L"Mara").c_str(), 0, TextEncodeId(NPC_TEXT_FORTY));
    ASSERT_TRUE(m_session->RunUntil([&] { return !Balloons(GM_VIEW_CODE_NPC_DIALOGUE2).empty(); }));
    const unsigned balloon = Balloons(GM_VIEW_CODE_NPC_DIALOGUE2)[0];
    EXPECT_TRUE(Balloons(GM_VIEW_CODE_NPC_DIALOGUE1).empty());
    ASSERT_TRUE(StepUntil([&] { return Info(balloon).shown; }));
    EXPECT_FLOAT_EQ(5.0f, Info(balloon).displaySeconds);
    ASSERT_EQ(1u, s_npcLines.size());
    EXPECT_EQ(11u, s_npcLines[0].kind);
    EXPECT_EQ(std::wstring(TextEncodeId(NPC_TEXT_FORTY)), s_npcLines[0].text);
    EXPECT_EQ(CodedName(L"Mara"), s_npcLines[0].name);
    EXPECT_EQ(NPC_SPEAKER, s_npcLines[0].agent);
    EXPECT_EQ(1u, s_npcLines[0].flag);
    ASSERT_EQ(1u, s_npcSounds.size());
    EXPECT_EQ(NpcPath(GM_AGENT_DIALOGUE_SOUND), s_npcSounds[0]);
    // The speaker's figure as a portrait of 70 x 70 (queue 93: at the right).
    EXPECT_TRUE(Info(balloon).hasPortrait);
    const unsigned portrait = FrameGetChild(balloon, GM_AGENT_DIALOGUE_CHILD_PORTRAIT);
    ASSERT_NE(0u, portrait);
    ASSERT_TRUE(StepUntil([&] { return RectOf(portrait).x1 > RectOf(portrait).x0; }));
    const FrameRectF rect = RectOf(portrait);
    EXPECT_NEAR(70.0f, rect.x1 - rect.x0, 0.5f);
    EXPECT_NEAR(70.0f, rect.y1 - rect.y0, 0.5f);
    EXPECT_GT(RectOf(portrait).x0, RectOf(FrameGetChild(balloon, GM_AGENT_DIALOGUE_CHILD_TEXT)).x0);
    // The speaker has no appearance entry: the portrait shows a copy of the
    // composite of the speaker's view (message 74).
    ASSERT_EQ(0u, CharCliGetPlayerAppearance(NPC_SPEAKER));
    GmDollCamera camera = {};
    ASSERT_TRUE(GmDollGetCamera(portrait, &camera));
    EXPECT_TRUE(camera.hasModel);
    StepSeconds(4.5f);
    EXPECT_FALSE(Info(balloon).fading);
    StepSeconds(1.0f);
    EXPECT_TRUE(Info(balloon).fading);
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(balloon); }, 200, 50));

    // Selector 1: queue 92.
    m_server.SendNamedText(NPC_SPEAKER, CodedName(L"Mara").c_str(), 1, TextEncodeId(NPC_TEXT_SHORT));
    ASSERT_TRUE(m_session->RunUntil([&] { return !Balloons(GM_VIEW_CODE_NPC_DIALOGUE1).empty(); }));
}

// A 10-second line is cut to 4 s when another balloon arrives; with one
// waiting when it shows it gets 4 s at once; a double click closes a
// balloon and the next one shows.
TEST_F(QvUiGmNpc, LongLinesAreCutWhenOthersWaitAndDoubleClickCloses) {
    Say(NPC_SPEAKER, L"Mara", NPC_TEXT_SHORT, 10000, 0);
    std::vector<unsigned> balloons = Balloons(GM_VIEW_CODE_NPC_DIALOGUE2);
    ASSERT_EQ(1u, balloons.size());
    const unsigned first = balloons[0];
    ASSERT_TRUE(StepUntil([&] { return Info(first).shown; }));
    EXPECT_FLOAT_EQ(11.0f, Info(first).displaySeconds);
    Say(NPC_SPEAKER_2, L"Oswin", NPC_TEXT_SHORT, 10000, 0);
    EXPECT_LE(Info(first).displaySeconds, 4.0f);
    EXPECT_GT(Info(first).displaySeconds, 3.5f);
    balloons = Balloons(GM_VIEW_CODE_NPC_DIALOGUE2);
    ASSERT_EQ(2u, balloons.size());
    const unsigned second = balloons[1];
    EXPECT_FALSE(Info(second).shown);
    // A third waits behind the second; the first ends after its 4 s.
    Say(NPC_SPEAKER, L"Mara", NPC_TEXT_SHORT, 10000, 0);
    StepSeconds(4.2f);
    EXPECT_TRUE(Info(first).fading);
    ASSERT_TRUE(StepUntil([&] { return Info(second).shown; }));
    EXPECT_FLOAT_EQ(4.0f, Info(second).displaySeconds);

    // The double click (the skill bar, which this test's forms do not
    // place, would lie over the balloon).
    FrameShow(FrameGetChild(m_view, GM_VIEW_CODE_SKILL_BAR), 0);
    ASSERT_TRUE(StepUntil([&] { return FrameIsVisible(second) && RectOf(second).x1 > RectOf(second).x0; }));
    const FramePointF at = CentreOf(second);
    MouseMove(at.x, at.y);
    Step();
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, at.x, at.y);
    Step();
    EXPECT_FALSE(FrameIsValid(second));
    balloons = Balloons(GM_VIEW_CODE_NPC_DIALOGUE2);
    ASSERT_FALSE(balloons.empty());
    EXPECT_TRUE(StepUntil([&] { return Info(balloons.back()).shown; }));
}

TEST_F(QvUiGmNpc, Screenshot) {
    EnterPlayer();
    Interact(NPC_TEXT_GREETING, {{0, NPC_TEXT_OPTION_A, 5, 0},
                                 {3, NPC_TEXT_OPTION_B, 6, 0},
                                 {11, NPC_TEXT_LEAVE, GM_NPC_VALUE_CLOSE, 0},
                                 {GM_NPC_TYPE_BUTTON, NPC_TEXT_BUTTON, 21, 0}});
    Say(NPC_SPEAKER, L"Mara", NPC_TEXT_GREETING, 10000, 1);
    const unsigned balloon = Balloons(GM_VIEW_CODE_NPC_DIALOGUE1).at(0);
    ASSERT_TRUE(StepUntil([&] { return FrameGetOpacity(balloon) >= 1.0f; }, 200, 50));
    StepSeconds(0.2f);
    EXPECT_TRUE(SaveScreen(Screen(), "npc_dialog.bmp"));
}
