// Character select screen.
#include "qv/ui/char/uicharselect.h"

#include <string.h>
#include <wchar.h>

#include <algorithm>

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "qv/pref/prapi.h"
#include "qv/ui/char/uicharinfo.h"
#include "qv/ui/char/uichardelete.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/char/uicharname.h"
#include "qv/ui/char/uicharoffer.h"
#include "qv/ui/char/uicharrename.h"
#include "qv/ui/char/uicharselector.h"
#include "qv/ui/char/uicharsummary.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// SELECT_RESULT_CANCELLED is the answer code that ends a request without an error message.
// SELECT_NO_INDEX is put into a variable before the selector is asked for its index, so a value
// that is still SELECT_NO_INDEX afterwards means the selector gave none.
enum : unsigned {
    SELECT_STR_TITLE = 452,
    SELECT_STR_LOGOUT = 450,
    SELECT_STR_PLAY = 451,
    SELECT_STR_CREATE = 447,
    SELECT_STR_DELETE = 448,
    SELECT_STR_EDIT_ACCOUNT = 449,
    SELECT_STR_RENAME = 87533,
    SELECT_STR_SORT_LABEL = 36213,
    SELECT_TITLE_STYLES = 0x24000,
    SELECT_SLOT_COUNT_STYLES = 0x4000,
    SELECT_SORT_STYLES = 0x300,
    SELECT_SORT_LABEL_STYLES = 0x8300,
    SELECT_SORT_LABEL_TEXT_STYLE = 8,
    SELECT_DIALOG_STYLES = 48,
    SELECT_RESULT_CANCELLED = 1,
    SELECT_CANCEL_DELETE = 12,
    SELECT_CANCEL_PLAY = 17,
    SELECT_EVENT_FEATURES_20 = 20,
    SELECT_EVENT_FEATURES_26 = 26,
    SELECT_ERROR_KIND = 26,
    SELECT_NO_INDEX = 0xFFFFFFFFu,
    SELECT_NOTE_FADE_IN = 2,
};

const float SELECT_FADE_SECONDS = 0.25f;
const float SELECT_NOTE_FADE_SECONDS = 0.5f;

struct SelectButton {
    unsigned child;
    const wchar_t* name;
    unsigned styles;
    unsigned text;
};
// Play and create each have two buttons with the same caption, one for a selected character and
// one for no selection. UpdateButtons shows one of each pair at a time, so a new button also needs
// a row there if its state depends on the selection.
const SelectButton SELECT_BUTTONS[] = {
    {UI_CHAR_SELECT_CHILD_LOGOUT, L"Logout", 0x222000, SELECT_STR_LOGOUT},
    {UI_CHAR_SELECT_CHILD_PLAY, L"Play", 0x620000, SELECT_STR_PLAY},
    {UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, L"PlayNoChar", 0x220000, SELECT_STR_PLAY},
    {UI_CHAR_SELECT_CHILD_CREATE, L"CharCreate", 0x220000, SELECT_STR_CREATE},
    {UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, L"CharCreateNoChar", 0x620000, SELECT_STR_CREATE},
    {UI_CHAR_SELECT_CHILD_DELETE, L"CharDelete", 0x220002, SELECT_STR_DELETE},
    {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, L"EditAcct", 0x220000, SELECT_STR_EDIT_ACCOUNT},
    {UI_CHAR_SELECT_CHILD_RENAME, L"CharRename", 0x220002, SELECT_STR_RENAME},
};

// The friend-list status items in order: text, data value.
const uint32_t SELECT_STATUS_ITEMS[4][2] = {{0x11923, 1}, {0x11920, 3}, {0x11921, 2}, {0x11922, 0}};
// The position in this array is also the item's data value, the number kept in
// PREF_ENUM_CHAR_SORT_ORDER and the method handed to Rebuild. Reordering the texts would change
// what a stored preference means.
const unsigned SELECT_SORT_TEXTS[3] = {33901, 33903, 34767};

// An empty name is what marks an entry as a free slot; the sort rules, SaveSlotOrder and Rebuild
// all rely on this test.
bool SelectHasName(const UiCharSelectEntry& e) {
    return e.info.name[0] != 0;
}

// Reports whether the summary bytes decode completely. The length in the record is capped at the
// size of the buffer before decoding, and *pvp is set to false whenever the summary is not usable,
// so the caller can compare it without checking first.
bool SelectUsable(const UiCharSelectEntry& e, bool* pvp) {
    UiCharSummary summary;
    UiCharSummaryInit(&summary);
    bool incomplete = false;
    const unsigned bytes = e.info.summaryBytes < GC_CHAR_SUMMARY_BYTES ? e.info.summaryBytes : GC_CHAR_SUMMARY_BYTES;
    const bool usable = UiCharSummaryDecode(&summary, bytes, e.info.summary, &incomplete) && !incomplete;
    *pvp = usable && summary.isPvp;
    return usable;
}

