// The pre-game scene on the screen harness: the camera rig (poses, states,
// framing), the mouse as a user drives it, and the character slots fed by
// character select's notifications with real character models.  The test
// archive holds the development data set's stage (its models, sound and
// music): the stage point is the origin.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "qv/main/maincli.h"
#include "qv/pref/prapi.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/mission/cli/missionsummary.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/char/chplaystyle.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/char/uicharselect.h"
#include "qv/ui/char/uicharselector.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testcharlogin.h"
#include "support/testdevstage.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testbmp.h"
#include "tests/support/testsupport.h"

namespace {

const float PG_PI = 3.14159265f;

class QvUiPregameScene : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        // The login dialog reads the installed territory from the install key.
        InstallReset();
        InstallInit(nullptr, GUID{});
        MainCliStartRecord record = {};
        UiSetStartRecord(&record);
        ASSERT_TRUE(TestDevFilesPutArchive(TestDevStageFiles()));
    }
    void TearDown() override {
        if (m_scene && FrameIsValid(m_scene))
            FrameDestroy(m_scene);
        for (UiCharModel* m : m_models)
            m->Release();
        m_models.clear();
        m_login.reset();
        CompositeParseData(nullptr, 0);     // the figures' composite data, when a test parsed it
        InstallReset();
        ScreenTest::TearDown();
    }
    void Open() {
        m_scene = Create("UiPregame", PregameSceneProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0, &m_param);
        ASSERT_NE(0u, m_scene);
    }
    // Logs in (the client API to the development account's test servers),
    // then the scene shows character select in state 3.
    void Select() {
        m_login.reset(new TestDevLogin());
        ASSERT_TRUE(m_login->Login([this] { Step(16); }));
        FrameSendMessage(m_scene, UI_PREGAME_MSG_LOGIN_DONE, 0, 0);
        m_select = FrameGetChild(m_scene, PREGAME_CHILD_SELECT);
        ASSERT_NE(0u, m_select);
    }
    PregameCameraInfo Info() {
        PregameCameraInfo info = {};
        EXPECT_TRUE(PregameGetCameraInfo(&info));
        return info;
    }
    void Drag(unsigned held, float dx, float dy) {
        FrameMouseRecord rec = {};
        rec.x = dx;
        rec.y = dy;
        rec.buttonState = held;
        Input(FRAME_MSG_MOUSE_DELTA, &rec);
    }
    void WheelSteps(int steps) {
        FrameMouseRecord rec = {};
        rec.button = (unsigned)steps;
        Input(FRAME_MSG_WHEEL, &rec);
    }
    // Mouse records reach the scene's procedure as the frame system's
    // mouse dispatch hands them over.
    void Input(unsigned msg, const FrameMouseRecord* rec) {
        FrameMsgHdr hdr = {m_scene, msg, nullptr, 0, 0, 0};
        PregameSceneProc(&hdr, (uintptr_t)rec, 0);
    }
    // A character as character select lists it: an 8-byte summary (the
    // appearance word alone), a model of its own.
    // Character select replaced by a frame that only notifies, so that the
    // test alone decides which characters the scene hears of (the real
    // screen lists the login server's); it first clears what the real one
    // added.
    void SelectStandIn() {
        FrameDestroy(m_select);
        Step(16);                               // the destruction completes
        m_select = FrameCreate(m_scene, 0x80, PREGAME_CHILD_SELECT, PgSelectStandInProc, nullptr, nullptr);
        ASSERT_NE(0u, m_select);
        FrameNotify(m_select, 9, 0, 0);
    }
    static int PgSelectStandInProc(const FrameMsgHdr*, uintptr_t, uintptr_t) { return 0; }
    UiCharModel* AddCharacter(const wchar_t* name, uint32_t appearance, unsigned bytes = 8) {
        UiCharModel* model = UiCharModelCreate();
        model->AddRef();
        m_models.push_back(model);
        GcCharSummary entry = {};
        memcpy(entry.summary, &appearance, 4);
        entry.summaryBytes = bytes;
        wcsncpy(entry.name, name, 20);
        UiCharSelectorSlot add = {&entry, model};
        FrameNotify(m_select, 7, (uintptr_t)&add, 0);
        return model;
    }
    unsigned SlotOf(UiCharModel* model) {
        for (unsigned i = 0; i < PregameGetSlotCount(); ++i)
            if (PregameGetSlotModel(i) == model)
                return i;
        return ~0u;
    }

    // The stored account text, none stored: the login screen opens.
    UiPregameParam m_param = {L""};
    unsigned m_scene = 0, m_select = 0;
    std::vector<UiCharModel*> m_models;
    std::unique_ptr<TestDevLogin> m_login;
};

