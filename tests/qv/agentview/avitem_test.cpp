// Item and gadget views on the real manager, their agents announced by the
// test game server's messages: loot coming out of a gadget (hidden until
// the gadget's action event, carried, landed with its marker), reserved
// items, pick-ups waiting for the picker's event, the cinematic filter;
// the gadget's animations, launches and arrivals on triggers, team
// colours and parties, the untargetable flag and the flush by the trigger
// type table.  The picture "items.bmp" shows both views and dyed icons.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/grtexint.h"
#include "qv/composite/composite.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/qv/agentview/avitemscene.h"
#include "tests/support/testsupport.h"

namespace {

struct ItemTestHeard {
    unsigned msgId;
    uintptr_t param;
};
std::vector<ItemTestHeard> s_itemTestHeard;

int ItemTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != AV_UI_ITEM_PICKED_UP)
        return 0;
    s_itemTestHeard.push_back({hdr->msgId, param1});
    return 1;
}

class QvAvScreenItemView : public AvItemScene {
protected:
    void SetUp() override {
        AvItemScene::SetUp();
        if (HasFatalFailure())
            return;
        s_itemTestHeard.clear();
        m_recorder = FrameCreate(0, 0, 0, ItemTestRecorder, nullptr, L"ItemTestRecorder");
        FrameRegisterMessage(m_recorder, AV_UI_ITEM_PICKED_UP);
    }
    void TearDown() override {
        if (m_recorder)
            FrameDestroy(m_recorder);
        s_itemTestHeard.clear();
        AvItemScene::TearDown();
    }
    static unsigned Drawn(IAgentView* view) {
        TArray<HGrModel> models;
        return view->CollectModels(false, 0.0f, &models) ? models.Count() : 0u;
    }
    unsigned m_recorder = 0;
};

}  // namespace

// Loot of a gadget: announced before its view exists, the item is hidden
// and draws nothing until the gadget's action event; then the carrier holds
// it until the carrier's sequence ends and it lands with its marker.  An
// announced item whose view comes only after the event is shown at once.
TEST_F(QvAvScreenItemView, LootComesOutOfTheGadgetAtItsActionEvent) {
    DefineItem(70, 2);
    DefineItem(71, 2);
    EnterGadget(10, ITEM_SCENE_GADGET_DEF, 0, 0);
    Words({364, 20, 10});                       // item agents 20 and 21 come out of gadget 10
    Words({364, 21, 10});
    EXPECT_EQ(2u, GadgetViewSpawnCount());
    EnterItem(20, 70, 40, 0);
    CItemView* item = ItemViewFind(20);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(0u, item->Flags() & ITEM_VIEW_FLAG_SHOWN);
    EXPECT_EQ(0u, Drawn(item));
    EXPECT_EQ(nullptr, item->m_marker);

    Words({280, 10, 0x1});                      // the gadget opens: its action animation
    CGadgetView* gadget = GadgetViewFind(10);
    ASSERT_NE(nullptr, gadget);
    EXPECT_NE(0u, gadget->Flags() & GADGET_VIEW_FLAG_ACTION);
    Run(ITEM_SCENE_ACTION_EVENT - 0.1f);
    EXPECT_EQ(0u, item->Flags() & ITEM_VIEW_FLAG_SHOWN);
    Run(0.15f);
    EXPECT_NE(0u, item->Flags() & ITEM_VIEW_FLAG_SHOWN);
    ASSERT_NE(nullptr, item->m_carrier);
    EXPECT_EQ(nullptr, item->m_marker);
    EXPECT_EQ(0u, GadgetViewSpawnCount());      // both pairs, 21 without a view
    EXPECT_EQ(2u, Drawn(item));                 // the carrier (with the item linked) and nothing else
    Run(ITEM_SCENE_CARRIER_SECONDS + 0.1f);
    EXPECT_EQ(nullptr, item->m_carrier);
    EXPECT_NE(nullptr, item->m_marker);

    EnterItem(21, 71, -40, 0);
    ASSERT_NE(nullptr, ItemViewFind(21));
    EXPECT_NE(0u, ItemViewFind(21)->Flags() & ITEM_VIEW_FLAG_SHOWN);
    EXPECT_NE(nullptr, ItemViewFind(21)->m_marker);
    EXPECT_EQ(0u, ItemViewAnnouncedCount());
}

