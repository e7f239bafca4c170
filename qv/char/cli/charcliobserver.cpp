// Observed characters.
#include "qv/char/cli/charcliobserver.h"

#include <algorithm>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/agent/agtimer.h"
#include "engine/frame/frame.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliprof.h"

namespace {

// These flags double as the mask given to AgentTimerSetEarliest, with dueTime as the whole time
// list. OBSERVER_FLAG_SCHEDULED must therefore stay bit 0, the bit that selects times[0].
enum : uint32_t {
    OBSERVER_FLAG_SCHEDULED = 0x1,
    // Characters that count besides players: heroes, henchmen, the party's
    // others.
    OBSERVER_CHAR_FLAGS = 0x8 | 0x10 | 0x40,
};

// The focus score outweighs distance: a team without it would need 100 characters within the near
// radius to draw level.
const float kObserverScoreFocus = 100.0f;
// Both radii are stored squared so that ObserverRecompute can compare squared distances without a
// square root.
const float kObserverNearSq = 1250.0f * 1250.0f;
const float kObserverMidSq = 2000.0f * 2000.0f;

bool ObserverTeamLess(const ObservedTeam& team, uint32_t token) { return team.teamToken < token; }

// Binary search, so teams must be sorted by ascending token. The returned pointer goes stale as
// soon as a team is inserted or the vector is sorted; null means no team has that token.
ObservedTeam* ObserverFindTeam(std::vector<ObservedTeam>& teams, uint32_t token) {
    auto it = std::lower_bound(teams.begin(), teams.end(), token, ObserverTeamLess);
    return it != teams.end() && it->teamToken == token ? &*it : nullptr;
}

// The point the teams are ranked around: the observed agent while it is
// active, else the observed marker's location.
bool ObserverFocusPoint(const CharClientContext* context, const ObservedTeams& observer, AgentVec2* out) {
    if (observer.observedAgent && AgentIsActive(observer.observedAgent)) {
        const AgentPoint at = AgentGetPosition(observer.observedAgent);
        *out = AgentVec2{at.x, at.y};
        return true;
    }
    // Marker 0 means that no marker is observed, so entry 0 of the marker list can't serve as a
    // focus.
    if (!observer.observedMarker)
        return false;
    // The marker id comes from the server: one the client never heard of
    // gives no focus.
    if (observer.observedMarker >= context->markers.size()) {
        LogMsg(LOG_SEVERITY_WARNING, "ObserverRecompute: marker %u not reported (%u markers)",
               observer.observedMarker, (unsigned)context->markers.size());
        return false;
    }
    const MapMarker& marker = context->markers[observer.observedMarker];
    // Copies the four bytes unconverted, so each location element must already hold the bit
    // pattern of a float.
    memcpy(&out->x, &marker.location[0], 4);
    memcpy(&out->y, &marker.location[1], 4);
    return true;
}

}  // namespace

void AgentTimerSetEarliest(CAgentTimer* element, uint32_t mask, unsigned count, const uint32_t* times) {
    if (!element)
        return;
    bool found = false;
    uint32_t due = 0;
    // The bound of 32 keeps the shift below the width of the mask; times past it are never looked
    // at.
    for (unsigned i = 0; i < count && i < 32; ++i) {
        if (!(mask & (1u << i)))
            continue;
        // The signed difference keeps the order right when the clock wraps: 0x10 minus 0xFFFFFFF0
        // is +0x20, so 0xFFFFFFF0 stays the earlier time. This holds while the times lie less than
        // 2^31 ms apart.
        if (!found || (int32_t)(times[i] - due) < 0)
            due = times[i];
        found = true;
    }
    // Without a selected time the element must leave its queue, or it would come due again for
    // nothing.
    if (!found) {
        if (element->IsLinked())
            element->Owner()->PriQRemoveAt(element->Index());
        return;
    }
    AgentTimerSchedule(element, due);
}

uint32_t CharCliGetPrimaryProfession(uint32_t agent) {
    return ProfessionGetPrimary(agent);
}

// ---- observed teams ----

void ObservedTeams::OnTimerDue(uint32_t) {
    if (!IsLinked())
        AssertFail("IsLinked()", __FILE__, __LINE__);
    const uint32_t currTime = GetTargetMs();
    // The flag is cleared before the recompute, which sets it again only if it gets as far as
    // announcing a ranking. If there is no focus it stays clear, and the call below takes the
    // element out of the queue.
    if ((flags & OBSERVER_FLAG_SCHEDULED) && GetTargetMs() == dueTime) {
        flags &= ~OBSERVER_FLAG_SCHEDULED;
        ObserverRecompute();
    }
    AgentTimerSetEarliest(this, flags, 1, &dueTime);
    if (IsLinked() && (int32_t)(GetTargetMs() - currTime) < 0)
        AssertFail("!IsLinked() || ((int)(GetTargetMs() - currTime) >= 0)", __FILE__, __LINE__);
}

