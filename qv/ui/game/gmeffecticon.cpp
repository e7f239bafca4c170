// Effect icons (gmeffect.h): the skill-effect icon (one per skill, every
// instance of it counted), the maintained-effect icon and the three special
// icons.  An icon pops in through an effect floater when its container
// activates it, asks the container to re-sort it (notification 6) or to
// destroy it (notification 7), shows a tool tip unless preference flag 51
// is set, and reacts to a click: the skill effect selects its caster, the
// maintained effect its target; with the announce key held the icons tell
// the party.
//
// The countdown of a skill-effect icon follows the longest remaining time
// of its instances; in its last two to four seconds (a fifth of the time)
// it blinks, ever faster.  Times come from the time source the character
// client stamps effects with, as unsigned differences.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmeffect.h"
#include "qv/ui/game/gmeffectfloater.h"
#include "qv/ui/game/gmselect.h"
#include "qv/ui/game/gmupkeepinfo.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uiicon.h"
#include "qv/ui/uitip.h"

namespace {

// Runs five kinds of icon through one procedure: each exported procedure passes its kind to
// EffIconProc, which keeps an EffIcon in the frame's data slot and branches on that kind. Creation
// checks the record, builds the children and registers for the client messages that later drive
// the refreshes. A skill icon starts without instances and is fed them by message, while the
// special icons read their values from the character and mission clients at each refresh. Icons
// never destroy themselves but notify the container. The special icons' image lists are shared per
// class and live from class registration to class release.
enum : unsigned {
    EFFICON_SKILL,
    EFFICON_UPKEEP,
    EFFICON_MISSION,
    EFFICON_PENDING,
    EFFICON_MORALE,

    EFFICON_STYLE_SMALL = 0x1000,
    EFFICON_SKILL_IMAGE_STYLES = 0x1080,
    EFFICON_UPKEEP_IMAGE_STYLES = 0x80,
    EFFICON_SPECIAL_IMAGE_STYLES = 0x80,
    EFFICON_MISSION_CHILD_STYLES = 0x100,
    EFFICON_SPECIAL_TEXT_STYLES = 0x94080,
    EFFICON_TIP_FACTORY_STYLES = 0x1000,
    EFFICON_SKILL_ANNOUNCE_SPECIAL = 2854,
    EFFICON_ACTION_SKILL_SPECIAL = 8,
    EFFICON_ACTION_MISSION = 4,
    EFFICON_ACTION_PENDING = 6,
    EFFICON_ACTION_MORALE = 7,
    EFFICON_TEXT_NUMBER = 4,
    EFFICON_TEXT_PENDING_OWN = 50499,
    EFFICON_TEXT_PENDING_OTHER = 50498,
    EFFICON_TEXT_MORALE_OWN_LOW = 50503,
    EFFICON_TEXT_MORALE_OWN_HIGH = 50501,
    EFFICON_TEXT_MORALE_OTHER_LOW = 50502,
    EFFICON_TEXT_MORALE_OTHER_HIGH = 50500,
    EFFICON_MORALE_NEUTRAL = 100,
    EFFICON_KEY_OFFSET = 100,
    EFFICON_MISSION_FLAG_COUNTED = 0x10000000,
    EFFICON_MISSION_STATE_COMPLETE = 3,
    EFFICON_METER_DONE = 0xFFCCAA00,
    EFFICON_METER_OPEN = 0xFFCC0000,
    EFFICON_MSG_STATE = FRAME_MSG_EX + 99,
};
// Also serves as the blink state: EffIconBlink reads the opacity back and compares it with this
// value to decide whether to brighten or dim.
const float EFFICON_DIM = 0.25f;

// One running application of the skill. The effect id is what extend and remove messages match;
// the key orders the instances and yields the level.
struct EffIconInstance {
    uint32_t effectId;
    uint32_t caster;
    uint32_t key;
};

// One record serves all kinds: instances, level and the times are used by skill icons, buff by
// upkeep icons, text by pending and morale icons.
struct EffIcon {
    unsigned frameId;
    unsigned kind;
    uint32_t agent;
    uint32_t skillId;
    BuffSource buff;
    // Kept in ascending key order, so the last element has the highest key; EffIconSetLevel and
    // EffIconClick rely on that.
    std::vector<EffIconInstance> instances;
    unsigned level;
    // All in seconds. The duration is the time that was left when the countdown was last set, and
    // elapsed and nextBlink count from that moment. The total is the longest time accepted so far
    // and is the full scale of the image's sweep.
    float total, elapsed, duration, nextBlink;
    // Mirrors the tick registration, so that a countdown set while another runs does not register
    // a second time.
    bool ticking;
    std::wstring text;      // what the pending or morale icon shows
};

// Class image lists of the special icons.
HFrameImageList s_effIconMissionList;
HFrameImageList s_effIconPendingList;
// Image 0 comes from the boost art and the next allocated slot from the penalty art;
// EffIconRefreshMorale selects between them by index.
HFrameImageList s_effIconMoraleList;

EffIcon* EffIconGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<EffIcon*>(*hdr->param) : nullptr;
}

float EffIconClamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

bool EffIconTipsOff() {
    return PrefGetFlag(GM_EFFECT_PREF_NO_TIPS) != 0;
}

uint32_t EffIconMorale(uint32_t agent) {
    // No morale record yet reads 0: neutral.
    const uint32_t key = CharCliFindMorale(agent);
    // Without this mapping a missing record would count as 100 below neutral and show as "-100%".
    return key ? key : (uint32_t)EFFICON_MORALE_NEUTRAL;
}

// ---- mission state ----