uint32_t PgAppearance(unsigned profession, unsigned race) {
    return CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession) | CharDataAppearancePack(CHAR_SLOT_RACE, race);
}

}  // namespace

// State 0 at the origin: target (0, -50, -75), eye (0, 50, -75); the
// login's state, the select's state 3 and its targets.
TEST_F(QvUiPregameScene, PosesAndStates) {
    Open();
    float eye[3], target[3];
    PregameCameraPose(true, eye, target);
    EXPECT_NEAR(0, target[0], 1e-4f);
    EXPECT_NEAR(-50, target[1], 1e-4f);
    EXPECT_NEAR(-75, target[2], 1e-4f);
    EXPECT_NEAR(0, eye[0], 1e-4f);
    EXPECT_NEAR(50, eye[1], 1e-4f);
    EXPECT_NEAR(-75, eye[2], 1e-4f);
    uint32_t state = 0;
    FrameSendMessage(m_scene, UI_PREGAME_MSG_GET_STATE, 0, (uintptr_t)&state);
    EXPECT_EQ(UI_STATE_PREGAME_LOGIN, state);
    EXPECT_EQ(0u, Info().state);

    Select();
    PregameCameraInfo info = Info();
    EXPECT_EQ(3u, info.state);
    EXPECT_FLOAT_EQ(0.0190058f, info.pitchTarget);
    EXPECT_FLOAT_EQ(100, info.distanceTarget);
    EXPECT_FLOAT_EQ(1.3089970f, info.fovTarget);
    EXPECT_FLOAT_EQ(0, info.lookTarget[0]);

    const struct {
        unsigned state;
        float pitch, distance, fov;
    } cases[] = {{1, 0.0190058f, 120.00001f, 1.3089970f}, {2, 0.0190058f, 85, 0.87266469f},
                 {0, 0, 100, 1.3089970f}};
    for (const auto& c : cases) {
        FrameSendMessage(m_scene, PREGAME_MSG_CAMERA_STATE, c.state, 0);
        info = Info();
        EXPECT_EQ(c.state, info.state);
        EXPECT_FLOAT_EQ(c.pitch, info.pitchTarget) << c.state;
        EXPECT_FLOAT_EQ(c.distance, info.distanceTarget) << c.state;
        EXPECT_FLOAT_EQ(c.fov, info.fovTarget) << c.state;
    }
    EXPECT_FLOAT_EQ(-50, info.lookTarget[0]);
    EXPECT_FLOAT_EQ(75, info.lookTarget[1]);
    // Entering 3 from 2 keeps pitch, distance and yaw.
    FrameSendMessage(m_scene, PREGAME_MSG_CAMERA_STATE, 2, 0);
    FrameSendMessage(m_scene, PREGAME_MSG_CAMERA_STATE, 3, 0);
    info = Info();
    EXPECT_FLOAT_EQ(85, info.distanceTarget);
    EXPECT_FLOAT_EQ(1.3089970f, info.fovTarget);
    // Without a character the framing takes the 70-unit default.
    EXPECT_FLOAT_EQ(70, info.bounds[0]);
    EXPECT_FLOAT_EQ(0, info.lookTarget[0]);
    EXPECT_TRUE(info.lookTarget[1] == 35.0f || info.lookTarget[1] > 0) << info.lookTarget[1];
}