// The drawing class pushed on the info panel: its picture under the text.
int SelectInfoArtProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT && param1) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        // Content arrives per layer and the picture belongs to layer 1 alone; without the test it
        // would be added again for the other layers.
        if (record->layerMask & (1u << 1)) {
            FrameRectF rect = record->clientRect;
            rect.y0 -= 36;
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(UI_CHAR_SELECT_INFO_ART, path);
            FrameSetContentArt(hdr->frameId, &rect, path, Coord2u{128, 128}, FramePointF{0, 0},
                               FramePointF{128, 128}, 7, 18, 1, nullptr);
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

// The sort box: the drop list over its label; the list's notifications
// from 6 up are the box's own.
int SelectSortBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned id = hdr->frameId;
        const unsigned list =
            FrameCreate(id, SELECT_SORT_STYLES, UI_CHAR_SELECT_SORT_CHILD_LIST, UiCtlDropListProc, nullptr, nullptr);
        for (unsigned i = 0; list && i < 3; ++i)
            CtlDropListAddItem(list, TextEncodeId(SELECT_SORT_TEXTS[i]), i);
        // The preference may hold a number outside the list, so anything but 0 to 2 selects item
        // 0; -1 and 3 both end up there.
        int order = PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER);
        if (list)
            CtlDropListSetSelection(list, order >= 0 && order < 3 ? (unsigned)order : 0);
        if (unsigned label = FrameCreate(id, SELECT_SORT_LABEL_STYLES, UI_CHAR_SELECT_SORT_CHILD_LABEL, CtlTextProc,
                                         nullptr, nullptr)) {
            CtlTextSetCodedText(label, TextEncodeId(SELECT_STR_SORT_LABEL));
            FrameSetTextStyle(label, SELECT_SORT_LABEL_TEXT_STYLE);
        }
        break;
    }
    // Passes the list's notifications on under the box's own frame, so the screen sees them as
    // coming from UI_CHAR_SELECT_CHILD_SORT. Choosing an item thus arrives in OnChildNotify as
    // notification 6. Ids up to 5 go to the default handling instead.
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->childId == UI_CHAR_SELECT_SORT_CHILD_LIST && n->notifyId > 5) {
            FrameNotify(hdr->frameId, n->notifyId, n->param1, n->param2);
            return 0;
        }
        break;
    }
    // Stacks both children against the far end of the client height, with half a font height
    // between them. With a client height of 100, a label of 20, a list of 30 and a font height of
    // 16, the label starts at 80 and the list at 100 - 20 - 8 - 30 = 42. A child that failed to be
    // created counts as height 0.
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        if (!r || r->clientWidth <= 0 || r->clientHeight <= 0)
            break;
        const unsigned label = FrameGetChild(hdr->frameId, UI_CHAR_SELECT_SORT_CHILD_LABEL);
        const unsigned list = FrameGetChild(hdr->frameId, UI_CHAR_SELECT_SORT_CHILD_LIST);
        FrameSizeF limits = {r->clientWidth, 0};
        const float lh = label ? FrameCalcDims(label, &limits).h : 0;
        const float dh = list ? FrameCalcDims(list, &limits).h : 0;
        const float gap = FrameGetFontHeight(hdr->frameId) / 2;
        FramePointF at = {0, r->clientHeight - lh};
        FrameSizeF size = {r->clientWidth, lh};
        if (label)
            FrameSetPlacement(label, &at, &size);
        at = {0, r->clientHeight - lh - gap - dh};
        size = {r->clientWidth, dh};
        if (list)
            FrameSetPlacement(list, &at, &size);
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The screen's state machine. Rebuild turns the account's records into an ordered slot list and
// feeds it to both the parent and the selector child; SelectName moves the selection and brings
// info panel, buttons and selector into line. Play and delete disable the screen, put up a wait
// frame and send a request, and OnPostedEvent undoes both when the answer comes. Notifying the
// parent can destroy this frame, so methods copy m_frameId to a local and test it with
// FrameIsValid before going on.
class CUiCharSelect : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnEnableChanged(uintptr_t) override { UpdateButtons(); }
    void OnShowChanged(uintptr_t shown) override;
    void OnBuildContent(uintptr_t record) override;
    void OnChildNotify(uintptr_t record) override;
    void OnPostedEvent(uintptr_t record) override;
    // Returns true when the message is fully handled and false when it should still go through the
    // usual handling.
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned id) const { return FrameGetChild(m_frameId, id); }
    void BuildList(TArray<UiCharSelectEntry>* list);
    void SortList(TArray<UiCharSelectEntry>* list, unsigned method);
    void SaveSlotOrder(const TArray<UiCharSelectEntry>& list);
    void Rebuild(unsigned method);
    void SelectName(const wchar_t* name, bool notify);
    void ShowInfo(const wchar_t* name);
    void FadeInfoOut();
    void UpdateButtons();
    void SetSlotCountText();
    void Play();
    void RaisePlay();
    void OpenDialog(unsigned child, FRAMEPROC proc);
    void FeaturesChanged();
    void RemoveCharacter(const wchar_t* name);
    bool ReadSummary(const wchar_t* name, GcCharSummary* out) const;

    uint32_t m_charCount = 0;
    // Rounds left for the two notes: NOTE_A sets it with notification 7, and NOTE_B counts it down
    // with notification 8. NOTE_A fades out for good when it reaches 0.
    int32_t m_fadeCount = -1;
    // Name of the selected character; an empty string means that none is selected, and
    // UpdateButtons derives button states from that.
    wchar_t m_selectedChar[UI_CHAR_SELECT_SELECTED_CHARS] = {};
    // Slot index last taken from the selector, with 0 standing in when it had none. It answers
    // UI_CHAR_SELECT_MSG_GET_INDEX and is the fallback index for creating a character.
    uint32_t m_selectedIndex = 0;
    // Slots handed out so far. FeaturesChanged compares it with the account's current number to
    // find how many to add, so it must match what the selector holds.
    uint32_t m_slotCount = 0;
    // Method of the last Rebuild, used again when a character is created or deleted.
    uint32_t m_sortMethod = 0;
};

// Two slots plus those from the account feature, capped at UI_CHAR_SELECT_SLOTS_MAX. The
// comparison is made before adding, because a huge feature value would wrap: 0xFFFFFFFF + 2 is 1,
// while this returns the maximum. A feature value of 3 gives 5 slots.
unsigned SelectSlotCount() {
    const unsigned extra = GcGetAccountFeature(UI_CHAR_SELECT_FEATURE_SLOTS);
    return extra > UI_CHAR_SELECT_SLOTS_MAX - 2 ? (unsigned)UI_CHAR_SELECT_SLOTS_MAX : extra + 2;
}

bool SelectRenamesLeft() {
    return GcGetAccountFeature(UI_CHAR_SELECT_FEATURE_RENAMES) != GcGetRenamesUsed();
}

void SelectPlayClick() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(UI_CHAR_SELECT_SOUND_CLICK, path);
    UiPlaySound(path, false);
}

