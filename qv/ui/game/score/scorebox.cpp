// Score boxes.
//
// The container (child 0 of the mission status element) registers the
// mission client's score messages: 0x100000AF creates the box of that id or
// updates it in place, 0x100000B0 destroys it.  The box id is the server's
// slot number; it is the box's child code and the index of its team entry
// (MissionCliGetScoreEntryTime), so only ids 0-5 are taken: others are
// logged and ignored.
//
// A box is a stack from its top edge: the top text, then a row of the label
// (or, without one, the team timer) beside the team-tinted icon.  An update
// flashes the label (the compass's quest-effect mark) only when its coded
// text changed, so an update with the same texts leaves the box still.  The
// timer re-reads the team entry every 0.5 s and sets its text only when the
// whole seconds changed.
//
// The container lays its boxes out in cells of 150 x 100, 8 apart: boxes
// 1, 0 and 2 in a line (4 and 5 two centred cells in the same line) along
// the screen edge the container is nearest to, box 3 one cell further in;
// a container narrower than tall lays the same pattern out in columns.
#include "qv/ui/game/score/scorebox.h"

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/textcoded.h"
#include "qv/const/constcolor.h"
#include "qv/const/consttime.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/ui/game/compass/compass.h"
#include "qv/ui/uictl.h"

namespace {

// Runs the score boxes of a mission: a container that creates, updates, removes and arranges them,
// and the boxes themselves. A score message reaches ScoreBoxesProc, which checks the id and either
// creates a child from the record or forwards the record to the existing one; both ways end in
// BoxUpdate. BoxUpdate makes the child frames match the record and asks for a new layout, which
// BoxStack carries out. BoxStack also answers the size query, so measuring and placing cannot
// drift apart. The icon image list is shared by the boxes and lives as long as the box class is
// registered.
enum : unsigned {
    BOX_ICON_STYLE = 0x300,
    BOX_TIMER_STYLE = 0x80300,
    BOX_LABEL_STYLE = 0x20300,
    BOX_TOP_STYLE = 0x4300,
    BOX_TEXT_STYLE = 8,
    BOX_TEXT_FLAGS = 8,             // text message 75
    BOX_LABEL_STYLE_ALT = 10,
    BOX_FLASH_LAYER = 1,
    BOX_STYLE = 0x100,
    BOX_TIMER = 0,

    ICON_FORMAT = 2,
    ICON_TEX_OP = 7,
    ICON_LAYER_FLAGS = 18,
    ICON_MATERIAL_FLAGS = 0x3E0,
    ICON_ART_W = 512,
    ICON_ART_H = 128,
};

const float BOX_TIMER_SECONDS = 0.5f;
const float BOX_GAP = 4.0f;
const float CELL_W = 150.0f;
const float CELL_H = 100.0f;
const float CELL_GAP = 8.0f;
const float BOX_UNLIMITED = 100000.0f;         // the frame system's "no limit"
const float ICON = (float)SCORE_BOX_ICON_SIZE;

// Created when the box class is registered and closed when it is released. It can be null, in
// which case boxes show no icon.
HFrameImageList s_iconImageList;

// State of one box, owned by the frame's parameter slot from the create message to the destroy
// message. Child frames are not stored here; they are looked up by code, so a missing child simply
// means that part is not shown.
struct ScoreBox {
    unsigned frameId = 0;
    unsigned boxId = 0;
    unsigned tipIndex = 0;          // the pushed tip look's class index, 0 when off
    // The value last written to the timer text, kept so that a tick can tell whether the text
    // needs changing.
    unsigned seconds = 0;
    std::wstring label;             // the coded label shown
};

struct ScoreBoxes {
    unsigned frameId = 0;
    // The flags of the last placement. BoxesPlaced compares against them and BoxesLayout uses them
    // to choose the pattern.
    unsigned placeFlags = 0;
};

// Gives null until the create message has stored the state and again after the destroy message, so
// callers have to check.
template <class T>
T* BoxGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// A text of the server: one that is not a well-formed coded text counts
// as none (logged).
const wchar_t* BoxText(const wchar_t* coded, unsigned boxId) {
    // The pointer must not be null, as its first character is read at once. The result is never
    // null either; an empty string stands for "no text" in BoxUpdate.
    if (coded[0] && !TextValidateCoded(coded)) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreBox %u: malformed text, left out", boxId);
        return L"";
    }
    return coded;
}

