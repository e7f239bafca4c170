// The hero list and the hero detail (see vnunlockherolist.h).
//
// The detail shows the selected hero as a doll of a monster composite made
// from the hero's two model values; the doll keeps its own reference and
// the detail closes its handle at once.  The detail takes its own height
// on top while that is at most half the list control's height, else it is
// hidden and the entries take the whole control.
#include "qv/ui/game/vendor/vnunlockherolist.h"

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/charclimsg.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/vendor/vnlayout.h"
#include "qv/ui/game/vendor/vnunlockheroentry.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Joins a scrolling, selectable list of hero rows with a detail pane for the selected one. Rows
// are keyed by hero index, so a selection, a lookup and a notification all carry the same number.
// When the selection changes, the list tells the page, fetches the definition from the selected
// row and hands it to the detail, which looks up the texts and builds the model. Neither class
// keeps data members of its own: the selection lives in the frame list and the hero data in the
// rows.
enum : unsigned {
    VNHL_DETAIL_STYLES = 0x100,
    VNHL_VIEW_STYLES = 0x20100,
    VNHL_VIEW_CONTENT_STYLES = 0x18000,
    VNHL_DOLL_STYLES = 0x4000 | FRAME_STYLE_HIDDEN,
    VNHL_TEXT_STYLES = 0x24100 | FRAME_STYLE_HIDDEN,
    VNHL_DESC_STYLES = 0x20000 | FRAME_STYLE_HIDDEN,
    VNHL_PROFESSION_TEXT_STYLE = 7,
    VNHL_DETAIL_HEIGHT = 150,
    VNHL_TEXT_NONE = 3,
};

// ---- the detail ----

class VnUnlockHeroDetail : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnSizeQuery(uintptr_t query) override;
    void OnResized(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Show(const VnHeroDefinition* def);
    void ShowAll(bool show);
};

// The children other than the view's inner text start with the hidden style, so the pane is empty
// until Show() has filled them.
void VnUnlockHeroDetail::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    if (unsigned doll = FrameCreate(id, VNHL_DOLL_STYLES, VN_UHERO_DETAIL_CHILD_DOLL, GmDollProc, nullptr, L"Doll")) {
        const GmDollMode mode = {1, 1, 4};
        FrameSendMessage(doll, GM_DOLL_MSG_SET_MODE, reinterpret_cast<uintptr_t>(&mode), 0);
    }
    FrameCreate(id, VNHL_TEXT_STYLES, VN_UHERO_DETAIL_CHILD_NAME, UiCtlHeaderTextProc, nullptr, L"TxtName");
    if (unsigned profession =
            FrameCreate(id, VNHL_TEXT_STYLES, VN_UHERO_DETAIL_CHILD_PROFESSION, CtlTextProc, nullptr, L"TxtProfession"))
        CtlSetValue75(profession, VNHL_PROFESSION_TEXT_STYLE);
    // The description is a text inside a scrolling view. Its text must therefore be set on the
    // view's page, as Show() does, not on the child frame itself.
    CtlViewCreate content = {0, CtlTextProc, nullptr};
    FrameCreate(id, VNHL_DESC_STYLES, VN_UHERO_DETAIL_CHILD_DESC, UiCtlViewProc, &content, L"TxtDesc");
}

// Asks for 150, or less if less is available: 100 available gives 100, 200 gives 150. An available
// height of 0 or below counts as no limit and gives 150.
void VnUnlockHeroDetail::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    if (q && q->result)
        *q->result = FrameSizeF{q->availWidth, q->availHeight > 0 && q->availHeight < VNHL_DETAIL_HEIGHT
                                                   ? q->availHeight
                                                   : (float)VNHL_DETAIL_HEIGHT};
}

void VnUnlockHeroDetail::OnResized(uintptr_t) {
    const FrameSizeF size = VnClientSize(m_frameId);
    // The doll is as wide as the pane is high, but at most a third of its width. At 600 x 150 it
    // is 150 wide; at 300 x 150 it is 100.
    const float dollW = size.h < size.w / 3 ? size.h : size.w / 3;
    const FramePointF dollAt = {0, 0};
    const FrameSizeF dollSize = {dollW, size.h};
    FrameSetPlacement(FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_DOLL), &dollAt, &dollSize);
    // Texts start 8 to the right of the doll, and the width is clamped so that a narrow pane gives
    // 0 and not a negative size.
    const float x = dollW + 8, w = size.w > x ? size.w - x : 0;
    // Positions count from the bottom. In a pane 150 high the name covers 126 to 146, the
    // profession 106 to 126 and the description 0 to 102, which leaves a gap of 4 below the
    // profession.
    const FramePointF nameAt = {x, size.h - 24}, profAt = {x, size.h - 44}, descAt = {x, 0};
    const FrameSizeF line = {w, 20}, desc = {w, size.h > 48 ? size.h - 48 : 0};
    FrameSetPlacement(FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_NAME), &nameAt, &line);
    FrameSetPlacement(FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_PROFESSION), &profAt, &line);
    FrameSetPlacement(FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_DESC), &descAt, &desc);
}

