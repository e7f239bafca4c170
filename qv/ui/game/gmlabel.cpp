// Floating labels (gmlabel.h).
//
// A label holds two texts, fully transparent at first.  Timer 0 (the
// delay) fades the main text in over the fade time and starts timers 1
// (one second later the upper text fades in) and 2 (after the show time
// the whole label fades out).  The ids of the labels shown are kept in an
// ascending array: GmLabelClearAll fades them all out at once and empties
// it, and a label's destruction removes its id.
#include "qv/ui/game/gmlabel.h"

#include <algorithm>
#include <math.h>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmapi.h"

namespace {

enum : unsigned {
    LABEL_TEXT_STYLES = 0x24100,
    LABEL_MAIN_TEXT_STYLE = 10,
    LABEL_UPPER_OWN_STYLE = 8,
    LABEL_UPPER_STYLE = 9,
    LABEL_FADE_IMMEDIATE = 4,       // FRAME_FADE_FROM_SOURCE
    LABEL_TEXT_GUILD = 510,         // a guild's name and tag
    LABEL_TEXT_HELD = 33061,        // the state text, then the holder
};
const float LABEL_GAP = 12.0f;
const float LABEL_DEFAULT_SHOW = 4.0f;
const float LABEL_FADE = 2.0f;
const float LABEL_UPPER_DELAY = 1.0f;
const float LABEL_CLEAR_FADE = 1.0f;
const float LABEL_MAP_DELAY = 3.0f;
const float LABEL_MAP_SHOW = 6.0f;

std::vector<unsigned> s_shownLabels;    // ascending

// Upper texts by mission display state (0 = none).
const unsigned s_stateTexts[] = {819,   23682, 23681, 0,     0,     31435, 31435, 818,   1213, 820,
                                 32240, 31434, 23682, 32241, 23681, 23682, 0,     0,     71287, 77605};

unsigned LabelPacked(const FrameMsgHdr* hdr) {
    return hdr->param ? (unsigned)(uintptr_t)*hdr->param : 0;
}

void LabelCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const GmLabelCreateRecord* r = param1 ? *reinterpret_cast<const GmLabelCreateRecord* const*>(param1) : nullptr;
    if (!r) {
        AssertFail("data.createParam", __FILE__, __LINE__);
        return;
    }
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    s_shownLabels.insert(std::upper_bound(s_shownLabels.begin(), s_shownLabels.end(), hdr->frameId), hdr->frameId);
    const struct {
        unsigned child;
        const wchar_t* text;
        unsigned style;
    } texts[] = {{GM_LABEL_CHILD_MAIN, r->text, LABEL_MAIN_TEXT_STYLE},
                 {GM_LABEL_CHILD_UPPER, r->upperText, r->upperStyle}};
    for (const auto& t : texts) {
        // The texts are the server's: one that is not a coded string is
        // left out.
        const bool coded = t.text && t.text[0] && TextValidateCoded(t.text);
        if (t.text && t.text[0] && !coded)
            LogMsg(LOG_SEVERITY_WARNING, "GmLabel: a text that is not a coded string, not shown");
        const unsigned id = FrameCreate(hdr->frameId, LABEL_TEXT_STYLES, t.child, CtlTextProc,
                                        const_cast<wchar_t*>(coded ? t.text : nullptr), nullptr);
        if (!id)
            continue;
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        FrameSetTextStyle(id, t.style);
        CtlTextSetColor(id, r->color);
        FrameSetOpacity(id, 0.0f);
    }
    const unsigned show = (unsigned)lroundf(std::max(0.0f, r->showSeconds));
    const unsigned fade = (unsigned)lroundf(std::max(0.0f, r->fadeSeconds));
    if (hdr->param)
        *hdr->param = (void*)(uintptr_t)((show << 16) | (fade & 0xFFFF));
    FrameSetTimer(hdr->frameId, GM_LABEL_TIMER_MAIN, r->delaySeconds);
}

