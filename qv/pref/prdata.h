// Stored forms of the preferences: the machine profile (section "Prefs" of
// archive file 3, one named key per local preference) and the versioned
// binary preference data of the account (kept by the login server) and of
// the character (kept by the game server).  The store in prapi.cpp calls
// these; nothing else should.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    PREF_DATA_VERSION_ACCT = 8,
    PREF_DATA_VERSION_CHAR = 5,
    PREF_DATA_MAX_ACCT_BYTES = 2048,    // what the login server keeps
    PREF_MACHINE_PROFILE_FILE = 3,      // archive file id
};

// Machine profile.  Reading keeps the current value of every key that is
// missing or damaged.  Writing saves the whole profile; false (with a log
// line) when it could not be saved.
void PrefReadMachineProfile();
bool PrefWriteMachineProfile();

// Builds the location's data (version, then records 'f', 'K' for the
// account, 's', 'v', 'w').
void PrefDataBuild(unsigned location, TArray<uint8_t>* out);
// Builds the data and hands it over: the account's to the login server, the
// character's to the game server.
void PrefDataWrite(unsigned location);
// Applies received data: older versions are converted, damaged data is
// applied up to the damage; false (with a log line) when nothing could be
// applied or the walk stopped early.
bool PrefDataRead(unsigned location, unsigned bytes, const void* data);
