// Blurb notices (gmblurb.h).
//
// The blurb is an item of a frame queue and speaks the queue's item
// protocol: it asks to be shown (notification 9), learns that it is shown
// (message 70), fades out by itself and says so (7 hiding, 8 hidden), and
// asks to be removed at once (6) when dismissed or closed.  It never lets
// the queue hide it (message 71 answers 0) because it fades itself.
//
// The lines come from the character client: every line there at creation,
// then each one broadcast (0x10000147 {text, flags}).  A line added to an
// empty list makes a sound when the blurb is next shown; a line added
// while the blurb shows restarts the 21 seconds.  A cleared list
// (0x10000148) fades the blurb out and the next line starts a new list.
#include "qv/ui/game/gmblurb.h"

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uiframequeue.h"

namespace {

enum : unsigned {
    BLURB_LIST_STYLES = 0x4280,
    BLURB_TEXT_STYLES = 0x200,
    BLURB_BULLET_STYLES = 0x300,
    BLURB_TEXT_STYLE_HEADING = 8,
    BLURB_TEXT_STYLE_LINE = 7,
    BLURB_HEADING_COLOR = 0xFFFFEAB8,
    BLURB_BULLET_FLAGS = 0x94,
    BLURB_TEXT_FLAGS = 0x60,
    BLURB_CLASS_STYLES = 0x20,
    BLURB_TIP_FLAGS = 1,
    // Set when the character client clears its lines and dropped by the next accepted line, which
    // empties the list first. The old lines therefore stay readable while the blurb fades out.
    BLURB_FLAG_CLEARED = 0x1,
    // A sound is owed. AddLine and the add broadcast set it, and the next Show plays it once.
    BLURB_FLAG_SOUND = 0x2,
};

constexpr float BLURB_LINE_INSET = 2.0f;

// Creation parameter of a line frame. It borrows the text and lives on AddLine's stack, so the
// line frame reads it while it is being created and keeps no pointer to it.
struct BlurbLine {
    uint32_t flags;
    const wchar_t* text;
};

// The blurb's own state is two flag bits and a counter; the lines exist as frames in the child
// list. The visible phases are driven by the stay and gone timers, which Show, FadeOut and Dismiss
// kill before starting another phase, so that a timer of the old phase cannot end the new one.
class GmBlurb : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnTimer(uintptr_t record) override;
    void OnMouseDown(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned List() const { return FrameGetChild(m_frameId, GM_BLURB_CHILD_LIST); }
    void AddLine(uint32_t lineFlags, const wchar_t* text);
    void Show();
    void FadeOut();
    void Dismiss();
    void Ask(unsigned notification) { FrameNotify(m_frameId, notification, 0, 0); }

    unsigned m_flags = 0;
    // Code of the next line. Clearing the list does not restart it, so a new list does not take up
    // the codes of the old one.
    unsigned m_nextCode = 1;
};

// A missing list counts as empty, as does one that leaves the answer unwritten.
bool BlurbListEmpty(unsigned list) {
    uint32_t empty = 1;
    if (list)
        FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_EMPTY, 0, reinterpret_cast<uintptr_t>(&empty));
    return empty != 0;
}