// The screen the scene opens on follows its create parameter: the stored
// account text (empty or not) opens the login screen; no parameter, or
// one without a text (the pre-game made afresh after a game), opens
// character select at once, in camera state 3, with the account's
// characters in their slots.  Either way the "UiPregame" form places the
// children: the download-status icon where the form puts it.
TEST_F(QvUiPregameScene, CreateParameterChoosesLoginOrCharacterSelect) {
    static const FrameFormControl form[] = {{PREGAME_CHILD_DNSTAT, 40, 30, 64, 48, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0}};
    static const int32_t formSize[2] = {(int32_t)WIDTH, (int32_t)HEIGHT};
    FormRegister(L"UiPregame", formSize, 1, form);
    m_login.reset(new TestDevLogin());
    ASSERT_TRUE(m_login->Login([this] { Step(16); }));
    const UiPregameParam named = {L"player@example.com"}, none = {nullptr};
    const struct {
        const char* what;
        const UiPregameParam* param;
        unsigned state, cameraState;
    } cases[] = {
        {"stored text", &named, UI_STATE_PREGAME_LOGIN, 0},
        {"empty text", &m_param, UI_STATE_PREGAME_LOGIN, 0},
        {"null text", &none, UI_STATE_PREGAME_CHAR_SELECT, 3},
        {"no parameter", nullptr, UI_STATE_PREGAME_CHAR_SELECT, 3},
    };
    for (const auto& c : cases) {
        m_scene = Create("UiPregame", PregameSceneProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0, (void*)c.param);
        ASSERT_NE(0u, m_scene) << c.what;
        Step(16);
        uint32_t state = 0;
        FrameSendMessage(m_scene, UI_PREGAME_MSG_GET_STATE, 0, (uintptr_t)&state);
        EXPECT_EQ(c.state, state) << c.what;
        EXPECT_EQ(c.cameraState, Info().state) << c.what;
        const bool select = c.state == UI_STATE_PREGAME_CHAR_SELECT;
        EXPECT_EQ(select, FrameGetChild(m_scene, PREGAME_CHILD_SELECT) != 0) << c.what;
        EXPECT_EQ(!select, FrameGetChild(m_scene, PREGAME_CHILD_LOGIN) != 0) << c.what;
        if (select)
            EXPECT_LT(0u, PregameGetSlotCount()) << c.what;
        const FrameRectF icon = RectOf(FrameGetChild(m_scene, PREGAME_CHILD_DNSTAT));
        EXPECT_FLOAT_EQ(40, icon.x0) << c.what;
        EXPECT_FLOAT_EQ(64, icon.x1 - icon.x0) << c.what;
        EXPECT_FLOAT_EQ(48, fabsf(icon.y1 - icon.y0)) << c.what;
        FrameDestroy(m_scene);
        Step(16);
        m_scene = 0;
    }
    FormResetAll();
}

// A drag turns (wrapping past pi) and tilts (clamped); zoom only in states
// 2 and 3 within 85..250; the wheel steps 13.75 per notch.
TEST_F(QvUiPregameScene, MouseTurnsTiltsAndZooms) {
    Open();
    Select();
    // The login's frames turned the overview a little: turns add to that.
    const float yaw0 = Info().yaw;
    Drag(0x4, 1000, 0);
    EXPECT_NEAR(yaw0 + 1000 * 0.0013962634f, Info().yaw, 1e-5f);
    Drag(0x4, 1500, 0);    // past pi
    const float yaw = yaw0 + 2500 * 0.0013962634f - 2 * PG_PI;
    EXPECT_NEAR(yaw, Info().yaw, 1e-4f);
    EXPECT_NEAR(yaw, Info().yawTarget, 1e-4f);
    Drag(0x4, 0, -10000);
    EXPECT_FLOAT_EQ(0.94247788f, Info().pitch);
    Drag(0x4, 0, 10000);
    EXPECT_FLOAT_EQ(-0.24504423f, Info().pitch);

    Drag(0x2, 0, -1);
    EXPECT_FLOAT_EQ(250, Info().distance);
    Drag(0x2, 0, 1);
    EXPECT_FLOAT_EQ(85, Info().distance);
    WheelSteps(-120);
    EXPECT_FLOAT_EQ(98.75f, Info().distance);
    EXPECT_FLOAT_EQ(98.75f, Info().distanceTarget);

    for (unsigned state : {0u, 1u}) {
        FrameSendMessage(m_scene, PREGAME_MSG_CAMERA_STATE, state, 0);
        const float before = Info().distance;
        WheelSteps(-240);
        Drag(0x2, 0, -1);
        EXPECT_EQ(before, Info().distance) << state;
    }
    // State 1 turns but does not tilt.
    const PregameCameraInfo before = Info();
    Drag(0x4, 100, 100);
    EXPECT_NE(before.yaw, Info().yaw);
    EXPECT_EQ(before.pitch, Info().pitch);
}

