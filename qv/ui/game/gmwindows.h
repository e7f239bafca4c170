// In-game window table: every window the player can open over the world is
// a child of the game view described by one row of s_floatingDialogs (its
// procedure, name, dialog and frame styles, persistence, title, toggling
// key control, start-menu item and window preference).  The row index is
// the window's dialog number; the window of row i is the game view's child
// with code i + 18.
//
// Codes below CONTROL_DIRECTLY_MAPPED_TERM share the bindable controls'
// number space and each has a visibility mask byte: one bit per reason to
// hide (SHOW_TYPES); a child is shown exactly when its byte is 0.  The
// game view clears the masks when it is created (ControlMasksClear).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    DLG_AGENT_COMMANDERS = 7,       // rows 0-6: hero commanders 0-6
    DLG_ANNOUNCEMENT = 7,
    DLG_ATTRIBUTES = 8,
    DLG_AUTO_TOURN = 9,
    DLG_DECK_BUILDER = 10,
    DLG_DYE = 11,
    DLG_FEAT_BOARD = 12,
    DLG_FRIENDS = 13,
    DLG_GUILD = 14,
    DLG_HAIR_STYLE = 15,
    DLG_HELP_GUIDE = 16,
    DLG_INVENTORY = 17,
    DLG_INV_ACCOUNT = 18,
    DLG_INV_AGGREGATE = 19,
    DLG_INV_AUXILIARY = 20,
    DLG_INV_EQUIP_SET = 21,
    DLG_INV_UPGRADE = 22,
    DLG_MAP_WINDOW = 23,
    DLG_MERCENARY_ROSTER = 24,
    DLG_NPC_INTERACT = 25,
    DLG_OBSERVE_SELECT = 26,
    DLG_PARTY_BATTLE = 27,
    DLG_PARTY_MINIONS = 28,
    DLG_PARTY_SEARCH = 29,
    DLG_PET_COMMANDER_PLAYER = 30,
    DLG_PET_COMMANDER_HERO0 = 31,   // rows 31-37: pets of heroes 0-6
    DLG_PVP_ITEM_CREATE = 38,
    DLG_QUEST = 39,
    DLG_SALVAGE = 40,
    DLG_SCORE_CHART = 41,
    DLG_SELECT_MISSION = 42,
    DLG_SKILL_CAPTURE = 43,
    DLG_SKILL_PLACE = 44,
    DLG_SKILL_TOME = 45,
    DLG_TEMPLATES_CODE_EQUIP = 46,
    DLG_TEMPLATES_CODE_SKILL = 47,
    DLG_TEMPLATES_LOAD_EQUIP = 48,
    DLG_TEMPLATES_LOAD_SKILL = 49,
    DLG_TEMPLATES_MANAGE = 50,
    DLG_TEMPLATES_SAVE_EQUIP = 51,
    DLG_TEMPLATES_SAVE_SKILL = 52,
    DLG_TRADE = 53,
    DLG_VENDOR = 54,
    DLG_VENDOR_NPC_INTERACT = 55,
    DLG_VOTE = 56,
    DLG_COUNT = 57,
    DLG_TEMPLATE_DIALOGS = 7,       // template dialogs 0-6 map to rows 46-52
};

