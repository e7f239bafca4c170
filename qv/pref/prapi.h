// Preference store: every user setting of the client, held in memory as
// typed preferences addressed by small ids (flags, enumerations, strings,
// values, window placements) plus the key map.  Each preference lives in one
// location: the machine profile (local), the account's preference data kept
// by the login server, or the current character's preference data.  Setters
// broadcast the change to the interface, mark the location dirty and a timer
// of the client context writes it back a little later (prdata.h has the
// stored forms).
//
// Everything runs on the thread of the client event context, except
// PrefInitialize, which runs on the main thread before that context exists.
#pragma once
#include <stdint.h>

enum : unsigned {
    PREF_FLAGS = 93,
    PREF_ENUMS = 8,
    PREF_STRINGS = 3,
    PREF_VALUES = 41,
    PREF_WINDOWS = 102,
    PREF_KEYS = 117,                // one key-map entry per frame key code

    PREF_LOCATION_ACCT = 0,
    PREF_LOCATION_CHAR = 1,
    PREF_LOCATION_LOCAL = 2,
    PREF_LOCATION_COUNT = 3,

    PREF_STRING_CHARS = 256,

    // Global UI messages sent on a change: {id, value} for flags and values,
    // {id, index} for enumerations, {id, const PrefWindow*} for windows.
    PREF_MSG_ENUM_CHANGED = 0x1000013E,
    PREF_MSG_FLAG_CHANGED = 0x1000013F,
    PREF_MSG_VALUE_CHANGED = 0x10000140,
    PREF_MSG_WINDOW_CHANGED = 0x10000141,

    // Window record flags.
    PREF_WINDOW_VISIBLE = 0x01,
    PREF_WINDOW_PLACE_DEFAULT = 0x02,
    PREF_WINDOW_PLACE_LEFT = 0x04,      // x1 is the left edge, x2 the right one
    PREF_WINDOW_PLACE_BOTTOM = 0x08,    // y1 the bottom edge, y2 the top one
    PREF_WINDOW_PLACE_RIGHT = 0x10,     // x2 the anchor, x1 the other edge
    PREF_WINDOW_PLACE_TOP = 0x20,       // y2 the anchor, y1 the other edge
};

// Flag ids with a name of their own (the local ones and those other modules
// ask for by id).
enum : unsigned {
    PREF_FLAG_CHAT_FILTER_A = 2,
    PREF_FLAG_CHAT_FILTER_B = 3,
    PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT = 19,
    PREF_FLAG_AUTO_HIDE_UI = 20,
    PREF_FLAG_POST_PROCESS = 44,
    PREF_FLAG_EMAIL_ADDRESS = 45,
    PREF_FLAG_WINDOWED = 46,
    PREF_FLAG_SOUND_EAX = 54,
    PREF_FLAG_SOUND_GLOBAL_FOCUS = 55,
    PREF_FLAG_SOUND_HARDWARE_3D = 56,
    PREF_FLAG_VERTICAL_SYNC = 65,
    PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC = 67,
    PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI = 68,
    PREF_FLAG_MARKETPLACE_DELIST_WARNING = 71,
    PREF_FLAG_MARKETPLACE_OVERDRAFT_WARNING = 72,
    PREF_FLAG_SEALED_C0 = 73,
    PREF_FLAG_SOUND_OPTIMIZE_STEREO = 78,
    PREF_FLAG_PORTAL_AUTH = 80,
    PREF_FLAG_DISABLE_PORTAL = 81,
    PREF_FLAG_PLAYER_RESOLUTION = 82,
    PREF_FLAG_WINDOWED_FULLSCREEN = 83,
    PREF_FLAG_NO_LOD = 84,
};

enum : unsigned {
    PREF_ENUM_CHAR_SORT_ORDER = 0,
    PREF_ENUM_MULTI_SAMPLE = 1,
    PREF_ENUM_REFLECTIONS = 2,
    PREF_ENUM_SHADER_QUALITY = 3,
    PREF_ENUM_SHADOW_QUALITY = 4,
    PREF_ENUM_TERRAIN_QUALITY = 5,
    PREF_ENUM_UI_SCALE = 6,
    PREF_ENUM_FPS_LIMIT = 7,
};

enum : unsigned {
    PREF_STRING_EMAIL = 0,
    PREF_STRING_SLOT_ORDER = 1,
    PREF_STRING_SECURITY_CHARACTER_NAME = 2,
};

