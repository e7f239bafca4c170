// Store requirement indicator: a met or not-met mark and the text of one
// requirement of the account creation pages.  All indicators share one
// image list of archive file 157942 (images of 32 x 32 on 64 x 64 art:
// image 1 met, image 3 not met), made when the class is registered and
// closed when it is removed.
#include "qv/ui/store/storecreate.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"

namespace {

// The 64 x 64 art cut into 32 x 32 images gives two rows of two, hence REQUIREMENT_IMAGES is 4;
// the three values have to change together.
enum : unsigned {
    REQUIREMENT_IMAGE_SIZE = 32,
    REQUIREMENT_ART_SIZE = 64,
    REQUIREMENT_IMAGES = 4,
    REQUIREMENT_FORMAT = IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT,
    REQUIREMENT_TEX_OP = 7,
    REQUIREMENT_TEX_FLAGS = 26,
    REQUIREMENT_STYLE_CHILD = 0x300,
};

// Null unless the class is registered. Every indicator draws from this one list, so no single
// indicator may close it.
HFrameImageList s_storeRequirementImages = nullptr;

// Carries no data: the met state lives only in the image child.
class CStoreRequirement : public CCtlInstanceBase {};

// Serves both measuring and placing, so the size reported to the parent and the layout cannot
// drift apart. With place false only width matters and height may be 0. The gap u is half the font
// height: width 200 and font height 16 leave 200 - 32 - 8 = 160 for the text.
FrameSizeF StoreRequirementArrange(unsigned frameId, float width, float height, bool place) {
    const float u = FrameGetFontHeight(frameId) / 2;
    const float image = REQUIREMENT_IMAGE_SIZE;
    const unsigned text = FrameGetChild(frameId, STORE_REQUIREMENT_CHILD_TEXT);
    // Clamped to 0 so that a frame narrower than the image and gap does not ask the text for a
    // negative width.
    FrameSizeF limits = {width > image + u ? width - image - u : 0, 0};
    const FrameSizeF textSize = text ? FrameCalcDims(text, &limits) : FrameSizeF{0, 0};
    const float rowHeight = textSize.h > image ? textSize.h : image;
    if (place) {
        if (unsigned icon = FrameGetChild(frameId, STORE_REQUIREMENT_CHILD_IMAGE)) {
            // The row is set off by height - rowHeight and both children are centred in it. With
            // height 60 and text 20 high, the row is 32, the image goes to y 28 and the text to y
            // 34.
            const FramePointF at = {0, height - rowHeight + (rowHeight - image) / 2};
            const FrameSizeF size = {image, image};
            FrameSetPlacement(icon, &at, &size);
        }
        if (text) {
            const FramePointF at = {image + u, height - rowHeight + (rowHeight - textSize.h) / 2};
            const FrameSizeF size = {width - image - u > 0 ? width - image - u : 0, textSize.h};
            FrameSetPlacement(text, &at, &size);
        }
    }
    // Uses the measured text width, so a short text reports less than the available width.
    return FrameSizeF{image + u + textSize.w, rowHeight};
}

void StoreRequirementShow(unsigned frameId, bool unmet) {
    if (unsigned icon = FrameGetChild(frameId, STORE_REQUIREMENT_CHILD_IMAGE))
        CtlImageListSetImage(icon, s_storeRequirementImages,
                             unmet ? STORE_REQUIREMENT_IMAGE_UNMET : STORE_REQUIREMENT_IMAGE_MET);
}

}  // namespace

int StoreRequirementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        // A second registration keeps the existing list; overwriting the handle would leak it.
        if (s_storeRequirementImages) {
            AssertFail("!sm_imageList", __FILE__, __LINE__);
        } else {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(STORE_REQUIREMENT_ART, path);
            s_storeRequirementImages = FrameImageListCreate(
                REQUIREMENT_FORMAT, REQUIREMENT_TEX_OP, REQUIREMENT_TEX_FLAGS,
                Coord2u{REQUIREMENT_IMAGE_SIZE, REQUIREMENT_IMAGE_SIZE},
                Coord2u{REQUIREMENT_ART_SIZE, REQUIREMENT_ART_SIZE}, path, REQUIREMENT_IMAGES);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        if (!s_storeRequirementImages) {
            AssertFail("sm_imageList", __FILE__, __LINE__);
        } else {
            HandleClose(s_storeRequirementImages);
            // Cleared so that a later registration creates a new list instead of asserting.
            s_storeRequirementImages = nullptr;
        }
        return 0;
    case FRAME_MSG_CREATE: {
        // The instance is set up before the children are created, and its result is what creation
        // returns.
        const int result = CtlInstance<CStoreRequirement>(hdr, param1, param2);
        // The create parameter is the string id itself.
        const uintptr_t stringId = param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 0;
        // Starts as not met until STORE_REQUIREMENT_MSG_SET says otherwise.
        CtlImageListImage image = {s_storeRequirementImages, STORE_REQUIREMENT_IMAGE_UNMET};
        FrameCreate(frameId, REQUIREMENT_STYLE_CHILD, STORE_REQUIREMENT_CHILD_IMAGE, CtlImageListProc, &image, nullptr);
        FrameCreate(frameId, REQUIREMENT_STYLE_CHILD, STORE_REQUIREMENT_CHILD_TEXT, CtlTextProc,
                    (void*)TextEncodeId((unsigned)stringId), nullptr);
        return result;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            StoreRequirementArrange(frameId, r->clientWidth, r->clientHeight, true);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // The height passed is 0 because nothing is placed; returning 1 marks the query as
        // answered.
        if (query && query->result) {
            *query->result = StoreRequirementArrange(frameId, query->availWidth, 0, false);
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    // param1 is inverted from what one might expect: nonzero means not met, 0 means met.
    case STORE_REQUIREMENT_MSG_SET:
        StoreRequirementShow(frameId, param1 != 0);
        return 0;
    default:
        break;
    }
    return CtlInstance<CStoreRequirement>(hdr, param1, param2);
}
