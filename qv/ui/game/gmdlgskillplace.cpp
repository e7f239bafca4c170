// Skill place dialog (gmdlgskillplace.h).
//
// The record names the skill and whether the character owns it; the owned
// flag picks the texts, the form ("GmSkillPlace" or
// "GmSkillPlace-NotOwned") and whether the "later" line exists.  The eight
// slot icons show the controlled character's bar and follow its changes
// (0x1000005E).  A click on a slot chooses it: the slot gets the selection
// mark and the new skill's icon appears just above it; Equip is enabled.
// The server hears exactly one answer: Equip sends the chosen hot key and
// destroys the dialog, any close sends -1 through the close query, and
// never both.
//
// The skill comes from the server: an id past the skill table is logged
// and shown as none (the dialog still answers).
#include "qv/ui/game/gmdlgskillplace.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    // Child ids GM_SKILL_PLACE_CHILD_SLOT_FIRST to SLOT_LAST (9 to 16) span exactly this many, so
    // hot key k is child 9 + k. Change the count and the ids together.
    PLACE_HOT_KEYS = 8,
    PLACE_TITLE_TEXT_STYLE = 8,
    PLACE_TEXT_TITLE = 870,
    PLACE_TEXT_LATER = 873,
    PLACE_EQUIP_STYLES = 0x24000,
    PLACE_CANCEL_STYLES = 0x20000,
    PLACE_CARD_BORDER = 2,
    PLACE_TIP_OWNER_FLAGS = 12,
    PLACE_TIP_FLAGS = 3,
    PLACE_SLOT_LAYER_OVER = 1,
};
const float PLACE_TIP_OFFSET = -4.0f;
const float PLACE_NEW_SKILL_GAP = 2.0f;
const float PLACE_HOVER_GROWTH = 0.1f;      // of the size, on each side

// The slot icon under the mouse (one at a time), 0 when none.
unsigned s_placeHoverSlot;

// The texts that differ between an owned skill and one that is not.
struct PlaceTexts {
    unsigned learned, noRoom, equip, cancel;
    const wchar_t* form;
};
const PlaceTexts PLACE_OWNED = {871, 872, 874, 875, L"GmSkillPlace"};
const PlaceTexts PLACE_NOT_OWNED = {56176, 56177, 56175, 24, L"GmSkillPlace-NotOwned"};

// One per dialog, kept in the frame's param slot: PlaceCreate allocates it and FRAME_MSG_DESTROY
// deletes it.
struct PlaceState {
    unsigned frame;
    uint32_t hotKey;        // the chosen one, GM_SKILL_PLACE_NONE before a choice
    uint32_t skill;
    bool answered;          // the server has its answer
};

// Null both when the frame has no param slot and when the slot is still empty, so callers test one
// result for both.
PlaceState* PlaceGet(const FrameMsgHdr* hdr) { return hdr->param ? static_cast<PlaceState*>(*hdr->param) : nullptr; }

unsigned PlaceChild(const PlaceState* s, unsigned child) { return FrameGetChild(s->frame, child); }

// Both ways out of the dialog, Equip and the close query, end here. The first one wins and later
// calls do nothing.
void PlaceAnswer(PlaceState* s, uint32_t hotKey) {
    if (s->answered)
        return;
    // Set before the send, so that an answer attempted while the send is still running is dropped
    // too.
    s->answered = true;
    CharCliSendSkillPlace(hotKey);
}

// Returns the new text's frame id, or 0 when it could not be created, so the caller can style it
// further.
unsigned PlaceText(unsigned frame, unsigned child, unsigned textId, const wchar_t* name) {
    const unsigned text = FrameCreate(frame, 0, child, CtlTextProc, nullptr, name);
    if (text)
        CtlTextSetCodedText(text, TextEncodeId(textId));
    return text;
}

void PlaceButton(unsigned frame, unsigned styles, unsigned child, unsigned textId, const wchar_t* name) {
    if (const unsigned button = FrameCreate(frame, styles, child, UiCtlBtnProc, nullptr, name))
        CtlBtnSetCodedText(button, TextEncodeId(textId));
}

