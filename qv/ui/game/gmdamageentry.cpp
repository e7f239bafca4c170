// Damage monitor entry (gmdamageentry.h).  Setting the content restores
// full opacity, restarts the age, draws the skill's icon into the entry's
// own one-slot icon list and shows it through a new effect floater (child
// 0) on the damage-monitor tracks, with the skill's name (child 1) and the
// use count (child 2).  The render message ages the entry; past 4.75 s,
// unless the pointer rests on the icon or the controlled character carries
// stat flag 0x10, it fades out over 0.25 s, and once nearly transparent
// its skill reads 0: the monitor may reuse it.
//
// Skill ids arrive from the server through the monitor: an id without a
// skill record shows the empty icon and no name (logged by the lookup).
#include "qv/ui/game/gmdamageentry.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmodel.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/game/gmeffectfloater.h"
#include "qv/ui/uiicon.h"

namespace {

// Keeps the state of one monitor line in a DmgEntry hung on the frame's parameter slot, from the
// create message to the destroy message. Creation and GM_DAMAGE_ENTRY_MSG_SET share one path,
// DmgEntrySetContent, which rebuilds the icon child, rewrites the texts and asks for a new layout.
// The layout mirrors the line when it stands near the right side of the screen, so that the icon
// is on the outer side. Render messages advance the age, and the age alone starts the fade; the
// use count lives apart from it and changes through the reset and repeat messages.
enum : unsigned {
    DMG_ENTRY_NAME_STYLES = 0x100,
    DMG_ENTRY_COUNT_STYLES = 0x8101,
    DMG_ENTRY_TEXT_STYLE = 7,
    DMG_ENTRY_TEXT_SIZE = 16,
    DMG_ENTRY_FADE_RESTORE = 4,
    DMG_ENTRY_STAT_HOLD = 0x10,     // the controlled character's stat flag that holds the entries
    DMG_ENTRY_TIP_FLOATER_MOUSE = 16,
    DMG_ENTRY_TIP_LEFT = 10,
    DMG_ENTRY_TIP_RIGHT = 12,
    DMG_ENTRY_ICON_FLAGS_RIGHT = 24,
    DMG_ENTRY_ICON_FLAGS_LEFT = 20,
    DMG_ENTRY_COUNT_FLAGS_RIGHT = 138,
    DMG_ENTRY_COUNT_FLAGS_LEFT = 134,
    DMG_ENTRY_NAME_FLAGS_RIGHT = 10,
    DMG_ENTRY_NAME_FLAGS_LEFT = 6,
};
const float DMG_ENTRY_ICON = 32.0f;
const float DMG_ENTRY_FREE_OPACITY = 0.05f;
const float DMG_ENTRY_NAME_MIN = 100.0f;
const float DMG_ENTRY_COUNT_WIDTH = 25.0f;

// The entry owns icons and closes the handle on destroy; slot is the place in that list which
// holds the picture. elapsed is in seconds. A skillId of 0 marks the entry as free, even while
// agent and count still hold their last values.
struct DmgEntry {
    unsigned frameId;
    HFrameImageList icons;
    unsigned slot;
    unsigned count;
    float elapsed;
    uint32_t agent;
    uint32_t skillId;
};

// Null before creation and after destruction, so callers test the result before they use it.
DmgEntry* DmgEntryGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<DmgEntry*>(*hdr->param) : nullptr;
}

void DmgEntryShowCount(DmgEntry* e) {
    CtlTextSetCodedText(FrameGetChild(e->frameId, GM_DAMAGE_ENTRY_CHILD_COUNT),
                        TextEncodeIdArgs(GM_DAMAGE_ENTRY_TEXT_COUNT, TEXT_PARAM_NUM1, e->count, 0));
}

// FrameGetRect gives the clip rectangle the entry inherits (the screen for
// an unclipped one): the entry's own width comes from its viewport.
bool DmgEntryOnRight(unsigned frameId) {
    // The right edge decides, not the left or the centre. With a root 1600 wide the limit is 1200:
    // an entry whose right edge maps to 1300 is on the right, one that ends at exactly 1200 is
    // not.
    FrameSizeF size = {0, 0};
    FrameGetViewport(frameId, nullptr, &size, nullptr, nullptr);
    FramePointF right = {size.w, 0.0f}, mapped = {0, 0};
    FrameMapPoint(&mapped, frameId, &right, 0);
    return mapped.x > FrameGetRootSize().w * 0.75f;
}

