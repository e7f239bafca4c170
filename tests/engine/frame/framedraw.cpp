#include "tests/engine/frame/framedraw.h"

#include <algorithm>

#include "engine/frame/framecontent.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "base/rtl/handle.h"

namespace {

// The colours of the default element procedure's layers.
const uint32_t s_layerArgb[] = {
    0xFF000000u, 0xFF202020u, 0xFF808080u, 0xFFFFFFFFu, 0xFF808080u,
    0xFF808080u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x20000000u, 0x20000000u,
};

// Darkener: black at a fifth of full alpha once faded in.
const unsigned DARKENER_ALPHA = 51;

// A white quad drawn with the blending layer op (7), as a skin with alpha
// would be: unlike the element colours, which are opaque and drawn without
// blending, it shows the frame's opacity.
void AddBlendedQuad(unsigned frameId, FrameRectF rect, unsigned layer) {
    const uint32_t white = 0xFFFFFFFFu;
    HGrTexture texture = GrTextureCreateSolid(&white);
    // Layer flags as the darkener's: the texture modulated by the model's
    // colour, whose alpha the opacity sets.
    const unsigned op = 7;
    uint32_t flags = 0x12;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0);
    HandleClose(texture);
    FrameSnapRectToPixel(&rect);
    const float texPos[2] = {0.0f, 0.0f}, texEnd[2] = {1.0f, 1.0f};
    HGrModel model = FrameModelQuad(&rect, texPos, texEnd, material);
    HandleClose(material);
    if (!model)
        return;
    GrTransformLoadIdentity(2);
    GrModelStoreWorldTransform(model, 0);
    FrameSetContentModels(frameId, 1, &model, layer);
    HandleClose(model);
}

// A scene frame draws one element into its layer when asked for it.
int PanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
        *hdr->param = *reinterpret_cast<void**>(param1);
    const FrameDrawPanel* panel = hdr->frameId ? static_cast<const FrameDrawPanel*>(*hdr->param) : nullptr;
    if (panel && hdr->msgId == FRAME_MSG_CONTENT) {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        if ((rec->layerMask & 1u << panel->layer) && panel->blended) {
            AddBlendedQuad(hdr->frameId, rec->clientRect, (unsigned)panel->layer);
        } else if (rec->layerMask & 1u << panel->layer) {
            FrameElementRecord element = {0, 0, rec->clientRect, (unsigned)panel->layer, nullptr};
            FrameMsgHdr h = *hdr;
            h.msgId = FRAME_MSG_DRAW_ELEMENT;
            FrameElementProc(&h, (uintptr_t)&element, 0);
        }
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

void Quad(RefTarget* target, FrameDrawRect r, FrameDrawRect clip, uint32_t argb) {
    r = {std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1), std::min(r.y1, clip.y1)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return;
    auto vertex = [&](int x, int y) {
        RefVertex v = {};
        v.clip = {2.0 * x / target->width - 1.0, 1.0 - 2.0 * y / target->height, 0.5, 1.0};
        return v;
    };
    RefVertex a = vertex(r.x0, r.y0), b = vertex(r.x1, r.y0), c = vertex(r.x1, r.y1), d = vertex(r.x0, r.y1);
    RefState state;
    state.depthTest = false;
    state.depthWrite = false;
    state.blend = true;
    state.src = REF_BLEND_SRCALPHA;
    state.dest = REF_BLEND_INVSRCALPHA;
    RefColor colour = RefFromArgb(argb);
    target->Draw({a, b, c, a, c, d}, state, [colour](const double*) { return colour; });
}

}  // namespace

uint32_t FrameDrawLayerRgb(unsigned layer) {
    return s_layerArgb[layer] & 0xFFFFFF;
}

