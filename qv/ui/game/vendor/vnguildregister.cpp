// The guild registration page (vnguildregister.h).
//
// The page moves between its modes with the guild client's messages:
// created in a guild it shows why it cannot register (mode 1); out of a
// guild it builds the registering layout (mode 2).  Accept is enabled
// exactly while the player is in no guild, carries the price and the form
// reports a valid name and tag, and nothing is pending: a second request
// while the first is unanswered would pay twice.  A request is pending only
// when it went out (a dead character sends nothing); the answer of its
// service clears it, showing the error text (code 14 names the rejected
// name) or closing the window.
#include "qv/ui/game/vendor/vnguildregister.h"

#include <algorithm>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uictlnamecreator.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// The text ids go to TextEncodeId or TextEncodeIdArgs, and the *_STYLES values are the create
// styles handed to FrameCreate. REG_ERROR_NAME is the one failure code whose text is built with an
// argument.
enum : unsigned {
    REG_TEXT_IN_GUILD = 1032,
    REG_TEXT_ACCEPT = 35,
    REG_TEXT_CANCEL = 967,
    REG_TEXT_NAME = 1025,
    REG_TEXT_TAG = 1026,
    REG_CHILD_STYLES = 0x20100,
    REG_IN_GUILD_STYLES = 0x100,
    REG_FORM_STYLES = 0x300,
    REG_LABEL_COLOR = 0xFFFFEAB8,
    REG_LABEL_TEXT_STYLE = 7,
    REG_ERROR_NAME = 14,
};
const float REG_BUTTON_WIDTH = 100.0f;

// One object per page frame: allocated on FRAME_MSG_CREATE, kept in *hdr->param and deleted on
// FRAME_MSG_DESTROY.
struct RegPage {
    unsigned frameId;
    // Copied from the service record at creation. The same number is displayed, compared with the
    // carried gold and sent with the request, so the three cannot differ.
    uint32_t price;
    uint32_t flags;         // bit 0: a request is pending
    // Both RegEnter functions require VN_GUILD_REG_MODE_UNINITIALIZED here, so a change of mode
    // has to pass through that value.
    unsigned m_mode;
    // Filled by RegAccept and kept in the page, because the failure answer that may have to quote
    // it arrives later. The tag is never quoted, so it stays a local there.
    wchar_t name[VN_GUILD_REG_NAME_CHARS];
};

// Gives null before creation and after destruction, which is why the handlers test the result
// before using it.
RegPage* RegOf(const FrameMsgHdr* hdr) {
    return static_cast<RegPage*>(*hdr->param);
}

// False both when no character is under the player's control and when that character is dead.
bool RegCanSend() {
    const CharClientBase* character = CharCliGetContext()->playerControlledChar;
    return character && !(character->m_status & CHAR_STATUS_DEAD);
}

// Asks the form by message, which writes its answer through the pointer. Without a form, valid
// keeps its 0 and the result is false.
bool RegFormValid(unsigned page) {
    const unsigned form = VnGuildRegisterForm(page);
    uint32_t valid = 0;
    if (form)
        FrameSendMessage(form, VN_GUILD_REG_FORM_MSG_IS_VALID, 0, (uintptr_t)&valid);
    return valid != 0;
}

// Has to run after any change to its inputs: the pending bit, the guild, the gold or the form's
// content. With a price of 100, carrying 100 is enough and 99 is not. The form is asked last, only
// when the cheaper tests have passed. In guild mode there is no Accept button and nothing happens.
void RegUpdateAccept(RegPage* p) {
    const unsigned accept = FrameGetChild(p->frameId, VN_GUILD_REG_CHILD_ACCEPT);
    if (!accept)
        return;
    const bool enable = !(p->flags & 1) && GuildCliGetOwnGuildIndex() == 0 && VnGoldCarried() >= p->price &&
                        RegFormValid(p->frameId);
    FrameEnable(accept, enable);
}

// Returns 0 when the frame could not be created; the text is set only on a real frame.
unsigned RegButton(unsigned page, unsigned child, unsigned text, const wchar_t* name) {
    const unsigned b = FrameCreate(page, REG_CHILD_STYLES, child, UiCtlBtnProc, nullptr, name);
    if (b)
        CtlBtnSetCodedText(b, TextEncodeId(text));
    return b;
}

