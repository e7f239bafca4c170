// Machine profile: the local preferences as named keys of section "Prefs"
// of a profile text kept as archive file 3.
//
// Flags are stored as 0 or 1, enumerations as their index into the value
// table, values as unsigned decimal numbers (their stored form), strings as
// text.  Reading keeps the current value of every key that is missing or
// unreadable; an enumeration index that is not below the table's count is
// damage and keeps the current value too.  Writing builds a new profile and
// saves it whole through the archive, whose modification cycle leaves
// either the old or the new file after a crash at any point.  The one local
// window preference is neither written nor read.
#include <wchar.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "qv/pref/prdata.h"
#include "qv/pref/print.h"

namespace {

const wchar_t SECTION[] = L"Prefs";

}  // namespace

void PrefReadMachineProfile() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(PREF_MACHINE_PROFILE_FILE, path);
    HProfile profile = ProfileCreate();
    if (!profile)
        return;
    if (!ProfileLoad(profile, path)) {
        HandleClose(profile);
        return;
    }
    for (unsigned i = 0; i < PREF_FLAGS; ++i) {
        const PrefFlagInfo& info = s_flagInfo[i];
        if (info.location != PREF_LOCATION_LOCAL || !info.name)
            continue;
        unsigned value = ProfileGetUnsigned(profile, SECTION, info.name, PrefGetFlag(i), 0);
        PrefSetFlagInternal(i, value, false);
    }
    for (unsigned i = 0; i < PREF_ENUMS; ++i) {
        const PrefEnumInfo& info = s_enumInfo[i];
        if (info.location != PREF_LOCATION_LOCAL)
            continue;
        unsigned index = ProfileGetUnsigned(profile, SECTION, info.name, PrefGetEnumIndex(i), 0);
        if (index >= info.count) {
            LogMsgW(LOG_SEVERITY_WARNING, L"Pref: profile index %u of %s is out of range; kept %u", index,
                    info.name, PrefGetEnumIndex(i));
            continue;
        }
        PrefSetEnumIndexInternal(i, index, false);
    }
    for (unsigned i = 0; i < PREF_VALUES; ++i) {
        const PrefValueInfo& info = s_valueInfo[i];
        if (info.location != PREF_LOCATION_LOCAL)
            continue;
        unsigned stored = ProfileGetUnsigned(profile, SECTION, info.name, PrefGetValueStored(i), 0);
        PrefSetValueFromStored(i, stored, false);
    }
    for (unsigned i = 0; i < PREF_STRINGS; ++i) {
        const PrefStringInfo& info = s_stringInfo[i];
        if (info.location != PREF_LOCATION_LOCAL)
            continue;
        const wchar_t* text = ProfileGetString(profile, SECTION, info.name, PrefGetString(i), 0);
        PrefSetStringInternal(i, text ? text : L"", false);
    }
    HandleClose(profile);
}

bool PrefWriteMachineProfile() {
    HProfile profile = ProfileCreate();
    if (!profile)
        return false;
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        if (s_flagInfo[i].location == PREF_LOCATION_LOCAL && s_flagInfo[i].name)
            ProfileSetUnsigned(profile, SECTION, s_flagInfo[i].name, PrefGetFlag(i) ? 1 : 0, 0);
    for (unsigned i = 0; i < PREF_ENUMS; ++i)
        if (s_enumInfo[i].location == PREF_LOCATION_LOCAL)
            ProfileSetUnsigned(profile, SECTION, s_enumInfo[i].name, PrefGetEnumIndex(i), 0);
    for (unsigned i = 0; i < PREF_VALUES; ++i)
        if (s_valueInfo[i].location == PREF_LOCATION_LOCAL)
            ProfileSetUnsigned(profile, SECTION, s_valueInfo[i].name, PrefGetValueStored(i), 0);
    for (unsigned i = 0; i < PREF_STRINGS; ++i)
        if (s_stringInfo[i].location == PREF_LOCATION_LOCAL)
            ProfileSetValues(profile, SECTION, s_stringInfo[i].name, PrefGetString(i), 0);

    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(PREF_MACHINE_PROFILE_FILE, path);
    bool saved = ProfileSave(profile, path);
    if (!saved)
        LogMsg(LOG_SEVERITY_WARNING, "Failed to write preferences file to archive.");
    HandleClose(profile);
    return saved;
}
