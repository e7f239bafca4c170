// In-game window table and the game view's visibility masks.
//
// s_floatingDialogs holds one row per window that the player can open over
// the world; the row index is the dialog number and the window is the game
// view's child with code dialog + 18.  A window exists exactly while it is
// open: DialogShow creates it (the row's procedure with the dialog frame
// class pushed on top, its title, its key label, its placement from the
// row's window preference) and destroys it on close.  What survives a
// close, and a run of the program, is the window preference: for
// remembered rows (persistence bit 0x1) its visible bit follows every open
// and close, and the game view reopens those windows when it is created.
//
// A window that neither the form "GmView-Dialog" (nor the form its opener
// passes) nor its preference places is centred in the game view at a
// usable size when it opens (DialogPlaceUnplaced), so it never lies as its
// bare border at the bottom left, not even for one frame.
//
// Visibility masks: one byte per child code below
// CONTROL_DIRECTLY_MAPPED_TERM, one bit per reason to hide; a child is
// shown exactly when its byte is 0.  There is one game view at a time, so
// one set of masks, bound to the game view that cleared it last.
#include "qv/ui/game/attributes/attribframe.h"
#include "qv/ui/game/autotourn/atnmain.h"
#include "qv/ui/game/gmwindows.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/constkey.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/feat/featboard.h"
#include "qv/ui/game/gmselectmission.h"
#include "qv/ui/game/gmskilltome.h"
#include "qv/ui/game/gmdlgskillcapture.h"
#include "qv/ui/game/gmdlgskillplace.h"
#include "qv/ui/game/gmdeckbuilder.h"
#include "qv/ui/game/gmdye.h"
#include "qv/ui/game/gmfriends.h"
#include "qv/ui/game/gmhairstyle.h"
#include "qv/ui/game/gmmercenaryroster.h"
#include "qv/ui/game/gmnpc.h"
#include "qv/ui/game/gmagentcommander.h"
#include "qv/ui/game/gmannouncement.h"
#include "qv/ui/game/gmhelpguide.h"
#include "qv/ui/game/gmpetcommander.h"
#include "qv/ui/game/gmstartmenu.h"
#include "qv/ui/game/gmtrade.h"
#include "qv/ui/game/gmvote.h"
#include "qv/ui/game/guild/guildwindow.h"
#include "qv/ui/game/inventory/inv.h"
#include "qv/ui/game/inventory/invaux.h"
#include "qv/ui/game/inventory/invsalvage.h"
#include "qv/ui/game/inventory/invaccount.h"
#include "qv/ui/game/inventory/invequipset.h"
#include "qv/ui/game/map/gmmapwindow.h"
#include "qv/ui/game/observe/obgameselect.h"
#include "qv/ui/game/party/ptbattleguide.h"
#include "qv/ui/game/party/ptminionroster.h"
#include "qv/ui/game/party/ptsearch.h"
#include "qv/ui/game/pvpitem/pvpitemcreate.h"
#include "qv/ui/game/quest/questlog.h"
#include "qv/ui/game/score/scorechart.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uictl.h"