// Back at login state 0 turns slowly; the frame update moves the springs.
TEST_F(QvUiPregameScene, OverviewTurnsAndSpringsMove) {
    Open();
    const float yaw = Info().yaw;
    for (int i = 0; i < 10; ++i)
        Step(16);
    EXPECT_GT(Info().yaw, yaw);
    Select();
    for (int i = 0; i < 10; ++i)
        Step(16);
    const PregameCameraInfo info = Info();
    EXPECT_GT(info.pitch, 0.0f);
    EXPECT_LT(info.pitch, info.pitchTarget);
}

// Slots: list 1 and the appearance, an appearance of race 3 given as 0,
// the invalid summary's line, renames, removal, the saved selection and
// the return to login.
TEST_F(QvUiPregameScene, SlotsFollowCharacterSelect) {
    Open();
    Select();
    SelectStandIn();
    UiCharModel* a = AddCharacter(L"Anna", PgAppearance(1, 1));
    EXPECT_EQ(1u, PregameGetSlotCount());
    EXPECT_EQ(2, a->m_refCount);
    ASSERT_EQ(1u, a->m_sequence[1].Count());
    EXPECT_EQ(0x8985FC38u, a->m_sequence[1][0]);
    EXPECT_EQ(PgAppearance(1, 1), a->m_appearance);
    EXPECT_TRUE(a->m_flags & UI_CHAR_MODEL_FLAG_RANDOM_START);
    EXPECT_FALSE(PregameDeferredTimerRunning()) << "no items: dressed at once";

    UiCharModel* b = AddCharacter(L"Bert", PgAppearance(2, 3));
    EXPECT_EQ(0u, b->m_appearance);

    TestLogLines log;
    AddCharacter(L"Cleo", PgAppearance(1, 0), 3);
    EXPECT_TRUE(log.Saw(L"Character summary invalid for 'Cleo'.  Please log in with this character"));
    EXPECT_EQ(3u, PregameGetSlotCount());

    struct {
        wchar_t oldName[20];
        wchar_t newName[20];
    } rename = {L"Bert", L"ABCDEFGHIJKLMNOPQRS"};
    rename.newName[19] = L'T';      // 20 characters, unterminated
    FrameNotify(m_select, 13, (uintptr_t)&rename, 0);
    EXPECT_EQ(std::wstring(L"ABCDEFGHIJKLMNOPQRS"), PregameGetSlotName(SlotOf(b)));

    FrameNotify(m_select, 15, (uintptr_t)L"Anna", 0);
    EXPECT_EQ(SlotOf(a), PregameGetSelectedSlot());
    FrameSendMessage(m_scene, UI_PREGAME_MSG_SHOW, 0, 0);
    EXPECT_EQ(~0u, PregameGetSelectedSlot());
    FrameSendMessage(m_scene, UI_PREGAME_MSG_SHOW, 1, 0);
    EXPECT_EQ(SlotOf(a), PregameGetSelectedSlot());

    FrameNotify(m_select, 10, (uintptr_t)L"Nobody", 0);
    EXPECT_EQ(3u, PregameGetSlotCount());
    EXPECT_EQ(SlotOf(a), PregameGetSelectedSlot());
    FrameNotify(m_select, 10, (uintptr_t)L"Anna", 0);
    EXPECT_EQ(~0u, PregameGetSelectedSlot());
    EXPECT_EQ(3u, PregameGetSlotCount()) << "the slot stays, empty";
    EXPECT_EQ(nullptr, PregameGetSlotModel(0));
    EXPECT_EQ(1, a->m_refCount);

    FrameNotify(m_select, 11, 0, 0);
    EXPECT_EQ(0u, PregameGetSlotCount());
    EXPECT_EQ(1, b->m_refCount);
    EXPECT_EQ(0u, Info().state);
    EXPECT_EQ(0u, FrameGetChild(m_scene, PREGAME_CHILD_SELECT));
    EXPECT_NE(0u, FrameGetChild(m_scene, PREGAME_CHILD_LOGIN));
}

