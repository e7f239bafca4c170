// Build templates in the game interface: what the template windows share.
//
// A template is a skill build (professions, attribute ranks, the eight
// skills of a bar) or an equipment build (PvP items with upgrades and a
// colour).  The account client keeps them as files and turns them into
// codes (qv/account/accttemplatecode.h, qv/account/cli/accttemplate.h);
// this module decides whether one fits an agent, applies it through the
// character and item clients, and builds records from an agent or from the
// item client's equipment record.  Records built from what the game server
// reported pass the same validity rules as decoded codes before any window
// shows, encodes or saves them: a record the server made invalid is
// refused with a log line, never handed to an encoder (which asserts).
//
// The seven windows (dialog index 0-6) live in this folder: the list
// (templateslist.cpp), the summary (templatessummary.cpp), the storage menu
// (templatesmenu.cpp), the code, load, save and manage windows.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include <string>

#include "engine/frame/frame.h"
#include "qv/account/accttemplatecode.h"

// Dialog indices of the template windows.
enum : unsigned {
    TEMPLATES_DLG_CODE_EQUIP = 0,
    TEMPLATES_DLG_CODE_SKILL = 1,
    TEMPLATES_DLG_LOAD_EQUIP = 2,
    TEMPLATES_DLG_LOAD_SKILL = 3,
    TEMPLATES_DLG_MANAGE = 4,
    TEMPLATES_DLG_SAVE_EQUIP = 5,
    TEMPLATES_DLG_SAVE_SKILL = 6,
    GM_INT_TEMPLATES_DIALOGS = 7,
};

// Apply-check flags.
enum : uint32_t {
    TEMPLATES_APPLY_MAP = 0x1,          // observer, or not in a town or outpost
    TEMPLATES_APPLY_SECONDARY = 0x2,    // the secondary profession is not unlocked
    TEMPLATES_APPLY_PROFESSION = 0x10,  // the primary profession does not match
};

// UI messages the template windows broadcast or follow.
enum : unsigned {
    TEMPLATES_UI_CLOSED = 0x100001B4,       // dialog index
    TEMPLATES_UI_IS_OPEN = 0x100001B5,      // dialog index, uint32_t* answer
    TEMPLATES_UI_LOAD = 0x100001B6,         // const TemplatesUiTypeAgent*
    TEMPLATES_UI_MANAGE = 0x100001B7,       // const uint32_t* type
    TEMPLATES_UI_SAVE = 0x100001B8,         // const TemplatesSaveCreate*
    TEMPLATES_UI_CODE = 0x100001B9,         // const TemplatesCodeCreate*
    TEMPLATES_UI_HERO_GONE = 0x1000003B,    // record: word 1 is the hero's agent
    TEMPLATES_UI_PROFESSION_BITS = 0x1000004D,  // {agent, bits}
    TEMPLATES_UI_CHAT_INSERT = 0x10000109,  // const wchar_t* text
    TEMPLATES_UI_PARTY_CHANGED = 0x10000128,
    TEMPLATES_UI_EQUIP_RECORD = 0x100000F8, // const uint32_t* inventory id
};

enum : unsigned {
    TEMPLATES_TYPE_NONE = ACCOUNT_TEMPLATE_TYPES,   // 2: no type in window state
    TEMPLATES_CHAT_CHANNEL = 10,
    TEMPLATES_PROFESSION_NONE = 11,
    TEMPLATES_PATH_CHARS = 260,
    TEMPLATES_SKILL_NONE = 3433,
    TEMPLATES_SKILL_SEALED = 3068,          // stored as 411
    TEMPLATES_SKILL_SEALED_STORED = 411,
    TEMPLATES_SKILL_FLAG_ALTERNATE = 0x400000,
};