// Walks the child ids from the doll to the description, so these must stay consecutive. A new
// child outside that range would not be shown or hidden with the rest.
void VnUnlockHeroDetail::ShowAll(bool show) {
    for (unsigned child = VN_UHERO_DETAIL_CHILD_DOLL; child <= VN_UHERO_DETAIL_CHILD_DESC; ++child)
        FrameShow(FrameGetChild(m_frameId, child), show);
}

// Fills every child before showing any of them. A null definition or an index past the hero table
// hides the pane instead, so ConstHeroGet is called only with an index inside the table.
void VnUnlockHeroDetail::Show(const VnHeroDefinition* def) {
    if (!def || def->hero >= HEROES) {
        ShowAll(false);
        return;
    }
    const ConstHero* record = ConstHeroGet(def->hero);
    HComposite composite = CompositeCreateMonster(def->modelA, def->modelB, nullptr, nullptr, nullptr);
    // The message has to go out before the handle is closed below, since the doll takes its own
    // reference from it. It is sent for a null composite too.
    if (unsigned doll = FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_DOLL))
        FrameSendMessage(doll, GM_DOLL_MSG_SET_COMPOSITE, reinterpret_cast<uintptr_t>(composite), 0);
    // Only a composite that was really created is closed. A missing model is logged, and the name,
    // profession and description still appear.
    if (composite)
        HandleClose(composite);
    else
        LogMsg(LOG_SEVERITY_WARNING, "VnUnlockHeroDetailProc: no model for hero %u (%u, %u)", def->hero, def->modelA,
               def->modelB);
    CtlTextSetCodedText(FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_NAME), TextEncodeId(record->textIds[0]));
    CtlTextSetCodedText(FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_PROFESSION),
                        TextEncodeId(def->profession < CHAR_PROFESSIONS ? ConstCharGetProfessionName(def->profession)
                                                                        : (unsigned)VNHL_TEXT_NONE));
    if (unsigned view = FrameGetChild(m_frameId, VN_UHERO_DETAIL_CHILD_DESC))
        CtlTextSetCodedText(CtlViewGetPage(view), TextEncodeId(record->textIds[2]));
    ShowAll(true);
}

bool VnUnlockHeroDetail::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_UHERO_DETAIL_MSG_CLEAR:
        // Only hides the children; their last model and texts stay set until the next Show()
        // replaces them.
        ShowAll(false);
        return true;
    case VN_UHERO_DETAIL_MSG_SHOW:
        Show(reinterpret_cast<const VnHeroDefinition*>(param1));
        return true;
    default:
        return false;
    }
}

// ---- the list ----

class VnUnlockHeroList : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    unsigned List() const;
    unsigned Entry(uint32_t hero) const;
    void UpdateDetail();
};

