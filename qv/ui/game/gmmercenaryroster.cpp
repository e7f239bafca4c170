// Mercenary roster: the window in which the player turns the current
// character into a mercenary hero of the account and dismisses mercenaries,
// and the name-confirmation dialog that a dismissal (and the pre-game
// character deletion) asks for.
//
// The account has up to eight slots (the account values 119-121 added, at
// most 8, so that the slot's hero id stays 28-35); slot i is hero 28 + i of
// the character client's hero pool, and a slot holds a mercenary while its
// hero record carries an appearance.  The window keeps only the selected
// slot, the chatter choice and the slot count; everything it shows is read
// from the hero pool when a slot is selected or the window refreshes.
// "Random" hires the current character into an empty slot with the chatter
// chosen (CharCliEnableHero); "Apply" asks for the mercenary's name and,
// once it is typed, dismisses it (CharCliDisableHero).
#include "qv/ui/game/gmmercenaryroster.h"

#include <wchar.h>

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/namerule.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmdye.h"
#include "qv/ui/game/gmhairstyle.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Typed text longer than this never matches a name (names are at most 20
// characters; the margin leaves room for spaces the normalisation drops).
const unsigned GM_NAME_DIALOG_TYPED_MAX = 256;

// Asks the frame for its size under a width limit and keeps the height. A missing child (id 0)
// counts as height 0, so the sums in GmNameDialogLayout work even when a control could not be
// created.
float GmNameDialogHeight(unsigned frameId, float width) {
    if (!frameId)
        return 0;
    FrameSizeF limits = {width, 0};
    return FrameCalcDims(frameId, &limits).h;
}

// The same measurement for the width, with 0 again for a missing child, so it drops out of the
// comparison in GmNameDialogLayout.
float GmNameDialogWidth(unsigned frameId, float width) {
    if (!frameId)
        return 0;
    FrameSizeF limits = {width, 0};
    return FrameCalcDims(frameId, &limits).w;
}

// Decides whether Accept may be pressed. The typed text is normalised before the comparison but
// the expected name is not, so the expected name has to be in normalised form already to match. An
// empty or null expected name never matches, which keeps a dialog opened without a name from being
// accepted.
bool GmNameDialogTypedMatches(unsigned edit, const wchar_t* expectedName) {
    if (!edit || !expectedName || !*expectedName)
        return false;
    // The length is asked for first and 256 or more is refused, so text that would be cut by the
    // 256-character buffer is not compared by its beginning alone. 255 characters plus the
    // terminator still fit.
    uint32_t length = 0;
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
    if (length >= GM_NAME_DIALOG_TYPED_MAX)
        return false;
    wchar_t typed[GM_NAME_DIALOG_TYPED_MAX] = {};
    CtlEditGetText(edit, GM_NAME_DIALOG_TYPED_MAX, typed);
    GameNameNormalize(typed);
    // An exact comparison: whatever differences GameNameNormalize leaves, letter case included,
    // make the name wrong.
    return wcscmp(typed, expectedName) == 0;
}

}  // namespace

// Handles the dialog's three interactive children and returns true when the notification was
// consumed. The edit and both buttons are heard through the same notify id, 6, so the child id
// alone tells them apart. After a true result for a button the dialog may no longer exist, and the
// caller must not touch its state.
bool GmNameDialogNotify(unsigned dialog, const FrameNotifyRecord* n, const wchar_t* expectedName) {
    if (!n || n->notifyId != 6)
        return false;
    switch (n->childId) {
    case GM_NAME_DIALOG_CHILD_EDIT:
        // Both handles are looked up anew on an edit notification, and Accept is switched on or
        // off from the full text, so deleting a letter of a correct name disables it again.
        if (unsigned accept = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_ACCEPT))
            FrameEnable(accept, GmNameDialogTypedMatches(FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_EDIT),
                                                         expectedName));
        return true;
    case GM_NAME_DIALOG_CHILD_ACCEPT:
        // The parent is told before the dialog is destroyed because expectedName can point into
        // the dialog's own state, as it does when GmNameDialogProc calls this. A receiver that
        // needs the name later must copy it during the notification. The validity test covers a
        // receiver that has already destroyed the dialog itself.
        FrameNotify(dialog, GM_NAME_DIALOG_NOTIFY_ACCEPTED, (uintptr_t)expectedName, 0);
        if (FrameIsValid(dialog))
            FrameDestroy(dialog);
        return true;
    case GM_NAME_DIALOG_CHILD_CANCEL:
        // Same order as for Accept, but without a name, since nothing was confirmed.
        FrameNotify(dialog, GM_NAME_DIALOG_NOTIFY_CANCELLED, 0, 0);
        if (FrameIsValid(dialog))
            FrameDestroy(dialog);
        return true;
    default:
        return false;
    }
}

