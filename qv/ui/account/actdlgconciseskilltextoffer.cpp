// The offer of concise skill descriptions (see actdlgconciseskilltextoffer.h).
//
// From the top (F the font height): the explanation, 2F, the full example,
// F, the button that keeps full descriptions, 2F, the concise example, F,
// the button that chooses concise ones.  The dialog is as wide as its
// widest part, and at least 400 units or the wider button: the texts are
// measured at that width.
#include "qv/ui/account/actdlgconciseskilltextoffer.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actlayout.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Runs a one-question dialog made of three texts and two buttons. Creation puts a small state
// block in the frame's slot and builds the children. The size query and the layout then walk the
// same order table, so the height asked for matches the height the layout uses up. A click on
// either button stores the preferences, tells the owner and destroys the frame if it still exists;
// destruction frees the state.
enum : unsigned {
    OFFER_CLASS_FLAGS = 0x30,
    OFFER_BUTTON_STYLES = 0x20300,
    OFFER_TEXT_STYLES = 768,
    OFFER_TEXT_CONCISE_BUTTON = 81865,
    OFFER_TEXT_FULL_BUTTON = 81866,
    OFFER_TEXT_EXPLANATION = 81867,
    OFFER_TEXT_CONCISE = 81868,
    OFFER_TEXT_FULL = 81869,
};

struct OfferDialog {
    unsigned frameId;
};

// Null when the frame has no slot or when creation stopped before storing the state; the destroy
// case relies on this to skip the free.
OfferDialog* OfferGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<OfferDialog*>(*hdr->param) : nullptr;
}

// The example: the skill's name and its description in the chosen form.
const wchar_t* OfferExample(unsigned textId, bool concise) {
    // Without a skill record the name falls back to text id 0, while the description is still
    // asked for by skill number. The arguments are pairs of parameter id and value closed by 0:
    // the name is the first coded parameter, the description the next.
    const ConstSkill* skill = ConstSkillGet(ACT_OFFER_SKILL);
    const wchar_t* name = TextEncodeId(skill ? skill->nameTextId : 0);
    return TextEncodeIdArgs(textId, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED1 + 1,
                            GmSkillGetDescriptionMode(ACT_OFFER_SKILL, concise), 0);
}

void OfferCreate(unsigned frame) {
    static const struct {
        unsigned child, textId;
    } buttons[] = {{ACT_OFFER_CHILD_BTN_CONCISE, OFFER_TEXT_CONCISE_BUTTON},
                   {ACT_OFFER_CHILD_BTN_FULL, OFFER_TEXT_FULL_BUTTON}};
    // A child that cannot be created is skipped without stopping the others; measuring and layout
    // look children up by number and pass over missing ones.
    for (const auto& b : buttons)
        if (unsigned button = FrameCreate(frame, OFFER_BUTTON_STYLES, b.child, UiCtlBtnProc, nullptr, nullptr))
            CtlBtnSetCodedText(button, TextEncodeId(b.textId));
    if (unsigned text = FrameCreate(frame, OFFER_TEXT_STYLES, ACT_OFFER_CHILD_TEXT, CtlTextMlProc, nullptr, nullptr))
        CtlTextMlSetCodedText(text, TextEncodeId(OFFER_TEXT_EXPLANATION));
    if (unsigned text = FrameCreate(frame, OFFER_TEXT_STYLES, ACT_OFFER_CHILD_CONCISE, CtlTextMlProc, nullptr, nullptr))
        CtlTextMlSetCodedText(text, OfferExample(OFFER_TEXT_CONCISE, true));
    if (unsigned text = FrameCreate(frame, OFFER_TEXT_STYLES, ACT_OFFER_CHILD_FULL, CtlTextMlProc, nullptr, nullptr))
        CtlTextMlSetCodedText(text, OfferExample(OFFER_TEXT_FULL, false));
}

// Either answer: the offer is not made again, the choice is kept, the
// owner told, the dialog closed.
void OfferChoose(unsigned frame, bool concise) {
    // Both flags are written before the owner is told, so a handler that reads them during the
    // notification finds the final answer.
    PrefSetFlag(ACT_OFFER_PREF_FLAG_OFFER, 0);
    PrefSetFlag(ACT_OFFER_PREF_FLAG_CONCISE, concise ? 1 : 0);
    FrameNotify(frame, concise ? ACT_OFFER_NOTIFY_CONCISE : ACT_OFFER_NOTIFY_FULL, 0, 0);
    // The owner's handler may already have destroyed the dialog, hence the check before destroying
    // it here.
    if (FrameIsValid(frame))
        FrameDestroy(frame);
}

float OfferNaturalWidth(unsigned frameId, float width) {
    if (!frameId)
        return 0;
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frameId, &limits).w;
}