// Reserved items: item flag 8, or an owner other than the focus, give the
// grey label, no proximity label, and no place in enumerations with mask
// bit 0x1000000; an owner who left is forgotten at the next label.
TEST_F(QvAvScreenItemView, ReservedItemsAndOwnersWhoLeave) {
    DefineItem(80, 2, ITEM_VIEW_ITEM_FLAG_RESERVED);
    DefineItem(81, 2);
    EnterItem(30, 80, 0, 40);
    EnterItem(31, 81, 0, -40);
    EnterGadget(11, ITEM_SCENE_PLAIN_GADGET_DEF, 200, 0);      // an agent the item is kept for
    CItemView* flagged = ItemViewFind(30);
    CItemView* owned = ItemViewFind(31);
    ASSERT_TRUE(flagged && owned);
    EXPECT_NE(0u, flagged->Flags() & AV_FLAG_NO_PROXIMITY_LABEL);
    EXPECT_EQ(0u, owned->Flags() & AV_FLAG_NO_PROXIMITY_LABEL);

    AgentViewSetAssignedItem(31, 11);                           // what the item client's assignment tells
    EXPECT_EQ(11u, owned->m_owner);
    EXPECT_NE(0u, owned->Flags() & AV_FLAG_NO_PROXIMITY_LABEL);
    IAgentView::Label primary, secondary;
    owned->GetLabel(&primary, &secondary);
    EXPECT_EQ(0xFF808080u, primary.color);
    EXPECT_EQ(1u, primary.alwaysFull);
    flagged->GetLabel(&primary, nullptr);
    EXPECT_EQ(0u, primary.color);               // flag 8 alone: not someone else's
    const unsigned mask = AGENT_VIEW_TYPE_ITEM | ITEM_VIEW_MASK_RESERVED;
    EXPECT_EQ(0u, owned->TestFlags(mask, nullptr));
    EXPECT_NE(0u, owned->TestFlags(AGENT_VIEW_TYPE_ITEM, nullptr));
    EXPECT_NE(0u, flagged->TestFlags(mask, nullptr));
    TArray<unsigned> agents;
    AgentViewEnumAgents(mask, &agents);
    EXPECT_EQ((std::vector<unsigned>{30}), std::vector<unsigned>(agents.begin(), agents.end()));

    Leave(11);
    owned->GetLabel(&primary, &secondary);
    EXPECT_EQ(0u, owned->m_owner);
    EXPECT_EQ(0u, primary.color);
    EXPECT_NE(0u, owned->TestFlags(mask, nullptr));

    // An item whose detail the server has not sent yet: no label (its
    // names need the detail), and nothing asserts.
    AssertCapture asserts;
    DefineItem(82, 2, 0, 57400, ITEM_SCENE_ITEM_MODEL, false);
    EnterItem(32, 82, 0, 80);
    CItemView* bare = ItemViewFind(32);
    ASSERT_TRUE(bare);
    primary.text = 1;
    bare->GetLabel(&primary, &secondary);
    EXPECT_EQ(0u, primary.text);
    EXPECT_EQ(0u, secondary.text);
    EXPECT_EQ(0u, asserts.count());
}

// A pick-up by a character waits for the picker's pick-up event (action
// 13, trigger 16): then the focus character's item plays its sound and is
// announced to the interface, and the view goes.  A picker without a
// character view removes the item at once, silently.
TEST_F(QvAvScreenItemView, PickUpsWaitForThePickersEvent) {
    DefineItem(90, 2);
    DefineItem(91, 7);
    IAgentView::CCharView* picker = EnterCharacter(5, 3, 0, 100);
    ASSERT_NE(nullptr, picker);
    AgentViewSetSelectedAgent(5);
    EnterItem(40, 90, 0, 60);
    EnterItem(41, 91, 60, 0);
    EnterGadget(12, ITEM_SCENE_PLAIN_GADGET_DEF, -200, 0);
    CItemView* item = ItemViewFind(40);
    ASSERT_NE(nullptr, item);

    Words({349, 90, 5});
    EXPECT_NE(0u, item->Flags() & ITEM_VIEW_FLAG_PICKED_UP);
    EXPECT_EQ(0u, item->TestFlags(0xFFFFFFFFu, nullptr));
    EXPECT_EQ(1u, ItemViewPickUpCount());
    AgentViewDestroyItemView(40);               // the server's removal waits too
    EXPECT_EQ(item, ItemViewFind(40));
    EXPECT_TRUE(s_itemTestHeard.empty());

    AgentViewCharQueueAction13(5, 0);
    Run(0.2f);
    EXPECT_EQ(nullptr, ManagerFindAgent(40));
    EXPECT_EQ(0u, ItemViewPickUpCount());
    ASSERT_EQ(1u, s_itemTestHeard.size());
    EXPECT_EQ(90u, s_itemTestHeard[0].param);

    Words({349, 91, 12});                       // picked by a gadget: no character view
    EXPECT_EQ(nullptr, ManagerFindAgent(41));
    EXPECT_EQ(1u, s_itemTestHeard.size());
}