// Answers how large the dialog wants to be. It has to agree with NameDialogLayout, which later
// places the children inside that size: a row added there needs its height and gap added here too.
void GmNameDialogLayout(unsigned dialog, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const float f = FrameGetFontHeight(dialog);
    const unsigned text = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_TEXT);
    const unsigned edit = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_EDIT);
    const float textWidth = GmNameDialogWidth(text, GM_NAME_DIALOG_TEXT_WIDTH);
    const float editWidth = GmNameDialogWidth(edit, GM_NAME_DIALOG_TEXT_WIDTH);
    // The wider of text and edit decides the width, but never less than the minimum.
    float width = textWidth > editWidth ? textWidth : editWidth;
    if (width < GM_NAME_DIALOG_MIN_WIDTH)
        width = GM_NAME_DIALOG_MIN_WIDTH;
    const float accept = GmNameDialogHeight(FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_ACCEPT),
                                            GM_NAME_DIALOG_BUTTON_WIDTH);
    const float cancel = GmNameDialogHeight(FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_CANCEL),
                                            GM_NAME_DIALOG_BUTTON_WIDTH);
    // Text, edit, two gaps of one font height and the taller button. With a font height of 16,
    // text 40, edit 24 and buttons of 28 and 30 this gives 40 + 24 + 32 + 30 = 126.
    const float height = GmNameDialogHeight(text, GM_NAME_DIALOG_TEXT_WIDTH) +
                         GmNameDialogHeight(edit, GM_NAME_DIALOG_TEXT_WIDTH) + 2 * f +
                         (accept > cancel ? accept : cancel);
    *query->result = {width, height};
}

// ---- the roster window ----

