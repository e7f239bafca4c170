// Skill icon overlays.  Every child keeps a small state record in its class
// data slot (made on create, freed on destroy); the image-list children
// share one list per procedure, made when the procedure is first used
// (frame message 5) and closed when the frame system drops it (message 6).
// Animated children (the adrenaline fill and the animation) start at a
// random image and phase so that icons shown together do not pulse in
// step; the adrenaline fill may also blink before its timer runs out, ever
// faster towards the end, and shows empty once it has.  The recharge clock
// notifies its parent (6) when no time remains; the parent destroys it.
#include "qv/ui/game/controls/gmctlskimageeffect.h"

#include <math.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/gmclock.h"
#include "engine/controls/ctlprogress.h"
#include "qv/ui/uictlprogress.h"

namespace {

// ---- shared pieces ----

struct SkillOverlayListDesc {
    // Values are set by position in the tables below, so the field order here must match them. One
    // image is imageW by imageH, cut from an art sheet of artW by artH. The count may be less than
    // the sheet could hold: 24 by 24 images in a 128 by 128 sheet make five columns and five rows,
    // 25 places, of which the key list uses 22.
    unsigned artFile;
    unsigned artW, artH;
    unsigned imageW, imageH;
    unsigned count;
    unsigned format, texOp, texFlags;
};

// Two procedures use this description, each with its own list handle. One draws image 3 and the
// other draws image 1.
const SkillOverlayListDesc SKILL_OVERLAY_CORNER_LIST = {157942, 64, 64, 32, 32, 4, 0, 7, 410};
const SkillOverlayListDesc SKILL_OVERLAY_ADRENALINE_LIST = {143772, 256, 256, 64, 64, 16, 15, 13, 394};
const SkillOverlayListDesc SKILL_OVERLAY_5_LIST = {265557, 64, 64, 56, 56, 1, 2, 7, 384};
const SkillOverlayListDesc SKILL_OVERLAY_KEY_LIST = {143032, 128, 128, 24, 24, 22, 17, 7, 10};
const SkillOverlayListDesc SKILL_OVERLAY_LOADING_LIST = {257172, 64, 64, 56, 56, 1, 19, 7, 410};
const SkillOverlayListDesc SKILL_OVERLAY_8_LIST = {144753, 64, 64, 64, 64, 1, 21, 14, 0x100180};
// The 16 images here and in the adrenaline list are what the random start relies on, since it
// picks an image from 0 to 15 without looking at the list.
const SkillOverlayListDesc SKILL_OVERLAY_ANIMATION_LIST = {143774, 256, 256, 64, 64, 16, 21, 14, 0x100180};
const SkillOverlayListDesc SKILL_OVERLAY_IDLE_LIST = {143776, 64, 64, 64, 64, 1, 21, 14, 0x100180};
const SkillOverlayListDesc SKILL_OVERLAY_PROVIDED_LIST = {164476, 128, 64, 32, 32, 6, 0, 7, 410};
const SkillOverlayListDesc SKILL_OVERLAY_REQUIRED_LIST = {164477, 128, 64, 32, 32, 6, 0, 7, 410};
const SkillOverlayListDesc SKILL_OVERLAY_WEAPON_LIST = {158160, 128, 128, 21, 64, 9, 19, 7, 410};
const SkillOverlayListDesc SKILL_OVERLAY_FAILED_LIST = {158162, 64, 64, 56, 56, 1, 0, 7, 410};
const SkillOverlayListDesc SKILL_OVERLAY_14_LIST = {265562, 64, 64, 56, 56, 1, 2, 7, 410};

const unsigned SKILL_OVERLAY_TINT_FILE = 122685;
const unsigned SKILL_OVERLAY_TINT_SIZE = 56;
const uint32_t SKILL_OVERLAY_TINT_COLOR = 0x80FFFFFFu;
// One image lasts at least a sixteenth of a second, so a loop of 16 images takes a second or
// slightly more.
const float SKILL_OVERLAY_FRAME_SECONDS = 0.0625f;
const float SKILL_OVERLAY_LOADING_POLL = 1.0f;
const float SKILL_OVERLAY_LOADING_FADE = 1.5f;
const unsigned SKILL_OVERLAY_LOADING_TIMER = 0;
// A full duration bar in bar steps. It is sent to the bar as its maximum, and the duration handler
// later reads that maximum back from the bar.
const unsigned SKILL_OVERLAY_DURATION_RANGE = 10000;
const float SKILL_OVERLAY_DURATION_WIDTH = 0.85f;
const float SKILL_OVERLAY_DURATION_LIFT = 0.04f;

// A handle that is still set means the procedure was registered twice without a release between.
// The first list is then kept, because overwriting the handle would lose the only reference to it.
// The handle may also end up null if the creation fails, which is why the content handlers test it
// before drawing.
void SkillOverlayCreateList(HFrameImageList* list, const SkillOverlayListDesc& d, const char* name) {
    if (*list) {
        AssertFail(name, __FILE__, __LINE__);
        return;
    }
    wchar_t path[4];
    ArchiveFileIdToPath(d.artFile, path);
    *list = FrameImageListCreate(d.format, d.texOp, d.texFlags, Coord2u{d.imageW, d.imageH}, Coord2u{d.artW, d.artH},
                                 path, d.count);
}

// Setting the handle back to null lets a later registration build a new list, and makes content
// handlers skip drawing instead of using a closed handle.
void SkillOverlayCloseList(HFrameImageList* list, const char* name) {
    if (!*list) {
        AssertFail(name, __FILE__, __LINE__);
        return;
    }
    HandleClose(*list);
    *list = nullptr;
}

// The content update's rectangle when its layer bit is dirty, else null.
const FrameRectF* SkillOverlayDirtyRect(uintptr_t param1, unsigned layerBit) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
    // A missing record and a clean layer give the same null, so callers need one test only. The
    // rectangle returned lies inside the message's record and is not a copy, so it must not be
    // kept after the message.
    if (!record || !(record->layerMask & layerBit))
        return nullptr;
    return &record->frameRect;
}