// Adds one line at creation or on a broadcast. It does not talk to the queue; the caller decides
// whether to show or requeue the blurb.
void GmBlurb::AddLine(uint32_t lineFlags, const wchar_t* text) {
    const unsigned list = List();
    if (!list)
        return;
    // The lines come from the server (0xBA) and are decoded as coded texts:
    // one that is not a coded string is not shown.
    if (!TextValidateCoded(text)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmBlurb: a line that is not a coded string, not shown");
        return;
    }
    // This comes after the text check, so a rejected line neither empties the list nor uses up the
    // pending clear.
    if ((m_flags & BLURB_FLAG_CLEARED) || (lineFlags & GM_BLURB_LINE_FLAG_RESTART)) {
        m_flags &= ~BLURB_FLAG_CLEARED;
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    }
    // Asked after the clear, so a line that restarts a full list counts as the first one and makes
    // a sound.
    const bool wasEmpty = BlurbListEmpty(list);
    if (wasEmpty)
        m_flags |= BLURB_FLAG_SOUND;
    BlurbLine line = {lineFlags, text};
    CtlFrameListAdd add = {0, m_nextCode++, GmBlurbLineProc, &line};
    unsigned item = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_ADD, reinterpret_cast<uintptr_t>(&add), reinterpret_cast<uintptr_t>(&item));
    // A single line stands without a bullet. With one line the first item is sent 0 and hides its
    // bullet; when a second arrives, the first item is sent 1 and shows it again. A heading in
    // first place has no bullet child and ignores both.
    unsigned first = 0;
    CtlFrameListRelative rel = {CTL_FRAMELIST_REL_FIRST, 0, &first, nullptr};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_RELATIVE, reinterpret_cast<uintptr_t>(&rel), 0);
    if (first)
        FrameSendMessage(first, GM_BLURB_LINE_MSG_BULLET, wasEmpty ? 0 : 1, 0);
}

void GmBlurb::Show() {
    // A fade-out may still be running when a line arrives. Its gone timer must be killed, or it
    // would report the blurb hidden during the new showing.
    FrameKillTimer(m_frameId, GM_BLURB_TIMER_STAY);
    FrameKillTimer(m_frameId, GM_BLURB_TIMER_GONE);
    FrameFadeOpacity(m_frameId, 0.0f, 1.0f, GM_BLURB_FADE_SECONDS, 0);
    // The stay is counted from the start of the fade-in: opaque at 1 second, fading from 21,
    // reported hidden at 22. Each call starts the count again.
    FrameSetTimer(m_frameId, GM_BLURB_TIMER_STAY, GM_BLURB_STAY_SECONDS);
    if (m_flags & BLURB_FLAG_SOUND) {
        m_flags &= ~BLURB_FLAG_SOUND;
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(GM_BLURB_SOUND, path);
        UiPlaySound(path, false);
    }
}

// Fades out ahead of the stay timer, for a hide query or a clear. The gone timer reports the
// hidden state once the fade has had its time.
void GmBlurb::FadeOut() {
    FrameKillTimer(m_frameId, GM_BLURB_TIMER_STAY);
    FrameKillTimer(m_frameId, GM_BLURB_TIMER_GONE);
    FrameFadeOpacity(m_frameId, 1.0f, 0.0f, GM_BLURB_FADE_SECONDS, 0);
    FrameSetTimer(m_frameId, GM_BLURB_TIMER_GONE, GM_BLURB_FADE_SECONDS);
}

// Leaves without a fade. With both timers dead, no separate hidden notice follows the single
// request sent here.
void GmBlurb::Dismiss() {
    FrameKillTimer(m_frameId, GM_BLURB_TIMER_STAY);
    FrameKillTimer(m_frameId, GM_BLURB_TIMER_GONE);
    FrameSetOpacity(m_frameId, 0.0f);
    Ask(UI_FRAME_QUEUE_NOTIFY_DEQUEUE_HIDE);
}

void GmBlurb::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    // The list gives up its mouse input, as the lines and their texts do, so that a click on the
    // text reaches the blurb and dismisses it.
    if (unsigned list = FrameCreate(id, BLURB_LIST_STYLES, GM_BLURB_CHILD_LIST, CtlFrameListProc, nullptr, L"List"))
        FrameSetMouseFlags(list, 0, ~0u);
    FramePushClass(id, UiCtlTipProc, BLURB_TIP_FLAGS);
    FrameRegisterMessage(id, CHAR_UI_VALUE_TEXT_ADD);
    FrameRegisterMessage(id, CHAR_UI_VALUE_TEXT_CLEAR);
    unsigned cursor = 0;
    CharValueTextOut line = {};
    // Lines collected before the blurb existed. The first one accepted leaves the sound flag set,
    // so the first showing is heard.
    while (CharCliEnumValueTexts(&cursor, &line))
        AddLine(line.value, line.text);
    FrameSetOpacity(id, 0.0f);
    // The queue learns of the item only after its creation: with nothing to
    // show, the blurb asks to go at once after it.
    if (BlurbListEmpty(List()))
        FrameSetTimer(id, GM_BLURB_TIMER_EMPTY, 0.0f);
}

