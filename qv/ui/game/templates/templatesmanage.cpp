// Template manage window (templates.h): a tabbed window with one page per
// template type (skills first), each a template list with buttons to open
// a folder, delete a template, refresh, and rename or move one through a
// small dialog.  Outcomes go to the chat log.  A new name is joined to the
// page's current path only when it stays a name (TemplatesJoinName), so a
// typed name cannot move a template out of the type's folder.
#include <string.h>

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/game/templates/templatesint.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    TMAN_TABS_STYLES = 0x80,
    TMAN_BUTTON_STYLES = 0x20100,
    TMAN_DIALOG_STYLES = 0x30,
    TMAN_DIALOG_CLASS = 0x41,
    TMAN_RENAME_STYLES = 0x20300,
    TMAN_RENAME_LABEL_STYLES = 0x300,
    // This and the next code are questions from the rename dialog to its page, which answers by
    // writing through param1 during the FrameNotify call. Other children of the page send the same
    // number 6 with another meaning, so the receiver must look at childId first.
    TMAN_PAGE_NOTIFY_PATH = 6,      // param1 wchar_t[260]
    TMAN_PAGE_NOTIFY_TYPE = 7,      // param1 uint32_t*
};
const float TMAN_BUTTON_MIN = 100.0f;

// State of one tab page, held in the page frame's param slot from creation to FRAME_MSG_DESTROY.
// The type is fixed at creation and is below ACCOUNT_TEMPLATE_TYPES.
struct TManPage {
    unsigned frame;
    unsigned type;
};

// State of the rename dialog. The id is taken when the dialog opens, so a later change of the
// list's selection does not redirect the rename to another template.
struct TManRename {
    unsigned frame;
    uint32_t templateId;
};

unsigned TManChild(unsigned frame, unsigned child) { return FrameGetChild(frame, child); }

// ---- page ----

TemplatesListSelection TManSelection(const TManPage* p) {
    // Stays as it is when the page has no list, so callers always get a defined selection.
    TemplatesListSelection sel = {0, 1};
    if (const unsigned list = TManChild(p->frame, TEMPLATES_PAGE_CHILD_LIST))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_SELECTION, (uintptr_t)&sel, 0);
    return sel;
}

// Delete and open take turns: a template entry shows delete, a folder or the way up shows open.
// The state is derived from the list's current selection, so this has to run after each change
// there.
void TManButtons(TManPage* p) {
    const TemplatesListSelection sel = TManSelection(p);
    const unsigned del = TManChild(p->frame, TEMPLATES_PAGE_CHILD_DELETE);
    const unsigned open = TManChild(p->frame, TEMPLATES_PAGE_CHILD_OPEN);
    if (!sel.isTemplate) {
        if (open)
            CtlBtnSetCodedText(open, TextEncodeId(sel.id ? TEMPLATES_TEXT_OPEN_FOLDER : TEMPLATES_TEXT_UP));
        FrameShow(open, 1);
        FrameShow(del, 0);
        FrameEnable(del, 0);
    } else {
        FrameShow(del, 1);
        FrameShow(open, 0);
        // A template entry without an id keeps the button visible but disabled, as there is
        // nothing to delete.
        FrameEnable(del, sel.id ? 1 : 0);
    }
    FrameEnable(TManChild(p->frame, TEMPLATES_PAGE_CHILD_RENAME), sel.isTemplate ? 1 : 0);
    // TManPageLayout leaves out hidden buttons, so the row has to be arranged again after the
    // swap.
    FrameRelayout(p->frame);
}