unsigned BoxSeconds(unsigned boxId) {
    // The division drops the remainder: 65999 shows as 65 seconds.
    return MissionCliGetScoreEntryTime(boxId) / 1000;
}

// Finds the text child or creates it. The base style is applied only on creation. The created flag
// is only ever set, never cleared, so the caller must start it at false. The result is 0 when the
// frame cannot be created.
unsigned BoxTextChild(unsigned parent, unsigned code, unsigned style, const wchar_t* name, bool* created) {
    if (unsigned text = FrameGetChild(parent, code))
        return text;
    const unsigned text = FrameCreate(parent, style, code, CtlTextProc, nullptr, name);
    if (!text)
        return 0;
    FrameSetTextStyle(text, BOX_TEXT_STYLE);
    CtlSetValue75(text, BOX_TEXT_FLAGS);
    if (created)
        *created = true;
    return text;
}

void BoxDestroyChild(unsigned parent, unsigned code) {
    if (unsigned child = FrameGetChild(parent, code))
        FrameDestroy(child);
}

// Swaps the icon's image, or removes the icon when there is nothing to show. The texture and the
// material obtained here are closed here, so any new early return after the lookup has to close
// them too.
void BoxSetIcon(ScoreBox* s, const MsnScoreMsg& v) {
    const unsigned id = s->frameId;
    HGrTexture texture = nullptr;
    FramePointF texDims = {0, 0}, texPos = {0, 0};
    // The index is tested before it reaches the image list. A hidden index, a missing list and a
    // failed lookup all leave the texture null and so take the icon away.
    if (ScoreBoxIconShown(v.value3) && s_iconImageList)
        texture = FrameImageListGetDims(s_iconImageList, v.value3, &texDims, &texPos);
    if (!texture) {
        BoxDestroyChild(id, SCORE_BOX_CHILD_ICON);
        return;
    }
    // Colour id 0 is no team: the art keeps its own colours.
    if (v.value4)
        if (const ConstColorTransform* t = ConstColorGetTeamInfo(v.value4))
            GrTextureAdjustColors(texture, t->offset, t->contrast, t->hue, t->saturation, t->luminance);
    unsigned texOp = ICON_TEX_OP;
    uint32_t layerFlags = ICON_LAYER_FLAGS;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, ICON_MATERIAL_FLAGS, 0);
    // An existing icon frame is reused, so an update replaces just its image.
    unsigned icon = FrameGetChild(id, SCORE_BOX_CHILD_ICON);
    if (!icon)
        icon = FrameCreate(id, BOX_ICON_STYLE, SCORE_BOX_CHILD_ICON, CtlImgProc, nullptr, L"Icon");
    if (icon) {
        CtlImgImage image = {texture, texDims, texPos, {ICON, ICON}, material};
        FrameSendMessage(icon, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
    }
    // The material may be null if its creation failed, while the texture is known to be set
    // because of the return above.
    if (material)
        HandleClose(material);
    HandleClose(texture);
}

void BoxFlash(ScoreBox* s, unsigned label) {
    // An effect still there from an earlier change is removed first, so the flash starts afresh
    // and the child code is free for the new frame.
    BoxDestroyChild(s->frameId, SCORE_BOX_CHILD_FLASH);
    // The effect is two font heights across: 28 for a font height of 14. Its position comes later
    // from BoxStack, over the label.
    float diameter = 2.0f * FrameGetFontHeight(label);
    if (unsigned flash = FrameCreate(s->frameId, 0, SCORE_BOX_CHILD_FLASH, GmCompassQuestEffectProc, &diameter,
                                     L"Flash"))
        FrameSetLayer(flash, BOX_FLASH_LAYER);
}