// A summary from the login server whose appearance names a profession past
// the table, stored with chapter 0 (a PvP character of chapter 1): while
// its items' files are missing, the figure is dressed in the first
// chapter's starter equipment, and the profession is logged.
TEST_F(QvUiPregameScene, SummaryProfessionPastTheTable) {
    const TestUiFiles figures = TestDevFigureFiles();
    const std::vector<uint8_t>& composites = figures.at(COMPOSITE_DATA_FILE_ID);
    ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
    unsigned item = 0;
    for (unsigned id = 1; id < 0x10000 && !item; ++id)
        if (CompositeIsItemComposite(id))
            item = id;
    ASSERT_NE(0u, item);
    Open();
    Select();
    SelectStandIn();
    uint32_t flat[MISSION_SUMMARY_FLAT_WORDS] = {};
    flat[0] = PgAppearance(15, 1);
    flat[6] = 1;
    flat[7] = item;
    flat[25] = 1;
    TArray<uint8_t> bytes;
    MissionConvertRecordA(flat, &bytes);
    ASSERT_LE(bytes.Count(), (unsigned)GC_CHAR_SUMMARY_BYTES);
    GcCharSummary entry = {};
    memcpy(entry.summary, bytes.Ptr(), bytes.Count());
    entry.summaryBytes = bytes.Count();
    wcsncpy(entry.name, L"Dana", 20);
    UiCharModel* model = UiCharModelCreate();
    model->AddRef();
    m_models.push_back(model);
    AssertCapture asserts;
    TestLogLines log;
    UiCharSelectorSlot add = {&entry, model};
    FrameNotify(m_select, 7, (uintptr_t)&add, 0);
    EXPECT_EQ(1u, PregameGetSlotCount());
    EXPECT_TRUE(PregameDeferredTimerRunning()) << "the item's files are not in the archive";
    EXPECT_TRUE(log.Saw(L"summary names profession 15, past the table"));
    EXPECT_EQ(0u, asserts.count());
}

// Drawn on the device: the development data set's stage behind the login
// frame (state 0) and, with its figures, in character select (state 3),
// the camera settled.  Neither picture shows the scene's background
// colour or the harness's clear colour anywhere to speak of: at login the
// curved back wall fills much of the view with the marble pillars before
// it; in character select the selected character (Aria Vell, her
// profession's gold tunic) stands in the middle and the dais's sandstone
// tiles fill the bottom.  Kept as "pregame_login.bmp" and
// "pregame_select.bmp".
TEST_F(QvUiPregameScene, StageBehindLoginAndSelect) {
    const TestUiFiles figures = TestDevFigureFiles();
    ASSERT_TRUE(TestDevFilesPutArchive(figures));
    const std::vector<uint8_t>& composites = figures.at(COMPOSITE_DATA_FILE_ID);
    ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
    // Pixels near a colour inside a part of the screen (fractions of it).
    auto count = [](const std::vector<uint32_t>& screen, uint32_t colour, int tolerance, float x0 = 0, float y0 = 0,
                    float x1 = 1, float y1 = 1) {
        unsigned n = 0;
        for (unsigned y = (unsigned)(y0 * HEIGHT); y < (unsigned)(y1 * HEIGHT); ++y)
            for (unsigned x = (unsigned)(x0 * WIDTH); x < (unsigned)(x1 * WIDTH); ++x)
                n += TestColourNear(screen[y * WIDTH + x], colour, tolerance) ? 1 : 0;
        return n;
    };
    const unsigned all = WIDTH * HEIGHT;
    Open();
    for (int i = 0; i < 4; ++i)
        Step(16);
    std::vector<uint32_t> screen = Screen();
    ASSERT_EQ(all, screen.size());
    SaveScreen(screen, "pregame_login.bmp");
    EXPECT_LT(count(screen, PREGAME_BACKGROUND, 8), all / 100);
    EXPECT_LT(count(screen, CLEAR, 8), all / 100);
    EXPECT_GT(count(screen, 0x6E6A62, 30), all / 4) << "the back wall";
    EXPECT_GT(count(screen, 0xD8D4CC, 40), all / 100) << "the pillars";

    Select();
    for (int i = 0; i < 60; ++i)
        Step(100);
    screen = Screen();
    EXPECT_EQ(3u, Info().state);
    SaveScreen(screen, "pregame_select.bmp");
    EXPECT_LT(count(screen, PREGAME_BACKGROUND, 8), all / 100);
    EXPECT_LT(count(screen, CLEAR, 8), all / 100);
    EXPECT_GT(count(screen, 0xC0A040, 48, 0.4f, 0.45f, 0.6f, 0.75f), all / 100) << "the figure";
    EXPECT_GT(count(screen, 0xC8B48C, 40, 0, 0.75f), all / 20) << "the dais";
}