// Creates the children first and fills them afterwards. Selector and slot count text must exist
// before Rebuild, which sends each slot to the one and has BuildList write the other; the buttons
// must exist too, as SelectName updates them.
void CUiCharSelect::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    if (unsigned title = FrameCreate(id, SELECT_TITLE_STYLES, UI_CHAR_SELECT_CHILD_TITLE, UiCtlTitleProc, nullptr,
                                     L"Title"))
        CtlTextSetCodedText(title, TextEncodeId(SELECT_STR_TITLE));
    for (const SelectButton& b : SELECT_BUTTONS) {
        const unsigned button = FrameCreate(id, b.styles, b.child, UiCtlBtnProc, nullptr, b.name);
        if (button)
            CtlBtnSetCodedText(button, TextEncodeId(b.text));
    }
    if (!SelectRenamesLeft()) {
        const unsigned rename = Child(UI_CHAR_SELECT_CHILD_RENAME);
        FrameEnable(rename, false);
        FrameSetOpacity(rename, 0);
    }
    if (unsigned status = FrameCreate(id, 0, UI_CHAR_SELECT_CHILD_STATUS, UiCtlDropListProc, nullptr,
                                      L"StatusOverride")) {
        for (const auto& item : SELECT_STATUS_ITEMS)
            CtlDropListAddItem(status, TextEncodeId(item[0]), item[1]);
        CtlDropListSetSelection(status, 0);
    }
    const unsigned territory = GcGetHomeTerritory();
    // The answer comes back later as GC_CODE_ACCOUNT_25, and OnPostedEvent creates the purchase
    // panel then. Until that happens the screen has no such child.
    if (territory <= 3)
        GcAccountRequest25();
    if (unsigned selector = FrameCreate(id, 0, UI_CHAR_SELECT_CHILD_SELECTOR, UiCharSelectorProc, nullptr,
                                        L"Selector"))
        FrameSetLayer(selector, -1);
    if (unsigned sort = FrameCreate(id, SELECT_SORT_STYLES, UI_CHAR_SELECT_CHILD_SORT, SelectSortBoxProc, nullptr,
                                    L"Sort"))
        FrameSetLayer(sort, 2);
    if (unsigned count = FrameCreate(id, SELECT_SLOT_COUNT_STYLES, UI_CHAR_SELECT_CHILD_SLOT_COUNT, CtlTextProc,
                                     nullptr, L"SlotCount"))
        FrameSendMessage(count, CTLTEXT_MSG_SET_STYLE, 8, 0);
    m_selectedChar[0] = 0;
    const int order = PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER);
    // A stored order below 0 becomes 0. A value above the known methods may pass, since SortList
    // treats whatever is neither the name nor the PvP method as the custom order.
    Rebuild(order >= 0 ? (unsigned)order : 0);
    FrameFadeOpacity(id, 0, 1, SELECT_FADE_SECONDS, 4);
    // An account without characters goes straight to creation by way of the create button, so
    // OnChildNotify runs as for a real click. The parent may replace the screen in answer, which
    // is why the frame is tested through the local id before more work is done on it.
    if (!m_charCount)
        FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_CREATE), CTL_BTN_MSG_CLICK, 0, 0);
    if (!FrameIsValid(id))
        return;
    FrameApplyForm(id, L"UiCharSelect");
    FrameRegisterMessage(id, UI_MSG_CHAR_SELECT_CONTENT_CHANGED);
    FrameRegisterMessage(id, FRAME_MSG_CLIENT_EVENT);
}

void CUiCharSelect::OnShowChanged(uintptr_t shown) {
    FrameShow(Child(UI_CHAR_SELECT_CHILD_SELECTOR), shown ? 1 : 0);
}

void CUiCharSelect::OnBuildContent(uintptr_t param) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param);
    if (record && (record->layerMask & 1))
        UiArtDraw(m_frameId, record->width, 0);
}

// Fetches a record and confirms it by comparing its name with the one asked for, as the fetch's
// own result is not looked at. A null name gives false even though *out may have been filled, so
// the record should be used only after true.
bool CUiCharSelect::ReadSummary(const wchar_t* name, GcCharSummary* out) const {
    GcGetCharSummary(name, out);
    return name && !UiCharNameCompare(out->name, name);
}

// Appends to the list without clearing it, which RemoveCharacter needs for the entry it puts in
// beforehand. As side effects it resets m_charCount and m_slotCount and rewrites the slot count
// text. Records with a status other than 0 are left out of both list and count.
void CUiCharSelect::BuildList(TArray<UiCharSelectEntry>* list) {
    GcCharSummary info;
    unsigned characters = 0;
    for (unsigned i = 0; GcGetCharSummaryAt(i, &info); ++i) {
        if (info.status != 0)
            continue;
        // Index -1 means that no position is assigned yet; UiCharSelectApplySlotOrder looks for
        // exactly this value.
        UiCharSelectEntry entry = {-1, info};
        entry.info.name[GC_CHAR_NAME_CHARS - 1] = 0;    // a name fills at most 19 characters
        list->Add(entry);
        ++characters;
    }
    m_charCount = characters;
    m_slotCount = SelectSlotCount();
    SetSlotCountText();
    // Sorting by name gives the stored slot order its meaning: byte i of the preference belongs to
    // the i-th character by name. Any change to this comparison would hand stored positions to the
    // wrong characters.
    if (list->Count() >= 2)
        std::stable_sort(list->Ptr(), list->Ptr() + list->Count(),
                         [](const UiCharSelectEntry& a, const UiCharSelectEntry& b) {
                             return SelectHasName(a) && SelectHasName(b) ? StrCmp(a.info.name, b.info.name) < 0
                                                                         : SelectHasName(a) && !SelectHasName(b);
                         });
    // Pads with unnamed entries up to the slot count: 3 characters and 5 slots give 2 free
    // entries. An account with more characters than slots keeps them all and gets no padding.
    while (list->Count() < m_slotCount) {
        UiCharSelectEntry empty = {};
        empty.index = -1;
        list->Add(empty);
    }
}

void CUiCharSelect::SetSlotCountText() {
    if (unsigned count = Child(UI_CHAR_SELECT_CHILD_SLOT_COUNT))
        CtlTextSetCodedText(count, TextEncodeIdArgs(UI_CHAR_SELECT_TEXT_SLOT_COUNT, TEXT_PARAM_NUM1, m_slotCount,
                                                    TEXT_PARAM_NUM1 + 1, m_charCount, 0));
}

// Stores the position of each character, with the list in name order as BuildList leaves it.
// Positions are written plus one because a zero byte ends the stored text. Characters at positions
// 2, 0 and 1 become the bytes 3, 1, 2.
void CUiCharSelect::SaveSlotOrder(const TArray<UiCharSelectEntry>& list) {
    uint8_t bytes[UI_CHAR_SELECT_SLOTS_MAX];
    unsigned count = 0;
    for (const UiCharSelectEntry& e : list) {
        if (!SelectHasName(e))
            break;
        // Stopping early still leaves a valid, shorter order: characters beyond its end get the
        // free positions when it is applied the next time.
        if (e.index < 0 || e.index >= (int32_t)UI_CHAR_SELECT_SLOTS_MAX || count == UI_CHAR_SELECT_SLOTS_MAX) {
            LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: slot order ends at position %d", (int)e.index);
            break;
        }
        bytes[count++] = (uint8_t)(e.index + 1);
    }
    wchar_t text[PREF_STRING_CHARS];
    UiCharSelectSlotOrderWrite(bytes, count, text, PREF_STRING_CHARS);
    PrefSetString(PREF_STRING_SLOT_ORDER, text);
}

// Orders the list for display. The name and PvP methods neither read nor change the stored slot
// order, so the player's own arrangement survives switching between methods.
void CUiCharSelect::SortList(TArray<UiCharSelectEntry>* list, unsigned method) {
    if (method == UI_CHAR_SELECT_SORT_NAME || method == UI_CHAR_SELECT_SORT_PVP) {
        UiCharSelectSortList(list, method);
        return;
    }
    TArray<uint8_t> bytes;
    UiCharSelectSlotOrderRead(PrefGetString(PREF_STRING_SLOT_ORDER), &bytes);
    // Repair and save have to come before the final sort. Applying the order sets the index of
    // each entry but leaves the list in name order, which SaveSlotOrder depends on; after sorting
    // by position the bytes would be written for the wrong characters.
    if (UiCharSelectApplySlotOrder(list, bytes.Ptr(), bytes.Count())) {
        LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: slot order repaired");
        SaveSlotOrder(*list);
    }
    UiCharSelectSortList(list, UI_CHAR_SELECT_SORT_CUSTOM);
}