void DmgEntrySetContent(DmgEntry* e, const GmDamageEntryContent* content) {
    FrameFadeOpacity(e->frameId, 1.0f, 1.0f, GM_DAMAGE_ENTRY_FADE_SECONDS, DMG_ENTRY_FADE_RESTORE);
    e->elapsed = 0.0f;
    e->agent = content->agent;
    e->skillId = content->skillId;
    // A null record is an accepted case and is handled three times below: image id 0 for the icon,
    // no skill tip, and an empty name.
    const ConstSkill* skill = GmSkillGetRecord(content->skillId, "GmDamageEntryProc");

    HGrModel model = nullptr;
    if (e->icons) {
        // The picture goes into the entry's own slot first, and the material is then fetched from
        // that slot to build a unit quad. The material handle is closed here once the quad exists,
        // and the model handle once the floater has been created.
        UiIconSetSkillImage(e->icons, e->slot, skill ? content->skillId : 0, 0);
        FramePointF texDims = {1, 1}, texPos = {0, 0};
        if (HGrMaterial material = FrameImageListGetImage(e->icons, e->slot, &texDims, &texPos)) {
            const FrameRectF unit = {0, 0, 1, 1};
            model = SkillImageBuildQuad(&unit, material, &texPos, &texDims);
            HandleClose(material);
        }
    }
    // The old floater has to go before the new one is made, because both use the same child id. If
    // no model could be built the entry stays without an icon child, which the render and layout
    // code allow for.
    if (const unsigned old = FrameGetChild(e->frameId, GM_DAMAGE_ENTRY_CHILD_ICON))
        FrameDestroy(old);
    if (model) {
        GmEffectFloaterCreate create = {};
        create.model = model;
        create.x0 = 0, create.y0 = 0, create.x1 = 1, create.y1 = 1;
        GmEffectFloaterDamageTracks(&create);
        const unsigned floater = FrameCreate(e->frameId, GM_EFFECT_FLOATER_DAMAGE_STYLES,
                                             GM_DAMAGE_ENTRY_CHILD_ICON, GmEffectFloaterProc, &create, nullptr);
        HandleClose(model);
        if (floater && skill) {
            const TipSkillMsgCreate tip = {content->skillId, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
            FrameSetTip(floater, 0, GmTipSkillProc, &tip, sizeof(tip));
            const bool right = DmgEntryOnRight(e->frameId);
            // The two anchors swap sides with the entry: 10 then 12 on the left, 12 then 10 on the
            // right.
            FrameSetTipPlacement(floater, right ? DMG_ENTRY_TIP_RIGHT : DMG_ENTRY_TIP_LEFT,
                                 right ? DMG_ENTRY_TIP_LEFT : DMG_ENTRY_TIP_RIGHT, 0, 0);
        }
        // The entry frame and its two texts have their mouse flags cleared; the floater alone gets
        // one, and DmgEntryRender compares the mouse frame with it to hold the fade.
        if (floater)
            FrameSetMouseFlags(floater, DMG_ENTRY_TIP_FLOATER_MOUSE, 0xFFFFFFFFu);
    }
    const unsigned name = FrameGetChild(e->frameId, GM_DAMAGE_ENTRY_CHILD_NAME);
    if (skill)
        CtlTextSetCodedText(name, TextEncodeId(skill->nameTextId));
    else
        CtlTextSetText(name, L"");
    DmgEntryShowCount(e);
    // The new floater has no margins until DmgEntryLayout has run, so a content change needs a
    // layout even when the entry's size stays the same.
    FrameRelayout(e->frameId);
}

// Returns 0 when the text frame can't be made. Later code finds the texts by child id, so the
// result need not be kept.
unsigned DmgEntryText(unsigned frameId, unsigned child, unsigned styles) {
    const unsigned id = FrameCreate(frameId, styles, child, CtlTextProc, nullptr, nullptr);
    if (!id)
        return 0;
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    FrameSendMessage(id, CTLTEXT_MSG_SET_COLOR, GM_DAMAGE_ENTRY_COLOR, 0);
    FrameSetTextStyle(id, DMG_ENTRY_TEXT_STYLE);
    FrameSendMessage(id, CTLTEXT_MSG_SET_STYLE, DMG_ENTRY_TEXT_SIZE, 0);
    return id;
}

void DmgEntryCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // A second create message must not replace the existing state, which would leak it together
    // with its icon list.
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // On creation param1 is the address of a pointer to the content, one level deeper than in
    // GM_DAMAGE_ENTRY_MSG_SET, where it points to the content itself.
    const GmDamageEntryContent* content =
        param1 ? *reinterpret_cast<const GmDamageEntryContent* const*>(param1) : nullptr;
    DmgEntry* e = new DmgEntry{hdr->frameId, UiIconFrameCreate(nullptr, 0), 0, 1, 0.0f, 0, 0};
    *hdr->param = e;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    DmgEntryText(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_NAME, DMG_ENTRY_NAME_STYLES);
    DmgEntryText(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_COUNT, DMG_ENTRY_COUNT_STYLES);
    // A single use shows no number; the first repeat makes the count 2 and reveals it.
    FrameShow(FrameGetChild(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_COUNT), 0);
    const GmDamageEntryContent none = {0, 0};
    // Without a create record the entry is filled with skill 0, so it goes through the normal path
    // and reads as free from the start.
    DmgEntrySetContent(e, content ? content : &none);
    FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
}