void GmBlurb::OnTimer(uintptr_t record) {
    const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(record);
    if (!timer)
        return;
    if (timer->code == GM_BLURB_TIMER_STAY) {
        FrameFadeOpacity(m_frameId, 1.0f, 0.0f, GM_BLURB_FADE_SECONDS, 0);
        FrameSetTimer(m_frameId, GM_BLURB_TIMER_GONE, GM_BLURB_FADE_SECONDS);
        // The queue is told at the start of the fade that the blurb is leaving, and a second
        // later, by the gone timer, that it is hidden.
        Ask(UI_FRAME_QUEUE_NOTIFY_DEQUEUE);
    } else if (timer->code == GM_BLURB_TIMER_GONE) {
        Ask(UI_FRAME_QUEUE_NOTIFY_HIDE);
    } else if (timer->code == GM_BLURB_TIMER_EMPTY && BlurbListEmpty(List())) {
        // The list is checked again because a line may have arrived since the timer was set; the
        // blurb then stays.
        Dismiss();
    }
}

void GmBlurb::OnMouseDown(uintptr_t record) {
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(record);
    if (mouse && mouse->button == 0)
        Dismiss();
}

// Returns true for the messages handled here and false for the others.
bool GmBlurb::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case UI_FRAME_QUEUE_ITEM_MSG_SHOWN:
            Show();
            return true;
        case UI_FRAME_QUEUE_ITEM_MSG_HIDE_QUERY:
            if (bool* hide = reinterpret_cast<bool*>(param2))
                *hide = false;
            // The refusal is paired with a fade, so the queue still gets its hidden notice when
            // the gone timer fires.
            FadeOut();
            return true;
        case CHAR_UI_VALUE_TEXT_ADD: {
            const CharUiValueText* line = reinterpret_cast<const CharUiValueText*>(param1);
            if (!line)
                return true;
            AddLine(line->value, line->text);
            // Stays false if nobody answers, and the blurb then takes the requeue path.
            bool shown = false;
            FrameNotify(m_frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, reinterpret_cast<uintptr_t>(&shown), 0);
            if (shown) {
                Show();
            } else {
                // Set even when the list already had lines, so an arrival while the blurb is
                // hidden is heard at the next showing.
                m_flags |= BLURB_FLAG_SOUND;
                Ask(UI_FRAME_QUEUE_NOTIFY_REQUEUE);
            }
            return true;
        }
        case CHAR_UI_VALUE_TEXT_CLEAR:
            m_flags |= BLURB_FLAG_CLEARED;
            FadeOut();
            Ask(UI_FRAME_QUEUE_NOTIFY_DEQUEUE);
            return true;
        default:
            return false;
    }
}

// ---- line frame ----

struct BlurbLineState {
    unsigned frameId;
};

// Serves two callers: with occupied it only measures, without it it places the children. A hidden
// bullet is skipped in both cases and takes no room.
void BlurbLinePlace(unsigned frameId, float w, float h, FrameSizeF* occupied) {
    FrameRectF rect = {0, 0, w, h};
    FrameMarginsParams params = {};
    const unsigned bullet = FrameGetChild(frameId, GM_BLURB_LINE_CHILD_BULLET);
    const unsigned text = FrameGetChild(frameId, GM_BLURB_LINE_CHILD_TEXT);
    if (occupied) {
        if (bullet && FrameIsShown(bullet))
            FrameSetMarginsOccupied(bullet, BLURB_BULLET_FLAGS, &rect, occupied, &params);
        if (text)
            FrameSetMarginsOccupied(text, BLURB_BULLET_FLAGS, &rect, occupied, &params);
        return;
    }
    if (bullet && FrameIsShown(bullet))
        FrameSetMargins(bullet, BLURB_BULLET_FLAGS, &rect, &params);
    if (text) {
        FrameMarginsParams textParams = {};
        FrameSetMargins(text, BLURB_TEXT_FLAGS, &rect, &textParams);
    }
}

