// The tournament detail: the generated name, the count, the tickets, the
// title, the type's numbers and the period's times of one tournament.  A
// type or period the client does not know shows neutral text (logged by
// AtnTypeText and AtnPeriodText).
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constobserve.h"
#include "qv/const/consttime.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/ui/game/autotourn/atnmain.h"

namespace {

enum : unsigned {
    DETAIL_TEXT_STYLE = 0x300,
    DETAIL_TEXT_COUNT = 63452,
    DETAIL_TEXT_TICKETS = 69946,
    DETAIL_TEXT_PERIOD = 62465,
    DETAIL_INSET = 2,
};

const wchar_t* TdShortDate(uint64_t seconds, bool flag) {
    return ConstTimeFormatDateShort(TimeSecondsToFileTime((unsigned)seconds), flag);
}

const wchar_t* TdClockTime(uint64_t seconds) {
    return ConstTimeFormatClockTime(TimeSecondsToFileTime((unsigned)seconds), CONST_TIME_AMPM);
}

// Serves the markup children; the title is a plain text control and is set on its own in
// TdDetailRedraw. Showing the frame undoes the hiding done at creation or by an earlier redraw.
void TdSetMarkup(unsigned id, unsigned child, const wchar_t* coded) {
    if (unsigned frame = FrameGetChild(id, child)) {
        CtlTextMlSetCodedText(frame, coded);
        FrameShow(frame, 1);
    }
}

void TdDetailCreate(unsigned id) {
    // The child codes must run from 0 to ATN_DETAIL_CHILDREN - 1 without gaps, since the counter
    // is used as the code.
    for (unsigned child = 0; child < ATN_DETAIL_CHILDREN; ++child) {
        const unsigned frame = child == ATN_DETAIL_CHILD_TITLE
                                   ? FrameCreate(id, DETAIL_TEXT_STYLE, child, CtlTextProc, nullptr, L"Title")
                                   : FrameCreate(id, 0, child, CtlTextMlProc, nullptr, L"Text");
        if (frame && child == ATN_DETAIL_CHILD_TITLE)
            FrameSetTextStyle(frame, 8);
        // Nothing shows until a redraw has a tournament to describe.
        if (frame)
            FrameShow(frame, 0);
    }
}

// The period's line: text 62465 with the period's own text.
std::wstring TdPeriodLine(const MsnTournament* t) {
    const uint32_t period = MissionCliTournGetPeriod(t);
    const unsigned text = AtnPeriodText(period);
    // Only periods 2 to 4 use this record; it carries the type and its two numbers to the type
    // text lookup.
    const ConstTournamentRecord typeRecord = {MissionCliTournGetType(t),
                                              {MissionCliTournGetNumber(t, 0), MissionCliTournGetNumber(t, 1)}};
    // Each case fills this with the period's own text, and the last line wraps it in the common
    // one. The parts are held in strings so that they are all still intact when the encode call
    // reads them.
    std::wstring inner;
    switch (period) {
    case 0: {
        // The start time is used twice, as clock time and as date, while the second time adds only
        // its clock time.
        const std::wstring clock = TdClockTime(t->startTime);
        const std::wstring date = TdShortDate(t->startTime, true);
        const std::wstring second = TdClockTime(MissionCliTournGetSecondTime(t));
        inner = TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_CODED1, clock.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                 date.c_str(), (unsigned)TEXT_PARAM_CODED1 + 2, second.c_str(), 0u);
        break;
    }
    case 1: {
        // This period takes both its clock time and its date from the third time; the start time
        // does not appear.
        const std::wstring clock = TdClockTime(MissionCliTournGetThirdTime(t));
        const std::wstring date = TdShortDate(MissionCliTournGetThirdTime(t), true);
        inner = TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_CODED1, clock.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                 date.c_str(), 0u);
        break;
    }
    case 2:
    case 3:
    case 4: {
        const wchar_t* typeText = ConstTournamentGetTypeText(&typeRecord);
        // The lookup may return null, and a string must not be built from a null pointer.
        const std::wstring type = typeText ? typeText : L"";
        inner = TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_CODED1, type.c_str(), 0u);
        break;
    }
    default:
        // A period outside 0 to 4 has no arguments to fill in, so its text is taken as it is.
        inner = TextEncodeId(text);
        break;
    }
    return TextEncodeIdArgs(DETAIL_TEXT_PERIOD, (unsigned)TEXT_PARAM_CODED1, inner.c_str(), 0u);
}