// The measuring width: the wider button, at least 400.
float OfferMeasureWidth(unsigned frame) {
    // Buttons 380 and 450 wide give 450; 300 and 350 leave the minimum of 400. A missing button
    // measures 0 and has no effect.
    float w = ACT_OFFER_MIN_WIDTH;
    for (unsigned child : {ACT_OFFER_CHILD_BTN_CONCISE, ACT_OFFER_CHILD_BTN_FULL}) {
        const float b = OfferNaturalWidth(FrameGetChild(frame, child), 0);
        if (b > w)
            w = b;
    }
    return w;
}

// Order on screen, not order of child numbers. This table and the gap table below share one index,
// so moving or adding a part means changing both.
const unsigned s_offerOrder[] = {ACT_OFFER_CHILD_TEXT, ACT_OFFER_CHILD_FULL, ACT_OFFER_CHILD_BTN_FULL,
                                 ACT_OFFER_CHILD_CONCISE, ACT_OFFER_CHILD_BTN_CONCISE};
// The gap above each part after the first, in font heights.
const float s_offerGapBefore[] = {0, 2, 1, 2, 1};

bool OfferIsButton(unsigned child) {
    return child == ACT_OFFER_CHILD_BTN_CONCISE || child == ACT_OFFER_CHILD_BTN_FULL;
}

// The 6 font heights are the sum of the gap table (0 + 2 + 1 + 2 + 1). With a font height of 16
// and parts 300 high in total, the answer is 396. A missing part loses its height but keeps its
// gap, just as in OfferLayout.
void OfferSizeQuery(unsigned frame, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const float f = FrameGetFontHeight(frame);
    const float w = OfferMeasureWidth(frame);
    float width = 0, height = 0;
    for (unsigned child : s_offerOrder) {
        const unsigned id = FrameGetChild(frame, child);
        if (!id)
            continue;
        // Buttons are measured without the common width, since they keep their own; texts get it
        // as their wrapping limit.
        const FrameSizeF limits = {OfferIsButton(child) ? 0 : w, 0};
        const FrameSizeF size = FrameCalcDims(id, &limits);
        if (size.w > width)
            width = size.w;
        height += size.h;
    }
    *query->result = {width, height + 6 * f};
}

void OfferLayout(unsigned frame, const FrameClientChangedRecord* record) {
    if (!record)
        return;
    const float f = FrameGetFontHeight(frame);
    const float w = record->clientWidth;
    // Heights count upward from the bottom, so y starts at the client height and falls. With
    // height 600, font height 16 and an explanation 80 high, the explanation is placed at 520 and
    // the full example hangs from 488.
    float y = record->clientHeight;
    for (unsigned i = 0; i < sizeof(s_offerOrder) / sizeof(s_offerOrder[0]); ++i) {
        y -= s_offerGapBefore[i] * f;
        const unsigned id = FrameGetChild(frame, s_offerOrder[i]);
        if (!id)
            continue;
        if (OfferIsButton(s_offerOrder[i])) {
            const FrameSizeF limits = {0, 0};
            const FrameSizeF size = FrameCalcDims(id, &limits);
            // A button wider than the client area is cut to its width and starts at 0; a narrower
            // one is centred, so 200 in 500 starts at 150.
            const float bw = size.w < w ? size.w : w;
            ActPlace(id, (w - bw) / 2, y - size.h, bw, size.h);
            y -= size.h;
        } else {
            const float h = ActNaturalHeight(id, w);
            ActPlace(id, 0, y - h, w, h);
            y -= h;
        }
    }
}

}  // namespace

int ActDlgSkillTextOfferProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc, OFFER_CLASS_FLAGS);
        return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameDefProc(hdr, param1, param2);
        // The slot must exist and be empty: storing over an earlier state would lose it. Otherwise
        // the dialog stays without children.
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return result;
        }
        OfferDialog* dialog = static_cast<OfferDialog*>(ALLOC(sizeof(OfferDialog), MEM_FLAG_ZERO));
        if (!dialog)
            return result;
        dialog->frameId = frame;
        *hdr->param = dialog;
        // The state is already in the slot here, so a destroy message from now on finds and frees
        // it.
        OfferCreate(frame);
        return result;
    }
    case FRAME_MSG_CREATED:
        FramePushClass(frame, UiCtlDlgProc, 0);
        break;
    case FRAME_MSG_DESTROY:
        if (OfferDialog* dialog = OfferGet(hdr)) {
            FREE(dialog);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            if (n->childId == ACT_OFFER_CHILD_BTN_CONCISE)
                OfferChoose(frame, true);
            else if (n->childId == ACT_OFFER_CHILD_BTN_FULL)
                OfferChoose(frame, false);
        }
        // OfferChoose may have destroyed the frame and freed the state, so the message ends here
        // and is not passed on to the default handler.
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        // Default handling runs first, so the placement done here is the one that stands.
        const int result = FrameDefProc(hdr, param1, param2);
        OfferLayout(frame, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        return result;
    }
    case FRAME_MSG_SIZE_QUERY:
        OfferSizeQuery(frame, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