namespace {

// The underlying type is unsigned because the colours with a leading FF byte do not fit a signed
// 32-bit integer.
enum : unsigned {
    MERC_BUTTON_STYLE = 0x20000,
    MERC_SPINNER_STYLE = 0x8000,
    MERC_DOLL_STYLE = 0x1040,
    MERC_TEXT_APPLY = 93651,
    MERC_TEXT_CANCEL = 24,
    MERC_TEXT_RANDOM = 93650,
    MERC_TEXT_PASS = 8,                 // "%str1%"
    MERC_TEXT_ACCEPT = 448,
    MERC_DIALOG_STYLE = 0x30,
    MERC_DIALOG_TEXT_STYLE = 8,
    // Counts the terminator: NameDialogCreate keeps at most 63 characters.
    MERC_DIALOG_NAME_CHARS = 64,
    MERC_ICON_SIZE = 84,
    MERC_ICON_COLOUR = 0xFF100060,
    MERC_ICON_COLOUR_SELECTED = 0xFFF0D050,
    MERC_PREVIEW_BACKGROUND = 0xFF808080,
    MERC_DYE_NONE = 43,                 // the preview's dye for an entry without one
    MERC_SPIN_MSG_RANGE = 79,
    MERC_SPIN_NOTIFY_DOWN = 6,
    MERC_SPIN_NOTIFY_UP = 7,
    MERC_ITEM_UI_EQUIP_A = 0x100000ED,  // the player's equipment changed
    MERC_ITEM_UI_EQUIP_B = 0x100000F0,
    MERC_CONTEXT_SHOW_7 = 0x10,         // the character's word: slot 7 shown
    MERC_CONTEXT_SHOW_8 = 0x40,         // ... slot 8 shown
    MERC_ICONS_CHILD = 0,
};


// Indexed by the chatter number that is also passed to CharCliEnableHero, so the order is part of
// the meaning. The ids are not ascending (entry 10 is 93927, entry 12 is 93895); sorting them
// would show one chatter and hire with another.
const unsigned s_mercChatterTexts[GM_MERC_CHATTERS] = {
    93735, 93751, 93767, 93783, 93799, 93815, 93831, 93847, 93863, 93879, 93927, 93943, 93895, 93911,
};

// The hero record of a slot that holds a mercenary, else null.
const HeroData* MercHero(unsigned slot) {
    // The range is tested before the slot is turned into a hero id, so a bad slot number cannot
    // reach a hero outside the mercenary range. Callers look the record up again whenever they
    // need it instead of keeping the pointer.
    if (slot >= CONST_CHAR_MERCENARY_SLOTS)
        return nullptr;
    const HeroData* hero = CharCliFindHeroById(ConstCharGetMercenaryHeroId(slot));
    return hero && hero->appearance ? hero : nullptr;
}


// Puts a child at the origin of its parent and gives it the whole size passed in; a missing child
// is ignored.
void MercPlaceFill(unsigned child, float width, float height) {
    if (!child)
        return;
    const FramePointF at = {0, 0};
    const FrameSizeF size = {width, height};
    FrameSetPlacement(child, &at, &size);
}

// ---- preview ----

struct MercPreviewState {
    unsigned frameId;
    // Below CONST_CHAR_MERCENARY_SLOTS: the select message refuses larger values before storing
    // them.
    unsigned slot;
    GmHairStyleFade fade;
};

// The current character's equipped items in use, weapons (slots 0 and 1)
// left out; slots 7 and 8 only as the character's word shows them.
void MercPreviewShow(MercPreviewState* s) {
    // Messages can go to the preview's own frame because GmDollProc was pushed onto it at
    // creation.
    const unsigned doll = s->frameId;     // the preview is a doll itself
    FrameSendMessage(doll, GM_DOLL_MSG_SET_COMPOSITE, 0, 0);
    if (const HeroData* hero = MercHero(s->slot)) {
        FrameSendMessage(doll, GM_DOLL_MSG_SET_APPEARANCE, hero->appearance, 0);
        // The hero's pieces are sent only where a part is set, so the equipment slots are emptied
        // first. Otherwise a piece from the earlier selection, such as the player's own gear,
        // could stay on a mercenary that has nothing to replace it.
        for (uint32_t slot = 0; slot < DOLL_EQUIP_SLOTS; ++slot) {
            const GmDollSlot empty = {0, slot, 0};
            FrameSendMessage(doll, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&empty, 0);
        }
        for (unsigned i = 0; i < 5; ++i) {
            // One word packs the part in its low 16 bits and the dye in its high 16 bits.
            // 0x000A0123 is part 0x0123 with dye 10; 0x00000123 has dye 0 and is sent with
            // MERC_DYE_NONE (43) instead. The colours come from a parallel array with the same
            // index.
            const uint32_t part = hero->equip[i] & 0xFFFF, dye = hero->equip[i] >> 16;
            if (!part)
                continue;
            const GmDollItem item = {part, dye ? dye : (uint32_t)MERC_DYE_NONE, hero->colors[i]};
            FrameSendMessage(doll, GM_DOLL_MSG_SET_ITEM, (uintptr_t)&item, 0);
        }
    } else {
        // A slot without a mercenary previews the current character, the one that hiring would put
        // there.
        CompositeSummary summary = {};
        CompositeGetSummary(nullptr, &summary);
        FrameSendMessage(doll, GM_DOLL_MSG_SET_APPEARANCE, summary.appearance, 0);
        // The player's items in use from slot 2, none skipped or emptied.
        GmDyeDressDollFrom(doll, 2, DOLL_EQUIP_SLOTS, 0, MERC_CONTEXT_SHOW_7, MERC_CONTEXT_SHOW_8);
    }
    // The doll is made invisible before the fade starts; the timer case of the preview's procedure
    // then raises the opacity from the fade's value.
    GmHairStyleDollOpacity(doll, 0);
    GmHairStyleFadeStart(s->frameId, &s->fade);
}

// ---- picker and icons ----

struct MercPickerState {
    unsigned frameId;
    // The slot whose icon was marked last, kept so that MercPickerSelect can take the mark off
    // again.
    unsigned selected;
    // The number of icons in the list, set by MercPickerSetCount and never above
    // CONST_CHAR_MERCENARY_SLOTS. It is also the limit against which slot notifications are
    // checked.
    unsigned iconCount;
    // One fade shared by the icons, so they appear together.
    GmHairStyleFade fade;
};

unsigned MercPickerIcons(unsigned picker) {
    return FrameGetChild(picker, MERC_ICONS_CHILD);
}

// Reloads the icons from the hero pool. Icon i has child code i and stands for slot i, which is
// how a doll finds its hero record. An empty slot gets appearance 0 and stays invisible. It
// changes neither the number of icons nor the selection mark.
void MercPickerRefresh(MercPickerState* s) {
    const unsigned icons = MercPickerIcons(s->frameId);
    for (unsigned i = 0; i < s->iconCount && i < CONST_CHAR_MERCENARY_SLOTS; ++i) {
        const unsigned doll = FrameGetChild(icons, i);
        if (!doll)
            continue;
        const HeroData* hero = MercHero(i);
        FrameSendMessage(doll, GM_DOLL_MSG_SET_APPEARANCE, hero ? hero->appearance : 0, 0);
        if (hero) {
            for (unsigned e = 0; e < 5; ++e) {
                if (!(hero->equip[e] & 0xFFFF))
                    continue;
                const GmDollItem item = {hero->equip[e] & 0xFFFF, hero->equip[e] >> 16, hero->colors[e]};
                FrameSendMessage(doll, GM_DOLL_MSG_SET_ITEM, (uintptr_t)&item, 0);
            }
            GmHairStyleDollOpacity(doll, 0);
            FrameSendMessage(doll, GM_DOLL_MSG_SET_FOCUS, 0, 1);
        } else {
            GmHairStyleDollOpacity(doll, 0);
        }
    }
    GmHairStyleFadeStart(s->frameId, &s->fade);
}

// Applies the shared fade value, but holds icons of empty slots at 0, since a common opacity would
// bring their empty dolls into view as well.
void MercPickerFadeApply(MercPickerState* s) {
    const unsigned icons = MercPickerIcons(s->frameId);
    for (unsigned i = 0; i < s->iconCount && i < CONST_CHAR_MERCENARY_SLOTS; ++i)
        GmHairStyleDollOpacity(FrameGetChild(icons, i), MercHero(i) ? s->fade.Value() : 0.0f);
}

// Rebuilds the icon list for a new slot count. New icons carry no selection mark, so a select
// message has to follow, as it does when MercCreate ends with MercSelect.
void MercPickerSetCount(MercPickerState* s, unsigned count) {
    if (count > CONST_CHAR_MERCENARY_SLOTS)
        count = CONST_CHAR_MERCENARY_SLOTS;
    // An unchanged count keeps the existing icons, their contents and their mark.
    if (count == s->iconCount)
        return;
    const unsigned icons = MercPickerIcons(s->frameId);
    if (!icons)
        return;
    FrameSendMessage(icons, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    // Set before the refresh below, which loops up to this count; with the old value the new icons
    // would not be filled correctly.
    s->iconCount = count;
    // The slot number serves both as the item's child code, by which the other picker functions
    // find it, and as its creation parameter.
    for (unsigned i = 0; i < count; ++i)
        CtlFrameListAddItem(icons, MERC_DOLL_STYLE, i, GmMercenaryRosterIconProc, (void*)(uintptr_t)i);
    FrameRelayout(icons);
    MercPickerRefresh(s);
}

// The old mark is removed before the new one is set. When the same slot is selected again the icon
// gets 0 and then 1 and stays marked; in the reverse order it would lose its mark.
void MercPickerSelect(MercPickerState* s, unsigned slot) {
    const unsigned icons = MercPickerIcons(s->frameId);
    if (unsigned old = FrameGetChild(icons, s->selected))
        FrameSendMessage(old, GM_MERC_MSG_ICON_SELECTED, 0, 0);
    s->selected = slot;
    if (unsigned icon = FrameGetChild(icons, slot))
        FrameSendMessage(icon, GM_MERC_MSG_ICON_SELECTED, 1, 0);
}

// ---- window ----

struct MercRosterState {
    unsigned frameId;
    // -1 until the first MercSelect. The handlers that hire, dismiss or ask for a name test for a
    // negative value before using it as a slot.
    int selected;
    // Index into s_mercChatterTexts, kept in range by the wrapping in MercNotify.
    unsigned chatter;
    // Read once when the window is created; MercRefresh does not ask the account again.
    unsigned slotCount;
    // Backs the pointer handed to the name dialog at creation; the dialog makes its own copy.
    std::wstring dialogName;
};

// The child named for the cost is where the chatter's text appears.
void MercShowChatter(MercRosterState* s) {
    if (unsigned cost = FrameGetChild(s->frameId, GM_MERC_CHILD_COST))
        CtlTextMlSetCodedText(cost, TextEncodeId(GmMercenaryRosterChatterText((int)s->chatter)));
}

void MercShowChild(unsigned window, unsigned child, bool show) {
    if (unsigned frame = FrameGetChild(window, child))
        FrameShow(frame, show);
}

void MercEnableChild(unsigned window, unsigned child, bool enable) {
    if (unsigned frame = FrameGetChild(window, child))
        FrameEnable(frame, enable);
}

// Moves the window to a slot and sets the controls for one of three cases: the slot holds a
// mercenary (Apply on, Random off), the current character is a mercenary already (both off), or
// the slot is free for hiring (Random on). With no slots the selection is forced to 0 and Random
// stays off.
void MercSelect(MercRosterState* s, unsigned slot) {
    const unsigned id = s->frameId;
    s->selected = s->slotCount ? (int)slot : 0;
    const unsigned selected = (unsigned)s->selected;
    // Both children take the same message differently: the preview loads the slot's doll, the
    // picker only moves its mark.
    for (unsigned child : {(unsigned)GM_MERC_CHILD_PREVIEW, (unsigned)GM_MERC_CHILD_PICKER})
        if (unsigned frame = FrameGetChild(id, child))
            FrameSendMessage(frame, GM_MERC_MSG_SELECT, selected, 0);
    const unsigned info = FrameGetChild(id, GM_MERC_CHILD_INFO);
    if (const HeroData* hero = MercHero(selected)) {
        if (info)
            CtlTextMlSetCodedText(info, TextEncodeIdArgs(MERC_TEXT_PASS, TEXT_PARAM_STR1, hero->name, 0));
        // Hiring into an occupied slot is prevented here, by disabling Random and hiding the
        // chatter choice; the click handler does not test for an occupied slot again.
        MercShowChild(id, GM_MERC_CHILD_SPINNER, false);
        MercShowChild(id, GM_MERC_CHILD_COST, false);
        MercEnableChild(id, GM_MERC_CHILD_RANDOM, false);
        MercEnableChild(id, GM_MERC_CHILD_APPLY, true);
        return;
    }
    // An empty slot: the current character may be a mercenary already.
    const wchar_t* own = CharCliGetPlayerAltName2(MissionCliGetPlayerId());
    // The character is recognised by comparing names with the mercenaries in the account's slots.
    // An empty or null own name skips the search and counts as not yet hired.
    bool already = false;
    for (unsigned i = 0; own && own[0] && i < s->slotCount && !already; ++i)
        if (const HeroData* hero = MercHero(i))
            already = wcscmp(hero->name, own) == 0;
    if (info)
        CtlTextMlSetCodedText(info, TextEncodeId(already ? GM_MERC_TEXT_ALREADY : GM_MERC_TEXT_HIRE));
    MercShowChild(id, GM_MERC_CHILD_SPINNER, !already);
    MercShowChild(id, GM_MERC_CHILD_COST, !already);
    MercEnableChild(id, GM_MERC_CHILD_RANDOM, !already && s->slotCount != 0);
    MercEnableChild(id, GM_MERC_CHILD_APPLY, false);
}

// Shows the hero pool's present contents after a hire or dismissal, keeping the selected slot. The
// picker needs its own refresh message because selecting a slot does not reload its icons.
void MercRefresh(MercRosterState* s) {
    const unsigned selected = s->selected < 0 ? 0u : (unsigned)s->selected;
    if (unsigned preview = FrameGetChild(s->frameId, GM_MERC_CHILD_PREVIEW))
        FrameSendMessage(preview, GM_MERC_MSG_SELECT, selected, 0);
    if (unsigned picker = FrameGetChild(s->frameId, GM_MERC_CHILD_PICKER))
        FrameSendMessage(picker, GM_MERC_MSG_REFRESH, 0, 0);
    MercSelect(s, selected);
}

unsigned MercButton(unsigned window, unsigned child, unsigned textId, const wchar_t* name) {
    const unsigned button = FrameCreate(window, MERC_BUTTON_STYLE, child, UiCtlBtnProc, nullptr, name);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(textId));
    return button;
}

void MercCreate(const FrameMsgHdr* hdr) {
    // If the allocation fails the window has no state; its procedure checks for that before
    // handling notifications or state queries.
    MercRosterState* s = new (std::nothrow) MercRosterState();
    if (!s)
        return;
    *hdr->param = s;
    // The state is already attached at this point, before the children are created, so a
    // notification from a child finds it.
    const unsigned id = hdr->frameId;
    s->frameId = id;
    s->selected = -1;
    s->slotCount = GmMercenaryRosterSlotCount();
    MercButton(id, GM_MERC_CHILD_APPLY, MERC_TEXT_APPLY, L"Apply");
    MercButton(id, GM_MERC_CHILD_CANCEL, MERC_TEXT_CANCEL, L"Cancel");
    // The spinner only reports a step up or down. The chosen chatter lives in the window's state,
    // and the spinner's own position is not read.
    if (unsigned spinner = FrameCreate(id, MERC_SPINNER_STYLE, GM_MERC_CHILD_SPINNER, UiCtlSpinProc, nullptr,
                                       L"SpinnerChatter")) {
        const int32_t range[2] = {0, 10};
        FrameSendMessage(spinner, MERC_SPIN_MSG_RANGE, (uintptr_t)range, 0);
    }
    MercButton(id, GM_MERC_CHILD_RANDOM, MERC_TEXT_RANDOM, L"Random");
    FrameCreate(id, MERC_DOLL_STYLE, GM_MERC_CHILD_PREVIEW, GmMercenaryRosterPreviewProc, nullptr, L"Preview");
    FrameCreate(id, 0, GM_MERC_CHILD_INFO, CtlTextMlProc, nullptr, L"InfoText");
    FrameCreate(id, 0, GM_MERC_CHILD_COST, CtlTextMlProc, nullptr, L"CostText");
    // The count is sent before MercSelect runs at the end, so the icons exist when slot 0 is to be
    // marked.
    if (unsigned picker = FrameCreate(id, 0, GM_MERC_CHILD_PICKER, GmMercenaryRosterPickerProc, nullptr,
                                      L"RosterPicker"))
        FrameSendMessage(picker, GM_MERC_MSG_ICON_COUNT, s->slotCount, 0);
    FrameApplyForm(id, L"GmView-MercenaryRoster");
    // The state was value-initialised, so this shows chatter 0. MercSelect comes last because it
    // finds its children by code and silently passes over those not yet created.
    MercShowChatter(s);
    MercSelect(s, 0);
}

// Opens the confirmation for the selected mercenary; nothing is dismissed until the dialog reports
// acceptance to MercNotify. With no selection or an empty slot it logs a warning and opens
// nothing.
void MercAskName(MercRosterState* s) {
    const HeroData* hero = s->selected >= 0 ? MercHero((unsigned)s->selected) : nullptr;
    if (!hero) {
        LogMsg(LOG_SEVERITY_WARNING, "GmMercenaryRoster: slot %d holds no mercenary to dismiss", s->selected);
        return;
    }
    // A dialog still open is removed first, so the child code stays unique and the new dialog
    // carries the current name.
    if (unsigned old = FrameGetChild(s->frameId, GM_MERC_CHILD_DIALOG))
        FrameDestroy(old);
    s->dialogName = hero->name;
    const unsigned dialog = FrameCreate(s->frameId, MERC_DIALOG_STYLE, GM_MERC_CHILD_DIALOG, GmNameDialogProc,
                                        (void*)s->dialogName.c_str(), L"NameDialog");
    if (dialog)
        FramePushClass(dialog, UiCtlDlgProc, 0);
}

// Turns the children's notifications into actions. The Cancel case destroys the window and its
// state with it, so neither this function nor its caller may use the state afterwards.
void MercNotify(MercRosterState* s, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case GM_MERC_CHILD_APPLY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            MercAskName(s);
        break;
    case GM_MERC_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameDestroy(s->frameId);
        break;
    case GM_MERC_CHILD_RANDOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && s->selected >= 0 && s->slotCount) {
            // MercRefresh follows at once so that the preview, icons and buttons are set again
            // from the hero pool.
            CharCliEnableHero(ConstCharGetMercenaryHeroId((unsigned)s->selected), s->chatter);
            MercRefresh(s);
        }
        break;
    case GM_MERC_CHILD_SPINNER:
        // Steps through the chatters in a ring: up from 13 gives 0, down from 0 gives 13. Zero is
        // tested before subtracting because the index is unsigned and would otherwise wrap to a
        // huge value.
        if (n->notifyId == MERC_SPIN_NOTIFY_UP)
            s->chatter = s->chatter + 1 >= GM_MERC_CHATTERS ? 0 : s->chatter + 1;
        else if (n->notifyId == MERC_SPIN_NOTIFY_DOWN)
            s->chatter = s->chatter == 0 ? GM_MERC_CHATTERS - 1 : s->chatter - 1;
        else
            break;
        MercShowChatter(s);
        break;
    case GM_MERC_CHILD_PICKER:
        // The picker only reports a click; the selection changes here, and MercSelect sends it
        // back to the picker as a select message. Slots at or above the count are ignored.
        if (n->notifyId == GM_MERC_NOTIFY_SLOT && n->param1 < s->slotCount)
            MercSelect(s, (unsigned)n->param1);
        break;
    case GM_MERC_CHILD_DIALOG:
        // The dialog sends this while it still exists and destroys itself after this handler
        // returns.
        if (n->notifyId == GM_NAME_DIALOG_NOTIFY_ACCEPTED && s->selected >= 0 && s->slotCount) {
            CharCliDisableHero(ConstCharGetMercenaryHeroId((unsigned)s->selected));
            MercRefresh(s);
        }
        break;
    default:
        break;
    }
}

