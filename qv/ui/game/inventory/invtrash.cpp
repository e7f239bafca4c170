// Trash (invtrash.h).
//
// A drop of an item, or of a bag that holds nothing and is not the first
// bag, opens a confirmation box in the trash frame with the item's id as
// the box's user value; its confirming button sends the destroy request.
// The box may stay open while the item leaves (sold, traded, moved by the
// server), so the id is checked again when the player confirms.
#include "qv/ui/game/inventory/invtrash.h"

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

constexpr float TRASH_ART_SIZE = 32.0f;

void TrashDraw(unsigned frameId, const FrameContentRecord* record) {
    if (!record || !(record->layerMask & 1u))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(INV_TRASH_ART, path);
    FrameSetContentArt(frameId, &record->frameRect, path, Coord2u{32, 32}, FramePointF{0, 0},
                       FramePointF{TRASH_ART_SIZE, TRASH_ART_SIZE}, 7, 0, 0, nullptr);
}

// The item is known and still lies in an inventory: an item the server
// took out (message 336) stays known to the item client, with no place.
bool StillCarried(uint32_t item) {
    return item && ItemCliValidate(item) && ItemCliIsInInventory(item);
}

void TrashAsk(unsigned frameId, uint32_t item) {
    if (unsigned old = FrameGetChild(frameId, INV_TRASH_CHILD_BOX))
        FrameDestroy(old);
    const wchar_t* name = ItemCliGetItemDetail(item, INV_TRASH_NAME_FLAGS, 0);
    TextWordArray text;
    TextEncodeIdArgsToBuffer(&text, INV_TRASH_TEXT_CONFIRM, (unsigned)TEXT_PARAM_CODED1,
                             name ? name : TextEncodeId(1), 0u);
    const unsigned box = FrameCreate(frameId, INV_TRASH_BOX_STYLES, INV_TRASH_CHILD_BOX, UiMsgBoxProc,
                                     const_cast<wchar_t*>(text.Ptr()), L"TrashConfirm");
    if (!box) {
        LogMsg(LOG_SEVERITY_WARNING, "GmInvTrash: no confirmation box for item %u", item);
        return;
    }
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, reinterpret_cast<uintptr_t>(TextEncodeId(INV_TRASH_TEXT_YES)), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_2, reinterpret_cast<uintptr_t>(TextEncodeId(INV_TRASH_TEXT_NO)), 0);
    FrameSetUserData(box, item);
}

}  // namespace

unsigned GmInvTrashDropResult(unsigned kind, uint32_t item) {
    if (!StillCarried(item))
        return INV_DROP_NONE;
    if (kind == INV_DRAG_ITEM)
        return INV_DROP_TRASH;
    if (kind == INV_DRAG_BAG) {
        unsigned count = 0;
        const unsigned bagSlot = GmInvBagItemSlot(item, &count);
        if (!count && bagSlot != 0)
            return INV_DROP_TRASH;
    }
    return INV_DROP_NONE;
}

int GmInvTrashProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP, 0);
        break;
    case FRAME_MSG_CONTENT:
        TrashDraw(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_DRAG_OVER:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1)) {
            if (int* out = reinterpret_cast<int*>(drag->dropResult))
                *out = (int)GmInvTrashDropResult(drag->kind, (uint32_t)(uintptr_t)drag->data);
        }
        return 0;
    case FRAME_MSG_DROP:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1)) {
            const uint32_t item = (uint32_t)(uintptr_t)drag->data;
            if (GmInvTrashDropResult(drag->kind, item) == INV_DROP_TRASH)
                TrashAsk(hdr->frameId, item);
        }
        return 0;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->childId == INV_TRASH_CHILD_BOX && n->notifyId == DLG_MSG_NOTIFY_BTN_5) {
            const uint32_t item = FrameGetUserData(n->frameId);
            if (StillCarried(item))
                ItemCliSendDestroy(item);
            else
                LogMsg(LOG_SEVERITY_WARNING, "GmInvTrash: item %u left before it was destroyed; nothing sent", item);
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