// Texts.
enum : unsigned {
    TEMPLATES_TEXT_NONE = 3,
    TEMPLATES_TEXT_LITERAL = 8,
    TEMPLATES_TEXT_JOIN = 9,
    TEMPLATES_TEXT_CLOSE = 24,
    TEMPLATES_TEXT_UP = 27,
    TEMPLATES_TEXT_CLOSE_PAGE = 40,
    TEMPLATES_TEXT_PROFESSIONS = 767,
    TEMPLATES_TEXT_ATTRIB = 47348,
    TEMPLATES_TEXT_ERR_DATA = 47349,
    TEMPLATES_TEXT_ERR_NAME = 47350,
    TEMPLATES_TEXT_ERR_FILE = 47351,
    TEMPLATES_TEXT_SECONDARY_LOCKED = 47352,
    TEMPLATES_TEXT_PROFESSION_MISMATCH = 47356,
    TEMPLATES_TEXT_APPLY = 50491,
    TEMPLATES_TEXT_SAVE = 50492,
    TEMPLATES_TEXT_LOADED = 50524,
    TEMPLATES_TEXT_SAVED = 50529,
    TEMPLATES_TEXT_NAME_LABEL = 50801,
    TEMPLATES_TEXT_LOAD_ERR_DATA = 54096,
    TEMPLATES_TEXT_LOAD_ERR_FILE = 54097,
    TEMPLATES_TEXT_LOAD_ERR_NAME = 54098,
    TEMPLATES_TEXT_LOAD_AGENT_GONE = 54099,
    TEMPLATES_TEXT_DELETE_ERR_NAME = 54101,
    TEMPLATES_TEXT_DELETE_ERR_FILE = 54100,
    TEMPLATES_TEXT_DELETED = 54102,
    TEMPLATES_TEXT_SAVE_ERR_FILE = 54103,
    TEMPLATES_TEXT_SAVE_ERR_OTHER = 54104,
    TEMPLATES_TEXT_DELETE = 54202,
    TEMPLATES_TEXT_PAGE_EQUIP = 54205,
    TEMPLATES_TEXT_PAGE_SKILLS = 54206,
    TEMPLATES_TEXT_TYPE_EQUIP = 54245,
    TEMPLATES_TEXT_TYPE_SKILLS = 54246,
    TEMPLATES_TEXT_MENU_LOAD = 54455,
    TEMPLATES_TEXT_MENU_MANAGE = 54456,
    TEMPLATES_TEXT_MENU_SAVE = 54457,
    TEMPLATES_TEXT_SAVE_AGENT_GONE = 55528,
    TEMPLATES_TEXT_TITLE_EQUIP_OF = 58903,
    TEMPLATES_TEXT_TITLE_SKILLS_OF = 58904,
    TEMPLATES_TEXT_REFRESH = 59046,
    TEMPLATES_TEXT_OPEN_FOLDER = 59775,
    TEMPLATES_TEXT_CODE = 59953,
    TEMPLATES_TEXT_LINK = 59954,
    TEMPLATES_TEXT_CODE_TITLE_EQUIP = 59955,
    TEMPLATES_TEXT_CODE_LABEL = 59956,
    TEMPLATES_TEXT_CODE_TITLE_SKILLS = 44160,
    TEMPLATES_TEXT_RENAME = 63266,
    TEMPLATES_TEXT_RENAME_LABEL = 63267,
    TEMPLATES_TEXT_RENAME_TITLE = 63268,
    TEMPLATES_TEXT_RENAMED = 63269,
    TEMPLATES_TEXT_RENAME_FAILED = 63270,
};

// Colours.
enum : uint32_t {
    TEMPLATES_COLOR_LABEL = 0xFFFFEAB8,
    TEMPLATES_COLOR_TEXT = 0xFFF0F0F0,
    TEMPLATES_COLOR_GREY = 0xFFA0A0A0,
    TEMPLATES_COLOR_GREY_SELECTED = 0xFFB4B4B4,
    TEMPLATES_COLOR_WARNING = 0xFFFC423B,
};

// Broadcast records.
struct TemplatesUiTypeAgent {
    uint32_t type;
    uint32_t agent;
};

// 0x100001B9, the code window's create record.
struct TemplatesCodeCreate {
    uint32_t agent;
    uint32_t type;
    const std::wstring* code;   // may be null: no code
    const wchar_t* name;        // null: none
};

// 0x100001B8, the save window's create record.
struct TemplatesSaveCreate {
    uint32_t type;
    uint32_t agent;
    union {
        AccountTemplateDataEquip equip;
        AccountTemplateDataSkill skill;
    };
};

// ---- checks and applying ----

// Whether the template fits the agent (not 0); flags (may be null) get the
// reasons why not.
bool TemplatesSkillsCanApply(uint32_t agent, const AccountTemplateDataSkill& data, uint32_t* flags);
// profession (may be null): the profession the template's armour belongs
// to, TEMPLATES_PROFESSION_NONE when none.
bool TemplatesEquipmentCanApply(uint32_t agent, const AccountTemplateDataEquip& data, uint32_t* flags,
                                uint32_t* profession);