// ---- name dialog ----

void NameDialogCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    // The create message's parameter is the address of the creation pointer, not the pointer
    // itself, hence the extra dereference. The name is copied, so the dialog does not depend on
    // the caller's string later; null becomes an empty name, which can never be confirmed.
    const wchar_t* given = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
    std::wstring* name = new (std::nothrow) std::wstring(given ? given : L"");
    if (!name)
        return;
    // A name of 64 characters or more is cut to 63; one of 63 is kept whole. The cut name is both
    // the one shown and the one to be typed.
    if (name->size() >= MERC_DIALOG_NAME_CHARS)
        name->resize(MERC_DIALOG_NAME_CHARS - 1);
    *hdr->param = name;
    if (unsigned text = FrameCreate(id, 0x300, GM_NAME_DIALOG_CHILD_TEXT, CtlTextProc, nullptr, L"Text"))
        CtlTextSetCodedText(text, TextEncodeIdArgs(GM_MERC_TEXT_NAME, TEXT_PARAM_STR1, name->c_str(), 0));
    const unsigned edit = FrameCreate(id, 0x2C300, GM_NAME_DIALOG_CHILD_EDIT, UiCtlEditProc, nullptr, L"Edit");
    if (unsigned accept = FrameCreate(id, 0x24300, GM_NAME_DIALOG_CHILD_ACCEPT, UiCtlBtnProc, nullptr, L"Accept")) {
        CtlBtnSetCodedText(accept, TextEncodeId(MERC_TEXT_ACCEPT));
        // Starts disabled because nothing has been typed; the edit's notifications enable it once
        // the text matches.
        FrameEnable(accept, false);
    }
    if (unsigned cancel = FrameCreate(id, 0x22300, GM_NAME_DIALOG_CHILD_CANCEL, UiCtlBtnProc, nullptr, L"Cancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(MERC_TEXT_CANCEL));
    if (edit)
        FrameSetFocus(edit);
    FrameSetTextStyle(id, MERC_DIALOG_TEXT_STYLE);
}

float NameDialogHeight(unsigned child, float width) {
    if (!child)
        return 0;
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(child, &limits).h;
}

// Coordinates start at the bottom left and y grows upwards, so a child's position is its lower
// edge.
void NameDialogPlace(unsigned child, float x, float y, float w, float h) {
    if (!child)
        return;
    const FramePointF at = {x, y};
    const FrameSizeF size = {w, h};
    FrameSetPlacement(child, &at, &size);
}

// The text on top, the edit one font height below it; the buttons 3 and 2
// side by side from the right along the bottom, 120 wide.
void NameDialogLayout(unsigned id, const FrameClientChangedRecord* record) {
    // Without a record or with an empty client area there is nothing to place, and the children
    // keep their positions.
    if (!record || record->clientWidth <= 0 || record->clientHeight <= 0)
        return;
    const float f = FrameGetFontHeight(id);
    const float w = record->clientWidth;
    float y = record->clientHeight;
    const unsigned text = FrameGetChild(id, GM_NAME_DIALOG_CHILD_TEXT);
    // y is the upper edge still free. With a client height of 126, font height 16, text 40 and
    // edit 24, the text occupies 86 to 126, y drops to 70 and the edit occupies 46 to 70. A button
    // 30 high then leaves a gap of 16, the second gap counted in GmNameDialogLayout.
    float h = NameDialogHeight(text, w);
    NameDialogPlace(text, 0, y - h, w, h);
    y -= h + f;
    const unsigned edit = FrameGetChild(id, GM_NAME_DIALOG_CHILD_EDIT);
    h = NameDialogHeight(edit, w);
    NameDialogPlace(edit, 0, y - h, w, h);
    const float bw = GM_NAME_DIALOG_BUTTON_WIDTH;
    const unsigned cancel = FrameGetChild(id, GM_NAME_DIALOG_CHILD_CANCEL);
    const unsigned accept = FrameGetChild(id, GM_NAME_DIALOG_CHILD_ACCEPT);
    // Both buttons stand on the bottom edge with their own heights. With a client width of 400 and
    // buttons of 120, Cancel starts at 280 and Accept at 160.
    NameDialogPlace(cancel, w - bw, 0, bw, NameDialogHeight(cancel, bw));
    NameDialogPlace(accept, w - 2 * bw, 0, bw, NameDialogHeight(accept, bw));
}

}  // namespace