namespace {

// The rows, transcribed field by field: procedure, frame name, dialog
// style, frame style, persistence, title, key control, start-menu item,
// window preference.
const GmFloatingDialog s_floatingDialogs[DLG_COUNT] = {
    {GmAgentCommanderProc, L"AgentCommander0", 0x63, 0x20, 1, 100298, 220, 17, 51},
    {GmAgentCommanderProc, L"AgentCommander1", 0x63, 0x20, 1, 100298, 221, 17, 52},
    {GmAgentCommanderProc, L"AgentCommander2", 0x63, 0x20, 1, 100298, 222, 17, 53},
    {GmAgentCommanderProc, L"AgentCommander3", 0x63, 0x20, 1, 100298, 294, 17, 94},
    {GmAgentCommanderProc, L"AgentCommander4", 0x63, 0x20, 1, 100298, 295, 17, 95},
    {GmAgentCommanderProc, L"AgentCommander5", 0x63, 0x20, 1, 100298, 296, 17, 96},
    {GmAgentCommanderProc, L"AgentCommander6", 0x63, 0x20, 1, 100298, 297, 17, 97},
    {GmAnnouncementProc, L"Announcement", 0x59, 0x20, 0, 823, 298, 17, 102},
    {GmAttributesProc, L"Attributes", 0x59, 0x20, 1, 706, 138, 1, 54},
    {GmAutoTournProc, L"AutoTourn", 0x59, 0x20, 0, 100298, 298, 17, 55},
    {GmDeckBuilderProc, L"DeckBuilder", 0x59, 0x20, 1, 100298, 143, 2, 56},
    {GmDyeProc, L"Dye", 0x59, 0x20, 0, 56399, 298, 17, 57},
    {GmFeatBoardProc, L"FeatBoard", 0x59, 0x20, 0, 100298, 298, 17, 102},
    {GmFriendsProc, L"Friends", 0x59, 0x20, 1, 1343, 185, 4, 58},
    {GmGuildProc, L"Guild", 0x59, 0x20, 1, 1344, 186, 5, 59},
    {GmHairStyleProc, L"HairStyle", 0x41, 0x20, 0, 84433, 298, 17, 60},
    {GmHelpGuideProc, L"HelpGuide", 0x59, 0x20, 1, 69097, 228, 6, 61},
    {GmInventoryProc, L"Inventory", 0x41, 0x20, 1, 100298, 139, 7, 62},
    {GmInvAccountProc, L"InvAccount", 0x41, 0x20, 0, 795, 298, 17, 63},
    {GmInvAggregateProc, L"InvAggregate", 0x59, 0x20, 1, 843, 184, 0, 64},
    // Frame style 0 and persistence 0x20 (a bit that is never read): the
    // auxiliary inventory is neither a popup nor remembered.
    {GmInvAuxiliaryProc, L"InvAuxiliary", 0x41, 0, 0x20, 802, 298, 17, 65},
    {GmInvEquipSetProc, L"InvEquipSet", 0x41, 0x20, 0, 1161, 298, 17, 102},
    {GmInvUpgradeProc, L"InvUpgrade", 0x41, 0x30, 0, 39909, 298, 17, 91},
    {GmMapWindowProc, L"MapWindow", 0x59, 0x20, 1, 100298, 182, 9, 66},
    {GmMercenaryRosterProc, L"MercenaryRoster", 0x41, 0x20, 0, 93655, 298, 17, 102},
    {GmNpcInteractProc, L"NPCInteract", 0x1, 0x20, 0, 100298, 298, 17, 102},
    {GmObserveSelectProc, L"ObserveSelect", 0x59, 0x20, 1, 827, 194, 10, 68},
    {GmPartyBattleProc, L"PartyBattle", 0x59, 0x20, 0, 100298, 298, 17, 71},
    {GmPartyMinionsProc, L"PartyMinions", 0x59, 0x20, 3, 88052, 253, 17, 93},
    {GmPartySearchProc, L"PartySearch", 0x59, 0x20, 1, 52266, 191, 14, 73},
    {GmPetCommanderProc, L"PetCommanderPlayer", 0x63, 0x20, 0, 100298, 223, 17, 74},
    {GmPetCommanderProc, L"PetCommanderHero0", 0x63, 0x20, 0, 100298, 224, 17, 75},
    {GmPetCommanderProc, L"PetCommanderHero1", 0x63, 0x20, 0, 100298, 225, 17, 76},
    {GmPetCommanderProc, L"PetCommanderHero2", 0x63, 0x20, 0, 100298, 226, 17, 77},
    {GmPetCommanderProc, L"PetCommanderHero3", 0x63, 0x20, 0, 100298, 254, 17, 98},
    {GmPetCommanderProc, L"PetCommanderHero4", 0x63, 0x20, 0, 100298, 255, 17, 99},
    {GmPetCommanderProc, L"PetCommanderHero5", 0x63, 0x20, 0, 100298, 256, 17, 100},
    {GmPetCommanderProc, L"PetCommanderHero6", 0x63, 0x20, 0, 100298, 257, 17, 101},
    {GmPvpItemCreateProc, L"PvpItemCreate", 0x59, 0x20, 0, 50515, 218, 17, 78},
    {GmQuestProc, L"Quest", 0x59, 0x20, 1, 1116, 142, 15, 79},
    {GmSalvageProc, L"Salvage", 0x41, 0x30, 0, 38526, 298, 17, 80},
    {GmScoreChartProc, L"ScoreChart", 0x59, 0x20, 1, 1151, 189, 16, 81},
    {GmSelectMissionProc, L"SelectMission", 0x59, 0x20, 0, 836, 298, 17, 83},
    {GmDlgSkillCaptureProc, L"DlgSkillCapture", 0x59, 0x20, 0, 860, 298, 17, 102},
    {GmDlgSkillPlaceProc, L"DlgSkillPlace", 0x1, 0x20, 0, 100298, 298, 17, 102},
    {GmSkillTomeProc, L"SkillTome", 0x59, 0x20, 0, 100298, 298, 17, 84},
    {TemplatesCodeProc, L"TempltCodeEquip", 0x41, 0x20, 0, 50525, 209, 17, 102},
    {TemplatesCodeProc, L"TempltCodeSkill", 0x41, 0x20, 0, 50526, 210, 17, 102},
    {TemplatesLoadProc, L"TempltLoadEquip", 0x59, 0x20, 0, 50525, 209, 17, 85},
    {TemplatesLoadProc, L"TempltLoadSkill", 0x59, 0x20, 0, 50526, 210, 17, 85},
    {TemplatesManageProc, L"TempltManage", 0x59, 0x20, 0, 54203, 211, 17, 87},
    {TemplatesSaveProc, L"TempltSaveEquip", 0x59, 0x20, 0, 50530, 212, 17, 88},
    {TemplatesSaveProc, L"TempltSaveSkill", 0x59, 0x20, 0, 50531, 213, 17, 89},
    {GmDlgTradeProc, L"DlgTrade", 0x41, 0x20, 0, 100298, 298, 17, 90},
    {GmVendorProc, L"Vendor", 0x59, 0x20, 0, 100298, 298, 17, 102},
    {GmVendorProc, L"NPCInteract", 0x41, 0x20, 0, 100298, 298, 17, 102},
    {GmVoteProc, L"Vote", 0x0, 0x30, 0, 100298, 298, 17, 102},
};

// Indexed by templates dialog number, so the entries must stay in the order of that numbering. The
// array size is fixed by DLG_TEMPLATE_DIALOGS: if that count grows without a new entry here, the
// missing slot is zero and silently means dialog 0, the first agent commander.
const unsigned s_templateToDialogMap[DLG_TEMPLATE_DIALOGS] = {
    DLG_TEMPLATES_CODE_EQUIP, DLG_TEMPLATES_CODE_SKILL, DLG_TEMPLATES_LOAD_EQUIP, DLG_TEMPLATES_LOAD_SKILL,
    DLG_TEMPLATES_MANAGE,     DLG_TEMPLATES_SAVE_EQUIP, DLG_TEMPLATES_SAVE_SKILL,
};

// One optional replacement procedure per row. Static storage starts as null, and null means that
// the row's own procedure is used.
FRAMEPROC s_gmWindowsTestProc[DLG_COUNT];

// The frame field tells which game view the bytes belong to. It works as a cache tag: the bytes
// only count for a caller that passes the same frame.
struct GmWindowsMasks {
    unsigned frame;
    uint8_t mask[CONTROL_DIRECTLY_MAPPED_TERM];
};
GmWindowsMasks s_gmWindowsMasks;

// Asking for another frame rebinds the single set and wipes it, so even a plain read through
// ControlGetMask with a different frame drops every hide reason of the previous view. The returned
// pointer leads into the shared array, and callers must check the code against
// CONTROL_DIRECTLY_MAPPED_TERM before indexing.
uint8_t* GmWindowsMasksOf(unsigned frame) {
    if (s_gmWindowsMasks.frame != frame)
        ControlMasksClear(frame);
    return s_gmWindowsMasks.mask;
}

// Indexes both tables without a check, so the dialog number must already have passed
// GmWindowsCheckDialog.
FRAMEPROC GmWindowsProcOf(unsigned dialog) {
    return s_gmWindowsTestProc[dialog] ? s_gmWindowsTestProc[dialog] : s_floatingDialogs[dialog].frameProc;
}

// The first key bound to a key control, or false.
bool GmWindowsBoundKey(unsigned keyControl, unsigned* osKey) {
    // This exit leaves osKey untouched, so the result may be read only after a true return.
    if (keyControl == GM_DLG_KEY_NONE)
        return false;
    unsigned index = 0;
    return FrameTranslateOsKey(keyControl, &index, osKey) != 0;
}

// Works from the window and its row alone, which lets both DialogShow on creation and
// DialogRefreshTitles on an open window use it. A row without a title leaves the window's title as
// it is.
void GmWindowsSetTitleAndKey(unsigned window, const GmFloatingDialog& row) {
    if (row.titleTextId != GM_DLG_TITLE_NONE)
        FrameSetTitle(window, TextEncodeId(row.titleTextId));
    unsigned osKey = 0;
    if (GmWindowsBoundKey(row.keyControl, &osKey))
        FrameSetHotkey(window, ConstKeyGetDisplayName(osKey));
}

// Gate for the dialog numbers that callers pass in. The code goes on after the assertion report,
// so each caller must still leave on false, before it touches s_floatingDialogs. The number is
// unsigned, so a negative value converted to it becomes huge and is refused too.
bool GmWindowsCheckDialog(unsigned dialog) {
    if (dialog < DLG_COUNT)
        return true;
    AssertFail("dialog < arrsize(s_floatingDialogs)", __FILE__, __LINE__);
    return false;
}

}  // namespace