void TemplatesSkillsApply(uint32_t agent, const AccountTemplateDataSkill& data);
void TemplatesEquipmentApply(uint32_t agent, const AccountTemplateDataEquip& data);

// The agent's current build.  False (the record zeroed, a log line) when
// what the server reported does not make a valid template.
bool TemplatesSkillsFromAgent(uint32_t agent, AccountTemplateDataSkill* data);
// The item client's equipment record of an inventory; false (the record
// zeroed, a log line) when it is not filled or not a valid template.
bool TemplatesEquipmentFromRecord(unsigned inventoryId, AccountTemplateDataEquip* data);

// Coded texts (frame buffers).  0 when no text applies (logged).
const wchar_t* TemplatesGetApplyErrorText(uint32_t agent, uint32_t flags, uint32_t primary, uint32_t secondary);
const wchar_t* TemplatesGetTypeText(unsigned store, unsigned type);
// text 8 "<c=@Warning>", the text, text 8 "</c>".
const wchar_t* TemplatesWarningText(const wchar_t* codedText);
// The coded literal (text 8) of a plain text.
const wchar_t* TemplatesLiteral(const wchar_t* text);

// The record of a type as a code; false for a record that does not fit the
// format (logged, never asserted).
bool TemplatesToCode(unsigned type, const AccountTemplateDataSkill& skill, const AccountTemplateDataEquip& equip,
                     std::wstring* code);

// The template's record by its type: 1 when loaded, else 0 with *error.
int TemplatesLoad(unsigned templateId, AccountTemplateDataSkill* skill, AccountTemplateDataEquip* equip,
                  unsigned* error);

// ---- windows ----

// Template list (child control of the load, save and manage windows).
enum : unsigned {
    TEMPLATES_LIST_MSG_GET_PATH = 70,       // param1 wchar_t[260]
    TEMPLATES_LIST_MSG_GET_SELECTION = 71,  // param1 TemplatesListSelection*
    TEMPLATES_LIST_MSG_ENTER = 72,
    TEMPLATES_LIST_MSG_REBUILD = 73,
    TEMPLATES_LIST_MSG_SELECT = 74,         // param1 const TemplatesListSelection*
    TEMPLATES_LIST_MSG_SET_AGENT = 75,      // param1 agent
    TEMPLATES_LIST_MSG_SET_TYPE = 76,       // param1 type (<= 2)
    TEMPLATES_LIST_NOTIFY_RELEASED = 6,     // param1 template id (0 after entering a folder)
    TEMPLATES_LIST_NOTIFY_ACTIVATED = 7,    // a template was double-clicked
    TEMPLATES_LIST_NOTIFY_SELECTED = 8,     // param1 const TemplatesListSelection*
    TEMPLATES_LIST_CHILD_ITEMS = 0,
    TEMPLATES_LIST_CHILD_PATH = 1,
    TEMPLATES_LIST_CHILD_WAIT = 2,
};
struct TemplatesListSelection {
    uint32_t id;
    uint32_t isTemplate;
};
int TemplatesListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesWaitProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesTipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The list's item frame of a code (2d folder, 0 "..", 2t + 1 template), 0
// when none; and an item's text colour as drawn.
unsigned TemplatesListItemFrame(unsigned listFrame, unsigned code);
uint32_t TemplatesListItemColor(unsigned itemFrame);