void TManDelete(TManPage* p) {
    const TemplatesListSelection sel = TManSelection(p);
    if (!sel.isTemplate || !sel.id)
        return;
    // Name, store and type are looked up before the delete, since the id can no longer be relied
    // on to answer for them afterwards, and the chat line needs them.
    const wchar_t* leaf = AcctCliGetTemplateName(sel.id);
    const std::wstring name = leaf ? leaf : L"";
    const unsigned store = AcctCliTemplateGetStore(sel.id);
    const unsigned type = AcctCliTemplateGetType(sel.id);
    unsigned result = ACCOUNT_TEMPLATE_ERROR_NONE;
    const int deleted = AcctCliTemplateDelete(sel.id, &result);
    // Success is judged by the return value; result only chooses between the failure texts, where
    // anything but a file error is reported as a name error.
    const unsigned text = deleted ? TEMPLATES_TEXT_DELETED
                                  : result == ACCOUNT_TEMPLATE_ERROR_FILE ? TEMPLATES_TEXT_DELETE_ERR_FILE
                                                                          : TEMPLATES_TEXT_DELETE_ERR_NAME;
    // A type text is asked for only with a valid type in the local store. Otherwise the pointer
    // stays null and the generic text is used below.
    const wchar_t* typeText = type < ACCOUNT_TEMPLATE_TYPES && store == ACCOUNT_TEMPLATE_STORE_LOCAL
                                  ? TemplatesGetTypeText(store, type)
                                  : nullptr;
    TemplatesPostChat(TextEncodeIdArgs(text, TEXT_PARAM_CODED1, typeText ? typeText : TextEncodeId(TEMPLATES_TEXT_NONE),
                                       TEXT_PARAM_STR1 + 1, name.c_str(), 0));
}

void TManOpenRename(TManPage* p) {
    const TemplatesListSelection sel = TManSelection(p);
    if (!sel.isTemplate || !sel.id)
        return;
    // A page has at most one rename dialog. The old one must go before the new one is created
    // under the same child id.
    if (const unsigned old = TManChild(p->frame, TEMPLATES_PAGE_CHILD_DIALOG))
        FrameDestroy(old);
    uint32_t id = sel.id;
    // The id itself travels in the pointer-sized creation argument, so no memory has to outlive
    // the call. TemplatesRenameProc casts it back on FRAME_MSG_CREATE.
    const unsigned dialog = FrameCreate(p->frame, TMAN_DIALOG_STYLES, TEMPLATES_PAGE_CHILD_DIALOG, TemplatesRenameProc,
                                        (void*)(uintptr_t)id, L"DlgRename");
    if (!dialog)
        return;
    // Pushed before FrameCalcDims below, so the dialog is measured with this class already in
    // place.
    FramePushClass(dialog, UiCtlDlgProc, TMAN_DIALOG_CLASS);
    const wchar_t* name = AcctCliGetTemplateName(id);
    FrameSetTitle(dialog, TextEncodeIdArgs(TEMPLATES_TEXT_RENAME_TITLE, TEXT_PARAM_STR1, name ? name : L"", 0));
    const FrameSizeF limits = {FrameGetRootSize().w, 0};
    const FrameSizeF size = FrameCalcDims(dialog, &limits);
    const FrameSizeF root = FrameGetRootSize();
    // Centres the dialog in the root frame: a size of 320 by 120 in a root of 800 by 600 gives
    // (800 - 320) / 2 = 240 and (600 - 120) / 2 = 240.
    const FramePointF at = {(root.w - size.w) / 2, (root.h - size.h) / 2};
    FrameSetPlacementEx(dialog, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Places the visible buttons in a bottom row, then gives the list everything above it.
void TManPageLayout(TManPage* p, float w, float h) {
    FrameRectF r = {0, 0, w, h};
    float d = 0;
    for (unsigned child : {TEMPLATES_PAGE_CHILD_CLOSE, TEMPLATES_PAGE_CHILD_DELETE, TEMPLATES_PAGE_CHILD_OPEN,
                           TEMPLATES_PAGE_CHILD_RENAME}) {
        const unsigned b = TManChild(p->frame, child);
        if (!b || !FrameIsShown(b))
            continue;
        FrameMarginsParams mp = {};
        mp.inputMask = 0x2;
        mp.width = TMAN_BUTTON_MIN;
        FrameSetMargins(b, 0x89, &r, &mp);
        // The tallest button sets the height kept free for the whole row.
        d = std::max(d, mp.h);
    }
    if (const unsigned refresh = TManChild(p->frame, TEMPLATES_PAGE_CHILD_REFRESH)) {
        FrameMarginsParams mp = {};
        mp.inputMask = 0x2;
        mp.width = TMAN_BUTTON_MIN;
        FrameSetMargins(refresh, 0x85, &r, &mp);
        d = std::max(d, mp.h);
    }
    // The buttons were placed against r, so it is reset to the full client area before the row is
    // taken off. With d = 24 the list ends 26 units above the bottom.
    r = {0, 0, w, h};
    FrameMarginsOffset(d + 2, FRAME_MARGINS_BOTTOM, &r);
    if (const unsigned list = TManChild(p->frame, TEMPLATES_PAGE_CHILD_LIST)) {
        FrameMarginsParams mp = {};
        FrameSetMargins(list, 0x60, &r, &mp);
    }
}

void TManPageCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The type number is carried in the pointer value itself; nothing is dereferenced beyond the
    // slot that holds it.
    const unsigned type = param1 ? (unsigned)(uintptr_t)*reinterpret_cast<void* const*>(param1) : 0;
    const unsigned frame = hdr->frameId;
    // An out of range type is stored as 0 before the assertion below reports it, so p->type is
    // usable as an index in every case.
    TManPage* p = new TManPage{frame, type < ACCOUNT_TEMPLATE_TYPES ? type : 0u};
    *hdr->param = p;
    if (type >= ACCOUNT_TEMPLATE_TYPES)
        AssertFail("m_templateType < ACCOUNT_TEMPLATE_TYPES", __FILE__, __LINE__);
    TemplatesButton(frame, TMAN_BUTTON_STYLES, TEMPLATES_PAGE_CHILD_CLOSE, TEMPLATES_TEXT_CLOSE_PAGE);
    // Delete disabled, open hidden and rename disabled is the state for no selection. It holds
    // until the list reports one and TManButtons takes over.
    FrameEnable(TemplatesButton(frame, TMAN_BUTTON_STYLES, TEMPLATES_PAGE_CHILD_DELETE, TEMPLATES_TEXT_DELETE), 0);
    FrameShow(TemplatesButton(frame, TMAN_BUTTON_STYLES, TEMPLATES_PAGE_CHILD_OPEN, TEMPLATES_TEXT_OPEN_FOLDER), 0);
    TemplatesButton(frame, TMAN_BUTTON_STYLES, TEMPLATES_PAGE_CHILD_REFRESH, TEMPLATES_TEXT_REFRESH);
    FrameEnable(TemplatesButton(frame, TMAN_BUTTON_STYLES, TEMPLATES_PAGE_CHILD_RENAME, TEMPLATES_TEXT_RENAME), 0);
    if (unsigned list = FrameCreate(frame, 0, TEMPLATES_PAGE_CHILD_LIST, TemplatesListProc, nullptr, L"List"))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SET_TYPE, p->type, 0);
}