// The pointer leads into the constant table: it stays valid for the whole run and must not be
// freed. It is null for a number out of range.
const GmFloatingDialog* DialogGetRow(unsigned dialog) {
    return GmWindowsCheckDialog(dialog) ? &s_floatingDialogs[dialog] : nullptr;
}

unsigned DialogFromTemplate(unsigned templatesDialog) {
    if (!(templatesDialog < DLG_TEMPLATE_DIALOGS)) {
        AssertFail("templatesDialog < arrsize(templateToDialogMap)", __FILE__, __LINE__);
        // DLG_COUNT is no valid row, so passing this result on to DialogShow or DialogGetFrame is
        // refused there and gives 0 instead of opening a wrong window.
        return DLG_COUNT;
    }
    return s_templateToDialogMap[templatesDialog];
}

// Returns 0 both for a closed window and for a bad number. Example: row 8, Attributes, is looked
// up as child code 8 + 18 = 26.
unsigned DialogGetFrame(unsigned frame, unsigned dialog) {
    if (!GmWindowsCheckDialog(dialog))
        return 0;
    return FrameGetChild(frame, dialog + GM_VIEW_CODE_FIRST_WINDOW);
}

// The counterpart of DialogSavePlacement: it turns the stored record into a position and that into
// a frame placement. The caller must have ruled out GM_DLG_PREF_NONE. The rectangle is set first
// and the fixed dimensions are reset after it, because the other order would bring the stored
// width or height back.
void DialogPlaceFromPref(unsigned window, unsigned prefWindow, uint32_t dialogStyle) {
    PrefWindow stored = {};
    PrefGetWindow(prefWindow, &stored);
    PrefWindowPosition position = {};
    PrefWindowToPosition(&stored, &position);
    const FramePlacement placement = {position.flags, {position.p1, position.p2, position.p3, position.p4}};
    FrameSetRect(window, &placement);
    // A size the user cannot change comes from the window itself.
    if (!(dialogStyle & UI_DLG_STYLE_SIZE_WIDTH))
        FrameSetWidth(window, 0.0f);
    if (!(dialogStyle & UI_DLG_STYLE_SIZE_HEIGHT))
        FrameSetHeight(window, 0.0f);
}

