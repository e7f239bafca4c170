// Map sound emitters (the Sound layer, layer 18): circular areas naming up
// to two looping sounds, one for each of two groups, and a default sound
// per group for the places no emitter covers.  Every frame one position
// weighs each emitter linearly in squared distance; the blend group mixes
// every emitter in range with its default, the choice group plays the
// sound of one chosen emitter and fades to its default near its edge.
//
// Layer data (both stages; sub-chunks are a tag byte without a length):
// "dnsm", version 2, tag 0 (u16 blend default, u16 choice default), tag 1
// (u16 count, 24-byte records: u16 blend sound, u16 choice sound, i32 x, y,
// u32 inner, outer and middle radius), tag 255.  A sound is an index into
// the layer's dependency names; 0xFFFF is none.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/map/mapdata.h"
#include "engine/sound/sound.h"

struct MapSoundName;

struct MapSoundEmitter {
    MapSoundName* blend;        // null: none
    MapSoundName* choice;
    float x, y;
    float inner2, middle2, outer2;  // radii squared
};

struct MapSoundEntry {
    bool failed;            // starting it failed: never tried again while it lives
    uint32_t stamp;         // the frame that last gave it a weight
    int key;                // emitter index, -1 the default
    MapSoundName* name;
    HSound handle;
    float weight;
};

struct MapSoundGroup {
    bool enabled = true;
    uint32_t frame = 0;
    TArray<MapSoundEntry> entries{10};
};

enum : unsigned { MAP_SOUND_MAX_PLAYING = 4 };

struct MapSoundSet {
    MapSoundName* blendDefault = nullptr;
    MapSoundName* choiceDefault = nullptr;
    TArray<MapSoundEmitter> emitters{9};
    MapSoundGroup blend;
    MapSoundGroup choice;
};

MapSoundSet* MapSoundCreate(const MapParams* params, Environment* environment);
// The layer from its data and dependency names (a multi-string); null when
// the data are corrupt.
MapSoundSet* MapSoundImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps);
void MapSoundDestroy(MapSoundSet* sound);
// The frame's weights at the listener's x and y; starts, stops and sets the
// volumes of the groups' sounds.
void MapSoundUpdate(MapSoundSet* sound, const MathVec3* listener);
// Switching a group off stops its sounds (500 ms fade).
void MapSoundSetEnabled(MapSoundSet* sound, bool choiceGroup, bool blendGroup);
// The file name of a held sound name.
const wchar_t* MapSoundNameText(const MapSoundName* name);
// References held on a name in the process-wide table (0: not held).
unsigned MapSoundNameRefs(const wchar_t* text);
