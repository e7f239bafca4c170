// The game card of the observer game list: the two sides in the light
// colours of their teams with their tabards, the mission's name and
// picture and the running time.  The time moves on in whole minutes: a
// 30-second timer adds the whole minutes passed since the time base and
// restarts the base (the rest of the minute is dropped, so a card shown
// for 90 seconds has gained exactly one minute).
#include "qv/ui/game/observe/obgamelist.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constcolor.h"
#include "qv/const/constmission.h"
#include "qv/const/consttime.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/ui/uimissionimage.h"
#include "qv/ui/uitabard.h"

namespace {

enum : unsigned {
    CARD_TEXT_STYLES = 0xA0000,
    CARD_VERSUS_STYLES = 0xA4000,
    CARD_TEXT_VERSUS = 833,
    CARD_TEXT_TIME = 829,
    CARD_TEXT_ONE_TEAM = 834,
    CARD_COLOR_PLAIN = 0xFFF0F0F0,
    CARD_TEAM_TEXT_STYLE = 8,
    CARD_MISSION_TEXT_STYLE = 7,
    CARD_NO_TEAM_COLOR = 7,
    CARD_MS_PER_MINUTE = 60000,
};
const float CARD_TIMER = 30.0f;

// The frame's class data slot owns this object: CardCreate allocates it and the destroy message
// deletes it. The minutes field is the running time as it stood at timeBase, so the two are set
// together.
struct Card {
    unsigned frameId;
    uint32_t minutes;
    // TimeGetMs value in milliseconds.
    unsigned timeBase;
};

// The count is kept in minutes but the formatter takes seconds, so 5 minutes go in as 300. A null
// result is shown as an empty string.
void CardShowTime(const Card* c) {
    const wchar_t* elapsed = ConstTimeFormatElapsedSecs(c->minutes * 60);
    CtlTextSetCodedText(FrameGetChild(c->frameId, OB_CARD_CHILD_TIME),
                        TextEncodeIdArgs(CARD_TEXT_TIME, (unsigned)TEXT_PARAM_CODED1, elapsed ? elapsed : L"", 0u));
}

// The message carries the address of a local, so the pointer is good only until this function
// returns. A null design asks for a tabard in the plain colour.
void CardTabard(unsigned tabard, uint32_t color, const GuildTabard* design) {
    const UiTabardShow show = {color, design};
    FrameSendMessage(tabard, UI_TABARD_MSG_SHOW, (uintptr_t)&show, 0);
}

// Fills one side of the card. A secondByte of 0 means no team colour, and the name then keeps the
// plain text colour.
void CardTeam(unsigned card, unsigned textChild, unsigned tabardChild, const MsnObserveParticipant& team) {
    const unsigned text = FrameGetChild(card, textChild);
    CtlTextSetCodedText(text, TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, team.name ? team.name : L"", 0u));
    uint32_t argb = CARD_COLOR_PLAIN;
    if (team.secondByte)
        ConstColorGetTeamArgbLight(&argb, team.secondByte);
    CtlTextSetColor(text, argb);
    // The design is filled in every case but handed on only when bit1 is set. With secondByte 3
    // and bit1 clear the tabard gets colour 3 and no design; with both clear it gets colour 7;
    // with secondByte 0 and bit1 set it gets colour 0 and the design.
    GuildTabard design = {};
    for (unsigned i = 0; i < 5; ++i)
        design.words[i] = team.bytes[i];
    design.words[5] = team.value16;
    design.words[6] = team.lastByte;
    // A team the server gave neither a colour nor a design shows the tabard
    // of no team.
    const uint32_t colour = team.secondByte || team.bit1 ? team.secondByte : (uint32_t)CARD_NO_TEAM_COLOR;
    CardTabard(FrameGetChild(card, tabardChild), colour, team.bit1 ? &design : nullptr);
}