// ---- rename dialog ----

void TManRenameDo(TManRename* d) {
    const std::wstring typed = TemplatesEditText(TManChild(d->frame, TEMPLATES_RENAME_CHILD_EDIT), TEMPLATES_PATH_CHARS);
    // Leaves the dialog open, so the user can still type a name.
    if (typed.empty())
        return;
    // Zeroed because the page may not answer: without a list it leaves the buffer alone, and the
    // folder is then the empty string.
    wchar_t folder[TEMPLATES_PATH_CHARS] = {};
    FrameNotify(d->frame, TMAN_PAGE_NOTIFY_PATH, (uintptr_t)folder, 0);
    if (!FrameIsValid(d->frame))
        return;
    const wchar_t* leaf = AcctCliGetTemplateName(d->templateId);
    // Copied before the rename, as the chat line has to show the name the template had until now.
    const std::wstring oldName = leaf ? leaf : L"";
    std::wstring path;
    unsigned result = ACCOUNT_TEMPLATE_ERROR_NONE;
    // A refused name never reaches the account code. Setting result by hand sends it down the same
    // failure path as a rename that was tried and failed.
    if (!TemplatesJoinName(folder, typed.c_str(), &path)) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesRename: the new name is no usable template name, refused");
        result = ACCOUNT_TEMPLATE_ERROR_NAME;
    } else {
        // The outcome is read from result alone, which must therefore start as
        // ACCOUNT_TEMPLATE_ERROR_NONE.
        AcctCliTemplateRename(d->templateId, path.c_str(), &result);
    }
    uint32_t type = TEMPLATES_TYPE_NONE;
    // If the page gives no answer, type keeps TEMPLATES_TYPE_NONE and the message falls back to
    // the generic type text.
    FrameNotify(d->frame, TMAN_PAGE_NOTIFY_TYPE, (uintptr_t)&type, 0);
    if (!FrameIsValid(d->frame))
        return;
    const wchar_t* typeText =
        type < ACCOUNT_TEMPLATE_TYPES ? TemplatesGetTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, type) : nullptr;
    if (!typeText)
        typeText = TextEncodeId(TEMPLATES_TEXT_NONE);
    // Success shows the old name and the new path, including the folder it was joined to. A
    // failure has a single text for all error codes and names only the old template.
    if (result == ACCOUNT_TEMPLATE_ERROR_NONE)
        TemplatesPostChat(TextEncodeIdArgs(TEMPLATES_TEXT_RENAMED, TEXT_PARAM_CODED1, typeText, TEXT_PARAM_STR1 + 1,
                                           oldName.c_str(), TEXT_PARAM_STR1 + 2, path.c_str(), 0));
    else
        TemplatesPostChat(TextEncodeIdArgs(TEMPLATES_TEXT_RENAME_FAILED, TEXT_PARAM_CODED1, typeText,
                                           TEXT_PARAM_STR1 + 1, oldName.c_str(), 0));
    // The dialog closes after a failed rename as well; another try means opening it again. Nothing
    // may use d after this, since destruction frees it.
    FrameDestroy(d->frame);
}

