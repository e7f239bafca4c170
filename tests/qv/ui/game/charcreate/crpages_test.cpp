// The creation pages of states 3 and 4 and the preview doll, on the screen
// harness with the test game server playing the server's side: equipment
// arrives as item messages, so the context's slots hold real items.
// - The doll: weapons and headgear only in the body state (the headgear
//   only when asked for), an item whose file is missing shown empty and
//   asked for once, then shown on the first frame after the file is in the
//   archive.
// - The equipment-colour page: one editor per armour slot with its label,
//   the head editor bright; a picked colour goes to the context (a dye
//   request to the server) and shows the headgear; the check box hides it.
// - The body-scale page: the slider follows the height and sets it.
#include <math.h>
#include <string.h>

#include <functional>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlslider.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "net/msg/msgconn.h"
#include "qv/const/constitemcolor.h"
#include "qv/download/dnapi.h"
#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/charcreate/crappearancedoll.h"
#include "qv/ui/game/charcreate/crbodyscale.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/game/charcreate/critemcolor.h"
#include "qv/ui/game/controls/gmctlcolorpick.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "tests/engine/event/eventtest.h"

namespace {

enum : unsigned {
    PAGES_INV = 5,
    PAGES_EQUIP_BAG = 104,
    PAGES_WEAPON = 30,      // item slot 0: context slot 5
    PAGES_HELMET = 31,      // item slot 4: context slot 0
    PAGES_TORSO = 32,       // item slot 2: context slot 1
    PAGES_FILE_WEAPON = 0x7001,
    PAGES_FILE_HELMET = 0x7002,
    PAGES_FILE_TORSO = 0x7003,
    PAGES_MSG_DYE = 139,
};

// What the stand-in scene heard: message, first word, second word.
struct SceneMsg {
    unsigned msg;
    uint32_t a, b;
    bool operator==(const SceneMsg& o) const { return msg == o.msg && a == o.a && b == o.b; }
};
std::vector<SceneMsg> s_pagesScene;

int PagesSceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == PREGAME_MSG_CREATION_COLOR && param1) {
        const uint32_t* rec = reinterpret_cast<const uint32_t*>(param1);
        s_pagesScene.push_back({hdr->msgId, rec[0], rec[1]});
        return 0;
    }
    if (hdr->msgId == PREGAME_MSG_CREATION_APPEARANCE || hdr->msgId == PREGAME_MSG_CREATION_SELECT) {
        s_pagesScene.push_back({hdr->msgId, (uint32_t)param1, 0});
        return 0;
    }
    if (hdr->msgId == PREGAME_MSG_CREATION_EXTENT && param2) {
        float* out = reinterpret_cast<float*>(param2);
        out[0] = -0.5f;
        out[1] = 0.5f;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvCrPages : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        DownloadEnable(false);      // no file servers here: the requests go nowhere
        CrAppearanceDollReleaseFiles();
        s_pagesScene.clear();
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        m_scene = Create("Scene", PagesSceneProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        m_crContext = new CharCreateContext(m_scene);
        TestWriteArt(PAGES_FILE_WEAPON, 4, 4, [](unsigned, unsigned) { return 0xFFFFFFFFu; });
        TestWriteArt(PAGES_FILE_HELMET, 4, 4, [](unsigned, unsigned) { return 0xFFFFFFFFu; });
        Words({327, PAGES_INV, 0});
        Words({322, PAGES_INV, ITEM_BAG_TYPE_EQUIP, 3, PAGES_EQUIP_BAG, 9, 0});
        Equip(PAGES_WEAPON, PAGES_FILE_WEAPON, 0);
        Equip(PAGES_HELMET, PAGES_FILE_HELMET, 4);
        Equip(PAGES_TORSO, PAGES_FILE_TORSO, 2);
    }
    void TearDown() override {
        if (m_page && FrameIsValid(m_page))
            FrameDestroy(m_page);
        Step();
        delete m_crContext;
        m_crContext = nullptr;
        delete m_session;
        m_session = nullptr;
        ItemCliReset();
        CrAppearanceDollReleaseFiles();
        DownloadEnable(true);
        ScreenTest::TearDown();
    }
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        m_server.Send(record);
        Settle();
    }
    // Runs the connection until the item client has caught up (a short
    // while without news).
    void Settle() {
        for (int i = 0; i < 20; ++i)
            m_session->RunUntil([] { return false; }, 10);
    }
    // An item of the given model file placed in an equipment slot.
    void Equip(uint32_t item, uint32_t fileId, uint32_t equipSlot) {
        TestRecord def(354);
        def.U32(item).U32(fileId).U32(2).U32(0).U32(0).U32(0).U32(0).U32(0).U32(10);
        m_server.Send(def);
        Words({321, PAGES_INV, item, PAGES_EQUIP_BAG, equipSlot});
    }
    bool Heard(const SceneMsg& msg) const {
        for (const SceneMsg& m : s_pagesScene)
            if (m == msg)
                return true;
        return false;
    }
    // The last item the scene was given for an item slot (~0u: none).
    uint32_t Shown(uint32_t itemSlot) const {
        uint32_t item = ~0u;
        for (const SceneMsg& m : s_pagesScene)
            if (m.msg == PREGAME_MSG_CREATION_COLOR && m.b == itemSlot)
                item = m.a;
        return item;
    }
    unsigned Open(FRAMEPROC proc, unsigned childId, const char* name) {
        m_page = Create(name, proc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0, m_crContext, 0, childId);
        Step();
        return m_page;
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    CharCreateContext* m_crContext = nullptr;
    unsigned m_scene = 0, m_page = 0;
};

}  // namespace