void BlurbLineCreate(unsigned frameId, const BlurbLine* line) {
    FrameSetMouseFlags(frameId, 0, ~0u);
    const bool heading = line && (line->flags & GM_BLURB_LINE_FLAG_HEADING);
    const wchar_t* coded = line && line->text ? line->text : L"";
    if (unsigned text = FrameCreate(frameId, BLURB_TEXT_STYLES, GM_BLURB_LINE_CHILD_TEXT, CtlTextMlProc, nullptr,
                                    L"Text")) {
        FrameSetMouseFlags(text, 0, ~0u);
        FrameSetTextStyle(text, heading ? BLURB_TEXT_STYLE_HEADING : BLURB_TEXT_STYLE_LINE);
        if (heading)
            FrameSendMessage(text, CTL_TEXTML_MSG_TEXT_COLOR, BLURB_HEADING_COLOR, 0);
        CtlTextMlSetCodedText(text, coded);
    }
    // A heading gets no bullet child at all, so later bullet messages find nothing to show.
    if (!heading) {
        if (unsigned bullet = FrameCreate(frameId, BLURB_BULLET_STYLES, GM_BLURB_LINE_CHILD_BULLET, UiCtlBulletProc,
                                          nullptr, L"Bullet"))
            FrameSendMessage(bullet, UI_CTL_BULLET_MSG_SET_STATE, 1, 0);
    }
}

}  // namespace

int GmBlurbProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, nullptr, BLURB_CLASS_STYLES);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && hdr->frameId) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        const unsigned list = FrameGetChild(hdr->frameId, GM_BLURB_CHILD_LIST);
        if (q && q->result && list) {
            // The width is capped and the list decides the rest: 800 available gives 500, 320
            // stays 320.
            const float width = q->availWidth < (float)GM_BLURB_MAX_WIDTH ? q->availWidth : (float)GM_BLURB_MAX_WIDTH;
            const FrameSizeF limits = {width, q->availHeight};
            *q->result = FrameCalcDims(list, &limits);
            return 0;
        }
    }
    if (hdr->msgId == FRAME_MSG_CLOSE_QUERY && hdr->frameId) {
        // The close is vetoed: answered here, never passed on.
        if (int* veto = reinterpret_cast<int*>(param2))
            *veto = 1;
        // The instance is stored as a CUiCtl pointer, so the cast goes back through that type
        // before reaching GmBlurb.
        if (hdr->param && *hdr->param)
            static_cast<GmBlurb*>(static_cast<CUiCtl*>(*hdr->param))->Dismiss();
        return 0;
    }
    return UiCtlInstance<GmBlurb>(hdr, param1, param2);
}

int GmBlurbLineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            BlurbLineCreate(hdr->frameId,
                            param1 ? *reinterpret_cast<const BlurbLine* const*>(param1) : nullptr);
            break;
        case FRAME_MSG_CLIENT_INSETS:
            if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
                // Only the top and bottom insets are set; the side ones keep the values they came
                // with.
                insets->y0 = BLURB_LINE_INSET;
                insets->y1 = BLURB_LINE_INSET;
            }
            return 0;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                BlurbLinePlace(hdr->frameId, r->clientWidth, r->clientHeight, nullptr);
            return 0;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
                if (q->result) {
                    FrameSizeF occupied = {0, 0};
                    BlurbLinePlace(hdr->frameId, q->availWidth, q->availHeight, &occupied);
                    *q->result = occupied;
                    return 0;
                }
            }
            break;
        case GM_BLURB_LINE_MSG_BULLET:
            if (unsigned bullet = FrameGetChild(hdr->frameId, GM_BLURB_LINE_CHILD_BULLET)) {
                FrameShow(bullet, param1 ? 1 : 0);
                // Showing or hiding the bullet changes the room it takes, so the line must be laid
                // out again.
                FrameRelayout(hdr->frameId);
            }
            return 0;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