void TdDetailRedraw(unsigned id, uint32_t tournId) {
    // With no tournament set, or one that has gone, the texts of the last redraw stay as they are.
    if (!tournId)
        return;
    const MsnTournament* t = static_cast<const MsnTournament*>(MissionCliGetTourn(tournId));
    if (!t)
        return;
    // A count of 0 hides the line instead of showing a zero. The frame may be visible from an
    // earlier tournament, so it has to be hidden explicitly.
    const uint32_t count = MissionCliTournGetCount(t);
    if (count)
        TdSetMarkup(id, ATN_DETAIL_CHILD_COUNT,
                    TextEncodeIdArgs(DETAIL_TEXT_COUNT, (unsigned)TEXT_PARAM_NUM1, count, 0u));
    else
        FrameShow(FrameGetChild(id, ATN_DETAIL_CHILD_COUNT), 0);
    // The ticket name is a coded text of its own and becomes an argument of the line below, next
    // to the number of tickets.
    const std::wstring ticket = TextEncodeId(ConstTournamentGetTicketName(MissionCliTournGetTicketType(t)));
    TdSetMarkup(id, ATN_DETAIL_CHILD_TICKETS,
              TextEncodeIdArgs(DETAIL_TEXT_TICKETS, (unsigned)TEXT_PARAM_NUM1, MissionCliTournGetTicketCount(t),
                               (unsigned)TEXT_PARAM_CODED1, ticket.c_str(), 0u));
    // An empty generated name hides its line, and TdDetailLayout then closes the gap if the hidden
    // frame measures 0.
    const std::wstring name = AtnGeneratedName(t);
    if (!name.empty())
        TdSetMarkup(id, ATN_DETAIL_CHILD_NAME, name.c_str());
    else
        FrameShow(FrameGetChild(id, ATN_DETAIL_CHILD_NAME), 0);
    if (unsigned title = FrameGetChild(id, ATN_DETAIL_CHILD_TITLE)) {
        CtlTextSetCodedText(title, AtnTournTitle(t));
        FrameShow(title, 1);
    }
    // Both numbers are passed for each type; the type decides only which text receives them.
    TdSetMarkup(id, ATN_DETAIL_CHILD_TYPE,
              TextEncodeIdArgs(AtnTypeText(MissionCliTournGetType(t)), (unsigned)TEXT_PARAM_NUM1,
                               MissionCliTournGetNumber(t, 0), (unsigned)TEXT_PARAM_NUM1 + 1,
                               MissionCliTournGetNumber(t, 1), 0u));
    TdSetMarkup(id, ATN_DETAIL_CHILD_PERIOD, TdPeriodLine(t).c_str());
}

// From the top: title, generated name, type, period, count, tickets.
const unsigned s_detailOrder[ATN_DETAIL_CHILDREN] = {ATN_DETAIL_CHILD_TITLE, ATN_DETAIL_CHILD_NAME,
                                                     ATN_DETAIL_CHILD_TYPE,  ATN_DETAIL_CHILD_PERIOD,
                                                     ATN_DETAIL_CHILD_COUNT, ATN_DETAIL_CHILD_TICKETS};

void TdDetailLayout(unsigned id, float width, float height) {
    // y starts at the top edge and falls with each child. At height 200 a first child of 20 moves
    // y to 176 and is placed at 178 to 198; a second of 16 moves it to 156 and is placed at 158 to
    // 174.
    float y = height;
    for (unsigned child : s_detailOrder) {
        const float h = AtnHeightOf(id, child, width);
        // A child without height takes no room, not even the inset above and below it.
        if (!h)
            continue;
        y -= h + 2 * DETAIL_INSET;
        AtnPlace(id, child, 0, y + DETAIL_INSET, width, h);
    }
}

}  // namespace

int AtnTournDetailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        TdDetailCreate(id);
        break;
    case ATN_DETAIL_MSG_SET:
        // The tournament id is the only state and lives in the frame's user data. Setting it
        // changes nothing on screen; the sender follows up with ATN_DETAIL_MSG_REDRAW.
        FrameSetUserData(id, (unsigned)param1);
        return 1;
    case ATN_DETAIL_MSG_REDRAW:
        TdDetailRedraw(id, FrameGetUserData(id));
        // New texts can change the heights of the children or hide some, so their places are
        // worked out again.
        FrameRelayout(id);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            TdDetailLayout(id, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
