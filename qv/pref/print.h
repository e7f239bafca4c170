// Internal sets of the preference store, shared by the store (prapi.cpp),
// the machine profile (prprofile.cpp) and the preference data (prdata.cpp).
// They skip the client checks, broadcast as the public setters do where the
// kind broadcasts, and mark the location dirty only when asked.
#pragma once
#include <stdint.h>

#include "qv/pref/prconst.h"

void PrefSetFlagInternal(unsigned pref, unsigned value, bool markDirty);
void PrefSetEnumIndexInternal(unsigned pref, unsigned index, bool markDirty);
void PrefSetStringInternal(unsigned pref, const wchar_t* text, bool markDirty);
void PrefSetValueInternal(unsigned pref, unsigned value, bool markDirty);
// The client value whose stored form this is (a mapped value with an
// unknown stored form takes the table's first pair), then the value set.
void PrefSetValueFromStored(unsigned pref, unsigned stored, bool markDirty);
void PrefSetWindowInternal(unsigned pref, const PrefWindow* window, bool markDirty);
void PrefSetKeyMapInternal(const unsigned* map, bool markDirty);
// The default window record of a window preference.
PrefWindow PrefGetWindowDefault(unsigned pref);

// The graphics defaults for an adapter: capability bits, video memory in
// bytes and its two class numbers.
void PrefGraphicsFromCaps(unsigned caps, unsigned memory, unsigned a, unsigned b, PrefGraphicsDefaults* out);