// A tick without a record counts as zero seconds.
float SkillOverlayTickSeconds(uintptr_t param1) {
    const FrameTimeStepRecord* record = reinterpret_cast<const FrameTimeStepRecord*>(param1);
    return record ? record->step : 0.0f;
}

// The slot is untyped, so T must be the type the same procedure used on create; nothing here can
// detect a mismatch. A missing slot and an empty slot both assert and give null, so every caller
// has to test the result. Use it only in handlers that expect a live record.
template <class T>
T* SkillOverlayState(const FrameMsgHdr* hdr) {
    T* ptr = hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
    if (!ptr)
        AssertFail("ptr", __FILE__, __LINE__);
    return ptr;
}

// Fills the slot once. A slot that already holds a record is left alone, since replacing it would
// leak that record. When memory runs out the slot becomes null and null is returned, so callers do
// further setup, such as registering for ticks, only on a non-null result. T needs a frameId
// member.
template <class T>
T* SkillOverlayCreateState(const FrameMsgHdr* hdr) {
    if (!hdr->param)
        return nullptr;
    if (*hdr->param) {
        AssertFail("!*hdr.param", __FILE__, __LINE__);
        return nullptr;
    }
    T* state = new (std::nothrow) T();
    if (state)
        state->frameId = hdr->frameId;
    *hdr->param = state;
    return state;
}

// Deleting null does nothing, so this also works after a failed create. Clearing the slot keeps a
// later lookup from finding a freed record. Only the record itself is freed: handles stored in it
// must be closed before this call, as the clock does.
template <class T>
void SkillOverlayDestroyState(const FrameMsgHdr* hdr) {
    if (!hdr->param)
        return;
    delete static_cast<T*>(*hdr->param);
    *hdr->param = nullptr;
}

struct SkillOverlayPlain {
    unsigned frameId = 0;
};