bool EffIconMissionFinished() {
    const uint32_t mission = MissionCliGetMissionId();
    const ConstMission* record = ConstMissionGet(mission);
    if (!record)
        return true;
    // The record is read as raw 32-bit words, so the indices here and in EffIconMissionText depend
    // on the layout of ConstMission and must follow any change to it.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(record);
    // The order of the tests matters: for a counted mission a non-zero value A means unfinished,
    // whatever the completion state says. At zero the decision falls through to the tests below.
    if ((words[4] & EFFICON_MISSION_FLAG_COUNTED) && CharCliGetEffectsValueA() != 0)
        return false;
    // A mission whose word 3 is neither 5 nor 6 has no completion state to wait for and counts as
    // finished, just as an unknown mission does.
    const bool completable = words[3] == 5 || words[3] == 6;
    if (!completable)
        return true;
    switch (words[1]) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 6:
        return CharCliGetBitState(mission) == EFFICON_MISSION_STATE_COMPLETE;
    // A kind without a rule is logged and reported as unfinished, so the meter keeps its open
    // colour.
    default:
        LogMsg(LOG_SEVERITY_WARNING, "GmEffect: mission %u has kind %u, no completion rule", mission, words[1]);
        return false;
    }
}

const wchar_t* EffIconMissionText() {
    const uint32_t mission = MissionCliGetMissionId();
    const ConstMission* record = ConstMissionGet(mission);
    // The record may be null here; each use of words is preceded by a test of record.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(record);
    // Counted missions are answered first and never reach the completion texts. Value A picks the
    // text (zero or not) and value B is the number put into it.
    if (record && (words[4] & EFFICON_MISSION_FLAG_COUNTED))
        return TextEncodeIdArgs(CharCliGetEffectsValueA() == 0 ? 64879 : 64880, TEXT_PARAM_NUM1,
                                CharCliGetEffectsValueB(), 0);
    if (!record || !(words[3] == 5 || words[3] == 6))
        return TextEncodeId(64878);
    if (CharCliGetBitState(mission) == EFFICON_MISSION_STATE_COMPLETE)
        return TextEncodeId(64875);
    return TextEncodeId(words[1] == 2 || words[1] >= 4 ? 64876 : 64877);
}

// ---- tool-tip texts of the special icons ----

struct EffIconTipParam {
    // Must stay the first member: the factories below receive a pointer to the base and cast it
    // back to the whole record to reach the agent.
    UiTipCreateParam base;
    uintptr_t agent;
};

// Stores just the kind and the agent. The text is built from the client's current values at each
// call, so it needs no update when a value changes.
class EffIconTip final : public IUiTipContent {
public:
    EffIconTip(unsigned kind, uint32_t agent) : m_kind(kind), m_agent(agent) {}
    // The factories allocate the object with new and the destructor is private, so this is the way
    // to release it.
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override {
        const bool own = m_agent == CharCliGetControlledAgent();
        const wchar_t* name = CharCliGetAgentName(m_agent);
        switch (m_kind) {
        case EFFICON_MISSION:
            return EffIconMissionText();
        case EFFICON_PENDING: {
            const uint32_t value = CharCliFindKeyValue(m_agent);
            if (own)
                return TextEncodeIdArgs(EFFICON_TEXT_PENDING_OWN, TEXT_PARAM_NUM1, value, 0);
            return TextEncodeIdArgs(EFFICON_TEXT_PENDING_OTHER, TEXT_PARAM_NUM1, value, TEXT_PARAM_STR1,
                                    name ? name : L"", 0);
        }
        default: {
            // Neutral counts as low: 100 gives the low text, 101 the high one.
            const bool low = EffIconMorale(m_agent) <= EFFICON_MORALE_NEUTRAL;
            if (own)
                return TextEncodeId(low ? EFFICON_TEXT_MORALE_OWN_LOW : EFFICON_TEXT_MORALE_OWN_HIGH);
            return TextEncodeIdArgs(low ? EFFICON_TEXT_MORALE_OTHER_LOW : EFFICON_TEXT_MORALE_OTHER_HIGH,
                                    TEXT_PARAM_STR1, name ? name : L"", 0);
        }
        }
    }
    // Answers true only for a message that can change this tip's text. The two mission messages
    // are matched by kind alone; the pending and morale messages must also name this tip's agent,
    // and a null parameter is answered with false.
    bool Message(const FrameMsgHdr* hdr, uintptr_t param, int*) override {
        switch (hdr->msgId) {
        case CHAR_UI_EFFECTS_VALUES:
        case CHAR_UI_COMPLETION_TAG:
            return m_kind == EFFICON_MISSION;
        case CHAR_UI_KEY_VALUE:
            return m_kind == EFFICON_PENDING && param &&
                   reinterpret_cast<const CharKeyValue*>(param)->key == m_agent;
        case CHAR_UI_MORALE:
            return m_kind == EFFICON_MORALE && param && reinterpret_cast<const uintptr_t*>(param)[0] == m_agent;
        default:
            return false;
        }
    }
    // Lists the same pairs of kind and message that Message accepts; a case added in one place
    // belongs in the other too.
    void WatchedMessages(TArray<unsigned>* messages) override {
        if (m_kind == EFFICON_MISSION) {
            messages->Add(CHAR_UI_EFFECTS_VALUES);
            messages->Add(CHAR_UI_COMPLETION_TAG);
        } else {
            messages->Add(m_kind == EFFICON_PENDING ? (unsigned)CHAR_UI_KEY_VALUE : (unsigned)CHAR_UI_MORALE);
        }
    }

private:
    ~EffIconTip() = default;
    unsigned m_kind;
    uint32_t m_agent;
};

IUiTipContent* EffIconMissionTip(const UiTipCreateParam* p) {
    return new EffIconTip(EFFICON_MISSION, (uint32_t)reinterpret_cast<const EffIconTipParam*>(p)->agent);
}
IUiTipContent* EffIconPendingTip(const UiTipCreateParam* p) {
    return new EffIconTip(EFFICON_PENDING, (uint32_t)reinterpret_cast<const EffIconTipParam*>(p)->agent);
}
IUiTipContent* EffIconMoraleTip(const UiTipCreateParam* p) {
    return new EffIconTip(EFFICON_MORALE, (uint32_t)reinterpret_cast<const EffIconTipParam*>(p)->agent);
}

// ---- common ----

unsigned EffIconImageChild(const EffIcon* icon) {
    // The two child ids swap with the kind: on a skill icon the image is 0 and the floater 1, on
    // the others the floater is 0 and the image 1. Go through these helpers in code shared by the
    // kinds.
    return icon->kind == EFFICON_SKILL ? (unsigned)GM_EFFECT_ICON_CHILD_SKILL_IMAGE : (unsigned)GM_EFFECT_ICON_CHILD_IMAGE;
}
unsigned EffIconFloaterChild(const EffIcon* icon) {
    return icon->kind == EFFICON_SKILL ? (unsigned)GM_EFFECT_ICON_CHILD_SKILL_FLOATER
                                       : (unsigned)GM_EFFECT_ICON_CHILD_FLOATER;
}

