// The skill icon control: one skill's icon in a frame border that tells
// the skill's type, optionally desaturated, with up to fifteen overlay
// children (adrenaline fill, recharge clock, key label, requirement marks,
// a loading indicator and plain image overlays) that callers switch on and
// off with the control messages below.  Callers install SkillImageProc
// with FrameCreate and talk to it only through FrameSendMessage.
//
// Icon textures come from one class-wide UI texture cache shared by
// reference count: a control holds one reference while it shows an icon,
// and the Game frame holds one for the whole session so that icons outlive
// the windows that show them (SkillImageAddRef / SkillImageRelease), are
// preloaded on request and trimmed when the game view goes.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

// Styles of the control's frame.
enum : unsigned {
    GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME = 0x1000,                  // border and colour by skill type
    GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS = 0x2000, // target and weapon checks
};

// Control messages (param1, param2).
enum : unsigned {
    GM_CTL_SKILL_IMAGE_MSG_CREATE_CAPTURE = 70,      // -: the capture burst, child 2
    GM_CTL_SKILL_IMAGE_MSG_GET_MODEL = 71,           // -, GmCtlSkillImageModel* out
    GM_CTL_SKILL_IMAGE_MSG_SET_AGENT = 72,           // agent id
    GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE = 73,      // const GmCtlSkillImageAdrenaline* (null = {0, 0})
    GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER = 74,// const float* seconds (not null)
    GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_0 = 75,      // bool
    GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED = 76,     // bool
    GM_CTL_SKILL_IMAGE_MSG_SET_DURATION = 77,        // const GmCtlSkillImageTime* (null = {0, 0})
    GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT = 78,           // bool
    GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_5 = 79,      // bool
    GM_CTL_SKILL_IMAGE_MSG_SET_KEY = 80,             // key id, KEYS (117) = none
    GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8 = 81,      // bool
    GM_CTL_SKILL_IMAGE_MSG_SHOW_ANIMATED = 82,       // bool
    GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_10 = 83,     // bool
    GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE = 84,        // const GmCtlSkillImageTime* (null = {0, 0})
    GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14 = 85,     // bool
    GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY = 86,    // bool
    GM_CTL_SKILL_IMAGE_MSG_SET_SKILL = 87,           // skill id, 0 = none
};

// Overlay children of the control (child id = the overlay's number).
enum : unsigned {
    GM_CTL_SKILL_IMAGE_CHILD_CORNER = 0,
    GM_CTL_SKILL_IMAGE_CHILD_ADRENALINE = 1,
    GM_CTL_SKILL_IMAGE_CHILD_CAPTURE = 2,
    GM_CTL_SKILL_IMAGE_CHILD_DURATION = 3,
    GM_CTL_SKILL_IMAGE_CHILD_TINT = 4,
    GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_5 = 5,
    GM_CTL_SKILL_IMAGE_CHILD_KEY = 6,
    GM_CTL_SKILL_IMAGE_CHILD_LOADING = 7,
    GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_8 = 8,
    GM_CTL_SKILL_IMAGE_CHILD_ANIMATED = 9,
    GM_CTL_SKILL_IMAGE_CHILD_CORNER_B = 10,
    GM_CTL_SKILL_IMAGE_CHILD_IDLE = 11,
    GM_CTL_SKILL_IMAGE_CHILD_RECHARGE = 12,
    GM_CTL_SKILL_IMAGE_CHILD_REQUIREMENTS = 13,
    GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_14 = 14,
    GM_CTL_SKILL_IMAGE_CONTENT_LAYER = 5,           // the icon's content layer
    GM_CTL_SKILL_IMAGE_NOTIFY_RECHARGED = 6,        // raised by child 12 when its clock ran out
};

// Message 71's answer: a new handle to a clone of the icon model (the
// caller closes it) and the texture rectangle it covers.
struct GmCtlSkillImageModel {
    HGrModel model;
    float u0, v0, u1, v1;
};

// Message 73.
struct GmCtlSkillImageAdrenaline {
    uint32_t charge;
    uint32_t needed;
};

// Messages 77 and 84: seconds.
struct GmCtlSkillImageTime {
    float remaining;
    float total;
};

int SkillImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The icon cache's users: the first AddRef creates the cache, the last
// Release destroys it.
void SkillImageAddRef();
void SkillImageRelease();
// Loads the icons into the cache without a reference, in the given order.
void SkillImagePreload(unsigned count, const uint32_t* iconFileIds);
// Keeps at most 100 icons, dropping unreferenced ones, least recently used
// first.
void SkillImageTrimCache();
// A quad of the material over rect, texture coordinates from texPos to
// texPos + texSize (v growing downwards: the rectangle's top takes texPos.y).
HGrModel SkillImageBuildQuad(const FrameRectF* rect, HGrMaterial material, const FramePointF* texPos,
                             const FramePointF* texSize);

// The border geoset (0-11) and the type colour (ARGB) of a skill as a
// control with the given styles shows it; skill 0 is none.
unsigned SkillImageGetGeoset(unsigned skillId, unsigned styles);
uint32_t SkillImageGetTypeColor(unsigned skillId, unsigned styles);

// Requirement rules.  The provided combo link of a skill (0-5, 6 none);
// the required link shown for the skill's target-requirement bits (the
// first required of 0x2, 0x4, 0x1, 0x8, 0x10 gives 1, 2, 0, 3, 4; 6 none)
// with *failed = some required bit is not satisfied; the weapon type of a
// weapon mask (9 none) and the weapon bit of an item type (0 none).
unsigned SkillImageGetProvidedLink(unsigned skillId);
unsigned SkillImageRequiredLink(uint32_t requiredBits, uint32_t satisfiedBits, bool* failed);
unsigned SkillImageWeaponType(uint32_t mask);
uint32_t SkillImageWeaponBitOfItemType(unsigned itemType);

// The icon material files (built once, kept for the process).
const uint8_t* SkillImageGetMaterialFile(bool desaturated, unsigned* bytes);
// The class-wide icon cache, null while nobody uses it.
struct UiTextureCache;
UiTextureCache* SkillImageGetCache();
