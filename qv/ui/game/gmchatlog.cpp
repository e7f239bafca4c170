// The chat log, the tab bar's class and the state button.
//
// The log ("Log", child 4 of the chat window) is a view over a frame list
// of at most 512 line frames.  Every chat broadcast (0x1000007E-0x10000081)
// becomes a line: a coded text built from the broadcast (the sender in the
// line template, the text after it), drawn by a mark-up text in its
// channel's colours.  Line frames are made once and then reused oldest
// first, so item codes 0-511 never change; the log's frame timer with the
// item code as id ends a line's 18.5 seconds, after which the line fades
// out over 2.5 seconds unless the window is open with filters (active).
//
// Player text in a line.  The mark-up text hands each decoded line back
// (notification 8) before it is laid out; the line rewrites it so that no
// player's text is read as mark-up:
//   - the line templates put "<quote>" before the message: everything
//     after it is player text; for the guild channel "<p>" separates
//     several messages;
//   - names are player text too: they enter the template between the
//     marks CHAT_LOG_NAME_OPEN and CHAT_LOG_NAME_CLOSE (plain names with
//     those characters taken out);
//   - each player piece is run through the chat filter first and then
//     written as "<quote=N>" with its filtered length, so the count always
//     matches what follows and nothing after the filter can change it;
//   - a piece the filter suppresses (blanked) empties the whole line, which
//     then hides.
// Template codes "[name;code]" in a message become three-part links (not
// in the alliance and team channels); their names are filtered and quoted
// the same way.  Clicking a link broadcasts 0x100001B9 for the template
// window; clicking a sender (anchor 1) targets or whispers them.
//
// A comm type the channel table does not know (15 or more) is dropped with
// a log line before anything looks it up.
#include "qv/ui/game/gmchatlog.h"

#include <math.h>
#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/account/accttemplatecode.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctfilter.h"
#include "qv/comm/commcli.h"
#include "qv/const/consttime.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    CHAT_LOG_SIZE = CHAT_LOG_LINES,             // 512
    CHAT_LOG_VIEW_STYLE = 0x92080,
    CHAT_LOG_LINE_TEXT_STYLE = 0x8200,
    CHAT_LOG_MOUSE_ALL = 0xFFFFFFFFu,
    CHAT_LOG_MOUSE_ACTIVE_SET = 0x11,
    CHAT_LOG_MOUSE_ACTIVE_CLEAR = 0x28,

    // Messages of a line.
    CHAT_LINE_MSG_REDECODE = 70,
    CHAT_LINE_MSG_GET_EXPIRED = 71,             // param2 int*
    CHAT_LINE_MSG_SET_EXPIRED = 72,             // param1 flag
    CHAT_LINE_MSG_SET_TEXT = 73,                // param1 const ChatLineText*
    CHAT_LINE_MSG_HAS_TEXT = 74,                // param2 int*
    // Notifications of a line (reach the log through the list and the view).
    CHAT_LINE_NOTIFY_DISCLAIMER = 46,           // param1 template type, param2 TArray<wchar_t>*
    CHAT_LINE_NOTIFY_NAME = 47,                 // param1 const wchar_t* name
    CHAT_LINE_NOTIFY_EMPTY = 48,                // param1 item code

    // Texts.
    CHAT_TEXT_EMPTY = 1,
    CHAT_TEXT_LITERAL = 8,                      // "%str1%"
    CHAT_TEXT_LINE = 1643,
    CHAT_TEXT_LINE_OBSERVER = 1644,
    CHAT_TEXT_LINE_ALLIANCE_OBSERVED = 1644,
    CHAT_TEXT_NAME_PAIR = 2067,
    CHAT_TEXT_LINE_CHANNEL1 = 36304,
    CHAT_TEXT_LOGIN_NOTICE = 57736,
    CHAT_TEXT_TIME_STAMP = 100270,
    CHAT_TEXT_DISCLAIMER_SKILL = 75648,
    CHAT_TEXT_DISCLAIMER_EQUIP = 75647,

    CHAT_PREF_FLAG_TIME_STAMPS = 86,
    CHAT_PREF_FLAG_HIDE_FIRST = 4,
    CHAT_PREF_FLAG_HIDE_LAST = 10,
    CHAT_TIME_STAMP_COLOR = 0xC8FFFFFFu,

    CHAT_COMM_ALLIANCE = 3,
    CHAT_COMM_CHANNEL1 = 1,
    CHAT_COMM_GUILD = 11,
    CHAT_COMM_TEAM = 12,
    CHAT_COMM_LOGIN = 13,

    // Anchor 1 belongs to the sender and the template links count up from 2, so
    // ChatLineAnchorClick can tell the two apart by the id alone.
    CHAT_ANCHOR_SENDER = 1,
    CHAT_LINK_FIRST = 2,
    CHAT_ANCHOR_TEXT_CHARS = 256,
    CHAT_NAME_CHARS = 20,

    CHAT_LINK_HOVER_COLOR = 0xFFFF0000u,
    CHAT_LINE_TEXT_FLAGS = 24,

};

const float CHAT_LINE_SECONDS = 18.5f;
const float CHAT_LINE_FADE_SECONDS = 2.5f;

// The marks around a name in a line template (noncharacters: never text).
const wchar_t CHAT_LOG_NAME_OPEN = 0xFDD0;
const wchar_t CHAT_LOG_NAME_CLOSE = 0xFDD1;

// The text is borrowed: the record lies on the sender's stack and is read while the message is
// being sent. ChatLineSetText builds its own string from it, so nothing keeps the pointer
// afterwards.
struct ChatLineText {
    const wchar_t* text;
    unsigned commType;
    uint64_t time;
};

// Owned by the log frame's class data slot, from frame creation to destruction. itemCount grows to
// 512 and never falls, because lines are reused rather than removed. The disclaimers arrive later
// as decoded texts, one per template type, and are empty until then.
struct ChatLogState {
    unsigned frameId;
    unsigned itemCount;
    bool active;
    TArray<wchar_t> disclaimers[ACCOUNT_TEMPLATE_TYPES];
};

// One clickable template in a line. The id is the anchor number written into the mark-up, the code
// is kept as it was received, and the name is the filtered one that is displayed.
struct ChatLink {
    unsigned id;
    std::wstring code;
    std::wstring name;
    unsigned type;
};

// State of one line frame. commType decides the colours and whether links are made, expired says
// that the display time has run out, and empty says that the processed text has nothing to show.
// The links are owned here and freed by ChatLineClearLinks.
struct ChatLineState {
    unsigned frameId;
    unsigned commType;
    bool expired;
    bool empty;
    TArray<ChatLink*> links;
};

// ---- helpers ----

bool ChatLogKnownCommType(unsigned commType, const char* what) {
    // The comm type comes from broadcasts and the stored log and is later used as an index into
    // GM_CHAT_CHANNELS, so callers must pass this test before anything else looks at it.
    if (commType < COMM_TYPES)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Chat log: %s of comm type %u dropped", what, commType);
    return false;
}

// A comm type outside the table counts as not hidden. The range test comes first so that the
// filter lookup never sees such a value.
bool ChatLogIsHidden(unsigned commType) {
    return commType < COMM_TYPES && ChatIsCommTypeFiltered(commType);
}

// Null before the state is made, after it is destroyed, and when its allocation failed. The
// message handlers therefore test the result.
ChatLogState* ChatLogGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ChatLogState*>(*hdr->param) : nullptr;
}

unsigned ChatLogView(const ChatLogState* s) {
    return FrameGetChild(s->frameId, 0);
}