// Brings the whole box in line with one record: each part is created, changed or removed according
// to that record alone, so nothing of the previous one lingers. A record without values leaves the
// box as it was.
void BoxUpdate(ScoreBox* s, const MsnScoreSet* set, bool flashAllowed) {
    if (!set || !set->values) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreBox %u: update without values", s->boxId);
        return;
    }
    const MsnScoreMsg& v = *set->values;
    const unsigned id = s->frameId;
    const wchar_t* topText = BoxText(v.text1, s->boxId);
    const wchar_t* labelText = BoxText(v.text2, s->boxId);
    // 1. The look.
    const bool tip = (v.flags & SCORE_BOX_FLAG_TIP_LOOK) != 0;
    // The stored index is both the handle for the pop and the sign that the look is on, so
    // repeated updates with the same flag do not push the class twice.
    if (tip && !s->tipIndex)
        s->tipIndex = FramePushClass(id, UiCtlTipProc, 0);
    else if (!tip && s->tipIndex) {
        FramePopClass(id, s->tipIndex);
        s->tipIndex = 0;
    }
    // 2. The team timer.
    FrameKillTimer(id, BOX_TIMER);
    // The timer was stopped just before, whatever the record says. With the flag it starts again
    // with a full interval; without it, it stays off and its text goes.
    if (v.flags & SCORE_BOX_FLAG_TIMER) {
        if (unsigned timer = BoxTextChild(id, SCORE_BOX_CHILD_TIMER, BOX_TIMER_STYLE, L"Timer", nullptr)) {
            // Storing the seconds along with the text keeps the next tick from writing the same
            // clock again.
            s->seconds = BoxSeconds(s->boxId);
            CtlTextSetCodedText(timer, ConstTimeFormatClock(s->seconds));
        }
        FrameSetTimer(id, BOX_TIMER, BOX_TIMER_SECONDS);
    } else {
        BoxDestroyChild(id, SCORE_BOX_CHILD_TIMER);
    }
    // 3. The label, flashed when its coded text changed.
    if (labelText[0]) {
        bool changed = false;
        if (unsigned label = BoxTextChild(id, SCORE_BOX_CHILD_LABEL, BOX_LABEL_STYLE, L"Label", &changed)) {
            // A label that was just created counts as changed, and so does one whose coded text
            // differs from the stored copy. This must be worked out before the copy is
            // overwritten.
            changed = changed || s->label != labelText;
            s->label = labelText;
            CtlTextSetCodedText(label, labelText);
            CtlTextSetColor(label, v.value2);
            // Set on every update, not just on creation, so that a record without the flag takes
            // the alternative style off again.
            FrameSetTextStyle(label, (v.flags & SCORE_BOX_FLAG_LABEL_STYLE) ? (int)BOX_LABEL_STYLE_ALT : 0);
            // A new box passes false here, so its first label appears without a flash.
            if (flashAllowed && changed)
                BoxFlash(s, label);
        }
    } else {
        BoxDestroyChild(id, SCORE_BOX_CHILD_LABEL);
        // Keeps the stored text in step with the label that has just been removed.
        s->label.clear();
    }
    // 4. The icon.
    BoxSetIcon(s, v);
    // 5. The top text.
    if (topText[0]) {
        if (unsigned top = BoxTextChild(id, SCORE_BOX_CHILD_TOP, BOX_TOP_STYLE, L"Top", nullptr)) {
            CtlTextSetCodedText(top, topText);
            CtlTextSetColor(top, v.value1);
        }
    } else {
        BoxDestroyChild(id, SCORE_BOX_CHILD_TOP);
    }
    // The box places its children anew, and the parent follows because the box's height may have
    // changed and the container sizes each box by it.
    FrameRelayout(id);
    if (unsigned parent = FrameGetParentId(id))
        FrameRelayout(parent);
}

FrameSizeF BoxNatural(unsigned frame, float w, float h) {
    const FrameSizeF limits = {w, h};
    return FrameCalcDims(frame, &limits);
}

