// The character doll on the real device, over fixture composites (the
// composite data writer's lists, a skeleton whose attachment points carry
// the focus keys 36543 and 39456, one triangle of body geometry): the eye
// 110 units from the target and 7 degrees above it, a drag turning the
// figure at once, the wheel zooming in a focus mode in clamped steps, the
// frozen equipment style, and the screenshot "doll.bmp" in focus mode 0.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framemouse.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlmtl.h"
#include "qv/char/chardata.h"
#include "qv/composite/compint.h"
#include "qv/composite/composite.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemcliint.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/gmdoll.h"
#include "support/screentest.h"
#include "support/testcompdata.h"
#include "support/testmdlwriter.h"

namespace {

enum : unsigned {
    DOLL_TEST_SKELETON = 0x7700,
    DOLL_TEST_PART = 0x7710,
    DOLL_TEST_FACE_KEY = 36543,
    DOLL_TEST_HAND_KEY = 39456,
};
const uint32_t DOLL_TEST_BODY = 0xFFD02020u;

// The doll's own procedure called as the frame system calls it, for the
// mouse-look messages that only relative mouse input produces.
int DollTestCall(unsigned frame, unsigned msgId, const void* record) {
    void* state = nullptr;
    FrameSendMessage(frame, 0x7F00, 0, (uintptr_t)&state);
    FrameMsgHdr hdr = {frame, msgId, &state, 0, 0, 0};
    return GmDollProc(&hdr, (uintptr_t)record, 0);
}

class QvUiGmDoll : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        TestCompositeDataWriter w;
        w.lists.resize(11 * 20);
        w.lists[1 * 20 + 1] = {1};          // skeletons of both types
        w.lists[1 * 20 + 2] = {1};
        const unsigned partTypes[] = {3, 4, 5, 6, 11, 10, 13, 12};
        for (unsigned i = 0; i < 8; ++i)
            w.lists[1 * 20 + partTypes[i]] = {(uint16_t)(2 + i)};
        w.Lists();
        w.Entry(0, {});
        w.Entry(1u << 22 | 1u << 18 | 0x1 | 0x20, {DOLL_TEST_SKELETON, DOLL_TEST_SKELETON});
        for (uint32_t type : partTypes)
            w.Entry(type << 22 | 1u << 18 | 0x1 | 0x20, {DOLL_TEST_PART, DOLL_TEST_PART});
        ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));

        TestMdlFile skel;
        skel.hasGeometry = false;
        skel.skeleton.flags |= 0x1;
        TestMdlAttachment face;
        face.key = DOLL_TEST_FACE_KEY;
        face.pos[2] = -70;                  // z grows downward: 70 units up
        TestMdlAttachment hand;
        hand.key = DOLL_TEST_HAND_KEY;
        hand.pos[0] = 10;
        hand.pos[2] = -40;
        skel.skeleton.attachments = {face, hand};
        Write(DOLL_TEST_SKELETON, 2, skel.Bytes());
        TestMdlFile body;
        body.hasSkeleton = false;
        body.textures = {TestMdlArchivePath(0x2001)};
        // An opaque material (sort code 2), as a body's is.
        TestMdlLayeredMtl mtl;
        mtl.sortCode = 2;
        mtl.layers.push_back(TestMdlLayer());
        body.geometry.layered = {mtl};
        body.geometry.geosets = {Body()};
        Write(DOLL_TEST_PART, 2, body.Bytes());
        WriteBmp(0x2001, [](unsigned, unsigned) { return DOLL_TEST_BODY; });
        // The background's two textures: stripes of two colours each.
        WriteBmp(122669, [](unsigned x, unsigned) { return x / 8 % 2 ? 0xFF204080u : 0xFF4080C0u; });
        WriteBmp(122670, [](unsigned, unsigned y) { return y / 8 % 2 ? 0xFF808080u : 0xFFC0C0C0u; });
    }
    // The figure's body: a standing panel 24 units wide from the feet to 72
    // units up (z grows downward), seen from both sides.
    static TestMdlGeoset Body() {
        TestMdlGeoset g;
        const float xs[4] = {-12, 12, 12, -12}, zs[4] = {0, 0, -72, -72};
        g.positions.resize(4);
        g.normals.resize(4);
        for (unsigned i = 0; i < 4; ++i) {
            g.positions[i].v[0] = xs[i];
            g.positions[i].v[2] = zs[i];
            g.normals[i].v[1] = 1;
        }
        g.texcoords.push_back({{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}});
        g.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        g.groupOfVertex = {0, 0, 0, 0};
        return g;
    }
    // A 32 x 32 texture file (BMP, 32 bits).
    static void WriteBmp(unsigned fileId, uint32_t (*texel)(unsigned, unsigned)) {
        const unsigned w = 32, h = 32, header = 14 + 40;
        std::vector<uint8_t> f(header + 4 * w * h, 0);
        auto put32 = [&](unsigned at, uint32_t v) {
            for (unsigned i = 0; i < 4; ++i)
                f[at + i] = (uint8_t)(v >> (8 * i));
        };
        f[0] = 'B';
        f[1] = 'M';
        put32(2, (uint32_t)f.size());
        put32(10, header);
        put32(14, 40);
        put32(18, w);
        put32(22, h);
        f[26] = 1;
        f[28] = 32;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                put32(header + 4 * ((h - 1 - y) * w + x), texel(x, y));
        Write(fileId, 0, f);
    }
    void TearDown() override {
        ScreenTest::TearDown();
        ItemCliReset();
        CompositeUpdate();
        CompositeParseData(nullptr, 0);
    }
    static void Write(unsigned fileId, unsigned stream, const std::vector<uint8_t>& bytes) {
        HFile file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, file);
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
    }
    static uint32_t Appearance() {
        return CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1) | CharDataAppearancePack(CHAR_SLOT_SEX, 0);
    }
    // One frame as a scene runs it: composites, the model clock, the frames.
    void Frame(unsigned ms = 16) {
        CompositeUpdate();
        ModelSystemUpdate((float)ms / 1000.0f);
        Step(ms);
    }
    // Frames until the figure is drawn whole: its texture files loaded
    // (the texture loader reads a file over several frames) and its
    // fade-in over.  False when that never happens within 240 frames.
    bool FigureShown(unsigned doll) {
        for (unsigned i = 0; i < 240; ++i) {
            const GmDollCamera c = Camera(doll);
            if (c.model && ModelMaterialsReady(c.model) &&
                (ModelResolve(c.model)->m_state2 & MODEL_STATE2_MTLS_READY) &&
                !(ModelResolve(c.model)->m_state2 & MODEL_STATE2_FADE_PENDING))
                return true;
            Frame();
        }
        return false;
    }
    unsigned Doll(unsigned styles = 0) {
        const unsigned doll = Create("doll", GmDollProc, {312, 184, 712, 584}, styles);
        FrameSendMessage(doll, GM_DOLL_MSG_SET_APPEARANCE, Appearance(), 0);
        return doll;
    }
    static GmDollCamera Camera(unsigned doll) {
        GmDollCamera c = {};
        EXPECT_TRUE(GmDollGetCamera(doll, &c));
        return c;
    }
};

}  // namespace

