// Template list (templates.h): a folder browser over the template store of
// one type.  A path line sits over a selectable frame list in a scrolling
// view; its items are ".." (code 0, below the root only), the folders
// directly under the current path (code 2 * folder id) and the templates in
// it (code 2 * template id + 1).  Folders come first, then the templates
// that fit the list's agent, then the greyed ones, each group in natural
// name order.  The store's events keep the items in step; while the store
// scans the type's folder a wait panel covers the list.
//
// Paths are what the store gives: relative to the type's folder, each
// folder path beginning and ending with a backslash ("\" is the root).
#include <wchar.h>

#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "base/rtl/file.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/game/templates/templatesint.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"

namespace {

// Several values are shared contracts within this file: the item messages are answered by
// TListItemProc alone, the two item notifications are read by TListChildNotify, and
// TLIST_ITEM_LAYER is both a layer number and, shifted, a bit in the draw mask.
enum : unsigned {
    TLIST_PATH_STYLES = 0x300,
    TLIST_PATH_TEXT_STYLE = 3,
    TLIST_VIEW_STYLES = 0x20200,
    TLIST_WAIT_STYLES = 0x80,
    TLIST_ITEM_TEXT_STYLE = 16,
    TLIST_ITEM_LAYER = 5,
    TLIST_ART = 283991,
    TLIST_IMAGE_FOLDER = 0,
    TLIST_IMAGE_UP = 1,
    TLIST_IMAGE_TEMPLATE = 2,
    TLIST_ITEM_MSG_DESELECT = 70,
    TLIST_ITEM_MSG_SELECT = 71,
    TLIST_ITEM_MSG_IS_FOLDER = 72,
    TLIST_ITEM_MSG_TEXT = 73,           // param1 std::wstring*
    TLIST_ITEM_MSG_VALUE = 74,          // param1 uint32_t*: folder id or errorDetected
    TLIST_ITEM_MSG_SET_AGENT = 75,
    TLIST_ITEM_MSG_COLOR = FRAME_MSG_EX + 98,   // param1 uint32_t*
    // Items raise this and the next notification towards the list control. They reach
    // TListChildNotify wrapped in CTL_FRAMELIST_NOTIFY_ITEM, with the inner record in param1.
    TLIST_ITEM_NOTIFY_ACTIVATED = 8,
    TLIST_ITEM_NOTIFY_RESORT = 9,
    TLIST_TIP_CHILD_SUMMARY = 0,
    TLIST_TIP_SUMMARY_STYLES = 0x2280,
    TLIST_TIP_WIDE = 250,
    TLIST_MOUSE_NONE = 0xFFFFFFFFu,
};
const float TLIST_ICON = 16.0f;
// Text starts 20 units in, which leaves a gap of 4 after the 16 unit icon. The size query also
// uses this value as the minimum row height.
const float TLIST_TEXT_X = 20.0f;

// State of one list frame. It is allocated in TListCreate, reached through the frame's param slot
// and deleted on FRAME_MSG_DESTROY.
struct TListState {
    unsigned frame;
    // Always holds at least the root "\", so a size above 1 means the list stands below the root.
    // TListFill, TListEnter and the select message rely on that test.
    std::wstring path;
    // 0 means no agent, in which case no template is greyed.
    uint32_t agent;
    // TEMPLATES_TYPE_NONE until a type is set. Code that asks the store by type first checks that
    // it is below ACCOUNT_TEMPLATE_TYPES.
    unsigned type;
    // The item selected when a rebuild began, by kind and text: the store
    // hands out new ids on every rescan, so the code alone cannot find it.
    bool keepSelection;
    // This and keepText have meaning only while keepSelection is true. TListFill uses them once
    // and then drops the flag.
    bool keepFolder;
    std::wstring keepText;
};

// Passed by address from TListAdd's stack. TListItemProc copies the fields during its create
// message and keeps no pointer to it.
struct TListItemCreate {
    bool folder;
    uint32_t id;        // folder id (0: ".."), or template id
    uint32_t agent;
};

// State of one row. The name is not stored here: it is looked up in the store by id each time it
// is needed, so an id must still be known to the store for the row to show text.
struct TListItem {
    unsigned frame;
    bool folder;
    bool selected;
    uint32_t id;
    uint32_t agent;
    // True when the template failed to load or cannot be applied by the agent. It drives both the
    // grey colour and the place in the sort order, so a change needs a redraw and a resort.
    bool errorDetected;
};

// Create data for TemplatesTipProc. It carries the agent as well as the template, so a row has to
// set its tip again whenever its agent changes.
struct TListTipCreate {
    uint32_t templateId;
    uint32_t agent;
};

HFrameImageList s_tlistImages;
// Counts holders of s_tlistImages. The image list is made for the first holder and closed when the
// last one lets go.
unsigned s_tlistImageUsers;

void TListImagesHold() {
    // The increment happens even when the function returns here, so each hold must be paired with
    // one release. With the count at 0 and no list yet, the call goes on to create the images.
    if (s_tlistImageUsers++ || s_tlistImages)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(TLIST_ART, path);
    s_tlistImages = FrameImageListCreate(17, 7, 384, Coord2u{16, 16}, Coord2u{64, 16}, path, 3);
}

void TListImagesRelease() {
    // Returns while other holders remain: a count of 2 drops to 1 and the images stay, a count of
    // 1 drops to 0 and they are closed. A count already at 0 is not decremented, so it cannot wrap
    // round.
    if (s_tlistImageUsers && --s_tlistImageUsers)
        return;
    if (s_tlistImages) {
        HandleClose(s_tlistImages);
        s_tlistImages = nullptr;
    }
}

TListState* TListGet(const FrameMsgHdr* hdr) { return hdr->param ? static_cast<TListState*>(*hdr->param) : nullptr; }

// The frame list is not a direct child: it is the page inside the scrolling view. Returns 0 when
// the view is absent, and callers have to test for that.
unsigned TListItems(const TListState* s) {
    const unsigned view = FrameGetChild(s->frame, TEMPLATES_LIST_CHILD_ITEMS);
    return view ? CtlViewGetPage(view) : 0;
}

// Asks the row by message, since its state belongs to the row's own frame. The message is sent
// synchronously and the row writes straight into the local string; item 0 gives an empty string.
std::wstring TListItemText(unsigned item) {
    std::wstring text;
    if (item)
        FrameSendMessage(item, TLIST_ITEM_MSG_TEXT, (uintptr_t)&text, 0);
    return text;
}

// The meaning depends on the row's kind: the folder id for a folder, and 1 or 0 for a greyed or
// usable template. Check TListItemIsFolder first, because 0 means ".." for a folder but "fits" for
// a template.
uint32_t TListItemValue(unsigned item) {
    uint32_t value = 0;
    if (item)
        FrameSendMessage(item, TLIST_ITEM_MSG_VALUE, (uintptr_t)&value, 0);
    return value;
}

bool TListItemIsFolder(unsigned item) {
    return item && FrameSendMessage(item, TLIST_ITEM_MSG_IS_FOLDER, 0, 0) == 1;
}

// The part of a path after its last backslash.
const wchar_t* TListLeaf(const std::wstring& path) {
    // "Sub\Deep" gives "Deep", a name without a backslash is returned whole, and a path that ends
    // in one gives an empty string. The result points into the argument, so it is valid only while
    // that string is alive and unchanged.
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path.c_str() : path.c_str() + slash + 1;
}

// True when a goes after b.
int TListCompare(unsigned a, unsigned b) {
    // Each test settles the order only when the two rows differ in it: kind, then ".." or greyed
    // state, then name. A usable "zeta" against a greyed "alpha" returns 0 at the second test, so
    // zeta stays in front and the names are never compared.
    const bool folderA = TListItemIsFolder(a), folderB = TListItemIsFolder(b);
    if (folderA != folderB)
        return folderB ? 1 : 0;
    if (folderA) {
        const uint32_t idA = TListItemValue(a), idB = TListItemValue(b);
        // Folder id 0 is "..", which must stay on top whatever the others are called. Only a real
        // folder compared with ".." goes after it; two equal zero ids return 0, so neither goes
        // after the other.
        if (!idA || !idB)
            return idB == 0 && idA != 0 ? 1 : 0;
    } else {
        const uint32_t errA = TListItemValue(a), errB = TListItemValue(b);
        if (errA != errB)
            return errA ? 1 : 0;
    }
    // Folder texts are whole store paths, so they are cut to the last component before comparing.
    // The strings stay in locals because nameA and nameB point into them.
    const std::wstring textA = TListItemText(a), textB = TListItemText(b);
    const wchar_t* nameA = folderA ? TListLeaf(textA) : textA.c_str();
    const wchar_t* nameB = folderA ? TListLeaf(textB) : textB.c_str();
    return CtlTextSelectableCompare(nameA, nameB) > 0 ? 1 : 0;
}

// Shows the type's own folder followed by the current path, joined as coded text. Must be called
// after each change of s->path, since the line keeps no link to it.
void TListUpdatePath(TListState* s) {
    const unsigned line = FrameGetChild(s->frame, TEMPLATES_LIST_CHILD_PATH);
    if (!line || s->type >= ACCOUNT_TEMPLATE_TYPES)
        return;
    wchar_t folder[ACCOUNT_TEMPLATE_NAME_CHARS] = {};
    AcctCliTemplateGetFolder(s->type, 0, folder);
    // Both parts go in as literal string parameters, so characters in a folder name are not read
    // as text codes.
    const wchar_t* text = TextEncodeIdArgs(TEMPLATES_TEXT_LITERAL, TEXT_PARAM_STR1, folder, 0);
    text = TextAppendIdArgs(text, TEMPLATES_TEXT_LITERAL, TEXT_PARAM_STR1, s->path.c_str(), 0);
    CtlTextSetCodedText(line, text);
}

int TListItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

void TListAdd(TListState* s, unsigned list, bool folder, uint32_t id) {
    TListItemCreate create = {folder, id, s->agent};
    // The lowest bit tells the kind, so a folder and a template with the same id cannot clash:
    // folder 5 gets code 10 and template 5 gets code 11. Divide by 2 to get the id back.
    const unsigned code = folder ? 2 * id : 2 * id + 1;
    // A code already in the list is left alone. This lets the event for a new template arrive
    // after a fill that has already added it, without making a second row.
    if (CtlFrameListGetItemFrameId(list, code))
        return;
    CtlFrameListAddItem(list, 0, code, TListItemProc, &create);
}

// Fills the list for the current path from what the store holds now, without starting a scan. The
// type's store must be ready; otherwise it logs a warning and leaves the list as it is.
void TListFill(TListState* s) {
    if (s->type >= ACCOUNT_TEMPLATE_TYPES || !AccountCliTemplateIsReady(s->type)) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesList: fill with type %u not ready", s->type);
        return;
    }
    const unsigned list = TListItems(s);
    if (!list)
        return;
    unsigned selected = 0;
    // Read before the list is refilled, so that the same code can be selected again at the end if
    // it still exists.
    const bool hadSelection = CtlFrameListGetSelection(list, &selected);
    CtlSend70(list);
    if (s->path.size() > 1)
        TListAdd(s, list, true, 0);
    const std::wstring filter = TemplatesStorePath(s->path.c_str());
    // The search id is both cursor and result: it starts at 0 and each call moves it to the next
    // match. The loop ends when the call fails or yields 0.
    unsigned dir = 0;
    while (AcctCliTemplateFindDir(s->type, filter.c_str(), &dir) && dir)
        if (TemplatesDirectlyUnder(AcctCliGetTemplateDirName(dir), filter))
            TListAdd(s, list, true, dir);
    unsigned file = 0;
    while (AcctCliTemplateFindFile(s->type, filter.c_str(), &file) && file)
        TListAdd(s, list, false, file);
    // After a rescan the old code may belong to another template, so the row is looked for by kind
    // and text instead. The flag is cleared even when nothing matches, so a later fill cannot
    // bring back an outdated selection.
    if (s->keepSelection) {
        s->keepSelection = false;
        for (unsigned item = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); item;
             item = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, item))
            if (TListItemIsFolder(item) == s->keepFolder && TListItemText(item) == s->keepText) {
                CtlFrameListSelectItem(list, FrameGetChildId(item));
                break;
            }
    } else if (hadSelection && CtlFrameListGetItemFrameId(list, selected)) {
        CtlFrameListSelectItem(list, selected);
    }
}