// Lays the box out in width w from top (when place is set) and returns the
// height the stack takes.
float BoxStack(ScoreBox* s, float w, float top, bool place) {
    const unsigned id = s->frameId;
    // The running y starts at the top edge and falls, since y grows upward. Placing subtracts an
    // item's height to get its lower edge.
    float y = top;
    if (unsigned text = FrameGetChild(id, SCORE_BOX_CHILD_TOP)) {
        const float h = BoxNatural(text, w, 0).h;
        if (place) {
            const FramePointF at = {0, y - h};
            const FrameSizeF size = {w, h};
            FrameSetPlacement(text, &at, &size);
        }
        // The gap is taken off whenever there is a top text. With a top text 20 high and a row 32
        // high, y drops by 24 and the result is 24 + 32 = 56.
        y -= h + BOX_GAP;
    }
    const unsigned label = FrameGetChild(id, SCORE_BOX_CHILD_LABEL);
    const unsigned timer = FrameGetChild(id, SCORE_BOX_CHILD_TIMER);
    // The label wins over the timer, so just one text ever shares the row with the icon.
    const unsigned text = label ? label : timer;
    const unsigned icon = FrameGetChild(id, SCORE_BOX_CHILD_ICON);
    if (label && timer && place) {
        // The label takes the row; the timer has no place beside it.
        const FramePointF at = {0, 0};
        // A zero size hides the timer without destroying it; its frame and its ticks go on.
        const FrameSizeF none = {0, 0};
        FrameSetPlacement(timer, &at, &none);
    }
    float row = 0;
    FramePointF textAt = {0, 0}, iconAt = {0, 0};
    FrameSizeF textSize = {0, 0};
    // An icon on its own is centred in the width.
    if (icon && !text) {
        row = ICON;
        iconAt = {(w - ICON) / 2, y - ICON};
    } else if (text && !icon) {
        // A text on its own is centred too: 90 wide in a box of 150, it starts at 30.
        textSize = BoxNatural(text, 0, 0);
        row = textSize.h;
        textAt = {(w - textSize.w) / 2, y - textSize.h};
    } else if (text && icon) {
        const bool tip = s->tipIndex != 0;
        // Under the tip look the text leaves room for the icon, so the pair fits inside the box.
        textSize = BoxNatural(text, tip ? w - ICON : 0, 0);
        // Without the tip look the text alone is centred and the icon hangs on its right; with it
        // the pair is centred. For a box 150 wide, a text of 80 and, say, an icon of 32, the text
        // starts at 35 with the icon at 115, or at 19 with the icon at 99, which leaves 19 free on
        // both sides.
        const float left = (w - textSize.w) / 2 - (tip ? ICON / 2 : 0);
        // The row is as high as its taller member, and both hang from the same top line.
        row = textSize.h > ICON ? textSize.h : ICON;
        textAt = {left, y - textSize.h};
        iconAt = {left + textSize.w, y - ICON};
    }
    if (icon && row < ICON)
        row = ICON;
    if (place) {
        if (text)
            FrameSetPlacement(text, &textAt, &textSize);
        if (icon) {
            const FrameSizeF size = {ICON, ICON};
            FrameSetPlacement(icon, &iconAt, &size);
        }
        // The flash covers exactly the label's rectangle, so it is placed only when there is a
        // label.
        if (unsigned flash = FrameGetChild(id, SCORE_BOX_CHILD_FLASH))
            if (label)
                FrameSetPlacement(flash, &textAt, &textSize);
    }
    // The row is added here because y was never moved past it. Only differences count, so
    // measuring from 0 and placing from the client height give the same result.
    return top - y + row;
}

void BoxCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // param1 points at the create parameter.
    const MsnScoreSet* set = param1 ? *reinterpret_cast<const MsnScoreSet* const*>(param1) : nullptr;
    // Without a record no state is stored, and the handlers that need it then do nothing with this
    // box.
    if (!set) {
        AssertFail("create.data", __FILE__, __LINE__);
        return;
    }
    // On a failed allocation the slot stays null, which the procedure checks for before each use.
    ScoreBox* s = new (std::nothrow) ScoreBox();
    if (!s)
        return;
    *hdr->param = s;
    s->frameId = hdr->frameId;
    // The container creates the box with the slot number as child code, so this one value also
    // selects the team entry for the timer.
    s->boxId = FrameGetChildId(hdr->frameId);
    FrameSetMouseFlags(hdr->frameId, 0, ~0u);
    // Comes last because BoxUpdate works on the frame id and box id set above.
    BoxUpdate(s, set, false);
}

// ---- container ----

void BoxesSet(ScoreBoxes* c, const MsnScoreSet* set) {
    if (!set)
        return;
    // The id is unsigned, so this single comparison covers the whole range. It comes before any
    // child look-up because the id is used as the child code.
    if (!(set->index < SCORE_BOXES)) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreBoxes: box id %u out of range, ignored", set->index);
        return;
    }
    if (unsigned box = FrameGetChild(c->frameId, set->index)) {
        // No layout request is needed here: BoxUpdate asks the parent for one itself.
        FrameSendMessage(box, SCORE_BOX_MSG_UPDATE, (uintptr_t)set, 0);
        return;
    }
    // The record travels as the create parameter, so the box fills itself in during its create
    // message and needs no separate update.
    FrameCreate(c->frameId, BOX_STYLE, set->index, ScoreBoxProc, (void*)set, L"ScoreBox");
    FrameRelayout(c->frameId);
}

void BoxesRemove(ScoreBoxes* c, const uint32_t* w) {
    if (!w)
        return;
    // The first word is the box id. Removing a box that does not exist is harmless: there is no
    // child to destroy, and the others are laid out again.
    if (!(w[0] < SCORE_BOXES)) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreBoxes: box id %u out of range, ignored", w[0]);
        return;
    }
    BoxDestroyChild(c->frameId, w[0]);
    FrameRelayout(c->frameId);
}

void BoxesPlaced(ScoreBoxes* c, const FramePlacedRecord* r) {
    const FramePointF centre = {r->width / 2, r->height / 2};
    FramePointF screen = centre;
    // Turns the container's centre into screen coordinates, the only ones that can be compared
    // with the root size.
    FrameMapPoint(&screen, c->frameId, &centre, 0);
    const FrameSizeF root = FrameGetRootSize();
    unsigned flags = 0;
    // On a root of 1000 x 800 a centre at (900, 200) is right and lower. A centre exactly in the
    // middle is neither, because both comparisons are strict.
    if (screen.x > root.w / 2)
        flags |= SCORE_BOXES_PLACE_RIGHT;
    if (screen.y < root.h / 2)
        flags |= SCORE_BOXES_PLACE_LOWER;
    // A square container counts as wide, the same choice ScoreBoxesNaturalSize makes.
    if (r->width < r->height)
        flags |= SCORE_BOXES_PLACE_NARROW;
    // Most moves keep the pattern, and stopping here spares them a new layout. It also ends the
    // chain if the layout requested below leads to another placement message.
    if (flags == c->placeFlags)
        return;
    c->placeFlags = flags;
    FrameInvalidateRect(c->frameId);
    FrameRelayout(c->frameId);
}

void BoxesLayout(ScoreBoxes* c, float w, float h) {
    for (unsigned box = 0; box < SCORE_BOXES; ++box) {
        const unsigned frame = FrameGetChild(c->frameId, box);
        if (!frame)
            continue;
        const FramePointF cell = ScoreBoxesCellTopLeft(box, w, h, c->placeFlags);
        // The box is measured at the cell's width, and its own height is used, not the cell's.
        const float bh = BoxNatural(frame, CELL_W, CELL_H).h;
        // The cell gives a top edge while placement wants the lower one. A cell top of 100 and a
        // box 60 high give 40, so a short box hangs from the top of its cell.
        const FramePointF at = {cell.x, cell.y - bh};
        const FrameSizeF size = {CELL_W, bh};
        FrameSetPlacement(frame, &at, &size);
    }
}

}  // namespace