// Without a focus mode the eye stands 110 units from the target, 7 degrees
// above it, in the direction of the yaw (pi / 2 at the start).
TEST_F(QvUiGmDoll, EyeDistanceAndElevation) {
    const unsigned doll = Doll();
    ASSERT_TRUE(Camera(doll).hasModel);
    for (int i = 0; i < 4; ++i)
        Frame();
    const GmDollCamera c = Camera(doll);
    EXPECT_NEAR(0.0f, c.target[0], 1e-3f);
    EXPECT_NEAR(-34.0f, c.target[2], 1e-3f);
    const float dx = c.eye[0] - c.target[0], dy = c.eye[1] - c.target[1], dz = c.eye[2] - c.target[2];
    EXPECT_NEAR(110.0f, sqrtf(dx * dx + dy * dy + dz * dz), 0.01f);
    EXPECT_NEAR(7.0f, asinf(-dz / 110.0f) * 180.0f / 3.14159265f, 0.01f);
    EXPECT_NEAR(0.0f, dx, 1e-3f);                 // yaw pi / 2: along +y
    EXPECT_GT(dy, 0.0f);
}

// A drag of 100 units turns the figure by 0.2 rad at once: current and
// goal together; with bit 0x2 of the flag word nothing turns.
TEST_F(QvUiGmDoll, DragTurnsAtOnce) {
    const unsigned doll = Doll();
    Frame();
    const GmDollCamera before = Camera(doll);
    FrameMouseRecord drag = {};
    drag.x = 100;
    DollTestCall(doll, FRAME_MSG_MOUSE_DELTA, &drag);
    GmDollCamera after = Camera(doll);
    EXPECT_NEAR(before.yaw - 0.2f, after.yaw, 1e-5f);
    EXPECT_NEAR(before.yawGoal - 0.2f, after.yawGoal, 1e-5f);
    drag.modifiers = 0x2;
    DollTestCall(doll, FRAME_MSG_MOUSE_DELTA, &drag);
    EXPECT_NEAR(after.yaw, Camera(doll).yaw, 1e-6f);
}