unsigned GmMercenaryRosterSlotCount() {
    unsigned count = 0;
    for (unsigned i = 0; i < GM_MERC_ACCOUNT_VALUES; ++i) {
        const unsigned value = AcctCliGetUnlockSlot(GM_MERC_ACCOUNT_VALUE_FIRST + i);
        // Adds with a ceiling of 9, the marker for too many slots. Testing the value alone first
        // keeps a huge one from wrapping the unsigned sum: 7 + 0xFFFFFFFF would come out as 6.
        // Once at 9 the count stays there, because even adding 0 exceeds 8. Values 3, 4 and 2 run
        // 3, 7, 9 and end as 8 with a warning; 4, 4 and 0 give 8 without one.
        count = value > CONST_CHAR_MERCENARY_SLOTS || count + value > CONST_CHAR_MERCENARY_SLOTS
                    ? CONST_CHAR_MERCENARY_SLOTS + 1u
                    : count + value;
    }
    if (count > CONST_CHAR_MERCENARY_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmMercenaryRoster: more than %u mercenary slots, %u used",
               (unsigned)CONST_CHAR_MERCENARY_SLOTS, (unsigned)CONST_CHAR_MERCENARY_SLOTS);
        count = CONST_CHAR_MERCENARY_SLOTS;
    }
    return count;
}

