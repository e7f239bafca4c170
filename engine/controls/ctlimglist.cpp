// Image-list control: one image of an image list over the whole frame.
// The control holds its own reference to the list; like the image control
// it never takes the mouse and passes the mouse on to its parent.
#include "engine/controls/ctlimglist.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"

namespace {

// Shows one entry of an image list, chosen by an index that is -1 for none, on a quad as large as
// the frame. An ImgListState lives in the class data slot from the create message to the destroy
// message and owns one reference to the list. Messages 72 and 73 and the create parameter change
// the list or the index and invalidate the content. The content message then draws from this
// state, and the size query reads the same two fields.
enum : unsigned { IMGLIST_LAYER = 5, IMGLIST_CONTENT = 0x20 };

// frameId is kept here because ImgListSetImage gets only the state and not the message header.
// Drawing needs both a list and an index of at least 0.
struct ImgListState {
    unsigned frameId = 0;
    HFrameImageList imageList = nullptr;    // the control's own reference
    int index = -1;
};

ImgListState* ImgListStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ImgListState*>(*hdr->param) : nullptr;
}

// The new reference is taken before the old one is closed, so setting the same list again cannot
// release it in between.
void ImgListSetImage(ImgListState* st, const CtlImageListImage* image) {
    HFrameImageList old = st->imageList;
    st->imageList = image->imageList ? static_cast<HFrameImageList>(HandleDuplicate(image->imageList)) : nullptr;
    if (old)
        HandleClose(old);
    st->index = (int)image->index;
    FrameInvalidateLayers(st->frameId, IMGLIST_CONTENT);
    FrameRelayout(st->frameId);
}

}  // namespace

int CtlImageListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        ImgListState* st = new ImgListState;
        *hdr->param = st;
        st->frameId = frameId;
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        // As with the image control, the create parameter points to a pointer to the record. A
        // record with a null list is accepted here, while message 73 refuses one.
        const CtlImageListImage* image =
            param1 ? *reinterpret_cast<const CtlImageListImage* const*>(param1) : nullptr;
        if (image)
            ImgListSetImage(st, image);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (ImgListState* st = ImgListStateOf(hdr)) {
            if (st->imageList)
                HandleClose(st->imageList);
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    ImgListState* st = ImgListStateOf(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // A null list or a negative index draws nothing.
        if (rec && (rec->layerMask & IMGLIST_CONTENT) && st->imageList && st->index >= 0) {
            FrameRectF rect = {0, 0, rec->width, rec->height};
            FrameAddContentModel(frameId, &rect, st->imageList, (unsigned)st->index, IMGLIST_LAYER, nullptr);
        }
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // The answer is the list's image dims, whichever index is set, and the available size is
        // not considered. With no list or a negative index it is zero.
        if (query && query->result)
            *query->result = st->imageList && st->index >= 0 ? FrameImageListGetImageDims(st->imageList)
                                                             : FrameSizeF{0, 0};
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        FrameNotify(frameId, CTL_IMG_NOTIFY_MOUSE_OVER, param1, 0);
        break;
    case FRAME_MSG_BUTTON_DOWN:
        FrameNotify(frameId, CTL_IMG_NOTIFY_BUTTON_DOWN, param1, 0);
        break;
    case FRAME_MSG_DRAG_END:
        FrameNotify(frameId, CTL_IMG_NOTIFY_DRAG_END, param1, 0);
        break;

    // The caller receives a reference of its own and must close it. If the control holds no list,
    // the result is null and nothing has to be closed.
    case CTL_IMGLIST_MSG_GET_IMAGE: {
        CtlImageListImage* out = reinterpret_cast<CtlImageListImage*>(param2);
        if (!out) {
            AssertFail("image", __FILE__, __LINE__);
            break;
        }
        out->imageList = st->imageList ? static_cast<HFrameImageList>(HandleDuplicate(st->imageList)) : nullptr;
        out->index = st->index;
        break;
    }
    case CTL_IMGLIST_MSG_GET_INDEX:
        // The result goes through param2, because the return value of the procedure is that of
        // FrameDefProc.
        if (!param2) {
            AssertFail("imageIndex", __FILE__, __LINE__);
            break;
        }
        *reinterpret_cast<int32_t*>(param2) = st->index;
        break;
    case CTL_IMGLIST_MSG_SET_INDEX:
        // An index has no meaning without a list, so the message is refused and the old index
        // stays.
        if (!st->imageList) {
            AssertFail("m_imageList", __FILE__, __LINE__);
            break;
        }
        // The cast through intptr_t keeps the sign: -1 arrives as a word with all bits set and
        // becomes -1 again, which hides the image while the list stays held.
        st->index = (int)(intptr_t)param1;
        FrameInvalidateLayers(frameId, IMGLIST_CONTENT);
        break;
    case CTL_IMGLIST_MSG_SET_IMAGE: {
        const CtlImageListImage* image = reinterpret_cast<const CtlImageListImage*>(param1);
        // A null list is refused, so this message can replace the list but cannot remove it.
        if (!image || !image->imageList) {
            AssertFail("image.imageList", __FILE__, __LINE__);
            break;
        }
        ImgListSetImage(st, image);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The index is widened with its sign to a pointer-sized word, as the index field of
// CtlImageListImage expects.
void CtlImageListSetImage(unsigned frameId, HFrameImageList imageList, int index) {
    CtlSetPair73(frameId, reinterpret_cast<uintptr_t>(imageList), (uintptr_t)(intptr_t)index);
}