// In focus mode 0 the wheel zooms from the whole figure (0) to the focus
// point (1) in steps of 0.002 a wheel unit, clamped at both ends; outside
// a focus mode the wheel does nothing.  The doll draws in the multi-pass
// style: the sphere alone, the depth cleared, then the figure.
TEST_F(QvUiGmDoll, WheelZoomsInAFocusModeClamped) {
    const unsigned doll = Doll(DOLL_STYLE_BACKGROUND | DOLL_STYLE_MULTIPASS);
    ASSERT_TRUE(FigureShown(doll));
    FrameMouseRecord wheel = {};
    wheel.button = 100;
    DollTestCall(doll, FRAME_MSG_WHEEL, &wheel);
    EXPECT_FLOAT_EQ(0.0f, Camera(doll).zoom);

    const GmDollMode mode = {1, 0, 0};
    FrameSendMessage(doll, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
    // Focusing the current mode with a snap goes all the way in.
    FrameSendMessage(doll, GM_DOLL_MSG_SET_FOCUS, 0, 1);
    EXPECT_FLOAT_EQ(1.0f, Camera(doll).zoom);
    wheel.button = (unsigned)-100;
    DollTestCall(doll, FRAME_MSG_WHEEL, &wheel);
    EXPECT_NEAR(0.8f, Camera(doll).zoom, 1e-5f);
    wheel.button = 50;
    DollTestCall(doll, FRAME_MSG_WHEEL, &wheel);
    EXPECT_NEAR(0.9f, Camera(doll).zoom, 1e-5f);
    wheel.button = 1000;
    DollTestCall(doll, FRAME_MSG_WHEEL, &wheel);
    GmDollCamera c = Camera(doll);
    EXPECT_FLOAT_EQ(1.0f, c.zoom);
    // At zoom 1 the target is the face point, 8.7 units above the
    // attachment (z grows downward; the figure scaled by its height), and
    // the field of view the row's.
    const float focusZ = c.target[2];
    EXPECT_LT(focusZ, -70.0f - 8.7f + 0.01f);
    EXPECT_NEAR(0.22f, c.fov, 1e-4f);
    wheel.button = (unsigned)-5000;
    DollTestCall(doll, FRAME_MSG_WHEEL, &wheel);
    c = Camera(doll);
    EXPECT_FLOAT_EQ(0.0f, c.zoom);
    EXPECT_NEAR(-40.12f, c.target[2], 1e-3f);
    EXPECT_NEAR(0.907571f, c.fov, 1e-5f);

    // Half way: target and field of view half way between the two.
    wheel.button = 250;
    DollTestCall(doll, FRAME_MSG_WHEEL, &wheel);
    c = Camera(doll);
    EXPECT_NEAR(0.5f, c.zoom, 1e-5f);
    EXPECT_NEAR((-40.12f + focusZ) / 2, c.target[2], 1e-3f);
    EXPECT_NEAR((0.907571f + 0.22f) / 2, c.fov, 1e-4f);
    // The screenshot, zoomed half way onto the face; the figure's models
    // are submitted.
    Frame();
    EXPECT_NE(0u, Camera(doll).drawnModels);
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "doll.bmp"));
    // The background sphere, seen with its own camera, fills the frame: a
    // corner of the doll differs from the dialog beside it.
    const uint32_t inside = PixelAt(screen, 316, 580), beside = PixelAt(screen, 300, 580);
    EXPECT_NE(beside & 0xFFFFFF, inside & 0xFFFFFF) << std::hex << inside;
    // The figure stands at the doll's centre: its red body, lit, in front
    // of the blue and grey stripes of the sphere.
    const uint32_t figure = PixelAt(screen, 512, 384);
    const unsigned red = figure >> 16 & 0xFF, green = figure >> 8 & 0xFF, blue = figure & 0xFF;
    EXPECT_GT(red, 2 * green) << std::hex << figure;
    EXPECT_GT(red, 2 * blue) << std::hex << figure;
}

// With style 0x20000 the equipment is frozen: a slot set by a window
// changes nothing; without it the slot is kept (an unknown item as 0 once
// the equipment is applied again).
TEST_F(QvUiGmDoll, FrozenEquipmentIgnoresSlots) {
    const unsigned frozen = Doll(DOLL_STYLE_EQUIP_FROZEN);
    const unsigned open = Doll();
    const GmDollSlot slot = {1234, 4, 0};
    FrameSendMessage(frozen, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&slot, 0);
    FrameSendMessage(open, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&slot, 0);
    EXPECT_EQ(0u, Camera(frozen).equipItems[4]);
    EXPECT_EQ(1234u, Camera(open).equipItems[4]);
    // A slot past the nine is refused, logged.
    const GmDollSlot bad = {1, 9, 0};
    TestLogLines log;
    EXPECT_EQ(0, FrameSendMessage(open, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&bad, 0));
    EXPECT_TRUE(log.Saw(L"equipment slot 9 ignored"));
}

