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
// A helm among the figure files: a linked item model (item type 16, the
// head link) whose bronze armour texture a dye turns to another hue.
const unsigned TEST_DEV_FIGURE_HELM = 0x520A0;
// The development character's equipment among the figure files (the
// development game server dresses the character with it, testdevgame.h):
// - a glaive, a two-handed polearm linked at the weapon hand's point
//   0x5F19EA9B (item type 36's link): a pale ash shaft from the hand down
//   to the ground and up to a long steel blade over the head;
// - a round shield linked at the forearm's point 0x2AE38F (item type 24's
//   link): a dark teal disc (TEST_DEV_SHIELD_TEAL) with a pale steel rim and
//   boss, turned half out of the body's side so it shows from behind and
//   in front;
// - a scale hauberk, a composite item (composite type 15, the torso's
//   component) of the development character's profession: a body of bronze
//   scales (TEST_DEV_HAUBERK_BRONZE) a little wider than the tunic, down to
//   a scaled skirt, with plates over the shoulders; it takes the tunic's
//   place.  TestDevFigureHauberkId is its composite id.
// Their colours stay apart from those by which the whole starts find the
// other figures and the props on a picture (the merchant's purple, the
// other player's blue and the bluish greys she shows a dead character,
// the stones' red, the ground's green) and from the figure's own: the
// hauberk's bronze is warm in every shade, the shield's teal dark.
// The figure's skeleton has the points (the weapon hand, the other hand,
// the forearm) and idle sequences of the stances these items give: the
// polearm's (letter 'a', 0x8985FC25) and the shield's ('s', 0x8985FC36).
enum : unsigned {
    TEST_DEV_FIGURE_GLAIVE = 0x520B0,
    TEST_DEV_FIGURE_SHIELD = 0x520B2,
};
constexpr uint32_t TEST_DEV_HAUBERK_BRONZE = 0xB07848, TEST_DEV_SHIELD_TEAL = 0x104C50;
constexpr uint32_t TEST_DEV_GLAIVE_STEEL = 0xD8DCE4;
uint32_t TestDevFigureHauberkId();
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

// ---- the store's backdrop ----
// The five backdrop models of the in-game store (layers 0-4 of the store
// state backdrop table), each a flat pattern in the plane 300 units in
// front of the store's camera (x = 240, facing it; y across, z down).  The
// store's 75-degree field spans +-230 units across there and +-172 down
// (on a 4:3 picture), so every pattern stays within +-220 across and +-150
// down and a rim of the picture stays clear:
//   0 two pillars at y = +-190 (30 wide, z +-120) and a ring of radius 70
//     to 100 round the middle;
//   1 five bars across (y +-220, 20 high, every 60 units down);
//   2 seven pillars (20 wide, z +-150, every 60 units across);
//   3 three rings of width 12 at radii 40, 85 and 130;
//   4 a checker of 44-unit squares every 60 units.
// Each is one bone, one still sequence, one geoset in both windings and one
// material blended by alpha, its alpha the model colour's (the store fades
// the models by it); one texture (TEST_DEV_STORE_BACKDROP_TEXTURE + layer, a
// 64 x 64 BMP of the layer's colour with a lighter band across the middle
// and a little grain).
// The store's click (TEST_DEV_STORE_CLICK) is a tone stream of two short
// notes.
enum : unsigned {
    TEST_DEV_STORE_BACKDROP_TEXTURE = 0x53000,   // + layer
    TEST_DEV_STORE_CLICK = 175330,
};
extern const unsigned kTestDevStoreBackdrops[5];
constexpr uint32_t kTestDevStoreBackdropColours[5] = {0xE0B040, 0x40C0B0, 0xC060D0, 0x60A0F0, 0xF08060};
// The models, their textures and the click by archive file id.
TestUiFiles TestDevStoreModelFiles();