// Throws away the slots of parent and selector and hands them out again in list order, then
// restores the selection. Both receive the same sequence, one message per slot, so their indexes
// agree. The previously selected name is kept if there is one; otherwise the account's current
// character is taken.
void CUiCharSelect::Rebuild(unsigned method) {
    const unsigned id = m_frameId;
    m_sortMethod = method;
    TArray<UiCharSelectEntry> list{UI_CHAR_SELECT_LIST_RESERVE};
    BuildList(&list);
    SortList(&list, method);
    FrameNotify(id, UI_CHAR_SELECT_NOTIFY_CLEAR_SLOTS, 0, 0);
    const unsigned selector = Child(UI_CHAR_SELECT_CHILD_SELECTOR);
    FrameSendMessage(selector, UI_CHAR_SELECTOR_MSG_CLEAR, 0, 0);
    for (const UiCharSelectEntry& e : list) {
        if (!FrameIsValid(id))
            return;
        if (SelectHasName(e)) {
            UiCharModel* model = UiCharModelCreate();
            if (!model)
                continue;
            // Holds a reference of its own across both calls, so a receiver that takes and drops
            // one in between does not end the model's life. After the Release, the model lives on
            // only through references the receivers kept.
            model->AddRef();
            // The slot lives on the stack and points into the local list, so a receiver that needs
            // the summary after Rebuild returns has to copy it.
            UiCharSelectorSlot slot = {&e.info, model};
            FrameNotify(id, UI_CHAR_SELECT_NOTIFY_SLOT, (uintptr_t)&slot, 0);
            FrameSendMessage(selector, UI_CHAR_SELECTOR_MSG_ADD, (uintptr_t)&slot, 0);
            model->Release();
        } else {
            // A slot with neither summary nor model stands for a free one.
            UiCharSelectorSlot slot = {nullptr, nullptr};
            FrameNotify(id, UI_CHAR_SELECT_NOTIFY_SLOT, (uintptr_t)&slot, 0);
            FrameSendMessage(selector, UI_CHAR_SELECTOR_MSG_ADD, (uintptr_t)&slot, 0);
        }
    }
    if (!FrameIsValid(id))
        return;
    if (m_selectedChar[0]) {
        wchar_t name[UI_CHAR_SELECT_SELECTED_CHARS];
        // SelectName writes into m_selectedChar, so it is given a copy rather than its own
        // destination as the source.
        wcscpy(name, m_selectedChar);
        SelectName(name, true);
    } else {
        GcCharSummary current;
        GcGetCharSummary(nullptr, &current);
        current.name[GC_CHAR_NAME_CHARS - 1] = 0;
        SelectName(current.status == 0 ? current.name : nullptr, true);
    }
    uint32_t index = SELECT_NO_INDEX;
    FrameSendMessage(selector, UI_CHAR_SELECTOR_MSG_GET_INDEX, 0, (uintptr_t)&index);
    m_selectedIndex = index == SELECT_NO_INDEX ? 0 : index;
}

// Single place where a selection takes effect; null and an empty name both clear it. The notify
// flag is false when the request came in through OnClassMessage, so the sender is not told of its
// own change. The selector gets the message in either case. UpdateButtons must follow the copy,
// since it reads m_selectedChar.
void CUiCharSelect::SelectName(const wchar_t* name, bool notify) {
    const bool any = name && name[0];
    UiCharNameCopy(m_selectedChar, UI_CHAR_SELECT_SELECTED_CHARS, any ? name : nullptr, UI_CHAR_SELECT_SELECTED_CHARS);
    if (any)
        ShowInfo(m_selectedChar);
    else
        FadeInfoOut();
    UpdateButtons();
    if (notify)
        FrameNotify(m_frameId, UI_CHAR_SELECT_NOTIFY_SELECTED, any ? (uintptr_t)m_selectedChar : 0, 0);
    FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_CHAR_SELECTOR_MSG_SELECT,
                     any ? (uintptr_t)m_selectedChar : 0, 0);
}

// Creates the info panel at the first selection, passing the name as create parameter, and later
// just sends it a new name. The drawing class is pushed at creation alone, so reuse does not stack
// it again.
void CUiCharSelect::ShowInfo(const wchar_t* name) {
    if (unsigned info = Child(UI_CHAR_SELECT_CHILD_INFO)) {
        FrameSendMessage(info, UI_CHAR_INFO_MSG_DESCRIBE, (uintptr_t)name, 0);
        FrameFadeOpacity(info, 0, 1, SELECT_FADE_SECONDS, 0);
        return;
    }
    const unsigned info = FrameCreate(m_frameId, 0, UI_CHAR_SELECT_CHILD_INFO, UiCharInfoProc,
                                      const_cast<wchar_t*>(name), L"Info");
    if (!info)
        return;
    FramePushClass(info, SelectInfoArtProc, 0);
    FrameSetLayer(info, 1);
    FrameFadeOpacity(info, 0, 1, SELECT_FADE_SECONDS, 4);
}

// Fades the panel but keeps the frame, which ShowInfo reuses for the next character.
void CUiCharSelect::FadeInfoOut() {
    if (unsigned info = Child(UI_CHAR_SELECT_CHILD_INFO))
        FrameFadeOpacity(info, 1, 0, SELECT_FADE_SECONDS, 0);
}

// Works out the buttons' state from scratch each time: screen enabled, a character selected,
// characters present, slots free. It must run after a change to any of these; enabling or
// disabling the screen gets here through OnEnableChanged. With 2 characters in 2 slots, for
// example, both create buttons are disabled while play still works.
void CUiCharSelect::UpdateButtons() {
    const bool e = FrameIsEnabled(m_frameId);
    const bool s = m_selectedChar[0] != 0;
    const bool c = m_charCount > 0;
    const bool room = m_charCount < m_slotCount;
    struct {
        unsigned child;
        int shown;      // -1 always
        bool enabled;
    } states[] = {
        {UI_CHAR_SELECT_CHILD_PLAY, s, e && s},
        {UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, !s, e && s},
        {UI_CHAR_SELECT_CHILD_CREATE, s, e && room},
        {UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, !s, e && room},
        {UI_CHAR_SELECT_CHILD_DELETE, -1, e && c && s},
        {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, -1, e},
        // A paid rename needs a rename left: the button is hidden (opacity
        // 0) without one and must not take clicks either.
        {UI_CHAR_SELECT_CHILD_RENAME, -1, e && c && s && SelectRenamesLeft()},
        {UI_CHAR_SELECT_CHILD_LOGOUT, -1, e},
        {UI_CHAR_SELECT_CHILD_STATUS, -1, e && s},
    };
    for (const auto& st : states) {
        const unsigned child = Child(st.child);
        if (!child)
            continue;
        if (st.shown >= 0)
            FrameShow(child, st.shown);
        FrameEnable(child, st.enabled);
    }
}

