// Quest log: the in-game window "Quest".
//
// The window lists the character's quests under collapsible group headings
// (the current mission's group, the primary group, then the categories),
// and one entry for the current mission's objectives; the details of the
// selected entry fill a pane below the list.  Selecting a quest makes it
// the character's active quest on the server; Abandon (outposts only) asks
// for confirmation and then abandons the selected quest.  Everything shown
// comes from the character client; the window keeps only what it shows,
// plus one table for the whole run that remembers which groups are open.
//
// Files: questlog (the window and the confirmation box), questlist (the
// group list), questentrygroup (one group), questentry (the entries),
// questchallenge (a quest's details), questmission (the mission's
// objectives) and questtask (one task line).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"

enum : uint32_t {
    QUEST_TYPE_CHALLENGE = 0,
    QUEST_TYPE_MISSION = 1,
    QUEST_TYPE_NONE = 2,

    QUEST_CODE_NONE = 0xFFFFFFFFu,
    // Quest ids are server data: ids at or above this are left out of the
    // log (their entry code would collide with bit 31).
    QUEST_ID_LIMIT = 0x7FFFFFFF,
    QUEST_ENTRY_CODE_BIT = 0x80000000u,

    // Quest flag bits.
    QUEST_FLAG_DESC_FILLED = 0x01,
    QUEST_FLAG_NAME_FORMAT = 0x02,
    QUEST_FLAG_GUIDE = 0x04,
    QUEST_FLAG_NO_ABANDON = 0x08,
    QUEST_FLAG_MISSION_GROUP = 0x10,
    QUEST_FLAG_PRIMARY_GROUP = 0x20,
    QUEST_FLAG_SORT_2 = 0x40,

    QUEST_MISSION_NONE = 877,
};

// The identity of one entry of the log.
struct QuestTag {
    uint32_t questType;
    uint32_t challengeCode;
};
static_assert(sizeof(QuestTag) == 8, "quest tag");

// Children of the window.
enum : unsigned {
    QUEST_LOG_CHILD_ABANDON = 0,
    QUEST_LOG_CHILD_CONFIRM = 1,
    QUEST_LOG_CHILD_LIST = 3,
    QUEST_LOG_CHILD_LIST_HEADING = 4,
    QUEST_LOG_CHILD_DETAILS_HEADING = 5,
    QUEST_LOG_CHILD_DETAILS = 6,
};

// Class messages.
enum : unsigned {
    QUEST_LIST_MSG_ADD = 70,            // param1 const QuestTag*
    QUEST_LIST_MSG_GET_SELECTED = 71,   // param2 QuestTag*
    QUEST_LIST_MSG_REMOVE = 72,         // param1 const QuestTag*
    QUEST_LIST_MSG_SELECT = 73,         // param1 const QuestTag*

    QUEST_GROUP_MSG_CLEAR_SELECTION = 70,
    QUEST_GROUP_MSG_SELECT_FIRST = 71,
    QUEST_GROUP_MSG_ADD = 72,           // param1 const QuestTag*
    QUEST_GROUP_MSG_IS_EMPTY = 73,      // param2 uint32_t*
    QUEST_GROUP_MSG_GET_TITLE = 74,     // param2 TArray<wchar_t>*: the decoded title
    QUEST_GROUP_MSG_GET_SELECTED = 75,  // param2 QuestTag*
    QUEST_GROUP_MSG_GET_SORT_CODE = 76, // param2 uint32_t*
    QUEST_GROUP_MSG_REMOVE = 77,        // param1 const QuestTag*
    QUEST_GROUP_MSG_SELECT = 78,        // param1 const QuestTag*

    QUEST_ENTRY_MSG_DESELECTED = 70,
    QUEST_ENTRY_MSG_SELECTED = 71,
    QUEST_ENTRY_MSG_IS_GUIDE = 72,      // param2 uint32_t*
    QUEST_ENTRY_MSG_GET_NAME = 73,      // param2 TArray<wchar_t>*: the decoded name
    QUEST_ENTRY_MSG_GET_TAG = 74,       // param2 QuestTag*
    QUEST_ENTRY_MSG_REFRESH = 75,
    QUEST_ENTRY_MSG_GET_CODED_NAME = 76,    // param2 TArray<wchar_t>*
    QUEST_ENTRY_MSG_GET_GUIDE = 77,     // param2 uint32_t*

    QUEST_DETAILS_MSG_GET_TAG = 70,     // param2 QuestTag*

    QUEST_TASK_MSG_SET_COMPLETED = 70,  // param1 0 / 1
    QUEST_TASK_MSG_SET_TEXT = 71,       // param1 coded text

    QUEST_BOX_MSG_GET_TAG = 80,         // param1 QuestTag*
    QUEST_BOX_MSG_SET_TAG = 81,         // param1 const QuestTag*
};

