// The game's control skins.
//
// Every skin here sits above an engine control in the frame's class chain.
// The control keeps its state and behaviour and sends itself its drawing
// requests: standard elements (message 1: element, state, rectangle, layer,
// model out), labels and item texts, the client insets (19) and the look
// metrics of its own messages.  A skin answers those with the game's art
// and ends the message there, so the control's plain look is not drawn as
// well; everything else goes on down the chain (FrameDefProc).
//
// Art is drawn with the frame system's content operations: a nine-slice
// stretch of a whole art file (FrameAddContentArt), a part of an art file
// (FrameSetContentArt) or one image of an image list (FrameAddContentModel).
// A button is lit when it is checked or pushed.
#include "qv/ui/uictlskin.h"

#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditac.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grmodel.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uictllook.h"

namespace {

// Blend numbers, colours and layers shared by the skins below. The layer values are bit positions
// as well: a frame paints layer n when bit n of a content record's layerMask is set, so the title
// banner on layer 2 tests mask 0x4 and the panel overlay on layer 9 tests 0x200. Changing a layer
// here moves both the test and the drawing.
enum : unsigned {
    SKIN_BLEND = 7,
    HOVER_BLEND = 14,
    HOVER_FLAGS = 0x100000,
    PANEL_8_BLEND = 4,
    COLOR_WHITE = 0xFFFFFFFFu,
    COLOR_GREY = 0xFFA0A0A0u,
    COLOR_LIST_TEXT = 0xFFF0F0F0u,
    COLOR_LIST_SELECTED = 0xFFFFEAB8u,
    COLOR_HALF_CLEAR = 0x80FFFFFFu,
    TITLE_BANNER_LAYER = 2,
    TITLE_TEXT_STYLE = 8,
    TITLE_STYLE_VALUE = 16,
    PANEL_OVERLAY_LAYER = 9,
    LIST_HIGHLIGHT_LAYER = 4,
};

// Turns an art file id into the archive path text that the drawing calls take. It is used as a
// temporary, so text lives only until the end of the full expression that makes it: pass it
// straight into a call and never store the pointer.
struct SkinArtPath {
    explicit SkinArtPath(unsigned fileId) { ArchiveFileIdToPath(fileId, text); }
    wchar_t text[ARCHIVE_PATH_CHARS];
};

// Image lists shared by all frames of a class. They are made when the class is registered and
// closed when it is released, and they stay null if the art gave no list, so drawing code has to
// test them first.
HFrameImageList s_btnCheckImageList;
HFrameImageList s_expandImageList;
HFrameImageList s_scrollImageListV, s_scrollImageListH;

// Cuts one art file into count images of equal size. The art must be large enough for them: six 21
// x 21 check images take 126 of the 128 texels across, and four 16 x 16 expand images fill a 32 x
// 32 file as two rows of two. A failure is logged and returned as null, which leaves the images
// undrawn.
HFrameImageList MakeList(unsigned art, Coord2u image, Coord2u artDims, unsigned count) {
    HFrameImageList list = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, SKIN_BLEND, 0,
                                                image, artDims, SkinArtPath(art).text, count);
    if (!list)
        LogMsg(LOG_SEVERITY_WARNING, "Control skins: no image list from art %u", art);
    return list;
}