// At most one dialog exists per child id; asking again while it is open does nothing. The selected
// name is the create parameter, so m_selectedChar must be set before the call.
void CUiCharSelect::OpenDialog(unsigned child, FRAMEPROC proc) {
    if (Child(child))
        return;
    const unsigned dialog = FrameCreate(m_frameId, SELECT_DIALOG_STYLES, child, proc, m_selectedChar, nullptr);
    if (dialog)
        FramePushClass(dialog, UiCtlDlgProc, 0);
}

// Decides how far the selected character is from being played. A rename demanded by the record
// opens the rename dialog, and any other non-zero value shows an error. Otherwise the character
// has to be the account's current one; if it is not, a request goes out and RaisePlay runs when
// its answer arrives.
void CUiCharSelect::Play() {
    GcCharSummary record;
    if (!ReadSummary(m_selectedChar, &record)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: no record of the selected character");
        return;
    }
    if (record.value == UI_CHAR_SELECT_PLAY_STATUS_RENAME) {
        OpenDialog(UI_CHAR_SELECT_CHILD_RENAME_DIALOG, UiCharRenameProc);
        return;
    }
    if (record.value) {
        UiErrorCreateFrame(m_frameId, SELECT_ERROR_KIND, record.value);
        return;
    }
    GcCharSummary current;
    GcGetCharSummary(nullptr, &current);
    // The current character is already the chosen one, so no request is needed and the parent is
    // told at once.
    if (current.name[0] && !UiCharNameCompare(current.name, m_selectedChar)) {
        RaisePlay();
        return;
    }
    // Disabling the screen keeps a second play or delete from starting during the request. The
    // GC_CODE_CHAR_SELECT branch of OnPostedEvent enables it again and removes the wait frame.
    FrameEnable(m_frameId, false);
    if (!Child(UI_CHAR_SELECT_CHILD_PLAY_WAIT))
        FrameCreate(m_frameId, 0, UI_CHAR_SELECT_CHILD_PLAY_WAIT, UiNetCancelProc, nullptr, nullptr);
    FrameBroadcastMessage(UI_MSG_CHAR_SELECT_PLAYING, 0, 0);
    GcCharacterRequest11(m_selectedChar);
}

// Reads the record anew instead of taking it from Play, because a server answer may lie between
// the two. The play record is a local, valid for the duration of the notification.
void CUiCharSelect::RaisePlay() {
    GcCharSummary record;
    if (!ReadSummary(m_selectedChar, &record)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: no record of the character to play");
        return;
    }
    UiCharSelectPlayRecord play = {};
    memcpy(play.characterId, record.id, sizeof(play.characterId));
    UiCharNameCopy(play.characterName, GC_CHAR_NAME_CHARS, record.name, GC_CHAR_NAME_CHARS);
    // The length is capped before the copy, as a larger value from the record would run past both
    // summary buffers.
    play.summaryBytes = record.summaryBytes < GC_CHAR_SUMMARY_BYTES ? record.summaryBytes : GC_CHAR_SUMMARY_BYTES;
    memcpy(play.summary, record.summary, play.summaryBytes);
    if (unsigned status = Child(UI_CHAR_SELECT_CHILD_STATUS)) {
        const uint32_t value = CtlDropListGetItemData(status, CtlDropListGetSelection(status));
        play.statusOverride = value < GC_FRIEND_STATUSES ? value : 0;
    }
    FrameNotify(m_frameId, UI_CHAR_SELECT_NOTIFY_PLAY, (uintptr_t)&play, 0);
}

// Adds the slots that an account change brought, without rebuilding the list or touching the
// selection. With 4 slots shown and 6 now owned, two free ones are appended. A lower number
// removes nothing here; the next Rebuild takes it into account.
void CUiCharSelect::FeaturesChanged() {
    const unsigned id = m_frameId;
    FrameApplyForm(id, L"UiCharSelect");
    const unsigned slots = SelectSlotCount();
    const unsigned selector = Child(UI_CHAR_SELECT_CHILD_SELECTOR);
    for (unsigned added = m_slotCount; added < slots; ++added) {
        UiCharSelectorSlot slot = {nullptr, nullptr};
        FrameNotify(id, UI_CHAR_SELECT_NOTIFY_SLOT, (uintptr_t)&slot, 0);
        if (!FrameIsValid(id))
            return;
        FrameSendMessage(selector, UI_CHAR_SELECTOR_MSG_ADD, (uintptr_t)&slot, 0);
    }
    // Has to be updated before the text and the buttons, since both use it: the text prints it and
    // UpdateButtons compares it with the character count to allow creation.
    if (slots > m_slotCount)
        m_slotCount = slots;
    const unsigned rename = Child(UI_CHAR_SELECT_CHILD_RENAME);
    const bool left = SelectRenamesLeft();
    FrameSetOpacity(rename, left ? 1.0f : 0.0f);
    SetSlotCountText();
    UpdateButtons();
}