void DmgEntryRender(const FrameMsgHdr* hdr, float dt) {
    DmgEntry* e = DmgEntryGet(hdr);
    if (!e)
        return;
    e->elapsed += dt;
    const unsigned icon = FrameGetChild(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_ICON);
    bool held = false;
    // An observer's entries are not held by the stat flag. Without a controlled agent the zeroed
    // record gives the same result.
    if (!MissionCliIsObserver()) {
        AvStatRecord stat = {};
        if (const uint32_t agent = CharCliGetControlledAgent())
            AgentViewGetStat(agent, &stat);
        held = (stat.flags & DMG_ENTRY_STAT_HOLD) != 0;
    }
    // The test for a missing icon comes first because a mouse frame of 0 would otherwise equal an
    // icon of 0 and hold the entry. The age keeps growing during a hold: if the pointer leaves
    // after 9 s, the fade starts with the next render.
    if ((!icon || FrameGetMouseFrame() != icon) && !held && e->elapsed > GM_DAMAGE_ENTRY_FADE_DELAY) {
        FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, GM_DAMAGE_ENTRY_FADE_SECONDS, 0);
        if (FrameGetOpacity(hdr->frameId) < DMG_ENTRY_FREE_OPACITY)
            e->skillId = 0;
    }
    FrameInvalidate(hdr->frameId);
}