// The frame list is the page inside the view, so it has to be looked up through the view. 0 when
// there is no view.
unsigned ChatLogList(const ChatLogState* s) {
    const unsigned view = ChatLogView(s);
    return view ? CtlViewGetPage(view) : 0;
}

// A literal in a coded text: text 8 ("%str1%") with the literal.
const wchar_t* ChatLogLiteral(const wchar_t* text) {
    return TextEncodeIdArgs(CHAT_TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, text, 0u);
}

// Taking the mark characters out keeps a name from ending its own marked range early: "Ab", a
// closing mark and "cd" become "Abcd", which stays one name between the marks added by the caller.
// A null name gives an empty string.
std::wstring ChatLogPlainName(const wchar_t* name) {
    std::wstring out;
    for (const wchar_t* p = name ? name : L""; *p; ++p)
        if (*p != CHAT_LOG_NAME_OPEN && *p != CHAT_LOG_NAME_CLOSE)
            out += *p;
    return out;
}

// A name as it enters a line template: between the name marks.  A coded
// name is nested as it is; a name that is no coded string (senders give
// plain names too) goes in as a literal without mark characters.
std::wstring ChatLogMarkedCoded(const wchar_t* name) {
    // A null name ends up here too and gives an opening and a closing mark with nothing between
    // them, for which ChatLogWriter::Player writes nothing.
    if (!name || !TextValidateCoded(name))
        return ChatLogLiteral((L"\xFDD0" + ChatLogPlainName(name) + L"\xFDD1").c_str());
    // The marks are literals of their own, joined before and after the nested name, so they
    // surround whatever the coded name decodes to.
    std::wstring out = ChatLogLiteral(L"\xFDD0");
    out = TextConcatCoded(out.c_str(), name);
    out = TextConcatCoded(out.c_str(), ChatLogLiteral(L"\xFDD1"));
    return out;
}

// A line text from a broadcast must be a well-formed coded string.
bool ChatLogValidText(const wchar_t* text) {
    // Null fails as well. The handlers call this before they nest the text in a line template.
    if (text && TextValidateCoded(text))
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Chat log: a malformed line text dropped");
    return false;
}

// ---- post-processing of a decoded line ----

struct ChatLogWriter {
    // Collects the rewritten line. level has no default and must be set before the first piece is
    // filtered. suppressed is never reset, so one blanked piece marks the whole line.
    std::wstring out;
    unsigned level;
    bool suppressed = false;

    // A player's piece: filtered, then quoted with its filtered length.
    void Player(const std::wstring& piece) {
        // An empty piece, such as the text between two adjacent links, writes no quote mark and
        // does not count as suppressed.
        if (piece.empty())
            return;
        // Filtering has to come before measuring, because the filter works on the text itself and
        // may leave it shorter.
        std::wstring filtered = Filter(piece);
        if (!filtered.empty()) {
            // The count tells the mark-up text how many of the following characters are plain
            // text. A piece "a<b>" that the filter leaves alone becomes "<quote=4>a<b>", and the
            // "<b>" is shown instead of being obeyed.
            out += L"<quote=" + std::to_wstring(filtered.size()) + L">";
            out += filtered;
        }
    }
    std::wstring Filter(const std::wstring& piece) {
        TArray<wchar_t> buffer;
        // The extra character is the terminator. The filter gets a writable copy, since it changes
        // the buffer in place.
        buffer.Append(piece.c_str(), (unsigned)piece.size() + 1);
        ChatFilterText(buffer.Ptr(), level);
        // Reading the buffer back as a terminated string takes the length after filtering, not the
        // length of the original piece.
        std::wstring filtered = buffer.Ptr();
        // A piece that had characters and has none left was blanked by the filter, and
        // ChatLineProcess then clears the whole line.
        if (filtered.empty() && !piece.empty())
            suppressed = true;
        return filtered;
    }
};

// The template part before the message: written as it stands, except the
// marked names, which are player text.  A stray mark is dropped.
void ChatLogWriteTemplate(ChatLogWriter* w, const std::wstring& part) {
    size_t i = 0;
    while (i < part.size()) {
        const wchar_t c = part[i];
        if (c == CHAT_LOG_NAME_OPEN) {
            const size_t close = part.find(CHAT_LOG_NAME_CLOSE, i + 1);
            // Without a closing mark the name runs to the end of the part. The rest then counts as
            // player text and is quoted, not written as template mark-up.
            const size_t end = close == std::wstring::npos ? part.size() : close;
            std::wstring name;
            for (size_t k = i + 1; k < end; ++k)
                if (part[k] != CHAT_LOG_NAME_OPEN)
                    name += part[k];
            w->Player(name);
            // Continues behind the closing mark. When there was none, end is the size of the part
            // and this step ends the loop.
            i = end + 1;
            continue;
        }
        if (c != CHAT_LOG_NAME_CLOSE)
            w->out += c;
        ++i;
    }
}

// The first "<quote>" outside the marked names.
size_t ChatLogFindQuote(const std::wstring& text) {
    static const wchar_t kQuote[] = L"<quote>";
    // A name may itself contain "<quote>". Skipping the marked ranges keeps such a name from
    // splitting the line: for a marked name "<quote>x" followed by ": <quote>hi", the position of
    // the second "<quote>" is returned.
    bool inName = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == CHAT_LOG_NAME_OPEN)
            inName = true;
        else if (text[i] == CHAT_LOG_NAME_CLOSE)
            inName = false;
        else if (!inName && text.compare(i, 7, kQuote) == 0)
            return i;
    }
    return std::wstring::npos;
}

}  // namespace

// Links in one message piece: "[name;code]" groups whose code is a
// template code become three anchors; the rest is player text.
static void ChatLogWritePiece(ChatLineState* line, ChatLogWriter* w, const std::wstring& piece, bool links,
                              unsigned* nextLink);

