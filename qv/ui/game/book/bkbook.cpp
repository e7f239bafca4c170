// Book window: the presentations.  Each loads its type's art when its frame
// is created and answers the window's open, change and inventory messages.
#include "qv/ui/game/book/bkbook.h"

#include "base/rtl/log.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/uictl.h"

namespace {

struct PresentSize {
    float w, h;
};
const PresentSize s_sizes[BOOK_TYPES] = {{512, 450}, {512, 490}, {256, 256}, {400, 500}};

// What every presentation shares: its art, its size and the messages that
// only need passing on.  Returns true when the message was handled.
bool PresentCommon(unsigned type, const FrameMsgHdr* hdr, uintptr_t param1, int* result) {
    *result = 0;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        BookArtLoad(type);
        return false;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                q->result->w = s_sizes[type].w;
                q->result->h = s_sizes[type].h;
                return true;
            }
        return false;
    default:
        return false;
    }
}

}  // namespace

int BookModelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    int result = 0;
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "BookModelProc: the model panel is not built");
    if (PresentCommon(1, hdr, param1, &result))
        return result;
    return FrameDefProc(hdr, param1, param2);
}

int BookIconsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    int result = 0;
    if (PresentCommon(2, hdr, param1, &result))
        return result;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        LogMsg(LOG_SEVERITY_WARNING, "BookIconsProc: the icon grid is not built");
        FramePushClass(hdr->frameId, UiCtlDlgProc, BOOK_ICONS_DIALOG_FLAGS);
        FrameSetMouseFlags(hdr->frameId, 8, 0);
        break;
    case FRAME_MSG_CLOSE_QUERY:
        // The dialog's close box closes the whole window, not the board.
        if (hdr->frameId) {
            if (int* veto = reinterpret_cast<int*>(param2))
                *veto = 1;
            FrameNotify(hdr->frameId, BOOK_NOTIFY_CLOSE, 0, 0);
            return 0;
        }
        break;
    case BOOK_MSG_PRESENT_OPEN:
        if (const wchar_t* name = BookGetItemName())
            FrameSetTitle(hdr->frameId, name);
        return 1;
    case BOOK_MSG_PRESENT_CHANGED:
    case BOOK_MSG_PRESENT_INVENTORY:
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int BookSingleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    int result = 0;
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "BookSingleProc: the sheet page is not built");
    if (PresentCommon(3, hdr, param1, &result))
        return result;
    return FrameDefProc(hdr, param1, param2);
}

FRAMEPROC BookGetTypeProc(unsigned bookType) {
    static const FRAMEPROC s_bookProc[BOOK_TYPES] = {BookPagesProc, BookModelProc, BookIconsProc, BookSingleProc};
    return bookType < BOOK_TYPES ? s_bookProc[bookType] : nullptr;
}
