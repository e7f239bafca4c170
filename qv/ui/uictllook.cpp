// Page, selectable-text, label and fading-panel looks.  Each class answers
// only the look requests below and passes every other message on; none
// keeps state but the fading panel, whose object holds its layout.
#include "qv/ui/uictllook.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "qv/ui/uiart.h"

namespace {

// HIGHLIGHT_LAYER is a bit position, not a mask: layer 5 is tested in a record's layerMask as 1 <<
// 5, which is 0x20. The colours are ARGB with a full alpha byte.
enum : unsigned {
    LOOK_BLEND = 7,
    LOOK_TEXT_STYLE = 6,
    LABEL_TEXT_STYLE = 8,
    HIGHLIGHT_LAYER = 5,
    LOOK_COLOR_WHITE = 0xFFFFFFFFu,
    LOOK_COLOR_GREY = 0xFFA0A0A0u,
    COLOR_TEXT = 0xFFF0F0F0u,
    COLOR_SELECTED = 0xFFFFEAB8u,
    LABEL_STYLE_VCENTER = 0x20000,
};

const float FADE_LOW = 0.7f, FADE_HIGH = 1.0f, FADE_SECONDS = 0.2f;

// Holds a path for the length of one call. Built as a temporary in an argument list, it lives
// until that full expression ends, so the pointer to text must not be kept after the call returns.
struct LookArtPath {
    explicit LookArtPath(unsigned fileId) { ArchiveFileIdToPath(fileId, text); }
    wchar_t text[ARCHIVE_PATH_CHARS];
};

// Draws only when bit 0 of layerMask is set, that is, for layer 0. With another layer or no record
// it does nothing, and the callers pass the content message on either way.
void Background(unsigned frameId, const FrameContentRecord* record, unsigned art) {
    if (record && (record->layerMask & 1u))
        FrameAddContentArt(frameId, &record->frameRect, LookArtPath(art).text, Coord2u{32, 32}, LOOK_BLEND, 0, 0, nullptr);
}

// The inset messages carry their result record in param2. Callers test the pointer before they
// write through it and answer 1 even when it is null.
FrameRectF* Insets(uintptr_t param2) {
    return reinterpret_cast<FrameRectF*>(param2);
}

// The fading panel's object: only its layout, which the template applies
// and measures.
class CFadePanel : public CCtlInstanceBase {
public:
    void BuildLayout(Ui::CLayout* layout) override { (void)layout; }
};

// Whether a frame is the panel or lies inside it.
bool LookInside(unsigned panel, unsigned frameId) {
    // Id 0 counts as outside, so a change from a child to 0 is a departure and fades the panel
    // down.
    return frameId && (frameId == panel || FrameIsAncestor(panel, frameId));
}

}  // namespace

int UiCtlPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Answers with the base control's procedure, not with this look's own.
        FrameAnswerClassQuery(param1, CtlPageProc);
        return 0;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = Insets(param2))
            *insets = {0, 0, 0, 0};
        return 1;
    case CTL_PAGE_MSG_METRICS:
        if (CtlPageMetrics* metrics = reinterpret_cast<CtlPageMetrics*>(param2)) {
            // Only param1 0 receives the game's body and tab procedures. Another value gets a
            // cleared record with null procedures and zero sizes, so no leftover contents of the
            // caller's record survive.
            if (param1 == 0)
                *metrics = {UiCtlPageBodyProc, UiCtlPageTabProc, 8.0f, 0.0f, -2.0f, 26.0f, 0.0f};
            else
                *metrics = {nullptr, nullptr, 0, 0, 0, 0, 0};
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlPageBodyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT:
        Background(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1), UI_ART_PAGE_BODY);
        // After drawing, the message still goes on to FrameDefProc; the insets below are answered
        // here in full.
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = Insets(param2))
            *insets = {8, 12, 8, 8};
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlPageTabProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT:
        // Reported as handled with nothing drawn. The tab's picture comes from the content case
        // below.
        return 1;
    case FRAME_MSG_CONTENT:
        Background(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1),
                   CtlGetValue72(hdr->frameId) ? UI_ART_PAGE_TAB_CHECKED : UI_ART_PAGE_TAB);
        break;
    case FRAME_MSG_CLIENT_INSETS:
        // The second and fourth insets add up to 16 in both states (12 + 4 and 14 + 2). A checked
        // tab therefore shifts its contents by two units without changing the room they have; keep
        // the sums equal when changing either set.
        if (FrameRectF* insets = Insets(param2))
            *insets = CtlGetValue72(hdr->frameId) ? FrameRectF{16, 12, 16, 4} : FrameRectF{16, 14, 16, 2};
        return 1;
    case CTL_BTN_MSG_DRAW_LABEL: {
        const FrameTextRecord* text = reinterpret_cast<const FrameTextRecord*>(param1);
        // A record without text or rectangle draws nothing but still counts as handled.
        if (!text || !text->text || !text->rect)
            return 1;
        const uint32_t colour = FrameIsEnabled(hdr->frameId) ? LOOK_COLOR_WHITE : LOOK_COLOR_GREY;
        FrameSetText(hdr->frameId, text->text, ~0u, text->rect, (unsigned)text->value1, LOOK_TEXT_STYLE,
                     text->style | 0x40, colour, nullptr, nullptr, FRAME_TEXT_LAYER);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlTextSelectableProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextSelectableProc);
        return 0;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = Insets(param2))
            *insets = {1, 2, 1, 0};
        return 1;
    case CTL_TEXTSEL_MSG_DRAW_TEXT:
    case CTL_TEXTSEL_MSG_DRAW_NUMBER: {
        const FrameTextRecord* text = reinterpret_cast<const FrameTextRecord*>(param1);
        if (!text || !text->text || !text->rect)
            return 1;
        // Starts at 0, so a control that writes no answer is drawn as not selected.
        int selected = 0;
        FrameSendMessage(frameId, CTL_TEXTSEL_MSG_GET_SELECTED, 0, reinterpret_cast<uintptr_t>(&selected));
        // Disabled wins over selected: a selected line in a disabled frame is grey.
        const uint32_t colour = !FrameIsEnabled(frameId) ? LOOK_COLOR_GREY : selected ? COLOR_SELECTED : COLOR_TEXT;
        // Text and number drawing share this code and differ in the lowest effect bit alone: with
        // a style of 0, text gets 16 and a number 17.
        const unsigned effects = text->style | (hdr->msgId == CTL_TEXTSEL_MSG_DRAW_TEXT ? 16u : 17u);
        FrameSetText(frameId, text->text, ~0u, text->rect, (unsigned)text->value1 | 4u, LOOK_TEXT_STYLE, effects,
                     colour, nullptr, nullptr, FRAME_TEXT_LAYER);
        return 1;
    }
    case CTL_TEXTSEL_MSG_DRAW_BACKGROUND: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & (1u << HIGHLIGHT_LAYER))) {
            int selected = 0, selectable = 0;
            FrameSendMessage(frameId, CTL_TEXTSEL_MSG_GET_SELECTED, 0, reinterpret_cast<uintptr_t>(&selected));
            FrameSendMessage(frameId, CTL_TEXTSEL_MSG_GET_SELECTABLE, 0, reinterpret_cast<uintptr_t>(&selectable));
            // The mouse-over highlight needs a selectable line, while the selected state is passed
            // on regardless of selectable.
            UiArtDrawHighlight(frameId, &record->frameRect, HIGHLIGHT_LAYER, selected != 0,
                               selectable && FrameIsMouseOver(frameId), nullptr);
        }
        return 1;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // The default handling runs first and the text style is set on the frame afterwards; its
        // result is returned unchanged.
        int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, LABEL_TEXT_STYLE);
        return result;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = Insets(param2)) {
            // Half a font height goes on both sides, so a font height of 16 gives insets of 8 and
            // 8. Without the style bit both are 0.
            const float half = (hdr->styles & LABEL_STYLE_VCENTER) ? FrameGetFontHeight(hdr->frameId) / 2 : 0.0f;
            *insets = {0, half, 0, half};
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlFadePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The object is created before the frame's opacity is touched, and the panel starts at the
        // low end of the fade, matching a mouse that is outside.
        int result = CtlInstance<CFadePanel>(hdr, param1, param2);
        FrameSetOpacity(hdr->frameId, FADE_LOW);
        // Asks for the mouse focus message that the next case depends on.
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_MOUSE_FOCUS);
        return result;
    }
    case FRAME_MSG_MOUSE_FOCUS:
        if (const FrameMouseFocusRecord* change = reinterpret_cast<const FrameMouseFocusRecord*>(param1)) {
            const bool now = LookInside(hdr->frameId, change->newId);
            const bool before = LookInside(hdr->frameId, change->oldId);
            // Fades only when the mouse crosses the panel's border. Moving from one child to
            // another gives true for both ids and starts nothing, so the panel doesn't flicker.
            if (now != before)
                FrameFadeOpacity(hdr->frameId, now ? FADE_LOW : FADE_HIGH, now ? FADE_HIGH : FADE_LOW,
                                 FADE_SECONDS, 0);
        }
        break;
    // These class messages go straight to FrameDefProc, before the check for a panel object and
    // the call into its template below.
    case FRAME_MSG_CLASS_QUERY:
    case FRAME_MSG_CLASS_REGISTERED:
    case FRAME_MSG_CLASS_RELEASED:
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    // A message that brings an object slot must find it filled, which the create case has seen to.
    ASSERT_MSG(!hdr->param || *hdr->param, "hdr.param == NULL || *hdr.param != NULL");
    return CtlInstance<CFadePanel>(hdr, param1, param2);
}