namespace {

uint32_t ChatLogTextColor(unsigned commType) {
    // Opaque white stands in for a comm type outside the channel table. The range test keeps the
    // index valid.
    return commType < COMM_TYPES ? GM_CHAT_CHANNELS[commType].textColor : 0xFFFFFFFFu;
}

uint32_t ChatLogNameColor(unsigned commType) {
    return commType < COMM_TYPES ? GM_CHAT_CHANNELS[commType].nameColor : 0xFFFFFFFFu;
}

// Link ids start again at 2 each time a line is processed, so links of the previous text must be
// gone by then, or a click would match the wrong one.
void ChatLineClearLinks(ChatLineState* line) {
    for (unsigned i = 0; i < line->links.Count(); ++i)
        delete line->links[i];
    line->links.SetCount(0);
}

// Notification 8 of the line's mark-up text: rewrites the display text.
void ChatLineProcess(ChatLineState* line, TArray<wchar_t>* edit) {
    // The array is the display text itself, terminated, and is changed in place. The same line can
    // come through here many times: after a new text, a changed filter level or an arrived
    // disclaimer. Nothing may therefore carry over from the previous run.
    if (!edit || !edit->Count())
        return;
    ChatLineClearLinks(line);
    // Copied out first, because the array is emptied and refilled below.
    const std::wstring text = edit->Ptr();
    const size_t quote = ChatLogFindQuote(text);
    // Without a "<quote>" the text is left exactly as it was decoded, and only its emptiness is
    // noted.
    if (quote == std::wstring::npos) {
        line->empty = text.empty();
    } else {
        ChatLogWriter w;
        // Read on each run, so that decoding the lines again is enough to apply a changed filter
        // level.
        w.level = PrefGetChatFilterLevel();
        ChatLogWriteTemplate(&w, text.substr(0, quote));
        // 7 is the length of "<quote>". The mark itself is not copied, because each piece gets its
        // own counted quote.
        const std::wstring message = text.substr(quote + 7);
        const bool links = line->commType != CHAT_COMM_ALLIANCE && line->commType != CHAT_COMM_TEAM;
        // One counter serves all pieces of the line, so two guild messages that each carry a link
        // get the ids 2 and 3 and not the same one twice.
        unsigned nextLink = CHAT_LINK_FIRST;
        // Each message between "<p>" marks is written by itself. For "a<p>b" the pieces are "a"
        // and "b", start moves from 0 to 4, and the output is "<quote=1>a<quote=1>b". The mark is
        // dropped.
        if (line->commType == CHAT_COMM_GUILD) {
            size_t start = 0;
            for (;;) {
                const size_t mark = message.find(L"<p>", start);
                ChatLogWritePiece(line, &w, message.substr(start, mark == std::wstring::npos ? std::wstring::npos
                                                                                               : mark - start),
                                  links, &nextLink);
                if (mark == std::wstring::npos)
                    break;
                start = mark + 3;
            }
        } else {
            ChatLogWritePiece(line, &w, message, links, &nextLink);
        }
        // One suppressed piece takes the whole line with it, including the sender's name and any
        // pieces that passed the filter.
        if (w.suppressed)
            w.out.clear();
        edit->SetCount(0);
        // The terminator is stored with the text, so even a cleared line leaves one character in
        // the array.
        edit->Append(w.out.c_str(), (unsigned)w.out.size() + 1);
        line->empty = w.out.empty();
    }
    // The child id of a line frame is its item code. The log answers this notification by hiding
    // that item in the list.
    if (line->empty) {
        const unsigned code = FrameGetChildId(line->frameId);
        FrameNotify(line->frameId, CHAT_LINE_NOTIFY_EMPTY, code, 0);
    }
}

void ChatLineSetText(ChatLineState* line, const ChatLineText* t) {
    if (!t || !t->text)
        return;
    // Stored before the text is handed over, because ChatLineProcess looks at it to decide on
    // links and on splitting guild messages.
    line->commType = t->commType;
    const wchar_t* coded;
    // Both branches yield a coded text that the rest is joined to: either the stamp and a space,
    // or text 1 when stamps are off. The preference is read when the text is set, which is why
    // switching it makes ChatLogRewrite set the texts again.
    if (PrefGetFlag(CHAT_PREF_FLAG_TIME_STAMPS)) {
        unsigned flags = OsGetTimeFormatFlags();
        wchar_t color[16];
        // The colour goes into the stamp's template as a string parameter, so it is printed as a
        // decimal number, the form the link anchors use as well.
        StrPrintf(color, 16, L"%u", (unsigned)CHAT_TIME_STAMP_COLOR);
        const std::wstring clock = ConstTimeFormatClockTime(t->time, flags);
        const std::wstring stamp = TextEncodeIdArgs(CHAT_TEXT_TIME_STAMP, (unsigned)TEXT_PARAM_STR1, color,
                                                    (unsigned)TEXT_PARAM_CODED1 + 1, clock.c_str(), 0u);
        coded = TextAppendIdArgs(stamp.c_str(), CHAT_TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, L" ", 0u);
    } else {
        coded = TextEncodeId(CHAT_TEXT_EMPTY);
    }
    std::wstring full = coded;
    if (t->commType == CHAT_COMM_LOGIN)
        full = TextAppendId(full.c_str(), CHAT_TEXT_LOGIN_NOTICE);
    full = TextConcatCoded(full.c_str(), t->text);
    if (unsigned ml = FrameGetChild(line->frameId, 0)) {
        FrameSendMessage(ml, CTL_TEXTML_MSG_TEXT_COLOR, ChatLogTextColor(t->commType), 0);
        FrameSendMessage(ml, CTL_TEXTML_MSG_LINK_COLOR, ChatLogNameColor(t->commType), 0);
        // A reused line may still be marked empty from its previous text. The flag is cleared
        // before the new text is set, so that a result noted by ChatLineProcess is not overwritten
        // here.
        line->empty = false;
        CtlTextMlSetCodedText(ml, full.c_str());
    }
}

void ChatLineAnchorClick(ChatLineState* line, unsigned anchor, uintptr_t second) {
    const unsigned ml = FrameGetChild(line->frameId, 0);
    if (anchor == CHAT_ANCHOR_SENDER) {
        // Zeroed first, so a line without its text child yields an empty name instead of leftover
        // stack contents.
        wchar_t text[CHAT_ANCHOR_TEXT_CHARS] = {};
        const CtlPairArg arg = {anchor, CHAT_ANCHOR_TEXT_CHARS};
        if (ml)
            FrameSendMessage(ml, CTL_TEXTML_MSG_ANCHOR_TEXT, (uintptr_t)&arg, (uintptr_t)text);
        text[CHAT_ANCHOR_TEXT_CHARS - 1] = 0;
        // The second value of the click chooses the action: non-zero targets the sender in the
        // world, zero reports the name upwards.
        if (second) {
            wchar_t name[CHAT_NAME_CHARS + 1];
            ChatCopyUntilBracket(name, text, CHAT_NAME_CHARS + 1);
            const unsigned agent = CharCliGetPlayerAgentId(CharCliFindPlayerByName(name));
            // Targeting needs a player who is known here and whose agent is currently valid.
            // Otherwise the click does nothing, and the focus stays where it was.
            if (agent && AgentViewIsAgentValid(agent)) {
                FrameSetFocus(0);
                AgentViewSetManualTarget(agent);
            }
        } else {
            // The name lies in a local array, so it is valid only while the notification runs. The
            // log passes the same pointer on to its parent.
            FrameNotify(line->frameId, CHAT_LINE_NOTIFY_NAME, (uintptr_t)text, 0);
        }
        return;
    }
    // The three anchors of a link share one id, so a click on the disclaimer, the name or the
    // closing bracket finds the same entry.
    for (unsigned i = 0; i < line->links.Count(); ++i) {
        const ChatLink* link = line->links[i];
        if (link->id != anchor)
            continue;
        if (link->type >= ACCOUNT_TEMPLATE_TYPES) {
            AssertFail("ptr->templateType < ACCOUNT_TEMPLATE_TYPES", __FILE__, __LINE__);
            continue;
        }
        // The record points at strings owned by the link. They last until the line is processed
        // again or destroyed, so a receiver that needs them longer has to copy them.
        const TemplatesCodeCreate record = {0, link->type, &link->code, link->name.c_str()};
        FrameBroadcastMessage(TEMPLATES_UI_CODE, (uintptr_t)&record, 0);
    }
}

// ---- the log ----

void ChatLogAddLine(ChatLogState* s, unsigned commType, const wchar_t* text, uint64_t time, bool replayed) {
    // The replayed log enters here without a check of its comm type, so the test is made here as
    // well as in the broadcast handlers.
    if (!ChatLogKnownCommType(commType, "a line") || !text)
        return;
    const unsigned view = ChatLogView(s);
    const unsigned list = ChatLogList(s);
    if (!view || !list)
        return;
    if (s->itemCount > CHAT_LOG_SIZE) {
        AssertFail("m_itemCount <= CHAT_LOG_SIZE", __FILE__, __LINE__);
        return;
    }
    unsigned line = 0, code = 0;
    // Until 512 lines exist, each text gets a new frame, and the count before the addition is its
    // item code, giving 0 to 511. After that, frames are only moved and refilled.
    if (s->itemCount < CHAT_LOG_SIZE) {
        code = s->itemCount;
        line = CtlFrameListAddItem(list, 0, code, GmChatLineProc, nullptr);
        if (!line)
            return;
        FrameSetMouseFlags(line, 0, CHAT_LOG_MOUSE_ALL);
        // Counted only after the frame was made, so a failed creation leaves no gap and the next
        // line tries the same code again.
        ++s->itemCount;
    } else {
        // The first item is the oldest one, because each reused line is moved to the end of the
        // list.
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &line, &code);
        if (!line) {
            AssertFail("itemFrameId", __FILE__, __LINE__);
            return;
        }
        // Keep a reader who scrolled up where they are: the oldest line
        // leaves the top.
        if (s->active && FrameIsShown(line)) {
            CtlViewScrollInfo info = {};
            CtlViewGetScrollInfo3(view, &info);
            if (info.pos < info.max - info.size - 1) {
                const int height = (int)lrintf(FrameGetSize(line).h);
                CtlViewSetScrollValue3(view, info.pos > height ? info.pos - height : 0);
            }
        }
        // Only the place in the list changes. The item code stays with the frame, so the timer id
        // and the line's child id remain valid.
        CtlFrameListMoveItem(list, code, CTL_FRAMELIST_REL_LAST, 0);
    }
    const ChatLineText record = {text, commType, time};
    FrameSendMessage(line, CHAT_LINE_MSG_SET_TEXT, (uintptr_t)&record, 0);
    const CtlPairArg show = {code, ChatLogIsHidden(commType) ? 0u : 1u};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW, (uintptr_t)&show, 0);
    // A line replayed from the stored log counts as already expired and starts transparent. It
    // becomes visible when the log is made active, while a new line starts opaque with its time
    // ahead of it.
    FrameSendMessage(line, CHAT_LINE_MSG_SET_EXPIRED, replayed ? 1 : 0, 0);
    const float opacity = replayed ? 0.0f : 1.0f;
    // Equal start and end values with no duration set the opacity at once. This also replaces a
    // fade that a reused frame may still be running for its previous text.
    FrameFadeOpacity(line, opacity, opacity, 0.0f, FRAME_FADE_FROM_SOURCE);
    // While inactive, a new line scrolls the view to the end without regard to the old position.
    // An active log leaves this to the change notification, which respects a reader who scrolled
    // up.
    if (!s->active) {
        CtlViewScrollInfo info = {};
        CtlViewGetScrollInfo3(view, &info);
        CtlViewSetScrollValue3(view, info.max);
    }
    // Lets ChatLogSetActive and ChatLogRefilter test the channel's hide flag from the frame alone,
    // without asking the line's state.
    FrameSetUserData(line, commType);
    // The item code may still have a timer from the text this frame showed before. Left running,
    // it would expire the new text too early.
    FrameKillTimer(s->frameId, code);
    FrameSetTimer(s->frameId, code, CHAT_LINE_SECONDS);
}