namespace {

// The fallback place of one open window; true when it placed it.
bool DialogPlaceOneUnplaced(unsigned window, unsigned dialog) {
    // False means that the window already had a place, so nothing is changed and nothing is
    // logged.
    if (!UiCtlDlgPlaceUnplaced(window, s_floatingDialogs[dialog].dialogStyle))
        return false;
    LogMsg(LOG_SEVERITY_NOTE, "DialogPlaceUnplaced: %ls has no form place nor a stored one; centred",
           s_floatingDialogs[dialog].frameName);
    return true;
}

}  // namespace

// Returns the window, or 0 after a close, a bad number or a failed creation. An open window is
// kept and brought forward when there is no createParam; with one it is destroyed and built again,
// because the parameter is handed over only at creation.
unsigned DialogShow(unsigned frame, unsigned dialog, bool show, void* createParam, const wchar_t* openerForm) {
    if (!GmWindowsCheckDialog(dialog))
        return 0;
    const GmFloatingDialog& row = s_floatingDialogs[dialog];
    const FRAMEPROC proc = GmWindowsProcOf(dialog);
    // Records the request rather than the outcome: the bit is written before any frame is touched,
    // and also when a window that is not open is closed. Example: persistence 3 (PartyMinions)
    // contains bit 0x1 and is written, 0x20 (InvAuxiliary) does not and is skipped.
    if ((row.persistence & GM_DLG_PERSIST_REMEMBER) && row.prefWindow != GM_DLG_PREF_NONE)
        PrefSetWindowVisible(row.prefWindow, show);
    const unsigned code = dialog + GM_VIEW_CODE_FIRST_WINDOW;
    unsigned window = FrameGetChild(frame, code);
    if (!show) {
        // Closing a window that is not open is allowed and does nothing here, which
        // DialogCloseNpcInteract relies on.
        if (window)
            FrameDestroy(window);
        return 0;
    }
    if (window) {
        if (!createParam) {
            // Forms are applied to the game view, not to the window itself. Title, key label and
            // stored placement are left alone on this path, so a window the player has moved is
            // not put back from its preference.
            if (openerForm)
                FrameApplyForm(frame, openerForm);
            FrameActivatePopup(window);
            return window;
        }
        // The old window must go first, since the new one takes the same child code and lookups by
        // code expect one window per dialog.
        FrameDestroy(window);
    }
    window = FrameCreate(frame, row.frameStyle, code, proc, createParam, row.frameName);
    if (!window) {
        LogMsg(LOG_SEVERITY_WARNING, "DialogShow: the window %ls (row %u) could not be created", row.frameName,
               dialog);
        return 0;
    }
    // ControlSetShown can only hide children that exist at the time. A window created while a
    // reason to hide is active must therefore pick up its mask here, or it would appear in the
    // middle of a cinematic, for example. The range check comes first because the code indexes the
    // mask bytes.
    if (!(code < CONTROL_DIRECTLY_MAPPED_TERM))
        AssertFail("controlCode < CONTROL_DIRECTLY_MAPPED_TERM", __FILE__, __LINE__);
    else if (GmWindowsMasksOf(frame)[code])
        FrameShow(window, 0);
    FramePushClass(window, UiCtlDlgProc, row.dialogStyle);
    GmWindowsSetTitleAndKey(window, row);
    // The order sets the priority, as later steps override earlier ones: the common form, then the
    // opener's form, then the stored preference.
    FrameApplyForm(frame, L"GmView-Dialog");
    if (openerForm)
        FrameApplyForm(frame, openerForm);
    if (row.prefWindow != GM_DLG_PREF_NONE)
        DialogPlaceFromPref(window, row.prefWindow, row.dialogStyle);
    // Must stay last, since it can tell whether a window is still without a place only after the
    // forms and the preference have been applied.
    DialogPlaceOneUnplaced(window, dialog);
    return window;
}