// Create on character select, then the play-style page's Back: character
// select again with its selected character (Aria Vell, her gold tunic)
// standing in the middle, as before Create.  Kept as
// "pregame_select_after_playstyle.bmp".
TEST_F(QvUiPregameScene, PlayStyleBackShowsTheSelectedFigureAgain) {
    const TestUiFiles figures = TestDevFigureFiles();
    ASSERT_TRUE(TestDevFilesPutArchive(figures));
    const std::vector<uint8_t>& composites = figures.at(COMPOSITE_DATA_FILE_ID);
    ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
    auto figure = [](const std::vector<uint32_t>& screen) {
        unsigned n = 0;
        for (unsigned y = (unsigned)(0.45f * HEIGHT); y < (unsigned)(0.75f * HEIGHT); ++y)
            for (unsigned x = (unsigned)(0.4f * WIDTH); x < (unsigned)(0.6f * WIDTH); ++x)
                n += TestColourNear(screen[y * WIDTH + x], 0xC0A040, 48) ? 1 : 0;
        return n;
    };
    Open();
    Select();
    for (int i = 0; i < 60; ++i)
        Step(100);
    ASSERT_GT(figure(Screen()), WIDTH * HEIGHT / 100u) << "no figure before Create";

    // Create as character select's button does it (the test login's
    // account has no free slot for the button itself): the selected
    // card's index told, the selected name cleared.
    uint32_t index = ~0u;
    FrameSendMessage(m_select, UI_CHAR_SELECT_MSG_GET_INDEX, (uintptr_t)&index, 0);
    ASSERT_LT(index, PregameGetSlotCount());
    FrameNotify(m_select, UI_CHAR_SELECT_NOTIFY_CREATE, index, 0);
    FrameSendMessage(m_select, UI_CHAR_SELECT_MSG_SELECT_NAME, 0, 0);
    Step(16);
    const unsigned page = FrameGetChild(m_scene, PREGAME_CHILD_PLAYSTYLE);
    ASSERT_NE(0u, page);
    const unsigned back = FrameGetChild(page, CH_PLAYSTYLE_CHILD_BACK);
    ASSERT_NE(0u, back);
    FrameSendMessage(back, CTL_BTN_MSG_CLICK, 0, 0);
    for (int i = 0; i < 60; ++i)
        Step(100);
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "pregame_select_after_playstyle.bmp");
    EXPECT_EQ(3u, Info().state);
    EXPECT_TRUE(FrameIsShown(m_select));
    EXPECT_GT(figure(screen), WIDTH * HEIGHT / 100u) << "the figure";
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(m_select, UI_CHAR_SELECT_CHILD_PLAY))) << "its name in character select";
}