TEST_F(QvCrPages, DollShowsWeaponsAndHeadgearOnlyInTheBodyStateAndLateItems) {
    ASSERT_EQ(PAGES_HELMET, CharCreateContext::GetSlotItem(0));
    ASSERT_EQ(PAGES_TORSO, CharCreateContext::GetSlotItem(1));
    ASSERT_EQ(PAGES_WEAPON, CharCreateContext::GetSlotItem(5));
    m_crContext->SetState(CREATE_STATE_APPEARANCE);
    ASSERT_NE(0u, Open(CrAppearanceDollProc, 4, "Doll"));
    EXPECT_TRUE(Heard({PREGAME_MSG_CREATION_APPEARANCE, m_crContext->GetAppearance(), 0}));
    EXPECT_NE(0u, FrameGetChild(m_page, CR_DOLL_CHILD_DOWNLOAD));
    // State 3: weapon and helmet hidden, the torso waits for its file.
    EXPECT_EQ(0u, Shown(0));
    EXPECT_EQ(0u, Shown(4));
    EXPECT_EQ(0u, Shown(2));
    EXPECT_TRUE(CrAppearanceDollHasFile(PAGES_FILE_TORSO));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(0u, Shown(2));
    // The file arrives: the next frames show the torso.
    TestWriteArt(PAGES_FILE_TORSO, 4, 4, [](unsigned, unsigned) { return 0xFFFFFFFFu; });
    EXPECT_TRUE(StepUntil([&] { return Shown(2) == PAGES_TORSO; }, 50));

    // State 4: the weapon shows; the helmet only once asked for.
    s_pagesScene.clear();
    m_crContext->SetState(CREATE_STATE_BODY);
    EXPECT_EQ(PAGES_WEAPON, Shown(0));
    EXPECT_EQ(0u, Shown(4));
    m_crContext->SetFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR);
    EXPECT_EQ(PAGES_HELMET, Shown(4));
    m_crContext->ClearFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR);
    EXPECT_EQ(0u, Shown(4));
    // Back to state 5 with the flag set: neither shows.
    m_crContext->SetFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR);
    m_crContext->SetState(CREATE_STATE_NAME);
    EXPECT_EQ(0u, Shown(0));
    EXPECT_EQ(0u, Shown(4));
    EXPECT_EQ(PAGES_TORSO, Shown(2));
    // Shown and hidden reach the scene.
    FrameShow(m_page, 0);
    EXPECT_TRUE(Heard({PREGAME_MSG_CREATION_SELECT, 0, 0}));
}