FrameDrawScene FrameDrawDescribe() {
    const unsigned CLIP = FRAME_STYLE_CLIP, POPUP = FRAME_STYLE_POPUP | FRAME_STYLE_MODAL;
    FrameDrawScene scene;
    scene.panels = {
        {-1, CLIP, {40, 40, 360, 300}, 3, 1.0f, false, 0},      // 0: white panel that clips
        {0, 0, {80, 80, 220, 200}, 1, 1.0f, false, 0},          // 1: dark grey inside it
        {1, 0, {100, 100, 180, 160}, 4, 1.0f, false, 0},        // 2: grey inside that (client layer)
        {0, 0, {10, 220, 120, 340}, -1, 1.0f, false, 0},        // 3: black, clipped by panel 0
        {-1, 0, {400, 40, 600, 200}, 1, 1.0f, false, 0},        // 4: dark grey
        {4, 0, {440, 80, 560, 160}, 6, 0.5f, true, 0},          // 5: white at half opacity over it
        // 6: modal popup over the darkener; modal popups sit in the middle
        // of the screen whatever their position
        {-1, POPUP, {190, 165, 450, 315}, 3, 1.0f, false, 0},
        {-1, FRAME_STYLE_OVERLAY, {400, 280, 620, 400}, 2, 1.0f, false, 0},   // 7: overlay above it all
    };
    return scene;
}

void FrameDrawBuildScene(FrameDrawScene* scene) {
    const FrameDrawRect screen = {0, 0, FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT};
    for (FrameDrawPanel& panel : scene->panels) {
        unsigned parent = panel.parent < 0 ? 0 : scene->panels[panel.parent].id;
        FrameDrawRect p = panel.parent < 0 ? screen : scene->panels[panel.parent].rect;
        panel.id = panel.layer < 0 ? FrameCreate(parent, panel.styles, 0, FrameElementProc, nullptr, nullptr)
                                   : FrameCreate(parent, panel.styles, 0, PanelProc, &panel, nullptr);
        const FrameDrawRect& r = panel.rect;
        FramePointF at = {(r.x0 - p.x0) * FRAME_DRAW_UNIT, (p.y1 - r.y1) * FRAME_DRAW_UNIT};
        FrameSizeF size = {(r.x1 - r.x0) * FRAME_DRAW_UNIT, (r.y1 - r.y0) * FRAME_DRAW_UNIT};
        FrameSetPlacement(panel.id, &at, &size);
        if (panel.opacity != 1.0f)
            FrameSetOpacity(panel.id, panel.opacity);
    }
}

RefTarget FrameDrawReference(const FrameDrawScene& scene) {
    RefTarget target(FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT, FRAME_DRAW_CLEAR);
    const FrameDrawRect screen = {0, 0, FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT};
    // Depth by depth down the tree (siblings here never overlap), then the
    // popup over its darkener, then the overlay.
    std::vector<int> depth(scene.panels.size(), 0);
    for (size_t i = 0; i < scene.panels.size(); ++i)
        depth[i] = scene.panels[i].parent < 0 ? 1 : depth[scene.panels[i].parent] + 1;
    auto draw = [&](size_t i) {
        const FrameDrawPanel& panel = scene.panels[i];
        FrameDrawRect clip = screen;
        for (int a = panel.parent; a >= 0; a = scene.panels[a].parent)
            if (scene.panels[a].styles & FRAME_STYLE_CLIP) {
                const FrameDrawRect& c = scene.panels[a].rect;
                clip = {std::max(clip.x0, c.x0), std::max(clip.y0, c.y0), std::min(clip.x1, c.x1),
                        std::min(clip.y1, c.y1)};
            }
        uint32_t argb = panel.blended ? 0xFFFFFFFFu : s_layerArgb[panel.layer < 0 ? 0 : panel.layer];
        if (panel.blended) {
            unsigned alpha = (unsigned)(255.0f * panel.opacity + 0.5f);
            argb = (argb & 0xFFFFFF) | alpha << 24;
        }
        Quad(&target, panel.rect, clip, argb);
    };
    for (int d = 1; d <= 3; ++d)
        for (size_t i = 0; i < scene.panels.size(); ++i)
            if (depth[i] == d && !(scene.panels[i].styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
                draw(i);
    for (size_t i = 0; i < scene.panels.size(); ++i)
        if (scene.panels[i].styles & FRAME_STYLE_POPUP) {
            Quad(&target, screen, screen, DARKENER_ALPHA << 24);
            draw(i);
        }
    for (size_t i = 0; i < scene.panels.size(); ++i)
        if (scene.panels[i].styles & FRAME_STYLE_OVERLAY)
            draw(i);
    return target;
}
