// The equipment-colour page and its slot editors.
//
// Picking a colour in an editor asks the context for that slot's dye (the
// context rate-limits the requests to the server); the item that comes back
// shows in the editor's icon.  A helmet whose colour value is 6 or 9 cannot
// be dyed: its editor hides the picker.
#include "qv/ui/game/charcreate/critemcolor.h"

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/constitemcolor.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/game/controls/gmctlcolorpick.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// The three BRIGHT, DIM and FADE constants below belong to the page, while the PICK and CHECK
// styles go to the children of an editor. ITEMCOLOR_COLORS_MAX sizes m_colors and is also the
// limit passed to CrItemColorList, so the two must stay equal.
enum : unsigned {
    ITEMCOLOR_SLOT_HEAD = 0,
    ITEMCOLOR_SLOT_TORSO = 1,
    ITEMCOLOR_COLORS_MAX = 32,
    ITEMCOLOR_PICK_ROWS = 2,
    ITEMCOLOR_PICK_STYLES = 0x100,
    ITEMCOLOR_CHECK_STYLES = 0x8000,
    ITEMCOLOR_LABEL_TEXT_STYLE = 8,
    ITEMCOLOR_ITEM_DISPLAY = 2,
    ITEMCOLOR_NO_DYE_A = 6,             // helmet colour values that take no dye
    ITEMCOLOR_NO_DYE_B = 9,
    ITEMCOLOR_PROFESSION_HELMLESS_A = 6,
    ITEMCOLOR_PROFESSION_HELMLESS_B = 9,
    ITEM_UI_CLEAR_ICONS = 0x1000010E,
};
const uint32_t ITEMCOLOR_LABEL_COLOR = 0xFFFFEAB8u;
const float ITEMCOLOR_BRIGHT = 1.0f;
const float ITEMCOLOR_DIM = 0.1f;
// Used for fades that follow the mouse. Creation and a profession change set the opacity at once.
const float ITEMCOLOR_FADE_SECONDS = 0.25f;

// Indexed by slot, as are the two tables below; slot 2 gives "Legs", "LegsLabel" and text 387. All
// three must keep the same order.
const wchar_t* const ITEMCOLOR_EDITOR_NAMES[CR_ITEMCOLOR_EDITORS] = {L"Head", L"Torso", L"Legs", L"Hands", L"Feet"};
const wchar_t* const ITEMCOLOR_LABEL_NAMES[CR_ITEMCOLOR_EDITORS] = {L"HeadLabel", L"TorsoLabel", L"LegsLabel",
                                                                    L"HandsLabel", L"FeetLabel"};
const unsigned ITEMCOLOR_LABEL_TEXTS[CR_ITEMCOLOR_EDITORS] = {385, 386, 387, 388, 389};

// Sounds are named by file id, but UiPlaySound takes a path, so the id is turned into one in a
// local buffer first.
void ItemColorPlay(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    UiPlaySound(path, false);
}

// Professions without a dyeable helmet show the torso bright first.
bool ItemColorHelmless(unsigned profession) {
    return profession == ITEMCOLOR_PROFESSION_HELMLESS_A || profession == ITEMCOLOR_PROFESSION_HELMLESS_B;
}

// ---- slot editor ----

class CItemColorEdit : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    // Puts the item in the icon and, in the head editor, decides whether the picker is shown. Item
    // 0 empties the icon.
    void ShowItem(unsigned item);
    void UsualForm() const {
        FrameApplyForm(m_frameId,
                       m_slot == ITEMCOLOR_SLOT_HEAD ? L"CharCreate-ItemColorPickHead" : L"CharCreate-ItemColorPick");
    }

    unsigned m_slot = 0;
    // True only while OnClassMessage selects a colour itself; OnChildNotify then drops the
    // picker's report, which would otherwise go out as a new dye request.
    bool m_selecting = false;
    // Filled once in OnCreate. Position i holds ConstItemColorGetSlotColor(i), so an index
    // reported by the picker means the same here and in the page.
    uint32_t m_colors[ITEMCOLOR_COLORS_MAX] = {};
    unsigned m_colorCount = 0;
};