HFrameImageList EffIconClassList(const EffIcon* icon) {
    switch (icon->kind) {
    case EFFICON_MISSION:
        return s_effIconMissionList;
    case EFFICON_PENDING:
        return s_effIconPendingList;
    case EFFICON_MORALE:
        return s_effIconMoraleList;
    default:
        return nullptr;
    }
}

// Must run again whenever something the tip record holds changes: the skill tip carries the level
// by value, so EffIconSetLevel calls it. With the preference flag set it removes the tip instead,
// which lets the flag's message handler use the same call both ways.
void EffIconApplyTip(EffIcon* icon) {
    if (EffIconTipsOff()) {
        FrameClearTip(icon->frameId);
        return;
    }
    switch (icon->kind) {
    case EFFICON_SKILL: {
        const TipSkillMsgCreate tip = {icon->skillId, 0, TipSkillMsgCreate::POWER_GIVEN_RANK, 0, icon->level};
        FrameSetTip(icon->frameId, 0, GmTipSkillProc, &tip, sizeof(tip));
        break;
    }
    case EFFICON_UPKEEP: {
        const GmUpkeepInfoCreate tip = {icon->buff.buffId, icon->buff.skill, icon->buff.otherAgent};
        FrameSetTip(icon->frameId, 0, GmUpkeepInfoProc, &tip, sizeof(tip));
        break;
    }
    default: {
        EffIconTipParam tip = {{nullptr}, icon->agent};
        tip.base.factory = icon->kind == EFFICON_MISSION   ? EffIconMissionTip
                           : icon->kind == EFFICON_PENDING ? EffIconPendingTip
                                                           : EffIconMoraleTip;
        FrameSetTip(icon->frameId, EFFICON_TIP_FACTORY_STYLES, UiTipFactoryProc, &tip, sizeof(tip));
        break;
    }
    }
}

// The model the pop shows: the skill image's icon, else the special icon's
// current image.
HGrModel EffIconPopModel(const EffIcon* icon) {
    // Whichever branch supplies the model, EffIconActivate closes the returned handle when the
    // floater has been created. Null means there is nothing to pop and the icon simply stays as it
    // is.
    if (icon->kind == EFFICON_SKILL || icon->kind == EFFICON_UPKEEP) {
        // Starts with a null model, so a missing or silent image child gives no pop.
        GmCtlSkillImageModel image = {nullptr, 0, 0, 1, 1};
        FrameSendMessage(FrameGetChild(icon->frameId, EffIconImageChild(icon)), GM_CTL_SKILL_IMAGE_MSG_GET_MODEL, 0,
                         (uintptr_t)&image);
        return image.model;
    }
    HFrameImageList list = EffIconClassList(icon);
    if (!list)
        return nullptr;
    int32_t index = 0;
    FrameSendMessage(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_IMAGE), CTL_IMGLIST_MSG_GET_INDEX, 0,
                     (uintptr_t)&index);
    FramePointF texDims = {1, 1}, texPos = {0, 0};
    // A negative index, meaning no image selected, falls back to image 0. The material is needed
    // only to build the quad and is closed right after it.
    HGrMaterial material = FrameImageListGetImage(list, index < 0 ? 0 : (unsigned)index, &texDims, &texPos);
    if (!material)
        return nullptr;
    const FrameRectF unit = {0, 0, 1, 1};
    HGrModel model = SkillImageBuildQuad(&unit, material, &texPos, &texDims);
    HandleClose(material);
    return model;
}

// The text of a pending or morale icon is left alone and stays visible during the pop; the mission
// icon hides its bar and number along with the image.
void EffIconShowImages(const EffIcon* icon, int show) {
    if (icon->kind == EFFICON_MISSION) {
        FrameShow(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_IMAGE), show);
        FrameShow(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_BAR), show);
        FrameShow(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_COUNT), show);
        return;
    }
    FrameShow(FrameGetChild(icon->frameId, EffIconImageChild(icon)), show);
}

void EffIconActivate(const FrameMsgHdr* hdr, EffIcon* icon) {
    const unsigned floaterCode = EffIconFloaterChild(icon);
    // An existing floater means a pop is still running. It is not restarted, so several
    // activations in quick succession give one animation.
    if (FrameGetChild(icon->frameId, floaterCode))
        return;
    HGrModel model = EffIconPopModel(icon);
    if (!model)
        return;
    // Hidden only once a model is in hand, because EffIconPopDone is what shows the images again
    // and it runs only after a floater has finished.
    EffIconShowImages(icon, 0);
    GmEffectFloaterCreate create = {};
    create.model = model;
    GmEffectFloaterPopTracks((hdr->styles & EFFICON_STYLE_SMALL) != 0, &create);
    const unsigned floater = FrameCreate(icon->frameId, GM_EFFECT_FLOATER_POP_STYLES, floaterCode,
                                         GmEffectFloaterProc, &create, nullptr);
    // The floater holds a reference of its own, so this one is closed whether or not the frame was
    // created.
    HandleClose(model);
    // No floater means no completion notification, so the images have to be restored here.
    if (!floater) {
        EffIconShowImages(icon, 1);
        return;
    }
    // One more than the highest layer given to the other children: the mission icon uses 0 to 2,
    // the pending and morale icons 0 and 1, the upkeep icon 0.
    const int layer = icon->kind == EFFICON_MISSION ? 3 : (icon->kind == EFFICON_SKILL || icon->kind == EFFICON_UPKEEP ? 1 : 2);
    FrameSetLayer(floater, layer);
}

void EffIconRefreshMeter(EffIcon* icon);