// The frame list is the page inside the view, not a direct child, so calls meant for the list go
// through here. Gives 0 when the view does not exist.
unsigned VnUnlockHeroList::List() const {
    const unsigned view = FrameGetChild(m_frameId, VN_UHERO_LIST_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

// For heroes that are expected to be listed: a missing row asserts and gives 0, which callers must
// test. Where a missing row is normal, as when adding, the code asks the frame list directly.
unsigned VnUnlockHeroList::Entry(uint32_t hero) const {
    const unsigned list = List();
    const unsigned entry = list ? CtlFrameListGetItemFrameId(list, hero) : 0;
    if (!entry)
        AssertFail("heroFrame", __FILE__, __LINE__);
    return entry;
}

void VnUnlockHeroList::OnCreate(uintptr_t) {
    FrameCreate(m_frameId, VNHL_DETAIL_STYLES, VN_UHERO_LIST_CHILD_DETAIL, VnUnlockHeroDetailProc, nullptr, L"Detail");
    CtlViewCreate content = {VNHL_VIEW_CONTENT_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(m_frameId, VNHL_VIEW_STYLES, VN_UHERO_LIST_CHILD_VIEW, UiCtlViewProc, &content,
                                    L"ListHeroes"))
        FramePushClass(view, UiArtInsetProc, 0);
}

void VnUnlockHeroList::OnResized(uintptr_t) {
    const FrameSizeF size = VnClientSize(m_frameId);
    const unsigned detail = FrameGetChild(m_frameId, VN_UHERO_LIST_CHILD_DETAIL);
    // Asks for the detail's height at the full width with a height of 0, which its size query
    // treats as no limit.
    const FrameSizeF limits = {size.w, 0};
    const float wanted = detail ? FrameCalcDims(detail, &limits).h : 0;
    // At a height of 400, the wanted 150 fits in half (200): the detail sits at y = 250 and the
    // list gets the lower 250. At 280, half is 140, so the detail is hidden and the list gets all
    // 280.
    const bool room = wanted <= size.h / 2;
    FrameShow(detail, room);
    const float top = room ? wanted : 0;
    if (room) {
        const FramePointF at = {0, size.h - top};
        const FrameSizeF dims = {size.w, top};
        FrameSetPlacement(detail, &at, &dims);
    }
    const FramePointF at = {0, 0};
    const FrameSizeF dims = {size.w, size.h - top};
    FrameSetPlacement(FrameGetChild(m_frameId, VN_UHERO_LIST_CHILD_VIEW), &at, &dims);
}

// Reads the selection from the frame list and not from the notification, so it shows whatever is
// selected at the time of the call. Without a list, a selection or a row for it, the detail is
// cleared.
void VnUnlockHeroList::UpdateDetail() {
    const unsigned detail = FrameGetChild(m_frameId, VN_UHERO_LIST_CHILD_DETAIL);
    const unsigned list = List();
    unsigned hero = 0;
    // The order matters: the selection call fills hero, which the last test then uses to find the
    // row.
    if (!list || !CtlFrameListGetSelection(list, &hero) || !CtlFrameListGetItemFrameId(list, hero)) {
        FrameSendMessage(detail, VN_UHERO_DETAIL_MSG_CLEAR, 0, 0);
        return;
    }
    // Lives on the stack for both messages: the row fills it during the first send, and the detail
    // reads it during the second.
    VnHeroDefinition def = {};
    FrameSendMessage(CtlFrameListGetItemFrameId(list, hero), VN_UHERO_ENTRY_MSG_DEFINITION, 0,
                     reinterpret_cast<uintptr_t>(&def));
    FrameSendMessage(detail, VN_UHERO_DETAIL_MSG_SHOW, reinterpret_cast<uintptr_t>(&def), 0);
}

void VnUnlockHeroList::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n || n->childId != VN_UHERO_LIST_CHILD_VIEW)
        return;
    switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_ITEM: {
        // The frame list wraps the row's own notification: param1 points to the inner record,
        // whose id 8 is the row's double click. Other row notifications are not passed on from
        // here.
        const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (inner && inner->notifyId == 8)
            FrameNotify(m_frameId, VN_UHERO_LIST_NOTIFY_DOUBLE, 0, 0);
        break;
    }
    case CTL_FRAMELIST_NOTIFY_DESELECTED:
        // Hero 0 tells the page that nothing is selected, which hides its selection text and
        // disables Unlock.
        FrameNotify(m_frameId, VN_UHERO_LIST_NOTIFY_SELECTION, 0, 0);
        UpdateDetail();
        break;
    case CTL_FRAMELIST_NOTIFY_SELECTED:
        // Rows are added under their hero index, so the item id in param1 is the hero and can go
        // to the page unchanged.
        FrameNotify(m_frameId, VN_UHERO_LIST_NOTIFY_SELECTION, n->param1, 0);
        UpdateDetail();
        break;
    default:
        break;
    }
}

bool VnUnlockHeroList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_UHERO_LIST_MSG_ADD: {
        const CharHeroUnlockEntry* offer = reinterpret_cast<const CharHeroUnlockEntry*>(param1);
        const unsigned list = List();
        // A hero that already has a row is left alone, so a repeated offer neither doubles rows
        // nor replaces the data they hold.
        if (offer && list && !CtlFrameListGetItemFrameId(list, offer->words[0])) {
            const CharHeroUnlockEntry* param = offer;
            // The row receives the record's address through its create parameter and copies the
            // fields in OnCreate, so it does not need the offer afterwards.
            CtlFrameListAddItem(list, 0, offer->words[0], VnUnlockHeroEntryProc, const_cast<CharHeroUnlockEntry*>(param));
        }
        return true;
    }
    case VN_UHERO_LIST_MSG_DEFINITION:
        if (unsigned entry = Entry((uint32_t)param1))
            FrameSendMessage(entry, VN_UHERO_ENTRY_MSG_DEFINITION, 0, param2);
        return true;
    // Only the row is updated. The detail shows neither price nor unlocked state, so it needs no
    // refresh.
    case VN_UHERO_LIST_MSG_UNLOCKED:
        if (unsigned entry = Entry((uint32_t)param1))
            FrameSendMessage(entry, VN_UHERO_ENTRY_MSG_UNLOCKED, 0, 0);
        return true;
    default:
        return false;
    }
}

}  // namespace

int VnUnlockHeroListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockHeroList>(hdr, param1, param2);
}

// Defined outside the unnamed namespace because the list's OnCreate above already names it to
// create the detail, through a declaration that has to come from a header.
int VnUnlockHeroDetailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockHeroDetail>(hdr, param1, param2);
}
