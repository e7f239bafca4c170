// Notify texts (gmnotifytext.h).  The item is a text child on a
// transparent frame.  Once the text is decoded its reading time is known
// (GmTextDisplaySeconds); the item then asks its queue whether it is
// current and starts when it is, or when the queue's message 70 comes
// later: fade in over a second, timer 0 at max(4, time + 1) seconds.
// Timer 0 fades it out and raises notification 7 to the queue.
#include "qv/ui/game/gmnotifytext.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/uiframequeue.h"

namespace {

// The NOTIFY_ values from the styles to the colour go to the text child as they stand.
// NOTIFY_MSG_SECONDS is the class's own message, which GmNotifyTextGetSeconds sends and
// GmNotifyTextProc answers.
enum : unsigned {
    NOTIFY_TEXT_STYLES = 0x24300,
    NOTIFY_TEXT_STYLE = 8,
    NOTIFY_TEXT_SIZE = 8,
    NOTIFY_TEXT_COLOR = 0xFFF0F0F0,
    NOTIFY_FADE_IMMEDIATE = 4,
    NOTIFY_MSG_SECONDS = FRAME_MSG_EX + 99,
};
// Length in seconds of the fade in and of both fades out.
const float NOTIFY_FADE = 1.0f;

struct NotifyText {
    unsigned frameId;
    // 0 until the text is decoded, then the reading time; NotifyStart replaces that with the time
    // on screen. Code here tests it against 0 to tell whether the text is ready.
    float seconds;
};

// hdr->param is the frame's slot for its state pointer. The slot itself can be missing, and it
// holds null before creation, so callers check the result.
NotifyText* NotifyGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<NotifyText*>(*hdr->param) : nullptr;
}

void NotifyStart(NotifyText* n) {
    FrameFadeOpacity(n->frameId, 0.0f, 1.0f, NOTIFY_FADE, 0);
    n->seconds = std::max(GM_NOTIFY_TEXT_MIN_SECONDS, n->seconds + 1.0f);
    FrameSetTimer(n->frameId, GM_NOTIFY_TEXT_TIMER, n->seconds);
}

void NotifyCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const wchar_t* coded = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
    NotifyText* n = new NotifyText{hdr->frameId, 0.0f};
    *hdr->param = n;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    // The item stays invisible until NotifyStart fades it in, so a text that waits for decoding or
    // for its turn doesn't show.
    FrameSetOpacity(hdr->frameId, 0.0f);
    if (!coded || !coded[0]) {
        AssertFail("notifyText.codedText && notifyText.codedText[0]", __FILE__, __LINE__);
        return;
    }
    if (const unsigned text = FrameCreate(hdr->frameId, NOTIFY_TEXT_STYLES, GM_NOTIFY_TEXT_CHILD_TEXT, CtlTextProc,
                                          const_cast<wchar_t*>(coded), L"Text")) {
        FrameSetTextStyle(text, NOTIFY_TEXT_STYLE);
        FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, NOTIFY_TEXT_SIZE, 0);
        CtlTextSetColor(text, NOTIFY_TEXT_COLOR);
    }
}

// Runs when the text child reports that it has decoded its text. A decode after the time is known
// changes nothing, so the display time isn't computed twice.
void NotifyTextReady(NotifyText* n) {
    if (n->seconds != 0.0f)
        return;
    TArray<wchar_t> text;
    CtlTextGetText(FrameGetChild(n->frameId, GM_NOTIFY_TEXT_CHILD_TEXT), &text);
    n->seconds = GmTextDisplaySeconds(text.Count() ? text.Ptr() : L"");
    // Starts out false, so an item whose query gets no answer waits for
    // UI_FRAME_QUEUE_ITEM_MSG_SHOWN instead of starting at once.
    bool current = false;
    FrameNotify(n->frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, (uintptr_t)&current, 0);
    if (current)
        NotifyStart(n);
}

}  // namespace

float GmNotifyTextGetSeconds(unsigned frameId) {
    float seconds = 0.0f;
    // The class check keeps the private message from reaching a frame of another class, where the
    // same number could mean something else. Such a frame, or id 0, reads as 0 seconds.
    if (frameId && FrameHasClass(frameId, GmNotifyTextProc))
        FrameSendMessage(frameId, NOTIFY_MSG_SECONDS, (uintptr_t)&seconds, 0);
    return seconds;
}

int GmNotifyTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    NotifyText* n = NotifyGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        NotifyCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete n;
        *hdr->param = nullptr;
        break;
    case UI_FRAME_QUEUE_ITEM_MSG_SHOWN:
        // Becoming current and being decoded can happen in either order. If the text isn't decoded
        // yet, nothing starts here, and NotifyTextReady starts the item once it finds it is
        // current.
        if (n && n->seconds != 0.0f)
            NotifyStart(n);
        return 1;
    case UI_FRAME_QUEUE_ITEM_MSG_HIDE_QUERY:
        if (param2)
            *reinterpret_cast<bool*>(param2) = false;
        // With the timer gone, a hidden item doesn't raise the dequeue notification later. This
        // fade lacks FRAME_FADE_DESTROY, unlike the one the timer starts.
        FrameKillTimer(hdr->frameId, GM_NOTIFY_TEXT_TIMER);
        FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, NOTIFY_FADE, NOTIFY_FADE_IMMEDIATE);
        return 1;
    case NOTIFY_MSG_SECONDS:
        if (n && param1)
            *reinterpret_cast<float*>(param1) = n->seconds;
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* r = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // CTLTEXT_NOTIFY_DECODED from the text child is what makes the reading time known; other
        // notifications go on to the default handler.
        if (n && r && r->childId == GM_NOTIFY_TEXT_CHILD_TEXT && r->notifyId == CTLTEXT_NOTIFY_DECODED)
            NotifyTextReady(n);
        break;
    }
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1))
            if (t->code == GM_NOTIFY_TEXT_TIMER) {
                // The queue moves on at notification 7 and leaves the item to
                // fade: it goes once faded.
                FrameKillTimer(hdr->frameId, GM_NOTIFY_TEXT_TIMER);
                FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, NOTIFY_FADE, NOTIFY_FADE_IMMEDIATE | FRAME_FADE_DESTROY);
                FrameNotify(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_DEQUEUE, 0, 0);
            }
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        // Fits the text child to the new client area whenever that area changes.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned text = FrameGetChild(hdr->frameId, GM_NOTIFY_TEXT_CHILD_TEXT)) {
                FrameRectF rect = {0, 0, r->clientWidth, r->clientHeight};
                FrameMarginsParams p = {};
                FrameSetMargins(text, 96, &rect, &p);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The item is as large as its text wrapped to the available width, or empty if there is no
        // text child. Without a result pointer the query goes to the default handler.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                const unsigned text = FrameGetChild(hdr->frameId, GM_NOTIFY_TEXT_CHILD_TEXT);
                const FrameSizeF limits = {q->availWidth, 0.0f};
                *q->result = text ? FrameCalcDims(text, &limits) : FrameSizeF{0, 0};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