// Creation: the play-style page comes up in camera state 0; beginning
// creation in a slot that holds a character takes the first empty slot,
// with a fresh model that is the preview; ending it without a character
// empties that slot again.
TEST_F(QvUiPregameScene, CreationTakesTheFirstEmptySlot) {
    Open();
    Select();
    SelectStandIn();
    UiCharModel* a = AddCharacter(L"Anna", PgAppearance(1, 1));
    AddCharacter(L"", 0);                       // an empty slot
    FrameNotify(m_select, 9, 0, 0);
    EXPECT_EQ(0u, PregameGetSlotCount());
    EXPECT_EQ(1, a->m_refCount);
    a = AddCharacter(L"Anna", PgAppearance(1, 1));
    UiCharSelectorSlot none = {nullptr, nullptr};
    FrameNotify(m_select, 7, (uintptr_t)&none, 0);
    ASSERT_EQ(2u, PregameGetSlotCount());
    EXPECT_EQ(nullptr, PregameGetSlotModel(1));

    FrameNotify(m_select, 8, 0, 0);
    EXPECT_NE(0u, FrameGetChild(m_scene, PREGAME_CHILD_PLAYSTYLE));
    uint32_t state = 0;
    FrameSendMessage(m_scene, UI_PREGAME_MSG_GET_STATE, 0, (uintptr_t)&state);
    EXPECT_EQ(UI_STATE_PREGAME_CHAR_CREATE_PREPARE, state);
    EXPECT_EQ(0u, Info().state);
    EXPECT_FALSE(FrameIsShown(m_select));

    FrameSendMessage(m_scene, UI_PREGAME_MSG_BEGIN_CREATION, 0, 0);
    uint32_t slot = 0;
    FrameSendMessage(m_scene, PREGAME_MSG_CREATION_SLOT, 0, (uintptr_t)&slot);
    EXPECT_EQ(1u, slot);
    UiCharModel* created = PregameGetSlotModel(1);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(created, UiCharModelGetPreview());
    EXPECT_EQ(a, PregameGetSlotModel(0));
    FrameSendMessage(m_scene, PREGAME_MSG_CREATION_APPEARANCE, PgAppearance(1, 0), 0);
    EXPECT_EQ(PgAppearance(1, 0), created->m_appearance);
    float height = -1;
    FrameSendMessage(m_scene, PREGAME_MSG_CREATION_HEIGHT, 0, (uintptr_t)&height);
    EXPECT_EQ(0.0f, height) << "no bounds without a drawn model";

    FrameSendMessage(m_scene, UI_PREGAME_MSG_CREATE_ENDED, 0, 0);
    FrameSendMessage(m_scene, PREGAME_MSG_CREATION_SLOT, 0, (uintptr_t)&slot);
    EXPECT_EQ(~0u, slot);
    EXPECT_EQ(nullptr, PregameGetSlotModel(1));
    EXPECT_EQ(nullptr, UiCharModelGetPreview());
}

namespace {

// The frequency of 16-bit mono samples [from, from + n) at 44.1 kHz from
// their sign changes.
double PgToneHz(const std::vector<uint8_t>& pcm, size_t from, size_t n) {
    unsigned changes = 0;
    int last = 0;
    for (size_t i = from; i < from + n && 2 * i + 1 < pcm.size(); ++i) {
        const int x = (int16_t)(pcm[2 * i] | pcm[2 * i + 1] << 8);
        if (x && last && (x > 0) != (last > 0))
            ++changes;
        if (x)
            last = x;
    }
    return changes * 44100.0 / (2.0 * n);
}

}  // namespace

// The scene's sound and music in the development data set decode whole,
// each note a tone of its spectral line: the chime falls from about 820 Hz
// (line 21) to about 400 Hz (line 10); the music lasts its 320 frames.
TEST(QvUiPregameData, SoundAndMusicAreTones) {
    const TestUiFiles files = TestDevStageFiles();
    const std::vector<uint8_t> chime = SndTestDecodeWhole(files.at(TEST_DEV_STAGE_SOUND));
    const size_t frame = 1152;
    ASSERT_GE(chime.size() / 2, 39 * frame);
    // The first note's frames 2-8, the last note's frames 24-38.
    EXPECT_NEAR(21.5 * 44100 / 1152, PgToneHz(chime, 2 * frame, 6 * frame), 120);
    EXPECT_NEAR(10.5 * 44100 / 1152, PgToneHz(chime, 24 * frame, 14 * frame), 60);
    const std::vector<uint8_t> music = SndTestDecodeWhole(files.at(TEST_DEV_STAGE_MUSIC));
    EXPECT_GE(music.size() / 2, 319 * frame);
    int peak = 0;
    for (size_t i = 0; i + 1 < music.size(); i += 2)
        peak = std::max(peak, abs((int)(int16_t)(music[i] | music[i + 1] << 8)));
    EXPECT_GT(peak, 1000) << "heard";
    EXPECT_LT(peak, 32000) << "not clipped";
}