// Child codes of the game view.
enum : unsigned {
    GM_VIEW_CODE_CINEMATIC_BARS = 1,
    GM_VIEW_CODE_CREDITS = 2,
    GM_VIEW_CODE_ERROR_TEXT = 4,
    GM_VIEW_CODE_OTHER_MODULE = 6,
    GM_VIEW_CODE_PERF = 7,
    GM_VIEW_CODE_COMPLETION = 8,
    GM_VIEW_CODE_FLASH = 9,
    GM_VIEW_CODE_BOOK = 10,
    GM_VIEW_CODE_BUNDLE = 11,
    GM_VIEW_CODE_CHAT = 12,
    GM_VIEW_CODE_COMPASS = 13,
    GM_VIEW_CODE_DAMAGE_MONITOR = 14,
    GM_VIEW_CODE_CLOCK = 15,
    GM_VIEW_CODE_DEV_SOUND = 16,
    GM_VIEW_CODE_DEV_TEXT = 17,
    GM_VIEW_CODE_FIRST_WINDOW = 18,     // row 0 of the window table
    GM_VIEW_CODE_LAST_WINDOW = 74,      // row 56
    GM_VIEW_CODE_EFFECTS = 75,
    GM_VIEW_CODE_DISTRICT = 76,
    GM_VIEW_CODE_DN_STAT = 77,
    GM_VIEW_CODE_LEVEL_PROGRESS = 79,
    GM_VIEW_CODE_MISSION_PROGRESS = 84,
    GM_VIEW_CODE_MISSION_STATUS = 85,
    GM_VIEW_CODE_OBSERVE_AUTO = 86,
    GM_VIEW_CODE_OBSERVE_QUESTION = 87,
    GM_VIEW_CODE_OBSERVED_PARTIES = 88,
    CONTROL_PARTY_MAIN = 89,
    GM_VIEW_CODE_REDIRECT = 90,
    GM_VIEW_CODE_ITEM_DROP_QUESTION = 91,
    GM_VIEW_CODE_NPC_DIALOGUE1 = 92,
    GM_VIEW_CODE_NPC_DIALOGUE2 = 93,
    GM_VIEW_CODE_BLURB = 94,
    GM_VIEW_CODE_HINT = 95,
    GM_VIEW_CODE_NOTIFY_TEXT = 96,
    GM_VIEW_CODE_UNLOCK_BLURB = 97,
    GM_VIEW_CODE_ITEM_USE_QUESTION1 = 98,
    GM_VIEW_CODE_ITEM_USE_QUESTION2 = 99,
    GM_VIEW_CODE_SCORE_SUMMARY = 100,
    GM_VIEW_CODE_SKILL_BAR = 101,
    GM_VIEW_CODE_SKILL_MONITOR = 102,
    GM_VIEW_CODE_SKILL_UPKEEP = 103,
    GM_VIEW_CODE_SKILL_WARMUP = 104,
    GM_VIEW_CODE_GOLD_SPLIT = 105,
    GM_VIEW_CODE_ITEM_SPLIT_DROP = 106,
    GM_VIEW_CODE_ITEM_SPLIT_MOVE = 107,
    GM_VIEW_CODE_STAT_ENERGY = 108,
    GM_VIEW_CODE_STAT_HEALTH = 109,
    GM_VIEW_CODE_START_MENU_BAR = 110,
    GM_VIEW_CODE_TARGET = 111,
    GM_VIEW_CODE_BTN_TRADE = 112,
    GM_VIEW_CODE_WEAPON_BAR = 113,
    GM_VIEW_CODE_START_MENU_ICON = 114, // start-menu item n is code n + 114 (to 130)
    GM_VIEW_CODE_MISSION_MAP = 133,
    CONTROL_DIRECTLY_MAPPED_TERM = 134,
    CONTROL_PARTY_SPAWNED = 134,        // observer mode: spawned party frames
    GM_VIEW_CODE_LAYOUT_PLACE = 135,    // the layout editor's placement frames from here
    GM_VIEW_CODE_HINT_BOX = 270,
};

// Reasons to hide a child (bits of its mask byte).
enum : unsigned {
    SHOW_TYPE_OWN = 0,          // the element's own state
    SHOW_TYPE_CINEMATIC = 1,
    SHOW_TYPE_MISSION_MAP = 2,  // the full-screen mission map
    SHOW_TYPE_LAYOUT = 3,       // hidden in the layout
    SHOW_TYPES = 4,
};

