// Announcement (gmannouncement.h): the window's one child is a scrolling
// view whose page is a mark-up text holding the window's create text.  A
// window opened without a text shows an empty page (logged): the text
// comes from the server.
#include "qv/ui/game/gmannouncement.h"

#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/textcoded.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned { ANNOUNCEMENT_VIEW_STYLES = 0x20080 };

void AnnouncementCreate(unsigned frameId, uintptr_t param1) {
    const wchar_t* text = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
    if (!text) {
        LogMsg(LOG_SEVERITY_WARNING, "GmAnnouncement: opened without a text");
    } else if (!TextValidateCoded(text)) {
        // The server's text: one that is not a coded string shows nothing.
        LogMsg(LOG_SEVERITY_WARNING, "GmAnnouncement: the text is not a coded string, not shown");
        text = nullptr;
    }
    CtlViewCreate page = {0, CtlTextMlProc, nullptr};
    const unsigned view = FrameCreate(frameId, ANNOUNCEMENT_VIEW_STYLES, GM_ANNOUNCEMENT_CHILD_VIEW, UiCtlViewProc,
                                      &page, L"View");
    if (const unsigned content = view && text ? GmAnnouncementText(frameId) : 0)
        CtlTextMlSetCodedText(content, text);
}

}  // namespace

unsigned GmAnnouncementText(unsigned window) {
    const unsigned view = FrameGetChild(window, GM_ANNOUNCEMENT_CHILD_VIEW);
    unsigned page = 0;
    if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&page);
    return page;
}

int GmAnnouncementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
        AnnouncementCreate(hdr->frameId, param1);
    return FrameDefProc(hdr, param1, param2);
}