// Takes a deleted character off the screen and out of the stored slot order. The order's bytes are
// matched to characters by name rank, so simply dropping the name would shift every later byte to
// the wrong character. The method therefore rebuilds the list as it was, assigns the positions,
// removes the entry and saves.
void CUiCharSelect::RemoveCharacter(const wchar_t* given) {
    const unsigned id = m_frameId;
    wchar_t name[GC_CHAR_NAME_CHARS];
    UiCharNameCopy(name, GC_CHAR_NAME_CHARS, given, GC_CHAR_NAME_CHARS);
    FrameNotify(id, UI_CHAR_SELECT_NOTIFY_DELETED, (uintptr_t)name, 0);
    if (!FrameIsValid(id))
        return;
    FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_CHAR_SELECTOR_MSG_REMOVE, (uintptr_t)name, 0);
    if (!FrameIsValid(id))
        return;
    m_selectedChar[0] = 0;
    UpdateButtons();
    FadeInfoOut();
    // The slot order without the deleted character: the list as it was,
    // the stored positions applied, the deleted entry taken out, saved.
    TArray<UiCharSelectEntry> list{UI_CHAR_SELECT_LIST_RESERVE};
    // Stands in for the deleted character while positions are assigned. Take A, B, C with bytes 2,
    // 3, 1 and delete B: with this entry present A keeps 2 and C keeps 1, so 2, 1 is saved.
    // Without it C would take over B's byte 3.
    UiCharSelectEntry deleted = {};
    deleted.index = -1;
    wcscpy(deleted.info.name, name);
    list.Add(deleted);
    // BuildList overwrites m_charCount with its own count. The earlier value is put back so that
    // the decrement below starts from the number before the deletion.
    const uint32_t charCount = m_charCount;
    BuildList(&list);
    m_charCount = charCount;
    std::stable_sort(list.Ptr(), list.Ptr() + list.Count(),
                     [](const UiCharSelectEntry& a, const UiCharSelectEntry& b) {
                         return SelectHasName(a) && SelectHasName(b) ? StrCmp(a.info.name, b.info.name) < 0
                                                                     : SelectHasName(a) && !SelectHasName(b);
                     });
    TArray<uint8_t> bytes;
    UiCharSelectSlotOrderRead(PrefGetString(PREF_STRING_SLOT_ORDER), &bytes);
    UiCharSelectApplySlotOrder(&list, bytes.Ptr(), bytes.Count());
    // Closes the gap by moving later entries down one, which keeps the name order that
    // SaveSlotOrder needs. Positions of the others stay unchanged.
    for (unsigned i = 0; i < list.Count(); ++i) {
        if (!wcscmp(list[i].info.name, name)) {
            for (unsigned j = i + 1; j < list.Count(); ++j)
                list[j - 1] = list[j];
            list.Truncate(list.Count() - 1);
            break;
        }
    }
    SaveSlotOrder(list);
    if (m_charCount)
        --m_charCount;
    // With the last character gone the selection is cleared everywhere and the parent is sent to
    // creation at slot 0. It may destroy this screen in doing so, hence the test before Rebuild.
    if (!m_charCount) {
        m_selectedChar[0] = 0;
        FadeInfoOut();
        UpdateButtons();
        FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_CHAR_SELECTOR_MSG_SELECT, 0, 0);
        FrameNotify(id, UI_CHAR_SELECT_NOTIFY_CREATE, 0, 0);
        if (!FrameIsValid(id))
            return;
    }
    Rebuild(m_sortMethod);
}

void CUiCharSelect::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    const unsigned id = m_frameId;
    // The test looks at the notification id alone, so it covers choosing a sort order and a
    // completed rename (also 6) as well as button clicks.
    if (n->notifyId == 6 && n->childId != UI_CHAR_SELECT_CHILD_TITLE)
        SelectPlayClick();
    switch (n->childId) {
    // The two notes trade places: notification 6 from NOTE_A fades it out and NOTE_B in, and
    // NOTE_B's notification 8 reverses that while rounds are left. Starting from a count of 2, the
    // first 8 with a non-zero param1 leaves 1 and NOTE_A returns; the second leaves 0 and both
    // fade out.
    case UI_CHAR_SELECT_CHILD_NOTE_A:
        if (n->notifyId == 6) {
            FrameFadeOpacity(Child(UI_CHAR_SELECT_CHILD_NOTE_B), 0, 1, SELECT_NOTE_FADE_SECONDS, SELECT_NOTE_FADE_IN);
            FrameFadeOpacity(Child(UI_CHAR_SELECT_CHILD_NOTE_A), 1, 0, SELECT_NOTE_FADE_SECONDS, 0);
        } else if (n->notifyId == 7) {
            m_fadeCount = (int32_t)n->param1;
            if (m_fadeCount > 0)
                FrameFadeOpacity(Child(UI_CHAR_SELECT_CHILD_NOTE_A), 0, 1, SELECT_NOTE_FADE_SECONDS, 0);
        }
        break;
    case UI_CHAR_SELECT_CHILD_NOTE_B:
        if (n->notifyId == 8) {
            if (n->param1)
                --m_fadeCount;
            if (m_fadeCount != 0)
                FrameFadeOpacity(Child(UI_CHAR_SELECT_CHILD_NOTE_A), 0, 1, SELECT_NOTE_FADE_SECONDS, 0);
            else
                FrameFadeOpacity(Child(UI_CHAR_SELECT_CHILD_NOTE_A), 1, 0, SELECT_NOTE_FADE_SECONDS, 0);
            FrameFadeOpacity(Child(UI_CHAR_SELECT_CHILD_NOTE_B), 1, 0, SELECT_NOTE_FADE_SECONDS, 0);
        }
        break;
    case UI_CHAR_SELECT_CHILD_LOGOUT:
        if (n->notifyId == 6)
            FrameNotify(id, UI_CHAR_SELECT_NOTIFY_LOGOUT, 0, 0);
        break;
    case UI_CHAR_SELECT_CHILD_PLAY:
    case UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR:
        if (n->notifyId == 6)
            Play();
        break;
    case UI_CHAR_SELECT_CHILD_PURCHASE:
        if (n->notifyId == 6)
            UiOpenUrl(UI_CHAR_SELECT_URL_PURCHASE);
        break;
    case UI_CHAR_SELECT_CHILD_CREATE:
    case UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR:
        // The new character's slot is the selector's index, or the last known one if it has none.
        // The selection is cleared after the parent was told, so the Rebuild after a creation
        // picks the account's current character and not the old selection.
        if (n->notifyId == 6) {
            uint32_t index = SELECT_NO_INDEX;
            FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_CHAR_SELECTOR_MSG_GET_INDEX, 0,
                             (uintptr_t)&index);
            if (index == SELECT_NO_INDEX)
                index = m_selectedIndex;
            FrameNotify(id, UI_CHAR_SELECT_NOTIFY_CREATE, index, 0);
            if (FrameIsValid(id))
                m_selectedChar[0] = 0;
        }
        break;
    case UI_CHAR_SELECT_CHILD_DELETE:
        if (n->notifyId == 6)
            OpenDialog(UI_CHAR_SELECT_CHILD_DELETE_DIALOG, UiCharDeleteProc);
        break;
    case UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT:
        if (n->notifyId == 6)
            FrameNotify(id, UI_CHAR_SELECT_NOTIFY_EDIT_ACCOUNT, 0, 0);
        break;
    case UI_CHAR_SELECT_CHILD_DELETE_DIALOG:
        // The dialogs report 2 and 3 around their lifetime, and the screen is disabled in between.
        // A wait frame means that a request is running, in which case enabling is left to its
        // answer.
        if (n->notifyId == 2) {
            FrameEnable(id, false);
        } else if (n->notifyId == 3) {
            // The dialog goes after handing over the name: the screen stays
            // disabled while the delete request it started runs.
            if (!Child(UI_CHAR_SELECT_CHILD_DELETE_WAIT) && !Child(UI_CHAR_SELECT_CHILD_PLAY_WAIT))
                FrameEnable(id, true);
        } else if (n->notifyId == UI_CHAR_DELETE_NOTIFY_DELETE && n->param1) {
            wchar_t name[GC_CHAR_NAME_CHARS];
            UiCharNameCopy(name, GC_CHAR_NAME_CHARS, (const wchar_t*)n->param1, GC_CHAR_NAME_CHARS);
            FrameEnable(id, false);
            if (!Child(UI_CHAR_SELECT_CHILD_DELETE_WAIT))
                FrameCreate(id, 0, UI_CHAR_SELECT_CHILD_DELETE_WAIT, UiNetCancelProc, nullptr, nullptr);
            GcCharacterRequest0C(name);
        }
        break;
    case UI_CHAR_SELECT_CHILD_RENAME:
        if (n->notifyId == 6)
            OpenDialog(UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG, UiCharPaidRenameProc);
        break;
    case UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG:
    case UI_CHAR_SELECT_CHILD_RENAME_DIALOG:
        if (n->notifyId == 2) {
            FrameEnable(id, false);
        } else if (n->notifyId == 3) {
            if (!Child(UI_CHAR_SELECT_CHILD_DELETE_WAIT) && !Child(UI_CHAR_SELECT_CHILD_PLAY_WAIT))
                FrameEnable(id, true);
        } else if (n->notifyId == UI_CHAR_RENAME_NOTIFY_RENAMED && n->param1) {
            // Copied because the record belongs to the dialog, while it is used below across calls
            // to the parent and the selector.
            UiCharRenameRecord record = *reinterpret_cast<const UiCharRenameRecord*>(n->param1);
            FadeInfoOut();
            ShowInfo(record.newName);
            // Written directly instead of through SelectName, which would ask the selector to
            // select a name it does not know yet; it learns the new one from the rename message at
            // the end.
            UiCharNameCopy(m_selectedChar, UI_CHAR_SELECT_SELECTED_CHARS, record.newName, UI_CHAR_NAME_CHARS);
            FrameNotify(id, UI_CHAR_SELECT_NOTIFY_RENAMED, (uintptr_t)&record, 0);
            if (FrameIsValid(id))
                FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_CHAR_SELECTOR_MSG_RENAME,
                                 (uintptr_t)&record, 0);
        }
        break;
    case UI_CHAR_SELECT_CHILD_SELECTOR:
        if (n->notifyId == UI_CHAR_SELECTOR_NOTIFY_CHOSEN && n->param1) {
            // Choice and name are copied first, since SelectName sends messages back to the
            // selector that raised this notification.
            const UiCharSelectorChoice choice = *reinterpret_cast<const UiCharSelectorChoice*>(n->param1);
            wchar_t name[GC_CHAR_NAME_CHARS] = {};
            UiCharNameCopy(name, GC_CHAR_NAME_CHARS, choice.name, GC_CHAR_NAME_CHARS);
            SelectName(choice.name ? name : nullptr, true);
            if (!FrameIsValid(id))
                return;
            m_selectedIndex = choice.index == SELECT_NO_INDEX ? 0 : choice.index;
            // A double click presses the matching button instead of calling Play directly, so it
            // goes through the same notification and button state as a mouse click. A choice
            // without a name is a free slot and leads to creation.
            if (choice.doubleClick)
                FrameSendMessage(Child(choice.name ? UI_CHAR_SELECT_CHILD_PLAY : UI_CHAR_SELECT_CHILD_CREATE),
                                 CTL_BTN_MSG_CLICK, 0, 0);
        }
        break;
    case UI_CHAR_SELECT_CHILD_SORT:
        // The bound keeps unknown values out of the preference. Saving comes before Rebuild, which
        // can end with this frame destroyed.
        if (n->notifyId == 6 && n->param1 < 3) {
            PrefSetEnum(PREF_ENUM_CHAR_SORT_ORDER, (int)n->param1);
            Rebuild((unsigned)n->param1);
        }
        break;
    case UI_CHAR_SELECT_CHILD_DELETE_WAIT:
        // Cancelling leaves the wait frame and the disabled screen as they are; OnPostedEvent
        // clears both when the answer for the request arrives.
        if (n->notifyId == 7)
            GcCancelRequests(SELECT_CANCEL_DELETE);
        break;
    case UI_CHAR_SELECT_CHILD_PLAY_WAIT:
        if (n->notifyId == 7)
            GcCancelRequests(SELECT_CANCEL_PLAY);
        break;
    default:
        break;
    }
}