// Accepts any integer by wrapping it into the table. The cast keeps the remainder signed: with 14
// chatters, -1 leaves -1 and becomes 13, while 15 becomes 1.
unsigned GmMercenaryRosterChatterText(int chatter) {
    int index = chatter % (int)GM_MERC_CHATTERS;
    if (index < 0)
        index += GM_MERC_CHATTERS;
    return s_mercChatterTexts[index];
}

int GmMercenaryRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    MercRosterState* s = GmHairStyleStateOf<MercRosterState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (GmHairStyleCreateCheck(hdr))
            MercCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<MercRosterState>(hdr);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (s) {
                // Returns directly after the call because a click on Cancel has destroyed the
                // window and s with it.
                MercNotify(s, n);
                return 1;
            }
        }
        break;
    case GM_MERC_MSG_STATE:
        // Copies the selection, chatter and slot count into the caller's structure; the result 0
        // means that nothing was written.
        if (s && param2) {
            *reinterpret_cast<GmMercenaryRosterState*>(param2) = {s->selected, s->chatter, s->slotCount};
            return 1;
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmMercenaryRosterPickerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    MercPickerState* s = GmHairStyleStateOf<MercPickerState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if ((s = GmHairStyleCreateState<MercPickerState>(hdr)) != nullptr) {
            // The icons: a frame list in the stylist's one row.
            if (unsigned icons = FrameCreate(hdr->frameId, 0, MERC_ICONS_CHILD, CtlFrameListProc, nullptr, L"Icons")) {
                // The row handlers are installed while the list is still empty; the icons are
                // added later, when the window sends the slot count.
                FrameSendMessage(icons, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, (uintptr_t)GmHairStyleRowLayout, 0);
                FrameSendMessage(icons, CTL_FRAMELIST_MSG_MEASURE_HANDLER, (uintptr_t)GmHairStyleRowMeasure, 0);
            }
            FrameApplyForm(hdr->frameId, L"GmView-StylistOptions");
        }
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<MercPickerState>(hdr);
        break;
    case GM_MERC_MSG_ICON_COUNT:
        if (s)
            MercPickerSetCount(s, (unsigned)param1);
        return 1;
    case GM_MERC_MSG_SELECT:
        if (s)
            MercPickerSelect(s, (unsigned)param1);
        return 1;
    case GM_MERC_MSG_REFRESH:
        if (s)
            MercPickerRefresh(s);
        return 1;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1)) {
            // The opacities are touched only for the fade's own timer code and when the fade step
            // reports true.
            if (s && t->code == GM_HAIR_FADE_TIMER && GmHairStyleFadeStep(hdr->frameId, &s->fade, t->elapsed))
                MercPickerFadeApply(s);
            return 1;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // An icon's notification arrives wrapped: the list sends its own record, whose param1
            // points to the icon's record, whose param1 in turn is the slot. Other list
            // notifications yield null here and are dropped.
            const FrameNotifyRecord* item = n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM
                                                ? reinterpret_cast<const FrameNotifyRecord*>(n->param1)
                                                : nullptr;
            if (s && item && item->notifyId == GM_MERC_NOTIFY_SLOT) {
                // Valid slots run from 0 to iconCount - 1; others are not passed on to the window.
                if (item->param1 >= s->iconCount) {
                    AssertFail("index <= m_iconCount", __FILE__, __LINE__);
                    return 1;
                }
                FrameNotify(hdr->frameId, GM_MERC_NOTIFY_SLOT, item->param1, 0);
            }
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            MercPlaceFill(MercPickerIcons(hdr->frameId), r->clientWidth, r->clientHeight);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmMercenaryRosterIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // One constant description shared by the icons. Its message and notification ids connect the
    // common tile code to this picker: the first sets the mark sent by MercPickerSelect, the
    // second is what the picker forwards to the window.
    static const GmHairStyleTileKind kind = {0, MERC_ICON_COLOUR, MERC_ICON_COLOUR_SELECTED,
                                             GM_MERC_MSG_ICON_SELECTED, GM_MERC_NOTIFY_SLOT, MERC_ICON_SIZE};
    return GmHairStyleTileProcess(kind, hdr, param1, param2);
}

int GmMercenaryRosterPreviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    MercPreviewState* s = GmHairStyleStateOf<MercPreviewState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if ((s = GmHairStyleCreateState<MercPreviewState>(hdr)) != nullptr) {
            // The classes are pushed before the settings below, since the doll messages need
            // GmDollProc on the frame to receive them.
            FramePushClass(hdr->frameId, UiArtInsetProc, 0);
            FramePushClass(hdr->frameId, GmDollProc, 0);
            GmHairStyleDollColour(hdr->frameId, MERC_PREVIEW_BACKGROUND);
            const GmDollMode mode = {1, 1, 6};
            FrameSendMessage(hdr->frameId, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
            FrameSendMessage(hdr->frameId, GM_DOLL_MSG_SET_FOCUS, 6, 1);
            // Registered so that a change of the player's equipment reaches this procedure and the
            // preview of an empty slot follows it.
            FrameRegisterMessage(hdr->frameId, MERC_ITEM_UI_EQUIP_A);
            FrameRegisterMessage(hdr->frameId, MERC_ITEM_UI_EQUIP_B);
            MercPreviewShow(s);
        }
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<MercPreviewState>(hdr);
        break;
    case GM_MERC_MSG_SELECT:
        if (s) {
            if (!(param1 < CONST_CHAR_MERCENARY_SLOTS)) {
                AssertFail("slot < 8", __FILE__, __LINE__);
                return 1;
            }
            s->slot = (unsigned)param1;
            MercPreviewShow(s);
        }
        return 1;
    case MERC_ITEM_UI_EQUIP_A:
    case MERC_ITEM_UI_EQUIP_B:
        // Rebuilds the whole doll whichever slot is selected; for a mercenary this loads the same
        // hero record again.
        if (s)
            MercPreviewShow(s);
        break;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1)) {
            if (s && t->code == GM_HAIR_FADE_TIMER && GmHairStyleFadeStep(hdr->frameId, &s->fade, t->elapsed))
                GmHairStyleDollOpacity(hdr->frameId, s->fade.Value());
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmNameDialogProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    case FRAME_MSG_CREATE:
        if (GmHairStyleCreateCheck(hdr))
            NameDialogCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<std::wstring>(hdr);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const std::wstring* name = GmHairStyleStateOf<std::wstring>(hdr);
        // The name passed here belongs to the dialog's state and may be gone once a button was
        // handled, so the procedure returns without touching the dialog again. Unhandled
        // notifications go on to the default procedure.
        if (name && GmNameDialogNotify(hdr->frameId, reinterpret_cast<const FrameNotifyRecord*>(param1),
                                       name->c_str()))
            return 0;
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        // Places the children in the size the dialog was given, whereas the size query below
        // computes the size it asks for.
        NameDialogLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        GmNameDialogLayout(hdr->frameId, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