// Closes a list if there is one and clears the handle. The clearing matters because the
// registration code makes a new list only when the handle is null, and a second release then does
// nothing.
void SkinCloseList(HFrameImageList* list) {
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

// The control puts the address for the resulting model into its element record. Handing that
// address on gives the model to the control, so the skins do not close it themselves;
// PanelContent, which asks for a model of its own, does.
HGrModel* SkinElementOut(const FrameElementRecord* element) {
    return reinterpret_cast<HGrModel*>(element->model);
}

void Stretch(unsigned frameId, const FrameRectF* rect, unsigned art, Coord2u dims, unsigned blend, unsigned layer,
             HGrModel* out) {
    FrameAddContentArt(frameId, rect, SkinArtPath(art).text, dims, blend, 0, layer, out);
}

// The hover art over a rectangle, as buttons and drop lists show it while
// the mouse is over them.
void Hover(unsigned frameId, const FrameRectF* rect, unsigned layer) {
    // Callers draw this after the back art and on the same layer. The full 32 x 32 art goes over
    // the rectangle as a single part, not as a nine-slice, and no model is asked for.
    FrameSetContentArt(frameId, rect, SkinArtPath(UI_ART_BTN_HOVER).text, Coord2u{32, 32}, FramePointF{0, 0},
                       FramePointF{32, 32}, HOVER_BLEND, HOVER_FLAGS, layer, nullptr);
}

// Value 72 is the checked state and value 73 the pushed state; CheckImage needs them apart, while
// backs and insets need just this combination.
bool Lit(unsigned frameId) {
    return CtlGetValue72(frameId) || CtlGetValue73(frameId);
}

// ---- button ----

unsigned ButtonBackArt(const FrameMsgHdr* hdr) {
    // Picks the back by precedence: the compact look first, then disabled, then the default or
    // enter style, then lit. A disabled button therefore looks the same whether it is checked or
    // not, and a compact button ignores the default style.
    const unsigned frameId = hdr->frameId;
    const bool enabled = FrameIsEnabled(frameId);
    const bool lit = Lit(frameId);
    if (hdr->classFlags & UI_CTL_BTN_COMPACT)
        return !enabled ? UI_ART_BTN_COMPACT_DISABLED : lit ? UI_ART_BTN_COMPACT_LIT : UI_ART_BTN_COMPACT;
    if (!enabled)
        return UI_ART_BTN_BACK_DISABLED;
    if (hdr->styles & (CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_ENTER))
        return lit ? UI_ART_BTN_BACK_DEFAULT_LIT : UI_ART_BTN_BACK;
    return lit ? UI_ART_BTN_BACK_LIT : UI_ART_BTN_BACK_PLAIN;
}

// Index into the six check images. Enabled buttons count 2 for checked and 1 for pushed, so
// checked and pushed gives 3. Disabled buttons ignore the push and run the other way round: 4 is
// checked and 5 is unchecked.
unsigned CheckImage(unsigned frameId) {
    const bool checked = CtlGetValue72(frameId) != 0;
    if (!FrameIsEnabled(frameId))
        return checked ? 4 : 5;
    const bool pushed = CtlGetValue73(frameId) != 0;
    return (checked ? 2 : 0) + (pushed ? 1 : 0);
}

void ButtonElement(const FrameMsgHdr* hdr, const FrameElementRecord* element) {
    const unsigned frameId = hdr->frameId;
    if (element->element == CTL_BTN_ELEMENT_BACKGROUND) {
        // A button that shows a check box gets no back art. UiCtlBtnProc still answers the request
        // as handled, so the engine's plain background does not appear either.
        if (!(hdr->styles & CTL_BTN_STYLE_NO_BOX))
            return;
        Stretch(frameId, &element->rect, ButtonBackArt(hdr), Coord2u{32, 32}, SKIN_BLEND, element->layer,
                SkinElementOut(element));
        if (FrameIsMouseOver(frameId))
            Hover(frameId, &element->rect, element->layer);
    } else if (element->element == CTL_BTN_ELEMENT_BOX) {
        if (s_btnCheckImageList)
            FrameAddContentModel(frameId, &element->rect, s_btnCheckImageList, CheckImage(frameId), element->layer,
                                 SkinElementOut(element));
    }
}

// Fills the distances from the frame's edges to its label area. Buttons with a check box leave the
// caller's values as they were. y grows upwards in these rectangles, so y0 is the bottom distance
// and y1 the top one.
void ButtonInsets(const FrameMsgHdr* hdr, FrameRectF* insets) {
    if (!insets || !(hdr->styles & CTL_BTN_STYLE_NO_BOX))
        return;
    const bool compact = (hdr->classFlags & UI_CTL_BTN_COMPACT) != 0;
    *insets = compact ? FrameRectF{6, 5, 8, 6} : FrameRectF{10, 11, 10, 9};
    // The shift takes from one side what it gives to the opposite one, so the label area moves
    // without changing size. A full-size button goes from {10, 11, 10, 9} to {11, 10, 9, 10}:
    // still 20 units across and 20 in height. A compact one goes from {6, 5, 8, 6} to {6, 4, 8,
    // 7}.
    if (Lit(hdr->frameId)) {
        // The label moves one unit down (and right).
        const FrameRectF shift = compact ? FrameRectF{0, -1, 0, 1} : FrameRectF{1, -1, -1, 1};
        insets->x0 += shift.x0;
        insets->y0 += shift.y0;
        insets->x1 += shift.x1;
        insets->y1 += shift.y1;
    }
}

void ButtonLabel(const FrameMsgHdr* hdr, const FrameTextRecord* text) {
    if (!text || !text->text || !text->rect)
        return;
    // Bit 0 of value2 greys the label of a button that is still enabled.
    const bool grey = !FrameIsEnabled(hdr->frameId) || (text->value2 & 1);
    FrameSetText(hdr->frameId, text->text, ~0u, text->rect, (unsigned)text->value1, FRAME_TEXT_STYLE_DEFAULT,
                 text->style | 0x40, grey ? COLOR_GREY : COLOR_WHITE, nullptr, nullptr, FRAME_TEXT_LAYER);
}

// ---- scroll bar ----

void ScrollElement(const FrameMsgHdr* hdr, const FrameElementRecord* element) {
    const unsigned frameId = hdr->frameId;
    const bool horizontal = (hdr->styles & CTL_SCROLL_STYLE_HORIZONTAL) != 0;
    HFrameImageList arrows = horizontal ? s_scrollImageListH : s_scrollImageListV;
    // Starts at "none" so that no arrow is drawn pressed if the message leaves the value alone.
    unsigned pressed = CTL_SCROLL_HIT_NONE;
    FrameSendMessage(frameId, CTL_SCROLL_MSG_GET_ELEMENT, 0, reinterpret_cast<uintptr_t>(&pressed));
    switch (element->element) {
    // The arrow lists hold start, end, pressed start, pressed end, in that order, so a pressed
    // arrow is its normal image plus 2. Both orientations use the same order.
    case CTL_SCROLL_ELEMENT_END_ARROW:
        if (arrows)
            FrameAddContentModel(frameId, &element->rect, arrows, pressed == CTL_SCROLL_HIT_END_ARROW ? 3 : 1,
                                 element->layer, SkinElementOut(element));
        break;
    case CTL_SCROLL_ELEMENT_START_ARROW:
        if (arrows)
            FrameAddContentModel(frameId, &element->rect, arrows, pressed == CTL_SCROLL_HIT_START_ARROW ? 2 : 0,
                                 element->layer, SkinElementOut(element));
        break;
    case CTL_SCROLL_ELEMENT_THUMB:
        // The thumb art is laid over the rectangle in one piece, while the track below goes
        // through the nine-slice stretch.
        FrameSetContentArt(frameId, &element->rect,
                           SkinArtPath(horizontal ? UI_ART_SCROLL_THUMB_H : UI_ART_SCROLL_THUMB_V).text,
                           Coord2u{16, 16}, FramePointF{0, 0}, FramePointF{16, 16}, SKIN_BLEND, 0, element->layer,
                           SkinElementOut(element));
        break;
    case CTL_SCROLL_ELEMENT_TRACK:
        Stretch(frameId, &element->rect, horizontal ? UI_ART_SCROLL_TRACK_H : UI_ART_SCROLL_TRACK_V,
                Coord2u{16, 16}, SKIN_BLEND, element->layer, SkinElementOut(element));
        break;
    default:
        break;
    }
}

// ---- panel ----

void PanelContent(const FrameMsgHdr* hdr, const FrameContentRecord* record) {
    // Draws the panel's back for the layer being painted. The frame can ask for some layers and
    // not others, so each look first checks its own bit and draws nothing when that layer was not
    // requested.
    if (!record)
        return;
    const unsigned flags = hdr->classFlags;
    unsigned art, blend = SKIN_BLEND, layer;
    // The overlay flag comes before the look flags: an overlay panel draws on layer 9 and has no
    // art on layer 0, whatever look is set along with it.
    if (flags & UI_CTL_PANEL_OVERLAY) {
        if (!(record->layerMask & (1u << PANEL_OVERLAY_LAYER)))
            return;
        art = UI_ART_PANEL_OVERLAY;
        layer = PANEL_OVERLAY_LAYER;
    } else {
        if (!(record->layerMask & 1u))
            return;
        layer = 0;
        // If several look flags are set, the first match in this chain wins. UiCtlPanelProc
        // chooses its insets by LOOK_8 first too, so keep LOOK_8 at the head or the art and the
        // insets will disagree.
        if (flags & UI_CTL_PANEL_LOOK_8) {
            art = UI_ART_PANEL_8;
            blend = PANEL_8_BLEND;
        } else if (flags & UI_CTL_PANEL_LOOK_2) {
            art = UI_ART_PANEL_2;
        } else if (flags & UI_CTL_PANEL_LOOK_4) {
            art = UI_ART_PANEL_4;
        } else if (flags & UI_CTL_PANEL_LOOK_10) {
            art = UI_ART_PANEL_10;
        } else {
            art = UI_ART_PANEL;
        }
    }
    // Unlike the element skins, this asks for the model itself so that it can be tinted. The
    // handle belongs to this function and is closed whether or not a tint was applied; null means
    // there is nothing to tint or close.
    HGrModel model = nullptr;
    Stretch(hdr->frameId, &record->frameRect, art, Coord2u{32, 32}, blend, layer, &model);
    if (model) {
        if (flags & UI_CTL_PANEL_HALF_CLEAR) {
            // GrModelSetColor takes an address, which an enum constant does not have, hence the
            // local copy. The alpha byte 0x80 is 128 of 255, about half.
            const uint32_t colour = COLOR_HALF_CLEAR;
            GrModelSetColor(model, &colour);
        }
        HandleClose(model);
    }
}

FRAMEPROC* ProcOut(uintptr_t param) {
    return reinterpret_cast<FRAMEPROC*>(param);
}

}  // namespace