// During a cinematic only items of types 6 and 21 are drawn.
TEST_F(QvAvScreenItemView, CinematicsDrawOnlyTypes6And21) {
    const unsigned types[] = {2, 6, 21, 20};
    for (unsigned i = 0; i < 4; ++i) {
        DefineItem(100 + i, types[i]);
        EnterItem(50 + i, 100 + i, -60.0f + 40.0f * i, 0);
    }
    ManagerSetFlags(MANAGER_FLAG_CINEMATIC);
    std::vector<bool> drawn;
    for (unsigned i = 0; i < 4; ++i)
        drawn.push_back(Drawn(ItemViewFind(50 + i)) != 0);
    ManagerClearFlags(MANAGER_FLAG_CINEMATIC);
    EXPECT_EQ((std::vector<bool>{false, true, true, false}), drawn);
    EXPECT_NE(0u, Drawn(ItemViewFind(50)));
}

namespace {

class QvAvScreenGadgetView : public AvItemScene {};

}  // namespace

// The gadget's idle, action and launch: its sequences and events, the
// definition's scale and selectability, the untargetable flag.
TEST_F(QvAvScreenGadgetView, AnimationsFlagsAndSelection) {
    EnterGadget(10, ITEM_SCENE_GADGET_DEF, 0, 0);
    EnterGadget(11, ITEM_SCENE_PLAIN_GADGET_DEF, 100, 0);
    CGadgetView* full = GadgetViewFind(10);
    CGadgetView* plain = GadgetViewFind(11);
    ASSERT_TRUE(full && plain);
    EXPECT_FLOAT_EQ(1.5f, plain->Scale());
    EXPECT_EQ(0x2u, AgentViewGetGadgetDef(10));
    for (unsigned mask : {(unsigned)AGENT_VIEW_TYPE_GADGET, 0xFFFFFFFFu})
        EXPECT_NE(0u, full->TestFlags(mask, nullptr)) << mask;
    EXPECT_EQ(0u, full->TestFlags(AGENT_VIEW_TYPE_ITEM, nullptr));
    IAgentView::Label primary, secondary;
    full->GetLabel(&primary, &secondary);
    EXPECT_EQ(0xFFFFFF00u, primary.color);
    EXPECT_EQ(0xC0FFFF00u, primary.translucentColor);
    EXPECT_EQ(0u, secondary.text);

    Words({280, 10, 0x21});                     // open, and untargetable
    EXPECT_NE(0u, full->Flags() & GADGET_VIEW_FLAG_ACTION);
    for (unsigned mask : {(unsigned)AGENT_VIEW_TYPE_GADGET, 0xFFFFFFFFu, 0x1000200u})
        EXPECT_EQ(0u, full->TestFlags(mask, nullptr)) << mask;
    ASSERT_NE(nullptr, full->m_triggerList.Head());
    EXPECT_EQ((unsigned)TRIGGER_TYPE_GADGET_ACTION, full->m_triggerList.Head()->type);
    EXPECT_NEAR(AvTriggerGetClock() + ITEM_SCENE_ACTION_EVENT, full->m_triggerList.Head()->FireTime(), 0.01);
    Words({280, 10, 0x0});
    EXPECT_EQ(0u, full->Flags() & (GADGET_VIEW_FLAG_ACTION | GADGET_VIEW_FLAG_UNTARGETABLE));

    // A model without the launch sequence still launches, at once.
    TestLogLines log;
    Words({272, 11});
    EXPECT_TRUE(log.Saw(L"Gadget lacks launch animation"));
    EXPECT_TRUE(log.Saw(L"Gadget launch animation lacks execute trigger"));
    ASSERT_NE(nullptr, plain->m_triggerList.Head());
    EXPECT_NEAR(AvTriggerGetClock(), plain->m_triggerList.Head()->FireTime(), 0.01);
}

