// The vote window.
//
// One state record per window (class data from frame message 9 to 11): the
// frame and the copied target name.  Everything else is read when needed:
// the reason from value preference 29, whether the leech reason may be
// chosen from its button's enabled state.  A reason button stores its
// reason and refreshes (check the reason's button, show its description);
// Vote sends the stored reason.
//
// The stored reason comes from the account's preferences, so any value can
// be there: a value above 5 is read as 5, the last reason, both for the
// check mark and for the request, which never carries a reason the server
// does not know.  A missing target name (a malformed record) opens the
// window with an empty name and a disabled Vote button.
#include "qv/ui/game/gmvote.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

// The VOTE_TEXT values are text ids that are encoded when a control is filled. The two VOTE_MIN
// values enter only the size the window asks for; VoteLayout works with whatever size the window
// really gets.
enum : unsigned {
    VOTE_TEXT_PROMPT = 77607,
    VOTE_TEXT_CANCEL = 24,
    VOTE_TEXT_VOTE = 77606,
    VOTE_TEXT_LEECH_REFUSED = 77612,
    VOTE_REASON_STYLE = 0x40300,
    VOTE_CANCEL_STYLE = 0x22300,
    VOTE_VOTE_STYLE = 0x20300,
    VOTE_BUTTON_CLASS_PARAM = 2,        // the wide button look
    VOTE_IMAGE_INDEX = 1,
    VOTE_IMAGE_SIZE = 64,
    VOTE_IMAGE_COLUMN = 56,
    VOTE_MIN_WIDTH = 450,
    VOTE_MIN_DESCRIPTION = 80,
    VOTE_TIP_OWNER_FLAGS = 10,
    VOTE_TIP_FLAGS = 5,
};

// A row's index is the reason number that is stored and sent, while child is the id of its button.
// VoteLayout stacks the buttons by child id, so child also fixes the place on screen: reason 2 has
// child 0 and is the top button.
struct VoteReasonRow {
    unsigned child;
    unsigned label;
    unsigned description;
};
// The child column must hold each of 0 to 5 once, because both lookups and the loops over the
// buttons depend on it. Moving a row changes the number of its reason, and with it the meaning of
// preferences already saved.
const VoteReasonRow s_voteReasons[GM_VOTE_REASONS] = {
    {3, 77608, 77609}, {1, 77610, 77611}, {0, 77613, 77614},
    {5, 77615, 77616}, {2, 77617, 77618}, {4, 83740, 83741},
};

// VoteCreate allocates the record, the frame's class data slot owns it, and FRAME_MSG_DESTROY
// deletes it. An empty name means there is no target and nothing may be sent.
struct VoteState {
    unsigned frameId;
    wchar_t name[GM_VOTE_NAME_CHARS];
};

// Shared by all vote windows: created when the class is registered, closed when it is released.
HFrameImageList s_voteImages;

// Null when the frame has no class data slot, before creation and after destruction, so callers
// test the result.
VoteState* VoteGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<VoteState*>(*hdr->param) : nullptr;
}

// The reverse of GmVoteReasonToChild, by search: child 5 gives reason 3. An id without a row gives
// GM_VOTE_REASONS, which must not be stored.
unsigned VoteChildToReason(unsigned child) {
    for (unsigned reason = 0; reason < GM_VOTE_REASONS; ++reason)
        if (s_voteReasons[reason].child == child)
            return reason;
    return GM_VOTE_REASONS;
}

// Takes the reason from the preference and not from the caller, so a new choice has to be stored
// before this runs.
void VoteRefresh(unsigned frameId) {
    unsigned reason = GmVoteStoredReason();
    unsigned button = FrameGetChild(frameId, GmVoteReasonToChild(reason));
    // Only the leech button is ever disabled by VoteCreate, so this case is a preference of 3 kept
    // from an earlier vote while the opener now refuses it. The check mark and the description
    // then go to reason 2, which is button 0.
    if (button && !FrameIsEnabled(button)) {
        ASSERT_MSG(reason == GM_VOTE_REASON_LEECH, "reason == CHAR_VOTE_LEECH");
        reason = 2;
        button = FrameGetChild(frameId, GmVoteReasonToChild(reason));
    }
    if (button)
        FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, 1, 0);
    if (unsigned description = FrameGetChild(frameId, GM_VOTE_CHILD_DESCRIPTION))
        CtlTextMlSetCodedText(description, TextEncodeId(s_voteReasons[reason].description));
}

