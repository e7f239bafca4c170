// The download strip of the preview doll (see crdownload.h).
//
// Child 0 is the text; child slot + 1 the icon of an item slot.  The
// entries keep the order in which the slots were added; every add or
// remove lays them out again: each icon starts from where it stands and
// glides to its new place over one second.
#include "qv/ui/game/charcreate/crdownload.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"

namespace {

enum : unsigned {
    CRDOWN_TEXT = 684,
    CRDOWN_TEXT_STYLES = 0x22000,
    CRDOWN_ART = 122641,
    CRDOWN_IMAGES = 8,
    CRDOWN_IMAGE_FORMAT = 17,
    CRDOWN_IMAGE_TEX_OP = 7,
    CRDOWN_IMAGE_TEX_FLAGS = 18,
    CRDOWN_NO_ICON = 0xFFFFFFFFu,
};

const float CRDOWN_FADE_SECONDS = 0.5f;
const float CRDOWN_ICON_SIDE = 24.0f;
const float CRDOWN_TEXT_GAP = 4.0f;

// Image of each item slot; slots 0 and 1 (the weapons) have none.
const unsigned s_crDownIcon[CR_DOWNLOAD_SLOTS] = {CRDOWN_NO_ICON, CRDOWN_NO_ICON, 2, 3, 4, 5, 6, 2, 2};

// Shared by all strips: made when the frame class is registered and closed when it is released.
// While it is null, icons are still created and moved but get no image.
HFrameImageList s_imageList = nullptr;

// A glide from start to target, in the strip's own coordinates; t runs from 0 to 1, and the slot
// also gives the icon's child number.
struct CrDownEntry {
    float start, target, t;
    unsigned slot;
};

// Owned by the frame through its param pointer, from FRAME_MSG_CREATE to FRAME_MSG_DESTROY. A slot
// appears at most once in entries, so the array cannot overflow.
struct CrDown {
    unsigned frameId;
    float width, height;
    unsigned count;
    CrDownEntry entries[CR_DOWNLOAD_SLOTS];     // in the order added
};

CrDown* CrDownGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CrDown*>(*hdr->param) : nullptr;
}

// Start 100, target 40 and t 0.25 give 85.
float CrDownX(const CrDownEntry& e) {
    return e.start + e.t * (e.target - e.start);
}

float CrDownTextWidth(const CrDown* strip) {
    const unsigned text = FrameGetChild(strip->frameId, CR_DOWNLOAD_CHILD_TEXT);
    if (!text)
        return 0;
    const FrameSizeF limits = {4096, strip->height};
    return FrameCalcDims(text, &limits).w;
}

void CrDownPlaceIcon(const CrDown* strip, const CrDownEntry& e) {
    const unsigned icon = FrameGetChild(strip->frameId, e.slot + 1);
    if (!icon)
        return;
    const FramePointF at = {CrDownX(e), 0};
    const FrameSizeF size = {CRDOWN_ICON_SIDE, CRDOWN_ICON_SIDE};
    FrameSetPlacement(icon, &at, &size);
}

// Where the icon stands must be worked out before target and t are overwritten, since CrDownX
// reads both. An icon caught halfway through a glide therefore goes on from there without a jump.
// With a text 60 wide the first icon goes to 64, the next one step further.
void CrDownLayout(CrDown* strip) {
    float x = CrDownTextWidth(strip) + CRDOWN_TEXT_GAP;
    for (unsigned i = 0; i < strip->count; ++i) {
        CrDownEntry& e = strip->entries[i];
        e.start = CrDownX(e);
        e.target = x;
        e.t = 0;
        x += CR_DOWNLOAD_ICON_STEP;
    }
}

void CrDownFadeText(const CrDown* strip, float from, float to) {
    if (unsigned text = FrameGetChild(strip->frameId, CR_DOWNLOAD_CHILD_TEXT))
        FrameFadeOpacity(text, from, to, CRDOWN_FADE_SECONDS, 0);
}