// Walks the lines from oldest to newest. The next line is looked up from the current code after f
// has run, so f may show, hide or fade a line but must not move it within the list.
template <class F>
void ChatLogEachLine(const ChatLogState* s, F f) {
    const unsigned list = ChatLogList(s);
    if (!list)
        return;
    unsigned line = 0, code = 0;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &line, &code);
    while (line) {
        f(line, code);
        const unsigned at = code;
        // Cleared before the lookup, so that a lookup that finds nothing ends the loop instead of
        // repeating the last line.
        line = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &line, &code);
    }
}

bool ChatLineIsEmpty(unsigned line) {
    // Starts at 0, so a line whose state could not be allocated, and which therefore never writes
    // the answer, counts as empty and stays hidden.
    int has = 0;
    FrameSendMessage(line, CHAT_LINE_MSG_HAS_TEXT, 0, (uintptr_t)&has);
    return !has;
}

bool ChatLineIsExpired(unsigned line) {
    int expired = 0;
    FrameSendMessage(line, CHAT_LINE_MSG_GET_EXPIRED, 0, (uintptr_t)&expired);
    return expired != 0;
}

void ChatLogShow(const ChatLogState* s, unsigned code, bool shown) {
    const CtlPairArg show = {code, shown ? 1u : 0u};
    FrameSendMessage(ChatLogList(s), CTL_FRAMELIST_MSG_SHOW, (uintptr_t)&show, 0);
}

void ChatLogSetActive(ChatLogState* s, bool active) {
    // Stored before the lines are touched. ChatLogAddLine and ChatLogExpire read it later to
    // decide on scrolling and fading.
    s->active = active;
    const unsigned view = ChatLogView(s);
    const unsigned list = ChatLogList(s);
    for (unsigned frame : {view, list}) {
        if (!frame)
            continue;
        // The view and the list take the mouse only while the log is active. Otherwise all their
        // mouse flags are cleared.
        if (active)
            FrameSetMouseFlags(frame, CHAT_LOG_MOUSE_ACTIVE_SET, CHAT_LOG_MOUSE_ACTIVE_CLEAR);
        else
            FrameSetMouseFlags(frame, 0, CHAT_LOG_MOUSE_ALL);
    }
    if (view)
        CtlViewShowScrollBars(view, active);
    // Becoming active makes each line opaque, stopping fades, and brings expired lines back.
    // Becoming inactive hides expired lines at once, while the others stay until their own timers
    // run out. In both directions empty lines and lines of hidden channels are not shown.
    ChatLogEachLine(s, [s, active](unsigned line, unsigned code) {
        bool candidate = true;
        if (active)
            FrameFadeOpacity(line, 1.0f, 1.0f, 0.0f, FRAME_FADE_FROM_SOURCE);
        else
            candidate = !ChatLineIsExpired(line);
        const bool shown = candidate && !ChatLineIsEmpty(line) && !ChatLogIsHidden(FrameGetUserData(line));
        ChatLogShow(s, code, shown);
    });
}

void ChatLogExpire(ChatLogState* s, unsigned code) {
    const unsigned list = ChatLogList(s);
    const unsigned line = list ? CtlFrameListGetItemFrameId(list, code) : 0;
    if (!line)
        return;
    // The flag is set even while the log is active and the line stays visible. A line that is
    // added at second 0 and expires at 18.5 in an open window thus disappears as soon as the log
    // becomes inactive.
    FrameSendMessage(line, CHAT_LINE_MSG_SET_EXPIRED, 1, 0);
    // In an inactive log the line fades instead, and is fully transparent 21 seconds after it was
    // added. It is not hidden or removed from the list here.
    if (!s->active)
        FrameFadeOpacity(line, 1.0f, 0.0f, CHAT_LINE_FADE_SECONDS, 0);
}

// A hide flag changed: lines are opaque at once, shown unless empty or
// filtered.
void ChatLogRefilter(const ChatLogState* s) {
    ChatLogEachLine(s, [s](unsigned line, unsigned code) {
        FrameFadeOpacity(line, 1.0f, 1.0f, 0.0f, FRAME_FADE_FROM_SOURCE);
        ChatLogShow(s, code, !ChatLineIsEmpty(line) && !ChatLogIsHidden(FrameGetUserData(line)));
    });
}