// Key 0 empties the card: the children are hidden and the timer stops, while the minutes keep
// their last value.
void CardShow(Card* c, uint32_t key) {
    const unsigned id = c->frameId;
    // Shows or hides by id range, so a new child of the card must have an id between these two to
    // follow along.
    for (unsigned child = OB_CARD_CHILD_TEAM1; child <= OB_CARD_CHILD_IMAGE; ++child)
        FrameShow(FrameGetChild(id, child), key != 0);
    if (!key) {
        FrameKillTimer(id, 0);
        return;
    }
    const MsnObservedGame* game = MissionCliFindObservedGame(key);
    if (!game) {
        AssertFail("game", __FILE__, __LINE__);
        return;
    }
    // The time base is taken right after the minutes, because the timer adds only what has passed
    // since then.
    c->minutes = ObGameMinutes(game);
    c->timeBase = TimeGetMs();
    CardShowTime(c);
    FrameSetTimer(id, 0, CARD_TIMER);
    CardTeam(id, OB_CARD_CHILD_TEAM1, OB_CARD_CHILD_TABARD1, game->participants[0]);
    // With a single participant the second side shows a fixed text in the plain colour and the
    // tabard of no team, which also replaces what an earlier game left there.
    if (game->participantCount >= 2) {
        CardTeam(id, OB_CARD_CHILD_TEAM2, OB_CARD_CHILD_TABARD2, game->participants[1]);
    } else {
        const unsigned text = FrameGetChild(id, OB_CARD_CHILD_TEAM2);
        CtlTextSetCodedText(text, TextEncodeId(CARD_TEXT_ONE_TEAM));
        CtlTextSetColor(text, CARD_COLOR_PLAIN);
        CardTabard(FrameGetChild(id, OB_CARD_CHILD_TABARD2), CARD_NO_TEAM_COLOR, nullptr);
    }
    const uint32_t mission = ObGameMission(game);
    if (const ConstMission* m = mission < MISSIONS ? ConstMissionGet(mission) : nullptr)
        CtlTextSetCodedText(FrameGetChild(id, OB_CARD_CHILD_MISSION), TextEncodeId(m->nameTextId));
    // An id outside the mission table is sent as MISSIONS, the same value the picture is created
    // with.
    FrameSendMessage(FrameGetChild(id, OB_CARD_CHILD_IMAGE), UI_MISSION_IMAGE_MSG_SET,
                     mission < MISSIONS ? mission : (uint32_t)MISSIONS, 0);
}

void CardCreate(const FrameMsgHdr* hdr) {
    const unsigned id = hdr->frameId;
    *hdr->param = new Card{id, 0, 0};
    // A negative textStyle leaves the new text frame's style untouched.
    auto text = [id](unsigned styles, unsigned child, const wchar_t* name, int textStyle) {
        const unsigned t = FrameCreate(id, styles, child, CtlTextProc, nullptr, name);
        if (t && textStyle >= 0)
            FrameSetTextStyle(t, textStyle);
        return t;
    };
    text(CARD_TEXT_STYLES, OB_CARD_CHILD_TEAM1, L"TxtTeam1", CARD_TEAM_TEXT_STYLE);
    text(CARD_TEXT_STYLES, OB_CARD_CHILD_TEAM2, L"TxtTeam2", CARD_TEAM_TEXT_STYLE);
    if (const unsigned v = text(CARD_VERSUS_STYLES, OB_CARD_CHILD_VERSUS, L"TxtVersus", -1)) {
        CtlTextSetCodedText(v, TextEncodeId(CARD_TEXT_VERSUS));
        FrameSendMessage(v, CTLTEXT_MSG_SET_STYLE, 64, 0);
    }
    if (const unsigned t = FrameCreate(id, 0, OB_CARD_CHILD_TABARD1, UiTabardProc, nullptr, L"TabardTeam1"))
        FrameSetLayer(t, -2);
    if (const unsigned t = FrameCreate(id, 0, OB_CARD_CHILD_TABARD2, UiTabardProc, nullptr, L"TabardTeam2"))
        FrameSetLayer(t, -1);
    text(CARD_TEXT_STYLES, OB_CARD_CHILD_MISSION, L"TxtMission", CARD_MISSION_TEXT_STYLE);
    text(CARD_TEXT_STYLES, OB_CARD_CHILD_TIME, L"TxtTime", -1);
    uintptr_t none = MISSIONS;
    FrameCreate(id, 0, OB_CARD_CHILD_IMAGE, UiMissionImageProc, reinterpret_cast<void*>(none), L"ImgMission");
    // The card starts hidden and stays so until OB_CARD_MSG_SHOW brings a non-zero key.
    for (unsigned child = OB_CARD_CHILD_TEAM1; child <= OB_CARD_CHILD_IMAGE; ++child)
        FrameShow(FrameGetChild(id, child), 0);
    FrameApplyForm(id, L"ObGameCard");
}

}  // namespace

// The card's own two messages are answered here with 0; create, destroy and timer go on to the
// default procedure after their own work.
int ObGameCardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    Card* c = static_cast<Card*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (c) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        CardCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        FrameKillTimer(hdr->frameId, 0);
        delete c;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_TIMER:
        if (c) {
            const unsigned now = TimeGetMs();
            // The unsigned difference stays right when the millisecond clock wraps: base
            // 0xFFFFF000 and now 0x0000EA60 give 64096, one minute. Below a minute the base is
            // left alone, so that successive 30-second ticks add up.
            if (now - c->timeBase >= CARD_MS_PER_MINUTE) {
                c->minutes += (now - c->timeBase) / CARD_MS_PER_MINUTE;
                c->timeBase = now;
                CardShowTime(c);
            }
            // Armed again on every tick, whether or not a minute was added.
            FrameSetTimer(hdr->frameId, 0, CARD_TIMER);
        }
        break;
    case OB_CARD_MSG_SHOW:
        if (c)
            CardShow(c, (uint32_t)param1);
        return 0;
    case OB_CARD_MSG_MINUTES:
        // The caller passes the address for the result in param2; null is accepted and ignored,
        // and a frame without a card object reports 0.
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = c ? c->minutes : 0;
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