void VoteCreate(const FrameMsgHdr* hdr, const CharUiNamedValue* create) {
    // The parentheses zero the record, so the name stays a valid empty string when none is copied.
    // If the allocation fails, the slot stays null and the window gets no children.
    VoteState* s = new (std::nothrow) VoteState();
    if (!s)
        return;
    *hdr->param = s;
    s->frameId = hdr->frameId;
    const unsigned id = hdr->frameId;
    // A missing record counts as a refusal of the leech reason.
    const bool leechAllowed = create && create->kind != 0;
    if (create && create->name)
        StrCopy(s->name, create->name, GM_VOTE_NAME_CHARS);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmVote: opened without a target name");

    CtlImageListImage image = {s_voteImages, VOTE_IMAGE_INDEX};
    FrameCreate(id, 0, GM_VOTE_CHILD_IMAGE, CtlImageListProc, &image, L"Image");
    if (unsigned prompt = FrameCreate(id, 0, GM_VOTE_CHILD_PROMPT, CtlTextMlProc, nullptr, L"Prompt"))
        CtlTextMlSetCodedText(prompt, TextEncodeIdArgs(VOTE_TEXT_PROMPT, (unsigned)TEXT_PARAM_STR1, s->name, 0u));
    for (unsigned reason = 0; reason < GM_VOTE_REASONS; ++reason) {
        const VoteReasonRow& row = s_voteReasons[reason];
        const unsigned button = FrameCreate(id, VOTE_REASON_STYLE, row.child, UiCtlBtnProc, nullptr, nullptr);
        if (!button)
            continue;
        CtlBtnSetCodedText(button, TextEncodeId(row.label));
        if (reason == GM_VOTE_REASON_LEECH && !leechAllowed) {
            FrameEnable(button, 0);
            const wchar_t* tip = TextEncodeId(VOTE_TEXT_LEECH_REFUSED);
            // The size is in bytes and includes the terminator: a coded text of 10 characters
            // passes 22 bytes with the 2-byte wchar_t of Windows.
            FrameSetTip(button, 0, UiTipTextProc, tip, (StrLen(tip) + 1) * sizeof(wchar_t));
            FrameSetTipPlacement(button, VOTE_TIP_OWNER_FLAGS, VOTE_TIP_FLAGS, 0, 0);
        }
    }
    FrameCreate(id, 0, GM_VOTE_CHILD_DESCRIPTION, CtlTextMlProc, nullptr, L"Description");
    if (unsigned cancel = FrameCreate(id, VOTE_CANCEL_STYLE, GM_VOTE_CHILD_CANCEL, UiCtlBtnProc, nullptr, L"Cancel")) {
        FramePushClass(cancel, UiCtlBtnProc, VOTE_BUTTON_CLASS_PARAM);
        CtlBtnSetCodedText(cancel, TextEncodeId(VOTE_TEXT_CANCEL));
    }
    if (unsigned vote = FrameCreate(id, VOTE_VOTE_STYLE, GM_VOTE_CHILD_VOTE, UiCtlBtnProc, nullptr, L"Vote")) {
        FramePushClass(vote, UiCtlBtnProc, VOTE_BUTTON_CLASS_PARAM);
        CtlBtnSetCodedText(vote, TextEncodeId(VOTE_TEXT_VOTE));
        if (!s->name[0])
            FrameEnable(vote, 0);
    }
    // Must come last: it looks up the reason buttons, the leech button's enabled state and the
    // description, all of which are set up above.
    VoteRefresh(id);
}

// A child that could not be created measures 0 x 0, so the sums and the layout carry on without
// it. The height limit is large enough to act as none.
FrameSizeF VoteChildDims(unsigned frameId, unsigned childId, float width) {
    const unsigned child = FrameGetChild(frameId, childId);
    if (!child)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 100000.0f};
    return FrameCalcDims(child, &limits);
}