// Handles answers and account events. Payloads are checked for size and copied out with memcpy, so
// neither a short buffer nor its alignment matters; one that is too short is logged and dropped.
void CUiCharSelect::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param);
    if (!posted)
        return;
    const unsigned id = m_frameId;
    uint32_t error = 0;
    const bool hasError = posted->data && posted->bytes >= sizeof(error);
    if (hasError)
        memcpy(&error, posted->data, sizeof(error));
    switch (posted->code) {
    case SELECT_EVENT_FEATURES_20:
    case SELECT_EVENT_FEATURES_26:
        FeaturesChanged();
        break;
    case GC_CODE_CHAR_REQUEST: {
        GcCharRequestResult result;
        if (!posted->data || posted->bytes < sizeof(result)) {
            LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: delete answer of %u bytes", posted->bytes);
            return;
        }
        memcpy(&result, posted->data, sizeof(result));
        // The wait frame goes and the screen is enabled before the result is looked at, so
        // success, error and cancellation all leave it usable. The name to remove is taken from
        // the answer, as the selection could have been changed by a message in the meantime.
        if (unsigned wait = Child(UI_CHAR_SELECT_CHILD_DELETE_WAIT))
            FrameDestroy(wait);
        FrameEnable(id, true);
        if (result.error == 0)
            RemoveCharacter(result.name);
        else if (result.error != SELECT_RESULT_CANCELLED)
            UiErrorShow(id, SELECT_ERROR_KIND, GC_CODE_CHAR_REQUEST, &result);
        break;
    }
    case GC_CODE_CHAR_SELECT:
        if (!hasError) {
            LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: play answer of %u bytes", posted->bytes);
            return;
        }
        if (unsigned wait = Child(UI_CHAR_SELECT_CHILD_PLAY_WAIT))
            FrameDestroy(wait);
        FrameEnable(id, true);
        if (error == 0) {
            // The selection may have been cleared while the request ran; then there is no
            // character to report and the answer ends here.
            if (m_selectedChar[0])
                RaisePlay();
        } else if (error != SELECT_RESULT_CANCELLED) {
            UiErrorShow(id, SELECT_ERROR_KIND, GC_CODE_CHAR_SELECT, posted->data);
        }
        break;
    case GC_CODE_CHAR_CREATE:
        Rebuild(m_sortMethod);
        break;
    case GC_CODE_ACCOUNT_25: {
        GcStoreValueResult result;
        if (!posted->data || posted->bytes < sizeof(result)) {
            LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: offer answer of %u bytes", posted->bytes);
            return;
        }
        memcpy(&result, posted->data, sizeof(result));
        // The first answer creates the panel and later ones just update its value. The form is
        // applied again so that a newly created panel gets its place.
        unsigned panel = Child(UI_CHAR_SELECT_CHILD_PURCHASE);
        if (!panel)
            panel = FrameCreate(id, 0, UI_CHAR_SELECT_CHILD_PURCHASE, UiCharOfferProc, nullptr, L"Purchase");
        if (panel)
            FrameSendMessage(panel, UI_CHAR_OFFER_MSG_SET_VALUE, result.value, 0);
        FrameApplyForm(id, L"UiCharSelect");
        break;
    }
    default:
        break;
    }
}

