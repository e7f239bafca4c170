// Music add-on: an optional outside library that generates music in place
// of the game's music files.  It is found through the registry value
// "MusicPath" of the software key "DirectSong" and loaded by name from that
// folder; the sound system streams its PCM output like a compressed music
// stream.  Everything here runs on the game thread but GetFormat and
// GetData, which the decode thread calls while an add-on stream steps.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <stdint.h>

// ArtistryGetStatus values.
enum : unsigned {
    SND_ADDON_STATUS_NONE = 0,      // no add-on path in the registry (or unloaded)
    SND_ADDON_STATUS_FOUND = 1,     // path found, library not usable
    SND_ADDON_STATUS_IDLE = 2,      // initialised, no stream
    SND_ADDON_STATUS_RUNNING = 3,   // a stream is running
};

// What a music start hands the add-on: 1, the music state, the second state
// value and the three add-on values of the last script music command.
struct SndAddonStartRecord {
    uint32_t words[6];
};
static_assert(sizeof(SndAddonStartRecord) == 24, "add-on start record");
static_assert(sizeof(WAVEFORMATEX) == 18, "add-on wave format record");

unsigned ArtistryGetStatus();

// Loads the add-on when the registry names its folder; false when there is
// none or it cannot be used (music then comes from files).  A library still
// loaded is unloaded first.
bool SndAddonLoad();
void SndAddonUnload();
// Starts an add-on stream: its instance id (counting up from 1 for the
// process), or 0 when the add-on gives none.
unsigned SndAddonStart(const SndAddonStartRecord* record);
// Each of these does nothing (returns 0) unless id is the current instance.
void SndAddonStop(unsigned id);
bool SndAddonGetFormat(unsigned id, WAVEFORMATEX* format);
unsigned SndAddonGetData(unsigned id, void* buffer, unsigned bytes);
int SndAddonGetVolume(unsigned id);
