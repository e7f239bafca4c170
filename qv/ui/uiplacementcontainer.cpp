// Placement container.
//
// The container itself takes no mouse input and answers a size query with
// the size it is offered.  Whenever it is placed, the edges of its parent
// it lies nearest to become its alignment flags; on every change of its
// client area each item is placed at its natural size, pinned to those
// edges and centred on the other axes, so pop-ups near a screen corner
// grow away from it.  Items are made and found by child id through
// messages 70-72.
#include "qv/ui/uiplacementcontainer.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uiapi.h"

namespace {

// The class data slot holds the alignment flags, not a pointer.
unsigned& AlignFlags(const FrameMsgHdr* hdr) {
    return *reinterpret_cast<unsigned*>(hdr->param);
}

void PlaceItems(unsigned frameId, unsigned flags, float width, float height) {
    for (unsigned item = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); item;
         item = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, item)) {
        FrameSizeF limits = {width, height};
        FrameSizeF size = FrameCalcDims(item, &limits);
        FramePointF pos;
        if (flags & UI_PLACEMENT_ALIGN_LEFT)
            pos.x = 0;
        else if (flags & UI_PLACEMENT_ALIGN_RIGHT)
            pos.x = width - size.w;
        else
            pos.x = (width - size.w) * 0.5f;
        if (flags & UI_PLACEMENT_ALIGN_BOTTOM)
            pos.y = 0;
        else if (flags & UI_PLACEMENT_ALIGN_TOP)
            pos.y = height - size.h;
        else
            pos.y = (height - size.h) * 0.5f;
        FrameSetPlacement(item, &pos, &size);
    }
}

void PlaceAll(const FrameMsgHdr* hdr) {
    FrameSizeF size = {0, 0};
    FrameGetViewport(hdr->frameId, nullptr, &size, nullptr, nullptr);
    FrameRectF insets = FrameGetClientRect(hdr->frameId);   // {left, bottom, right, top}
    PlaceItems(hdr->frameId, AlignFlags(hdr), size.w - insets.x0 - insets.x1, size.h - insets.y0 - insets.y1);
}

}  // namespace

int UiPlacementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        *hdr->param = nullptr;
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        break;
    case FRAME_MSG_PLACED: {
        const FramePlacedRecord* rec = reinterpret_cast<const FramePlacedRecord*>(param1);
        if (!rec)
            break;
        unsigned flags = UiRectAnchorFlags(Coord2f{rec->x, rec->y}, Coord2f{rec->width, rec->height},
                                           Coord2f{rec->parentWidth, rec->parentHeight}, false);
        if (flags != AlignFlags(hdr)) {
            AlignFlags(hdr) = flags;
            PlaceAll(hdr);
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        if (rec)
            PlaceItems(frameId, AlignFlags(hdr), rec->clientWidth, rec->clientHeight);
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            query->result->w = query->availWidth;
            query->result->h = query->availHeight;
            return 1;
        }
        break;
    }
    case UI_PLACEMENT_MSG_ADD_ITEM: {
        const UiPlacementItemParam* item = reinterpret_cast<const UiPlacementItemParam*>(param1);
        if (!item || !item->proc) {
            AssertFail("item", __FILE__, __LINE__);
            return 0;
        }
        unsigned id = FrameCreate(frameId, item->styles | UI_PLACEMENT_ITEM_STYLES, item->childId, item->proc,
                                  item->createParam, nullptr);
        if (param2)
            *reinterpret_cast<unsigned*>(param2) = id;
        if (id)
            PlaceAll(hdr);
        return (int)id;
    }
    case UI_PLACEMENT_MSG_DESTROY_ITEM: {
        unsigned itemFrame = FrameGetChild(frameId, (unsigned)param1);
        if (!itemFrame) {
            AssertFail("itemFrame", __FILE__, __LINE__);
            return 0;
        }
        FrameDestroy(itemFrame);
        return 1;
    }
    case UI_PLACEMENT_MSG_GET_ITEM: {
        if (!param2) {
            AssertFail("itemFrame", __FILE__, __LINE__);
            return 0;
        }
        unsigned itemFrame = FrameGetChild(frameId, (unsigned)param1);
        *reinterpret_cast<unsigned*>(param2) = itemFrame;
        return (int)itemFrame;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned UiPlacementAddItem(unsigned frameId, unsigned styles, unsigned childId, FRAMEPROC proc, void* createParam) {
    UiPlacementItemParam item = {styles, childId, proc, createParam};
    unsigned id = 0;
    FrameSendMessage(frameId, UI_PLACEMENT_MSG_ADD_ITEM, (uintptr_t)&item, (uintptr_t)&id);
    return id;
}