// Has the store read the type's folder again and refills the list, either at once or, when the
// scan is still running, later from the ACCT_UI_TEMPLATES_READY handler. The current path is kept.
void TListRebuild(TListState* s) {
    if (s->type >= ACCOUNT_TEMPLATE_TYPES)
        return;
    unsigned selected = 0;
    const unsigned list = TListItems(s);
    // This must come before the reload and rescan: a row fetches its text from the store by id,
    // and after the rescan that id may no longer lead to the same name.
    if (list && CtlFrameListGetSelection(list, &selected)) {
        const unsigned item = CtlFrameListGetItemFrameId(list, selected);
        s->keepSelection = item != 0;
        s->keepFolder = TListItemIsFolder(item);
        s->keepText = TListItemText(item);
    }
    AcctCliTemplateReload(s->type);
    AcctCliTemplateRescan(s->type);
    TListUpdatePath(s);
    if (AccountCliTemplateIsReady(s->type)) {
        // Readiness is tested after the rescan call, because that call may leave the store still
        // busy. An existing wait panel is reused instead of creating a second one under the same
        // child id.
        TListFill(s);
    } else if (!FrameGetChild(s->frame, TEMPLATES_LIST_CHILD_WAIT)) {
        // TemplatesWaitProc reads this pair as the template type and the wait type, and accepts
        // only 0 for the latter.
        const uint32_t create[2] = {s->type, 0};
        if (unsigned wait = FrameCreate(s->frame, TLIST_WAIT_STYLES, TEMPLATES_LIST_CHILD_WAIT, TemplatesWaitProc,
                                        (void*)create, nullptr))
            FrameSetLayer(wait, 1);
    }
}