// Repeats the fallback for the windows that are open now; those that already have a place are left
// as they are.
void DialogPlaceUnplaced(unsigned frame) {
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog)
        if (unsigned window = FrameGetChild(frame, dialog + GM_VIEW_CODE_FIRST_WINDOW))
            DialogPlaceOneUnplaced(window, dialog);
}

unsigned DialogToggle(unsigned frame, unsigned dialog, void* createParam) {
    if (!GmWindowsCheckDialog(dialog))
        return 0;
    // Open means that the window exists, not that it can be seen: a window hidden by its mask
    // counts as open and is closed by a toggle. createParam matters only when the toggle opens.
    return DialogShow(frame, dialog, DialogGetFrame(frame, dialog) == 0, createParam);
}

// Two rows of the table carry the frame name NPCInteract, one with the NPC procedure and one with
// the vendor procedure, so both dialogs are closed without asking which one is open.
void DialogCloseNpcInteract(unsigned frame) {
    DialogShow(frame, DLG_NPC_INTERACT, false, nullptr);
    DialogShow(frame, DLG_VENDOR_NPC_INTERACT, false, nullptr);
}

// Uses FrameClose instead of DialogShow, so this function itself does not write the visible bits
// of remembered rows. The trade window stays open, and the chat is sent its display state message
// even when no dialog was open.
void DialogCloseAll(unsigned frame) {
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog) {
        if (dialog == DLG_TRADE)
            continue;
        if (unsigned window = DialogGetFrame(frame, dialog))
            FrameClose(window);
    }
    if (unsigned chat = FrameGetChild(frame, GM_VIEW_CODE_CHAT))
        FrameSendMessage(chat, GM_CHAT_MSG_DISPLAY_STATE0, 0, 0);
}