TEST_F(QvCrPages, ItemColorEditorsPickAColourAndShowTheHeadgear) {
    m_crContext->SetState(CREATE_STATE_BODY);
    ASSERT_NE(0u, Open(CrItemColorProc, 5, "ItemColor"));
    for (unsigned s = 0; s < CR_ITEMCOLOR_EDITORS; ++s) {
        const unsigned editor = FrameGetChild(m_page, s);
        ASSERT_NE(0u, editor) << s;
        EXPECT_NE(0u, FrameGetChild(m_page, CR_ITEMCOLOR_CHILD_LABEL_FIRST + s)) << s;
        EXPECT_NE(0u, FrameGetChild(editor, CR_ITEMCOLOR_EDIT_CHILD_COLORS)) << s;
        EXPECT_EQ(s == 0, FrameGetChild(editor, CR_ITEMCOLOR_EDIT_CHILD_SHOW_HEAD) != 0) << s;
        EXPECT_NEAR(s == 0 ? 1.0f : 0.1f, FrameGetOpacity(editor), 0.01f) << s;
        unsigned shown = 0;
        FrameSendMessage(FrameGetChild(editor, CR_ITEMCOLOR_EDIT_CHILD_ICON), GM_CTL_ITEM_MSG_GET_ITEM, 0,
                         (uintptr_t)&shown);
        EXPECT_EQ(CharCreateContext::GetSlotItem(s), shown) << s;
    }
    uint32_t colors[32];
    ASSERT_EQ(8u, CrItemColorList(colors, 32));

    // The player picks colour 3 for the torso: the context asks the server
    // for the dye.
    const unsigned torso = FrameGetChild(m_page, 1);
    FrameNotify(FrameGetChild(torso, CR_ITEMCOLOR_EDIT_CHILD_COLORS), GM_CTL_COLOR_PICK_NOTIFY_CHOSEN, 3, 0);
    EXPECT_EQ(colors[3], m_crContext->GetSlotColor(1));
    // The context sends it from its poll (the creation frame polls it every
    // frame), at most one colour request each 500 ms.
    for (int i = 0; i < 80 && m_server.Count(PAGES_MSG_DYE) < 1; ++i) {
        Step(16);
        m_crContext->Poll();
        MsgFlushQueueFlush(m_session->flushQueue);
        m_session->RunUntil([] { return false; }, 5);
    }
    EXPECT_EQ(1u, m_server.Count(PAGES_MSG_DYE));
    EXPECT_FALSE(m_crContext->TestFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR));

    // A colour for the helmet also ticks "show headgear"; clearing the box
    // hides it again.
    const unsigned head = FrameGetChild(m_page, 0);
    const unsigned check = FrameGetChild(head, CR_ITEMCOLOR_EDIT_CHILD_SHOW_HEAD);
    FrameNotify(FrameGetChild(head, CR_ITEMCOLOR_EDIT_CHILD_COLORS), GM_CTL_COLOR_PICK_NOTIFY_CHOSEN, 5, 0);
    EXPECT_EQ(colors[5], m_crContext->GetSlotColor(0));
    EXPECT_TRUE(m_crContext->TestFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR));
    // The editors and the box placed as a form would place them.
    for (unsigned s = 0; s < CR_ITEMCOLOR_EDITORS; ++s) {
        const FramePointF at = {20.0f + 200.0f * s, 300.0f};
        const FrameSizeF size = {180.0f, 120.0f};
        FrameSetPlacement(FrameGetChild(m_page, s), &at, &size);
    }
    const FramePointF boxAt = {4.0f, 4.0f};
    const FrameSizeF boxSize = {120.0f, 16.0f};
    FrameSetPlacement(check, &boxAt, &boxSize);
    Step();
    Click(check);
    Step();
    EXPECT_FALSE(m_crContext->TestFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR));
    // The editor the mouse goes into is the bright one.
    MouseMove(CentreOf(torso).x, CentreOf(torso).y);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_NEAR(1.0f, FrameGetOpacity(torso), 0.01f);
    EXPECT_NEAR(0.1f, FrameGetOpacity(head), 0.01f);
}