// Moves the current path into the row's folder, or one level up for "..", and refills the list
// from the store as it stands. Template rows are ignored. Everything needed is read from the row
// first, because the refill may remove it.
void TListEnter(TListState* s, unsigned item) {
    if (!TListItemIsFolder(item))
        return;
    const uint32_t id = TListItemValue(item);
    if (id) {
        const wchar_t* name = AcctCliGetTemplateDirName(id);
        if (!name)
            return;
        std::wstring path = name;
        // Brings the store's name into the list's form, where a path begins and ends with a
        // backslash: "Sub\Deep" becomes "\Sub\Deep\". The empty test must come first, and after it
        // back() has a character to look at.
        if (path.empty() || path[0] != L'\\')
            path.insert(path.begin(), L'\\');
        if (path.back() != L'\\')
            path += L'\\';
        s->path = path;
    } else {
        if (s->path.size() <= 1)
            return;
        // Drops the closing backslash and then cuts after the one before it. "\A\B\" becomes
        // "\A\B" and then "\A\"; "\A\" becomes "\A" and then the root "\".
        std::wstring path = s->path.substr(0, s->path.size() - 1);
        const size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos) {
            AssertFail("subDir", __FILE__, __LINE__);
            return;
        }
        s->path = path.substr(0, slash + 1);
    }
    TListUpdatePath(s);
    TListFill(s);
}