// Accepts only direct children of the game view. A null or invalid frame, or one nested deeper, is
// ignored, as is a child that has no window preference.
void DialogSavePlacement(unsigned frame, unsigned movedFrame) {
    if (!movedFrame || !FrameIsValid(movedFrame) || FrameGetParentId(movedFrame) != frame)
        return;
    const unsigned code = FrameGetChildId(movedFrame);
    unsigned pref = GM_DLG_PREF_NONE;
    // The party window has a preference but no row in the table, so its code is matched by itself.
    // For the others the range check keeps the row index valid: code 26 gives 26 - 18 = row 8,
    // Attributes, with preference 54. The vendor window is saved under its own preference instead
    // of the one in its row.
    if (code == CONTROL_PARTY_MAIN)
        pref = GM_DLG_PREF_PARTY;
    else if (code >= GM_VIEW_CODE_FIRST_WINDOW && code <= GM_VIEW_CODE_LAST_WINDOW)
        pref = code - GM_VIEW_CODE_FIRST_WINDOW == DLG_VENDOR
                   ? (unsigned)GM_DLG_PREF_VENDOR
                   : s_floatingDialogs[code - GM_VIEW_CODE_FIRST_WINDOW].prefWindow;
    if (pref == GM_DLG_PREF_NONE)
        return;
    FramePlacement placement = {};
    FrameGetPosition(movedFrame, &placement);
    const PrefWindowPosition position = {placement.flags, placement.p[0], placement.p[1], placement.p[2],
                                         placement.p[3]};
    PrefWindow record;
    PrefGetWindowPlacement(pref, &position, &record);
    PrefSetWindow(pref, &record);
}

// Title and key label are otherwise set only when a window is created, so open windows need this
// call to pick up a changed key binding.
void DialogRefreshTitles(unsigned frame) {
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog)
        if (unsigned window = DialogGetFrame(frame, dialog))
            GmWindowsSetTitleAndKey(window, s_floatingDialogs[dialog]);
}

// A row is reopened only if it is remembered, its visible bit is set, and it either has an enabled
// start-menu item or, lacking an item, carries the reopen bit.
void DialogReopenRemembered(unsigned frame) {
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog) {
        const GmFloatingDialog& row = s_floatingDialogs[dialog];
        if (!(row.persistence & GM_DLG_PERSIST_REMEMBER))
            continue;
        const bool hasItem = row.startMenuItem != GM_DLG_MENU_NONE;
        if (!hasItem && !(row.persistence & GM_DLG_PERSIST_REOPEN))
            continue;
        if (row.prefWindow == GM_DLG_PREF_NONE || !PrefGetWindowVisible(row.prefWindow))
            continue;
        // A window whose menu item is disabled stays closed, but its visible bit is not cleared,
        // so a later call can still reopen it. Opening writes the bit again with the value it
        // already has.
        if (!hasItem || GmStartMenuIsItemEnabled(row.startMenuItem))
            DialogShow(frame, dialog, true, nullptr);
    }
}