// Filters out indices past the end of the image list and four entries within it that are not
// drawn.
bool ScoreBoxIconShown(uint32_t iconIndex) {
    return iconIndex < SCORE_BOX_ICONS && iconIndex != 11 && iconIndex != 12 && iconIndex != 13 &&
           iconIndex != 15;
}

// Gives the top left corner of a box's cell, with y growing upward. In a wide container of 466 x
// 208 boxes 1, 0 and 2 start at 0, 158 and 316, boxes 4 and 5 at 79 and 237, and box 3 at 158 in
// the second row.
FramePointF ScoreBoxesCellTopLeft(unsigned boxId, float w, float h, unsigned placeFlags) {
    const bool narrow = (placeFlags & SCORE_BOXES_PLACE_NARROW) != 0;
    // From here on p is the cell's extent along the main axis and a is the container's, so the
    // cases below serve both orientations.
    const float p = narrow ? CELL_H : CELL_W;
    const float a = narrow ? h : w;
    // Position along the main axis (from the left, or from the top when
    // narrow) and the row: 0 the line along the edge, 1 one cell further in.
    float along = 0;
    unsigned row = 0;
    switch (boxId) {
        case 1: along = a / 2 - (1.5f * p + CELL_GAP); break;
        case 0: along = a / 2 - (1.5f * p + CELL_GAP) + p + CELL_GAP; break;
        case 2: along = a / 2 - (1.5f * p + CELL_GAP) + 2 * (p + CELL_GAP); break;
        case 4: along = a / 2 - p - CELL_GAP / 2; break;
        case 5: along = a / 2 + CELL_GAP / 2; break;
        // Box 3 lands here. Other ids do not arrive from the layout loop, which stops at
        // SCORE_BOXES.
        default: along = a / 2 - p / 2; row = 1; break;
    }
    if (!narrow) {
        const bool lower = (placeFlags & SCORE_BOXES_PLACE_LOWER) != 0;
        // On the lower half rows count up from the bottom edge: tops at 100 and 208. On the upper
        // half they count down from the container's top, so a height of 208 gives tops at 208 and
        // 100.
        const float top = lower ? CELL_H + row * (CELL_H + CELL_GAP) : h - row * (CELL_H + CELL_GAP);
        return {along, top};
    }
    const bool right = (placeFlags & SCORE_BOXES_PLACE_RIGHT) != 0;
    // Columns count inward from the nearer side. With a width of 308 on the right half, the first
    // is at 158 and the second at 0.
    const float x = right ? w - CELL_W - row * (CELL_W + CELL_GAP) : row * (CELL_W + CELL_GAP);
    // The main axis was measured from the top, so it is turned into an upward y here.
    return {x, h - along};
}

// Room for three cells along the main axis and two across: 466 x 208 when wide, 308 x 316 when
// narrow. It does not depend on which boxes exist, so the container's size stays steady as boxes
// come and go.
FrameSizeF ScoreBoxesNaturalSize(float availWidth, float availHeight) {
    if (availWidth < availHeight)
        return {2 * CELL_W + CELL_GAP, 3 * CELL_H + 2 * CELL_GAP};
    return {3 * CELL_W + 2 * CELL_GAP, 2 * CELL_H + CELL_GAP};
}

int ScoreBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // These two messages concern the class as a whole, so they are handled before the check that
    // demands a frame and a slot.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            ASSERT_MSG(!s_iconImageList, "!s_iconImageList");
            // An existing list is kept, as overwriting the handle would lose it.
            if (!s_iconImageList) {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArchiveFileIdToPath(SCORE_BOX_ICON_ART, path);
                s_iconImageList = FrameImageListCreate(ICON_FORMAT, ICON_TEX_OP, 0,
                                                       Coord2u{SCORE_BOX_ICON_SIZE, SCORE_BOX_ICON_SIZE},
                                                       Coord2u{ICON_ART_W, ICON_ART_H}, path, SCORE_BOX_ICONS);
            }
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            if (s_iconImageList) {
                HandleClose(s_iconImageList);
                // Resetting the handle lets a later registration build the list again and makes
                // BoxSetIcon show no icon until then.
                s_iconImageList = nullptr;
            }
            return 0;
        default:
            break;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    ScoreBox* s = BoxGet<ScoreBox>(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (!s)
                BoxCreate(hdr, param1);
            break;
        case FRAME_MSG_DESTROY:
            // Deleting null does nothing, so a box whose creation failed passes through here as
            // well.
            delete s;
            *hdr->param = nullptr;
            break;
        case SCORE_BOX_MSG_UPDATE:
            if (s)
                BoxUpdate(s, reinterpret_cast<const MsnScoreSet*>(param1), true);
            return 1;
        case FRAME_MSG_TIMER:
            // Other timer codes go on to the default procedure.
            if (s && param1 && reinterpret_cast<const FrameTimerRecord*>(param1)->code == BOX_TIMER) {
                const unsigned seconds = BoxSeconds(s->boxId);
                // With two ticks a second, about every other tick finds the same whole second and
                // leaves the text alone.
                if (seconds != s->seconds) {
                    s->seconds = seconds;
                    if (unsigned timer = FrameGetChild(s->frameId, SCORE_BOX_CHILD_TIMER))
                        CtlTextSetCodedText(timer, ConstTimeFormatClock(seconds));
                }
                // Each tick sets the timer again, whether or not the text changed; the chain runs
                // until BoxUpdate kills it.
                FrameSetTimer(s->frameId, BOX_TIMER, BOX_TIMER_SECONDS);
                return 1;
            }
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (s)
                    BoxStack(s, r->clientWidth, r->clientHeight, true);
            return 1;
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result || !s)
                break;
            // A width of zero or less, or one at the "no limit" value, falls back to the cell
            // width: 120 stays 120, while 0 and 100000 both become 150.
            const float w = q->availWidth > 0 && q->availWidth < BOX_UNLIMITED ? q->availWidth : CELL_W;
            *q->result = {w, BoxStack(s, w, 0, false)};
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ScoreBoxesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    ScoreBoxes* c = BoxGet<ScoreBoxes>(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // A second create message must not replace the existing state, which would then never
            // be freed.
            if (c)
                break;
            c = new (std::nothrow) ScoreBoxes();
            if (!c)
                break;
            *hdr->param = c;
            c->frameId = hdr->frameId;
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            FrameRegisterMessage(hdr->frameId, SCORE_BOXES_UI_SET);
            FrameRegisterMessage(hdr->frameId, SCORE_BOXES_UI_REMOVE);
            break;
        case FRAME_MSG_DESTROY:
            delete c;
            *hdr->param = nullptr;
            break;
        // The two score messages carry their data in the second parameter, unlike the box's own
        // update message, which uses the first.
        case SCORE_BOXES_UI_SET:
            if (c)
                BoxesSet(c, reinterpret_cast<const MsnScoreSet*>(param2));
            return 1;
        case SCORE_BOXES_UI_REMOVE:
            if (c)
                BoxesRemove(c, reinterpret_cast<const uint32_t*>(param2));
            return 1;
        // Only the flags are worked out here; the message then continues to the default procedure.
        case FRAME_MSG_PLACED:
            if (const FramePlacedRecord* r = reinterpret_cast<const FramePlacedRecord*>(param1))
                if (c)
                    BoxesPlaced(c, r);
            break;
        // Uses the flags of the last placement. If they change afterwards, BoxesPlaced asks for
        // another layout, so the order of the two messages does not matter.
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (c)
                    BoxesLayout(c, r->clientWidth, r->clientHeight);
            return 1;
        // The answer needs no container state, so it also works before the state exists.
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result)
                break;
            *q->result = ScoreBoxesNaturalSize(q->availWidth, q->availHeight);
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