void EffIconPopDone(EffIcon* icon) {
    EffIconShowImages(icon, 1);
    // Destroying the floater also frees its child id, which is what allows EffIconActivate to
    // start the next pop.
    if (const unsigned floater = FrameGetChild(icon->frameId, EffIconFloaterChild(icon)))
        FrameDestroy(floater);
    // EffIconShowImages has just shown the number and the bar without looking at the values, so
    // both are set again from them; with value A at 0 the number is hidden once more.
    if (icon->kind == EFFICON_MISSION) {
        const unsigned count = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_COUNT);
        const uint32_t a = CharCliGetEffectsValueA();
        FrameShow(count, a != 0);
        if (a)
            CtlTextSetCodedText(count, TextEncodeIdArgs(EFFICON_TEXT_NUMBER, TEXT_PARAM_NUM1,
                                                        CharCliGetEffectsValueB(), 0));
        EffIconRefreshMeter(icon);
    }
}

void EffIconPlacement(unsigned frameId, unsigned bits) {
    const bool right = bits & GM_EFFECT_PLACE_RIGHT, lower = bits & GM_EFFECT_PLACE_LOWER;
    // The owner bits depend on right and lower alone. The tip bits then mirror one axis: tall
    // swaps the horizontal bit, otherwise the vertical one. For right and lower the owner gets 2 |
    // 8 = 10, and the tip 4 | 8 = 12 when tall or 2 | 1 = 3 when not.
    const unsigned owner = (right ? 2u : 4u) | (lower ? 8u : 1u);
    unsigned tip;
    if (bits & GM_EFFECT_PLACE_TALL)
        tip = (right ? 4u : 2u) | (lower ? 8u : 1u);
    else
        tip = (right ? 2u : 4u) | (lower ? 1u : 8u);
    FrameSetTipPlacement(frameId, owner, tip, 0, 0);
}

// ---- skill-effect icon ----

void EffIconSetLevel(EffIcon* icon) {
    unsigned level = 0;
    if (!icon->instances.empty()) {
        const uint32_t key = icon->instances.back().key;
        // Keys from 100 up carry the offset: 112 and 12 both give level 12. An icon without
        // instances has level 0.
        level = key >= EFFICON_KEY_OFFSET ? key - EFFICON_KEY_OFFSET : key;
    }
    // The tip is rebuilt only when the level really changes, not for every instance that comes or
    // goes.
    if (level != icon->level) {
        icon->level = level;
        EffIconApplyTip(icon);
    }
}

void EffIconSetDuration(EffIcon* icon, float x) {
    // Not-a-number must be refused before the comparison below, where it would be false and let
    // the value through into the countdown.
    if (!isfinite(x) || x > 1.0e7f) {
        LogMsg(LOG_SEVERITY_WARNING, "GmEffect: effect time %g s of skill %u refused", (double)x, icon->skillId);
        return;
    }
    // Only a longer remaining time replaces the running one. With 10 s set and 4 elapsed, 5 is
    // ignored since 6 remain, while 8 restarts the countdown at 8. Once the countdown has run out
    // the remainder is negative and no positive time is refused.
    if (x <= icon->duration - icon->elapsed)
        return;
    // The total never shrinks, so after 10 s a new time of 8 s starts the sweep at 8 of 10, not at
    // full.
    icon->total = icon->total > x ? icon->total : x;
    icon->elapsed = 0.0f;
    icon->duration = x;
    const unsigned image = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_SKILL_IMAGE);
    // An earlier countdown may have left the image dimmed, in mid-blink or after running out.
    FrameSetOpacity(image, 1.0f);
    // The blinking lead is a fifth of the time, held between 2 and 4 s. 15 s gives 3, so blinking
    // starts at 12; 30 s gives 6, cut to 4, so at 26; 1 s gives 2, so it starts at once.
    const float lead = EffIconClamp(0.2f * x, 2.0f, 4.0f);
    icon->nextBlink = x - lead > 0.0f ? x - lead : 0.0f;
    const GmCtlSkillImageTime sweep = {icon->duration - icon->elapsed, icon->total};
    FrameSendMessage(image, GM_CTL_SKILL_IMAGE_MSG_SET_DURATION, (uintptr_t)&sweep, 0);
    if (!icon->ticking) {
        FrameRegisterMessage(icon->frameId, FRAME_MSG_TICK);
        icon->ticking = true;
    }
}

void EffIconAddInstance(EffIcon* icon, const BuffTarget* effect) {
    const EffIconInstance instance = {effect->buffId, effect->sourceAgent, effect->value};
    // Inserts before the first key that is not smaller, which keeps the order without a sort. A
    // newcomer with an equal key goes in front of the older one, so the last element, and with it
    // the level, stays the same.
    auto at = std::lower_bound(icon->instances.begin(), icon->instances.end(), instance,
                               [](const EffIconInstance& a, const EffIconInstance& b) { return a.key < b.key; });
    icon->instances.insert(at, instance);
    // An effect with a duration of zero or less sets no countdown but still counts as an instance.
    if (effect->duration > 0.0f) {
        // The unsigned difference stays right when the millisecond clock wraps: start 0xFFFFFF00
        // and now 0x100 give 512. An effect of 10 s with an age of 2500 ms has 7.5 s left.
        const unsigned age = TimeGetMs() - effect->startTime;
        const float remaining = effect->duration - (float)age / 1000.0f;
        if (remaining > 0.0f)
            EffIconSetDuration(icon, remaining);
    }
    EffIconSetLevel(icon);
    // Sent for each added instance, not just the first, so the container can move and pop an icon
    // it already has.
    FrameNotify(icon->frameId, GM_EFFECT_NOTIFY_ACTIVATE, 0, 0);
}

void EffIconBlink(EffIcon* icon, float dt) {
    const unsigned image = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_SKILL_IMAGE);
    icon->elapsed += dt;
    // Running out dims the image and stops the ticks but keeps the icon; it goes when the remove
    // message for its last instance arrives.
    if (icon->elapsed > icon->duration) {
        FrameSetOpacity(image, EFFICON_DIM);
        FrameUnregisterMessage(icon->frameId, FRAME_MSG_TICK);
        icon->ticking = false;
    } else if (icon->elapsed > icon->nextBlink) {
        FrameSetOpacity(image, FrameGetOpacity(image) <= EFFICON_DIM ? 1.0f : EFFICON_DIM);
        // The next change comes after an eighth of the time left, between 0.0625 and 0.333 s. With
        // 15 s, at 12 the step is 0.375, cut to 0.333; at 14 it is 0.125; from 14.5 on it stays at
        // the minimum.
        icon->nextBlink += EffIconClamp((icon->duration - icon->nextBlink) * 0.125f, 0.0625f, 0.333f);
    }
}