// Reads the controlled character's bar afresh and hands each icon its skill. Going through the
// slot's own message also renews its tool tip, because GmSkillPlaceSlotProc handles the tip there.
void PlaceRefreshSlots(const PlaceState* s) {
    const uint32_t agent = CharCliGetControlledAgent();
    for (unsigned k = 0; k < PLACE_HOT_KEYS; ++k) {
        // Cleared for each slot, so a value read for one slot cannot carry over to the next.
        uint32_t skill = 0, copy = 0;
        CharCliGetSkillBarSlot(agent, k, &skill, &copy);
        if (const unsigned slot = PlaceChild(s, GM_SKILL_PLACE_CHILD_SLOT_FIRST + k))
            FrameSendMessage(slot, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
    }
}

// param1 points to the create parameter, which is itself a pointer to the record, hence the double
// dereference. Both levels may be null.
void PlaceCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const CharUiBitQuery* data = param1 ? *reinterpret_cast<const CharUiBitQuery* const*>(param1) : nullptr;
    const unsigned frame = hdr->frameId;
    // The state is stored before the record is checked: a dialog opened without a record has no
    // children, but its close query still finds a state and sends GM_SKILL_PLACE_NONE.
    PlaceState* s = new (std::nothrow) PlaceState{frame, GM_SKILL_PLACE_NONE, 0, false};
    if (!s)
        return;
    *hdr->param = s;
    if (!data) {
        AssertFail("data.createParam", __FILE__, __LINE__);
        return;
    }
    s->skill = data->bit;
    if (s->skill >= SKILLS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmDlgSkillPlace: skill %u is no skill, shown as none", s->skill);
        s->skill = 0;
    }
    const bool owned = data->owned != 0;
    const PlaceTexts& texts = owned ? PLACE_OWNED : PLACE_NOT_OWNED;
    FramePushClass(frame, CtlDefProc, 0);

    if (const unsigned title = PlaceText(frame, GM_SKILL_PLACE_CHILD_TITLE, PLACE_TEXT_TITLE, L"TxtTitle"))
        FrameSetTextStyle(title, PLACE_TITLE_TEXT_STYLE);
    PlaceText(frame, GM_SKILL_PLACE_CHILD_LEARNED, texts.learned, L"TxtLearned");
    if (const unsigned card = FrameCreate(frame, 0, GM_SKILL_PLACE_CHILD_CARD, GmCtlSkillCardProc, nullptr,
                                          L"SkillInfo")) {
        FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_AGENT, CharCliGetControlledAgent(), 0);
        FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, s->skill, 0);
        FramePushClass(card, UiCtlBorderProc, PLACE_CARD_BORDER);
    }
    PlaceText(frame, GM_SKILL_PLACE_CHILD_NO_ROOM, texts.noRoom, L"TxtNoRoom");
    for (unsigned k = 0; k < PLACE_HOT_KEYS; ++k) {
        wchar_t name[16];
        // Form names count from 1 and hot keys from 0, so hot key 0 is "SkillIcon1". The longest
        // name has 10 characters and fits the 16.
        StrPrintf(name, sizeof(name) / sizeof(name[0]), L"SkillIcon%u", k + 1);
        FrameCreate(frame, 0, GM_SKILL_PLACE_CHILD_SLOT_FIRST + k, GmSkillPlaceSlotProc, nullptr, name);
    }
    if (const unsigned fresh = FrameCreate(frame, 0, GM_SKILL_PLACE_CHILD_NEW_SKILL, SkillImageProc, nullptr,
                                           nullptr)) {
        // Stays hidden until PlaceChoose places it by the chosen slot. Its skill is set now and
        // does not change afterwards.
        FrameShow(fresh, 0);
        FrameSendMessage(fresh, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, s->skill, 0);
    }
    if (owned)
        PlaceText(frame, GM_SKILL_PLACE_CHILD_LATER, PLACE_TEXT_LATER, L"TxtLater");
    PlaceButton(frame, PLACE_EQUIP_STYLES, GM_SKILL_PLACE_CHILD_EQUIP, texts.equip, L"BtnEquip");
    // Disabled until PlaceChoose has a slot; PlaceEquip checks the hot key again on its own.
    FrameEnable(PlaceChild(s, GM_SKILL_PLACE_CHILD_EQUIP), 0);
    PlaceButton(frame, PLACE_CANCEL_STYLES, GM_SKILL_PLACE_CHILD_CANCEL, texts.cancel, L"BtnCancel");
    if (const unsigned border = FrameCreate(frame, 0, GM_SKILL_PLACE_CHILD_BORDER, UiCtlBorderProc, nullptr,
                                            L"IconBorder"))
        FrameSetMouseFlags(border, 0, ~0u);
    // Applied once all the named children exist. The choice of form goes with the "TxtLater" child
    // above, which is created for an owned skill only.
    FrameApplyForm(frame, texts.form);
    // The first fill is done by hand; after that CHAR_UI_SKILL_BAR leads to the same function.
    PlaceRefreshSlots(s);
    FrameRegisterMessage(frame, CHAR_UI_SKILL_BAR);
}