void DmgEntryLayout(const FrameMsgHdr* hdr, float w, float h) {
    if (w == 0.0f || h == 0.0f)
        return;
    const bool right = DmgEntryOnRight(hdr->frameId);
    FrameSetTipPlacement(hdr->frameId, right ? DMG_ENTRY_TIP_RIGHT : DMG_ENTRY_TIP_LEFT,
                         right ? DMG_ENTRY_TIP_RIGHT : DMG_ENTRY_TIP_LEFT, right ? -DMG_ENTRY_ICON : DMG_ENTRY_ICON,
                         0);
    // With a font height of 16, e is 8. An entry of 200 by 40 then loses 8 at the bottom, which
    // leaves 32 for the icon, and 8 + 32 = 40 at the icon's side, which leaves 160 for the texts.
    const float e = FrameGetFontHeight(hdr->frameId) / 2;
    FrameRectF r = {0, 0, w, h};
    FrameMarginsOffset(e, FRAME_MARGINS_BOTTOM, &r);
    if (const unsigned icon = FrameGetChild(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_ICON)) {
        FrameMarginsParams p = {};
        p.inputMask = 0x9;
        p.width = DMG_ENTRY_ICON, p.height = DMG_ENTRY_ICON;
        FrameSetMargins(icon, right ? DMG_ENTRY_ICON_FLAGS_RIGHT : DMG_ENTRY_ICON_FLAGS_LEFT, &r, &p);
    }
    const unsigned side = right ? FRAME_MARGINS_RIGHT : FRAME_MARGINS_LEFT;
    FrameMarginsOffset(e + DMG_ENTRY_ICON, side, &r);
    if (const unsigned count = FrameGetChild(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_COUNT)) {
        FrameMarginsParams p = {};
        p.inputMask = 0x4;
        p.width = DMG_ENTRY_COUNT_WIDTH;
        FrameSetMargins(count, right ? DMG_ENTRY_COUNT_FLAGS_RIGHT : DMG_ENTRY_COUNT_FLAGS_LEFT, &r, &p);
    }
    FrameMarginsOffset(2 * e, side, &r);
    if (const unsigned name = FrameGetChild(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_NAME)) {
        // In the same example another 16 goes to the count, so the name has 144 and shows. An
        // entry 150 wide leaves 94, below the minimum of 100, and the name hides until a later
        // layout finds room.
        if (r.x1 - r.x0 < DMG_ENTRY_NAME_MIN) {
            FrameShow(name, 0);
        } else {
            FrameShow(name, 1);
            FrameMarginsParams p = {};
            FrameSetMargins(name, right ? DMG_ENTRY_NAME_FLAGS_RIGHT : DMG_ENTRY_NAME_FLAGS_LEFT, &r, &p);
        }
    }
}

}  // namespace

unsigned GmDamageEntryGetCount(unsigned frameId) {
    // The class is checked before sending because the message number is private to this class and
    // could mean something else to another one.
    if (!frameId || !FrameHasClass(frameId, GmDamageEntryProc))
        return 0;
    unsigned count = 0;
    FrameSendMessage(frameId, FRAME_MSG_EX + 99, (uintptr_t)&count, 0);
    return count;
}

int GmDamageEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    DmgEntry* e = DmgEntryGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        DmgEntryCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        if (e) {
            if (e->icons)
                HandleClose(e->icons);
            delete e;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            DmgEntryLayout(hdr, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The height is the icon plus the half line that DmgEntryLayout takes off the bottom, so
        // the two must change together. A query without a result address goes to the default
        // handler.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                *q->result = {-1.0f, FrameGetFontHeight(hdr->frameId) / 2 + DMG_ENTRY_ICON};
                return 1;
            }
        }
        break;
    case FRAME_MSG_RENDER: {
        const FrameRenderRecord* r = reinterpret_cast<const FrameRenderRecord*>(param1);
        DmgEntryRender(hdr, r ? r->elapsed : 0.0f);
        return 0;
    }
    case GM_DAMAGE_ENTRY_MSG_RESET:
        if (e) {
            e->count = 1;
            FrameShow(FrameGetChild(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_COUNT), 0);
        }
        return 1;
    // The answer is 1 even if nothing was written, so the caller should set its variable
    // beforehand. The same holds for the content and count queries.
    case GM_DAMAGE_ENTRY_MSG_GET_AGE:
        if (e && param1)
            *reinterpret_cast<float*>(param1) = e->elapsed;
        return 1;
    case GM_DAMAGE_ENTRY_MSG_GET:
        if (e && param1)
            *reinterpret_cast<GmDamageEntryContent*>(param1) = {e->agent, e->skillId};
        return 1;
    case GM_DAMAGE_ENTRY_MSG_REPEAT:
        if (e) {
            // The text is updated before the child is shown, so the old number does not appear.
            ++e->count;
            DmgEntryShowCount(e);
            FrameShow(FrameGetChild(hdr->frameId, GM_DAMAGE_ENTRY_CHILD_COUNT), 1);
        }
        return 1;
    case GM_DAMAGE_ENTRY_MSG_SET:
        if (e && param1)
            DmgEntrySetContent(e, reinterpret_cast<const GmDamageEntryContent*>(param1));
        return 1;
    case FRAME_MSG_EX + 99:
        if (e && param1)
            *reinterpret_cast<unsigned*>(param1) = e->count;
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
