// The automated tournament window's rules.
//
// The tournament records come from the server: a type or a period outside
// the known ones shows neutral text (logged) rather than reaching an
// assertion.
#include "qv/ui/game/autotourn/atnmain.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/agent/agent.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/autotourn/atncontext.h"
#include "qv/ui/game/autotourn/atnviewparties.h"

namespace {

// Runs the tournament window as a small state machine: GmAutoTournProc receives frame messages,
// and the mode decides whether the list or the party view is shown, refreshed and polled. Picking
// a tournament goes through WinShowTournament, which settles the instance, remembers it in the
// shared context, requests it and redraws. Sending to a child can end with the window closed, so
// code that goes on afterwards checks the frame id against s_atnWindows first. The remaining
// functions turn raw record values into states, text ids and names.
enum : unsigned {
    ATN_TEXT_Q_TYPE_1 = 88057,
    ATN_TEXT_A_TYPE_0 = 76871,
    ATN_TEXT_Q_TYPE_0 = 76873,
    ATN_TEXT_P_TYPE_0 = 76875,
    ATN_MONTH_OTHER = 10666,
};

// P, R, S, A, C by month 1-12.
const unsigned s_atnMonthNames[12][5] = {
    {10666, 10690, 10696, 41160, 39732}, {10696, 22078, 22072, 39738, 22084}, {10690, 39732, 41564, 10660, 10666},
    {39738, 22084, 22078, 10702, 41564}, {10666, 10690, 22072, 39738, 22078}, {39732, 22078, 10690, 22066, 22084},
    {39738, 41564, 39732, 10660, 22078}, {41160, 10666, 22072, 10702, 10690}, {39732, 22066, 41160, 41564, 10696},
    {41564, 10702, 22084, 22072, 39732}, {22084, 22072, 10678, 41160, 22078}, {39732, 10666, 10690, 10660, 10696},
};

// Indexed directly by period, so the array and the range check in AtnPeriodText share ATN_PERIODS.
// Periods 2 and 3 have the same text.
const unsigned s_atnPeriodTexts[ATN_PERIODS] = {59861, 59862, 73510, 73510, 73511, 59879};

}  // namespace

unsigned AtnTournamentState(uint32_t period, uint32_t limit, uint32_t progress) {
    // The period is tested first, so period 1 gives 0 whatever the progress. Otherwise, with limit
    // 5, progress 0, 4 and 5 give 1, 2 and 3. Limit 0 with progress 0 still gives 1, because zero
    // progress is tested before the limit.
    if (period == 1)
        return 0;
    if (progress == 0)
        return 1;
    return progress < limit ? 2 : 3;
}

bool AtnGeneratedNameParts(uint32_t type, unsigned month, AtnNameParts* out) {
    if (type == 0) {
        *out = {ATN_TEXT_A_TYPE_0, ATN_TEXT_Q_TYPE_0, {0, 0, 0}, ATN_TEXT_P_TYPE_0};
        return true;
    }
    // On this path *out is left unwritten, so a caller must not read the parts after false.
    if (type != 1) {
        LogMsg(LOG_SEVERITY_WARNING, "AutoTourn: tournament type %u is not known; no generated name", type);
        return false;
    }
    unsigned p = ATN_MONTH_OTHER, r = ATN_MONTH_OTHER, s = ATN_MONTH_OTHER, a = ATN_MONTH_OTHER,
             c = ATN_MONTH_OTHER;
    // Month 3 takes row 2, giving a 10660, p 10690 and qArgs {10666, 41564, 39732}. Month 0, which
    // the caller passes when the date conversion fails, keeps the defaults. Those are nonzero, so
    // the name is still built with arguments for Q.
    if (month >= 1 && month <= 12) {
        const unsigned* row = s_atnMonthNames[month - 1];
        p = row[0];
        r = row[1];
        s = row[2];
        a = row[3];
        c = row[4];
    }
    *out = {a, ATN_TEXT_Q_TYPE_1, {c, s, r}, p};
    return true;
}