// A child that shows one image of its procedure's list on layer 0.
int SkillOverlayImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, HFrameImageList* list,
                          const SkillOverlayListDesc& desc, unsigned image, const char* listName,
                          const char* listMissing) {
    // The two class messages concern the shared list and return at once, without a state record or
    // the default procedure. The other messages are passed on to FrameDefProc after the work here,
    // so the default handling still takes place for create, destroy and content.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            SkillOverlayCreateList(list, desc, listName);
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            SkillOverlayCloseList(list, listMissing);
            return 0;
        case FRAME_MSG_CREATE:
            SkillOverlayCreateState<SkillOverlayPlain>(hdr);
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayPlain>(hdr);
            break;
        case FRAME_MSG_CONTENT:
            // With a clean layer or no list nothing is added, and the message still reaches the
            // default procedure.
            if (const FrameRectF* rect = SkillOverlayDirtyRect(param1, 0x1))
                if (*list)
                    FrameAddContentModel(hdr->frameId, rect, *list, image, 0, nullptr);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Static storage starts these handles at null, which the first registration depends on. Each is
// valid only between its procedure's registered and released messages, and all children of that
// procedure draw from it.
HFrameImageList s_cornerList;
HFrameImageList s_cornerBList;
HFrameImageList s_overlay5List;
HFrameImageList s_overlay8List;
HFrameImageList s_idleList;
HFrameImageList s_overlay14List;
HFrameImageList s_loadingList;
HFrameImageList s_keyList;
HFrameImageList s_tintList;
HFrameImageList s_adrenalineList;
HFrameImageList s_animationList;
// These four belong to one procedure, the requirement marks, which creates and closes them
// together.
HFrameImageList sm_providedComboLinkImageList;
HFrameImageList sm_requiredComboLinkImageList;
HFrameImageList sm_requiredWeaponTypeImageList;
HFrameImageList sm_requirementsFailedImageList;

// ---- animation (children 1 and 9) ----

struct SkillOverlayAnimation {
    // The image index stays within 0 to 15, and elapsed is the time in seconds since that image
    // came up, kept below one image time between steps.
    unsigned image;
    float elapsed;
};

void SkillOverlayAnimationStart(SkillOverlayAnimation* a) {
    // The mask gives 0 to 15, so a list used with this animation must hold at least 16 images.
    a->image = RandUnsigned() & 0xF;
    a->elapsed = RandFloat() * SKILL_OVERLAY_FRAME_SECONDS;
    // Catches a random value of exactly 1, which would start the phase at a full image time and
    // break the rule that elapsed stays below it.
    if (a->elapsed >= SKILL_OVERLAY_FRAME_SECONDS)
        a->elapsed = 0.0f;
}

// True when the image advanced.
bool SkillOverlayAnimationStep(SkillOverlayAnimation* a, float dt) {
    a->elapsed += dt;
    if (!(a->elapsed >= SKILL_OVERLAY_FRAME_SECONDS))
        return false;
    a->image = (a->image + 1) % SKILL_OVERLAY_ANIMATION_IMAGES;
    // The time left over is dropped, and one call advances one image at most. A slow tick of 0.2
    // seconds therefore moves on by one image, not three, and the animation slows down instead of
    // skipping.
    a->elapsed = 0.0f;
    return true;
}

struct SkillOverlayAdrenalineState {
    unsigned frameId = 0;
    // A new child counts as full until a fill message arrives.
    float fraction = 1.0f;
    SkillOverlayAnimation animation = {0, 0.0f};
    // The infinite timer means no blinking has been asked for: taking a finite step from it leaves
    // it infinite, which is neither at or below zero nor at or below the next blink at 0, so the
    // blink step keeps returning false.
    SkillOverlayBlink blink = {INFINITY, 0.0f, false};
};

struct SkillOverlayAnimatedState {
    unsigned frameId = 0;
    SkillOverlayAnimation animation = {0, 0.0f};
};

struct SkillOverlayDurationState {
    unsigned frameId = 0;
};

struct SkillOverlayKeyState {
    unsigned frameId = 0;
    unsigned key = SKILL_OVERLAY_KEY_NONE;
};

struct SkillOverlayLoadingState {
    unsigned frameId = 0;
    // The archive file this child waits for, taken from the create parameter. 0 means none was
    // given.
    unsigned m_pendingFileId = 0;
};

struct SkillOverlayClockState {
    unsigned frameId = 0;
    GmClock clock = {};
    // Owned by this record. It is the handle that GmClockSetArea returned, closed on destroy
    // before the clock is released.
    HGrModel model = nullptr;
    // True while the frame is registered for ticks. It prevents a second registration and marks a
    // clock that has already run out.
    bool ticking = false;
};

struct SkillOverlayRequirementsState {
    unsigned frameId = 0;
    // No marks are set but failed starts at 1, so a new child shows the failed image until a
    // requirements message says otherwise.
    SkillOverlayRequirements values = {SKILL_LINK_NONE, SKILL_LINK_NONE, SKILL_WEAPON_TYPE_NONE, 1};
};

// The clock's area is set once as a square from 0 to 1, and this scales it to the frame's size:
// with a width of 56, a point at 0.5 lands at 28. A resize thus needs a new transform but no new
// model. The push and pop must stay paired, or the caller's world transform is lost.
void SkillOverlayUnitTransform(HGrModel model, float width, float height) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 scale = {width, height, 1.0f};
    GrTransformScale(GR_TRANSFORM_WORLD, &scale);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

// ---- pure rules ----

int SkillOverlayKeyImage(unsigned key) {
    // Turns a key number into an image of the key list. Two ranges of nine share images 0 to 8, so
    // key 52 gives image 3 and key 98 gives image 2. The ranges do not overlap, so the order of
    // the tests does not matter.
    if (key >= 49 && key <= 57)
        return (int)(key - 49);
    if (key >= 96 && key <= 104)
        return (int)(key - 96);
    if (key == 48 || key == 95)
        return 9;
    // These twelve keys take images 10 to 21, which uses up the 22 images of the list. Adding a
    // key means extending the list count too.
    if (key >= 32 && key <= 43)
        return (int)(key - 32) + 10;
    // No image for this key. The caller must test for it before converting to unsigned.
    return -1;
}

void SkillOverlayBlinkStart(SkillOverlayBlink* blink, float seconds) {
    // Zero, negative and NaN times all become 0, which switches blinking off, because the step
    // does nothing unless the timer is above 0.
    blink->timer = seconds > 0.0f ? seconds : 0.0f;
    // Blinking begins when four seconds remain. With 10 seconds, the next blink is at 4, so the
    // fill stays steady for six seconds. With 2.5 seconds, it is at 2.5, so the first tick already
    // flips the fill.
    blink->nextBlink = blink->timer < 4.0f ? blink->timer : 4.0f;
    blink->blanked = false;
}

bool SkillOverlayBlinkStep(SkillOverlayBlink* blink, float dt) {
    // Covers both a timer that was never above 0 and one that has run out. In the second case
    // blanked keeps its value of true, so the fill stays empty until the timer is started again.
    if (!(blink->timer > 0.0f))
        return false;
    blink->timer -= dt;
    // The end is tested before the flip, so the last state is blanked however the earlier flips
    // fell.
    if (blink->timer <= 0.0f) {
        blink->blanked = true;
        return true;
    }
    if (blink->timer <= blink->nextBlink) {
        blink->blanked = !blink->blanked;
        // The gap to the next flip is an eighth of the time left, held between a sixteenth and a
        // third of a second. At 4 seconds an eighth is 0.5, cut to a third, so the next flip comes
        // at about 3.67. At 1.6 seconds the gap is 0.2 and the next flip is at 1.4. At 0.4 seconds
        // the gap of 0.05 is raised to 0.0625.
        float interval = blink->timer * 0.125f;
        if (interval < 0.0625f)
            interval = 0.0625f;
        if (interval > 1.0f / 3.0f)
            interval = 1.0f / 3.0f;
        // Counted from the present timer and not from the planned blink, so a long tick causes a
        // single flip and no burst to catch up.
        const float next = blink->timer - interval;
        blink->nextBlink = next > 0.0f ? next : 0.0f;
        return true;
    }
    return false;
}

// Gives the bar position in steps and its speed in steps per second, negative because the bar runs
// down. With 3 of 12 seconds left and a range of 10000, the value is 2500 and the rate about -833.
// Both results are zeroed first, so a caller that gets false still holds an empty, still bar. The
// range is converted to float before the minus sign because negating an unsigned number would
// wrap.
bool SkillOverlayDurationTarget(float remaining, float total, unsigned range, unsigned* value, float* rate) {
    *value = 0;
    *rate = 0.0f;
    // Endless time shows a full bar that does not move, whatever the total is. This must come
    // before the finite test below, which would otherwise reject it.
    if (remaining == INFINITY) {
        *value = range;
        return true;
    }
    // A duration the server sent as NaN or infinite, or a total of 0 or
    // less, shows an empty, still bar.
    if (!isfinite(remaining) || !isfinite(total) || !(total > 0.0f))
        return false;
    // The result is brought into range before the cast, since converting a negative or too large
    // floating value to unsigned is undefined. With 15 of 12 seconds left, n is 12500 and the
    // value becomes 10000; a negative time gives 0.
    const double n = floor((double)remaining / total * range);
    *value = n <= 0.0 ? 0u : n >= range ? range : (unsigned)n;
    *rate = -(float)range / total;
    return true;
}

// ---- plain image children ----

int SkillOverlayCornerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return SkillOverlayImageProc(hdr, param1, param2, &s_cornerList, SKILL_OVERLAY_CORNER_LIST, 3, "!sm_imageList",
                                 "sm_imageList");
}

int SkillOverlayCornerBProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // It needs its own handle although the description is the same as the other corner's: with a
    // shared one, the second registration would find the list already made and assert.
    return SkillOverlayImageProc(hdr, param1, param2, &s_cornerBList, SKILL_OVERLAY_CORNER_LIST, 1, "!sm_imageList",
                                 "sm_imageList");
}

int SkillOverlay5Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return SkillOverlayImageProc(hdr, param1, param2, &s_overlay5List, SKILL_OVERLAY_5_LIST, 0, "!sm_imageList",
                                 "sm_imageList");
}

int SkillOverlay8Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Asks for a redraw once the frame has been created, then lets the message go through the
    // common procedure like any other.
    if (hdr->msgId == FRAME_MSG_CREATED)
        FrameInvalidate(hdr->frameId);
    return SkillOverlayImageProc(hdr, param1, param2, &s_overlay8List, SKILL_OVERLAY_8_LIST, 0, "!sm_imageList",
                                 "sm_imageList");
}

int SkillOverlayIdleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return SkillOverlayImageProc(hdr, param1, param2, &s_idleList, SKILL_OVERLAY_IDLE_LIST, 0, "!sm_imageList",
                                 "sm_imageList");
}

int SkillOverlay14Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return SkillOverlayImageProc(hdr, param1, param2, &s_overlay14List, SKILL_OVERLAY_14_LIST, 0, "!sm_imageList",
                                 "sm_imageList");
}

// ---- tint (child 4) ----

int SkillOverlayTintProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED: {
            // The same guard as in SkillOverlayCreateList, written out because this list is built
            // empty and then filled from a texture.
            if (s_tintList) {
                AssertFail("!sm_imageList", __FILE__, __LINE__);
                return 0;
            }
            const Coord2u size = {SKILL_OVERLAY_TINT_SIZE, SKILL_OVERLAY_TINT_SIZE};
            s_tintList = FrameImageListCreateFromTexture(15, 7, 410, size, 1);
            if (!s_tintList)
                return 0;
            // The list has room for one image, and the content handler draws index 0, so this must
            // stay the only image allocated.
            const unsigned image = FrameImageListAllocImage(s_tintList);
            wchar_t path[4];
            ArchiveFileIdToPath(SKILL_OVERLAY_TINT_FILE, path);
            // If the texture cannot be loaded the list still exists, and is closed as usual on
            // release. The texture is needed only while it is drawn into the list, so its handle
            // is closed right after.
            if (HGrTexture texture = GrTextureCreateFromFile(path, 0x10)) {
                FrameImageListDraw(s_tintList, image, texture, Coord2u{0, 0}, 0, 0);
                HandleClose(texture);
            }
            return 0;
        }
        case FRAME_MSG_CLASS_RELEASED:
            SkillOverlayCloseList(&s_tintList, "sm_imageList");
            return 0;
        case FRAME_MSG_CREATE:
            SkillOverlayCreateState<SkillOverlayPlain>(hdr);
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayPlain>(hdr);
            break;
        case FRAME_MSG_CONTENT:
            if (const FrameRectF* rect = SkillOverlayDirtyRect(param1, 0x1)) {
                HGrModel model = nullptr;
                if (s_tintList)
                    FrameAddContentModel(hdr->frameId, rect, s_tintList, 0, 0, &model);
                // The colour is set on this child's own model, which is why the model handle is
                // asked for here, unlike in the plain image children. It stays null if no list
                // exists or no model was made. The handle must be closed after use.
                if (model) {
                    const uint32_t color = SKILL_OVERLAY_TINT_COLOR;
                    GrModelSetColor(model, &color);
                    HandleClose(model);
                }
            }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- adrenaline fill (child 1) ----

int SkillOverlayAdrenalineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            SkillOverlayCreateList(&s_adrenalineList, SKILL_OVERLAY_ADRENALINE_LIST, "!sm_imageList");
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            SkillOverlayCloseList(&s_adrenalineList, "sm_imageList");
            return 0;
        case FRAME_MSG_CREATE:
            if (SkillOverlayAdrenalineState* s = SkillOverlayCreateState<SkillOverlayAdrenalineState>(hdr)) {
                // The start position is chosen before ticks are registered, and both are skipped
                // if no record could be made.
                SkillOverlayAnimationStart(&s->animation);
                FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
            }
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayAdrenalineState>(hdr);
            break;
        case FRAME_MSG_TICK:
            if (SkillOverlayAdrenalineState* s = SkillOverlayState<SkillOverlayAdrenalineState>(hdr)) {
                const float dt = SkillOverlayTickSeconds(param1);
                bool dirty = SkillOverlayAnimationStep(&s->animation, dt);
                // The blink step has to run on every tick, even when the image has already
                // advanced. The |= operator always evaluates its right side; a short-circuiting ||
                // would lose blink time on those ticks.
                dirty |= SkillOverlayBlinkStep(&s->blink, dt);
                if (dirty)
                    FrameInvalidateLayers(hdr->frameId, 0x1);
            }
            return 1;
        case SKILL_OVERLAY_MSG_SET_FILL:
            if (SkillOverlayAdrenalineState* s = SkillOverlayState<SkillOverlayAdrenalineState>(hdr)) {
                if (!param1)
                    return 0;
                float f = *reinterpret_cast<const float*>(param1);
                // Values are held between 0 and 1, so 1.4 gives a full fill and -0.2 an empty one.
                // Mapping NaN to 0 also matters for the comparison below, since NaN differs from
                // everything and would force a redraw with each message.
                f = f > 1.0f ? 1.0f : f > 0.0f ? f : 0.0f;     // NaN reads as empty
                if (f != s->fraction) {
                    s->fraction = f;
                    FrameInvalidateLayers(hdr->frameId, 0x1);
                }
            }
            return 1;
        case SKILL_OVERLAY_MSG_SET_BLINK_TIMER:
            if (SkillOverlayAdrenalineState* s = SkillOverlayState<SkillOverlayAdrenalineState>(hdr)) {
                // No redraw is requested here. A fill that was blanked comes back with the next
                // tick that advances the image or flips the blink.
                if (param1)
                    SkillOverlayBlinkStart(&s->blink, *reinterpret_cast<const float*>(param1));
            }
            return 1;
        case FRAME_MSG_CONTENT:
            if (const FrameRectF* rect = SkillOverlayDirtyRect(param1, 0x1)) {
                SkillOverlayAdrenalineState* s = SkillOverlayState<SkillOverlayAdrenalineState>(hdr);
                if (!s || !s_adrenalineList)
                    break;
                FramePointF texDims = {0.0f, 0.0f}, texPos = {0.0f, 0.0f};
                HGrMaterial material = FrameImageListGetImage(s_adrenalineList, s->animation.image, &texDims, &texPos);
                if (!material)
                    break;
                // Blanking only changes what is drawn. The stored fraction is untouched, so the
                // fill returns at its right height on the next flip.
                const float f = s->blink.blanked ? 0.0f : s->fraction;
                // The split divides the rectangle into two parts that meet without a gap. For y
                // from 0 to 64 and a fraction of 0.25, the split is at 16: the lower part covers 0
                // to 16 with a quarter of the image height, and the upper part covers 16 to 64.
                const float split = rect->y0 + f * (rect->y1 - rect->y0);
                // Above the split: the image's top row stretched (nothing of
                // the fill); below it the image's lower part up to f.
                const FrameRectF upper = {rect->x0, split, rect->x1, rect->y1};
                const FramePointF upperSize = {texDims.x, 0.0f};
                FrameSetContentModel(hdr->frameId, &upper, material, &upperSize, &texPos, 0, nullptr);
                const FrameRectF lower = {rect->x0, rect->y0, rect->x1, split};
                const FramePointF lowerSize = {texDims.x, f * texDims.y};
                const FramePointF lowerPos = texPos;
                FrameSetContentModel(hdr->frameId, &lower, material, &lowerSize, &lowerPos, 0, nullptr);
                // Closed only after both parts have been set, since both use the same material.
                HandleClose(material);
            }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- animation (child 9) ----

int SkillOverlayAnimatedProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            SkillOverlayCreateList(&s_animationList, SKILL_OVERLAY_ANIMATION_LIST, "!sm_imageList");
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            SkillOverlayCloseList(&s_animationList, "sm_imageList");
            return 0;
        case FRAME_MSG_CREATE:
            if (SkillOverlayAnimatedState* s = SkillOverlayCreateState<SkillOverlayAnimatedState>(hdr)) {
                // Works as in the adrenaline fill, but without fill or blink: the record holds
                // just the running image, and ticks go on for the life of the frame.
                SkillOverlayAnimationStart(&s->animation);
                FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
            }
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayAnimatedState>(hdr);
            break;
        case FRAME_MSG_TICK:
            if (SkillOverlayAnimatedState* s = SkillOverlayState<SkillOverlayAnimatedState>(hdr))
                if (SkillOverlayAnimationStep(&s->animation, SkillOverlayTickSeconds(param1)))
                    FrameInvalidateLayers(hdr->frameId, 0x1);
            return 1;
        case FRAME_MSG_CONTENT:
            if (const FrameRectF* rect = SkillOverlayDirtyRect(param1, 0x1))
                if (SkillOverlayAnimatedState* s = SkillOverlayState<SkillOverlayAnimatedState>(hdr))
                    if (s_animationList)
                        FrameAddContentModel(hdr->frameId, rect, s_animationList, s->animation.image, 0, nullptr);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- duration bar (child 3) ----

int SkillOverlayDurationProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (SkillOverlayCreateState<SkillOverlayDurationState>(hdr)) {
                // The bar's id is not stored in the record. Later messages find the bar again as
                // child 0 of this frame and do nothing if it is not there.
                const unsigned bar = FrameCreate(hdr->frameId, 0x100, 0, UiCtlProgressThinProc, nullptr, nullptr);
                if (bar) {
                    // The maximum goes first so that the current value is set against the right
                    // range.
                    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, SKILL_OVERLAY_DURATION_RANGE, 0);
                    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, 0, 0);
                }
            }
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayDurationState>(hdr);
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* size = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
                const unsigned bar = FrameGetChild(hdr->frameId, 0);
                if (!bar)
                    break;
                // Only the height of this measurement is used; the width follows from the client
                // area.
                const FrameSizeF limits = {0.0f, 0.0f};
                const FrameSizeF natural = FrameCalcDims(bar, &limits);
                // The bar takes 85 percent of the width and is centred. A client width of 100
                // gives a bar of 85 placed at x 7.5.
                const float width = SKILL_OVERLAY_DURATION_WIDTH * size->clientWidth;
                const float pixel = FrameGetPixelSize();
                // The offset is rounded down to whole pixels. With a height of 64 and a pixel size
                // of 1, 2.56 becomes 2. A pixel size of 0 would divide by zero, so it gives no
                // offset.
                const float y =
                    pixel > 0.0f ? floorf(SKILL_OVERLAY_DURATION_LIFT * size->clientHeight / pixel) * pixel : 0.0f;
                const FramePointF position = {(size->clientWidth - width) * 0.5f, y};
                const FrameSizeF placed = {width, natural.h};
                FrameSetPlacement(bar, &position, &placed);
            }
            break;
        case SKILL_OVERLAY_MSG_SET_COLOR:
            if (SkillOverlayState<SkillOverlayDurationState>(hdr))
                if (const unsigned bar = FrameGetChild(hdr->frameId, 0))
                    FrameSendMessage(bar, UI_CTL_PROGRESS_THIN_MSG_SET_COLOR, param1, 0);
            return 1;
        case SKILL_OVERLAY_MSG_SET_DURATION:
            if (SkillOverlayState<SkillOverlayDurationState>(hdr)) {
                const unsigned bar = FrameGetChild(hdr->frameId, 0);
                const GmCtlSkillImageTime* time = reinterpret_cast<const GmCtlSkillImageTime*>(param1);
                if (!bar || !time)
                    return 1;
                // Both values are read before anything is set: v is what the bar shows now and is
                // compared with the new target, and r is the bar's own maximum, so the target
                // always fits the range the bar works with.
                unsigned v = 0, r = 0;
                FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURR, 0, (uintptr_t)&v);
                FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_MAX, 0, (uintptr_t)&r);
                unsigned n = 0;
                float rate = 0.0f;
                if (!SkillOverlayDurationTarget(time->remaining, time->total, r, &n, &rate)) {
                    // The rate is 0 here, as the failed call left it, which stops a bar that was
                    // still running down from an earlier time.
                    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, 0, 0);
                    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_RATE, (uintptr_t)&rate, 0);
                    return 1;
                }
                // The highlight marks time being gained. Going from 2500 to 8000 triggers it,
                // while a repeated message with the same or less time does not.
                if (v < n)
                    FrameSendMessage(bar, UI_CTL_PROGRESS_THIN_MSG_HIGHLIGHT, 0, 0);
                FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, n, 0);
                // The rate is a float and is passed by address, because the message parameter is
                // an integer. It points to a local variable, so the address is valid only during
                // the send.
                FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_RATE, (uintptr_t)&rate, 0);
            }
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- key label (child 6) ----

int SkillOverlayKeyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            SkillOverlayCreateList(&s_keyList, SKILL_OVERLAY_KEY_LIST, "!sm_imageList");
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            SkillOverlayCloseList(&s_keyList, "sm_imageList");
            return 0;
        case FRAME_MSG_CREATE:
            SkillOverlayCreateState<SkillOverlayKeyState>(hdr);
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayKeyState>(hdr);
            break;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
                if (q->result) {
                    // The label asks for the 24 by 24 size of its images but never more than is
                    // available, each direction on its own: 20 by 40 available gives 20 by 24.
                    q->result->w = q->availWidth < 24.0f ? q->availWidth : 24.0f;
                    q->result->h = q->availHeight < 24.0f ? q->availHeight : 24.0f;
                }
                return 1;
            }
            break;
        case SKILL_OVERLAY_MSG_SET_KEY:
            if (SkillOverlayKeyState* s = SkillOverlayState<SkillOverlayKeyState>(hdr)) {
                // The full parameter is checked before it is cut down to unsigned, so that a
                // larger value cannot turn into a valid key on 64-bit builds.
                if (!(param1 <= SKILL_OVERLAY_KEY_NONE)) {
                    AssertFail("key <= KEYS", __FILE__, __LINE__);
                    return 0;
                }
                if (s->key != (unsigned)param1) {
                    s->key = (unsigned)param1;
                    FrameInvalidate(hdr->frameId);
                }
            }
            return 1;
        case FRAME_MSG_CONTENT:
            if (const FrameRectF* rect = SkillOverlayDirtyRect(param1, 0x1))
                if (SkillOverlayKeyState* s = SkillOverlayState<SkillOverlayKeyState>(hdr)) {
                    const int image = SkillOverlayKeyImage(s->key);
                    // A key without an image leaves the label empty, and is not an error.
                    if (image >= 0 && s_keyList)
                        FrameAddContentModel(hdr->frameId, rect, s_keyList, (unsigned)image, 0, nullptr);
                }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- loading indicator (child 7) ----

int SkillOverlayLoadingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            SkillOverlayCreateList(&s_loadingList, SKILL_OVERLAY_LOADING_LIST, "!sm_imageList");
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            SkillOverlayCloseList(&s_loadingList, "sm_imageList");
            return 0;
        case FRAME_MSG_CREATE:
            if (SkillOverlayLoadingState* s = SkillOverlayCreateState<SkillOverlayLoadingState>(hdr)) {
                // Message 9's first parameter points to the create parameter.
                const void* const* create = reinterpret_cast<const void* const*>(param1);
                // The create parameter is not an address to follow: the file id itself is stored
                // in the pointer value.
                s->m_pendingFileId = create ? (unsigned)(uintptr_t)*create : 0;
                if (!s->m_pendingFileId)
                    AssertFail("m_pendingFileId", __FILE__, __LINE__);
                // The first check comes one poll interval after creation, so the indicator shows
                // for about a second even if the file is already there.
                FrameSetTimer(hdr->frameId, SKILL_OVERLAY_LOADING_TIMER, SKILL_OVERLAY_LOADING_POLL);
            }
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayLoadingState>(hdr);
            break;
        case FRAME_MSG_TIMER:
            if (SkillOverlayLoadingState* s = SkillOverlayState<SkillOverlayLoadingState>(hdr)) {
                // Once the file exists the timer is not set again, so the fade starts only once,
                // and its destroy flag removes the frame at the end. Until then each check sets
                // the timer for the next one.
                if (s->m_pendingFileId && ArchiveFileExists(nullptr, s->m_pendingFileId, 0))
                    FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, SKILL_OVERLAY_LOADING_FADE, FRAME_FADE_DESTROY);
                else
                    FrameSetTimer(hdr->frameId, SKILL_OVERLAY_LOADING_TIMER, SKILL_OVERLAY_LOADING_POLL);
            }
            return 1;
        case FRAME_MSG_CONTENT:
            if (const FrameRectF* rect = SkillOverlayDirtyRect(param1, 0x1))
                if (s_loadingList)
                    FrameAddContentModel(hdr->frameId, rect, s_loadingList, 0, 0, nullptr);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- recharge clock (child 12) ----

int SkillOverlayClockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (SkillOverlayClockState* s = SkillOverlayCreateState<SkillOverlayClockState>(hdr)) {
                GmClockCreate(&s->clock, 0.0f);
                const FrameRectF unit = {0.0f, 0.0f, 1.0f, 1.0f};
                // The area is the unit square, since the content handler scales the model to the
                // frame's real size.
                s->model = GmClockSetArea(&s->clock, &unit);
            }
            break;
        case FRAME_MSG_DESTROY:
            // The slot is read directly instead of through SkillOverlayState, which would assert
            // if the create had failed. The model and clock must be released here, before the
            // record that holds them is deleted.
            if (hdr->param && *hdr->param) {
                SkillOverlayClockState* s = static_cast<SkillOverlayClockState*>(*hdr->param);
                if (s->model)
                    HandleClose(s->model);
                GmClockRelease(&s->clock);
            }
            SkillOverlayDestroyState<SkillOverlayClockState>(hdr);
            break;
        case SKILL_OVERLAY_MSG_SET_RECHARGE:
            if (SkillOverlayClockState* s = SkillOverlayState<SkillOverlayClockState>(hdr)) {
                const GmCtlSkillImageTime* time = reinterpret_cast<const GmCtlSkillImageTime*>(param1);
                if (!time)
                    return 0;
                // Server times that are not finite count as no time at all.
                const float total = isfinite(time->total) && time->total > 0.0f ? time->total : 0.0f;
                // The clock counts upwards, so the time left is turned into time spent: a total of
                // 20 with 5 remaining gives 15.
                float elapsed = total - time->remaining;
                // The first test covers equal times that are not finite, or are negative, where
                // the subtraction means nothing. The negated comparison catches NaN as well as a
                // remaining time longer than the total. All of these start the clock from the
                // beginning.
                if (time->remaining == time->total || !(elapsed >= 0.0f) || !isfinite(elapsed))
                    elapsed = 0.0f;
                // A negative remaining time would give more than the total, so 20 with -5
                // remaining is cut from 25 to 20. With a total of 0, elapsed always ends as 0.
                if (elapsed > total)
                    elapsed = total;
                GmClockSetTime(&s->clock, elapsed, total);
                // A message that arrives while the clock runs only changes its time; the tick
                // registration stays as it is.
                if (!s->ticking) {
                    s->ticking = true;
                    FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
                }
            }
            return 1;
        case FRAME_MSG_TICK:
            if (SkillOverlayClockState* s = SkillOverlayState<SkillOverlayClockState>(hdr)) {
                // A tick that still arrives after the clock has stopped must not send the
                // notification again.
                if (!s->ticking)
                    return 1;
                if (!GmClockAdvance(&s->clock, SkillOverlayTickSeconds(param1))) {
                    // The notification has to come last. The parent answers it by destroying this
                    // child, which frees the record, so neither s nor the clock may be touched
                    // afterwards.
                    s->ticking = false;
                    FrameUnregisterMessage(hdr->frameId, FRAME_MSG_TICK);
                    FrameNotify(hdr->frameId, GM_CTL_SKILL_IMAGE_NOTIFY_RECHARGED, 0, 0);
                }
            }
            return 1;
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            if (record && (record->layerMask & 0x1))
                if (SkillOverlayClockState* s = SkillOverlayState<SkillOverlayClockState>(hdr))
                    if (s->model) {
                        // The transform is stored again with each content update, so the clock
                        // follows a change of the frame's size.
                        SkillOverlayUnitTransform(s->model, record->width, record->height);
                        FrameSetContentModels(hdr->frameId, 1, &s->model, 0);
                    }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- requirement marks (child 13) ----

namespace {

int SkillOverlayMapImage(unsigned value, const int* table, unsigned count) {
    // Value is unsigned, so a single comparison guards the table access. A negative table entry
    // counts as invalid too. The result of -1 tells the caller to draw no mark.
    if (value >= count || table[value] < 0) {
        AssertFail("No valid case for switch variable", __FILE__, __LINE__);
        return -1;
    }
    return table[value];
}

// Each table is indexed by the value in the message and gives the image's place in its list; a
// weapon type of 2, for example, uses image 4. The table lengths are repeated as plain numbers in
// the content handler, so both must be changed together.
const int SKILL_OVERLAY_PROVIDED_IMAGES[6] = {3, 0, 1, 2, 4, 5};
const int SKILL_OVERLAY_WEAPON_IMAGES[9] = {3, 0, 4, 2, 5, 7, 8, 6, 1};
const int SKILL_OVERLAY_REQUIRED_IMAGES[5] = {3, 0, 1, 2, 4};

}  // namespace

int SkillOverlayRequirementsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            // Each list is guarded on its own, and every list made here needs its matching close
            // in the release message below.
            SkillOverlayCreateList(&sm_providedComboLinkImageList, SKILL_OVERLAY_PROVIDED_LIST,
                                   "!sm_providedComboLinkImageList");
            SkillOverlayCreateList(&sm_requiredComboLinkImageList, SKILL_OVERLAY_REQUIRED_LIST,
                                   "!sm_requiredComboLinkImageList");
            SkillOverlayCreateList(&sm_requiredWeaponTypeImageList, SKILL_OVERLAY_WEAPON_LIST,
                                   "!sm_requiredWeaponTypeImageList");
            SkillOverlayCreateList(&sm_requirementsFailedImageList, SKILL_OVERLAY_FAILED_LIST,
                                   "!sm_requirementsFailedImageList");
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            SkillOverlayCloseList(&sm_providedComboLinkImageList, "sm_providedComboLinkImageList");
            SkillOverlayCloseList(&sm_requiredComboLinkImageList, "sm_requiredComboLinkImageList");
            SkillOverlayCloseList(&sm_requiredWeaponTypeImageList, "sm_requiredWeaponTypeImageList");
            SkillOverlayCloseList(&sm_requirementsFailedImageList, "sm_requirementsFailedImageList");
            return 0;
        case FRAME_MSG_CREATE:
            SkillOverlayCreateState<SkillOverlayRequirementsState>(hdr);
            break;
        case FRAME_MSG_DESTROY:
            SkillOverlayDestroyState<SkillOverlayRequirementsState>(hdr);
            break;
        case SKILL_OVERLAY_MSG_GET_FAILED:
            // The answer goes through the second parameter, so a null there is an error. This
            // differs from the set message, where the second parameter may be null.
            if (SkillOverlayRequirementsState* s = SkillOverlayState<SkillOverlayRequirementsState>(hdr)) {
                if (!param2) {
                    AssertFail("requirementsFailed", __FILE__, __LINE__);
                    return 0;
                }
                *reinterpret_cast<uint32_t*>(param2) = s->values.failed;
            }
            return 1;
        case SKILL_OVERLAY_MSG_SET_REQUIREMENTS:
            if (SkillOverlayRequirementsState* s = SkillOverlayState<SkillOverlayRequirementsState>(hdr)) {
                const SkillOverlayRequirements* msg = reinterpret_cast<const SkillOverlayRequirements*>(param1);
                if (!msg)
                    return 0;
                // Only the weapon type is checked on arrival. Unknown provided and required values
                // are stored and caught later by SkillOverlayMapImage, when the marks are drawn.
                if (!(msg->weaponType <= SKILL_WEAPON_TYPE_NONE)) {
                    AssertFail("msg.requiredWeaponType <= SKILL_STIPULATIONS_WEAPON_TYPES", __FILE__, __LINE__);
                    return 0;
                }
                const bool changed = msg->provided != s->values.provided || msg->required != s->values.required ||
                                     msg->weaponType != s->values.weaponType || msg->failed != s->values.failed;
                if (changed) {
                    s->values = *msg;
                    FrameInvalidate(hdr->frameId);
                }
                // Tells the sender whether anything was different. It is written for unchanged
                // values too, as 0, but not when the message is refused.
                if (param2)
                    *reinterpret_cast<uint32_t*>(param2) = changed ? 1 : 0;
            }
            return 1;
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            // The state is looked up only if there is a record to draw into; either one missing
            // ends the drawing.
            SkillOverlayRequirementsState* s = record ? SkillOverlayState<SkillOverlayRequirementsState>(hdr) : nullptr;
            if (!s)
                break;
            const FrameRectF& r = record->frameRect;
            // Written as a negated test so that a rectangle with NaN in it is refused as well.
            if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) {
                AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
                break;
            }
            const float w = r.x1 - r.x0, h = r.y1 - r.y0;
            // The failed image lies on layer 0 and the marks on layer 5, whose bit is 0x20. Either
            // layer can be dirty alone, so they are tested separately.
            if ((record->layerMask & 0x1) && s->values.failed && sm_requirementsFailedImageList)
                FrameAddContentModel(hdr->frameId, &r, sm_requirementsFailedImageList, 0, 0, nullptr);
            if (!(record->layerMask & 0x20))
                break;
            if (s->values.provided != SKILL_LINK_NONE) {
                const int image = SkillOverlayMapImage(s->values.provided, SKILL_OVERLAY_PROVIDED_IMAGES, 6);
                // The mark fills four sevenths of each side at the corner of x1 and y1. In a frame
                // of 56 by 56 that is 32 by 32, the exact size of its images.
                const FrameRectF at = {r.x1 - 4.0f / 7.0f * w, r.y1 - 4.0f / 7.0f * h, r.x1, r.y1};
                if (image >= 0 && sm_providedComboLinkImageList)
                    FrameAddContentModel(hdr->frameId, &at, sm_providedComboLinkImageList, (unsigned)image, 5, nullptr);
            }
            // The weapon mark and the required mark share the same side, so only one is shown, and
            // the weapon type wins when both are set.
            if (s->values.weaponType != SKILL_WEAPON_TYPE_NONE) {
                const int image = SkillOverlayMapImage(s->values.weaponType, SKILL_OVERLAY_WEAPON_IMAGES, 9);
                // In a 56 by 56 frame starting at 0 this is 21 wide and 64 high, the size of the
                // weapon images. It runs from y -8 to 56, so the mark reaches past the frame's
                // edge on purpose of its size.
                const FrameRectF at = {0.0f, r.y1 - 8.0f / 7.0f * h, 0.375f * w, r.y1};
                if (image >= 0 && sm_requiredWeaponTypeImageList)
                    FrameAddContentModel(hdr->frameId, &at, sm_requiredWeaponTypeImageList, (unsigned)image, 5,
                                         nullptr);
            } else if (s->values.required != SKILL_LINK_NONE) {
                const int image = SkillOverlayMapImage(s->values.required, SKILL_OVERLAY_REQUIRED_IMAGES, 5);
                // The same four sevenths as the provided mark, 32 by 32 in a frame of 56, but at
                // the opposite side in x.
                const FrameRectF at = {0.0f, r.y1 - 4.0f / 7.0f * h, 4.0f / 7.0f * w, r.y1};
                if (image >= 0 && sm_requiredComboLinkImageList)
                    FrameAddContentModel(hdr->frameId, &at, sm_requiredComboLinkImageList, (unsigned)image, 5, nullptr);
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