// Builds the icon, the picker and, for the head, the check box. The slot has to be known before
// the children are made, because both the box and the form depend on it.
void CItemColorEdit::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    // The parameter is the address of a cell that holds the create pointer, hence the double step;
    // either level may be null.
    void* const* slot = reinterpret_cast<void* const*>(param);
    const CrItemColorEditParam* create = slot ? static_cast<const CrItemColorEditParam*>(*slot) : nullptr;
    m_slot = create ? create->slot : 0;
    if (!create || m_slot >= EQUIPMENT_SLOTS) {
        AssertFail("m_slot < EQUIPMENT_SLOTS", __FILE__, __LINE__);
        // Falls back to the head slot, so that later code still works with a valid slot number.
        m_slot = 0;
    }
    GmCtlItemCreate icon = {ITEMCOLOR_ITEM_DISPLAY, 0, 0, 0};
    if (unsigned image = FrameCreate(id, 0, CR_ITEMCOLOR_EDIT_CHILD_ICON, GmCtlItemImageProc, &icon, L"ItemIcon"))
        FrameSetMouseFlags(image, 0, 0xFFFFFFFFu);
    // The list must be filled before the picker is created, since its address and count go into
    // the create record.
    m_colorCount = CrItemColorList(m_colors, ITEMCOLOR_COLORS_MAX);
    GmCtlColorPickCreate pick = {m_colors, false, false, m_colorCount, ITEMCOLOR_PICK_ROWS, -1};
    FrameCreate(id, ITEMCOLOR_PICK_STYLES, CR_ITEMCOLOR_EDIT_CHILD_COLORS, GmCtlColorPickProc, &pick, L"Colors");
    if (m_slot == ITEMCOLOR_SLOT_HEAD) {
        if (unsigned check = FrameCreate(id, ITEMCOLOR_CHECK_STYLES, CR_ITEMCOLOR_EDIT_CHILD_SHOW_HEAD, UiCtlBtnProc,
                                         nullptr, L"ShowHead"))
            CtlBtnSetCodedText(check, TextEncodeId(CR_ITEMCOLOR_STR_SHOW_HEAD));
    }
    UsualForm();
    // This message reaches OnClassMessage, which empties the icon through ShowItem(0).
    FrameRegisterMessage(id, ITEM_UI_CLEAR_ICONS);
}

void CItemColorEdit::ShowItem(unsigned item) {
    const unsigned id = m_frameId;
    GmCtlItemSet set = {0, item, 0};
    if (unsigned icon = FrameGetChild(id, CR_ITEMCOLOR_EDIT_CHILD_ICON))
        FrameSendMessage(icon, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
    // Only the head editor changes its form with the item; the others keep the one from OnCreate
    // or from the page.
    if (m_slot != ITEMCOLOR_SLOT_HEAD)
        return;
    const unsigned picker = FrameGetChild(id, CR_ITEMCOLOR_EDIT_CHILD_COLORS);
    // Stays 0 for no item, an invalid item or missing detail, and 0 is not one of the no-dye
    // values, so the picker is shown.
    unsigned value = 0;
    // The colour value comes with the item's detail; without it the helmet
    // counts as dyeable until the detail arrives.
    if (item && ItemCliValidate(item) && ItemCliIsDetailHigh(item))
        value = ItemCliGetItemColorIndex(item);
    // Picker and form change together in both branches: a helmet of value 9 hides the picker, and
    // the next one of value 4 brings it back along with the usual form.
    if (value == ITEMCOLOR_NO_DYE_A || value == ITEMCOLOR_NO_DYE_B) {
        FrameShow(picker, 0);
        FrameApplyForm(id, L"CharCreate-ItemColorNoHelmColor");
    } else {
        FrameShow(picker, 1);
        UsualForm();
    }
}

bool CItemColorEdit::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case CR_ITEMCOLOR_EDIT_MSG_COLOR: {
        // Translates the dye colour id into its position in the picker. An id that is not in the
        // list leaves the selection as it was; that includes 0, since the list ends before the
        // first 0.
        for (unsigned i = 0; i < m_colorCount; ++i)
            if (m_colors[i] == param1) {
                if (unsigned picker = FrameGetChild(m_frameId, CR_ITEMCOLOR_EDIT_CHILD_COLORS)) {
                    // The picker reports a selection made here like a
                    // player's pick: it is not one.
                    m_selecting = true;
                    // The flag must be set around this call, because the picker reports the
                    // selection while the call is still running.
                    FrameSendMessage(picker, GM_CTL_COLOR_PICK_MSG_SELECT, i, 0);
                    m_selecting = false;
                }
                break;
            }
        return true;
    }
    case CR_ITEMCOLOR_EDIT_MSG_ITEM:
        ShowItem((unsigned)param1);
        return true;
    case ITEM_UI_CLEAR_ICONS:
        // With item 0 the colour value is 0 too, so a head editor that had hidden its picker shows
        // it again.
        ShowItem(0);
        return true;
    case CR_ITEMCOLOR_EDIT_MSG_RELAYOUT:
        if (unsigned icon = FrameGetChild(m_frameId, CR_ITEMCOLOR_EDIT_CHILD_ICON))
            FrameRelayout(icon);
        return true;
    default:
        return false;
    }
}

