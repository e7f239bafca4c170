// Art helpers.  Art files are named by archive file ids; every drawing call
// adds to a content layer being rebuilt (frame message 8).
#include "qv/ui/uiart.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uictlskin.h"

namespace {

// Draws fixed pieces of archive art into frame content layers and supplies frame procedures that
// add such art to a window class. The toggle buttons share one image list: class registration
// builds it, creation hands it to the button and class release closes it. Each button keeps the
// index of its last image in the frame's own parameter, so a content pass sends a message when the
// index has changed. The panel and the inset leave their drawing to the panel skin.
enum : unsigned {
    UIART_BLEND = 7,
    CORNER_BLEND = 4,
    LAYER_FLAGS = 18,
    TOGGLE_IMAGES = 3,
    TOGGLE_NONE = ~0u,
};

HFrameImageList s_toggleImages;

// Used as a temporary inside the drawing calls: it lives until the end of the full expression, so
// text is valid for the length of the call and must not be kept beyond it.
struct UiArtPath {
    explicit UiArtPath(unsigned fileId) { ArchiveFileIdToPath(fileId, text); }
    wchar_t text[4];
};

// Disabled wins over every other state. The two answers come back through pointers and start at 0,
// so a message that nobody answers counts as not checked or not pushed.
unsigned ToggleImage(unsigned frameId) {
    if (!FrameIsEnabled(frameId))
        return 2;
    int checked = 0, pushed = 0;
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
    return (FrameIsMouseOver(frameId) || checked || pushed) ? 1 : 0;
}

}  // namespace

void UiArtDraw(unsigned frameId, float width, unsigned layer) {
    const FrameRectF rect = {0, 0, width, 64};
    FrameSetContentArt(frameId, &rect, UiArtPath(UI_ART_BAND_FILE).text, Coord2u{256, 64}, FramePointF{0, 0},
                       FramePointF{256, 64}, UIART_BLEND, LAYER_FLAGS, layer, nullptr);
}

bool UiArtDrawHighlight(unsigned frameId, const FrameRectF* rect, unsigned layer, bool selected, bool highlighted,
                        HGrModel* out) {
    unsigned art;
    if (selected && highlighted)
        art = UI_ART_SELECTED_HIGHLIGHT_FILE;
    else if (selected)
        art = UI_ART_SELECTED_FILE;
    else if (highlighted)
        art = UI_ART_HIGHLIGHT_FILE;
    else
        return false;
    const FrameRectF outer = {rect->x0 - 2, rect->y0 - 2, rect->x1 + 2, rect->y1 + 2};
    FrameAddContentArt(frameId, &outer, UiArtPath(art).text, Coord2u{16, 16}, UIART_BLEND, 0, layer, out);
    return true;
}

int UiArtCornerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT && param1) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record->layerMask & 1) {
            // The text starts at the top left of the client area.
            const float x = record->clientRect.x0, y = record->clientRect.y1;
            // The 16 x 16 mark ends at the text's left edge and rises 4 units above its top: a
            // client area with x0 = 20 and y1 = 100 gives (4, 88)-(20, 104).
            const FrameRectF rect = {x - 16, y - 12, x, y + 4};
            FrameSetContentArt(hdr->frameId, &rect, UiArtPath(UI_ART_CORNER_FILE).text, Coord2u{16, 16},
                               FramePointF{0, 0}, FramePointF{16, 16}, CORNER_BLEND, 0, 0, nullptr);
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiArtToggleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlBtnProc);
            return 0;
        case FRAME_MSG_CLASS_REGISTERED:
            // A list that already exists is kept, so a repeated registration does not lose its
            // handle.
            if (!s_toggleImages)
                s_toggleImages = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, UIART_BLEND,
                                                      0, Coord2u{32, 16}, Coord2u{64, 32},
                                                      UiArtPath(UI_ART_TOGGLE_FILE).text, TOGGLE_IMAGES);
            break;
        case FRAME_MSG_CLASS_RELEASED:
            if (s_toggleImages) {
                HandleClose(s_toggleImages);
                s_toggleImages = nullptr;
            }
            break;
        case FRAME_MSG_CREATE:
            *hdr->param = (void*)(uintptr_t)TOGGLE_NONE;
            // The base class handles creation before the button is sent its image list.
            // TOGGLE_NONE, stored first, equals none of the indices 0 to 2, so the first content
            // pass sends one.
            FrameDefProc(hdr, param1, param2);
            FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_LIST, (uintptr_t)s_toggleImages, 0);
            return 0;
        case FRAME_MSG_ENABLED:
        case FRAME_MSG_MOUSE_OVER:
            // Enabled state and mouse position feed ToggleImage, so a change of either has to
            // bring a new content pass.
            FrameInvalidate(hdr->frameId);
            break;
        case FRAME_MSG_CONTENT: {
            const unsigned image = ToggleImage(hdr->frameId);
            if ((uintptr_t)*hdr->param != image) {
                *hdr->param = (void*)(uintptr_t)image;
                FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_INDEX, image, 0);
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- framed panel and inset ----
// Both draw with the panel skin (its art by the class flags the header
// carries), so a panel, an inset and a skinned panel always look alike.

int UiArtPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        return 0;
    case FRAME_MSG_CONTENT:
        return UiCtlPanelProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_INSETS:
        // A null record is tolerated; the message still counts as answered.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = FrameRectF{UI_ART_PANEL_INSETS_LEFT, UI_ART_PANEL_INSETS_BOTTOM, UI_ART_PANEL_INSETS_RIGHT,
                                 UI_ART_PANEL_INSETS_TOP};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiArtInsetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT)
        return UiCtlPanelProc(hdr, param1, param2);
    return FrameDefProc(hdr, param1, param2);
}