// Skin over the engine's push button, check box and similar styles. Drawing, insets, label and box
// metrics are answered here and end with 1, even when a null record or an undrawn element means
// nothing was put on screen; the size query is passed down first and then adjusted.
int UiCtlBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT:
        if (param1)
            ButtonElement(hdr, reinterpret_cast<const FrameElementRecord*>(param1));
        return 1;
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlBtnProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // Registration is expected once per release. If the assertion is passed over, the test
        // below keeps the existing list so that its handle is not lost.
        ASSERT_MSG(!s_btnCheckImageList, "!s_btnCheckImageList");
        if (!s_btnCheckImageList)
            s_btnCheckImageList = MakeList(UI_ART_BTN_CHECK, Coord2u{21, 21}, Coord2u{128, 32}, 6);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        SkinCloseList(&s_btnCheckImageList);
        return 0;
    case FRAME_MSG_CLIENT_INSETS:
        ButtonInsets(hdr, reinterpret_cast<FrameRectF*>(param2));
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        // The base must measure first, because the least width is applied to its result. With the
        // 100 flag a button measured at 80 becomes 100 and one at 130 stays 130; if both flags are
        // set, 120 wins. The height is left alone.
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            float least = (hdr->classFlags & UI_CTL_BTN_WIDTH_120)   ? 120.0f
                          : (hdr->classFlags & UI_CTL_BTN_WIDTH_100) ? 100.0f
                                                                     : 0.0f;
            if (query->result->w < least)
                query->result->w = least;
        }
        return result;
    }
    case CTL_BTN_MSG_DRAW_LABEL:
        ButtonLabel(hdr, reinterpret_cast<const FrameTextRecord*>(param1));
        return 1;
    case CTL_BTN_MSG_BOX_METRICS:
        if (CtlBtnBoxMetrics* box = reinterpret_cast<CtlBtnBoxMetrics*>(param2))
            *box = {18, 18, 4};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// Replaces the back of UiCtlBtnProc with a small picture that carries the whole state. Elements