// Turns the reports of the check box and the picker into the editor's own two notifications, which
// the page acts on.
void CItemColorEdit::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    const unsigned id = m_frameId;
    if (n->childId == CR_ITEMCOLOR_EDIT_CHILD_SHOW_HEAD) {
        if (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED)
            return;
        ItemColorPlay(CR_ITEMCOLOR_SOUND_CHECK);
        FrameNotify(id, CR_ITEMCOLOR_EDIT_NOTIFY_SHOW_HEAD, n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0, 0);
        return;
    }
    if (n->childId == CR_ITEMCOLOR_EDIT_CHILD_COLORS && n->notifyId == GM_CTL_COLOR_PICK_NOTIFY_CHOSEN &&
        !m_selecting) {
        // param1 of the picker is an index into the colour list, not a colour id; the page
        // converts it.
        FrameNotify(id, CR_ITEMCOLOR_EDIT_NOTIFY_PICKED, m_slot, n->param1);
        // Dyeing the helmet shows it.  Setting the box does not notify, so
        // the page hears of it here: box and flag stay in step.
        if (m_slot == ITEMCOLOR_SLOT_HEAD)
            if (unsigned check = FrameGetChild(id, CR_ITEMCOLOR_EDIT_CHILD_SHOW_HEAD)) {
                // The old state has to be read before the box is set, as afterwards it would read
                // as checked in any case. A box that was already checked sends no second
                // SHOW_HEAD.
                int checked = 0;
                FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
                FrameSendMessage(check, CTL_BTN_MSG_SET_CHECKED, 1, 0);
                if (!checked)
                    FrameNotify(id, CR_ITEMCOLOR_EDIT_NOTIFY_SHOW_HEAD, 1, 0);
            }
    }
}

// ---- page ----

class CItemColorPage : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    // Called straight from CrItemColorProc and not through OnClassMessage.
    void OnMouseFocus(unsigned frameId) const;

private:
    // The child id of an editor is its slot number. Ids 5 to 9 are labels, so callers keep the
    // slot below CR_ITEMCOLOR_EDITORS. The result is 0 where an editor could not be created.
    unsigned Editor(unsigned slot) const { return FrameGetChild(m_frameId, slot); }
    void Refresh(unsigned slot) const;
    float Brightness(unsigned slot) const;
    // Reads the profession from the context, so it may run only when m_context is set.
    void GroupForm() const {
        FrameApplyForm(m_frameId, ItemColorHelmless(m_context->GetProfession()) ? L"CharCreate-ItemColorGroupNoHelmColor"
                                                                                  : L"CharCreate-ItemColorGroup");
    }

    // Borrowed from the creator of the page. It stays null when the create parameter is missing;
    // the message and notification handlers then do nothing.
    CharCreateContext* m_context = nullptr;
};

// Starting opacity: one editor gets 1.0 and the other four 0.1, until the mouse picks another.
float CItemColorPage::Brightness(unsigned slot) const {
    const unsigned bright = m_context->GetProfession() == ITEMCOLOR_PROFESSION_HELMLESS_A ? ITEMCOLOR_SLOT_TORSO
                                                                                          : ITEMCOLOR_SLOT_HEAD;
    return slot == bright ? ITEMCOLOR_BRIGHT : ITEMCOLOR_DIM;
}