// The width the window asks for: the widest of the minimum, a reason
// button with room around it and the two buttons side by side, plus the
// image column.
float VoteContentWidth(unsigned frameId, float f, float h) {
    // With f = 16 and h = 8, a widest reason button of 300 needs 332 and two buttons of 120 need
    // 248, so the width stays 450; a reason button of 440 raises it to 472.
    float width = VOTE_MIN_WIDTH;
    for (unsigned child = 0; child < GM_VOTE_REASONS; ++child) {
        const float w = VoteChildDims(frameId, child, 100000.0f).w + 2 * f;
        if (w > width)
            width = w;
    }
    const float buttons = VoteChildDims(frameId, GM_VOTE_CHILD_CANCEL, 100000.0f).w +
                          VoteChildDims(frameId, GM_VOTE_CHILD_VOTE, 100000.0f).w + h;
    if (buttons > width)
        width = buttons;
    return width;
}

// Adds up the same stack that VoteLayout places, so the two must change together. With h = 8, a
// prompt of 20, reason buttons of 24, a short description and a Vote button of 30, the height is
// 28 + 6 x 32 + 8 + 80 + 30 + 16 = 354.
float VoteContentHeight(unsigned frameId, float width, float h) {
    float height = VoteChildDims(frameId, GM_VOTE_CHILD_PROMPT, width).h + h;
    for (unsigned child = 0; child < GM_VOTE_REASONS; ++child)
        height += h + VoteChildDims(frameId, child, width).h;
    float description = VoteChildDims(frameId, GM_VOTE_CHILD_DESCRIPTION, width).h;
    if (description < VOTE_MIN_DESCRIPTION)
        description = VOTE_MIN_DESCRIPTION;
    height += h + description + VoteChildDims(frameId, GM_VOTE_CHILD_VOTE, width).h + 2 * h;
    return height;
}

// The point is the child's lower left corner; a child that does not exist is skipped.
void VotePlace(unsigned frameId, unsigned childId, float x, float y, FrameSizeF size) {
    if (unsigned child = FrameGetChild(frameId, childId)) {
        const FramePointF at = {x, y};
        FrameSetPlacement(child, &at, &size);
    }
}

// Frame coordinates grow upward: the prompt lies along the top edge, the
// reason buttons below it, the description below them and the two buttons
// in the bottom right corner.
void VoteLayout(unsigned frameId, float width, float height) {
    const float f = FrameGetFontHeight(frameId);
    const float h = f / 2;
    VotePlace(frameId, GM_VOTE_CHILD_IMAGE, 0, height - VOTE_IMAGE_SIZE, FrameSizeF{VOTE_IMAGE_SIZE, VOTE_IMAGE_SIZE});
    const float left = VOTE_IMAGE_SIZE + f;
    // Clamped so that a window narrower than the image column gives its children zero width, not a
    // negative one.
    const float inner = width > left ? width - left : 0;
    float top = height;
    FrameSizeF size = VoteChildDims(frameId, GM_VOTE_CHILD_PROMPT, inner);
    top -= size.h;
    VotePlace(frameId, GM_VOTE_CHILD_PROMPT, left, top, FrameSizeF{inner, size.h});
    top -= h;
    // Going by child id puts the reasons in the order 2, 1, 4, 0, 5, 3 from top to bottom.
    for (unsigned child = 0; child < GM_VOTE_REASONS; ++child) {
        size = VoteChildDims(frameId, child, inner);
        top -= h + size.h;
        VotePlace(frameId, child, left, top, FrameSizeF{inner, size.h});
    }
    const FrameSizeF vote = VoteChildDims(frameId, GM_VOTE_CHILD_VOTE, inner);
    const FrameSizeF cancel = VoteChildDims(frameId, GM_VOTE_CHILD_CANCEL, inner);
    const float bottom = vote.h + h;
    top -= h;
    // The description takes what is left between the reason buttons and the bottom row. In the 354
    // high example top is 126 and bottom is 38, which leaves 88; in a window that is too low it
    // shrinks to 0.
    const float description = top > bottom ? top - bottom : 0;
    VotePlace(frameId, GM_VOTE_CHILD_DESCRIPTION, left, bottom, FrameSizeF{inner, description});
    VotePlace(frameId, GM_VOTE_CHILD_CANCEL, width - cancel.w, 0, cancel);
    // Placed from the right edge: with width 500, h = 8, Cancel 100 wide and Vote 110 wide, Cancel
    // starts at 400 and Vote at 282.
    VotePlace(frameId, GM_VOTE_CHILD_VOTE, width - cancel.w - h - vote.w, 0, vote);
}

