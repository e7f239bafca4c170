// The match display.
//
// GmMatchCreate collects the game map's party ids and, with more than one,
// creates the display over its parent.  The display sorts the parties by
// their number (0 counts as the largest) and makes one card per party, in
// that order, on a circle around its centre: the first straight above it,
// the others clockwise.  Each card reads everything it shows from the
// mission client while it is created (name, territory, rating, emblem and
// team colour), stays transparent for its start delay, fades in over 1 s,
// stays 10 s and fades out over 0.5 s, destroying itself; the display
// fades out with its last card.  The emblem doll follows the card's
// opacity on every tick.
//
// The team colour comes from the server: colour id 0 has no colour in the
// colour table (whose lookup asserts on it), so such a card keeps a white
// emblem background.
#include "qv/ui/game/gmmatch.h"

#include <math.h>

#include <algorithm>
#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constcolor.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uigame.h"

namespace {

// MATCH_TEXT_X is the doll's size plus the gap, 96 + 4, and has to change with them. The part mask
// -129 is 0xFFFFFF7F as unsigned: every bit except 0x80.
enum : unsigned {
    MATCH_STYLE = 0xA0,
    MATCH_CARD_STYLE = 0x100,
    MATCH_NAME_STYLE = 0x100,
    MATCH_TERRITORY_STYLE = 0x80100,
    MATCH_RATING_STYLE = 0x100,
    MATCH_DOLL_STYLE = 0xF100,
    MATCH_DOLL_SIZE = 96,
    MATCH_TEXT_X = 100,
    MATCH_GAP = 4,
    MATCH_TIMER_SHOW = 0,
    MATCH_TIMER_HIDE = 1,
    MATCH_TEXT_RATING = 531,
    MATCH_TEXT_RATING_KIND_16 = 61746,
    MATCH_TEXT_NUMBER = 4,
    MATCH_TEXT_NO_NUMBER = 537,
    MATCH_NO_SECOND = 1000,
    MATCH_KIND_SPECIAL = 16,
    MATCH_DOLL_PART_MASK = (unsigned)-129,
};

const float MATCH_FADE_IN = 1.0f;
const float MATCH_SHOWN = 10.0f;
const float MATCH_FADE_OUT = 0.5f;
const float MATCH_PI = 3.14159265358979f;

// Create parameter of a card. It lives on the stack of MatchCreate's loop, so CardCreate has to
// take what it needs during the creation and must not keep the pointer.
struct MatchCardParam {
    uint32_t partyId;
    float delay;
};

// Fixed when the display is created: step and radius come from the number of parties at that time
// and are not recomputed as cards disappear.
struct Match {
    unsigned frameId;
    float step;         // 2 pi / team count
    float radius;
};

struct MatchCard {
    unsigned frameId;
    float delay;
};

// Returns null before creation has stored a state and after destruction has cleared the slot;
// callers check for that where they use the state.
template <class T>
T* MatchStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// Party numbers ascending, 0 last.
bool MatchBefore(uint32_t a, uint32_t b) {
    // The value GetGamePartyInfo returns is used as the party's number. The keys are 64 bits wide
    // so that 0 can become 0x100000000, above every 32-bit number: 3, 0, 7 sorts as 3, 7, 0.
    const uint32_t na = MissionCliGetGamePartyInfo(a), nb = MissionCliGetGamePartyInfo(b);
    const uint64_t ka = na ? na : 0x100000000ull, kb = nb ? nb : 0x100000000ull;
    return ka < kb;
}

// Map kinds that get a match display; GmMatchCreate refuses all others. Kind 16 also has its own
// rating text in CardCreate.
bool MatchKindShown(uint32_t kind) {
    return kind == 3 || kind == 12 || kind == 16;
}

// ---- the display ----

void MatchCreate(const FrameMsgHdr* hdr, const TArray<uint32_t>* ids) {
    if (!ids) {
        AssertFail("data.createParam", __FILE__, __LINE__);
        return;
    }
    const unsigned count = ids->Count();
    // Checked before the division by count below.
    if (!count) {
        AssertFail("teamCount", __FILE__, __LINE__);
        return;
    }
    Match* m = new (std::nothrow) Match{hdr->frameId, 2 * MATCH_PI / count, GmMatchRadius(count)};
    if (!m)
        return;
    *hdr->param = m;
    FrameSetMouseFlags(hdr->frameId, 0, ~0u);     // the world under it keeps the mouse
    std::vector<uint32_t> sorted(ids->begin(), ids->end());
    // The stable sort keeps parties with equal numbers, including several with 0, in the order the
    // party table gave them.
    std::stable_sort(sorted.begin(), sorted.end(), MatchBefore);
    for (unsigned i = 0; i < count; ++i) {
        // The sorted place sets the start delay here and, through the order of creation, the place
        // on the circle in MatchLayout. The party id doubles as the card's child id, so ids must
        // be unique within the display.
        MatchCardParam card = {sorted[i], GmMatchStartDelay(i, count)};
        FrameCreate(hdr->frameId, MATCH_CARD_STYLE, sorted[i], GmMatchTeamProc, &card, L"Team");
    }
}

void MatchLayout(Match* m, float width, float height) {
    const float cx = width / 2, cy = height / 2;
    unsigned i = 0;
    // Walks the children in list order and counts along, so the angle comes from a card's place
    // among its siblings, not from its party id.
    for (unsigned card = FrameGetRelation(m->frameId, FRAME_REL_CHILD_FIRST, 0); card;
         card = FrameGetRelation(m->frameId, FRAME_REL_CHILD_NEXT, card), ++i) {
        // Sine for x and cosine for y start the circle at the top, since y grows upwards. Four
        // parties with radius 200 land at offsets (0, 200), (200, 0), (0, -200) and (-200, 0) from
        // the centre.
        const float x = cx + sinf(i * m->step) * m->radius;
        const float y = cy + cosf(i * m->step) * m->radius;
        // Placement takes a corner, so half the card's size is subtracted to put its centre on the
        // circle.
        const FramePointF at = {x - GM_MATCH_CARD_WIDTH / 2.0f, y - GM_MATCH_CARD_HEIGHT / 2.0f};
        const FrameSizeF size = {GM_MATCH_CARD_WIDTH, GM_MATCH_CARD_HEIGHT};
        FrameSetPlacement(card, &at, &size);
    }
}

// ---- a card ----

void CardCreate(const FrameMsgHdr* hdr, const MatchCardParam* param) {
    if (!param) {
        AssertFail("data.createParam", __FILE__, __LINE__);
        return;
    }
    // Party id 0 stands for no party; GmMatchCreate already leaves it out of the list.
    if (!param->partyId) {
        AssertFail("partyId", __FILE__, __LINE__);
        return;
    }
    MatchCard* c = new (std::nothrow) MatchCard{hdr->frameId, param->delay};
    if (!c)
        return;
    *hdr->param = c;
    // From here on each child is optional: one that cannot be created is skipped, and CardLayout
    // counts it as having no height.
    const unsigned id = hdr->frameId;
    const uint32_t party = param->partyId;
    FrameSetMouseFlags(id, 0, ~0u);

    if (unsigned name = FrameCreate(id, MATCH_NAME_STYLE, GM_MATCH_CARD_NAME, CtlTextProc,
                                    const_cast<wchar_t*>(MissionCliGetGamePartyName(party)), L"Name"))
        FrameSetTextStyle(name, 8);
    // The party's flags select a text id, which is then encoded like any other text.
    const unsigned territory = UiGetConnectionKindText((int)MissionCliGetGamePartyFlags(party));
    if (unsigned text = FrameCreate(id, MATCH_TERRITORY_STYLE, GM_MATCH_CARD_TERRITORY, CtlTextProc,
                                    const_cast<wchar_t*>(TextEncodeId(territory)), L"Territory"))
        FrameSetTextStyle(text, 7);
    const uint32_t number = MissionCliGetGamePartyInfo(party);
    const uint32_t second = MissionCliGetGamePartyAccountGuild(party);
    // Holds the encoded party number while it is nested in the rating text, so it must stay alive
    // until TextEncodeIdArgs below has run.
    TextWordArray nested;
    const wchar_t* numberText =
        number ? TextEncodeIdArgsToBuffer(&nested, MATCH_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, number, 0u)
               : TextEncodeIdToBuffer(&nested, MATCH_TEXT_NO_NUMBER);
    // Both rating texts take the same two arguments, the nested number text and a plain number. A
    // party with number 12 and no second value shows 12 and 1000.
    const unsigned ratingText =
        MissionCliGetCurrentMapWord3() == MATCH_KIND_SPECIAL ? MATCH_TEXT_RATING_KIND_16 : MATCH_TEXT_RATING;
    const wchar_t* rating = TextEncodeIdArgs(ratingText, (unsigned)TEXT_PARAM_CODED1, numberText,
                                             (unsigned)TEXT_PARAM_NUM1, second ? second : (uint32_t)MATCH_NO_SECOND,
                                             0u);
    if (unsigned text = FrameCreate(id, MATCH_RATING_STYLE, GM_MATCH_CARD_RATING, CtlTextProc,
                                    const_cast<wchar_t*>(rating), L"Rating"))
        FrameSetTextStyle(text, 0);

    if (unsigned doll = FrameCreate(id, MATCH_DOLL_STYLE, GM_MATCH_CARD_DOLL, GmDollProc, nullptr, L"Emblem")) {
        FramePushClass(doll, UiCtlBorderProc, 1);
        FrameSetMouseFlags(doll, 0, ~0u);
        const FramePointF at = {0, 0};
        const FrameSizeF size = {MATCH_DOLL_SIZE, MATCH_DOLL_SIZE};
        FrameSetPlacement(doll, &at, &size);
        FrameSendMessage(doll, GM_DOLL_MSG_SET_PART_MASK, MATCH_DOLL_PART_MASK, 0);
        // The lookup is skipped for colour id 0, and argb keeps its opaque white. The id itself
        // still goes to the doll below, 0 included.
        const uint32_t colorId = MissionCliGetGamePartyColor(party);
        uint32_t argb = 0xFFFFFFFFu;
        if (colorId)
            ConstColorGetTeamArgb(&argb, colorId);
        else
            LogMsg(LOG_SEVERITY_WARNING, "GmMatch: party %u has no team colour", party);
        // Splits ARGB into the record's order of red, green, blue, alpha: 0xFF3366CC becomes 0x33,
        // 0x66, 0xCC, 0xFF.
        const GmDollColor color = {(uint8_t)(argb >> 16), (uint8_t)(argb >> 8), (uint8_t)argb, (uint8_t)(argb >> 24),
                                   1};
        // The colour is passed by the address of a local, so the doll has to use it before the
        // call returns.
        FrameSendMessage(doll, GM_DOLL_MSG_SET_BACKGROUND_COLOR, (uintptr_t)&color, 0);
        FrameSendMessage(doll, GM_DOLL_MSG_SET_EMBLEM, (uintptr_t)MissionCliGetGamePartyRecord(party), 0);
        FrameSendMessage(doll, GM_DOLL_MSG_SET_TEAM_COLOR, colorId, 0);
        FrameSendMessage(doll, GM_DOLL_MSG_SET_FOCUS, 1, 1);
        // The doll does not take on the card's opacity by itself. Without this it would stand
        // fully visible until the first tick copies the card's value to it.
        const float opacity = 0.0f;
        FrameSendMessage(doll, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
    }
    // The card is made transparent before its timer starts, so nothing shows during the start
    // delay.
    FrameSetOpacity(id, 0.0f);
    FrameRegisterMessage(id, FRAME_MSG_TICK);
    FrameSetTimer(id, MATCH_TIMER_SHOW, c->delay);
}

// Measures a text child at the given width; a missing child counts as 0 x 0, so the lines below it
// move up and only the gap remains.
FrameSizeF CardMeasure(unsigned id, unsigned child, float width) {
    const unsigned frame = FrameGetChild(id, child);
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits);
}

// Takes the upper edge of the line and subtracts the height, because y grows upwards and placement
// wants the lower corner.
void CardPlace(unsigned id, unsigned child, float x, float top, float w, float h) {
    if (unsigned frame = FrameGetChild(id, child)) {
        const FramePointF at = {x, top - h};
        const FrameSizeF size = {w, h};
        FrameSetPlacement(frame, &at, &size);
    }
}

void CardLayout(unsigned id, float width, float height) {
    const float w = width - MATCH_DOLL_SIZE - MATCH_GAP;
    FrameSizeF name = CardMeasure(id, GM_MATCH_CARD_NAME, w);
    // A name gets room for at least two lines, so the texts under it sit at the same height
    // whether the name takes one line or two. Style 8 must match the one CardCreate gives the
    // name.
    const float twoLines = 2 * FrameTextStyleGetHeight(8);
    if (name.h < twoLines)
        name.h = twoLines;
    const FrameSizeF territory = CardMeasure(id, GM_MATCH_CARD_TERRITORY, w);
    const FrameSizeF rating = CardMeasure(id, GM_MATCH_CARD_RATING, w);
    // Stacks the lines downwards from the card's upper edge. With height 100, a name of 40 and
    // other lines of 16, the name covers 60..100, the territory 40..56 and the rating 20..36.
    float top = height;
    CardPlace(id, GM_MATCH_CARD_NAME, MATCH_TEXT_X, top, w, name.h);
    top -= name.h + MATCH_GAP;
    CardPlace(id, GM_MATCH_CARD_TERRITORY, MATCH_TEXT_X, top, w, territory.h);
    top -= territory.h + MATCH_GAP;
    CardPlace(id, GM_MATCH_CARD_RATING, MATCH_TEXT_X, top, w, rating.h);
}

}  // namespace