bool CUiCharSelect::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case UI_CHAR_SELECT_MSG_GET_INDEX:
        if (param1)
            *reinterpret_cast<uint32_t*>(param1) = m_selectedIndex;
        return true;
    // Plays a named character as if it had been selected and play pressed. Play does its own
    // checks on the record, so the buttons' state is not consulted.
    case UI_CHAR_SELECT_MSG_PLAY_NAME:
        SelectName(reinterpret_cast<const wchar_t*>(param1), false);
        Play();
        return true;
    case UI_CHAR_SELECT_MSG_SELECT_NAME:
        SelectName(reinterpret_cast<const wchar_t*>(param1), false);
        return true;
    case UI_MSG_CHAR_SELECT_CONTENT_CHANGED:
        // Returns false afterwards so that the message still gets its usual handling.
        FeaturesChanged();
        return false;
    default:
        return false;
    }
}

}  // namespace

// Unpacks two bytes from each character, low byte first, and stops at the first zero byte. The
// characters 0x0201 and 0x0003 give 1, 2, 3. The bytes are still position plus one; a null or
// empty text gives an empty list.
void UiCharSelectSlotOrderRead(const wchar_t* text, TArray<uint8_t>* bytes) {
    bytes->Truncate(0);
    for (unsigned i = 0; text && text[i] && i < PREF_STRING_CHARS; ++i) {
        const uint8_t low = (uint8_t)(text[i] & 0xFF), high = (uint8_t)((unsigned)text[i] >> 8);
        if (!low)
            return;
        bytes->Add(low);
        if (!high)
            return;
        bytes->Add(high);
    }
}

// Packs two bytes into each character, the counterpart of UiCharSelectSlotOrderRead. The bytes
// must not be zero, as reading ends there. Three bytes 3, 1, 2 become 0x0103 and 0x0002.
void UiCharSelectSlotOrderWrite(const uint8_t* bytes, unsigned count, wchar_t* text, unsigned chars) {
    if (!chars)
        return;
    unsigned units = (count + 1) / 2;
    // One character is reserved for the terminator and the rest is cut off: 5 bytes need 3
    // characters, but a buffer of 3 holds 2 of them and so keeps 4 bytes.
    if (units > chars - 1)
        units = chars - 1;
    for (unsigned u = 0; u < units; ++u) {
        const unsigned low = bytes[2 * u];
        const unsigned high = 2 * u + 1 < count ? bytes[2 * u + 1] : 0;
        text[u] = (wchar_t)(low | (high << 8));
    }
    text[units] = 0;
}

// Gives each entry a distinct position. The list must be in name order with each index at -1. A
// byte that is out of range or repeats a position is skipped and makes the result true. With 4
// entries and bytes 2, 2, 9 the first gets position 1, the other three fill 0, 2 and 3, and true
// is returned.
bool UiCharSelectApplySlotOrder(TArray<UiCharSelectEntry>* list, const uint8_t* bytes, unsigned count) {
    const unsigned size = list->Count();
    TArray<uint8_t> taken{UI_CHAR_SELECT_LIST_RESERVE};
    taken.SetCount(size);
    for (unsigned i = 0; i < size; ++i)
        taken[i] = 0;
    bool broken = false;
    // Surplus bytes are ignored, and entries without a byte are filled in below; neither counts as
    // broken, so a new character does not cause a repair.
    const unsigned n = count < size ? count : size;
    for (unsigned i = 0; i < n; ++i) {
        const int p = (int)bytes[i] - 1;
        if (p >= 0 && (unsigned)p < size && !taken[p]) {
            (*list)[i].index = p;
            taken[p] = 1;
        } else {
            broken = true;
        }
    }
    // Entries still without a position take the free ones in ascending order. The search starts
    // behind the last one given out, so those need no mark in taken.
    int last = -1;
    for (unsigned i = 0; i < size; ++i) {
        UiCharSelectEntry& e = (*list)[i];
        if (e.index != -1)
            continue;
        int p = last + 1;
        while ((unsigned)p < size && taken[p])
            ++p;
        e.index = p;
        last = p;
    }
    return broken;
}

// Sorts for display. By name and by PvP the free slots go to the end; in the custom order they
// have positions of their own and may stand between characters. The sort is stable, so entries
// that compare equal keep the order they came in.
void UiCharSelectSortList(TArray<UiCharSelectEntry>* list, unsigned method) {
    UiCharSelectEntry* first = list->Ptr();
    UiCharSelectEntry* end = first + list->Count();
    if (method == UI_CHAR_SELECT_SORT_NAME) {
        std::stable_sort(first, end, [](const UiCharSelectEntry& a, const UiCharSelectEntry& b) {
            return SelectHasName(a) && SelectHasName(b) ? StrCmp(a.info.name, b.info.name) < 0
                                                        : SelectHasName(a) && !SelectHasName(b);
        });
    } else if (method == UI_CHAR_SELECT_SORT_PVP) {
        std::stable_sort(first, end, [](const UiCharSelectEntry& a, const UiCharSelectEntry& b) {
            const bool na = SelectHasName(a), nb = SelectHasName(b);
            if (na != nb)
                return na;
            // Two free slots must compare as equal in both directions, otherwise the comparison
            // would not be a valid ordering for std::stable_sort.
            if (!na)
                return false;
            bool pa = false, pb = false;
            const bool ua = SelectUsable(a, &pa), ub = SelectUsable(b, &pb);
            // Characters with a readable summary come first, PvP characters lead among those, and
            // the name decides the rest. Each comparison decodes both summaries again, which is
            // acceptable for a list of this size.
            if (ua != ub)
                return ua;
            if (pa != pb)
                return pa;
            return StrCmp(a.info.name, b.info.name) < 0;
        });
    } else {
        std::stable_sort(first, end,
                         [](const UiCharSelectEntry& a, const UiCharSelectEntry& b) { return a.index < b.index; });
    }
}

int UiCharSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CUiCharSelect>(hdr, param1, param2);
}