// Time stamps switched: every line is written again from the chat
// client's stored log, entry k to the line first code + k.
void ChatLogRewrite(const ChatLogState* s) {
    const unsigned list = ChatLogList(s);
    if (!list || !s->itemCount)
        return;
    unsigned first = 0, firstCode = 0;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &first, &firstCode);
    // ChatLogGetEntry keeps its place in position, which starts at 0. A null text ends the stored
    // log.
    unsigned position = 0, channel = 0;
    uint64_t time = 0;
    for (unsigned k = 0;; ++k) {
        const wchar_t* text = ChatLogGetEntry(&position, &channel, &time);
        if (!text)
            break;
        // The codes wrap around once lines have been reused: with a first code of 510, entries 0,
        // 1 and 2 go to codes 510, 511 and 0. Before the log is full the first code is 0 and
        // higher codes find no frame.
        const unsigned line = CtlFrameListGetItemFrameId(list, (firstCode + k) % CHAT_LOG_SIZE);
        if (!line || !ChatLogKnownCommType(channel, "a stored line") || !ChatLogValidText(text))
            continue;
        const ChatLineText record = {text, channel, time};
        // Only the text is sent, so the line's expiry, opacity and timer are left alone.
        FrameSendMessage(line, CHAT_LINE_MSG_SET_TEXT, (uintptr_t)&record, 0);
    }
}

void ChatLogRedecodeAll(const ChatLogState* s) {
    // The line passes this on to its mark-up text, which hands the decoded text back to
    // ChatLineProcess. Names, message and links are then written anew.
    ChatLogEachLine(s, [](unsigned line, unsigned) { FrameSendMessage(line, CHAT_LINE_MSG_REDECODE, 0, 0); });
}

void ChatLogRequestDisclaimers(const ChatLogState* s) {
    // The last argument comes back as the slot of the decoded text and is the template type, so 0
    // and 1 must match the order of the disclaimers array.
    FrameDecodeText(s->frameId, TextEncodeId(CHAT_TEXT_DISCLAIMER_SKILL), 0);
    FrameDecodeText(s->frameId, TextEncodeId(CHAT_TEXT_DISCLAIMER_EQUIP), 1);
}

// ---- the chat broadcasts ----

void ChatLogOnOutput(ChatLogState* s, const CommChatOutput* r) {
    // The order matters: the comm type is known to be in range before it is tested further, and
    // the text is accepted last. This text is already a whole line, so no sender template is put
    // around it.
    if (!r || !ChatLogKnownCommType(r->commType, "a text") || !ChatIsNotCommType7(r->commType) ||
        !ChatLogValidText(r->codedText))
        return;
    ChatLogAddLine(s, r->commType, r->codedText, TimeGetFileTime(), false);
}

void ChatLogOnFromAgent(ChatLogState* s, const CharUiCodedFromAgent* r) {
    if (!r || !ChatLogKnownCommType(r->kind, "a text") || !ChatIsNotCommType7(r->kind) ||
        !ChatLogValidText(r->text))
        return;
    const std::wstring name = ChatLogMarkedCoded(r->shortText);
    // The marked name is the first coded parameter and the message the second, which the template
    // places behind its "<quote>".
    const wchar_t* line = TextEncodeIdArgs(CHAT_TEXT_LINE, (unsigned)TEXT_PARAM_CODED1, name.c_str(),
                                           (unsigned)TEXT_PARAM_CODED1 + 1, r->text, 0u);
    ChatLogAddLine(s, r->kind, line, TimeGetFileTime(), false);
}

void ChatLogOnFromName(ChatLogState* s, const CharUiCodedFromName* r) {
    if (!r || !ChatLogKnownCommType(r->kind, "a text") || !ChatIsNotCommType7(r->kind) ||
        !ChatLogValidText(r->text))
        return;
    // This broadcast gives plain names, so the marks can be put directly around the text once mark
    // characters inside it are gone.
    const std::wstring sender = L"\xFDD0" + ChatLogPlainName(r->name) + L"\xFDD1";
    std::wstring name;
    // Sender and tag are marked separately, so each is filtered and quoted as a piece of its own.
    // A null or empty tag leaves the sender alone.
    if (r->tag && r->tag[0]) {
        const std::wstring tag = L"\xFDD0" + ChatLogPlainName(r->tag) + L"\xFDD1";
        name = TextEncodeIdArgs(CHAT_TEXT_NAME_PAIR, (unsigned)TEXT_PARAM_STR1, sender.c_str(),
                                (unsigned)TEXT_PARAM_STR1 + 1, tag.c_str(), 0u);
    } else {
        name = ChatLogLiteral(sender.c_str());
    }
    const wchar_t* line = TextEncodeIdArgs(CHAT_TEXT_LINE, (unsigned)TEXT_PARAM_CODED1, name.c_str(),
                                           (unsigned)TEXT_PARAM_CODED1 + 1, r->text, 0u);
    ChatLogAddLine(s, r->kind, line, TimeGetFileTime(), false);
}

void ChatLogOnFromPlayer(ChatLogState* s, const CharUiCodedFromPlayer* r) {
    if (!r || !ChatLogKnownCommType(r->kind, "a text") || !ChatIsNotCommType7(r->kind) ||
        !ChatLogValidText(r->text))
        return;
    // The template follows the channel: a guild text seen while observing has its own, channel 1
    // has its own, and all others use the common one. The guild test comes first and applies only
    // to observers.
    unsigned templ = CHAT_TEXT_LINE;
    if (r->kind == CHAT_COMM_GUILD && MissionCliIsObserver())
        templ = CHAT_TEXT_LINE_OBSERVER;
    else if (r->kind == CHAT_COMM_CHANNEL1)
        templ = CHAT_TEXT_LINE_CHANNEL1;
    const std::wstring name = ChatLogMarkedCoded(CharCliGetPlayerName(r->playerId));
    const wchar_t* line = TextEncodeIdArgs(templ, (unsigned)TEXT_PARAM_CODED1, name.c_str(),
                                           (unsigned)TEXT_PARAM_CODED1 + 1, r->text, 0u);
    ChatLogAddLine(s, r->kind, line, TimeGetFileTime(), false);
}

void ChatLogFrameCreate(const FrameMsgHdr* hdr) {
    // A failed allocation leaves the slot null. The frame then exists without a view, and its
    // handlers do nothing.
    ChatLogState* s = new (std::nothrow) ChatLogState();
    if (!s)
        return;
    // The slot is filled before the view is made, because notifications from the lines, such as
    // the request for a disclaimer, find the log's state through it.
    s->frameId = hdr->frameId;
    *hdr->param = s;
    FrameSetMouseFlags(s->frameId, 0, CHAT_LOG_MOUSE_ALL);
    const unsigned view = FrameCreate(s->frameId, CHAT_LOG_VIEW_STYLE, 0, UiCtlViewProc, nullptr, L"View");
    if (view) {
        CtlViewCreateContent(view, 0, CtlFrameListProc, nullptr);
        if (unsigned page = CtlViewGetPage(view))
            FramePushClass(page, GmChatLogPageProc, 0);
    }
    unsigned position = 0, channel = 0;
    uint64_t time = 0;
    // Brings back the stored log after the window was rebuilt, at most as many entries as there
    // are line frames. Malformed entries are left out.
    for (unsigned n = 0; n < CHAT_LOG_SIZE; ++n) {
        const wchar_t* text = ChatLogGetEntry(&position, &channel, &time);
        if (!text)
            break;
        if (ChatLogValidText(text))
            ChatLogAddLine(s, channel, text, time, true);
    }
    // The lines above may already hold links whose disclaimer is still empty. When the texts
    // arrive, all lines are decoded again.
    ChatLogRequestDisclaimers(s);
    FrameRegisterMessage(s->frameId, FRAME_MSG_LANGUAGE);
    // Registered after the replay, so lines from broadcasts are added behind the stored ones.
    for (unsigned msg : {(unsigned)COMM_MSG_CHAT_OUTPUT, (unsigned)CHAR_UI_CODED_FROM_AGENT,
                         (unsigned)CHAR_UI_CODED_FROM_NAME, (unsigned)CHAR_UI_CODED_FROM_PLAYER_B,
                         (unsigned)GM_CHAT_LOG_UI_FILTER_LEVEL, (unsigned)PREF_MSG_FLAG_CHANGED})
        FrameRegisterMessage(s->frameId, msg);
}