// The doll's own composite: style 0x10000 picks kind 7 over kind 6, style
// 0x2000 is the switch passed on with it; a doll that no window has given
// an appearance yet shows the profession-1 default.
TEST_F(QvUiGmDoll, StylesPickTheCompositeAndNoAppearanceIsProfessionOne) {
    const struct {
        unsigned styles;
        uint32_t createFlags, resolution;
    } cases[] = {
        {0, COMPOSITE_CREATE_MODEL_FLAG_10 | COMPOSITE_CREATE_READY_LINKS, 0},
        {DOLL_STYLE_COMPOSITE_SWITCH, COMPOSITE_CREATE_MODEL_FLAG_10 | COMPOSITE_CREATE_READY_LINKS, 1},
        {DOLL_STYLE_KIND_7, COMPOSITE_CREATE_SKELETON_2 | COMPOSITE_CREATE_MODEL_FLAG_10 | COMPOSITE_CREATE_READY_LINKS,
         0},
        {DOLL_STYLE_KIND_7 | DOLL_STYLE_COMPOSITE_SWITCH,
         COMPOSITE_CREATE_SKELETON_2 | COMPOSITE_CREATE_MODEL_FLAG_10 | COMPOSITE_CREATE_READY_LINKS, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.styles);
        const CICompositePlayer* c = CompositeResolvePlayer(Camera(Doll(k.styles)).composite, false);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(k.createFlags, c->m_createFlags);
        EXPECT_EQ(k.resolution, c->m_resolution);
    }
    // No appearance yet: a part mask makes the doll build its composite.
    const unsigned doll = Create("bare", GmDollProc, {0, 0, 200, 200}, 0);
    FrameSendMessage(doll, GM_DOLL_MSG_SET_PART_MASK, 0x4, 0);
    const CICompositePlayer* c = CompositeResolvePlayer(Camera(doll).composite, false);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1), c->m_appearance);
    Frame();
}

// A composite a window gives keeps only the weapon slots of the doll's
// equipment: every other slot is emptied on it, whatever it wore before;
// the doll keeps its own equipment for its own composite, which comes back
// when the window takes its composite away.
TEST_F(QvUiGmDoll, GivenCompositeKeepsOnlyWeaponSlots) {
    for (uint32_t id = 13; id < 13 + DOLL_EQUIP_SLOTS; ++id) {
        bool existed = false;
        ItemClient::ItemDefine(ItemCliGetContext(), id, 0x4000 + id, 0, 0, 0, 0, 0, 0, 1, &existed);
    }
    const unsigned doll = Doll();
    for (unsigned slot = 0; slot < DOLL_EQUIP_SLOTS; ++slot) {
        const GmDollSlot s = {13 + slot, slot, 0};
        FrameSendMessage(doll, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&s, 0);
    }
    Frame();
    HModel model = nullptr;
    const float origin[3] = {0, 0, 0};
    HComposite given = CompositePlayerCreate(UI_CHAR_MODEL_COMPOSITE_FLAGS, 0, Appearance(), origin, &model, nullptr);
    ASSERT_NE(nullptr, given);
    for (unsigned slot = 0; slot < DOLL_EQUIP_SLOTS; ++slot)
        CompositeSetSlotItem(given, slot, 13 + (slot + 1) % DOLL_EQUIP_SLOTS, 0);
    FrameSendMessage(doll, GM_DOLL_MSG_SET_COMPOSITE, (uintptr_t)given, 0);
    for (unsigned slot = 0; slot < DOLL_EQUIP_SLOTS; ++slot)
        EXPECT_EQ(GmItemEquipMaskHasWeapon(1u << slot) ? 13 + slot : 0u, CompositeGetSlotItem(given, slot)) << slot;
    GmDollCamera c = Camera(doll);
    for (unsigned slot = 0; slot < DOLL_EQUIP_SLOTS; ++slot)
        EXPECT_EQ(13 + slot, c.equipItems[slot]) << slot;
    FrameSendMessage(doll, GM_DOLL_MSG_SET_COMPOSITE, 0, 0);
    EXPECT_TRUE(Camera(doll).hasModel);
    Frame();
    if (model)
        HandleClose(model);
    HandleClose(given);
}

// In the single-pass style the sphere fades in over the frame as a blending
// material; the figure still stands in front of it.
TEST_F(QvUiGmDoll, SinglePassSphereStaysBehindTheFigure) {
    const unsigned doll = Doll(DOLL_STYLE_BACKGROUND);
    ASSERT_TRUE(FigureShown(doll));
    Frame();
    const uint32_t figure = PixelAt(Screen(), 512, 384);
    const unsigned red = figure >> 16 & 0xFF, green = figure >> 8 & 0xFF, blue = figure & 0xFF;
    EXPECT_GT(red, 2 * green) << std::hex << figure;
    EXPECT_GT(red, 2 * blue) << std::hex << figure;
}
