// The observe panel's switch and team buttons (ptobservebutton.h).
//
// A team button's face is a material of one layer (the team colour, from a
// solid texture adjusted with the team's colour record, its float lowered
// by 0.3) or two (with the guild emblem, its largest level dropped twice,
// unpacked and adjusted with the float raised by 0.6).  Colour 0 stands
// for colour 7.  The buttons are checked one at a time; the checked one
// stands on layer 1.
#include "qv/ui/game/party/ptobservebutton.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "qv/const/constcolor.h"
#include "qv/const/constguild.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    TEAM_BUTTON_STYLES = 0x850000,
    LIST_BUTTON_STYLES = 0x1000000,
    LIST_TIP_TEXT = 1234,
    TIP_OWNER_PLACE = 8,
    TIP_PLACE = 1,
    FACE_TEX_FLAGS = 80,
    FACE_TEX_OP = 7,
    FACE_LAYER_FLAGS = 0x812,
    FACE_MATERIAL_FLAGS = 0x3E0,
    // Opaque red in ARGB order; the colour adjustment turns it into the team's colour.
    FACE_SOLID = 0xFFFF0000,
    FACE_SOLID_SIDE = 8,
    BUTTON_CELL = 24,
};

// Both image lists are shared by all buttons. They are made when the class is registered and
// closed when it is released, and ButtonDraw checks them for null before use.
HFrameImageList s_btnImageList;
HFrameImageList s_highlightImageList;

struct Button {
    unsigned frameId;
    // Owned by the button: closed when ButtonTeam replaces it and when the frame is destroyed.
    HGrMaterial material;
    uint32_t colorId;
    // Number of texture layers in material, from 0 (none) to 2 (colour and emblem).
    unsigned layers;
};

HFrameImageList MakeList(unsigned fileId, unsigned format, unsigned op, unsigned flags, unsigned artW, unsigned artH,
                         unsigned count) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return FrameImageListCreate(format, op, flags, Coord2u{PT_OBSERVE_BUTTON_SIZE, PT_OBSERVE_BUTTON_SIZE},
                                Coord2u{artW, artH}, path, count);
}

// Builds the new face completely before the old material is given up. It can be called again for
// another party; if no material can be made, the button is left without a face and with 0 layers.
void ButtonTeam(Button* b, uint32_t partyId) {
    uint32_t color = MissionCliGetGamePartyColor(partyId);
    if (color == 0)
        color = PT_OBSERVE_NO_COLOR;
    b->colorId = color;
    const ConstColorTransform* t = ConstColorGetTeamInfo(color);
    HGrTexture textures[2] = {};
    unsigned count = 0;
    uint32_t solid[FACE_SOLID_SIDE * FACE_SOLID_SIDE];
    std::fill(solid, solid + FACE_SOLID_SIDE * FACE_SOLID_SIDE, (uint32_t)FACE_SOLID);
    void* const bits[1] = {solid};
    textures[0] = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, Coord2u{FACE_SOLID_SIDE, FACE_SOLID_SIDE}, 1,
                                  FACE_TEX_FLAGS);
    if (textures[0]) {
        // Without a colour record the texture stays as it is. With an offset of 0.2 this layer is
        // adjusted by -0.1 and the emblem below by 0.8, which sets the two apart.
        if (t)
            GrTextureAdjustColors(textures[0], t->offset - 0.3f, t->contrast, t->hue, t->saturation, t->luminance);
        count = 1;
    }
    const uint32_t* guild = MissionCliGetGamePartyRecord(partyId);
    // A party without a guild record gets the emblem count as its index. That is one past the last
    // valid index, so the range check below rejects it along with any bad value.
    const uint32_t emblem = guild ? guild[5] : ConstGuildEmblemGetCount();
    const uint32_t* fileId = emblem < ConstGuildEmblemGetCount() ? ConstGuildEmblemGetFileId(emblem) : nullptr;
    // The emblem goes only on top of a colour layer; if that texture failed, none is loaded.
    if (count && fileId && *fileId) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(*fileId, path);
        if (HGrTexture e = GrTextureCreateFromFile(path, FACE_TEX_FLAGS)) {
            GrTextureRemoveLevel(e, false);
            GrTextureRemoveLevel(e, false);
            GrTextureUnpack(e, 1);
            if (t)
                GrTextureAdjustColors(e, t->offset + 0.6f, t->contrast, t->hue, t->saturation, t->luminance);
            textures[count++] = e;
        }
    }
    HGrMaterial material = nullptr;
    if (count) {
        const unsigned ops[2] = {FACE_TEX_OP, FACE_TEX_OP};
        const uint32_t flags[2] = {FACE_LAYER_FLAGS, FACE_LAYER_FLAGS};
        material = GrMaterialCreate(count, textures, ops, flags, nullptr, nullptr, FACE_MATERIAL_FLAGS, 0);
    }
    // These are this function's own handles, to be closed whether or not the material was made.
    for (unsigned i = 0; i < count; ++i)
        HandleClose(textures[i]);
    if (b->material)
        HandleClose(b->material);
    b->material = material;
    b->layers = material ? count : 0;
    FrameInvalidate(b->frameId);
}