// other than the background, and messages not handled here, go on to that button skin.
int UiCtlExpandBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // The third argument passes style bits along with the base class, as UiCtlSpinProc does
        // with its arrows-only style.
        FrameAnswerClassQuery(param1, UiCtlBtnProc, 0x18000);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        ASSERT_MSG(!s_expandImageList, "!s_imageList");
        if (!s_expandImageList)
            s_expandImageList = MakeList(UI_ART_EXPAND_BTN, Coord2u{16, 16}, Coord2u{32, 32}, 4);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        // A list whose art could not be read is missing here; that was
        // logged when it was made and is no reason to stop.
        SkinCloseList(&s_expandImageList);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element || element->element != CTL_BTN_ELEMENT_BACKGROUND)
            return FrameDefProc(hdr, param1, param2);
        const bool checked = CtlGetValue72(hdr->frameId) != 0;
        const bool over = FrameIsMouseOver(hdr->frameId);
        // The image is 2 for checked plus 1 for mouse over, which covers the four images of the
        // list. The pushed and disabled states have no picture of their own.
        const unsigned image = checked && over ? 3 : checked ? 2 : over ? 1 : 0;
        if (s_expandImageList)
            FrameAddContentModel(hdr->frameId, &element->rect, s_expandImageList, image, element->layer,
                                 SkinElementOut(element));
        return 1;
    }
    case FRAME_MSG_CLIENT_INSETS:
        // Overrides the margins that the button skin below would set, leaving the full frame to
        // the client area.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {0, 0, 0, 0};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiMsgBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, DlgMsgProc);
        return 0;
    case DLG_MSG_MSG_SKIN:
        // Tells the message dialog which classes to build its parts from: the game's button and
        // the game's view, so those parts take these skins too.
        if (DlgMsgSkin* skin = reinterpret_cast<DlgMsgSkin*>(param2))
            *skin = {UiCtlBtnProc, UiCtlViewProc};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlViewProc);
        return 0;
    // The view asks which class its scroll bars should have; the answer goes out through param2,
    // which may be null.
    case CTL_VIEW_MSG_SCROLL_SKIN:
        if (param2)
            *ProcOut(param2) = UiCtlScrollProc;
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// One class serves both orientations, so registration makes the vertical and the horizontal arrow
// list together, and ScrollElement picks one by the frame's style. Each list is made only if
// missing, so registering again neither replaces nor loses a handle.
int UiCtlScrollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlScrollProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        if (!s_scrollImageListV)
            s_scrollImageListV = MakeList(UI_ART_SCROLL_ARROWS_V, Coord2u{16, 16}, Coord2u{64, 16}, 4);
        if (!s_scrollImageListH)
            s_scrollImageListH = MakeList(UI_ART_SCROLL_ARROWS_H, Coord2u{16, 16}, Coord2u{64, 16}, 4);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        SkinCloseList(&s_scrollImageListV);
        SkinCloseList(&s_scrollImageListH);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT:
        if (param1)
            ScrollElement(hdr, reinterpret_cast<const FrameElementRecord*>(param1));
        return 1;
    case CTL_SCROLL_MSG_METRICS:
        // The metrics come as a bare float array in param1, not param2. Two values are written, so
        // the caller's array must hold at least two; the slider's version of this message writes
        // three.
        if (float* metrics = reinterpret_cast<float*>(param1)) {
            metrics[0] = 16;
            metrics[1] = 16;
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// A spin control is the scroll bar skin with a style that leaves just the arrows. It draws nothing
// itself, and everything but the class query goes down to UiCtlScrollProc.
int UiCtlSpinProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlScrollProc, CTL_SCROLL_STYLE_ARROWS_ONLY);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiCtlSliderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlSliderProc);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element)
            return 1;
        // The enabled state selects both the track and the thumb art, which is why a change of
        // that state invalidates the frame below. Elements other than these two go to the base.
        const bool enabled = FrameIsEnabled(hdr->frameId);
        if (element->element == CTL_SLIDER_ELEMENT_TRACK)
            Stretch(hdr->frameId, &element->rect, enabled ? UI_ART_SLIDER_TRACK : UI_ART_SLIDER_TRACK_DISABLED,
                    Coord2u{32, 16}, SKIN_BLEND, element->layer, SkinElementOut(element));
        else if (element->element == CTL_SLIDER_ELEMENT_THUMB)
            FrameSetContentArt(hdr->frameId, &element->rect,
                               SkinArtPath(enabled ? UI_ART_SLIDER_THUMB : UI_ART_SLIDER_THUMB_DISABLED).text,
                               Coord2u{32, 32}, FramePointF{0, 0}, FramePointF{32, 32}, SKIN_BLEND, 0, element->layer,
                               SkinElementOut(element));
        else
            return FrameDefProc(hdr, param1, param2);
        return 1;
    }
    case FRAME_MSG_ENABLED:
        FrameInvalidate(hdr->frameId);
        return FrameDefProc(hdr, param1, param2);
    case CTL_SLIDER_MSG_METRICS:
        if (float* metrics = reinterpret_cast<float*>(param1)) {
            metrics[0] = 16;
            metrics[1] = 32;
            metrics[2] = 32;
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlTitleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        // The banner is drawn as an addition: the message always goes on down the chain
        // afterwards, so that the text control can still add its own content.
        if (record && (record->layerMask & (1u << TITLE_BANNER_LAYER)))
            Stretch(hdr->frameId, &record->frameRect, UI_ART_TITLE_BANNER, Coord2u{512, 32}, SKIN_BLEND,
                    TITLE_BANNER_LAYER, nullptr);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_CREATE: {
        // The text control has to handle creation before it is sent a colour and a style, since
        // those messages set state that it keeps. Its result is returned unchanged.
        int result = FrameDefProc(hdr, param1, param2);
        FrameSendMessage(hdr->frameId, CTLTEXT_MSG_SET_COLOR, COLOR_WHITE, 0);
        FrameSendMessage(hdr->frameId, CTLTEXT_MSG_SET_STYLE, TITLE_STYLE_VALUE, 0);
        FrameSetTextStyle(hdr->frameId, TITLE_TEXT_STYLE);
        return result;
    }
    case FRAME_MSG_CLIENT_INSETS:
        // The insets are written before the message goes on, so the classes below receive them
        // already filled in. Most skins here return 1 at this point and stop.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {12, 8, 12, 8};
        return FrameDefProc(hdr, param1, param2);
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlDropListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDropListProc);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element || element->element != CTL_DROPLIST_ELEMENT_FIELD)
            return FrameDefProc(hdr, param1, param2);
        const unsigned frameId = hdr->frameId;
        // An open list takes precedence over the enabled state, so the disabled art appears only
        // while no list is open.
        const unsigned art = CtlDropListHasList(frameId) ? UI_ART_DROPLIST_OPEN
                             : FrameIsEnabled(frameId)   ? UI_ART_DROPLIST_BOX
                                                         : UI_ART_DROPLIST_DISABLED;
        // The box goes on layer 0 whatever layer the element names, and the hover art below uses 0
        // as well; the two have to stay on the same layer.
        Stretch(frameId, &element->rect, art, Coord2u{128, 32}, SKIN_BLEND, 0, SkinElementOut(element));
        if (FrameIsMouseOver(frameId)) {
            // The hover art keeps 3 units inside the box on each side. A box 6 units wide or less
            // would give an empty or reversed rectangle, and the test below then leaves the hover
            // out.
            const FrameRectF inner = {element->rect.x0 + 3, element->rect.y0 + 3, element->rect.x1 - 3,
                                      element->rect.y1 - 3};
            if (inner.x0 < inner.x1 && inner.y0 < inner.y1)
                Hover(frameId, &inner, 0);
        }
        return 1;
    }
    // The box art depends on both the enabled state and the mouse, so either change needs a redraw
    // before the message goes on to the control.
    case FRAME_MSG_ENABLED:
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(hdr->frameId);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {14, 9, 36, 11};
        return 1;
    case CTL_DROPLIST_MSG_PLACEMENT:
        // Names the class of the list that opens and its placement offsets, then lets the message
        // continue, so the control's own handling runs with these values in place.
        if (CtlDropListPlacement* placement = reinterpret_cast<CtlDropListPlacement*>(param2))
            *placement = {UiCtlDropItemProc, 4, -4, 5, -5};
        return FrameDefProc(hdr, param1, param2);
    case CTL_DROPLIST_MSG_DRAW_TEXT: {
        const FrameTextRecord* text = reinterpret_cast<const FrameTextRecord*>(param1);
        if (!text || !text->text || !text->rect)
            return 1;
        const uint32_t colour = FrameIsEnabled(hdr->frameId) ? COLOR_WHITE : COLOR_GREY;
        // A style of ~0u stands for "none given" and has to become 0 first: or-ing 0x10 into ~0u
        // would leave every style bit set.
        FrameSetText(hdr->frameId, text->text, ~0u, text->rect, (unsigned)text->value1 | FRAME_TEXT_VCENTER,
                     FRAME_TEXT_STYLE_DEFAULT, (text->style == ~0u ? 0 : text->style) | 0x10, colour, nullptr,
                     nullptr, FRAME_TEXT_LAYER);
        return 1;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// The opened list of a drop list. It replaces just the back (element 0) and the margins; the
// selection bar, item texts and metrics come from UiCtlListProc beneath it.
int UiCtlDropItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlListProc);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element || element->element != 0)
            return FrameDefProc(hdr, param1, param2);
        Stretch(hdr->frameId, &element->rect, UI_ART_DROPLIST_ITEMS, Coord2u{32, 32}, SKIN_BLEND, element->layer,
                SkinElementOut(element));
        return 1;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {4, 4, 4, 2};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlListProc);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element || element->element != CTL_LIST_ELEMENT_SELECTION)
            return FrameDefProc(hdr, param1, param2);
        // The highlight is larger than the row: 3 units to the left, 5 to the right and 1 above
        // and below. A row from x 0 to 100 is thus lit from -3 to 105. It goes on a fixed layer,
        // not the element's, and no model is returned through the record.
        const FrameRectF rect = {element->rect.x0 - 3, element->rect.y0 - 1, element->rect.x1 + 5,
                                 element->rect.y1 + 1};
        UiArtDrawHighlight(hdr->frameId, &rect, LIST_HIGHLIGHT_LAYER, true, false, nullptr);
        return 1;
    }
    case CTL_LIST_MSG_METRICS:
        // The first field gives the list the game's scroll bar; the remaining numbers are its
        // spacing.
        if (CtlListMetrics* metrics = reinterpret_cast<CtlListMetrics*>(param2))
            *metrics = {UiCtlScrollProc, 4, 2, 4, 2, 2, 2};
        return 1;
    case CTL_LIST_MSG_TEXT:
    case CTL_LIST_MSG_TEXT_DISABLED:
    case CTL_LIST_MSG_TEXT_SELECTED: {
        const FrameTextSetRecord* text = reinterpret_cast<const FrameTextSetRecord*>(param1);
        if (!text || !text->text || !text->rect)
            return 1;
        // The three text messages share one path and differ only in colour. Length, flags,
        // parameters and models of the record are passed through, so formatted item text keeps its
        // formatting.
        const uint32_t colour = hdr->msgId == CTL_LIST_MSG_TEXT            ? COLOR_LIST_TEXT
                                : hdr->msgId == CTL_LIST_MSG_TEXT_DISABLED ? COLOR_GREY
                                                                           : COLOR_LIST_SELECTED;
        FrameSetText(hdr->frameId, text->text, text->count, text->rect, text->flags, FRAME_TEXT_STYLE_DEFAULT,
                     text->effects | 0x10, colour, text->params, text->models, FRAME_TEXT_LAYER);
        return 1;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlEditProc);
        return 0;
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        // The box class is pushed onto this frame after the edit control has handled its creation,
        // so the control is already set up when the box joins the chain. UiCtlAutoCompleteEditProc
        // follows the same order.
        FramePushClass(hdr->frameId, UiCtlEditBoxProc, 0);
        return result;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlAutoCompleteEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlEditAutoCompleteProc);
        return 0;
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        FramePushClass(hdr->frameId, UiCtlEditBoxProc, 0);
        return result;
    }
    case CTL_EDITAC_MSG_LAYOUT:
        // Tells the auto-complete edit which classes to use for an entry and for its list, along
        // with the list's layout numbers. The list class chooses its art by where the list ends
        // up, see UiCtlAutoCompleteListOpensUp.
        if (CtlEditAcLayout* layout = reinterpret_cast<CtlEditAcLayout*>(param2))
            *layout = {UiCtlTextSelectableProc, UiCtlAutoCompleteListProc, 1.0f, -1.0f, 0.0f, 0.0f, 100.0f};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// The panel names no base class. Its art is added first and the content message still goes on, so