// The three messages carry different parameters: add has {agent, effect pointer}, extend has
// {effect id, key, duration}, and remove has the effect id itself in param1, not a pointer.
void EffIconSkillMessage(EffIcon* icon, unsigned msgId, uintptr_t param1) {
    switch (msgId) {
    case CHAR_UI_BUFF_TARGET_ADD: {
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(param1);
        const BuffTarget* effect = r ? reinterpret_cast<const BuffTarget*>(r[1]) : nullptr;
        // Both tests are needed: the message is not limited to this icon's agent or skill.
        if (effect && r[0] == icon->agent && effect->skill == icon->skillId)
            EffIconAddInstance(icon, effect);
        break;
    }
    case CHAR_UI_BUFF_TARGET_EXTEND: {
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(param1);
        if (!r)
            break;
        float duration;
        // The word holds the bits of a float, so they are copied; converting the integer would
        // give a meaningless number.
        memcpy(&duration, &r[2], sizeof(float));
        for (EffIconInstance& instance : icon->instances) {
            if (instance.effectId != (uint32_t)r[0])
                continue;
            instance.key = (uint32_t)r[1];
            // The new key may break the order that makes the last element the highest, so the list
            // is sorted before the level is read. Sorting moves elements under the loop's
            // reference, which is why the loop must end with this match.
            std::stable_sort(icon->instances.begin(), icon->instances.end(),
                             [](const EffIconInstance& a, const EffIconInstance& b) { return a.key < b.key; });
            EffIconSetDuration(icon, duration);
            EffIconSetLevel(icon);
            FrameNotify(icon->frameId, GM_EFFECT_NOTIFY_ACTIVATE, 0, 0);
            break;
        }
        break;
    }
    case CHAR_UI_BUFF_TARGET_REMOVE:
        for (size_t i = icon->instances.size(); i-- > 0;) {
            if (icon->instances[i].effectId != (uint32_t)param1)
                continue;
            icon->instances.erase(icon->instances.begin() + (ptrdiff_t)i);
            EffIconSetLevel(icon);
            // The icon asks to go only when its last instance is gone; with others left it stays
            // and shows the level of the highest remaining key.
            if (icon->instances.empty())
                FrameNotify(icon->frameId, GM_EFFECT_NOTIFY_REMOVE, 0, 0);
            break;
        }
        break;
    default:
        break;
    }
}

// ---- special icons ----

void EffIconRefreshMeter(EffIcon* icon) {
    const unsigned bar = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_BAR);
    const uint32_t a = CharCliGetEffectsValueA(), b = CharCliGetEffectsValueB();
    // Value B is the part done and A the part open: A = 3 and B = 7 give a bar at 7 of 10. When
    // both are 0 the bar is hidden, and the meter is never given a maximum of 0.
    const uint32_t t = a + b;
    FrameShow(bar, t > 0);
    if (!t)
        return;
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, t, 0);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, b, 0);
    const uint32_t colour = EffIconMissionFinished() ? EFFICON_METER_DONE : EFFICON_METER_OPEN;
    FrameSendMessage(bar, UI_CTL_PROGRESS_METER_MSG_FILL_COLOR, (uintptr_t)&colour, 0);
}

void EffIconRefreshMission(EffIcon* icon) {
    CtlImageListSetImage(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_IMAGE), s_effIconMissionList,
                         EffIconMissionFinished() ? 1 : 0);
    const unsigned count = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_COUNT);
    const uint32_t a = CharCliGetEffectsValueA();
    // Value A decides whether the number is visible, but the number shown is B: with A = 3 and B =
    // 7 it reads 7.
    FrameShow(count, a != 0);
    if (a)
        CtlTextSetCodedText(count,
                            TextEncodeIdArgs(EFFICON_TEXT_NUMBER, TEXT_PARAM_NUM1, CharCliGetEffectsValueB(), 0));
    EffIconRefreshMeter(icon);
    EffIconApplyTip(icon);
}

void EffIconRefreshPending(EffIcon* icon) {
    const uint32_t value = CharCliFindKeyValue(icon->agent);
    // Zero means nothing is pending. The icon asks for its removal and leaves the text child
    // untouched, since the container is to destroy it.
    if (!value) {
        icon->text.clear();
        FrameNotify(icon->frameId, GM_EFFECT_NOTIFY_REMOVE, 0, 0);
        return;
    }
    // A plain copy of what the child shows, kept so that the state message can answer without
    // asking the text control.
    icon->text = std::to_wstring(value);
    CtlTextSetCodedText(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_TEXT),
                        TextEncodeIdArgs(EFFICON_TEXT_NUMBER, TEXT_PARAM_NUM1, value, 0));
    FrameNotify(icon->frameId, GM_EFFECT_NOTIFY_ACTIVATE, 0, 0);
}

void EffIconRefreshMorale(EffIcon* icon) {
    const uint32_t key = EffIconMorale(icon->agent);
    // Neutral morale has no icon, so reaching 100 asks for removal instead of showing "+0%".
    if (key == EFFICON_MORALE_NEUTRAL) {
        icon->text.clear();
        FrameNotify(icon->frameId, GM_EFFECT_NOTIFY_REMOVE, 0, 0);
        return;
    }
    FrameSendMessage(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_IMAGE), CTL_IMGLIST_MSG_SET_INDEX,
                     key > EFFICON_MORALE_NEUTRAL ? 0 : 1, 0);
    wchar_t text[8];
    // The signed casts matter: as unsigned values 90 - 100 would wrap to a huge number. Key 90
    // gives "-10%" and 110 gives "+10%", the plus sign coming from the format.
    swprintf(text, 7, L"%+i%%", (int)key - (int)EFFICON_MORALE_NEUTRAL);
    icon->text = text;
    CtlTextSetText(FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_TEXT), text);
    FrameNotify(icon->frameId, GM_EFFECT_NOTIFY_ACTIVATE, 0, 0);
}