uint32_t AtnChooseInstance(uint32_t remembered, uint32_t instanceCount, uint32_t playerInstance) {
    // 0 means nothing is remembered. With 5 instances a remembered 3 is kept, but a remembered 5
    // is dropped for the player's own instance, or 1 if that is 0. The result is therefore never
    // 0, which WinRequest relies on.
    if (remembered && remembered < instanceCount)
        return remembered;
    return playerInstance ? playerInstance : 1;
}

void AtnSortList(std::vector<AtnListKey>* keys) {
    // std::sort does not keep the order of equal elements, so the id decides ties and the list
    // does not shuffle between rebuilds. Keys {id 9, start 100}, {4, 100}, {7, 50} come out as 7,
    // 4, 9.
    std::sort(keys->begin(), keys->end(), [](const AtnListKey& x, const AtnListKey& y) {
        return x.start != y.start ? x.start < y.start : x.id < y.id;
    });
}

unsigned AtnTypeText(uint32_t type) {
    if (type < ATN_TYPES)
        return type == 0 ? 59856u : 61748u;
    LogMsg(LOG_SEVERITY_WARNING, "AutoTourn: tournament type %u shown as none", type);
    return ATN_TEXT_NONE;
}

unsigned AtnPeriodText(uint32_t period) {
    if (period < ATN_PERIODS)
        return s_atnPeriodTexts[period];
    LogMsg(LOG_SEVERITY_WARNING, "AutoTourn: tournament period %u shown as none", period);
    return ATN_TEXT_NONE;
}

// ---- the window ----

namespace {

enum : unsigned {
    ATN_TEXT_NO_AGENT = 63120,
    ATN_PANEL_STYLE = 0,
    ATN_VIEW_STYLE = 0,
};

// One per window, allocated in WinCreate, reached through *hdr->param and deleted on
// FRAME_MSG_DESTROY. The two ids stay set when the window returns to the list, so they alone do
// not tell that a party view is shown; mode does.
struct AtnWindow {
    unsigned frameId;
    uint32_t tournId;
    uint32_t instanceId;
    unsigned mode;
};

AtnWindow* WinOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<AtnWindow*>(*hdr->param) : nullptr;
}

// The frames of the windows that exist (a window closed while it handled
// a message must not be touched after).
std::vector<unsigned> s_atnWindows;

// Takes an id rather than an AtnWindow because the struct may already be freed when this is asked.
// Callers copy the frame id before sending anything that could close the window.
bool WinOfFrame(unsigned id) {
    return std::find(s_atnWindows.begin(), s_atnWindows.end(), id) != s_atnWindows.end();
}

void WinChild(const AtnWindow* w, unsigned child, unsigned msg, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    if (unsigned frame = FrameGetChild(w->frameId, child))
        FrameSendMessage(frame, msg, p1, p2);
}

// Killing the timer first makes the full interval count from the latest request or redraw, so a
// fresh update pushes the next poll back.
void WinRestartTimer(const AtnWindow* w) {
    FrameKillTimer(w->frameId, ATN_TIMER);
    FrameSetTimer(w->frameId, ATN_TIMER, (float)ATN_REQUEST_SECONDS);
}

// Also the timer's handler. In list mode it requests nothing but still rearms the timer, and a
// zero id asserts without stopping the polling.
void WinRequest(const AtnWindow* w) {
    if (w->mode == ATN_MODE_PARTIES) {
        if (!w->tournId)
            AssertFail("m_tournId", __FILE__, __LINE__);
        else if (!w->instanceId)
            AssertFail("m_instanceId", __FILE__, __LINE__);
        else
            MissionCliSelectTournament(w->tournId, w->instanceId);
    }
    WinRestartTimer(w);
}

void WinRefresh(const AtnWindow* w) {
    if (w->mode == ATN_MODE_PARTIES) {
        WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_UPDATE);
    } else if (w->mode == ATN_MODE_LIST) {
        WinChild(w, ATN_CHILD_LIST_PANEL, ATN_PANEL_MSG_REBUILD);
        WinChild(w, ATN_CHILD_LIST_PANEL, ATN_PANEL_MSG_MARK);
    }
}