// Switches the list to another template type and starts again at the root. Setting the same type
// again does nothing, so use the rebuild message to force a rescan.
void TListSetType(TListState* s, unsigned type) {
    // The value equal to ACCOUNT_TEMPLATE_TYPES is let through here, although the store calls need
    // a smaller one; the functions that ask the store test for it themselves.
    if (type > ACCOUNT_TEMPLATE_TYPES) {
        AssertFail("templateType <= ACCOUNT_TEMPLATE_TYPES", __FILE__, __LINE__);
        return;
    }
    if (type == s->type)
        return;
    s->type = type;
    s->path = L"\\";
    // The panel was created for the old type. TListRebuild makes a new one only when none is
    // there, so the old one has to go first.
    if (const unsigned wait = FrameGetChild(s->frame, TEMPLATES_LIST_CHILD_WAIT))
        FrameDestroy(wait);
    if (type == TEMPLATES_TYPE_NONE) {
        if (const unsigned list = TListItems(s))
            CtlSend70(list);
        return;
    }
    TListRebuild(s);
}

// Stores the agent for rows added later and passes it to those already present, which check their
// template again and renew their tip.
void TListSetAgent(TListState* s, uint32_t agent) {
    s->agent = agent;
    const unsigned list = TListItems(s);
    for (unsigned item = list ? FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
         item = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, item))
        if (FrameHasClass(item, TListItemProc))
            FrameSendMessage(item, TLIST_ITEM_MSG_SET_AGENT, agent, 0);
}

void TListCreate(const FrameMsgHdr* hdr) {
    // The list starts at the root with no type and no agent, so it stays empty until
    // TEMPLATES_LIST_MSG_SET_TYPE arrives. The state is stored before the children are created, so
    // a message that comes in meanwhile finds it.
    TListState* s = new TListState{hdr->frameId, L"\\", 0, TEMPLATES_TYPE_NONE, false, false, {}};
    *hdr->param = s;
    if (unsigned line = FrameCreate(hdr->frameId, TLIST_PATH_STYLES, TEMPLATES_LIST_CHILD_PATH, CtlTextProc, nullptr,
                                    L"TxtPath"))
        FrameSetTextStyle(line, TLIST_PATH_TEXT_STYLE);
    CtlViewCreate page = {0, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(hdr->frameId, TLIST_VIEW_STYLES, TEMPLATES_LIST_CHILD_ITEMS, UiCtlViewProc, &page,
                                    L"Items")) {
        FramePushClass(view, UiCtlBorderProc, UI_CTL_BORDER_PLAIN);
        if (const unsigned list = CtlViewGetPage(view))
            CtlFrameListSetSortFunc(list, TListCompare);
    }
    FrameRegisterMessage(hdr->frameId, ACCT_UI_TEMPLATE_NEW);
    FrameRegisterMessage(hdr->frameId, ACCT_UI_TEMPLATE_GONE);
    FrameRegisterMessage(hdr->frameId, ACCT_UI_TEMPLATES_READY);
}

void TListLayout(TListState* s, float w, float h) {
    // One half font height is left above the path line and another between line and view. The size
    // query in TemplatesListProc adds one full font height for the two, so a change here has to be
    // matched there.
    const float e = FrameGetFontHeight(s->frame) / 2;
    FrameRectF r = {0, 0, w, h};
    FrameMarginsOffset(e, FRAME_MARGINS_TOP, &r);
    FrameMarginsParams p = {};
    if (const unsigned line = FrameGetChild(s->frame, TEMPLATES_LIST_CHILD_PATH))
        FrameSetMargins(line, 0x130, &r, &p);
    FrameMarginsOffset(e, FRAME_MARGINS_TOP, &r);
    if (const unsigned view = FrameGetChild(s->frame, TEMPLATES_LIST_CHILD_ITEMS)) {
        p = {};
        FrameSetMargins(view, 0x60, &r, &p);
    }
}