void EffIconMissionLayout(const EffIcon* icon, float w, float h) {
    const unsigned image = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_IMAGE);
    const FramePointF origin = {0, 0};
    const FrameSizeF whole = {w, h};
    FrameSetPlacement(image, &origin, &whole);
    const FrameSizeF zero = {0, 0};
    if (const unsigned bar = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_BAR)) {
        const float p = FrameGetPixelSize();
        const FrameSizeF size = {0.85f * w, FrameCalcDims(bar, &zero).h};
        // Centres the bar, which takes 85% of the width, and rounds its top down to a whole pixel.
        // In a 50 by 50 icon the bar is 42.5 wide at x 3.75, and its top is 2; with a pixel size
        // of 0.75 that becomes 1.5. A pixel size of 0 skips the rounding and its division.
        const FramePointF at = {0.5f * w - 0.5f * 0.85f * w, p > 0.0f ? floorf(0.04f * h / p) * p : 0.04f * h};
        FrameSetPlacement(bar, &at, &size);
    }
    if (const unsigned count = FrameGetChild(icon->frameId, GM_EFFECT_ICON_CHILD_COUNT)) {
        const FrameSizeF size = FrameCalcDims(count, &zero);
        // The number is aligned by its right edge, at 89% of the width, so it grows to the left as
        // digits are added.
        const FramePointF at = {0.89f * w - size.w, 0.125f * h};
        FrameSetPlacement(count, &at, &size);
    }
}

unsigned EffIconCreateText(unsigned frameId, unsigned styles, int textStyle, int layer) {
    const unsigned id = FrameCreate(frameId, styles, GM_EFFECT_ICON_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
    if (!id)
        return 0;
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    FrameSetTextStyle(id, textStyle);
    FrameSetLayer(id, layer);
    return id;
}

// ---- the frame procedure ----

bool EffIconCreate(const FrameMsgHdr* hdr, unsigned kind, uintptr_t param1) {
    // A filled slot means the frame already has its icon; replacing it would leak the first one.
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return false;
    }
    // The parameter is the address of a pointer to the record, hence the two steps to reach it.
    const GmEffectIconCreate* create =
        param1 ? *reinterpret_cast<const GmEffectIconCreate* const*>(param1) : nullptr;
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return false;
    }
    // The required fields depend on the kind: the agent for all of them, the skill for a skill
    // icon, the buff id for an upkeep icon. A refused record leaves the slot null, and EffIconProc
    // then gives the frame default handling only.
    if (!create->agent) {
        AssertFail(kind == EFFICON_UPKEEP ? "m_sourceAgentId" : "m_agentId", __FILE__, __LINE__);
        return false;
    }
    if (kind == EFFICON_SKILL && !create->skillId) {
        AssertFail("m_skillId", __FILE__, __LINE__);
        return false;
    }
    if (kind == EFFICON_UPKEEP && !create->buffId) {
        AssertFail("m_sourceBuff.buffId", __FILE__, __LINE__);
        return false;
    }
    EffIcon* icon = new EffIcon();
    icon->frameId = hdr->frameId;
    icon->kind = kind;
    icon->agent = create->agent;
    icon->skillId = create->skillId;
    icon->buff = {create->buffSkill, create->buffValue, create->buffId, create->buffTarget};
    *hdr->param = icon;
    FrameRegisterMessage(hdr->frameId, GM_EFFECT_UI_PREF_FLAG);
    const bool small = (hdr->styles & EFFICON_STYLE_SMALL) != 0;
    switch (kind) {
    case EFFICON_SKILL:
        if (const unsigned image = FrameCreate(hdr->frameId, EFFICON_SKILL_IMAGE_STYLES,
                                               GM_EFFECT_ICON_CHILD_SKILL_IMAGE, SkillImageProc, nullptr, nullptr)) {
            FrameSetMouseFlags(image, 0, 0xFFFFFFFFu);
            FrameSendMessage(image, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, icon->skillId, 0);
        }
        EffIconApplyTip(icon);
        // Add messages cover later instances; the container can hand over the one it created the
        // icon for with the first-instance message.
        FrameRegisterMessage(hdr->frameId, CHAR_UI_BUFF_TARGET_ADD);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_BUFF_TARGET_EXTEND);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_BUFF_TARGET_REMOVE);
        break;
    case EFFICON_UPKEEP:
        if (const unsigned image = FrameCreate(hdr->frameId, EFFICON_UPKEEP_IMAGE_STYLES, GM_EFFECT_ICON_CHILD_IMAGE,
                                               SkillImageProc, nullptr, nullptr)) {
            FrameSetLayer(image, 0);
            FrameSetMouseFlags(image, 0, 0xFFFFFFFFu);
            FrameSendMessage(image, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, icon->buff.skill, 0);
        }
        EffIconApplyTip(icon);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_BUFF_SOURCE_REMOVE);
        break;
    case EFFICON_MISSION: {
        const CtlImageListImage image = {s_effIconMissionList, 0};
        if (const unsigned id = FrameCreate(hdr->frameId, EFFICON_MISSION_CHILD_STYLES, GM_EFFECT_ICON_CHILD_IMAGE,
                                            CtlImageListProc, (void*)&image, nullptr))
            FrameSetLayer(id, 0);
        if (const unsigned bar = FrameCreate(hdr->frameId, EFFICON_MISSION_CHILD_STYLES, GM_EFFECT_ICON_CHILD_BAR,
                                             UiCtlProgressMeterProc, nullptr, nullptr))
            FrameSetLayer(bar, 2);
        if (const unsigned count = FrameCreate(hdr->frameId, EFFICON_MISSION_CHILD_STYLES,
                                               GM_EFFECT_ICON_CHILD_COUNT, CtlTextProc, nullptr, nullptr)) {
            FrameSetMouseFlags(count, 0, 0xFFFFFFFFu);
            FrameSetTextStyle(count, 0);
            FrameSendMessage(count, CTLTEXT_MSG_SET_COLOR, 0xFFFFFFFFu, 0);
            FrameSendMessage(count, CTLTEXT_MSG_SET_STYLE, 8, 0);
            FrameSetLayer(count, 1);
        }
        // Must come after the three children exist, since the refresh looks them up by child id to
        // fill them.
        EffIconRefreshMission(icon);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_EFFECTS_VALUES);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_COMPLETION_TAG);
        break;
    }
    default: {
        // Shared by the pending and morale icons, which differ in image list, refresh and watched
        // message.
        const CtlImageListImage image = {EffIconClassList(icon), 0};
        if (const unsigned id = FrameCreate(hdr->frameId, EFFICON_SPECIAL_IMAGE_STYLES, GM_EFFECT_ICON_CHILD_IMAGE,
                                            CtlImageListProc, (void*)&image, nullptr))
            FrameSetLayer(id, 0);
        // Created before the refresh below, which writes the current value into it.
        EffIconCreateText(hdr->frameId, EFFICON_SPECIAL_TEXT_STYLES, small ? 0 : 8, 1);
        if (kind == EFFICON_PENDING) {
            EffIconRefreshPending(icon);
            FrameRegisterMessage(hdr->frameId, CHAR_UI_KEY_VALUE);
        } else {
            EffIconRefreshMorale(icon);
            FrameRegisterMessage(hdr->frameId, CHAR_UI_MORALE);
        }
        EffIconApplyTip(icon);
        break;
    }
    }
    return true;
}