// The party view closes the window when its tournament has gone and it
// was opened directly: nothing of the window is touched after that.
void WinRedraw(const AtnWindow* w) {
    const unsigned id = w->frameId;
    WinRefresh(w);
    // w may be dangling here, so only the copied id is used until both tests pass. The same check
    // is repeated after the redraw message, before the timer is touched.
    if (!FrameIsValid(id) || !WinOfFrame(id))
        return;
    if (w->mode == ATN_MODE_PARTIES)
        WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_REDRAW);
    if (!FrameIsValid(id) || !WinOfFrame(id))
        return;
    WinRestartTimer(w);
}

void WinShowList(AtnWindow* w) {
    // Set before WinRefresh, which picks the child to update by mode.
    w->mode = ATN_MODE_LIST;
    FrameShow(FrameGetChild(w->frameId, ATN_CHILD_PARTIES), 0);
    FrameShow(FrameGetChild(w->frameId, ATN_CHILD_LIST_PANEL), 1);
    WinRefresh(w);
    WinRestartTimer(w);
}

void WinShowTournament(AtnWindow* w, uint32_t t, uint32_t instance) {
    w->tournId = t;
    WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_TOURNAMENT, t);
    // Zero means the tournament was picked without an instance, from the list or by
    // ATN_MSG_SHOW_TOURNAMENT. A nonzero value comes from the party view's own selection and is
    // used as it stands.
    if (!instance) {
        const MsnTournament* tourn = static_cast<const MsnTournament*>(MissionCliGetTourn(t));
        const uint32_t remembered = AtnContextExists() ? AtnContextGetInstance(t) : 0;
        instance = AtnChooseInstance(remembered, MissionCliTournGetInstanceCount(tourn), MissionCliGetTournInstance(t));
    }
    // A defaulted instance is stored too, so reopening the tournament gives the same one while it
    // stays below the instance count.
    if (AtnContextExists())
        AtnContextSetInstance(t, instance);
    w->instanceId = instance;
    WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_INSTANCE, instance);
    WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_ORDER, PrefGetValue(ATN_PREF_PARTY_SORT));
    // WinRequest and WinRedraw both test the mode, so it has to change before they run.
    w->mode = ATN_MODE_PARTIES;
    FrameShow(FrameGetChild(w->frameId, ATN_CHILD_PARTIES), 1);
    FrameShow(FrameGetChild(w->frameId, ATN_CHILD_LIST_PANEL), 0);
    WinRequest(w);
    // Last on purpose: the window may be gone when this returns, so nothing after it may use w.
    WinRedraw(w);
}

void WinCreate(const FrameMsgHdr* hdr, const uint32_t* agent) {
    // If allocation fails, the window's pointer stays null, and the message handlers skip their
    // work on finding no window.
    AtnWindow* w = new (std::nothrow) AtnWindow{hdr->frameId, 0, 0, ATN_MODE_NONE};
    if (!w)
        return;
    *hdr->param = w;
    const unsigned id = hdr->frameId;
    s_atnWindows.push_back(id);
    FrameCreate(id, ATN_PANEL_STYLE, ATN_CHILD_LIST_PANEL, AtnTournListPanelProc, nullptr, L"Tournaments");
    FrameCreate(id, ATN_VIEW_STYLE, ATN_CHILD_PARTIES, AtnViewPartiesProc, nullptr, L"Parties");
    // A missing pointer, a zero id, an inactive agent and an agent without a name all end in the
    // ATN_TEXT_NO_AGENT title.
    const wchar_t* name = agent && *agent && AgentIsActive(*agent) ? CharCliGetAgentName(*agent) : nullptr;
    FrameSetTitle(id, name ? name : TextEncodeId(ATN_TEXT_NO_AGENT));
    FrameRegisterMessage(id, MSN_TOURN_UI_ENTRIES);
    FrameRegisterMessage(id, MSN_TOURN_UI_TABLE);
    FrameRegisterMessage(id, MSN_TOURN_UI_ROUND);
    FrameRegisterMessage(id, ATN_MSG_SHOWN_QUERY);
    FrameBroadcastMessage(ATN_MSG_SHOWN, 1, 0);
    WinShowList(w);
}