void ChatLogOnViewNotify(ChatLogState* s, const FrameNotifyRecord* n) {
    // Child 0 is the view, and everything the list and the lines report comes through it.
    if (n->childId != 0)
        return;
    if (n->notifyId == CTL_VIEW_NOTIFY_CHANGED) {
        const CtlViewChange* c = reinterpret_cast<const CtlViewChange*>(n->param1);
        if (!c)
            return;
        // Follow the newest line unless the reader scrolled up.
        const CtlViewScrollInfo& old = c->vBefore;
        // The position before the change decides. With max 1000, size 200 and position 800 the
        // reader was at the end, so growth to 1020 moves the view to 820. At position 500 the view
        // stays. A size of 0 means there was no earlier layout, and the end is taken.
        if (old.size == 0 || !(old.pos < old.max - old.size - 1)) {
            // Content shorter than the view would give a negative end, which becomes 0.
            const int end = c->vAfter.max - c->vAfter.size;
            CtlViewSetScrollValue3(ChatLogView(s), end > 0 ? end : 0);
        }
        return;
    }
    if (n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
        return;
    // The list wraps the line's own notification, so its id and parameters are found one level
    // further in.
    const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
    if (!item)
        return;
    switch (item->notifyId) {
        case CHAT_LINE_NOTIFY_DISCLAIMER: {
            // The array belongs to the line that asks and is filled before its notification
            // returns.
            TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(item->param2);
            if (item->param1 >= ACCOUNT_TEMPLATE_TYPES) {
                AssertFail("templateType < arrsize(m_decodedTemplateDisclaimers)", __FILE__, __LINE__);
                return;
            }
            if (!out) {
                AssertFail("decodedDisclaimerText", __FILE__, __LINE__);
                return;
            }
            const TArray<wchar_t>& d = s->disclaimers[item->param1];
            out->SetCount(0);
            if (d.Count())
                out->Append(d.Ptr(), d.Count());
            // Before the disclaimer has been decoded there is nothing stored. The answer is then a
            // terminated empty string, which ChatLogWritePiece requires, and not an empty array.
            if (!out->Count() || (*out)[out->Count() - 1] != 0)
                out->Add(0);
            return;
        }
        case CHAT_LINE_NOTIFY_NAME:
            FrameNotify(s->frameId, FRAME_NOTIFY_EX, item->param1, 0);
            return;
        case CHAT_LINE_NOTIFY_EMPTY:
            ChatLogShow(s, (unsigned)item->param1, false);
            return;
        default:
            return;
    }
}

// ---- a line ----

ChatLineState* ChatLineGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ChatLineState*>(*hdr->param) : nullptr;
}

void ChatLineCreate(const FrameMsgHdr* hdr) {
    ChatLineState* line = new (std::nothrow) ChatLineState();
    if (!line)
        return;
    line->frameId = hdr->frameId;
    // A value in range until the first text sets the real one.
    line->commType = CHAT_COMM_ALLIANCE;
    *hdr->param = line;
    const unsigned ml = FrameCreate(hdr->frameId, CHAT_LOG_LINE_TEXT_STYLE, 0, CtlTextMlProc, nullptr, L"Text");
    if (ml) {
        FrameSetMouseFlags(ml, 0, CHAT_LOG_MOUSE_ALL);
        FrameSendMessage(ml, CTL_TEXTML_MSG_FILTER, 1, 0);
        FrameSendMessage(ml, CTL_TEXTML_MSG_TEXT_FLAGS, CHAT_LINE_TEXT_FLAGS, 0);
        FrameSendMessage(ml, CTL_TEXTML_MSG_TEXT_STYLE, CHAT_LINE_TEXT_FLAGS, 0);
        FrameSendMessage(ml, CTL_TEXTML_MSG_LINK_HOVER_COLOR, CHAT_LINK_HOVER_COLOR, 0);
    }
    // The space below a line depends on the language, so each line has to hear of a change and lay
    // itself out again.
    FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
}

}  // namespace

static void ChatLogWritePiece(ChatLineState* line, ChatLogWriter* w, const std::wstring& piece, bool links,
                              unsigned* nextLink) {
    // plainStart is the beginning of the text not yet written, while i is where the search for the
    // next "[" goes on. Keeping them apart lets a rejected bracket remain in the plain text.
    size_t plainStart = 0;
    size_t i = 0;
    while (links && i < piece.size()) {
        const size_t open = piece.find(L'[', i);
        if (open == std::wstring::npos)
            break;
        const size_t semi = piece.find(L';', open + 1);
        const size_t close = semi == std::wstring::npos ? std::wstring::npos : piece.find(L']', semi + 1);
        const size_t nextOpen = piece.find(L'[', open + 1);
        // A group needs a closing bracket, a name and a code, and no second "[" before the ";". In
        // "[[Ab;cd]" the first bracket is rejected and the search goes on at the second, which
        // begins a valid group.
        if (close == std::wstring::npos || (nextOpen != std::wstring::npos && nextOpen < semi) || semi == open + 1 ||
            close == semi + 1) {
            i = open + 1;
            continue;
        }
        const std::wstring name = piece.substr(open + 1, semi - open - 1);
        const std::wstring code = piece.substr(semi + 1, close - semi - 1);
        // A type in range means that the code was recognised, and it also selects the disclaimer.
        const unsigned type = AcctCliTemplateIsCode(code.c_str());
        if (type >= ACCOUNT_TEMPLATE_TYPES)
            break;
        // The disclaimer of the type, answered by the log.
        TArray<wchar_t> disclaimer;
        // Answered synchronously: the request climbs through the list and the view to
        // ChatLogOnViewNotify, which fills the local array before this call returns.
        FrameNotify(line->frameId, CHAT_LINE_NOTIFY_DISCLAIMER, type, (uintptr_t)&disclaimer);
        if (!disclaimer.Count() || disclaimer[disclaimer.Count() - 1] != 0) {
            AssertFail("decodedDisclaimerText.Top() && !*decodedDisclaimerText.Top()", __FILE__, __LINE__);
            disclaimer.SetCount(0);
            disclaimer.Add(0);
        }
        // For "hi [Ab;OQ] x" with a recognised code, open is 3, semi 6 and close 9. This writes
        // "<quote=3>hi ", the link follows, and plainStart becomes 10, so the last call writes
        // "<quote=2> x".
        w->Player(piece.substr(plainStart, open - plainStart));
        const unsigned id = (*nextLink)++;
        // Filter is used directly because the quote count has to stand inside the anchor. A name
        // that the filter blanks still suppresses the whole line.
        const std::wstring filtered = w->Filter(name);
        wchar_t head[64];
        // The link is written as three anchors with the same id: the opening bracket with the
        // disclaimer, the quoted name in the channel's colour, and the closing bracket.
        StrPrintf(head, 64, L"<a=%u color=@Quest>[", id);
        w->out += head;
        // The disclaimer is the game's own text, not a player's, so it goes in without a quote and
        // its mark-up takes effect.
        w->out += disclaimer.Ptr();
        w->out += L"</a>";
        wchar_t mid[64];
        // With three numbers of ten digits this comes to 49 characters, so the buffer of 64 holds
        // it.
        StrPrintf(mid, 64, L"<a=%u color=%u><quote=%u>", id, (unsigned)ChatLogTextColor(line->commType),
                  (unsigned)filtered.size());
        w->out += mid;
        w->out += filtered;
        w->out += L"</a>";
        wchar_t tail[64];
        StrPrintf(tail, 64, L"<a=%u color=@Quest>]</a>", id);
        w->out += tail;
        // The line owns the link from here on. If the allocation fails the link is still drawn,
        // but a click on it finds no entry.
        ChatLink* link = new (std::nothrow) ChatLink{id, code, filtered, type};
        if (link)
            line->links.Add(link);
        i = close + 1;
        plainStart = i;
    }
    // Writes what follows the last link, or the whole piece when links are off or none was found.
    // Nothing is written when a link ended the piece.
    w->Player(piece.substr(plainStart));
}

int GmChatLogPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLIENT_INSETS) {
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            *insets = FrameRectF{12, 0, 0, 0};
            return 1;
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmChatLogProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (!hdr->param)
                break;
            // A filled slot means that the state was already made. Creating it again would lose
            // the first one, so the message is only passed on.
            if (*hdr->param) {
                AssertFail("!obj", __FILE__, __LINE__);
                break;
            }
            ChatLogFrameCreate(hdr);
            break;
        case FRAME_MSG_DESTROY:
            if (ChatLogState* s = ChatLogGet(hdr)) {
                // The child frames are not touched here. Clearing the slot makes ChatLogGet return
                // null for any message that still arrives.
                delete s;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (ChatLogState* s = ChatLogGet(hdr))
                if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
                    ChatLogOnViewNotify(s, n);
                    return 1;
                }
            break;
        case FRAME_MSG_DECODED_TEXT:
            if (ChatLogState* s = ChatLogGet(hdr)) {
                const FrameDecodedText* d = reinterpret_cast<const FrameDecodedText*>(param1);
                if (!d)
                    return 1;
                if (d->slot >= ACCOUNT_TEMPLATE_TYPES) {
                    AssertFail("templateType < arrsize(m_decodedTemplateDisclaimers)", __FILE__, __LINE__);
                    return 1;
                }
                // The new text is stored with its terminator before the lines are decoded again,
                // because each line with a link asks for it during that run.
                TArray<wchar_t>& target = s->disclaimers[d->slot];
                target.SetCount(0);
                const wchar_t* text = d->text ? d->text : L"";
                target.Append(text, StrLen(text) + 1);
                ChatLogRedecodeAll(s);
                return 1;
            }
            break;
        case FRAME_MSG_TIMER:
            if (ChatLogState* s = ChatLogGet(hdr)) {
                // The timer's code is the item code of the line whose time has run out.
                if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1))
                    ChatLogExpire(s, t->code);
                return 1;
            }
            break;
        case FRAME_MSG_LANGUAGE:
            // The request repeats for the new language, and the lines are decoded again when each
            // answer arrives.
            if (ChatLogState* s = ChatLogGet(hdr))
                ChatLogRequestDisclaimers(s);
            break;
        case GM_CHAT_LOG_MSG_ACTIVE:
            if (ChatLogState* s = ChatLogGet(hdr))
                ChatLogSetActive(s, param1 != 0);
            return 1;
        case COMM_MSG_CHAT_OUTPUT:
            if (ChatLogState* s = ChatLogGet(hdr))
                ChatLogOnOutput(s, reinterpret_cast<const CommChatOutput*>(param1));
            return 1;
        case CHAR_UI_CODED_FROM_AGENT:
            if (ChatLogState* s = ChatLogGet(hdr))
                ChatLogOnFromAgent(s, reinterpret_cast<const CharUiCodedFromAgent*>(param1));
            return 1;
        case CHAR_UI_CODED_FROM_NAME:
            if (ChatLogState* s = ChatLogGet(hdr))
                ChatLogOnFromName(s, reinterpret_cast<const CharUiCodedFromName*>(param1));
            return 1;
        case CHAR_UI_CODED_FROM_PLAYER_B:
            if (ChatLogState* s = ChatLogGet(hdr))
                ChatLogOnFromPlayer(s, reinterpret_cast<const CharUiCodedFromPlayer*>(param1));
            return 1;
        case GM_CHAT_LOG_UI_FILTER_LEVEL:
            if (ChatLogState* s = ChatLogGet(hdr))
                ChatLogRedecodeAll(s);
            return 1;
        case PREF_MSG_FLAG_CHANGED:
            if (ChatLogState* s = ChatLogGet(hdr)) {
                // Flags 4 to 10 hide channels and change only which lines are shown. The time
                // stamp flag changes the texts themselves, so they are written again.
                if (param1 >= CHAT_PREF_FLAG_HIDE_FIRST && param1 <= CHAT_PREF_FLAG_HIDE_LAST)
                    ChatLogRefilter(s);
                else if (param1 == CHAT_PREF_FLAG_TIME_STAMPS)
                    ChatLogRewrite(s);
            }
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmChatLineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (!hdr->param)
                break;
            if (*hdr->param) {
                AssertFail("!*hdr.param", __FILE__, __LINE__);
                break;
            }
            ChatLineCreate(hdr);
            break;
        case FRAME_MSG_DESTROY:
            if (ChatLineState* line = ChatLineGet(hdr)) {
                // The array holds plain pointers, so deleting the line alone would leave the links
                // allocated.
                ChatLineClearLinks(line);
                delete line;
                *hdr->param = nullptr;
            }
            break;
        case CHAT_LINE_MSG_REDECODE:
            if (unsigned ml = FrameGetChild(hdr->frameId, 0))
                FrameSendMessage(ml, CTL_TEXTML_MSG_REFILTER, 0, 0);
            return 1;
        case CHAT_LINE_MSG_GET_EXPIRED:
            // Without a state or an output pointer nothing is written, so callers set their own
            // default first.
            if (ChatLineState* line = ChatLineGet(hdr))
                if (int* out = reinterpret_cast<int*>(param2))
                    *out = line->expired ? 1 : 0;
            return 1;
        case CHAT_LINE_MSG_SET_EXPIRED:
            if (ChatLineState* line = ChatLineGet(hdr))
                line->expired = param1 != 0;
            return 1;
        case CHAT_LINE_MSG_SET_TEXT:
            if (ChatLineState* line = ChatLineGet(hdr))
                ChatLineSetText(line, reinterpret_cast<const ChatLineText*>(param1));
            return 1;
        case CHAT_LINE_MSG_HAS_TEXT:
            if (ChatLineState* line = ChatLineGet(hdr))
                if (int* out = reinterpret_cast<int*>(param2))
                    *out = line->empty ? 0 : 1;
            return 1;
        case FRAME_MSG_CLIENT_INSETS:
            if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
                // Four languages get 6 units of inset instead of 2. The inset is asked for again
                // after a language change because the line lays itself out anew then.
                const unsigned language = TextGetLanguage();
                const float m = (language == 1 || language == 6 || language == 7 || language == 8) ? 6.0f : 2.0f;
                *insets = FrameRectF{0, 0, 0, m};
                return 1;
            }
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (ChatLineState* line = ChatLineGet(hdr)) {
                const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
                if (n && n->childId == 0) {
                    if (n->notifyId == CTL_TEXTML_NOTIFY_FILTER) {
                        // The second parameter is the display text, which is rewritten in place
                        // before it is laid out.
                        ChatLineProcess(line, reinterpret_cast<TArray<wchar_t>*>(n->param2));
                        return 1;
                    }
                    if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK) {
                        ChatLineAnchorClick(line, (unsigned)n->param1, n->param2);
                        return 1;
                    }
                }
            }
            break;
        // The text child fills the whole client area, starting at its origin.
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (unsigned ml = FrameGetChild(hdr->frameId, 0)) {
                    const FramePointF at = {0, 0};
                    const FrameSizeF size = {r->clientWidth, r->clientHeight};
                    FrameSetPlacement(ml, &at, &size);
                }
            break;
        case FRAME_MSG_SIZE_QUERY: {
            // The class below answers first and its result stands when there is no text child.
            // Otherwise the line takes the size its text needs within the available width and
            // height.
            const int result = FrameDefProc(hdr, param1, param2);
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            const unsigned ml = FrameGetChild(hdr->frameId, 0);
            if (query && query->result && ml) {
                const FrameSizeF limits = {query->availWidth, query->availHeight};
                *query->result = FrameCalcDims(ml, &limits);
                return 1;
            }
            return result;
        }
        case FRAME_MSG_LANGUAGE:
            FrameInvalidateRect(hdr->frameId);
            FrameRelayout(hdr->frameId);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the state button ----