// Two launches queued on one launch animation share its trigger: at the
// execute event only the first flies, from the projectile point to the
// ground at its target; its arrival trigger takes the queued arrival,
// which releases the null view's copy when it fires.
TEST_F(QvAvScreenGadgetView, LaunchesAndArrivalsOnTriggers) {
    EnterGadget(10, ITEM_SCENE_GADGET_DEF, 0, 0);
    CGadgetView* gadget = GadgetViewFind(10);
    ASSERT_NE(nullptr, gadget);
    Words({272, 10});
    ASSERT_NE(nullptr, gadget->m_triggerList.Head());
    IAgentView::CTrigger* launch = gadget->m_triggerList.Head();
    EXPECT_EQ((unsigned)TRIGGER_TYPE_GADGET_LAUNCH, launch->type);
    EXPECT_NEAR(AvTriggerGetClock() + ITEM_SCENE_LAUNCH_EVENT, launch->FireTime(), 0.01);
    const MapPoint target = {600, 0, 0};
    AgentViewGadgetQueueAction15(10, target, 0.5f, 1, 7);
    AgentViewGadgetQueueAction15(10, target, 0.5f, 1, 8);
    EXPECT_EQ(2u, launch->actions.Count());
    EXPECT_EQ(launch, gadget->m_triggerList.Tail());

    Run(ITEM_SCENE_LAUNCH_EVENT + 0.05f);
    IAgentView::CTrigger* arrival = gadget->m_triggerList.Head();
    ASSERT_NE(nullptr, arrival);
    EXPECT_EQ((unsigned)TRIGGER_TYPE_PROJECTILE_ARRIVAL, arrival->type);
    EXPECT_EQ(1u, gadget->m_actionQueue.Count());           // the second launch, never flown

    AgentViewGadgetQueueAction14(10, 7, 3);
    EXPECT_EQ(1u, arrival->actions.Count());
    IAgentView::CCharView* null = CharViewNull();
    ASSERT_NE(nullptr, null);
    bool queued = false;
    for (IAgentView::ActionChar* a = null->m_actionQueue.Head(); a; a = null->m_actionQueue.Next(a))
        queued |= a->code == 12 && a->payload[0] == 7;
    EXPECT_TRUE(queued);
    Run(0.6f);
    EXPECT_EQ(nullptr, gadget->m_triggerList.Head());
    queued = false;
    for (IAgentView::ActionChar* a = null->m_actionQueue.Head(); a; a = null->m_actionQueue.Next(a))
        queued |= a->code == 12 && a->payload[0] == 7;
    EXPECT_FALSE(queued);
}

// The gadget's end flushes by the trigger type table: its pending action
// event fires (the loot waiting for it starts its drop), its launch is
// cancelled; the queued records go.
TEST_F(QvAvScreenGadgetView, RemovalFlushesByTheTypeTable) {
    DefineItem(70, 2);
    EnterGadget(10, ITEM_SCENE_GADGET_DEF, 0, 0);
    Words({364, 20, 10});
    EnterItem(20, 70, 40, 0);
    Words({280, 10, 0x1});
    Words({272, 10});
    AgentViewGadgetQueueAction15(10, MapPoint{300, 0, 0}, 0.5f, 1, 7);
    const unsigned triggers = AvTriggerCount();
    Leave(10);
    EXPECT_EQ(nullptr, ManagerFindAgent(10));
    ASSERT_NE(nullptr, ItemViewFind(20));
    EXPECT_NE(0u, ItemViewFind(20)->Flags() & ITEM_VIEW_FLAG_SHOWN);
    ASSERT_NE(nullptr, ItemViewFind(20)->m_carrier);
    EXPECT_EQ(triggers - 2 + 1, AvTriggerCount());      // action fired, launch cancelled; the drop's own
    EXPECT_EQ(0u, GadgetViewSpawnCount());
}