// FrameDestroy leads to the message that deletes s, so s must not be used after that call.
void VoteNotify(VoteState* s, const FrameNotifyRecord* n) {
    if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    if (n->childId < GM_VOTE_REASONS) {
        const unsigned reason = VoteChildToReason(n->childId);
        if (reason < GM_VOTE_REASONS) {
            // Stored before the refresh, which reads it back. The choice is kept even if the
            // player then cancels.
            PrefSetValue(PREF_VALUE_VOTE, reason);
            VoteRefresh(s->frameId);
        }
        return;
    }
    if (n->childId == GM_VOTE_CHILD_CANCEL) {
        FrameDestroy(s->frameId);
        return;
    }
    if (n->childId == GM_VOTE_CHILD_VOTE) {
        // The request goes out before the frame is destroyed because the name lives in s. An empty
        // name closes the window without sending.
        if (s->name[0])
            CharCliSendVote(s->name, GmVoteStoredReason());
        FrameDestroy(s->frameId);
    }
}

}  // namespace

// The value for an unknown reason, 6, is also the id of the Cancel button, so check the range
// before using the result as a child id.
unsigned GmVoteReasonToChild(unsigned reason) {
    return reason < GM_VOTE_REASONS ? s_voteReasons[reason].child : GM_VOTE_REASONS;
}

unsigned GmVoteStoredReason() {
    const unsigned reason = PrefGetValue(PREF_VALUE_VOTE);
    // A stored 9 is read as 5. The preference itself is not rewritten, so the warning is logged
    // again at each read.
    if (reason >= GM_VOTE_REASONS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmVote: stored reason %u read as %u", reason, GM_VOTE_REASONS - 1);
        return GM_VOTE_REASONS - 1;
    }
    return reason;
}

int GmVoteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED: {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(GM_VOTE_ART, path);
            s_voteImages = FrameImageListCreate(0, 7, 0, Coord2u{VOTE_IMAGE_SIZE, VOTE_IMAGE_SIZE},
                                                Coord2u{4 * VOTE_IMAGE_SIZE, VOTE_IMAGE_SIZE}, path, 3);
            break;
        }
        case FRAME_MSG_CLASS_RELEASED:
            if (s_voteImages)
                HandleClose(s_voteImages);
            s_voteImages = nullptr;
            break;
        case FRAME_MSG_CREATE:
            if (!hdr->param)
                break;
            // A second creation on the same frame is refused, since it would overwrite the only
            // pointer to the first record.
            if (*hdr->param) {
                AssertFail("!obj", __FILE__, __LINE__);
                break;
            }
            // param1 points to a pointer to the record, hence the double step; a null param1 is
            // passed on as no record.
            VoteCreate(hdr, param1 ? *reinterpret_cast<const CharUiNamedValue* const*>(param1) : nullptr);
            break;
        case FRAME_MSG_DESTROY:
            if (VoteState* s = VoteGet(hdr)) {
                // The slot is cleared along with the delete so that VoteGet returns null for any
                // later message.
                delete s;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (VoteState* s = VoteGet(hdr)) {
                if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
                    VoteNotify(s, n);
                    return 1;
                }
            }
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                VoteLayout(hdr->frameId, r->clientWidth, r->clientHeight);
            break;
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            // Without a place for the answer the query goes to FrameDefProc.
            if (!query || !query->result)
                break;
            const float f = FrameGetFontHeight(hdr->frameId);
            const float h = f / 2;
            const float width = VoteContentWidth(hdr->frameId, f, h);
            // With a content width of 450 and h = 8 the window asks for 450 + 8 + 56 = 514.
            query->result->w = width + h + VOTE_IMAGE_COLUMN;
            query->result->h = VoteContentHeight(hdr->frameId, width, h);
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