// Turns notifications of the inner frame list into those of the template list, translating row
// codes into id and kind for the parent window.
void TListChildNotify(TListState* s, const FrameNotifyRecord* n) {
    if (n->childId != TEMPLATES_LIST_CHILD_ITEMS)
        return;
    const unsigned list = TListItems(s);
    switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_SELECTED: {
        // Splits the code again: 11 gives id 5 and template 1, 10 gives id 5 and template 0. The
        // record lives on the stack, so the receiver must copy what it wants to keep.
        const TemplatesListSelection sel = {(uint32_t)n->param1 / 2, (uint32_t)n->param1 & 1};
        FrameNotify(s->frame, TEMPLATES_LIST_NOTIFY_SELECTED, (uintptr_t)&sel, 0);
        break;
    }
    case CTL_FRAMELIST_NOTIFY_DESELECTED:
        // Only a template's release is reported; folder codes are even and drop out here.
        if (n->param1 & 1)
            FrameNotify(s->frame, TEMPLATES_LIST_NOTIFY_RELEASED, n->param1 / 2, 0);
        break;
    case CTL_FRAMELIST_NOTIFY_ITEM: {
        const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (!item || !list)
            break;
        if (item->notifyId == TLIST_ITEM_NOTIFY_RESORT) {
            // The row's greyed state has changed, so the list is told to place it anew by its
            // code.
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, item->childId, 0);
        } else if (item->notifyId == TLIST_ITEM_NOTIFY_ACTIVATED) {
            // An activated template is left to the parent window, while a folder is opened here.
            // After that the parent hears a release with id 0, since the rows it knew have been
            // replaced.
            if (item->childId & 1) {
                FrameNotify(s->frame, TEMPLATES_LIST_NOTIFY_ACTIVATED, 0, 0);
            } else {
                TListEnter(s, item->frameId);
                if (FrameIsValid(s->frame))
                    FrameNotify(s->frame, TEMPLATES_LIST_NOTIFY_RELEASED, 0, 0);
            }
        }
        break;
    }
    default:
        break;
    }
}

// ---- items ----

TListItem* TListItemGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TListItem*>(*hdr->param) : nullptr;
}

// notify: the item is in the list already (not while it is being added).
void TListItemCheck(TListItem* it, bool notify) {
    bool error = false;
    if (it->agent) {
        AccountTemplateDataSkill skill = {};
        AccountTemplateDataEquip equip = {};
        unsigned result = ACCOUNT_TEMPLATE_ERROR_NONE;
        const unsigned type = AcctCliTemplateGetType(it->id);
        if (!TemplatesLoad(it->id, &skill, &equip, &result))
            error = true;
        else if (type == ACCOUNT_TEMPLATE_TYPE_SKILL)
            error = !TemplatesSkillsCanApply(it->agent, skill, nullptr);
        else
            error = !TemplatesEquipmentCanApply(it->agent, equip, nullptr, nullptr);
    }
    // Stops when nothing changed, so repeated events cause neither a redraw nor a resort.
    if (error == it->errorDetected)
        return;
    it->errorDetected = error;
    FrameInvalidate(it->frame);
    if (notify)
        FrameNotify(it->frame, TLIST_ITEM_NOTIFY_RESORT, 0, 0);
}

void TListItemSetTip(TListItem* it) {
    const TListTipCreate tip = {it->id, it->agent};
    FrameSetTip(it->frame, 0, TemplatesTipProc, &tip, sizeof tip);
}

// For a folder this is the store's whole path, not the visible name; drawing and measuring cut it
// with TListLeaf. A name the store no longer has becomes an empty string, as std::wstring cannot
// be built from null.
std::wstring TListItemOwnText(const TListItem* it) {
    if (it->folder) {
        if (!it->id)
            return L"..";
        const wchar_t* name = AcctCliGetTemplateDirName(it->id);
        return name ? name : L"";
    }
    const wchar_t* name = AcctCliGetTemplateName(it->id);
    return name ? name : L"";
}

uint32_t TListItemColorOf(const TListItem* it) {
    if (!it->folder && it->errorDetected)
        return it->selected ? TEMPLATES_COLOR_GREY_SELECTED : TEMPLATES_COLOR_GREY;
    return it->selected ? TEMPLATES_COLOR_LABEL : TEMPLATES_COLOR_TEXT;
}

void TListItemDraw(TListItem* it, const FrameContentRecord* r) {
    const float w = r->width, h = r->height;
    // The mask has one bit per layer, and layer 5 is bit value 32. Text, icon and highlight are
    // all on this layer, so a redraw of other layers needs nothing from here.
    if (r->layerMask & (1u << TLIST_ITEM_LAYER)) {
        std::wstring text = TListItemOwnText(it);
        if (it->folder && it->id)
            text = TListLeaf(text);
        const FrameRectF box = {TLIST_TEXT_X, 0, w, h};
        FrameSetText(it->frame, text.c_str(), (unsigned)text.size(), &box, FRAME_TEXT_VCENTER, TLIST_ITEM_TEXT_STYLE,
                     0x40, TListItemColorOf(it), nullptr, nullptr, TLIST_ITEM_LAYER);
        if (s_tlistImages) {
            const unsigned image = it->folder ? (it->id ? TLIST_IMAGE_FOLDER : TLIST_IMAGE_UP) : TLIST_IMAGE_TEMPLATE;
            // Centres the icon in the row: with a height of 20, y is 2 and the icon runs from 2 to
            // 18.
            const float y = (h - TLIST_ICON) / 2;
            const FrameRectF icon = {0, y, TLIST_ICON, y + TLIST_ICON};
            FrameAddContentModel(it->frame, &icon, s_tlistImages, image, TLIST_ITEM_LAYER, nullptr);
        }
        const FrameRectF all = {0, 0, w, h};
        UiArtDrawHighlight(it->frame, &all, TLIST_ITEM_LAYER, it->selected, FrameIsMouseOver(it->frame), nullptr);
    }
}

}  // namespace