// Touches only the bytes, not the frames: a child that is hidden now stays hidden until the next
// ControlSetShown for its code. A new game view should call this itself, because GmWindowsMasksOf
// compares frame ids only and would keep old masks if an id were used again.
void ControlMasksClear(unsigned frame) {
    s_gmWindowsMasks.frame = frame;
    memset(s_gmWindowsMasks.mask, 0, sizeof(s_gmWindowsMasks.mask));
}

uint8_t ControlGetMask(unsigned frame, unsigned code) {
    if (!(code < CONTROL_DIRECTLY_MAPPED_TERM)) {
        AssertFail("controlCode < CONTROL_DIRECTLY_MAPPED_TERM", __FILE__, __LINE__);
        // The 0 for a bad code reads the same as a shown child, so the result alone does not
        // reveal the error.
        return 0;
    }
    return GmWindowsMasksOf(frame)[code];
}

// Reasons are bits, not counters: hiding twice for one reason is undone by a single show. Example:
// hidden for types 1 and 3 the byte is 2 + 8 = 10; showing for type 1 leaves 8 and the child stays
// hidden, showing for type 3 gives 0 and it appears.
void ControlSetShown(unsigned frame, unsigned code, bool show, unsigned showType) {
    if (!(code < CONTROL_DIRECTLY_MAPPED_TERM)) {
        AssertFail("controlCode < CONTROL_DIRECTLY_MAPPED_TERM", __FILE__, __LINE__);
        return;
    }
    // The reason must fit the byte, as a bit from 8 upwards would be cut off by the cast and the
    // hide would be lost.
    if (!(showType < SHOW_TYPES)) {
        AssertFail("showType < SHOW_TYPES", __FILE__, __LINE__);
        return;
    }
    uint8_t& mask = GmWindowsMasksOf(frame)[code];
    if (show)
        mask &= (uint8_t)~(1u << showType);
    else
        mask |= (uint8_t)(1u << showType);
    // The mask is kept even when the child does not exist yet; DialogShow reads it when it creates
    // a window with this code.
    if (unsigned child = FrameGetChild(frame, code))
        FrameShow(child, mask == 0);
}

// Applies one reason to a whole span of child codes, both ends included. Each supported reason has
// its own span, and any other reason is reported and changes nothing.
void ControlSetShownRange(unsigned frame, unsigned showType, bool show) {
    unsigned first, last;
    switch (showType) {
        case SHOW_TYPE_CINEMATIC: first = GM_VIEW_CODE_BOOK; last = GM_VIEW_CODE_MISSION_MAP; break;
        case SHOW_TYPE_MISSION_MAP: first = GM_VIEW_CODE_BUNDLE; last = 131; break;
        default:
            AssertFail("No valid case for switch variable '\"\"'", __FILE__, __LINE__);
            return;
    }
    for (unsigned code = first; code <= last; ++code)
        ControlSetShown(frame, code, show, showType);
    if (!MissionCliIsObserver())
        return;
    // Read after the loop above, so that a change the loop made to the party window's mask is
    // already included. The spawned party frames follow the party window's state here.
    const bool partyShown = GmWindowsMasksOf(frame)[CONTROL_PARTY_MAIN] == 0;
    // Several children may share this code while a lookup by code returns a single frame, so all
    // siblings are walked. The walk is sound because the body only shows or hides and does not
    // destroy a frame.
    for (unsigned child = FrameGetRelation(frame, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(frame, FRAME_REL_CHILD_NEXT, child))
        if (FrameGetChildId(child) == CONTROL_PARTY_SPAWNED)
            FrameShow(child, partyShown);
}

// Takes effect at the next creation of the window; one that is already open keeps the procedure it
// was created with. Passing null restores the row's own procedure.
void DialogSetTestProc(unsigned dialog, FRAMEPROC proc) {
    if (GmWindowsCheckDialog(dialog))
        s_gmWindowsTestProc[dialog] = proc;
}