// Builds only the explanation and a Cancel button. Layout and RegUpdateAccept therefore have to
// cope with a missing view, gold line and Accept button.
void RegEnterInGuild(RegPage* p) {
    if (p->m_mode != VN_GUILD_REG_MODE_UNINITIALIZED) {
        AssertFail("m_mode == MODE_UNINITIALIZED", __FILE__, __LINE__);
        return;
    }
    p->m_mode = VN_GUILD_REG_MODE_IN_GUILD;
    const wchar_t* guild = GuildCliGetGuildName(0);
    // A null guild name is replaced by an empty string before it becomes a text argument.
    const wchar_t* text = TextEncodeIdArgs(REG_TEXT_IN_GUILD, TEXT_PARAM_STR1, guild ? guild : L"", 0);
    FrameCreate(p->frameId, REG_IN_GUILD_STYLES, VN_GUILD_REG_CHILD_IN_GUILD, CtlTextProc,
                const_cast<wchar_t*>(text), L"TxtInGuild");
    RegButton(p->frameId, VN_GUILD_REG_CHILD_CANCEL, REG_TEXT_CANCEL, L"BtnCancel");
    // The only message this mode listens for. Its handler unregisters it again before
    // RegEnterRegistering registers its own set, which contains it too.
    FrameRegisterMessage(p->frameId, GUILD_UI_RESET);
}

// Used both at creation and when an open page leaves guild mode; in the second case the old
// children must be gone first, since Cancel uses the same child id in both layouts.
void RegEnterRegistering(RegPage* p) {
    if (p->m_mode != VN_GUILD_REG_MODE_UNINITIALIZED) {
        AssertFail("m_mode == MODE_UNINITIALIZED", __FILE__, __LINE__);
        return;
    }
    p->m_mode = VN_GUILD_REG_MODE_REGISTERING;
    for (unsigned msg : {(unsigned)GUILD_UI_OWN_SET, (unsigned)GUILD_UI_RESET, (unsigned)VN_MSG_TRANSACTION_FAILED,
                         (unsigned)VN_MSG_TRANSACTION_DONE, (unsigned)ITEM_UI_GOLD})
        FrameRegisterMessage(p->frameId, msg);
    CtlViewCreate content = {0, VnGuildRegisterFormProc, nullptr};
    FrameCreate(p->frameId, REG_CHILD_STYLES, VN_GUILD_REG_CHILD_VIEW, UiCtlViewProc, &content, L"Form");
    if (const unsigned gold = FrameCreate(p->frameId, REG_CHILD_STYLES, VN_GUILD_REG_CHILD_GOLD, GmGoldProc, nullptr,
                                          L"Gold"))
        FrameSendMessage(gold, GM_GOLD_MSG_SET_AMOUNT, p->price, 0);
    RegButton(p->frameId, VN_GUILD_REG_CHILD_ACCEPT, REG_TEXT_ACCEPT, L"BtnAccept");
    RegButton(p->frameId, VN_GUILD_REG_CHILD_CANCEL, REG_TEXT_CANCEL, L"BtnCancel");
    // Comes last because it needs the Accept button to set and the form inside the view to
    // question.
    RegUpdateAccept(p);
}

// Collects name and tag from the form, then sends them with the price. The early returns leave the
// pending bit as it was.
void RegAccept(RegPage* p) {
    if (p->flags & 1)
        return;
    const unsigned form = VnGuildRegisterForm(p->frameId);
    if (!form)
        return;
    // Disabled before the form is read; the path that sends nothing restores the proper state
    // through RegUpdateAccept.
    FrameEnable(FrameGetChild(p->frameId, VN_GUILD_REG_CHILD_ACCEPT), false);
    wchar_t tag[VN_GUILD_REG_TAG_CHARS] = {};
    // Emptied first, so an earlier attempt's name cannot linger if the form writes nothing.
    p->name[0] = 0;
    FrameSendMessage(form, VN_GUILD_REG_FORM_MSG_GET_NAME, VN_GUILD_REG_NAME_CHARS, (uintptr_t)p->name);
    FrameSendMessage(form, VN_GUILD_REG_FORM_MSG_GET_TAG, VN_GUILD_REG_TAG_CHARS, (uintptr_t)tag);
    // Tested before the bit is set: with nothing sent no answer would come, and the bit would keep
    // Accept disabled.
    if (!RegCanSend()) {
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildRegister: no living character; registration not sent");
        RegUpdateAccept(p);
        return;
    }
    CharCliSendGuildRegister(p->price, p->name, tag);
    // From here RegUpdateAccept keeps Accept disabled through gold and form changes, until
    // RegFailed or the done message clears the bit.
    p->flags |= 1;
}

