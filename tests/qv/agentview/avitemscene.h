// The scene of the item and gadget view tests: the character-view scene
// (flat map, the agent-view layer, the real device) with the test game
// server's messages that announce item and gadget agents, and the art of
// both views in the default archive:
// - an item model (a small box in ITEM_SCENE_ITEM colour) playing the item
//   sequence, the marker 23098 (a flat white plate) and the drop carrier
//   84584 (one sequence of ITEM_SCENE_CARRIER_SECONDS, the item's point
//   0x8EBF raised 60 units);
// - gadget models (a box in ITEM_SCENE_GADGET colour on blit texture 2):
//   "full" with the action, idle and launch sequences, their execute events
//   (key 1) and the projectile point 0x884E; "plain" with the idle
//   sequence only and no blit texture.
// Suites using it start with "QvAvScreen" (the entry that takes turns with
// the pointer).
#pragma once
#include "engine/frame/frame.h"
#include "engine/gr/grbuild.h"
#include "qv/agentview/avgadget.h"
#include "qv/agentview/avitem.h"
#include "qv/agentview/avprojectile.h"
#include "qv/agentview/avtrigger.h"
#include "qv/gadget/cli/gadgetcli.h"
#include "qv/gadget/cli/gadgetclimsg.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemcliint.h"
#include "qv/item/cli/itemclimsg.h"
#include "tests/qv/agentview/avcharscene.h"
#include "tests/support/testgamesrv.h"

enum : unsigned {
    ITEM_SCENE_ITEM_MODEL = 0x7D00,
    ITEM_SCENE_ITEM_TEXTURE = 0x7D01,
    ITEM_SCENE_GADGET_MODEL = 0x7D10,
    ITEM_SCENE_PLAIN_GADGET_MODEL = 0x7D11,
    ITEM_SCENE_GADGET_TEXTURE = 0x7D12,
    ITEM_SCENE_MARKER_TEXTURE = 0x7D13,
    ITEM_SCENE_GADGET_DEF = 3,
    ITEM_SCENE_PLAIN_GADGET_DEF = 4,
};

static const uint32_t ITEM_SCENE_ITEM = 0xFF30C040u;
static const uint32_t ITEM_SCENE_GADGET = 0xFFC09060u;
static const uint32_t ITEM_SCENE_MARKER = 0xFFFFFFFFu;
static const float ITEM_SCENE_CARRIER_SECONDS = 0.5f;
static const float ITEM_SCENE_ACTION_EVENT = 0.2f;
static const float ITEM_SCENE_LAUNCH_EVENT = 0.3f;

inline unsigned& ItemSceneSeen() {
    static unsigned seen;
    return seen;
}

inline int ItemSceneHook(const void*, void*) {
    ++ItemSceneSeen();
    return 1;
}