// Cancel and rename against the bottom right, the label and the edit in a
// row above them; returns the size used.
FrameSizeF TManRenameArrange(TManRename* d, float w, float h, bool place) {
    // One line of text height serves as the spacing for the whole dialog, so the gaps grow with
    // the font.
    const float e = FrameGetFontHeight(d->frame);
    const unsigned cancel = TManChild(d->frame, TEMPLATES_RENAME_CHILD_CANCEL);
    const unsigned rename = TManChild(d->frame, TEMPLATES_RENAME_CHILD_RENAME);
    const unsigned edit = TManChild(d->frame, TEMPLATES_RENAME_CHILD_EDIT);
    const unsigned label = TManChild(d->frame, TEMPLATES_RENAME_CHILD_LABEL);
    const float cw = std::max(TemplatesWidthAt(cancel, w), TMAN_BUTTON_MIN);
    const float rw = std::max(TemplatesWidthAt(rename, w), TMAN_BUTTON_MIN);
    // Heights are measured at the widths the buttons will really get, and both buttons share the
    // larger one so that they line up.
    const float bh = std::max(TemplatesHeightAt(cancel, cw), TemplatesHeightAt(rename, rw));
    const float lw = TemplatesWidthAt(label, w), lh = TemplatesHeightAt(label, w);
    // The edit has no natural width, so 200 is assumed here and again in the returned width. When
    // placed it takes whatever the label leaves.
    const float eh = TemplatesHeightAt(edit, 200);
    const float row = std::max(lh, eh);
    if (place) {
        FrameRectF r = {0, 0, w, h};
        FrameMarginsParams p = {};
        p.inputMask = 0x1 | 0x8;
        p.width = cw, p.height = bh;
        if (cancel)
            FrameSetMargins(cancel, 0x89, &r, &p);
        FrameMarginsOffset(e, FRAME_MARGINS_RIGHT, &r);
        // Cleared between calls because FrameSetMargins also writes to the structure, as the
        // layouts that read h back from it show.
        p = {};
        p.inputMask = 0x1 | 0x8;
        p.width = rw, p.height = bh;
        if (rename)
            FrameSetMargins(rename, 0x189, &r, &p);
        FrameMarginsOffset(e, FRAME_MARGINS_TOP, &r);
        // Placing the buttons used up width, so the full width is restored for the row of label
        // and edit.
        r.x0 = 0, r.x1 = w;
        FrameMarginsOffset(e, FRAME_MARGINS_BOTTOM, &r);
        // A strip exactly as high as the taller of label and edit, starting at the lower bound
        // left after the buttons and the gap.
        FrameRectF rowRect = {r.x0, r.y0, r.x1, r.y0 + row};
        p = {};
        if (label)
            FrameSetMargins(label, 0x85, &rowRect, &p);
        // Keeps one gap between the label and the edit, which then fills the rest of the row.
        FrameMarginsOffset(e, FRAME_MARGINS_LEFT, &rowRect);
        p = {};
        if (edit)
            FrameSetMargins(edit, 0x121, &rowRect, &p);
    }
    // The wider of the two rows decides the width. With e = 16, cw = rw = 100, lw = 60, bh = 24
    // and row = 20 the rows need 216 and 276, so the size is 276 by 24 + 16 + 20 + 16 = 76.
    return {std::max(cw + e + rw, lw + e + 200.0f), bh + e + row + e};
}

}  // namespace