TEST_F(QvCrPages, BodyScaleSliderFollowsAndSetsTheHeight) {
    m_crContext->SetState(CREATE_STATE_BODY);
    ASSERT_NE(0u, Open(CrBodyScaleProc, 1, "BodyScale"));
    const unsigned slider = FrameGetChild(m_page, CR_BODY_CHILD_SLIDER);
    ASSERT_NE(0u, slider);
    EXPECT_EQ(m_crContext->GetAppearanceProperty(CHAR_SLOT_HEIGHT), CtlSliderGetValue(slider));
    // The player drags it to -5: the height follows, read back signed.
    FrameNotify(slider, CTL_SLIDER_NOTIFY_CHANGED, (uintptr_t)(intptr_t)-5, 0);
    EXPECT_EQ(-5, m_crContext->GetAppearanceProperty(CHAR_SLOT_HEIGHT));
    FrameNotify(slider, CTL_SLIDER_NOTIFY_RELEASED, 7, 0);
    EXPECT_EQ(7, m_crContext->GetAppearanceProperty(CHAR_SLOT_HEIGHT));
    EXPECT_EQ(7, CtlSliderGetValue(slider));
    // Placed beside the character the scene reports (bottom -0.5, top 0.5
    // of the page): 48 below its bottom, its height plus 32.
    for (int i = 0; i < 3; ++i)
        Step();
    const FrameRectF page = RectOf(m_page), r = RectOf(slider);
    const float h = page.y1 - page.y0;
    EXPECT_NEAR(page.y0 + h / 4 - 48, r.y0, 1.0f);
    EXPECT_NEAR(h / 2 + 32, r.y1 - r.y0, 1.0f);
}

// The body-scale slider's thumb art sways along its first texture axis
// (0.011021 x sin(5.737337 t) art widths) while the thumb stays at its
// value's place: the sway is in the art, not the thumb.
TEST_F(QvCrPages, BodyScaleThumbArtSwaysInPlace) {
    m_crContext->SetState(CREATE_STATE_BODY);
    ASSERT_NE(0u, Open(CrBodyScaleProc, 1, "BodyScale"));
    const unsigned slider = FrameGetChild(m_page, CR_BODY_CHILD_SLIDER);
    ASSERT_NE(0u, slider);
    for (int i = 0; i < 5; ++i)
        Step();
    const int32_t value = CtlSliderGetValue(slider);
    const FrameRectF place = RectOf(slider);
    float low = 1.0f, high = -1.0f;
    for (int i = 0; i < 80; ++i) {      // 1.3 s: more than one sway (1.1 s)
        Step(16);
        float shift = 0.0f;
        FrameSendMessage(slider, CR_BODY_SLIDER_MSG_GET_SHIFT, 0, (uintptr_t)&shift);
        ASSERT_LE(fabsf(shift), 0.011021f + 1e-6f) << i;
        low = shift < low ? shift : low;
        high = shift > high ? shift : high;
    }
    EXPECT_LT(low, -0.009f);
    EXPECT_GT(high, 0.009f);
    EXPECT_EQ(value, CtlSliderGetValue(slider));
    const FrameRectF now = RectOf(slider);
    EXPECT_NEAR(place.y0, now.y0, 0.5f);
    EXPECT_NEAR(place.y1, now.y1, 0.5f);
}