// Copies the slot's colour and item from the context into its editor. Sending a colour this way
// does not come back as a pick, thanks to the editor's m_selecting.
void CItemColorPage::Refresh(unsigned slot) const {
    const unsigned editor = Editor(slot);
    if (!editor)
        return;
    FrameSendMessage(editor, CR_ITEMCOLOR_EDIT_MSG_COLOR, m_context->GetSlotColor(slot), 0);
    FrameSendMessage(editor, CR_ITEMCOLOR_EDIT_MSG_ITEM, CharCreateContext::GetSlotItem(slot), 0);
}

void CItemColorPage::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    void* const* slot = reinterpret_cast<void* const*>(param);
    m_context = slot ? static_cast<CharCreateContext*>(*slot) : nullptr;
    if (!m_context) {
        AssertFail("m_context", __FILE__, __LINE__);
        // Without a context no children are made and no messages registered.
        return;
    }
    for (unsigned s = 0; s < CR_ITEMCOLOR_EDITORS; ++s) {
        // Lives for one pass of the loop only; the editor takes the slot number out of it during
        // its creation and keeps no pointer to it.
        CrItemColorEditParam edit = {m_context, s};
        const unsigned editor = FrameCreate(id, 0, s, CrItemColorEditProc, &edit, ITEMCOLOR_EDITOR_NAMES[s]);
        if (editor)
            FramePushClass(editor, UiCtlTipProc, 0);
        // Label ids follow the editors: slot 2 has editor 2 and label 7.
        if (unsigned label = FrameCreate(id, 0, CR_ITEMCOLOR_CHILD_LABEL_FIRST + s, CtlTextProc, nullptr,
                                         ITEMCOLOR_LABEL_NAMES[s])) {
            CtlTextSetCodedText(label, TextEncodeId(ITEMCOLOR_LABEL_TEXTS[s]));
            FrameSetTextStyle(label, ITEMCOLOR_LABEL_TEXT_STYLE);
            FrameSendMessage(label, CTLTEXT_MSG_SET_COLOR, ITEMCOLOR_LABEL_COLOR, 0);
        }
        // Must come after FrameCreate, since Refresh finds the editor as a child of the page.
        Refresh(s);
        if (editor)
            FrameSetOpacity(editor, Brightness(s));
    }
    GroupForm();
    static const unsigned messages[] = {CR_MSG_SEX, CR_MSG_SLOT_ITEM, CR_MSG_PROFESSION, FRAME_MSG_MOUSE_FOCUS};
    for (unsigned msg : messages)
        FrameRegisterMessage(id, msg);
}

// Brightens the editor that holds the frame now under the mouse and dims the rest.
void CItemColorPage::OnMouseFocus(unsigned frameId) const {
    // The editor count stands for "none". If it is still there after the loop, the mouse is
    // outside all editors and the last one stays bright.
    unsigned inside = CR_ITEMCOLOR_EDITORS;
    for (unsigned s = 0; s < CR_ITEMCOLOR_EDITORS; ++s) {
        const unsigned editor = Editor(s);
        // The frame under the mouse is often the icon or the picker inside an editor, so ancestors
        // count as well as the editor itself.
        if (editor && frameId && (frameId == editor || FrameIsAncestor(editor, frameId)))
            inside = s;
    }
    if (inside == CR_ITEMCOLOR_EDITORS)
        return;
    for (unsigned s = 0; s < CR_ITEMCOLOR_EDITORS; ++s)
        if (unsigned editor = Editor(s)) {
            const float target = s == inside ? ITEMCOLOR_BRIGHT : ITEMCOLOR_DIM;
            // An editor already at its target starts no new fade; one caught halfway goes on from
            // its present opacity.
            if (FrameGetOpacity(editor) != target)
                FrameFadeOpacity(editor, FrameGetOpacity(editor), target, ITEMCOLOR_FADE_SECONDS, 0);
        }
}