void CrDownAdd(CrDown* strip, unsigned slot) {
    if (slot >= CR_DOWNLOAD_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "CrDownload: no item slot %u", slot);
        return;
    }
    if (s_crDownIcon[slot] == CRDOWN_NO_ICON)
        return;
    // A slot that is already shown keeps its place and its glide.
    for (unsigned i = 0; i < strip->count; ++i)
        if (strip->entries[i].slot == slot)
            return;
    // The text shows just while there are icons, so the first one fades it in and CrDownRemove
    // fades it out with the last.
    if (!strip->count)
        CrDownFadeText(strip, 0.0f, 1.0f);
    CrDownEntry& entry = strip->entries[strip->count++];
    entry = {0, 0, 0, slot};
    const unsigned id = strip->frameId;
    // An icon that is still fading out after CrDownRemove holds the same child number, so it must
    // go before the new one is created under it.
    if (unsigned old = FrameGetChild(id, slot + 1))
        FrameDestroy(old);
    if (unsigned icon = FrameCreate(id, 0, slot + 1, CtlImgProc, nullptr, nullptr)) {
        FrameFadeOpacity(icon, 0.0f, 1.0f, CRDOWN_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
        if (s_imageList) {
            CtlImgImage image = {};
            image.material = FrameImageListGetImage(s_imageList, s_crDownIcon[slot], &image.texSize,
                                                    &image.texOrigin);
            image.imageSize = {CRDOWN_ICON_SIDE, CRDOWN_ICON_SIDE};
            FrameSendMessage(icon, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
            // The material handle got from the image list has to be closed here, and not before
            // the message that uses it has been sent.
            if (image.material)
                HandleClose(image.material);
        }
    }
    CrDownLayout(strip);
    // CrDownLayout would let the new icon glide in from 0. Setting start to target makes it appear
    // in its final place, while the older icons keep their glides.
    CrDownEntry& added = strip->entries[strip->count - 1];
    added.start = added.target;
    // Places the icons at once, so the new one does not have to wait for the next render to get
    // its position and size.
    for (unsigned i = 0; i < strip->count; ++i)
        CrDownPlaceIcon(strip, strip->entries[i]);
}

void CrDownRemove(CrDown* strip, unsigned slot) {
    // The count serves as "not found", since valid positions end at count - 1.
    unsigned at = strip->count;
    for (unsigned i = 0; i < strip->count; ++i)
        if (strip->entries[i].slot == slot)
            at = i;
    if (at == strip->count)
        return;     // the slot shows nothing
    // The entry goes at once, but the icon frame lives on until its fade ends and destroys it.
    // With no entry it no longer moves.
    if (unsigned icon = FrameGetChild(strip->frameId, slot + 1))
        FrameFadeOpacity(icon, 1.0f, 0.0f, CRDOWN_FADE_SECONDS, FRAME_FADE_DESTROY);
    // Closes the gap without changing the order: removing slot 4 from 2, 4, 5 leaves 2, 5, and
    // CrDownLayout then lets 5 glide to the left.
    for (unsigned i = at + 1; i < strip->count; ++i)
        strip->entries[i - 1] = strip->entries[i];
    --strip->count;
    CrDownLayout(strip);
    if (!strip->count)
        CrDownFadeText(strip, 1.0f, 0.0f);
}

void CrDownRender(CrDown* strip, float seconds) {
    for (unsigned i = 0; i < strip->count; ++i) {
        CrDownEntry& e = strip->entries[i];
        // Adding plain seconds to t makes the glide last one second at any frame rate. Without the
        // limit of 1 the icon would run on past its target.
        e.t += seconds;
        if (e.t > 1.0f)
            e.t = 1.0f;
        CrDownPlaceIcon(strip, e);
    }
}

void CrDownCreate(const FrameMsgHdr* hdr) {
    // The param must be there and still empty, or an existing strip would be overwritten and lost.
    if (!hdr->param || *hdr->param) {
        AssertFail("!*hdr.param", __FILE__, __LINE__);
        return;
    }
    CrDown* strip = static_cast<CrDown*>(ALLOC(sizeof(CrDown), MEM_FLAG_ZERO));
    if (!strip)
        return;
    strip->frameId = hdr->frameId;
    *hdr->param = strip;
    if (unsigned text = FrameCreate(hdr->frameId, CRDOWN_TEXT_STYLES, CR_DOWNLOAD_CHILD_TEXT, CtlTextProc, nullptr,
                                    nullptr)) {
        CtlTextSetCodedText(text, TextEncodeId(CRDOWN_TEXT));
        // The strip starts without icons, so the text is created invisible and waits for the first
        // CrDownAdd.
        FrameSetOpacity(text, 0.0f);
    }
    // The render message carries the elapsed time that CrDownRender needs to move the icons.
    FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
}

}  // namespace

int CrDownloadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Null until FRAME_MSG_CREATE has stored a strip, so the cases below test it before use.
    CrDown* strip = CrDownGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        if (!s_imageList) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(CRDOWN_ART, path);
            s_imageList = FrameImageListCreate(CRDOWN_IMAGE_FORMAT, CRDOWN_IMAGE_TEX_OP, CRDOWN_IMAGE_TEX_FLAGS,
                                               Coord2u{32, 32}, Coord2u{128, 64}, path, CRDOWN_IMAGES);
        }
        break;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_imageList) {
            HandleClose(s_imageList);
            s_imageList = nullptr;
        }
        break;
    case FRAME_MSG_CREATE: {
        // The default handling runs first, and its result is what the creation returns, whatever
        // CrDownCreate does.
        const int result = FrameDefProc(hdr, param1, param2);
        CrDownCreate(hdr);
        return result;
    }
    case FRAME_MSG_DESTROY:
        if (strip) {
            FREE(strip);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* size = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        if (strip && size) {
            // The size has to be stored before the text is measured, because CrDownTextWidth uses
            // the strip's height as its limit.
            strip->width = size->clientWidth;
            strip->height = size->clientHeight;
            if (unsigned text = FrameGetChild(hdr->frameId, CR_DOWNLOAD_CHILD_TEXT)) {
                const FramePointF at = {0, 0};
                const FrameSizeF dims = {CrDownTextWidth(strip), strip->height};
                FrameSetPlacement(text, &at, &dims);
            }
        }
        break;
    }
    case FRAME_MSG_RENDER:
        if (strip) {
            const FrameRenderRecord* record = reinterpret_cast<const FrameRenderRecord*>(param1);
            // Without a record no time passes, and the icons are just placed again where they are.
            CrDownRender(strip, record ? record->elapsed : 0.0f);
        }
        break;
    case CR_DOWNLOAD_MSG_LOADING:
        if (strip)
            CrDownAdd(strip, (unsigned)param1);
        // Both download messages are answered here with 1 and do not reach FrameDefProc, even when
        // there is no strip.
        return 1;
    case CR_DOWNLOAD_MSG_DONE:
        if (strip)
            CrDownRemove(strip, (unsigned)param1);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