// Holds no state of its own: it builds the tabs once, and after that only listens for a page
// asking to close.
int TemplatesManageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The default handling runs before the children are made, and its result is returned at
        // the end of the case so that it does not run a second time.
        const int result = FrameDefProc(hdr, param1, param2);
        const uint32_t* c = param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr;
        unsigned type = c ? *c : 0;
        // Tested before the range check, so that a caller with no preference gets the skills page
        // without a warning in the log.
        if (type == TEMPLATES_TYPE_NONE)
            type = ACCOUNT_TEMPLATE_TYPE_SKILL;
        if (type >= ACCOUNT_TEMPLATE_TYPES) {
            LogMsg(LOG_SEVERITY_WARNING, "TemplatesManage: type %u out of range, the skills page is shown", type);
            type = ACCOUNT_TEMPLATE_TYPE_SKILL;
        }
        if (unsigned tabs = FrameCreate(hdr->frameId, TMAN_TABS_STYLES, TEMPLATES_MANAGE_CHILD_TABS, UiCtlPageProc,
                                        nullptr, L"Tabs")) {
            // The type is given twice: as the page's id, which the select message below uses, and
            // as the creation argument that TManPageCreate reads.
            CtlPageItem skills = {TextEncodeId(TEMPLATES_TEXT_PAGE_SKILLS), 0, ACCOUNT_TEMPLATE_TYPE_SKILL,
                                  TemplatesManagePageProc, (void*)(uintptr_t)ACCOUNT_TEMPLATE_TYPE_SKILL};
            CtlPageAdd(tabs, &skills);
            CtlPageItem equip = {TextEncodeId(TEMPLATES_TEXT_PAGE_EQUIP), 0, ACCOUNT_TEMPLATE_TYPE_EQUIP,
                                 TemplatesManagePageProc, (void*)(uintptr_t)ACCOUNT_TEMPLATE_TYPE_EQUIP};
            CtlPageAdd(tabs, &equip);
            // Sent once both pages have been added, so the requested one exists whichever it is.
            FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, type, 0);
        }
        const FrameSizeI min = {370, 200};
        FrameSetMinSize(hdr->frameId, &min);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId == TEMPLATES_MANAGE_CHILD_TABS && n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->param1) {
                const CtlPageNotify* page = reinterpret_cast<const CtlPageNotify*>(n->param1);
                // End of the close path: the button notifies its page, the page passes 6 upwards,
                // and the tab control wraps that in a CtlPageNotify. The whole window is destroyed
                // here, not just the page.
                if (page->notifyId == 6) {
                    FrameDestroy(hdr->frameId);
                    return 0;
                }
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Serves both tabs; the pages differ only in the type stored in TManPage.
int TemplatesManagePageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TManPage* p = hdr->param ? static_cast<TManPage*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A slot already in use means a second create for the same frame. It is asserted and
        // skipped, so the existing state is not overwritten.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TManPageCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (p)
                TManPageLayout(p, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!p || !n)
            break;
        const unsigned list = TManChild(hdr->frameId, TEMPLATES_PAGE_CHILD_LIST);
        switch (n->childId) {
        case TEMPLATES_PAGE_CHILD_CLOSE:
            if (n->notifyId == 6) {
                // The page does not close itself; it hands the request up to TemplatesManageProc.
                FrameNotify(hdr->frameId, 6, 0, 0);
                return 0;
            }
            break;
        case TEMPLATES_PAGE_CHILD_DELETE:
            if (n->notifyId == 6) {
                TManDelete(p);
                return 0;
            }
            break;
        case TEMPLATES_PAGE_CHILD_OPEN:
            if (n->notifyId == 6 && list) {
                FrameSendMessage(list, TEMPLATES_LIST_MSG_ENTER, 0, 0);
                // After entering a folder or going up, the selection is a different one, so the
                // buttons are matched to it at once.
                TManButtons(p);
                return 0;
            }
            break;
        case TEMPLATES_PAGE_CHILD_REFRESH:
            if (n->notifyId == 6 && list) {
                FrameSendMessage(list, TEMPLATES_LIST_MSG_REBUILD, 0, 0);
                return 0;
            }
            break;
        case TEMPLATES_PAGE_CHILD_RENAME:
            if (n->notifyId == 6) {
                TManOpenRename(p);
                return 0;
            }
            break;
        case TEMPLATES_PAGE_CHILD_LIST:
            // Both events lead to the same call, because TManButtons asks the list for its
            // selection and needs nothing from the notification.
            if (n->notifyId == TEMPLATES_LIST_NOTIFY_RELEASED || n->notifyId == TEMPLATES_LIST_NOTIFY_SELECTED)
                TManButtons(p);
            return 0;
        case TEMPLATES_PAGE_CHILD_DIALOG:
            // The dialog's buffer is passed straight to the list, which fills it with the current
            // path. It must hold TEMPLATES_PATH_CHARS characters, as the one in TManRenameDo does.
            if (n->notifyId == TMAN_PAGE_NOTIFY_PATH && n->param1 && list) {
                FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_PATH, n->param1, 0);
                return 0;
            }
            if (n->notifyId == TMAN_PAGE_NOTIFY_TYPE && n->param1) {
                *reinterpret_cast<uint32_t*>(n->param1) = p->type;
                return 0;
            }
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int TemplatesRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TManRename* d = hdr->param ? static_cast<TManRename*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        const unsigned frame = hdr->frameId;
        // Undoes the cast made in TManOpenRename: the pointer value is the template id.
        const uint32_t id = param1 ? (uint32_t)(uintptr_t)*reinterpret_cast<void* const*>(param1) : 0;
        d = new TManRename{frame, id};
        *hdr->param = d;
        TemplatesButton(frame, TMAN_RENAME_STYLES, TEMPLATES_RENAME_CHILD_CANCEL, TEMPLATES_TEXT_CLOSE);
        // Starts disabled because the edit is created empty; the edit's notifications enable it
        // later.
        FrameEnable(TemplatesButton(frame, TMAN_RENAME_STYLES, TEMPLATES_RENAME_CHILD_RENAME, TEMPLATES_TEXT_RENAME),
                    0);
        if (unsigned edit = FrameCreate(frame, TMAN_RENAME_STYLES, TEMPLATES_RENAME_CHILD_EDIT, UiCtlEditProc, nullptr,
                                        L"EditName")) {
            // The same limit is used when the text is read back and for the folder buffer in
            // TManRenameDo.
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, TEMPLATES_PATH_CHARS, 0);
            FrameSetFocus(edit);
        }
        if (unsigned label = FrameCreate(frame, TMAN_RENAME_LABEL_STYLES, TEMPLATES_RENAME_CHILD_LABEL, CtlTextProc,
                                         nullptr, nullptr))
            CtlTextSetCodedText(label, TextEncodeId(TEMPLATES_TEXT_RENAME_LABEL));
        break;
    }
    case FRAME_MSG_DESTROY:
        delete d;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // One notification code matters for all three children, so it is filtered here once and
        // the switch looks only at who sent it.
        if (!d || !n || n->notifyId != 6)
            break;
        switch (n->childId) {
        case TEMPLATES_RENAME_CHILD_EDIT:
            // Follows the edit in both directions: emptying the field disables the button again.
            FrameEnable(TManChild(hdr->frameId, TEMPLATES_RENAME_CHILD_RENAME),
                        TemplatesEditText(TManChild(hdr->frameId, TEMPLATES_RENAME_CHILD_EDIT), TEMPLATES_PATH_CHARS)
                                .empty()
                            ? 0
                            : 1);
            return 0;
        case TEMPLATES_RENAME_CHILD_CANCEL:
            FrameDestroy(hdr->frameId);
            return 0;
        case TEMPLATES_RENAME_CHILD_RENAME:
            // The call may destroy this dialog and free d, so the case returns without touching it
            // again.
            TManRenameDo(d);
            return 0;
        default:
            break;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (d)
                TManRenameArrange(d, r->clientWidth, r->clientHeight, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (d && q->result) {
                *q->result = TManRenameArrange(d, q->availWidth > 0 ? q->availWidth : 400.0f, 0, false);
                // Reports the query as answered. Without state or a result pointer it goes to
                // FrameDefProc instead.
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