bool CItemColorPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (!m_context)
        return false;
    switch (hdr->msgId) {
    case CR_MSG_SEX:
        for (unsigned s = 0; s < CR_ITEMCOLOR_EDITORS; ++s)
            if (unsigned editor = Editor(s))
                FrameSendMessage(editor, CR_ITEMCOLOR_EDIT_MSG_RELAYOUT, 0, 0);
        return true;
    case CR_MSG_SLOT_ITEM:
        // Broadcasts for slots that have no editor here are accepted and ignored.
        if (param1 < CR_ITEMCOLOR_EDITORS) {
            Refresh((unsigned)param1);
            if (unsigned editor = Editor((unsigned)param1))
                FrameSendMessage(editor, CR_ITEMCOLOR_EDIT_MSG_RELAYOUT, 0, 0);
        }
        return true;
    case CR_MSG_PROFESSION: {
        const bool helmless = ItemColorHelmless(m_context->GetProfession());
        for (unsigned s = 0; s < CR_ITEMCOLOR_EDITORS; ++s) {
            const unsigned editor = Editor(s);
            if (!editor)
                continue;
            // Has to run before the forms below: ShowItem applies a form of its own to the head
            // editor, and the one chosen by profession must be the last.
            Refresh(s);
            FrameSetOpacity(editor, Brightness(s));
            if (s == ITEMCOLOR_SLOT_HEAD)
                FrameApplyForm(editor, helmless ? L"CharCreate-ItemColorNoHelmColor" : L"CharCreate-ItemColorPickHead");
            else
                FrameApplyForm(editor, L"CharCreate-ItemColorPick");
        }
        GroupForm();
        return true;
    }
    default:
        return false;
    }
}

// The childId test alone is not enough: the picker inside an editor has child id 2, the same
// number as the legs editor. Comparing frameId with Editor(childId) tells the two apart.
void CItemColorPage::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    // Only the editors' own notifications (their children's pass by too).
    if (!n || !m_context || n->childId >= CR_ITEMCOLOR_EDITORS || n->frameId != Editor(n->childId))
        return;
    if (n->notifyId != CR_ITEMCOLOR_EDIT_NOTIFY_SHOW_HEAD && n->notifyId != CR_ITEMCOLOR_EDIT_NOTIFY_PICKED)
        return;
    // Only the sound depends on the state; flags and colours are passed on in every state.
    if (m_context->GetState() == CREATE_STATE_BODY)
        ItemColorPlay(CR_ITEMCOLOR_SOUND_CHECK);
    if (n->notifyId == CR_ITEMCOLOR_EDIT_NOTIFY_SHOW_HEAD) {
        if (n->param1)
            m_context->SetFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR);
        else
            m_context->ClearFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR);
        return;
    }
    const unsigned slot = (unsigned)n->param1;
    // Turns the picker's index back into a colour id. A result of 0 means there is no such colour,
    // and no request is made.
    const unsigned color = ConstItemColorGetSlotColor((unsigned)n->param2);
    if (slot < EQUIPMENT_SLOTS && color)
        m_context->SetSlotColor(slot, color);
}

}  // namespace

// Keeps the order of the constant table without gaps, so out[i] is the colour of index i. If index
// 10 is the first to give 0, the count is 10; with max at 4 it stops after four.
unsigned CrItemColorList(uint32_t* out, unsigned max) {
    unsigned count = 0;
    while (count < max) {
        const unsigned color = ConstItemColorGetSlotColor(count);
        if (!color)
            break;
        out[count++] = color;
    }
    return count;
}

int CrItemColorEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CItemColorEdit>(hdr, param1, param2);
}

int CrItemColorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Handled here because it needs the page object directly. The cell in hdr->param is empty
    // until the object exists, so both levels are checked; the stored pointer is cast to the base
    // class first and then to the page.
    if (hdr->msgId == FRAME_MSG_MOUSE_FOCUS && hdr->param && *hdr->param) {
        const FrameMouseFocusRecord* change = reinterpret_cast<const FrameMouseFocusRecord*>(param1);
        if (change)
            static_cast<CItemColorPage*>(static_cast<CUiCtl*>(*hdr->param))->OnMouseFocus(change->newId);
    }
    // Runs for mouse focus too; the step above does not consume the message.
    return UiCtlInstance<CItemColorPage>(hdr, param1, param2);
}