enum : unsigned {
    PREF_VALUE_AUTO_TOURN_PARTY_SORT = 0,
    PREF_VALUE_CHAT_STATE = 1,
    PREF_VALUE_CHAT_TAB = 2,
    PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE = 3,      // 3 and 4
    PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTL = 5,      // 5 and 6
    PREF_VALUE_FLOATER_SCALE = 7,
    PREF_VALUE_FULLSCREEN_GAMMA = 8,
    PREF_VALUE_INVENTORY_BAG = 9,
    PREF_VALUE_LANGUAGE = 10,
    PREF_VALUE_LANGUAGE_AUDIO = 11,
    PREF_VALUE_LAST_DEVICE = 12,
    PREF_VALUE_REFRESH = 13,
    PREF_VALUE_SCREEN_SIZE_X = 14,
    PREF_VALUE_SCREEN_SIZE_Y = 15,
    PREF_VALUE_SKILL_LIST_FILTER_RARITY = 16,
    PREF_VALUE_SKILL_LIST_SORT_METHOD = 17,
    PREF_VALUE_SKILL_LIST_VIEW_MODE = 18,
    PREF_VALUE_SOUND_QUALITY = 19,
    PREF_VALUE_STORAGE_BAG_PAGE = 20,
    PREF_VALUE_TERRITORY = 21,
    PREF_VALUE_TEXTURE_LOD = 22,
    PREF_VALUE_TEX_FILTER_MODE = 23,
    PREF_VALUE_VOL_BACKGROUND = 24,
    PREF_VALUE_VOL_DIALOG = 25,
    PREF_VALUE_VOL_EFFECT = 26,
    PREF_VALUE_VOL_MUSIC = 27,
    PREF_VALUE_VOL_UI = 28,
    PREF_VALUE_VOTE = 29,
    PREF_VALUE_WINDOW_POS_X = 30,
    PREF_VALUE_WINDOW_POS_Y = 31,
    PREF_VALUE_WINDOW_SIZE_X = 32,
    PREF_VALUE_WINDOW_SIZE_Y = 33,
    PREF_VALUE_SEALED_SEED = 34,
    PREF_VALUE_SEALED_COUNT = 35,
    PREF_VALUE_CAMERA_FOV = 36,
    PREF_VALUE_CAMERA_ROTATION_SPEED = 37,
    PREF_VALUE_SCREEN_BORDERLESS = 38,
    PREF_VALUE_VOL_MASTER = 39,
    PREF_VALUE_CLOCK_MODE = 40,
};

// A window placement: flags (PREF_WINDOW_*) and two corners whose meaning
// the placement bits give.  20 bytes; the change broadcast points at the
// stored one.
struct PrefWindow {
    uint32_t flags;
    float x1;
    float y1;
    float x2;
    float y2;
};
static_assert(sizeof(PrefWindow) == 20, "window record");

// A frame position record as the interface's windows keep it: flags bit 0
// default placement, 1 left, 2 top, 4 right, 8 bottom; p1..p4 the numbers.
struct PrefWindowPosition {
    uint32_t flags;
    float p1;
    float p2;
    float p3;
    float p4;
};

// What the graphics adapter supports, for the graphics defaults and the
// graphics options.
struct PrefGraphicsDefaults {
    uint32_t fullPostProcess;       // post-processing of the highest quality possible
    uint32_t postProcess;
    uint32_t reflections;
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureLod;
};

// ---- life cycle ----
// Sets every default, then reads the machine profile unless the
// "prefresetlocal" switch is given.  Once per process; later calls return.
void PrefInitialize();
// Whether PrefInitialize has run (messages that write preferences wait for
// it).
bool PrefIsInitialized();
// Writes what is still waiting for its timer: the machine profile, and the
// account and character data while the login connection still belongs to
// the account they were read from.
void PrefShutdown();
// A login to an account, or leaving it: the changes still waiting for their
// timers are written first (as at shut-down), then the account and
// character preferences go back to their defaults.
void PrefResetAccount();

// ---- getters (0, null or nothing with a bad id or before PrefInitialize) ----
unsigned PrefGetFlag(unsigned pref);
int PrefGetEnum(unsigned pref);
unsigned PrefGetEnumIndex(unsigned pref);
const wchar_t* PrefGetString(unsigned pref);
unsigned PrefGetValue(unsigned pref);
unsigned PrefGetValueStored(unsigned pref);
void PrefGetWindow(unsigned pref, PrefWindow* window);
bool PrefGetWindowVisible(unsigned pref);
bool PrefIsWindowDefault(unsigned pref);
const unsigned* PrefGetKeyMap();
unsigned PrefGetChatFilterLevel();

// ---- setters ----
void PrefSetFlag(unsigned pref, unsigned value);
void PrefSetEnum(unsigned pref, int value);
void PrefSetString(unsigned pref, const wchar_t* text);
void PrefSetValue(unsigned pref, unsigned value);
void PrefSetWindow(unsigned pref, const PrefWindow* window);
void PrefSetWindowVisible(unsigned pref, bool visible);
void PrefResetWindow(unsigned pref);
void PrefSetKeyMap(unsigned count, const unsigned* map);
void PrefSetChatFilterLevel(unsigned level);

// Window placement <-> frame position records.
void PrefGetWindowPlacement(unsigned pref, const PrefWindowPosition* position, PrefWindow* window);
void PrefWindowToPosition(const PrefWindow* window, PrefWindowPosition* position);

// Preference data received from the login server (account) or the game
// server (character).
void PrefSetAccountData(unsigned bytes, const void* data);
void PrefSetCharacterData(unsigned bytes, const void* data);

// The adapter's capabilities turned into graphics defaults: from the
// current device when fromDevice is true and there is one, else from the
// back end's adapter query.
void PrefGetGraphicsDefaults(bool fromDevice, PrefGraphicsDefaults* defaults);