inline uint32_t ItemSceneWord(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

class AvItemScene : public AvCharScene {
protected:
    void SetUp() override {
        AvCharScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(TestWriteArt(ITEM_SCENE_ITEM_TEXTURE, 8, 8, [](unsigned, unsigned) { return ITEM_SCENE_ITEM; }));
        ASSERT_TRUE(TestWriteArt(ITEM_SCENE_GADGET_TEXTURE, 8, 8, [](unsigned, unsigned) { return ITEM_SCENE_GADGET; }));
        ASSERT_TRUE(TestWriteArt(ITEM_SCENE_MARKER_TEXTURE, 8, 8, [](unsigned, unsigned) { return ITEM_SCENE_MARKER; }));
        ASSERT_TRUE(TestMdlPutArchive(ITEM_SCENE_ITEM_MODEL, 2, ItemModel().Bytes()));
        ASSERT_TRUE(TestMdlPutArchive(ITEM_VIEW_FILE_MARKER, 2, MarkerModel().Bytes()));
        ASSERT_TRUE(TestMdlPutArchive(ITEM_VIEW_FILE_CARRIER, 2, CarrierModel().Bytes()));
        ASSERT_TRUE(TestMdlPutArchive(ITEM_SCENE_GADGET_MODEL, 2, GadgetModel(true).Bytes()));
        ASSERT_TRUE(TestMdlPutArchive(ITEM_SCENE_PLAIN_GADGET_MODEL, 2, GadgetModel(false).Bytes()));
        m_running = false;              // the tests step the layer themselves until they draw
        ItemCliSetRecvHook(ItemSceneHook);
        GadgetCliSetRecvHook(ItemSceneHook);
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        DefineGadget(ITEM_SCENE_GADGET_DEF, ITEM_SCENE_GADGET_MODEL, 0x2, 100, L"Chest");
        DefineGadget(ITEM_SCENE_PLAIN_GADGET_DEF, ITEM_SCENE_PLAIN_GADGET_MODEL, 0x4, 150, L"Shrine");
    }
    void TearDown() override {
        if (!m_quads.empty()) {
            m_running = false;
            Step(m_stepMs);             // a frame without them: nothing of theirs stays queued
            for (HGrModel m : m_quads)
                HandleClose(m);
            m_quads.clear();
        }
        delete m_session;
        m_session = nullptr;
        ItemCliSetRecvHook(nullptr);
        GadgetCliSetRecvHook(nullptr);
        AvCharScene::TearDown();
    }

    static TestMdlFile Box(unsigned texture, float half, float height) {
        TestMdlFile f;
        f.textures = {TestMdlArchivePath(texture)};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        f.geometry.layered = {mtl};
        f.geometry.geosets = {AvCharSceneBox(half, height)};
        f.skeleton.cylinders = {{0, half, height, 0}, {1, half, height, 0}, {2, half, height, 0}};
        return f;
    }
    static TestMdlFile ItemModel() {
        TestMdlFile f = Box(ITEM_SCENE_ITEM_TEXTURE, 10, 20);
        TestMdlSequence s;
        s.id = ITEM_VIEW_SEQUENCE;
        f.skeleton.sequences = {s};
        return f;
    }
    static TestMdlFile MarkerModel() {
        TestMdlFile f = Box(ITEM_SCENE_MARKER_TEXTURE, 18, 1);
        return f;
    }
    static TestMdlFile CarrierModel() {
        TestMdlFile f = Box(ITEM_SCENE_MARKER_TEXTURE, 2, 2);
        TestMdlSequence s;
        s.id = 0;
        s.end = (int32_t)(ITEM_SCENE_CARRIER_SECONDS * 100000);
        f.skeleton.sequences = {s};
        TestMdlAttachment a;
        a.key = ITEM_VIEW_KEY_CARRIER;
        a.pos[2] = -60;
        f.skeleton.attachments = {a};
        return f;
    }
    // The gadget: with full, the three sequences (ids ascending) with an
    // execute event each for the action and the launch, the projectile
    // point and blit texture 2; else the idle only, no blit texture.
    static TestMdlFile GadgetModel(bool full) {
        TestMdlFile f = Box(ITEM_SCENE_GADGET_TEXTURE, 25, 60);
        TestMdlSequence action, idle, launch;
        action.id = GADGET_VIEW_SEQ_ACTION;
        action.end = 100000;
        idle.id = GADGET_VIEW_SEQ_IDLE;
        idle.end = 100000;
        launch.id = GADGET_VIEW_SEQ_LAUNCH;
        launch.end = 100000;
        if (!full) {
            f.skeleton.sequences = {idle};
            return f;
        }
        action.firstEvent = 0;
        action.endEvent = 1;
        launch.firstEvent = 1;
        launch.endEvent = 2;
        f.skeleton.sequences = {action, idle, launch};
        f.skeleton.eventTimes = {(uint32_t)(ITEM_SCENE_ACTION_EVENT * 100000),
                                 (uint32_t)(ITEM_SCENE_LAUNCH_EVENT * 100000)};
        f.skeleton.eventKinds = {1, 1};
        TestMdlAttachment point;
        point.key = GADGET_VIEW_KEY_PROJECTILE;
        point.pos[2] = -50;
        f.skeleton.attachments = {point};
        f.geometry.slotCodes = 1;
        f.geometry.layered[0].layers[0].slot = 2;
        return f;
    }

    // ---- the server's messages ----
    void Deliver(const TestRecord& record) {
        const unsigned seen = ItemSceneSeen();
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return ItemSceneSeen() > seen; }));
    }
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Deliver(record);
    }
    void DefineGadget(uint32_t n, uint32_t modelFile, uint32_t flags, uint32_t scale, const wchar_t* name) {
        TestRecord r(266);
        r.U32(n).U32(modelFile).U32(flags).U32(scale).Text(32, name);
        Deliver(r);
    }
    // An agent entering (0x21) at (x, y), then an item message behind it.
    void Enter(uint32_t agentId, uint32_t classValue, uint32_t agentDef, float x, float y) {
        const uint32_t one = ItemSceneWord(1.0f), zero = 0;
        m_server.SendWords({0x21, agentId, classValue, agentDef, 0, ItemSceneWord(x), ItemSceneWord(y), 0, one, zero,
                            1, ItemSceneWord(100.0f), one, ItemSceneWord(20.0f), 0, zero, 0, 0, 0, 0, zero, zero,
                            zero, zero, 0, 0, zero, zero, 0});
        Words({313, 0});
    }
    void Leave(uint32_t agentId) {
        m_server.SendWords({0x22, agentId});
        Words({313, 0});
    }
    void EnterItem(uint32_t agentId, uint32_t itemId, float x, float y) { Enter(agentId, itemId, ITEM_AGENT_DEF, x, y); }
    void EnterGadget(uint32_t agentId, uint32_t def, float x, float y) { Enter(agentId, def, GADGET_AGENT_DEF, x, y); }
    // An item definition of the item client (flags, dye colour, type) with
    // its detail.
    static void DefineItem(uint32_t id, unsigned type, uint32_t flags = 0, unsigned colour = 57400,
                           uint32_t fileId = ITEM_SCENE_ITEM_MODEL, bool detail = true) {
        bool existed = false;
        ItemClient::CItem* item =
            ItemClient::ItemDefine(ItemCliGetContext(), id, fileId, type, 0, colour, 0, 0, flags, 1, &existed);
        if (item && detail)
            ItemClient::ItemSetDetail(ItemCliGetContext(), item, 0, 1, L"", 0, nullptr);
    }

    // Steps the layer (its agent update and the trigger clock).
    static void Run(float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += step)
            AgentViewUpdate(step);
    }

    // A textured square in screen pixels (origin top left), drawn over the
    // frame's models (placed once: a queued model keeps its transforms).
    void AddQuad(HGrTexture texture, float x, float y, float side) {
        const unsigned texOp = 7;
        const uint32_t texFlags = 410;
        HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &texFlags, nullptr, nullptr, 0x3E0, 0);
        const GrRect rect = {x, (float)m_height - y - side, x + side, (float)m_height - y};
        HGrModel quad = GrBuildRectModel(&rect, 2, 1, material);
        HandleClose(material);
        if (!quad)
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformPush(GR_TRANSFORM_WORLD);
        ScreenTransforms();
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelBindTransform(quad);
        GrModel* ptr = IGrModelResolve(quad);
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(quad, w);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        m_quads.push_back(quad);
    }
    // Screen pixels, y upward.
    void ScreenTransforms() {
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        const GrRect view = {0, 0, (float)m_width, (float)m_height};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &view, 100.0f);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    }
    void DrawScene() override {
        AvCharScene::DrawScene();
        if (!m_running || m_quads.empty())
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        ScreenTransforms();
        GrDeviceRenderModels(m_device, (unsigned)m_quads.size(), m_quads.data(), 0);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    std::vector<HGrModel> m_quads;
};