void RegFailed(RegPage* p, const VnTransactionFailed* failed) {
    // Cleared before RegUpdateAccept, which reads it; in the other order Accept would stay
    // disabled after a failure.
    p->flags &= ~1u;
    RegUpdateAccept(p);
    const unsigned textId = VnTransactionErrorTextId(failed->kind, failed->code);
    const wchar_t* text = failed->code == REG_ERROR_NAME
                              ? TextEncodeIdArgs(textId, TEXT_PARAM_STR1, p->name, 0)
                              : TextEncodeId(textId);
    // The new error takes the same child id, so the previous one is removed first and a second
    // failure replaces the first text.
    if (const unsigned old = FrameGetChild(p->frameId, VN_GUILD_REG_CHILD_ERROR))
        FrameDestroy(old);
    UiErrorCreateTextFrame(p->frameId, VN_GUILD_REG_CHILD_ERROR, text, false, false);
}

// Coordinates count from the bottom left. For a 400 by 300 page with a button row and gold line of
// 24 each, Cancel sits at x 300, Accept at x 200, gold at (200, 24) with width 200, and the view
// starts at y 48 with height 252. In guild mode the text takes its height from the top instead.
void RegLayout(unsigned page, float w, float h) {
    // Skips a missing child and clamps sizes at 0, since the view's height turns negative when the
    // rows need more than the page has.
    auto place = [](unsigned child, float x, float y, float cw, float ch) {
        if (!child)
            return;
        const FramePointF at = {x, y};
        const FrameSizeF size = {std::max(0.0f, cw), std::max(0.0f, ch)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    // A missing child takes no space; an existing one gets at least 24.
    auto height = [](unsigned child, float width) {
        if (!child)
            return 0.0f;
        const FrameSizeF limits = {width, 0};
        return std::max(24.0f, FrameCalcDims(child, &limits).h);
    };
    const unsigned text = FrameGetChild(page, VN_GUILD_REG_CHILD_IN_GUILD);
    const float th = height(text, w);
    place(text, 0, h - th, w, th);
    const unsigned cancel = FrameGetChild(page, VN_GUILD_REG_CHILD_CANCEL);
    const unsigned accept = FrameGetChild(page, VN_GUILD_REG_CHILD_ACCEPT);
    // The taller button sets the row. Without Accept its height counts as 0 and Cancel alone
    // decides.
    const float row = std::max(height(cancel, REG_BUTTON_WIDTH), height(accept, REG_BUTTON_WIDTH));
    place(cancel, w - REG_BUTTON_WIDTH, 0, REG_BUTTON_WIDTH, row);
    place(accept, w - 2 * REG_BUTTON_WIDTH, 0, REG_BUTTON_WIDTH, row);
    const unsigned gold = FrameGetChild(page, VN_GUILD_REG_CHILD_GOLD);
    const float gh = gold ? height(gold, w) : 0.0f;
    place(gold, w / 2, row, w / 2, gh);
    const float bottom = row + gh;
    place(FrameGetChild(page, VN_GUILD_REG_CHILD_VIEW), 0, bottom, w, h - th - bottom);
}

// ---- the form ----

struct RegForm {
    unsigned frameId;
};

// Stores the form object first, then creates the children FormStack arranges, and puts the focus
// in the name entry if that exists.
void FormCreate(const FrameMsgHdr* hdr) {
    const unsigned id = hdr->frameId;
    *hdr->param = new RegForm{id};
    auto label = [id](unsigned child, unsigned text) {
        if (const unsigned t = FrameCreate(id, REG_FORM_STYLES, child, CtlTextProc,
                                           const_cast<wchar_t*>(TextEncodeId(text)), nullptr)) {
            FrameSetTextStyle(t, REG_LABEL_TEXT_STYLE);
            CtlTextSetColor(t, REG_LABEL_COLOR);
        }
    };
    label(VN_GUILD_REG_FORM_CHILD_NAME_LABEL, REG_TEXT_NAME);
    // The create parameter is a kind number carried in a pointer, not an address; the tag entry
    // differs from this one by that number.
    const unsigned name = FrameCreate(id, REG_FORM_STYLES, VN_GUILD_REG_FORM_CHILD_NAME, UiCtlNameCreatorProc,
                                      reinterpret_cast<void*>((uintptr_t)UI_NAME_CREATOR_GUILD), L"EditName");
    label(VN_GUILD_REG_FORM_CHILD_TAG_LABEL, REG_TEXT_TAG);
    FrameCreate(id, REG_FORM_STYLES, VN_GUILD_REG_FORM_CHILD_TAG, UiCtlNameCreatorProc,
                reinterpret_cast<void*>((uintptr_t)UI_NAME_CREATOR_GUILD_TAG), L"EditTag");
    if (name)
        FrameSetFocus(name);
}

// Stacked from the top: label, name, label, tag.  Returns the height.
float FormStack(unsigned form, float w, float h, bool place) {
    const float font = FrameGetFontHeight(form);
    const unsigned order[] = {VN_GUILD_REG_FORM_CHILD_NAME_LABEL, VN_GUILD_REG_FORM_CHILD_NAME,
                              VN_GUILD_REG_FORM_CHILD_TAG_LABEL, VN_GUILD_REG_FORM_CHILD_TAG};
    // Each gap follows the child of the same index. With a font height of 16 and children 20 high,
    // they start at 0, 28, 80 and 108 from the top, and the total is 128.
    const float gaps[] = {font / 2, 2 * font, font / 2, 0};
    float y = 0;
    for (unsigned i = 0; i < 4; ++i) {
        // A missing child is skipped together with its gap.
        const unsigned child = FrameGetChild(form, order[i]);
        if (!child)
            continue;
        const FrameSizeF limits = {w, 0};
        const float ch = FrameCalcDims(child, &limits).h;
        // Measuring and placing share this loop, so the height reported to a size query matches
        // the layout. h is read only when placing, which lets the query pass 0.
        if (place) {
            // Turns the distance from the top into one from the bottom: with h 200, a child 20
            // high at y 108 is placed at 72.
            const FramePointF at = {0, h - y - ch};
            const FrameSizeF size = {w, ch};
            FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
        y += ch + gaps[i];
    }
    return y;
}

// length is the buffer's size in characters. The buffer is terminated before the entry is asked,
// so a missing entry yields an empty string; with length 0 nothing is written here.
void FormCopy(unsigned form, unsigned child, uintptr_t length, uintptr_t buffer) {
    wchar_t* dest = reinterpret_cast<wchar_t*>(buffer);
    if (!dest) {
        AssertFail("dest", __FILE__, __LINE__);
        return;
    }
    if (length)
        dest[0] = 0;
    if (const unsigned entry = FrameGetChild(form, child))
        FrameSendMessage(entry, UI_NAME_CREATOR_MSG_GET_NAME, length, buffer);
}

}  // namespace

// The form is the page held by the view control. The result is 0 when there is no view, as in
// guild mode, so callers must check it.
unsigned VnGuildRegisterForm(unsigned page) {
    const unsigned view = FrameGetChild(page, VN_GUILD_REG_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

int VnGuildRegisterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    // RegOf dereferences hdr->param, so messages without a frame are passed on before it runs.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    RegPage* p = RegOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (p) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // param1 points to a pointer to the record. A null at either level ends in the assertion
        // below, and no page object is made.
        const VnServiceRecord* tabDesc = param1 ? *reinterpret_cast<const VnServiceRecord* const*>(param1) : nullptr;
        if (!tabDesc) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        if (tabDesc->service != CHAR_TRANSACTION_GUILD_REGISTER) {
            AssertFail("tabDesc->service == CHAR_TRANSACTION_GUILD_REGISTER", __FILE__, __LINE__);
            break;
        }
        // Stored before the children are built, so a message reaching this procedure meanwhile
        // finds the page. The mode must start uninitialized for the RegEnter call that follows.
        p = new RegPage{hdr->frameId, tabDesc->value, 0, VN_GUILD_REG_MODE_UNINITIALIZED, {}};
        *hdr->param = p;
        if (GuildCliGetOwnGuildIndex() != 0)
            RegEnterInGuild(p);
        else
            RegEnterRegistering(p);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                RegLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    // The form notifies with id 6 after an entry has been checked. When it arrives under the
    // view's child id, Accept is evaluated anew.
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !p || n->notifyId != 6)
            break;
        if (n->childId == VN_GUILD_REG_CHILD_ACCEPT)
            RegAccept(p);
        else if (n->childId == VN_GUILD_REG_CHILD_CANCEL)
            FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        else if (n->childId == VN_GUILD_REG_CHILD_VIEW)
            RegUpdateAccept(p);
        break;
    }
    // Failures of other services, or ones with no request pending here, are ignored.
    case VN_MSG_TRANSACTION_FAILED:
        if (const VnTransactionFailed* failed = reinterpret_cast<const VnTransactionFailed*>(param1))
            if (p && (p->flags & 1) && failed->kind == CHAR_TRANSACTION_GUILD_REGISTER)
                RegFailed(p, failed);
        return 0;
    case VN_MSG_TRANSACTION_DONE:
        if (const uint32_t* kind = reinterpret_cast<const uint32_t*>(param1))
            if (p && (p->flags & 1) && *kind == CHAR_TRANSACTION_GUILD_REGISTER) {
                // Cleared before the exit notification; nothing touches p afterwards, so the order
                // holds even if the page is destroyed during that call.
                p->flags &= ~1u;
                FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
            }
        return 0;
    // Closes the page whether or not a request is pending, since a character now in a guild cannot
    // register.
    case GUILD_UI_OWN_SET:
        FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        return 0;
    // A page in guild mode is emptied, set back to uninitialized and rebuilt for registering. A
    // page already registering is left alone, so what the player typed survives.
    case GUILD_UI_RESET:
        if (!p)
            return 0;
        if (p->m_mode == VN_GUILD_REG_MODE_IN_GUILD) {
            FrameDestroyChildren(hdr->frameId);
            FrameUnregisterMessage(hdr->frameId, GUILD_UI_RESET);
            p->m_mode = VN_GUILD_REG_MODE_UNINITIALIZED;
        }
        if (p->m_mode != VN_GUILD_REG_MODE_REGISTERING) {
            RegEnterRegistering(p);
            // The children were replaced without a change of the page's size, so a layout has to
            // be asked for.
            FrameRelayout(hdr->frameId);
        }
        return 0;
    case ITEM_UI_GOLD:
        if (p)
            RegUpdateAccept(p);
        return 0;
    // Writes the mode through param2; a page without its object reports uninitialized.
    case VN_GUILD_REG_MSG_MODE:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = p ? p->m_mode : (unsigned)VN_GUILD_REG_MODE_UNINITIALIZED;
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Serves the page through three messages (name, tag, validity) and reports checked entries
// upwards, so the page never handles the entries directly.
int VnGuildRegisterFormProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        FormCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete static_cast<RegForm*>(*hdr->param);
        *hdr->param = nullptr;
        break;
    // A check of either entry is passed on as notification 6, the id the page's handler accepts.
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->notifyId == UI_NAME_CREATOR_NOTIFY_CHECKED &&
            (n->childId == VN_GUILD_REG_FORM_CHILD_NAME || n->childId == VN_GUILD_REG_FORM_CHILD_TAG))
            FrameNotify(hdr->frameId, 6, 0, 0);
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                FormStack(hdr->frameId, r->clientWidth, r->clientHeight, true);
        break;
    // Takes the full available width and measures the height without placing anything. Returns 1
    // only when a result was written; otherwise the default procedure gets the query.
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, FormStack(hdr->frameId, q->availWidth, 0, false)};
                return 1;
            }
        break;
    case VN_GUILD_REG_FORM_MSG_GET_NAME:
        FormCopy(hdr->frameId, VN_GUILD_REG_FORM_CHILD_NAME, param1, param2);
        return 0;
    case VN_GUILD_REG_FORM_MSG_GET_TAG:
        FormCopy(hdr->frameId, VN_GUILD_REG_FORM_CHILD_TAG, param1, param2);
        return 0;
    case VN_GUILD_REG_FORM_MSG_IS_VALID: {
        uint32_t* nameAndTagAreValid = reinterpret_cast<uint32_t*>(param2);
        if (!nameAndTagAreValid) {
            AssertFail("nameAndTagAreValid", __FILE__, __LINE__);
            return 0;
        }
        // Both start at 0, so an entry that gives no answer counts as invalid. A valid name (1)
        // with an invalid tag (0) yields 0.
        uint32_t name = 0, tag = 0;
        FrameSendMessage(FrameGetChild(hdr->frameId, VN_GUILD_REG_FORM_CHILD_NAME), UI_NAME_CREATOR_MSG_IS_VALID, 0,
                         (uintptr_t)&name);
        FrameSendMessage(FrameGetChild(hdr->frameId, VN_GUILD_REG_FORM_CHILD_TAG), UI_NAME_CREATOR_MSG_IS_VALID, 0,
                         (uintptr_t)&tag);
        *nameAndTagAreValid = name && tag ? 1 : 0;
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