void EffIconClick(const FrameMsgHdr* hdr, EffIcon* icon, const FrameMouseRecord* mouse) {
    if (!mouse || mouse->button != 0)
        return;
    const bool dbl = mouse->flag & 1;
    switch (icon->kind) {
    case EFFICON_SKILL: {
        // Walks from the highest key down and selects the first caster that still exists, then
        // stops, so one click selects one agent even if several cast the skill.
        for (size_t i = icon->instances.size(); i-- > 0;) {
            const uint32_t caster = icon->instances[i].caster;
            if (!caster || !AgentViewIsAgentValid(caster))
                continue;
            UiMsgGameSelect select = {UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_NO_INTERACT, caster};
            if (dbl)
                select.flags |= UiMsgGameSelect::FLAG_DBL_CLICK;
            FrameBroadcastMessage(GM_VIEW_UI_SELECT_AGENT, (uintptr_t)&select, 0);
            break;
        }
        // Independent of the selection above: the announcement goes out even when no caster is
        // valid any more.
        if (ChatIsAnnounceKeyDown()) {
            if (icon->skillId == EFFICON_SKILL_ANNOUNCE_SPECIAL)
                CharCliSendAgentAction(EFFICON_ACTION_SKILL_SPECIAL, icon->agent);
            else
                CharCliSendAgentValueB(icon->agent, icon->skillId);
        }
        break;
    }
    case EFFICON_UPKEEP:
        // A double click sends only the buff id and does not change the target.
        if (dbl) {
            CharCliSendMsg48(icon->buff.buffId);
        } else if (icon->buff.otherAgent && AgentViewIsAgentValid(icon->buff.otherAgent)) {
            AgentViewSetManualTarget(icon->buff.otherAgent);
            // Inside the target branch, so an upkeep whose target is missing or not valid is not
            // announced either.
            if (ChatIsAnnounceKeyDown())
                CharCliSendEffectCommand(icon->agent, icon->buff.buffId);
        }
        break;
    default:
        if (ChatIsAnnounceKeyDown())
            CharCliSendAgentAction(icon->kind == EFFICON_MISSION   ? EFFICON_ACTION_MISSION
                                   : icon->kind == EFFICON_PENDING ? EFFICON_ACTION_PENDING
                                                                   : EFFICON_ACTION_MORALE,
                                   icon->agent);
        break;
    }
    (void)hdr;
}

void EffIconClassRegistered(unsigned kind) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    switch (kind) {
    case EFFICON_MISSION:
        // The list is created once per class; a second registration without a release in between
        // would overwrite the handle and lose it.
        if (s_effIconMissionList) {
            AssertFail("!sm_imageList", __FILE__, __LINE__);
            return;
        }
        ArchiveFileIdToPath(GM_EFFECT_ART_MISSION, path);
        s_effIconMissionList = FrameImageListCreate(0, 7, 26, Coord2u{56, 56}, Coord2u{128, 64}, path, 2);
        // A failed load leaves the list null and is only logged. Icons are still created, and
        // EffIconPopModel then returns no model for them.
        if (!s_effIconMissionList)
            LogMsg(LOG_SEVERITY_WARNING, "GmEffect: the mission-progress icons could not be loaded");
        break;
    case EFFICON_PENDING:
    case EFFICON_MORALE: {
        // A reference to the static itself, so the assignment below reaches the shared list and
        // not a local copy.
        HFrameImageList& list = kind == EFFICON_PENDING ? s_effIconPendingList : s_effIconMoraleList;
        if (list) {
            AssertFail("!sm_imageList", __FILE__, __LINE__);
            return;
        }
        list = UiIconFrameCreate(nullptr, 1);
        if (!list)
            return;
        ArchiveFileIdToPath(kind == EFFICON_PENDING ? GM_EFFECT_ART_PENDING : GM_EFFECT_ART_MORALE_BOOST, path);
        UiIconLoadFileImage(list, 0, path);
        if (kind == EFFICON_MORALE) {
            const unsigned slot = FrameImageListAllocImage(list);
            ArchiveFileIdToPath(GM_EFFECT_ART_MORALE_PENALTY, path);
            UiIconLoadFileImage(list, slot, path);
        }
        break;
    }
    default:
        break;
    }
}

void EffIconClassReleased(unsigned kind) {
    HFrameImageList* list = kind == EFFICON_MISSION   ? &s_effIconMissionList
                            : kind == EFFICON_PENDING ? &s_effIconPendingList
                            : kind == EFFICON_MORALE  ? &s_effIconMoraleList
                                                      : nullptr;
    if (!list)
        return;
    if (!*list) {
        AssertFail("sm_imageList", __FILE__, __LINE__);
        return;
    }
    // Cleared after closing, because registration asserts that the handle is null.
    HandleClose(*list);
    *list = nullptr;
}

int EffIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, unsigned kind) {
    // Messages without a frame concern the class as a whole; there is no data slot to look at, so
    // they are handled before anything reads an icon.
    if (!hdr->frameId) {
        if (hdr->msgId == FRAME_MSG_CLASS_REGISTERED)
            EffIconClassRegistered(kind);
        else if (hdr->msgId == FRAME_MSG_CLASS_RELEASED)
            EffIconClassReleased(kind);
        return FrameDefProc(hdr, param1, param2);
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        EffIconCreate(hdr, kind, param1);
        return FrameDefProc(hdr, param1, param2);
    }
    EffIcon* icon = EffIconGet(hdr);
    if (!icon)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete icon;
        *hdr->param = nullptr;
        break;
    case GM_EFFECT_ICON_MSG_ACTIVATE:
        EffIconActivate(hdr, icon);
        return 1;
    case GM_EFFECT_ICON_MSG_PLACEMENT:
        EffIconPlacement(hdr->frameId, (unsigned)param1);
        return 1;
    case GM_EFFECT_ICON_MSG_FIRST_INSTANCE:
        if (kind == EFFICON_SKILL) {
            const BuffTarget* effect = reinterpret_cast<const BuffTarget*>(param1);
            // An instance of another skill would be counted under the wrong icon, so it is refused
            // with 0.
            if (!effect || effect->skill != icon->skillId) {
                AssertFail("targetBuff.skill == m_skillId", __FILE__, __LINE__);
                return 0;
            }
            EffIconAddInstance(icon, effect);
        }
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The child id is checked along with the notification id, so only this icon's own floater
        // can end the pop.
        if (n && n->notifyId == GM_EFFECT_FLOATER_NOTIFY_DONE && n->childId == EffIconFloaterChild(icon))
            EffIconPopDone(icon);
        break;
    }
    case FRAME_MSG_TICK:
        if (kind == EFFICON_SKILL) {
            const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
            EffIconBlink(icon, step ? step->step : 0.0f);
        }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        EffIconClick(hdr, icon, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (kind == EFFICON_MISSION)
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                EffIconMissionLayout(icon, r->clientWidth, r->clientHeight);
        break;
    case GM_EFFECT_UI_PREF_FLAG:
        if (param1 == GM_EFFECT_PREF_NO_TIPS)
            EffIconApplyTip(icon);
        return 0;
    case CHAR_UI_BUFF_TARGET_ADD:
    case CHAR_UI_BUFF_TARGET_EXTEND:
    case CHAR_UI_BUFF_TARGET_REMOVE:
        EffIconSkillMessage(icon, hdr->msgId, param1);
        return 0;
    case CHAR_UI_BUFF_SOURCE_REMOVE: {
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(param1);
        if (r && (uint32_t)r[1] == icon->buff.buffId)
            FrameNotify(hdr->frameId, GM_EFFECT_NOTIFY_REMOVE, 0, 0);
        return 0;
    }
    case CHAR_UI_EFFECTS_VALUES: {
        EffIconRefreshMeter(icon);
        const CharUiEffectsValues* v = reinterpret_cast<const CharUiEffectsValues*>(param1);
        // A set with something open and nothing done yet, such as A = 5 and B = 0, pops the icon
        // without waiting for the container. Later progress only moves the meter.
        if (v && v->a != 0 && v->b == 0)
            EffIconActivate(hdr, icon);
        return 0;
    }
    case CHAR_UI_COMPLETION_TAG:
        EffIconRefreshMeter(icon);
        return 0;
    case CHAR_UI_KEY_VALUE:
        if (param1 && reinterpret_cast<const CharKeyValue*>(param1)->key == icon->agent)
            EffIconRefreshPending(icon);
        return 0;
    case CHAR_UI_MORALE:
        if (param1 && (uint32_t)reinterpret_cast<const uintptr_t*>(param1)[0] == icon->agent)
            EffIconRefreshMorale(icon);
        return 0;
    case EFFICON_MSG_STATE:
        // Skill icons fill the record in param1. The pending and morale icons answer through
        // param2 with a pointer into their own text.
        if (kind == EFFICON_SKILL && param1) {
            *reinterpret_cast<GmEffectSkillIconState*>(param1) = {
                icon->level, (unsigned)icon->instances.size(), icon->total, icon->elapsed, icon->duration,
                icon->nextBlink};
            return 1;
        }
        if (param2) {
            *reinterpret_cast<const wchar_t**>(param2) = icon->text.c_str();
            return 1;
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// Each kind has a procedure of its own because the procedure identifies the class: FrameHasClass
// tells the kinds apart by it, and the image lists are created per class.
int GmEffectSkillIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return EffIconProc(hdr, param1, param2, EFFICON_SKILL);
}
int GmEffectUpkeepIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return EffIconProc(hdr, param1, param2, EFFICON_UPKEEP);
}
int GmEffectMissionIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return EffIconProc(hdr, param1, param2, EFFICON_MISSION);
}
int GmEffectPendingIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return EffIconProc(hdr, param1, param2, EFFICON_PENDING);
}
int GmEffectMoraleIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return EffIconProc(hdr, param1, param2, EFFICON_MORALE);
}

bool GmEffectGetSkillIconState(unsigned iconFrame, GmEffectSkillIconState* out) {
    // The effect floater uses the same message number with another record type, so the class has
    // to be checked before out is handed over.
    if (!iconFrame || !out || !FrameHasClass(iconFrame, GmEffectSkillIconProc))
        return false;
    return FrameSendMessage(iconFrame, EFFICON_MSG_STATE, (uintptr_t)out, 0) == 1;
}

const wchar_t* GmEffectMoraleText(unsigned iconFrame) {
    const wchar_t* text = L"";
    // Accepts pending icons too. The pointer returned refers to the icon's own string and is good
    // only until its text changes or the icon is destroyed; for other frames the result is the
    // empty literal.
    if (iconFrame && (FrameHasClass(iconFrame, GmEffectMoraleIconProc) || FrameHasClass(iconFrame, GmEffectPendingIconProc)))
        FrameSendMessage(iconFrame, EFFICON_MSG_STATE, 0, (uintptr_t)&text);
    return text;
}