// Notifications.
enum : unsigned {
    QUEST_ENTRY_NOTIFY_PRESSED = 7,
    QUEST_ENTRY_NOTIFY_NAME_DECODED = 8,
    QUEST_GROUP_NOTIFY_SELECTED = 7,
    QUEST_GROUP_NOTIFY_ENTRY_DESELECTED = 8,    // param1 const QuestTag*
    QUEST_GROUP_NOTIFY_ENTRY_SELECTED = 9,      // param1 const QuestTag*
    QUEST_GROUP_NOTIFY_TITLE_DECODED = 10,
    QUEST_LIST_NOTIFY_DESELECTED = 6,           // param1 const QuestTag*
    QUEST_LIST_NOTIFY_SELECTED = 7,             // param1 const QuestTag*
};

// Texts and colours.
enum : unsigned {
    QUEST_STR_TITLE = 1116,
    QUEST_STR_ABANDON = 1117,
    QUEST_STR_CONFIRM = 1118,
    QUEST_STR_OUTPOST_ONLY = 1119,
    QUEST_STR_LIST_HEADING = 1120,
    QUEST_STR_NAME_FORMAT = 1121,
    QUEST_STR_MISSION_ENTRY = 1122,
    QUEST_STR_GROUP_MISSION = 1123,
    QUEST_STR_GROUP_PRIMARY = 1124,
    QUEST_STR_GROUP_CATEGORY = 1125,
    QUEST_STR_LOCATION = 1126,
    QUEST_STR_LOCATION_MISSION = 1127,
    QUEST_STR_DETAILS_HEADING = 1128,
    QUEST_STR_GROUP_CATEGORY_2 = 71288,
    QUEST_STR_CANNOT_ABANDON = 73947,
    QUEST_STR_OK = 23,
    QUEST_STR_CANCEL = 24,
    QUEST_STR_LITERAL = 8,
    QUEST_STR_NO_DESCRIPTION = 1,
};
constexpr uint32_t QUEST_COLOR_SELECTED = 0xFFFFEAB8;
constexpr uint32_t QUEST_COLOR_TEXT = 0xFFF0F0F0;
constexpr uint32_t QUEST_COLOR_DONE = 0xFFA0A0A0;

// ---- shared helpers ----

// Sort code and group code of a tag ({0, 0} for the mission entry); false
// for a quest id the log leaves out or a type outside the three.
bool QuestGetCodes(const QuestTag& tag, uint32_t* sortCode, uint32_t* groupCode);
// The coded title of a group.
std::wstring QuestGroupTitle(const QuestTag& tag, uint32_t sortCode);
// The entry code of a tag inside its group (0 for the mission entry).
uint32_t QuestEntryCode(const QuestTag& tag);
// The tag of an entry code.
QuestTag QuestTagOfEntryCode(uint32_t code);

// A quest text from the server as a coded text: null when it is empty or
// not a valid coded text (logged with the quest and the field's name).
const wchar_t* QuestServerText(const wchar_t* coded, uint32_t quest, const char* field);

// The program-wide open state of a group by its coded title (a record is
// added, open, on the first look-up).
bool QuestGroupStateGet(const std::wstring& codedTitle);
void QuestGroupStateSet(const std::wstring& codedTitle, bool open);

// One line of a quest's task text.
struct QuestTaskLine {
    std::wstring text;
    bool completed;
};
// Splits a decoded task text at the "{s}" (open) and "{sc}" (completed)
// markers; text before the first marker is an open line, and a marker at
// the very end makes no empty line.
std::vector<QuestTaskLine> QuestSplitTasks(const wchar_t* text);

// ---- frame procedures ----
int GmQuestProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestEntryGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestChallengeEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestMissionEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestChallengeDetailsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestMissionDetailsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestTaskProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int QuestAbandonBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Create parameters.
struct QuestGroupCreate {
    const wchar_t* codedTitle;
    uint32_t sortCode;
};
struct QuestTaskCreate {
    const wchar_t* codedText;
    uint32_t completed;
};

// Child codes inside groups and entries.
enum : unsigned {
    QUEST_GROUP_CHILD_HEADER = 0,
    QUEST_GROUP_CHILD_ENTRIES = 1,
    QUEST_ENTRY_CHILD_SELECTION = 0,
    QUEST_ENTRY_CHILD_NAME = 1,
    QUEST_LIST_CHILD_GROUPS = 0,
    QUEST_CHALLENGE_CHILD_TASKS = 0,
    QUEST_CHALLENGE_CHILD_DESCRIPTION = 1,
    QUEST_CHALLENGE_CHILD_LOCATION = 2,
    QUEST_MISSION_CHILD_VIEW = 0,
    QUEST_TASK_CHILD_BULLET = 0,
    QUEST_TASK_CHILD_TEXT = 1,
    QUEST_TASK_STYLE_NO_BULLET = 0x1000,
};