// Template summary.
enum : unsigned {
    TEMPLATES_SUMMARY_STYLE_CODE_BUTTON = 0x1000,
    TEMPLATES_SUMMARY_STYLE_TIP = 0x2000,
    TEMPLATES_SUMMARY_MSG_SET_TITLE = 70,   // param1 coded text or null
    TEMPLATES_SUMMARY_MSG_SET_NAME = 71,    // param1 text
    TEMPLATES_SUMMARY_MSG_SET_AGENT = 72,   // param1 agent
    TEMPLATES_SUMMARY_MSG_SET_EQUIP = 73,   // param1 const AccountTemplateDataEquip*
    TEMPLATES_SUMMARY_MSG_SET_TEMPLATE = 74,// param1 template id or 0
    TEMPLATES_SUMMARY_MSG_SET_SKILL = 75,   // param1 const AccountTemplateDataSkill*
    TEMPLATES_SUMMARY_CHILD_CODE = 0,
    TEMPLATES_SUMMARY_CHILD_SKILLS = 1,
    TEMPLATES_SUMMARY_CHILD_EQUIP = 2,
    TEMPLATES_SUMMARY_CHILD_ERROR = 4,
    TEMPLATES_SUMMARY_CHILD_TITLE = 5,
    TEMPLATES_SKILL_SUMMARY_CHILD_ATTRIBS = 9,
    TEMPLATES_SKILL_SUMMARY_CHILD_PROFESSIONS = 10,
    TEMPLATES_EQUIP_SUMMARY_CHILD_PROFESSION = 0,
};
int TemplatesSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesSkillSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesEquipSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The summary's shown type (2 none) and the skill ids its icons show.
unsigned TemplatesSummaryGetType(unsigned summaryFrame);

// Storage menu.
enum : unsigned {
    TEMPLATES_MENU_MSG_SET_AGENT = 70,
    TEMPLATES_MENU_MSG_SET_TYPE = 71,
    TEMPLATES_MENU_ENTRY_CODE = 0,
    TEMPLATES_MENU_ENTRY_LOAD = 1,
    TEMPLATES_MENU_ENTRY_MANAGE = 2,
    TEMPLATES_MENU_ENTRY_SAVE = 3,
};
int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesStorageEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Windows (rows of the game view's window table).
enum : unsigned {
    TEMPLATES_CODE_CHILD_CLOSE = 0,
    TEMPLATES_CODE_CHILD_APPLY = 1,
    TEMPLATES_CODE_CHILD_SAVE = 2,
    TEMPLATES_CODE_CHILD_LINK = 3,
    TEMPLATES_CODE_CHILD_CODE = 4,
    TEMPLATES_CODE_CHILD_NAME = 5,
    TEMPLATES_CODE_CHILD_SUMMARY = 6,
    TEMPLATES_CODE_CHILD_CODE_LABEL = 8,
    TEMPLATES_CODE_CHILD_NAME_LABEL = 9,
    TEMPLATES_CODE_MSG_SET_TEXT = 54,       // {child, text}: child 5 takes the text

    TEMPLATES_LOAD_CHILD_CLOSE = 0,
    TEMPLATES_LOAD_CHILD_LOAD = 1,
    TEMPLATES_LOAD_CHILD_OPEN = 2,
    TEMPLATES_LOAD_CHILD_REFRESH = 3,
    TEMPLATES_LOAD_CHILD_LIST = 4,
    TEMPLATES_LOAD_CHILD_SUMMARY = 5,
    TEMPLATES_LOAD_CHILD_WARNING = 6,

    TEMPLATES_SAVE_CHILD_CLOSE = 0,
    TEMPLATES_SAVE_CHILD_OPEN = 1,
    TEMPLATES_SAVE_CHILD_SAVE = 2,
    TEMPLATES_SAVE_CHILD_REFRESH = 3,
    TEMPLATES_SAVE_CHILD_NAME = 4,
    TEMPLATES_SAVE_CHILD_LIST = 5,
    TEMPLATES_SAVE_CHILD_SUMMARY = 6,
    TEMPLATES_SAVE_CHILD_WARNING = 7,
    TEMPLATES_SAVE_CHILD_LABEL = 8,

    TEMPLATES_MANAGE_CHILD_TABS = 0,
    TEMPLATES_PAGE_CHILD_CLOSE = 0,
    TEMPLATES_PAGE_CHILD_DELETE = 1,
    TEMPLATES_PAGE_CHILD_OPEN = 2,
    TEMPLATES_PAGE_CHILD_REFRESH = 3,
    TEMPLATES_PAGE_CHILD_RENAME = 4,
    TEMPLATES_PAGE_CHILD_LIST = 5,
    TEMPLATES_PAGE_CHILD_DIALOG = 6,
    TEMPLATES_RENAME_CHILD_CANCEL = 0,
    TEMPLATES_RENAME_CHILD_RENAME = 1,
    TEMPLATES_RENAME_CHILD_EDIT = 2,
    TEMPLATES_RENAME_CHILD_LABEL = 3,
};
int TemplatesCodeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesLoadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesSaveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesManageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesManagePageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int TemplatesRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
