// The development data set's pre-game scene and character figures, made
// from simple shapes by the rules written down in testdevstage.cpp, never
// copied from anywhere:
//
// - the nine stage models of the pre-game scene (a round stone dais with
//   two steps on a slate ground, a ring of fluted pillars, a curved back
//   wall with two banners, two braziers, the night sky, the selected
//   character's rug and ring, the braziers' heat shimmer), each in the
//   stored form the archive keeps, with their textures (BMP files);
// - the scene's sound (a short chime) and its music (a slow tune of held
//   notes), MPEG-1 layer III streams of pure spectral lines;
// - the character figures: one skeleton and a set of body parts (torso,
//   legs, arms, boots, head, hair) for each sex, with their textures, and
//   the composite data naming them for every race and profession.
#pragma once
#include <stdint.h>

#include <vector>

#include "support/testuidata.h"

enum : unsigned {
    TEST_DEV_STAGE_POINT_KEY = 36543,   // the stage model's action point: where the characters stand
    TEST_DEV_STAGE_SOUND = 96693,
    TEST_DEV_STAGE_MUSIC = 134812,
};

// The stage models in the scene's order: the stage, the selection ring, the
// banners (two variants), the heat shimmer, the rug, the sky, the braziers,
// the back wall.
extern const unsigned kTestDevStageModels[9];

// The stage models, their textures, the sound and the music, by archive
// file id.
TestUiFiles TestDevStageFiles();
// The figures' skeletons, parts and textures by archive file id, and the
// composite data (COMPOSITE_DATA_FILE_ID) naming them.
TestUiFiles TestDevFigureFiles();
// An MP3 stream, 44.1 kHz mono at 64 kbit/s: each note a single spectral
// line (frequency about (line + 0.5) x 38.3 Hz) held for its frames
// (26.1 ms each); line 0 is a rest.
std::vector<uint8_t> TestDevToneStream(const std::vector<std::pair<unsigned, unsigned>>& notes);
// Writes files into stream 0 of the default archive, as the download
// stores them; false when one cannot be written.
bool TestDevFilesPutArchive(const TestUiFiles& files);

// ---- the development map's props ----
// Standing stones for the development map (testdevdata.h places them
// around the arrival point): one model, a square stone 48 wide and 320
// high above its base (z 0 down to -320), its shaft painted a strong red
// (0xC02818 with a little grain) and its top 40 units a pale stone cap,
// so a picture tells a prop from the ground, the sky and the characters.
// One bone, one still sequence, a bounding cylinder of radius 200; no
// collision data (the ground stays one walkable plane).
enum : unsigned {
    TEST_DEV_PROP_MODEL = 0x30406,
    TEST_DEV_PROP_SHAFT_TEXTURE = 0x30407,
    TEST_DEV_PROP_CAP_TEXTURE = 0x30408,
};
constexpr uint32_t TEST_DEV_PROP_RED = 0xC02818;
// The prop model (stored form) and its two textures (BMP files).
TestUiFiles TestDevPropFiles();