// Team colours tint blit texture 2 after restoring the file's image; a
// model without blit textures ignores them; a party the mission client
// does not know leaves the model untinted, logged, without an assertion.
TEST_F(QvAvScreenGadgetView, TeamColoursAndUnknownParties) {
    EnterGadget(10, ITEM_SCENE_GADGET_DEF, 0, 0);
    EnterGadget(11, ITEM_SCENE_PLAIN_GADGET_DEF, 100, 0);
    HGrTexture blit = nullptr;
    ModelGetBlitTexture(GadgetViewFind(10)->Model(), 2, &blit, nullptr);
    ASSERT_NE(nullptr, blit);
    HandleClose(blit);
    AssertCapture asserts;
    TestLogLines log;
    Words({277, 10, 3});
    Words({277, 11, 3});
    AgentViewGadgetSetModelValue(11, 2);
    AgentViewGadgetSetParty(10, 0xBAD);
    AgentViewGadgetSetParty(11, 0xBAD);
    EXPECT_TRUE(log.Saw(L"Gadget view (agent 10): team 2989 has no party; no colours"));
    EXPECT_EQ(0u, asserts.count());
}

// The picture: an item landed with its marker, an item in its carrier, a
// gadget in team colours, and an item icon plain and dyed as screen quads;
// the dyed icon's colour is read back against the plain one's.
TEST_F(QvAvScreenItemView, ItemsPicture) {
    // A character stands aside: frames of the layer without any character
    // view trip the renderer's queued-model check.
    ASSERT_NE(nullptr, EnterCharacter(5, 3, -250, 150));
    DefineItem(70, 2);
    DefineItem(71, 2);
    EnterItem(20, 70, -90, 0);                  // landed at once
    EnterGadget(10, ITEM_SCENE_GADGET_DEF, 100, 40);
    EnterGadget(11, ITEM_SCENE_PLAIN_GADGET_DEF, 210, 120);  // the same art, untinted
    Words({364, 21, 10});
    EnterItem(21, 71, 20, 0);
    ItemViewStartDrop(ItemViewFind(21), true);  // in its carrier
    Words({277, 10, 2});

    // The icon: a grey image with a mask (streams 1 and 12 of a model file).
    const unsigned iconFile = 0x7E00;
    const std::string art = GrTestDdsSolidDxt3(16, 16, 0xA06030);
    ASSERT_TRUE(TestMdlPutArchive(iconFile, 1, std::vector<uint8_t>(art.begin(), art.end())));
    ASSERT_TRUE(TestMdlPutArchive(iconFile, 12, std::vector<uint8_t>(art.begin(), art.end())));
    HGrTexture plain = CompositeLoadFileTexture(iconFile, 0);
    HGrTexture dyed = CompositeLoadFileTextureSized(iconFile, 0, 57400, 0);
    AddQuad(plain, 20, 20, 64);
    AddQuad(dyed, 100, 20, 64);
    HandleClose(plain);
    HandleClose(dyed);

    m_eye = MathVec3{0, -420, -120};
    m_target = MathVec3{0, 0, -30};
    m_running = true;
    for (unsigned i = 0; i < 8; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    Save("items.bmp");

    const uint32_t plainPixel = At(52, 52) & 0xFFFFFF, dyedPixel = At(132, 52) & 0xFFFFFF;
    EXPECT_NE(AV_CHAR_SCENE_CLEAR & 0xFFFFFF, plainPixel);
    EXPECT_NE(AV_CHAR_SCENE_CLEAR & 0xFFFFFF, dyedPixel);
    // The plain icon keeps the image's colour; the dye changes it.
    auto distance = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (unsigned shift = 0; shift < 24; shift += 8)
            d += abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF));
        return d;
    };
    EXPECT_LE(distance(plainPixel, 0xA06030), 24) << std::hex << plainPixel;
    EXPECT_GT(distance(plainPixel, dyedPixel), 24) << std::hex << plainPixel << " " << dyedPixel;

    // The landed item and its marker, and the gadget, are where they stand.
    float sx, sy;
    ASSERT_TRUE(Project(MathVec3{-90, 0, -10}, &sx, &sy));
    EXPECT_NE(AV_CHAR_SCENE_CLEAR, At((int)sx, (int)sy)) << "landed item";
    ASSERT_TRUE(Project(MathVec3{100, 40, -30}, &sx, &sy));
    const uint32_t tinted = At((int)sx, (int)sy) & 0xFFFFFF;
    ASSERT_TRUE(Project(MathVec3{210, 120, -30}, &sx, &sy));
    const uint32_t untinted = At((int)sx, (int)sy) & 0xFFFFFF;
    EXPECT_NE(0u, untinted);
    EXPECT_GT(distance(tinted, untinted), 24) << std::hex << tinted << " " << untinted;
    EXPECT_NE(nullptr, ItemViewFind(21)->m_carrier);
}