void LabelTimer(const FrameMsgHdr* hdr, unsigned timer) {
    const unsigned packed = LabelPacked(hdr);
    const float fade = (float)(packed & 0xFFFF), show = (float)(packed >> 16);
    FrameKillTimer(hdr->frameId, timer);
    switch (timer) {
    case GM_LABEL_TIMER_MAIN:
        FrameFadeOpacity(FrameGetChild(hdr->frameId, GM_LABEL_CHILD_MAIN), 0.0f, 1.0f, fade, 0);
        FrameSetTimer(hdr->frameId, GM_LABEL_TIMER_UPPER, LABEL_UPPER_DELAY);
        FrameSetTimer(hdr->frameId, GM_LABEL_TIMER_OUT, show);
        break;
    case GM_LABEL_TIMER_UPPER:
        FrameFadeOpacity(FrameGetChild(hdr->frameId, GM_LABEL_CHILD_UPPER), 0.0f, 1.0f, fade, 0);
        break;
    case GM_LABEL_TIMER_OUT:
        // A label that has faded out is of no more use: it goes with its fade.
        FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, fade, LABEL_FADE_IMMEDIATE | FRAME_FADE_DESTROY);
        break;
    default:
        break;
    }
}

FrameSizeF LabelNatural(unsigned child) {
    const FrameSizeF limits = {0.0f, 0.0f};
    return child ? FrameCalcDims(child, &limits) : FrameSizeF{0, 0};
}

void LabelLayout(unsigned frameId, float w, float h) {
    const unsigned main = FrameGetChild(frameId, GM_LABEL_CHILD_MAIN);
    const unsigned upper = FrameGetChild(frameId, GM_LABEL_CHILD_UPPER);
    if (!main || !upper) {
        AssertFail(main ? "subTextId" : "textId", __FILE__, __LINE__);
        return;
    }
    const FrameSizeF m = LabelNatural(main), u = LabelNatural(upper);
    // y grows upward: the upper text stands above the main text.
    const float bottom = h / 2 - (m.h + u.h + LABEL_GAP) / 2;
    const FramePointF mainAt = {w / 2 - m.w / 2, bottom};
    const FramePointF upperAt = {w / 2 - u.w / 2, bottom + m.h + LABEL_GAP};
    FrameSetPlacementEx(main, &mainAt, &m, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    FrameSetPlacementEx(upper, &upperAt, &u, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

unsigned LabelMake(unsigned parentId, unsigned childId, const GmLabelCreateRecord& record) {
    GmLabelClearAll();
    const unsigned label =
        FrameCreate(parentId, FRAME_STYLE_FILL_PARENT, childId, GmLabelProc, (void*)&record, L"Label");
    if (!label) {
        LogMsg(LOG_SEVERITY_WARNING, "GmLabel: the label (child %u) was not created", childId);
    }
    return label;
}

}  // namespace

unsigned GmLabelStateText(unsigned state) {
    return state < sizeof(s_stateTexts) / sizeof(s_stateTexts[0]) ? s_stateTexts[state] : 0;
}

int GmLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseFlags |= 0x80;
        return 0;
    case FRAME_MSG_CREATE:
        if (hdr->frameId)
            LabelCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY: {
        auto it = std::lower_bound(s_shownLabels.begin(), s_shownLabels.end(), hdr->frameId);
        if (it != s_shownLabels.end() && *it == hdr->frameId)
            s_shownLabels.erase(it);
        break;
    }
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1))
            LabelTimer(hdr, t->code);
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            LabelLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned GmLabelCreate(unsigned parentId, unsigned childId, const GmLabelParams* params) {
    if (!params || !params->text) {
        LogMsg(LOG_SEVERITY_WARNING, "GmLabelCreate: no text for the label");
        return 0;
    }
    GmLabelCreateRecord record = {};
    record.text = params->text;
    record.upperText = params->upperText;
    record.upperStyle = params->upperText && params->upperText[0] && params->useUpperStyle ? LABEL_UPPER_OWN_STYLE
                                                                                          : LABEL_UPPER_STYLE;
    record.color = params->color;
    record.delaySeconds = 0.0f;
    record.showSeconds = params->showSeconds > 0.0f ? params->showSeconds : LABEL_DEFAULT_SHOW;
    record.fadeSeconds = LABEL_FADE;
    return LabelMake(parentId, childId, record);
}