namespace {

int TListItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Messages without a frame concern the class as a whole. The shared images are held from its
    // registration to its release, so rows can use them without counting.
    if (!hdr->frameId) {
        if (hdr->msgId == FRAME_MSG_CLASS_REGISTERED)
            TListImagesHold();
        else if (hdr->msgId == FRAME_MSG_CLASS_RELEASED)
            TListImagesRelease();
        return FrameDefProc(hdr, param1, param2);
    }
    TListItem* it = TListItemGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // param1 points to the create pointer, not to the data itself, hence the extra
        // dereference. When a check below fails no state is stored, which is why the other cases
        // test it for null.
        const TListItemCreate* c = param1 ? *reinterpret_cast<const TListItemCreate* const*>(param1) : nullptr;
        if (*hdr->param || !c) {
            AssertFail("createParam", __FILE__, __LINE__);
            break;
        }
        // Id 0 is valid for a folder, where it means "..", but never for a template.
        if (!c->folder && !c->id) {
            AssertFail("m_templateId", __FILE__, __LINE__);
            break;
        }
        it = new TListItem{hdr->frameId, c->folder, false, c->id, c->agent, false};
        *hdr->param = it;
        if (!it->folder) {
            // Checked while the row is being created, so the sort can already read its greyed
            // state. Folders need neither check, tip nor store events.
            TListItemCheck(it, false);
            TListItemSetTip(it);
            FrameRegisterMessage(hdr->frameId, ACCT_UI_TEMPLATE_CHANGED);
            FrameRegisterMessage(hdr->frameId, TEMPLATES_UI_PROFESSION_BITS);
        }
        break;
    }
    case FRAME_MSG_DESTROY:
        delete it;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (it && param1)
            TListItemDraw(it, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (it && q->result) {
                // Measures the same text that TListItemDraw shows. The width adds 20 for the icon
                // column and the height is at least 20: a text 14 high gives a row of 20, one 26
                // high a row of 26.
                std::wstring text = TListItemOwnText(it);
                if (it->folder && it->id)
                    text = TListLeaf(text);
                float tw = 0, th = 0;
                const FrameRectF box = {0, 0, 10000, 10000};
                FrameMeasureText(hdr->frameId, text.c_str(), (unsigned)text.size(), &box, 0, TLIST_ITEM_TEXT_STYLE,
                                 0, nullptr, &tw, &th);
                *q->result = {tw + TLIST_TEXT_X, th + TLIST_TEXT_X > TLIST_TEXT_X * 2 ? th : TLIST_TEXT_X};
                if (q->result->h < TLIST_TEXT_X)
                    q->result->h = TLIST_TEXT_X;
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (it && !it->folder) {
                // Rows narrower than 250 units get a different tip placement from wider ones, so
                // this has to be decided again whenever the width changes.
                if (r->clientWidth < TLIST_TIP_WIDE)
                    FrameSetTipPlacement(hdr->frameId, 5, 10, 0, 0);
                else
                    FrameSetTipPlacement(hdr->frameId, 3, 10, TLIST_TIP_WIDE, 0);
            }
        break;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        // The frame id is copied because handling the selection may destroy this row. The validity
        // test after it keeps the second notification from being sent for a frame that is gone.
        const unsigned frame = hdr->frameId;
        FrameNotify(frame, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
        if (FrameIsValid(frame) && m && (m->flag & 1))
            FrameNotify(frame, TLIST_ITEM_NOTIFY_ACTIVATED, 1, 0);
        return 1;
    }
    case FRAME_MSG_MOUSE_OVER:
        // The highlight depends on whether the mouse is over the row, so both entering and leaving
        // need a redraw.
        FrameInvalidate(hdr->frameId);
        break;
    case TLIST_ITEM_MSG_DESELECT:
        if (it) {
            if (!it->selected)
                AssertFail("m_selected", __FILE__, __LINE__);
            it->selected = false;
            FrameInvalidate(hdr->frameId);
        }
        return 0;
    case TLIST_ITEM_MSG_SELECT:
        if (it) {
            if (it->selected)
                AssertFail("!m_selected", __FILE__, __LINE__);
            it->selected = true;
            FrameInvalidate(hdr->frameId);
        }
        return 0;
    case TLIST_ITEM_MSG_IS_FOLDER:
        return it && it->folder ? 1 : 0;
    case TLIST_ITEM_MSG_TEXT:
        if (it && param1)
            *reinterpret_cast<std::wstring*>(param1) = TListItemOwnText(it);
        return 0;
    case TLIST_ITEM_MSG_VALUE:
        // Must agree with what TListCompare and TListEnter expect: the id for folders, 1 or 0 for
        // templates.
        if (it && param1)
            *reinterpret_cast<uint32_t*>(param1) = it->folder ? it->id : (it->errorDetected ? 1u : 0u);
        return 0;
    case TLIST_ITEM_MSG_SET_AGENT:
        if (it && !it->folder) {
            // The agent is changed before the check and the tip, as both read it from the row.
            it->agent = (uint32_t)param1;
            TListItemCheck(it, true);
            TListItemSetTip(it);
        }
        return 0;
    case TLIST_ITEM_MSG_COLOR:
        if (it && param1)
            *reinterpret_cast<uint32_t*>(param1) = TListItemColorOf(it);
        return 0;
    case ACCT_UI_TEMPLATE_CHANGED:
        // Each template row receives this event, so it first compares the id with its own. The
        // check then resorts the row if its greyed state has changed.
        if (it && !it->folder && (uint32_t)param1 == it->id)
            TListItemCheck(it, true);
        return 0;
    case TEMPLATES_UI_PROFESSION_BITS:
        // The record in param1 begins with the agent id. Rows for another agent, or for none, are
        // not affected by the change.
        if (it && !it->folder && param1 && it->agent && *reinterpret_cast<const uint32_t*>(param1) == it->agent)
            TListItemCheck(it, true);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// Finds a row by its code, 2 * id for folders and 2 * id + 1 for templates. Returns 0 when the
// list, its view or the row is missing.
unsigned TemplatesListItemFrame(unsigned listFrame, unsigned code) {
    const unsigned view = listFrame ? FrameGetChild(listFrame, TEMPLATES_LIST_CHILD_ITEMS) : 0;
    const unsigned list = view ? CtlViewGetPage(view) : 0;
    return list ? CtlFrameListGetItemFrameId(list, code) : 0;
}

uint32_t TemplatesListItemColor(unsigned itemFrame) {
    uint32_t color = 0;
    // Only this file's rows understand the colour message, so for other frames, and for frame 0,
    // the result stays 0.
    if (itemFrame && FrameHasClass(itemFrame, TListItemProc))
        FrameSendMessage(itemFrame, TLIST_ITEM_MSG_COLOR, (uintptr_t)&color, 0);
    return color;
}

int TemplatesListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TListState* s = TListGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TListCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                TListLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (s && q->result) {
                const unsigned line = FrameGetChild(hdr->frameId, TEMPLATES_LIST_CHILD_PATH);
                const unsigned view = FrameGetChild(hdr->frameId, TEMPLATES_LIST_CHILD_ITEMS);
                // The path line is measured first because the view gets what is left. With 300
                // available, a line of 16 and a font height of 16, the view may use 268.
                const FrameSizeF lineLimits = {q->availWidth, 0};
                const float lineH = line ? FrameCalcDims(line, &lineLimits).h : 0;
                const FrameSizeF limits = {q->availWidth, q->availHeight - (lineH + FrameGetFontHeight(hdr->frameId))};
                const FrameSizeF size = view ? FrameCalcDims(view, &limits) : FrameSizeF{0, 0};
                *q->result = {size.w, size.h + lineH + FrameGetFontHeight(hdr->frameId)};
                return 1;
            }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (s && param1)
            TListChildNotify(s, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    case TEMPLATES_LIST_MSG_GET_PATH:
        if (s && param1) {
            wchar_t* out = reinterpret_cast<wchar_t*>(param1);
            // wcsncpy writes no terminator when the path fills the whole count, so the last
            // element is set by hand. The caller's buffer must hold TEMPLATES_PATH_CHARS
            // characters.
            wcsncpy(out, s->path.c_str(), TEMPLATES_PATH_CHARS - 1);
            out[TEMPLATES_PATH_CHARS - 1] = 0;
        }
        return 0;
    case TEMPLATES_LIST_MSG_GET_SELECTION:
        if (s && param1) {
            // Id 0 marked as a template stands for "nothing selected", since no template row has
            // id 0. The pair {0, 0} is a real selection: the ".." row.
            TemplatesListSelection* out = reinterpret_cast<TemplatesListSelection*>(param1);
            *out = {0, 1};
            unsigned code = 0;
            const unsigned list = TListItems(s);
            if (list && CtlFrameListGetSelection(list, &code))
                *out = {code / 2, code & 1};
        }
        return 0;
    case TEMPLATES_LIST_MSG_ENTER:
        if (s) {
            unsigned code = 0;
            const unsigned list = TListItems(s);
            // An even code is a folder. With a template or nothing selected the message does
            // nothing.
            if (list && CtlFrameListGetSelection(list, &code) && !(code & 1))
                TListEnter(s, CtlFrameListGetItemFrameId(list, code));
        }
        return 0;
    case TEMPLATES_LIST_MSG_REBUILD:
        if (s)
            TListRebuild(s);
        return 0;
    case TEMPLATES_LIST_MSG_SELECT:
        if (s && param1) {
            const TemplatesListSelection* sel = reinterpret_cast<const TemplatesListSelection*>(param1);
            const unsigned list = TListItems(s);
            if (!list)
                return 0;
            const unsigned code = 2 * sel->id + (sel->isTemplate ? 1 : 0);
            // Id 0 is accepted only for ".." and only below the root, where that row exists. Id 0
            // otherwise, or a code that is not in the list, clears the selection, so a caller can
            // send template 0 to deselect.
            if ((sel->id || (!sel->isTemplate && s->path.size() > 1)) && CtlFrameListGetItemFrameId(list, code))
                CtlFrameListSelectItem(list, code);
            else
                CtlFrameListClearSelection(list);
        }
        return 0;
    case TEMPLATES_LIST_MSG_SET_AGENT:
        if (s)
            TListSetAgent(s, (uint32_t)param1);
        return 0;
    case TEMPLATES_LIST_MSG_SET_TYPE:
        if (s)
            TListSetType(s, (unsigned)param1);
        return 0;
    case ACCT_UI_TEMPLATES_READY:
        // A scan that ends for a type the list has since left is ignored. Readiness is asked again
        // before the fill, which would otherwise only log a warning.
        if (s && (unsigned)param1 == s->type) {
            if (const unsigned wait = FrameGetChild(hdr->frameId, TEMPLATES_LIST_CHILD_WAIT))
                FrameFadeOpacity(wait, 1.0f, 0.0f, 0.25f, 1);
            if (AccountCliTemplateIsReady(s->type))
                TListFill(s);
        }
        return 0;
    case ACCT_UI_TEMPLATE_NEW:
        if (s && s->type < ACCOUNT_TEMPLATE_TYPES && AcctCliTemplateGetType((unsigned)param1) == s->type) {
            // Only templates directly under the current path belong here.
            const wchar_t* leaf = AcctCliGetTemplateName((unsigned)param1);
            const std::wstring filter = TemplatesStorePath(s->path.c_str());
            // Runs the same store search as TListFill and looks for the new id among the results,
            // so a template added by event is one that a full refill would also list.
            unsigned file = 0;
            bool here = false;
            while (!here && AcctCliTemplateFindFile(s->type, filter.c_str(), &file) && file)
                here = file == (unsigned)param1;
            if (leaf && here)
                if (const unsigned list = TListItems(s))
                    TListAdd(s, list, false, (uint32_t)param1);
        }
        return 0;
    case ACCT_UI_TEMPLATE_GONE:
        if (s)
            if (const unsigned list = TListItems(s))
                if (CtlFrameListGetItemFrameId(list, 2 * (unsigned)param1 + 1))
                    FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, 2 * (unsigned)param1 + 1, 0);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- wait panel and tip ----

int TemplatesWaitProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE) {
        // The create data is the pair from TListRebuild: template type, then wait type. Bad values
        // are reported, but the panel is still created.
        const uint32_t* c = param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr;
        if (!c || c[0] >= ACCOUNT_TEMPLATE_TYPES)
            AssertFail("m_templateType < ACCOUNT_TEMPLATE_TYPES", __FILE__, __LINE__);
        else if (c[1] >= 1)
            AssertFail("m_waitType < TEMPLATES_WAIT_TYPES", __FILE__, __LINE__);
        // The default handling runs first, and the tip look is pushed onto the frame after it; the
        // result of the former is what is returned.
        const int result = FrameDefProc(hdr, param1, param2);
        FramePushClass(hdr->frameId, UiCtlTipProc, 0);
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

int TemplatesTipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The data comes from TListItemSetTip. Without a template id the tip stays an empty frame,
        // and the later cases cope with the missing summary child.
        const TListTipCreate* c = param1 ? *reinterpret_cast<const TListTipCreate* const*>(param1) : nullptr;
        const int result = FrameDefProc(hdr, param1, param2);
        if (!c || !c->templateId) {
            AssertFail("createParam.templateId", __FILE__, __LINE__);
            return result;
        }
        FrameSetMouseFlags(hdr->frameId, 0, TLIST_MOUSE_NONE);
        FramePushClass(hdr->frameId, UiCtlTipProc, 0);
        if (unsigned summary = FrameCreate(hdr->frameId, TLIST_TIP_SUMMARY_STYLES, TLIST_TIP_CHILD_SUMMARY,
                                           TemplatesSummaryProc, nullptr, nullptr)) {
            // The summary child does the real work: it is given the agent and then the template to
            // show.
            FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, c->agent, 0);
            FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_TEMPLATE, c->templateId, 0);
        }
        return result;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned summary = FrameGetChild(hdr->frameId, TLIST_TIP_CHILD_SUMMARY)) {
                // The summary fills the whole tip, and the size query below returns the summary's
                // own size, so the tip fits its content. Without a summary the size is 0 by 0.
                FrameRectF rect = {0, 0, r->clientWidth, r->clientHeight};
                FrameMarginsParams p = {};
                FrameSetMargins(summary, 0x60, &rect, &p);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                const unsigned summary = FrameGetChild(hdr->frameId, TLIST_TIP_CHILD_SUMMARY);
                const FrameSizeF limits = {q->availWidth, q->availHeight};
                *q->result = summary ? FrameCalcDims(summary, &limits) : FrameSizeF{0, 0};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
