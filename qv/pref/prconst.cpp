// Descriptor tables of the preference store and its clamp procedures.  The
// rows follow the preference ids of prapi.h; keys are what account and
// character data store (so they never change), names are the keys of the
// machine profile.
#include "qv/pref/prconst.h"

#include "base/os/win32/ossysteminfo.h"
#include "qv/lang/langapi.h"

// ---- flags ----

const PrefFlagInfo s_flagInfo[PREF_FLAGS] = {
    {nullptr, 72, PREF_LOCATION_ACCT, 0},  // 0
    {nullptr, 73, PREF_LOCATION_ACCT, 0},  // 1
    {nullptr, 17, PREF_LOCATION_ACCT, 0},  // 2
    {nullptr, 16, PREF_LOCATION_ACCT, 0},  // 3
    {nullptr, 31, PREF_LOCATION_ACCT, 0},  // 4
    {nullptr, 35, PREF_LOCATION_ACCT, 0},  // 5
    {nullptr, 18, PREF_LOCATION_ACCT, 0},  // 6
    {nullptr, 19, PREF_LOCATION_ACCT, 0},  // 7
    {nullptr, 20, PREF_LOCATION_ACCT, 0},  // 8
    {nullptr, 21, PREF_LOCATION_ACCT, 0},  // 9
    {nullptr, 22, PREF_LOCATION_ACCT, 0},  // 10
    {nullptr, 36, PREF_LOCATION_CHAR, 1},  // 11
    {nullptr, 58, PREF_LOCATION_CHAR, 1},  // 12
    {nullptr, 10, PREF_LOCATION_CHAR, 1},  // 13
    {nullptr, 11, PREF_LOCATION_CHAR, 1},  // 14
    {nullptr, 12, PREF_LOCATION_CHAR, 1},  // 15
    {nullptr, 13, PREF_LOCATION_CHAR, 1},  // 16
    {nullptr, 48, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 17
    {nullptr, 76, PREF_LOCATION_ACCT, 1},  // 18
    {L"LanguageAudioMatchText", 49, PREF_LOCATION_LOCAL, 1},  // 19
    {L"AutoHideUi", 40, PREF_LOCATION_LOCAL, PREF_FLAG_DEFAULT_NONE},  // 20
    {nullptr, 9, PREF_LOCATION_ACCT, 1},  // 21
    {nullptr, 5, PREF_LOCATION_ACCT, 0},  // 22
    {nullptr, 3, PREF_LOCATION_ACCT, 1},  // 23
    {nullptr, 47, PREF_LOCATION_ACCT, 1},  // 24
    {nullptr, 38, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 25
    {nullptr, 37, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 26
    {nullptr, 63, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 27
    {nullptr, 64, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 28
    {nullptr, 65, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 29
    {nullptr, 66, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 30
    {nullptr, 67, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 31
    {nullptr, 68, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 32
    {nullptr, 69, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 33
    {nullptr, 70, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 34
    {nullptr, 71, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 35
    {nullptr, 30, PREF_LOCATION_ACCT, 0},  // 36
    {nullptr, 79, PREF_LOCATION_ACCT, 0},  // 37
    {nullptr, 53, PREF_LOCATION_ACCT, 0},  // 38
    {nullptr, 54, PREF_LOCATION_ACCT, 0},  // 39
    {nullptr, 55, PREF_LOCATION_ACCT, 0},  // 40
    {nullptr, 56, PREF_LOCATION_ACCT, 0},  // 41
    {nullptr, 57, PREF_LOCATION_ACCT, 0},  // 42
    {nullptr, 52, PREF_LOCATION_ACCT, 0},  // 43
    {L"PostProcess", 1, PREF_LOCATION_LOCAL, PREF_FLAG_DEFAULT_NONE},  // 44
    {L"EmailAddress", 15, PREF_LOCATION_LOCAL, 1},  // 45
    {L"Windowed", 2, PREF_LOCATION_LOCAL, 1},  // 46
    {nullptr, 4, PREF_LOCATION_ACCT, 1},  // 47
    {nullptr, 6, PREF_LOCATION_CHAR, 1},  // 48
    {nullptr, 7, PREF_LOCATION_CHAR, 0},  // 49
    {nullptr, 77, PREF_LOCATION_ACCT, 1},  // 50
    {nullptr, 43, PREF_LOCATION_ACCT, 0},  // 51
    {nullptr, 42, PREF_LOCATION_ACCT, 0},  // 52
    {nullptr, 50, PREF_LOCATION_ACCT, 0},  // 53
    {L"SoundEax", 34, PREF_LOCATION_LOCAL, 0},  // 54
    {L"SoundGlobalFocus", 39, PREF_LOCATION_LOCAL, 0},  // 55
    {L"SoundHardware3d", 33, PREF_LOCATION_LOCAL, 0},  // 56
    {nullptr, 60, PREF_LOCATION_ACCT, 1},  // 57
    {nullptr, 75, PREF_LOCATION_ACCT, 1},  // 58
    {nullptr, 14, PREF_LOCATION_ACCT, 1},  // 59
    {nullptr, 78, PREF_LOCATION_ACCT, 0},  // 60
    {nullptr, 25, PREF_LOCATION_ACCT, 1},  // 61
    {nullptr, 26, PREF_LOCATION_ACCT, 1},  // 62
    {nullptr, 27, PREF_LOCATION_ACCT, 1},  // 63
    {nullptr, 28, PREF_LOCATION_ACCT, 1},  // 64
    {L"VerticalSync", 29, PREF_LOCATION_LOCAL, 1},  // 65
    {nullptr, 8, PREF_LOCATION_ACCT, 0},  // 66
    {L"WarnOnUrlLaunchGeneric", 61, PREF_LOCATION_LOCAL, 1},  // 67
    {L"WarnOnUrlLaunchWiki", 62, PREF_LOCATION_LOCAL, 1},  // 68
    {nullptr, 41, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 69
    {nullptr, 74, PREF_LOCATION_ACCT, 1},  // 70
    {L"MarketplaceDelistWarning", 80, PREF_LOCATION_LOCAL, 1},  // 71
    {L"MarketplaceOverdraftWarning", 81, PREF_LOCATION_LOCAL, 1},  // 72
    {L"SealedC0", 82, PREF_LOCATION_LOCAL, 1},  // 73
    {L"SealedC1", 83, PREF_LOCATION_LOCAL, 1},  // 74
    {L"SealedC2", 84, PREF_LOCATION_LOCAL, 1},  // 75
    {L"SealedC3", 85, PREF_LOCATION_LOCAL, 1},  // 76
    {L"SealedC4", 86, PREF_LOCATION_LOCAL, 1},  // 77
    {L"SoundOptimizeStereo", 87, PREF_LOCATION_LOCAL, 0},  // 78
    {nullptr, 88, PREF_LOCATION_ACCT, 1},  // 79
    {L"PortalAuth", 89, PREF_LOCATION_LOCAL, PREF_FLAG_DEFAULT_NONE},  // 80
    {L"DisablePortal", 90, PREF_LOCATION_LOCAL, PREF_FLAG_DEFAULT_NONE},  // 81
    {L"PlayerResolution", 91, PREF_LOCATION_LOCAL, 0},  // 82
    {L"WindowedFullscreen", 92, PREF_LOCATION_LOCAL, 0},  // 83
    {L"NoLod", 93, PREF_LOCATION_LOCAL, 0},  // 84
    {nullptr, 94, PREF_LOCATION_ACCT, 0},  // 85
    {nullptr, 95, PREF_LOCATION_ACCT, 0},  // 86
    {nullptr, 96, PREF_LOCATION_ACCT, 0},  // 87
    {nullptr, 97, PREF_LOCATION_ACCT, 0},  // 88
    {nullptr, 98, PREF_LOCATION_ACCT, 0},  // 89
    {nullptr, 99, PREF_LOCATION_ACCT, 0},  // 90
    {nullptr, 100, PREF_LOCATION_ACCT, 0},  // 91
    {nullptr, 101, PREF_LOCATION_ACCT, PREF_FLAG_DEFAULT_NONE},  // 92
};

// ---- enumerations (all local) ----

namespace {

// Value tables of the enumerations: the position in a table is the index, the entry is the value
// itself. In the three plain tables both are equal, so index 2 is value 2. A table carries no
// length of its own; the row in s_enumInfo that points at it has to give the matching count.
const int s_enum3[] = {0, 1, 2};
// Shared by Reflections, ShaderQuality and FpsLimit. A fifth choice for just one of them needs
// another table, since adding an entry here and raising one count would leave the other two rows
// with a count that no longer matches.
const int s_enum4[] = {0, 1, 2, 3};
// Shared by MultiSample, ShadowQuality and TerrainQuality, each with a count of 5.
const int s_enum5[] = {0, 1, 2, 3, 4};
// The one table where index and value differ: index 0 is value -1, index 1 is value 0, index 3 is
// value 2. Code that handles UiScale must keep the two apart, because the change message carries
// the index while PrefSetEnum takes the value. The negative entry is also why the tables hold
// signed ints.
const int s_enumUiScale[] = {-1, 0, 1, 2};

}  // namespace

// Rows are found by position, so their order must stay that of the PREF_ENUM_* ids. The columns
// are name, count, value table, key and location. The count is written by hand and nothing ties it
// to the array: with 5 beside s_enum4, index 4 would read past its end. The key is unrelated to
// the row number (row 0 has key 7) and has to be unique among the enumerations. There is no
// default column, unlike in the flag table, so defaults have to come from elsewhere.
const PrefEnumInfo s_enumInfo[PREF_ENUMS] = {
    {L"CharSortOrder", 3, s_enum3, 7, PREF_LOCATION_LOCAL},
    {L"MultiSample", 5, s_enum5, 3, PREF_LOCATION_LOCAL},
    {L"Reflections", 4, s_enum4, 0, PREF_LOCATION_LOCAL},
    {L"ShaderQuality", 4, s_enum4, 6, PREF_LOCATION_LOCAL},
    {L"ShadowQuality", 5, s_enum5, 2, PREF_LOCATION_LOCAL},
    {L"TerrainQuality", 5, s_enum5, 1, PREF_LOCATION_LOCAL},
    {L"UiScale", 4, s_enumUiScale, 5, PREF_LOCATION_LOCAL},
    {L"FpsLimit", 4, s_enum4, 8, PREF_LOCATION_LOCAL},
};

// ---- strings ----

const PrefStringInfo s_stringInfo[PREF_STRINGS] = {
    {L"Email", 0, nullptr, 0, PREF_LOCATION_LOCAL},
    {L"SlotOrder", PREF_STRING_CASE_SENSITIVE, nullptr, 1, PREF_LOCATION_ACCT},
    {L"SecurityCharacterName", PREF_STRING_CASE_SENSITIVE, nullptr, 2, PREF_LOCATION_LOCAL},
};

// ---- values ----

namespace {

// Mapped values: the game view owns the tables of client and stored forms.
void GetMapping(unsigned pref, const PrefMapping** table, unsigned* tableSize) {
    // Gives the lookup the shape of a PrefMappingProc so that value rows can point at it. The id
    // is passed on, which lets one procedure serve the four mapped rows: AutoTournPartySort and
    // the three SkillList ones. The results come back through the two out parameters, and the
    // table stays the property of the game view, so it must not be freed or changed by whoever
    // receives it.
    GmGetTypeIndexList(pref, table, tableSize);
}

// Both bounds are inclusive and compared as unsigned numbers. Each pair must keep minimum <=
// maximum, or PrefClampRange would turn every input into the minimum.
struct Range {
    // Also the replacement for a rejected value, on either side of the range, so it has to be a
    // setting the client can really run with and not just a limit.
    uint32_t minimum;
    // The largest value still accepted; 0xFFFFFFFF means there is no upper limit.
    uint32_t maximum;
};

// Bounds of the range rule by value id; rows that do not use it keep the
// default {0, 0xFFFFFFFF}.
Range RangeOf(unsigned pref) {
    // Choosing by id keeps the bounds out of the descriptor rows. A new value that needs limits
    // therefore takes two steps: RANGE in its s_valueInfo row and a case here.
    switch (pref) {
    case PREF_VALUE_FLOATER_SCALE: return {0, 100};
    // 0x38000 itself is accepted; 0x38001 falls back to 0.
    case PREF_VALUE_FULLSCREEN_GAMMA: return {0, 0x38000};
    case PREF_VALUE_INVENTORY_BAG: return {0, 5};
    // The limit is the largest 16-bit number. A larger one is replaced, not cut down to its low 16
    // bits: 0x10001 gives 0, not 1.
    case PREF_VALUE_LAST_DEVICE: return {0, 0xFFFF};
    // Width and height are judged separately, so a stored 320 x 600 becomes 640 x 600. An unset 0
    // is lifted to the minimum as well.
    case PREF_VALUE_SCREEN_SIZE_X: return {640, 0xFFFFFFFF};
    case PREF_VALUE_SCREEN_SIZE_Y: return {480, 0xFFFFFFFF};
    case PREF_VALUE_SOUND_QUALITY: return {0, 4};
    // Page 15 goes back to pane 0, not to the material pane at the end of the range.
    case PREF_VALUE_STORAGE_BAG_PAGE: return {0, 14};    // storage panes 0-13, the material pane 14
    case PREF_VALUE_TERRITORY: return {0, 6};
    case PREF_VALUE_TEXTURE_LOD: return {0, 2};
    // These five ids share one range. A volume above 100 drops to 0 instead of stopping at full:
    // 150 gives 0, not 100.
    case PREF_VALUE_VOL_BACKGROUND:
    case PREF_VALUE_VOL_DIALOG:
    case PREF_VALUE_VOL_EFFECT:
    case PREF_VALUE_VOL_MUSIC:
    case PREF_VALUE_VOL_UI: return {0, 100};
    // The upper bound is the largest positive signed int, which filters out negative coordinates
    // held in an unsigned value: -8 is stored as 0xFFFFFFF8, lies above 0x7FFFFFFF and becomes 0.
    case PREF_VALUE_WINDOW_POS_X:
    case PREF_VALUE_WINDOW_POS_Y: return {0, 0x7FFFFFFF};
    // The lower bound keeps the window from shrinking to nothing: a size of 0 becomes 20.
    case PREF_VALUE_WINDOW_SIZE_X:
    case PREF_VALUE_WINDOW_SIZE_Y: return {20, 0xFFFFFFFF};
    // Too wide a view goes to the narrow end: 120 gives 50, while 100 is kept.
    case PREF_VALUE_CAMERA_FOV: return {50, 100};
    // Same effect as for the field of view: 200 gives 25, the slowest speed, not 175.
    case PREF_VALUE_CAMERA_ROTATION_SPEED: return {25, 175};
    // The only id with bounds of its own whose row is stored with the account; the other cases
    // belong to the machine profile.
    case PREF_VALUE_CLOCK_MODE: return {0, 2};
    // Also reached by ids whose row does name the range rule but which have no case above, such as
    // ChatState, ChatTab and Refresh. With the full 32-bit range PrefClampRange returns their
    // values unchanged.
    default: return {0, 0xFFFFFFFF};
    }
}

}  // namespace

// Works from its two arguments alone and keeps no state. Since the minimum lies inside its own
// range, the result is in range too, and clamping it a second time changes nothing. An id unknown
// to RangeOf gets the full range, so its value passes through.
unsigned PrefClampRange(unsigned pref, unsigned value) {
    Range range = RangeOf(pref);
    // Not a saturating clamp: a value that is too large also becomes the minimum. For the camera
    // field of view, 49 and 101 both give 50, while 50 and 100 are returned as they are.
    return value < range.minimum || value > range.maximum ? range.minimum : value;
}

// The id is unnamed because the rule is the same whatever row calls it; the parameter is there
// only to match PrefClampProc.
unsigned PrefClampLanguage(unsigned, unsigned value) {
    // Valid language numbers are 0 to 10 plus 17, which stands apart from the block and so needs
    // its own test. 12 or 0xFFFFFFFF is replaced by the language of the operating system's user.
    if (value != 17 && value > 10)
        value = OsGetUserLanguage();
    // Has to come after the replacement above, because the system's answer may itself be 7; tested
    // first, that 7 would slip through. A 7 passed in by the caller ends as 0 in the same way.
    return value == 7 ? 0 : value;      // language 7 has no texts
}

// Leaves the whole decision to the language module and has no number check of its own, unlike
// PrefClampLanguage. The id is again ignored.
unsigned PrefClampLanguageAudio(unsigned, unsigned value) {
    return LangResolveIndex(value);     // the user's language in place of one without audio
}

// Shorthands that keep each row of the value table on one line. They are defined after the
// includes, so they cannot alter the headers, and are undefined right after the table because such
// short names could clash with later code.
#define RANGE PrefClampRange
// Goes in the flags column; rows without it have 0 there.
#define CHECK PREF_VALUE_CLIENT_CHECK
// There is no shorthand for the character location because no value row uses it.
#define ACCT PREF_LOCATION_ACCT
#define LOCAL PREF_LOCATION_LOCAL

// Rows follow the PREF_VALUE_* ids; the columns are name, flags, key, location, clamp procedure
// and mapping procedure. No row has both procedures, and ids 3 to 6 have neither. Those four also
// share two names in pairs, which works because they are account preferences told apart by key: 29
// and 30, 31 and 32. Local rows need a name of their own. The keys 0 to 40 are each used once, so
// a new value needs a fresh key, a row at the end and a larger PREF_VALUES.
const PrefValueInfo s_valueInfo[PREF_VALUES] = {
    {L"AutoTournPartySort", 0, 27, ACCT, nullptr, GetMapping},
    {L"ChatState", 0, 16, LOCAL, RANGE, nullptr},
    {L"ChatTab", 0, 14, LOCAL, RANGE, nullptr},
    {L"DistrictLastVisitedLanguage", 0, 29, ACCT, nullptr, nullptr},
    {L"DistrictLastVisitedLanguage", 0, 30, ACCT, nullptr, nullptr},
    {L"DistrictLastVisitedNonInternationalLanguage", 0, 31, ACCT, nullptr, nullptr},
    {L"DistrictLastVisitedNonInternationalLanguage", 0, 32, ACCT, nullptr, nullptr},
    {L"FloaterScale", CHECK, 21, LOCAL, RANGE, nullptr},
    {L"FullscreenGamma", 0, 15, LOCAL, RANGE, nullptr},
    {L"InventoryBag", CHECK, 12, LOCAL, RANGE, nullptr},
    {L"Language", CHECK, 0, LOCAL, PrefClampLanguage, nullptr},
    {L"LanguageAudio", CHECK, 20, LOCAL, PrefClampLanguageAudio, nullptr},
    {L"LastDevice", CHECK, 13, LOCAL, RANGE, nullptr},
    {L"Refresh", 0, 1, LOCAL, RANGE, nullptr},
    {L"ScreenSizeX", 0, 2, LOCAL, RANGE, nullptr},
    {L"ScreenSizeY", 0, 3, LOCAL, RANGE, nullptr},
    {L"SkillListFilterRarity", 0, 24, ACCT, nullptr, GetMapping},
    {L"SkillListSortMethod", 0, 25, ACCT, nullptr, GetMapping},
    {L"SkillListViewMode", 0, 26, ACCT, nullptr, GetMapping},
    {L"SoundQuality", CHECK, 17, LOCAL, RANGE, nullptr},
    {L"StorageBagPage", 0, 23, LOCAL, RANGE, nullptr},
    {L"Territory", 0, 22, LOCAL, RANGE, nullptr},
    {L"TextureLod", 0, 4, LOCAL, RANGE, nullptr},
    {L"TexFilterMode", 0, 28, LOCAL, RANGE, nullptr},
    {L"VolBackground", CHECK, 9, LOCAL, RANGE, nullptr},
    {L"VolDialog", CHECK, 18, LOCAL, RANGE, nullptr},
    {L"VolEffect", CHECK, 10, LOCAL, RANGE, nullptr},
    {L"VolMusic", CHECK, 11, LOCAL, RANGE, nullptr},
    {L"VolUi", CHECK, 19, LOCAL, RANGE, nullptr},
    {L"Vote", 0, 33, ACCT, RANGE, nullptr},
    {L"WindowPosX", 0, 5, LOCAL, RANGE, nullptr},
    {L"WindowPosY", 0, 6, LOCAL, RANGE, nullptr},
    {L"WindowSizeX", 0, 7, LOCAL, RANGE, nullptr},
    {L"WindowSizeY", 0, 8, LOCAL, RANGE, nullptr},
    {L"SealedSeed", 0, 34, LOCAL, RANGE, nullptr},
    {L"SealedCount", 0, 35, LOCAL, RANGE, nullptr},
    {L"CameraFov", 0, 36, LOCAL, RANGE, nullptr},
    {L"CameraRotationSpeed", 0, 37, LOCAL, RANGE, nullptr},
    {L"ScreenBorderless", 0, 38, LOCAL, RANGE, nullptr},
    {L"VolMaster", CHECK, 39, LOCAL, RANGE, nullptr},
    {L"ClockMode", CHECK, 40, ACCT, RANGE, nullptr},
};

#undef RANGE
#undef CHECK
#undef ACCT
#undef LOCAL

// ---- windows (none has a name) ----

const PrefWindowInfo s_windowInfo[PREF_WINDOWS] = {
    {nullptr, 49, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 0
    {nullptr, 50, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 1
    {nullptr, 55, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 2
    {nullptr, 44, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 3
    {nullptr, 3, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 4
    {nullptr, 58, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 5
    {nullptr, 103, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 6
    {nullptr, 0, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 7
    {nullptr, 77, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 8
    {nullptr, 78, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 9
    {nullptr, 7, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 10
    {nullptr, 82, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 11
    {nullptr, 5, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 12
    {nullptr, 48, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 13
    {nullptr, 56, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 14
    {nullptr, 76, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 15
    {nullptr, 54, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 16
    {nullptr, 53, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 17
    {nullptr, 57, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 18
    {nullptr, 59, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 19
    {nullptr, 10, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 20
    {nullptr, 6, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 21
    {nullptr, 60, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 22
    {nullptr, 4, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 23
    {nullptr, 45, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 24
    {nullptr, 61, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 25
    {nullptr, 29, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 26
    {nullptr, 62, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 27
    {nullptr, 11, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 28
    {nullptr, 13, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 29
    {nullptr, 12, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 30
    {nullptr, 8, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 31
    {nullptr, 63, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 32
    {nullptr, 9, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 33
    {nullptr, 1, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 34
    {nullptr, 14, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 35
    {nullptr, 15, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 36
    {nullptr, 28, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 37
    {nullptr, 18, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 38
    {nullptr, 19, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 39
    {nullptr, 20, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 40
    {nullptr, 90, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 41
    {nullptr, 21, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 42
    {nullptr, 22, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 43
    {nullptr, 23, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 44
    {nullptr, 47, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 45
    {nullptr, 24, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 46
    {nullptr, 25, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 47
    {nullptr, 80, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 48
    {nullptr, 26, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 49
    {nullptr, 27, PREF_LOCATION_ACCT, PREF_WINDOW_INFO_VISIBLE},  // 50
    {nullptr, 68, PREF_LOCATION_ACCT, 0},  // 51
    {nullptr, 69, PREF_LOCATION_ACCT, 0},  // 52
    {nullptr, 70, PREF_LOCATION_ACCT, 0},  // 53
    {nullptr, 31, PREF_LOCATION_ACCT, 0},  // 54
    {nullptr, 17, PREF_LOCATION_ACCT, 0},  // 55
    {nullptr, 39, PREF_LOCATION_ACCT, 0},  // 56
    {nullptr, 81, PREF_LOCATION_ACCT, 0},  // 57
    {nullptr, 32, PREF_LOCATION_ACCT, 0},  // 58
    {nullptr, 33, PREF_LOCATION_ACCT, 0},  // 59
    {nullptr, 93, PREF_LOCATION_ACCT, 0},  // 60
    {nullptr, 89, PREF_LOCATION_ACCT, 0},  // 61
    {nullptr, 34, PREF_LOCATION_ACCT, 0},  // 62
    {nullptr, 42, PREF_LOCATION_ACCT, 0},  // 63
    {nullptr, 35, PREF_LOCATION_ACCT, 0},  // 64
    {nullptr, 46, PREF_LOCATION_ACCT, 0},  // 65
    {nullptr, 36, PREF_LOCATION_ACCT, 0},  // 66
    {nullptr, 91, PREF_LOCATION_ACCT, 0},  // 67
    {nullptr, 51, PREF_LOCATION_ACCT, 0},  // 68
    {nullptr, 65, PREF_LOCATION_ACCT, 0},  // 69
    {nullptr, 66, PREF_LOCATION_LOCAL, 0},  // 70
    {nullptr, 85, PREF_LOCATION_ACCT, 0},  // 71
    {nullptr, 30, PREF_LOCATION_ACCT, 0},  // 72
    {nullptr, 16, PREF_LOCATION_ACCT, 0},  // 73
    {nullptr, 84, PREF_LOCATION_ACCT, 0},  // 74
    {nullptr, 86, PREF_LOCATION_ACCT, 0},  // 75
    {nullptr, 87, PREF_LOCATION_ACCT, 0},  // 76
    {nullptr, 88, PREF_LOCATION_ACCT, 0},  // 77
    {nullptr, 79, PREF_LOCATION_ACCT, 0},  // 78
    {nullptr, 37, PREF_LOCATION_ACCT, 0},  // 79
    {nullptr, 64, PREF_LOCATION_ACCT, 0},  // 80
    {nullptr, 38, PREF_LOCATION_ACCT, 0},  // 81
    {nullptr, 92, PREF_LOCATION_ACCT, 0},  // 82
    {nullptr, 52, PREF_LOCATION_ACCT, 0},  // 83
    {nullptr, 83, PREF_LOCATION_ACCT, 0},  // 84
    {nullptr, 71, PREF_LOCATION_ACCT, 0},  // 85
    {nullptr, 72, PREF_LOCATION_ACCT, 0},  // 86
    {nullptr, 73, PREF_LOCATION_ACCT, 0},  // 87
    {nullptr, 74, PREF_LOCATION_ACCT, 0},  // 88
    {nullptr, 75, PREF_LOCATION_ACCT, 0},  // 89
    {nullptr, 40, PREF_LOCATION_ACCT, 0},  // 90
    {nullptr, 67, PREF_LOCATION_ACCT, 0},  // 91
    {nullptr, 43, PREF_LOCATION_ACCT, 0},  // 92
    {nullptr, 94, PREF_LOCATION_CHAR, 0},  // 93
    {nullptr, 95, PREF_LOCATION_ACCT, 0},  // 94
    {nullptr, 96, PREF_LOCATION_ACCT, 0},  // 95
    {nullptr, 97, PREF_LOCATION_ACCT, 0},  // 96
    {nullptr, 98, PREF_LOCATION_ACCT, 0},  // 97
    {nullptr, 99, PREF_LOCATION_ACCT, 0},  // 98
    {nullptr, 100, PREF_LOCATION_ACCT, 0},  // 99
    {nullptr, 101, PREF_LOCATION_ACCT, 0},  // 100
    {nullptr, 102, PREF_LOCATION_ACCT, 0},  // 101
};