// Paints from back to front: the face on layer 0, the frame on layer 1 and the highlight on layer
// 2. The first four images of the button list are frames, 4 and 5 the faces of the list button.
void ButtonDraw(const FrameMsgHdr* hdr, const Button* b) {
    const unsigned id = hdr->frameId;
    const FrameRectF r = FrameGetClientRect(id);
    int checked = 0, pushed = 0;
    FrameSendMessage(id, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    FrameSendMessage(id, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
    // A checked button is drawn 4 units larger on each side, so a client area of 20 x 20 is
    // painted as 28 x 28 and reaches over its neighbours.
    const float grow = checked ? 4.0f : 0.0f;
    const FrameRectF rect = {-grow, -grow, r.x1 - r.x0 + grow, r.y1 - r.y0 + grow};
    const bool list = FrameTestStyles(id, LIST_BUTTON_STYLES) != 0;
    if (list) {
        if (s_btnImageList)
            FrameAddContentModel(id, &rect, s_btnImageList, pushed ? 5 : 4, 0, nullptr);
    } else if (b->material) {
        const FramePointF size = {1, 1}, pos = {0, 0};
        FrameSetContentModel(id, &rect, b->material, &size, &pos, 0, nullptr);
    }
    const bool over = FrameIsMouseOver(id);
    // Checked takes precedence over pushed, and pushed over the mouse being over the button.
    unsigned frame = 0;
    if (checked)
        frame = 1;
    else if (pushed)
        frame = 2;
    else if (over)
        frame = 3;
    if (s_btnImageList)
        FrameAddContentModel(id, &rect, s_btnImageList, frame, 1, nullptr);
    if (over && s_highlightImageList)
        FrameAddContentModel(id, &rect, s_highlightImageList, 0, 2, nullptr);
}

// ---- switch ----

struct Switch {
    unsigned frameId;
    // Party id of the checked team button, 0 without one. The button's child id is the party id
    // plus 1.
    uint32_t current;
};

// Unchecks the old button before checking the new one. current changes in between, so a checked
// notification sent from within either call names the party that is current at that moment, and
// PtObserveSwitchProc does not announce it as a choice.
void SwitchMakeCurrent(Switch* s, uint32_t party) {
    if (const unsigned old = s->current ? FrameGetChild(s->frameId, s->current + 1) : 0) {
        FrameSendMessage(old, CTL_BTN_MSG_SET_CHECKED, 0, 0);
        FrameSetLayer(old, 0);
    }
    s->current = party;
    if (const unsigned now = party ? FrameGetChild(s->frameId, party + 1) : 0) {
        FrameSendMessage(now, CTL_BTN_MSG_SET_CHECKED, 1, 0);
        FrameSetLayer(now, 1);
    }
}

void SwitchCreate(const FrameMsgHdr* hdr) {
    const unsigned id = hdr->frameId;
    // Stored in the frame's slot before any child exists, since child notifications look it up
    // there.
    Switch* s = new Switch{id, 0};
    *hdr->param = s;
    TArray<uint32_t> tokens;
    MissionCliListTeamTokens(&tokens);
    uint32_t first = 0;
    for (unsigned i = 0; i < tokens.Count(); ++i) {
        // A team without a party gets no button, because party id 0 means none throughout the
        // switch.
        const uint32_t party = MissionCliGetGameParty(tokens[i], 0);
        if (!party) {
            LogMsg(LOG_SEVERITY_WARNING, "Party: observed team %u has no party", tokens[i]);
            continue;
        }
        const unsigned b = FrameCreate(id, TEAM_BUTTON_STYLES, party + 1, PtObserveButtonProc, nullptr, nullptr);
        if (!b)
            continue;
        FrameSendMessage(b, PT_OBSERVE_BUTTON_MSG_TEAM, party, 0);
        if (const wchar_t* tip = PtGetPartyNameText(party)) {
            // The size is in bytes and includes the terminating null: a name of 3 characters
            // counts 4 * sizeof(wchar_t).
            FrameSetTip(b, 0, UiTipTextProc, tip, (StrLen(tip) + 1) * sizeof(wchar_t));
            FrameSetTipPlacement(b, TIP_OWNER_PLACE, TIP_PLACE, 0, 0);
        }
        if (!first)
            first = party;
    }
    // The first team whose button could be made starts as the current one. No chosen notification
    // is sent for it; the parent can ask with PT_OBSERVE_SWITCH_MSG_CURRENT.
    if (first)
        SwitchMakeCurrent(s, first);
    if (const unsigned list = FrameCreate(id, LIST_BUTTON_STYLES, PT_OBSERVE_SWITCH_CHILD_LIST, PtObserveButtonProc,
                                          nullptr, nullptr)) {
        const wchar_t* tip = TextEncodeId(LIST_TIP_TEXT);
        FrameSetTip(list, 0, UiTipTextProc, tip, (StrLen(tip) + 1) * sizeof(wchar_t));
    }
}

// Buttons from the bottom left, rows 25 units apart, 8 units before the
// list button; returns the height.
float SwitchRows(unsigned id, float w, bool place) {
    float x = 0, y = 0;
    std::vector<unsigned> teams;
    for (unsigned c = FrameGetRelation(id, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelation(id, FRAME_REL_CHILD_NEXT, c))
        if (FrameGetChildId(c) != PT_OBSERVE_SWITCH_CHILD_LIST)
            teams.push_back(c);
    const unsigned list = FrameGetChild(id, PT_OBSERVE_SWITCH_CHILD_LIST);
    auto put = [&](unsigned c, float gap) {
        // The test x > 0 keeps the first button of a row in place even when the width is below 24.
        // A button that wraps drops its gap and starts at the left edge.
        if (x > 0 && x + gap > w - BUTTON_CELL) {
            x = 0;
            y += BUTTON_CELL + 1;
        } else {
            x += gap;
        }
        if (place) {
            const FramePointF at = {x, y};
            const FrameSizeF size = {BUTTON_CELL, BUTTON_CELL};
            FrameSetPlacementEx(c, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
        x += BUTTON_CELL;
    };
    for (size_t i = 0; i < teams.size(); ++i)
        put(teams[i], i ? 1.0f : 0.0f);
    if (list)
        put(list, teams.empty() ? 0.0f : 8.0f);
    return y + BUTTON_CELL;
}

}  // namespace

int PtObserveButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlBtnProc, 0);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        s_btnImageList = MakeList(PT_OBSERVE_BUTTON_ART, 2, 7, 18, 128, 64, 6);
        s_highlightImageList = MakeList(PT_OBSERVE_BUTTON_HIGHLIGHT_ART, 21, 14, 0x100000, 32, 32, 1);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        for (HFrameImageList* l : {&s_btnImageList, &s_highlightImageList})
            if (*l) {
                HandleClose(*l);
                *l = nullptr;
            }
        break;
    default:
        break;
    }
    // The class messages above can come without a frame. The object slot is read only past this
    // check.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    Button* b = static_cast<Button*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!b)
            *hdr->param = new Button{hdr->frameId, nullptr, 0, 0};
        break;
    case FRAME_MSG_DESTROY:
        if (b) {
            if (b->material)
                HandleClose(b->material);
            delete b;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_DRAW_ELEMENT:
        if (const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1))
            if (e->element == CTL_BTN_ELEMENT_BACKGROUND)
                return 1;
        break;
    case FRAME_MSG_CONTENT:
        if (b)
            ButtonDraw(hdr, b);
        break;
    case FRAME_MSG_MOUSE_OVER:
        // The frame image and the highlight both depend on the mouse, so the button has to be
        // painted anew.
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            int checked = 0, pushed = 0;
            FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
            FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
            // Held down, the content moves one unit lower: the insets above and below change from
            // 2 and 2 to 3 and 1, and their sum stays 4, so its size does not change.
            const bool down = checked || pushed;
            *insets = FrameRectF{2, down ? 3.0f : 2.0f, 2, down ? 1.0f : 2.0f};
        }
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{PT_OBSERVE_BUTTON_SIZE, PT_OBSERVE_BUTTON_SIZE};
                return 1;
            }
        break;
    case PT_OBSERVE_BUTTON_MSG_TEAM:
        if (b)
            ButtonTeam(b, (uint32_t)param1);
        return 0;
    case PT_OBSERVE_BUTTON_MSG_STATE:
        // Reports the colour after the replacement of 0, and the layers actually built.
        if (PtObserveButtonState* s = reinterpret_cast<PtObserveButtonState*>(param2))
            if (b)
                *s = PtObserveButtonState{b->colorId, b->layers};
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int PtObserveSwitchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    Switch* s = static_cast<Switch*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        SwitchCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !s)
            break;
        if (n->childId == PT_OBSERVE_SWITCH_CHILD_LIST && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Sends the list button's rectangle along, so the receiver can place the list next to
            // it. A corner at (100, 50) and a size of 24 x 24 give 100, 74, 124, 50, followed by
            // the current party. The record is on the stack and has to be copied if kept.
            const unsigned list = FrameGetChild(id, PT_OBSERVE_SWITCH_CHILD_LIST);
            FramePointF pos = {}, corner = {};
            FrameSizeF size = {}, parent = {};
            FrameGetViewport(list, &pos, &size, &parent, nullptr);
            const FramePointF origin = {0, 0};
            FrameMapPoint(&corner, list, &origin, 0);
            const PtObserveListRecord record = {corner.x, corner.y + size.h, corner.x + size.w, corner.y, s->current};
            FrameNotify(id, PT_OBSERVE_SWITCH_NOTIFY_LIST, (uintptr_t)&record, 0);
        } else if (n->childId != PT_OBSERVE_SWITCH_CHILD_LIST && n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
            // Reverses the party + 1 used for the child ids. The comparison drops notifications
            // caused by SwitchMakeCurrent itself, so only a real change is passed on.
            const uint32_t party = n->childId - 1;
            if (party != s->current) {
                SwitchMakeCurrent(s, party);
                FrameNotify(id, PT_OBSERVE_SWITCH_NOTIFY_CHOSEN, party, 0);
            }
        }
        break;
    }
    case PT_OBSERVE_SWITCH_MSG_CURRENT:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = s ? s->current : 0;
        return 0;
    case PT_OBSERVE_SWITCH_MSG_SELECT:
        // A party without a button is ignored and the current one stays. Selecting by message does
        // not send the chosen notification.
        if (s && FrameGetChild(id, (unsigned)param1 + 1))
            SwitchMakeCurrent(s, (uint32_t)param1);
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        // At width 0 each button would wrap into a row of its own, so the placement waits for a
        // real width.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0)
                SwitchRows(id, r->clientWidth, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, SwitchRows(id, q->availWidth, false)};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