namespace {

// Owned by the button's class data slot. The image list is a handle that must be closed before the
// state is deleted.
struct ChatStateButton {
    unsigned frameId;
    unsigned state;
    HFrameImageList images;
};

ChatStateButton* ChatStateButtonGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ChatStateButton*>(*hdr->param) : nullptr;
}

struct ChatPageState {
    unsigned frameId;
    unsigned state;
};

}  // namespace

int GmChatStateButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, UiCtlBtnProc);
            if (FrameClassQuery* q = reinterpret_cast<FrameClassQuery*>(param1))
                q->baseCreateParam = nullptr;
            return 0;
        case FRAME_MSG_CREATE: {
            if (!hdr->param || *hdr->param)
                break;
            ChatStateButton* b = new (std::nothrow) ChatStateButton();
            if (!b)
                break;
            b->frameId = hdr->frameId;
            // CHAT_STATES means that no state is known yet. Nothing is drawn for it, and the first
            // state message counts as a change.
            b->state = CHAT_STATES;
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(GM_CHAT_STATE_ART, path);
            b->images = FrameImageListCreate(2, 7, 18, Coord2u{40, 32}, Coord2u{64, 64}, path, 2);
            *hdr->param = b;
            break;
        }
        case FRAME_MSG_DESTROY:
            if (ChatStateButton* b = ChatStateButtonGet(hdr)) {
                if (b->images)
                    HandleClose(b->images);
                delete b;
                *hdr->param = nullptr;
            }
            break;
        case GM_CHAT_STATE_BTN_MSG_STATE:
            if (ChatStateButton* b = ChatStateButtonGet(hdr))
                if (b->state != param1) {
                    b->state = (unsigned)param1;
                    FrameInvalidate(hdr->frameId);
                }
            return 1;
        // Answered here so that the button class below does not draw its own elements behind the
        // state picture.
        case FRAME_MSG_DRAW_ELEMENT:
            return 1;
        case FRAME_MSG_CLIENT_INSETS:
            return 1;
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1);
            ChatStateButton* b = ChatStateButtonGet(hdr);
            // Draws only in the layer with bit 0x20 and only for a known state, which also covers
            // the time before the first state message and a missing image list.
            if (r && b && b->images && b->state < CHAT_STATES && (r->layerMask & 0x20)) {
                const FrameRectF rect = {0, 0, r->width, r->height};
                // There are two pictures for three states: 0 when collapsed, 1 both with filters
                // and while typing.
                FrameAddContentModel(hdr->frameId, &rect, b->images, b->state == CHAT_STATE_COLLAPSED ? 0u : 1u, 5,
                                     nullptr);
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the tab bar ----

int GmChatTabButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1);
            // The background art belongs to the layer with bit 1. It replaces what the button
            // class would draw there.
            if (r && (r->layerMask & 1)) {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArchiveFileIdToPath(GM_CHAT_TAB_ART, path);
                const FrameRectF rect = {0, 0, r->width, r->height};
                FrameSetContentArt(hdr->frameId, &rect, path, Coord2u{32, 32}, FramePointF{0, 0},
                                   FramePointF{32, 32}, 7, 0, 7, nullptr);
                // The button below draws the other layers (the label).
                FrameContentRecord rest = *r;
                // The bit is removed from a copy, since the record belongs to the caller. If no
                // other layer was asked for, the class below is not called at all.
                rest.layerMask &= ~1u;
                return rest.layerMask ? FrameDefProc(hdr, (uintptr_t)&rest, param2) : 1;
            }
            break;
        }
        case FRAME_MSG_CLIENT_INSETS:
            if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
                *insets = FrameRectF{0, 0, 0, 0};
                return 1;
            }
            break;
        case FRAME_MSG_SIZE_QUERY: {
            // The art and the centred label fill the whole button, and the
            // tab bar puts the tabs edge to edge: without a margin the
            // labels ran together into one word.  The button asks for its
            // label's width and a margin on either side.
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!query || !query->result)
                break;
            const float margins = 2 * GM_CHAT_TAB_MARGIN;
            // The copy still points at the caller's result, so the class below writes the label's
            // size there and the margins are added to it afterwards. The available width is
            // reduced first, so that label and margins together fit into it.
            FrameSizeQuery inner = *query;
            // A tab narrower than its two margins leaves the label no width, never a negative one.
            inner.availWidth = query->availWidth > margins ? query->availWidth - margins : 0;
            const int result = FrameDefProc(hdr, (uintptr_t)&inner, param2);
            query->result->w += margins;
            return result;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmChatPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, UiCtlPageProc);
            return 0;
        case FRAME_MSG_CREATE: {
            if (!hdr->param || *hdr->param)
                break;
            ChatPageState* p = new (std::nothrow) ChatPageState();
            if (!p)
                break;
            p->frameId = hdr->frameId;
            // Matches no real state, so the first state message always redraws the bar.
            p->state = CHAT_STATES;
            *hdr->param = p;
            FrameSetMouseFlags(hdr->frameId, 0, CHAT_LOG_MOUSE_ALL);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                delete static_cast<ChatPageState*>(*hdr->param);
                *hdr->param = nullptr;
            }
            break;
        case CTL_PAGE_MSG_METRICS: {
            // The class below fills in the metrics first. Replacing the tab procedure before that
            // call could be overwritten by it.
            const int result = FrameDefProc(hdr, param1, param2);
            if (CtlPageMetrics* m = reinterpret_cast<CtlPageMetrics*>(param2))
                m->tabProc = GmChatTabButtonProc;
            return result;
        }
        case GM_CHAT_PAGE_MSG_STATE:
            if (hdr->param && *hdr->param) {
                ChatPageState* p = static_cast<ChatPageState*>(*hdr->param);
                // Compares with the last known state, so a repeated message does not redraw the
                // tabs.
                if (p->state != param1) {
                    p->state = (unsigned)param1;
                    FrameInvalidate(hdr->frameId);
                }
            }
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