void WinNotify(AtnWindow* w, const FrameNotifyRecord* n) {
    const unsigned id = w->frameId;
    if (n->childId == ATN_CHILD_PARTIES) {
        switch (n->notifyId) {
        case ATN_VIEW_NOTIFY_BACK:
            WinShowList(w);
            break;
        case ATN_VIEW_NOTIFY_CLOSE:
            FrameClose(w->frameId);
            break;
        case ATN_VIEW_NOTIFY_INSTANCE:
            // Zero is ignored because WinShowTournament would take it as a request to choose a
            // default instance.
            if (n->param1)
                WinShowTournament(w, w->tournId, (uint32_t)n->param1);
            break;
        // Changing the order redraws what is already there and makes no request to the mission
        // client.
        case ATN_VIEW_NOTIFY_ORDER:
            WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_ORDER, n->param1);
            if (w->mode == ATN_MODE_PARTIES)
                WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_REDRAW);
            if (FrameIsValid(id) && WinOfFrame(id))
                WinRestartTimer(w);
            break;
        default:
            break;
        }
    } else if (n->childId == ATN_CHILD_LIST_PANEL) {
        if (n->notifyId == ATN_PANEL_NOTIFY_VIEW && n->param1)
            WinShowTournament(w, (uint32_t)n->param1, 0);
        else if (n->notifyId == ATN_PANEL_NOTIFY_CLOSE)
            FrameClose(w->frameId);
    }
}

}  // namespace

void AtnPlace(unsigned parent, unsigned child, float x, float y, float w, float h) {
    if (unsigned frame = FrameGetChild(parent, child)) {
        const FramePointF at = {x, y};
        // Negative sizes become 0, so callers may subtract margins from a small area without
        // checking; a width of -8 is placed as 0.
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
}

float AtnHeightOf(unsigned parent, unsigned child, float width) {
    const unsigned frame = FrameGetChild(parent, child);
    // A missing or hidden child counts as no height, so it takes no room in a layout that adds
    // heights up.
    if (!frame || !FrameIsShown(frame))
        return 0;
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits).h;
}

unsigned AtnTournStateOf(const MsnTournament* tourn) {
    return AtnTournamentState(MissionCliTournGetPeriod(tourn), MissionCliTournGetLimit(tourn),
                              MissionCliTournGetProgress(tourn));
}

std::wstring AtnGeneratedName(const MsnTournament* tourn) {
    const uint32_t format = MissionCliTournGetNameFormat(tourn);
    if (!tourn || format == ATN_TEXT_NONE)
        return std::wstring();
    unsigned month = 0;
    SYSTEMTIME st;
    const uint64_t fileTime = TimeSecondsToFileTime((unsigned)MissionCliTournGetSecondTime(tourn));
    // FILETIME holds the 64-bit value as two halves: 0x01DA000000000005 splits into low 5 and high
    // 0x01DA0000.
    FILETIME ft = {(DWORD)fileTime, (DWORD)(fileTime >> 32)};
    // On failure the month stays 0, which AtnGeneratedNameParts accepts. The conversion applies no
    // time zone.
    if (FileTimeToSystemTime(&ft, &st))
        month = st.wMonth;
    AtnNameParts parts;
    if (!AtnGeneratedNameParts(MissionCliTournGetType(tourn), month, &parts))
        return std::wstring();
    std::wstring q;
    // A zero first argument marks type 0, whose Q text takes no parameters. The argument lists are
    // pairs of slot and text, closed by 0.
    if (parts.qArgs[0])
        q = TextEncodeIdArgs(parts.q, (unsigned)TEXT_PARAM_CODED1, TextEncodeId(parts.qArgs[0]),
                             (unsigned)TEXT_PARAM_CODED1 + 1, TextEncodeId(parts.qArgs[1]),
                             (unsigned)TEXT_PARAM_CODED1 + 2, TextEncodeId(parts.qArgs[2]), 0u);
    else
        q = TextEncodeId(parts.q);
    // Q goes in as the second parameter already encoded, so its own month arguments are nested
    // inside the name.
    return TextEncodeIdArgs(format, (unsigned)TEXT_PARAM_CODED1, TextEncodeId(parts.a),
                            (unsigned)TEXT_PARAM_CODED1 + 1, q.c_str(), (unsigned)TEXT_PARAM_CODED1 + 2,
                            TextEncodeId(parts.p), 0u);
}

int GmAutoTournProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Past this test hdr->param is known to be non-null, so create and destroy can write through
    // it.
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    AtnWindow* w = WinOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (w) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // param1 points to a pointer to the agent id, hence the two levels; either may be null.
        WinCreate(hdr, param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        if (w) {
            // The id leaves the list before w is deleted, so code further up the stack that
            // resumes after a close finds WinOfFrame false.
            s_atnWindows.erase(std::remove(s_atnWindows.begin(), s_atnWindows.end(), hdr->frameId),
                               s_atnWindows.end());
            FrameBroadcastMessage(ATN_MSG_SHOWN, 0, 0);
        }
        delete w;
        *hdr->param = nullptr;
        break;
    case ATN_MSG_SHOW_TOURNAMENT: {
        // The game view passes on 0x10000187's pointer to the tournament id.
        const uint32_t* t = reinterpret_cast<const uint32_t*>(param1);
        if (w && t && *t) {
            WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_BACK_SHOWN, 0);
            WinShowTournament(w, *t, 0);
        }
        return 1;
    }
    case MSN_TOURN_UI_ENTRIES:
        // Sends only the mark message, without the rebuild that WinRefresh puts before it.
        if (w && w->mode == ATN_MODE_LIST)
            WinChild(w, ATN_CHILD_LIST_PANEL, ATN_PANEL_MSG_MARK);
        return 1;
    case MSN_TOURN_UI_TABLE:
        if (w)
            WinRedraw(w);
        return 1;
    case MSN_TOURN_UI_ROUND: {
        const uint32_t* r = reinterpret_cast<const uint32_t*>(param1);
        // The record is {tournament, instance}. While tournament 12, instance 3 is selected, {12,
        // 4} is ignored. The ids outlive the party view, so the mode is tested again before
        // redrawing.
        if (w && r && r[0] == w->tournId && r[1] == w->instanceId) {
            const unsigned id = hdr->frameId;
            if (w->mode == ATN_MODE_PARTIES)
                WinChild(w, ATN_CHILD_PARTIES, ATN_VIEW_MSG_REDRAW);
            if (FrameIsValid(id) && WinOfFrame(id))
                WinRestartTimer(w);
        }
        return 1;
    }
    case ATN_MSG_SHOWN_QUERY:
        // The value is written only when a window answers, so the asker has to set it to 0
        // beforehand.
        if (uint32_t* shown = reinterpret_cast<uint32_t*>(param2))
            *shown = 1;
        else
            AssertFail("isShown", __FILE__, __LINE__);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (w) {
                WinNotify(w, n);
                return 1;
            }
        break;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (w && t && t->code == ATN_TIMER)
            WinRequest(w);
        return 1;
    }
    // Both children get the whole client area, as only one is shown at a time. The hidden one is
    // then already the right size when the mode changes.
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            AtnPlace(hdr->frameId, ATN_CHILD_PARTIES, 0, 0, r->clientWidth, r->clientHeight);
            AtnPlace(hdr->frameId, ATN_CHILD_LIST_PANEL, 0, 0, r->clientWidth, r->clientHeight);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