// Row fields.
enum : unsigned {
    GM_DLG_PERSIST_REMEMBER = 0x1,  // visible bit follows every open and close
    GM_DLG_PERSIST_REOPEN = 0x2,    // reopened at creation without a start-menu item
    GM_DLG_TITLE_NONE = 100298,
    GM_DLG_KEY_NONE = 298,
    GM_DLG_MENU_NONE = 17,
    GM_DLG_PREF_NONE = 102,
    GM_DLG_PREF_VENDOR = 92,        // where the merchant window's placement is saved
    GM_DLG_PREF_PARTY = 72,         // the party frame's (code 89)
    GM_VIEW_MSG_KEYS_CHANGED = 63,  // frame message: the key bindings changed
    GM_CHAT_MSG_DISPLAY_STATE0 = 70,
};

struct GmFloatingDialog {
    FRAMEPROC frameProc;
    const wchar_t* frameName;
    uint32_t dialogStyle;           // UiCtlDlgProc style
    uint32_t frameStyle;            // FrameCreate styles
    uint32_t persistence;
    uint32_t titleTextId;
    uint32_t keyControl;
    uint32_t startMenuItem;
    uint32_t prefWindow;
};

// The row of a dialog number, or null (asserting) beyond the table.
const GmFloatingDialog* DialogGetRow(unsigned dialog);
// Row 46-52 of a template dialog 0-6; asserts
// "templatesDialog < arrsize(templateToDialogMap)" (and answers DLG_COUNT).
unsigned DialogFromTemplate(unsigned templatesDialog);

// The game view's child with code dialog + 18, or 0.
unsigned DialogGetFrame(unsigned frame, unsigned dialog);
// Opens (show) or closes a window; returns the window, 0 when closed or
// when it could not be opened.  An open window is raised with createParam
// null and created again with one.  A new window is placed before it is
// drawn: by the form "GmView-Dialog", then by openerForm (a form of the
// game view that the opener places its windows by, or null), then by its
// preference; one that none of them places gets the place of
// DialogPlaceUnplaced.
unsigned DialogShow(unsigned frame, unsigned dialog, bool show, void* createParam,
                    const wchar_t* openerForm = nullptr);
unsigned DialogToggle(unsigned frame, unsigned dialog, void* createParam);
// Closes the two NPC interaction windows (rows 25 and 55).
void DialogCloseNpcInteract(unsigned frame);
// Asks every open window but the trade window to close, then sets the
// chat's display state 0.
void DialogCloseAll(unsigned frame);

// UI message 0x10000083 {moved frame}: when the frame is a window of the
// game view (or the party frame), its placement goes into its preference.
void DialogSavePlacement(unsigned frame, unsigned movedFrame);
// Frame message 63 (key bindings changed): titles and key labels of the
// open windows again.
void DialogRefreshTitles(unsigned frame);
// At game-view creation, after its heads-up display: reopens the
// remembered windows whose visible bit is set.
void DialogReopenRemembered(unsigned frame);
// Places a window from a window preference; sizes that the dialog style
// does not let the user change (8 width, 0x10 height) are reset so that
// the window keeps its own.
void DialogPlaceFromPref(unsigned window, unsigned prefWindow, uint32_t dialogStyle);
// An open window that neither a form of the game view nor its preference
// places gets a place of its own (UiCtlDlgPlaceUnplaced with the row's
// dialog style).  DialogShow runs it for the new window; the game view
// runs it when its size changes, for the windows it reopened at its
// creation, before it had a size to centre them in.
void DialogPlaceUnplaced(unsigned frame);

// Visibility masks of the game view's children below
// CONTROL_DIRECTLY_MAPPED_TERM.
void ControlMasksClear(unsigned frame);
uint8_t ControlGetMask(unsigned frame, unsigned code);
void ControlSetShown(unsigned frame, unsigned code, bool show, unsigned showType);
// Show type 1: codes 10-133; show type 2: codes 11-131.  In observer mode
// the spawned party frames then follow the party frame's mask.
void ControlSetShownRange(unsigned frame, unsigned showType, bool show);

// Tests only: the window procedure that stands in for a row that is not
// built (null restores the table).
void DialogSetTestProc(unsigned dialog, FRAMEPROC proc);