float GmMatchRadius(unsigned teams) {
    return teams <= 2 ? 100.0f : teams <= 4 ? 200.0f : 240.0f;
}

// Two parties appear together after 2 s; with more, each card follows 0.2 s after the one before,
// so the fourth of four starts at 2.6 s.
float GmMatchStartDelay(unsigned index, unsigned teams) {
    return 2.0f + (float)index * (teams > 2 ? 0.2f : 0.0f);
}

bool GmMatchCreate(unsigned parent) {
    if (MissionCliGetMap() != MISSION_MAP_GAME || !MatchKindShown(MissionCliGetCurrentMapWord3()))
        return false;
    const MsnTeamTable* table = MissionCliGetGamePartyTable();
    if (!table)
        return false;
    TArray<uint32_t> ids;
    // The table is indexed by party id and can have gaps, so null entries and entries without an
    // id are passed over.
    for (unsigned i = 0; i < table->m_tableByPartyId.Count(); ++i)
        if (const MsnTeamParty* party = table->m_tableByPartyId[i])
            if (party->partyId)
                ids.Add(party->partyId);
    // A match needs an opponent; with one party or none, no frame is created and the caller gets
    // false.
    if (ids.Count() <= 1)
        return false;
    // ids is a local handed over by address, which works because MatchCreate copies it into its
    // own sorted vector while the frame is being created.
    return FrameCreate(parent, MATCH_STYLE, GM_MATCH_CHILD, GmMatchProc, &ids, L"Match") != 0;
}

int GmMatchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    Match* m = MatchStateOf<Match>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // At creation param1 points to the create parameter's pointer, hence the extra
        // dereference; a null param1 is passed on as null and asserted on in MatchCreate.
        MatchCreate(hdr, param1 ? *reinterpret_cast<const TArray<uint32_t>* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete m;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (m)
                MatchLayout(m, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // First and last child are the same only when the list holds one card or none. The fade
        // takes 0 s and serves just to destroy the display, which has nothing left to show.
        if (n && n->notifyId == FRAME_NOTIFY_DESTROYED &&
            FrameGetRelation(hdr->frameId, FRAME_REL_CHILD_FIRST, 0) ==
                FrameGetRelation(hdr->frameId, FRAME_REL_CHILD_LAST, 0))
            FrameFadeOpacity(hdr->frameId, 0.0f, 0.0f, 0.0f, FRAME_FADE_DESTROY);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmMatchTeamProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the check for a frame and slot below, so the query gets the tip control as
    // base class even if it comes without them.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    MatchCard* c = MatchStateOf<MatchCard>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        CardCreate(hdr, param1 ? *reinterpret_cast<const MatchCardParam* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete c;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_TICK:
        if (unsigned doll = FrameGetChild(hdr->frameId, GM_MATCH_CARD_DOLL)) {
            // Runs on every tick because the card's opacity changes gradually during a fade, and
            // the doll has to be told each new value.
            const float opacity = FrameGetOpacity(hdr->frameId);
            FrameSendMessage(doll, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            CardLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        q->result->w = GM_MATCH_CARD_WIDTH;
        q->result->h = GM_MATCH_CARD_HEIGHT;
        return 1;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (!t)
            break;
        // Each timer is killed as it fires, so every step runs once. The hide timer starts
        // together with the fade-in, so the 10 s include it: a card with a delay of 2 s is opaque
        // at 3 s, begins to fade at 12 s and is gone at 12.5 s.
        if (t->code == MATCH_TIMER_SHOW) {
            FrameKillTimer(hdr->frameId, MATCH_TIMER_SHOW);
            FrameFadeOpacity(hdr->frameId, 0.0f, 1.0f, MATCH_FADE_IN, 0);
            FrameSetTimer(hdr->frameId, MATCH_TIMER_HIDE, MATCH_SHOWN);
        } else if (t->code == MATCH_TIMER_HIDE) {
            FrameKillTimer(hdr->frameId, MATCH_TIMER_HIDE);
            // The destroy flag removes the card when the fade ends; GmMatchProc hears of it as a
            // child's destroyed notification and closes the display after the last one.
            FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, MATCH_FADE_OUT, FRAME_FADE_DESTROY);
        }
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