// anything lower in the chain can draw as well.
int UiCtlPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT:
        PanelContent(hdr, reinterpret_cast<const FrameContentRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            // An overlay panel leaves the caller's insets untouched but still ends the message
            // with 1.
            if (!(hdr->classFlags & UI_CTL_PANEL_OVERLAY))
                *insets = (hdr->classFlags & UI_CTL_PANEL_LOOK_8) ? FrameRectF{4, 9, 4, 10} : FrameRectF{6, 4, 6, 4};
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// Decides by comparing vertical midpoints, with y growing upwards. A parent at y 0 with height 30
// has its middle at 15; a list at y 30 with height 90 has its middle at 75, so it opens up. Equal
// midpoints count as opening down.
bool UiCtlAutoCompleteListOpensUp(unsigned frameId) {
    const unsigned parent = FrameGetParentId(frameId);
    FramePointF own = {0, 0};
    FrameSizeF ownSize = {0, 0}, parentSize = {0, 0};
    FrameGetViewport(frameId, &own, &ownSize, nullptr, nullptr);
    FramePointF parentPos = {0, 0};
    FrameGetViewport(parent, &parentPos, &parentSize, nullptr, nullptr);
    // Both positions in the coordinates the list is placed in.
    const unsigned grandParent = FrameGetParentId(parent);
    // The parent's position is relative to the grandparent while the list's is relative to the
    // parent, so they cannot be compared until one is mapped. The unmapped position is the
    // starting value and stands if the mapping writes nothing.
    FramePointF mapped = parentPos;
    FrameMapPoint(&mapped, grandParent, &parentPos, FrameGetParentId(frameId));
    return mapped.y + parentSize.h / 2 < own.y + ownSize.h / 2;
}

// Calls UiCtlViewProc directly for whatever it does not handle, instead of going through
// FrameDefProc. The class query is answered there too, so the base named for this class is the
// engine view, and the scroll bar skin comes with it.
int UiCtlAutoCompleteListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element || element->element != 0)
            break;
        FrameRectF rect = element->rect;
        if (UiCtlAutoCompleteListOpensUp(hdr->frameId)) {
            // The record is const, so a copy is changed. Exchanging y0 and y1 gives the stretch a
            // reversed rectangle, which mirrors the art vertically, so the edge meant to meet the
            // field faces it when the list lies above.
            const float y0 = rect.y0;
            rect.y0 = rect.y1;
            rect.y1 = y0;
        }
        Stretch(hdr->frameId, &rect, UI_ART_AUTOCOMPLETE_LIST, Coord2u{32, 32}, SKIN_BLEND, element->layer,
                SkinElementOut(element));
        return 1;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = UiCtlAutoCompleteListOpensUp(hdr->frameId) ? FrameRectF{4, 2, 4, 4} : FrameRectF{4, 4, 4, 2};
        return 1;
    default:
        break;
    }
    return UiCtlViewProc(hdr, param1, param2);
}