// Moves the choice to another slot. s->hotKey keeps the old choice until the last line, because
// the old slot's mark is removed through it. Example: with hot key 3 chosen, child 9 gives hot key
// 0, so child 9 is marked, child 12 unmarked, and only then is 0 stored.
void PlaceChoose(PlaceState* s, unsigned child) {
    const uint32_t hotKey = child - GM_SKILL_PLACE_CHILD_SLOT_FIRST;
    // A repeated notification from the chosen slot ends here, so the mark and the icon are not set
    // again.
    if (hotKey == s->hotKey)
        return;
    const unsigned slot = PlaceChild(s, child);
    FrameSendMessage(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_5, 1, 0);
    const unsigned fresh = PlaceChild(s, GM_SKILL_PLACE_CHILD_NEW_SKILL);
    if (!fresh) {
        AssertFail("unequipId", __FILE__, __LINE__);
        return;
    }
    FramePointF at = {0, 0};
    FrameSizeF size = {0, 0};
    FrameGetViewport(slot, &at, &size, nullptr, nullptr);
    // y counts upwards here, from the bottom edge. A slot at y 40 with height 64 puts the new icon
    // at 40 + 64 + 2 = 106, with the slot's own size.
    at.y += size.h + PLACE_NEW_SKILL_GAP;
    FrameSetPlacementEx(fresh, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    FrameShow(fresh, 1);
    // On the first choice the old value is GM_SKILL_PLACE_NONE, which is past the last hot key, so
    // there is no mark to take away.
    if (s->hotKey < PLACE_HOT_KEYS)
        FrameSendMessage(PlaceChild(s, GM_SKILL_PLACE_CHILD_SLOT_FIRST + s->hotKey),
                         GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_5, 0, 0);
    FrameEnable(PlaceChild(s, GM_SKILL_PLACE_CHILD_EQUIP), 1);
    s->hotKey = hotKey;
}

void PlaceEquip(PlaceState* s) {
    if (s->hotKey >= PLACE_HOT_KEYS) {
        LogMsg(LOG_SEVERITY_NOTE, "GmDlgSkillPlace: no slot chosen, nothing equipped");
        return;
    }
    // The answer must go first: destroying the frame deletes s through FRAME_MSG_DESTROY, so s
    // must not be used after the next line.
    PlaceAnswer(s, s->hotKey);
    FrameDestroy(s->frame);
}

// Draws the icon a tenth of its size larger on every side (within the
// icon's own clip rectangle, so the picture zooms): the models the base
// put in the icon's layer get the grown transform before the frame system
// binds them to the frame.  The transform's translation applies before its
// scale, so the offset is in the icon's unit square.
void PlaceSlotGrow(unsigned frameId, const FrameContentRecord* record) {
    TArray<HGrModel> models;
    Frame* frame = FrameLookup(frameId);
    if (!frame || !FrameContentGetModels(frame, GM_CTL_SKILL_IMAGE_CONTENT_LAYER, &models))
        return;
    // The growth counts on both sides: 1 + 2 * 0.1 = 1.2 times the size.
    const float grown = 1 + 2 * PLACE_HOVER_GROWTH;
    const MathVec3 scale = {record->width * grown, record->height * grown, 1.0f};
    // Divided by the growth because the scale is applied after it. For a width of 50 the scale is
    // 60 and the offset -0.1 / 1.2 * 60 = -5, so the picture runs from -5 to 55 and stays centred.
    const MathVec3 offset = {-PLACE_HOVER_GROWTH / grown, -PLACE_HOVER_GROWTH / grown, 0.0f};
    // The world transform is borrowed only to store it in the models; the pop below gives the
    // caller's back.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformScale(GR_TRANSFORM_WORLD, &scale);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &offset);
    for (unsigned i = 0; i < models.Count(); ++i)
        if (models[i])
            GrModelStoreWorldTransform(models[i], 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

int GmSkillPlaceSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Names SkillImageProc as the base class, so the FrameDefProc calls below reach the skill
    // icon's own handling.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, SkillImageProc);
        return 0;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetTipPlacement(hdr->frameId, PLACE_TIP_OWNER_FLAGS, PLACE_TIP_FLAGS, PLACE_TIP_OFFSET, PLACE_TIP_OFFSET);
        return result;
    }
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        // The base must run first, because it fills the layer with the models that PlaceSlotGrow
        // then rescales.
        const int result = FrameDefProc(hdr, param1, param2);
        // Only the slot under the mouse grows, and only when the icon's layer is among those being
        // rebuilt; otherwise the base's result stands.
        if (!record || s_placeHoverSlot != hdr->frameId ||
            !(record->layerMask & (1u << GM_CTL_SKILL_IMAGE_CONTENT_LAYER)))
            return result;
        if (!(record->width > 0 && record->height > 0)) {
            AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
            return result;
        }
        PlaceSlotGrow(hdr->frameId, record);
        return result;
    }
    // Leaving clears the shared id only if it is still this slot's, so it does not matter whether
    // the new slot's enter or the old slot's leave arrives first.
    case FRAME_MSG_MOUSE_OVER:
        if (param1)
            s_placeHoverSlot = hdr->frameId;
        else if (s_placeHoverSlot == hdr->frameId)
            s_placeHoverSlot = 0;
        FrameSetLayer(hdr->frameId, param1 ? (int)PLACE_SLOT_LAYER_OVER : 0);
        // Asks for the icon's layer to be rebuilt. The FRAME_MSG_CONTENT that follows draws it
        // grown or at normal size, depending on s_placeHoverSlot, which is why that was updated
        // first.
        FrameInvalidateLayers(hdr->frameId, 1u << GM_CTL_SKILL_IMAGE_CONTENT_LAYER);
        break;
    // Without this, a later frame that received the same id would start out grown.
    case FRAME_MSG_DESTROY:
        if (s_placeHoverSlot == hdr->frameId)
            s_placeHoverSlot = 0;
        break;
    // Only the tip is handled here; the message then goes on to the base, which shows the icon.
    // Skill 0 and ids past the table get no tip, and an earlier one is removed.
    case GM_CTL_SKILL_IMAGE_MSG_SET_SKILL:
        if (param1 && param1 < SKILLS) {
            const TipSkillMsgCreate tip = {(uint32_t)param1, 0, TipSkillMsgCreate::POWER_AGENT_RANK,
                                           CharCliGetControlledAgent(), 0};
            FrameSetTip(hdr->frameId, 0, GmTipSkillProc, &tip, sizeof(tip));
        } else {
            FrameClearTip(hdr->frameId);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmDlgSkillPlaceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    PlaceState* s = PlaceGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        PlaceCreate(hdr, param1);
        break;
    // The slot is cleared after the delete, so a later message finds no state. FrameDefProc still
    // gets the message.
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    // After Equip this does nothing, as PlaceAnswer has already been used. The break lets the
    // default handling go on with the close.
    case FRAME_MSG_CLOSE_QUERY:
        if (s)
            PlaceAnswer(s, GM_SKILL_PLACE_NONE);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!s || !n)
            break;
        if (n->childId == GM_SKILL_PLACE_CHILD_EQUIP && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            PlaceEquip(s);
            return 0;
        }
        // Sends no answer itself: FrameClose leads to the close query above, which does.
        if (n->childId == GM_SKILL_PLACE_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameClose(hdr->frameId);
            return 0;
        }
        if (n->childId >= GM_SKILL_PLACE_CHILD_SLOT_FIRST && n->childId <= GM_SKILL_PLACE_CHILD_SLOT_LAST &&
            n->notifyId == FRAME_NOTIFY_MOUSE) {
            PlaceChoose(s, n->childId);
            return 0;
        }
        break;
    }
    // The record names the agent whose bar changed. Changes to other agents' bars are ignored,
    // since the slots show the controlled character.
    case CHAR_UI_SKILL_BAR:
        if (s && param1 && reinterpret_cast<const CharUiSkillAgent*>(param1)->agent == CharCliGetControlledAgent())
            PlaceRefreshSlots(s);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