// Swapping with an empty vector also gives up the storage. The timer queue isn't touched: an
// element still linked comes due once more, finds its flag clear and is unlinked by OnTimerDue.
void ObservedTeams::Reset() {
    std::vector<ObservedTeam>().swap(teams);
    flags = 0;
    dueTime = 0;
    observedAgent = 0;
    observedMarker = 0;
}

void ObserverSetAgent(uint32_t agent) {
    ObservedTeams& observer = CharCliGetContext()->observer;
    observer.observedAgent = agent;
    // Agent and marker exclude each other. ObserverSetMarker has to clear the agent in turn,
    // because ObserverFocusPoint prefers an active agent over a marker.
    observer.observedMarker = 0;
    AgentViewSetSelectedAgent(agent);
    ObserverRecompute();
}

void ObserverSetMarker(uint32_t marker) {
    ObservedTeams& observer = CharCliGetContext()->observer;
    observer.observedAgent = 0;
    observer.observedMarker = marker;
    AgentViewSetMarker(marker);
    ObserverRecompute();
}

void ObserverRecompute() {
    CharClientContext* context = CharCliGetContext();
    ObservedTeams& observer = context->observer;
    std::vector<ObservedTeam>& teams = observer.teams;

    // 1. The teams of the players in the map.
    teams.clear();
    for (const PlayerEntry& player : context->players) {
        if (!player.agentId || !AgentIsActive(player.agentId))
            continue;
        const uint32_t token = AgentGetTeamToken(player.agentId);
        if (!token)
            continue;
        // Inserting at the lower bound keeps the list sorted and free of duplicates: tokens 7, 3,
        // 7 end up as 3, 7.
        auto it = std::lower_bound(teams.begin(), teams.end(), token, ObserverTeamLess);
        if (it == teams.end() || it->teamToken != token)
            teams.insert(it, ObservedTeam{0.0f, token});
    }

    // 2. Nothing observed: the rankings stop.
    AgentVec2 focus;
    // Returning here leaves the team list filled but unannounced and schedules nothing new. A
    // timer already pending still comes due once.
    if (!ObserverFocusPoint(context, observer, &focus))
        return;

    // 3-4. Every counted character near the focus adds to its team.
    for (ObservedTeam& team : teams)
        team.score = 0;
    const uint32_t manualTarget = AgentViewGetManualTarget();
    for (CharClientBase* object = context->charList.Head(); object; object = context->charList.Next(object)) {
        if (!object->IsPlayer() && !(object->m_flags & OBSERVER_CHAR_FLAGS))
            continue;
        const uint32_t agent = object->m_agent;
        if (!AgentIsActive(agent))
            continue;
        // Teams come from players alone, so a hero or henchman whose team has no active player in
        // the map is skipped.
        ObservedTeam* team = ObserverFindTeam(teams, AgentGetTeamToken(agent));
        if (!team)
            continue;
        const AgentVec2 at = AgentGetPosition2d(agent);
        const float dx = at.x - focus.x, dy = at.y - focus.y;
        const float d = dx * dx + dy * dy;
        // One branch applies per character, so one that is both observed and the manual target
        // adds 100 once. By distance, a character 1500 away has d = 2,250,000, between the two
        // limits, and adds 0.5.
        if (agent == observer.observedAgent || (manualTarget && agent == manualTarget))
            team->score += kObserverScoreFocus;
        else if (d <= kObserverNearSq)
            team->score += 1.0f;
        else if (d <= kObserverMidSq)
            team->score += 0.5f;
        else
            team->score += 0.25f;
    }

    // 5-6. Announced best first, kept by token.
    std::stable_sort(teams.begin(), teams.end(),
                     [](const ObservedTeam& a, const ObservedTeam& b) { return a.score > b.score; });
    std::vector<uint32_t> tokens;
    tokens.reserve(teams.size());
    for (const ObservedTeam& team : teams)
        tokens.push_back(team.teamToken);
    // The message points into a local vector: the tokens last until this function returns, and a
    // receiver that needs them longer must copy them. With no teams the count is 0.
    CharUiObservedTeams ui = {(uint32_t)tokens.size(), tokens.data()};
    FrameBroadcastMessage(CHAR_UI_OBSERVED_TEAMS, (uintptr_t)&ui, 0);
    std::sort(teams.begin(), teams.end(),
              [](const ObservedTeam& a, const ObservedTeam& b) { return a.teamToken < b.teamToken; });

    // 7. Again in 5 seconds.
    observer.flags |= OBSERVER_FLAG_SCHEDULED;
    // The sum may wrap past 32 bits, which the signed comparison of times allows for.
    observer.dueTime = AgentGetTime() + CHAR_OBSERVER_PERIOD_MS;
    AgentTimerSetEarliest(&observer, observer.flags, 1, &observer.dueTime);
}

void CharCliBuildObservedParties() { ObserverRecompute(); }