void GmLabelShowMissionState(unsigned frame) {
    const unsigned missionId = MissionCliGetMissionId();
    if (missionId >= MISSIONS || missionId == GM_LABEL_MISSION_NEVER)
        return;
    const ConstMission* mission = ConstMissionGet(missionId);
    const unsigned state = GmMissionGetDisplayState(missionId);
    if (state != 2 && state != 14 && state != 18 && MissionCliGetMap() != 0)
        return;
    GmLabelCreateRecord record = {};
    record.text = TextEncodeId(mission->nameTextId);
    record.upperStyle = LABEL_UPPER_STYLE;
    if (state == 4) {
        // A guild hall: the name and tag of the guild the server flagged.
        // The flag comes from the server: a hall without one, or with an
        // unknown guild, shows no upper text.
        const unsigned guildId = GuildCliGetFlaggedGuildIndex();
        const wchar_t* name = guildId ? GuildCliGetGuildName(guildId) : nullptr;
        const wchar_t* tag = guildId ? GuildCliGetTag(guildId) : nullptr;
        if (name && tag) {
            record.upperText = TextEncodeIdArgs(LABEL_TEXT_GUILD, TEXT_PARAM_STR1, name, TEXT_PARAM_STR1 + 1, tag, 0);
            record.upperStyle = LABEL_UPPER_OWN_STYLE;
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "GmLabel: mission %u is a guild hall without a known guild (%u)", missionId,
                   guildId);
        }
    } else if (const unsigned upper = GmLabelStateText(state)) {
        record.upperText = TextEncodeId(upper);
    }
    // A map a guild holds: the holder's name and tag after the state text.
    if (mission->data10[0])
        if (const GuildLocationRecord* holder = GuildCliFindLocation(missionId)) {
            // A state without a text of its own shows the holder alone.
            const wchar_t* held =
                record.upperText ? TextEncodeIdArgs(LABEL_TEXT_HELD, TEXT_PARAM_CODED1, record.upperText, 0) : nullptr;
            record.upperText =
                held ? TextAppendIdArgs(held, LABEL_TEXT_GUILD, TEXT_PARAM_STR1, holder->guildName,
                                        TEXT_PARAM_STR1 + 1, holder->guildTag, 0)
                     : TextEncodeIdArgs(LABEL_TEXT_GUILD, TEXT_PARAM_STR1, holder->guildName, TEXT_PARAM_STR1 + 1,
                                        holder->guildTag, 0);
            record.upperStyle = LABEL_UPPER_OWN_STYLE;
        }
    record.color = 0;
    record.delaySeconds = LABEL_MAP_DELAY;
    record.showSeconds = LABEL_MAP_SHOW;
    record.fadeSeconds = LABEL_FADE;
    LabelMake(frame, 0, record);
}

void GmLabelClearAll() {
    for (const unsigned label : s_shownLabels) {
        for (unsigned timer : {(unsigned)GM_LABEL_TIMER_MAIN, (unsigned)GM_LABEL_TIMER_UPPER,
                               (unsigned)GM_LABEL_TIMER_OUT})
            FrameKillTimer(label, timer);
        // Cleared labels go once faded; a label left faded would flash back
        // at the next clearing, which starts its fade from full opacity.
        FrameFadeOpacity(label, 1.0f, 0.0f, LABEL_CLEAR_FADE, LABEL_FADE_IMMEDIATE | FRAME_FADE_DESTROY);
    }
    s_shownLabels.clear();
}

unsigned GmLabelShownCount() {
    return (unsigned)s_shownLabels.size();
}
