// The observed teams' strip (ptobservedpartieshud.h).
//
// The element follows its placement on the screen: in the upper half the
// strip hangs from the top, in the left half it starts at the left.  The
// strip keeps the observed party ids; it is shown while at least one team
// has a party, and lays out n = min(parties, ceil(width / 220)) rosters
// (children party id + 0x1000000, made once and kept, hidden while not
// shown), each width / n wide.
#include "qv/ui/game/party/ptobservedpartieshud.h"

#include <algorithm>
#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    HUD_STRIP_STYLES = 0x300,
    HUD_PANEL_PARAM = 36,
    ROSTER_STYLES = 0x17300,
};

// The two flags cache the last placement: FRAME_MSG_PLACED writes them, and
// FRAME_MSG_CLIENT_CHANGED reads them to choose the corner the strip hangs from.
struct Hud {
    unsigned frameId;
    bool upper;
    bool left;
};

// parties is the last accepted list, in message order and without zero ids. Layout, size query and
// the test message read it; StripParties replaces it.
struct Strip {
    unsigned frameId;
    std::vector<uint32_t> parties;
    bool hover;
};

// Fits rosters to the first n parties; later parties get none. n cannot exceed the list's size, so
// the index below stays in range.
void StripLayout(Strip* s, float w) {
    const unsigned n = PtObservedRosterCount((unsigned)s->parties.size(), w);
    bool changed = false;
    std::vector<unsigned> inUse;
    for (unsigned i = 0; i < n; ++i) {
        const uint32_t party = s->parties[i];
        // Looking the child up by party id lets a team that returns, or moves to another slot,
        // keep its roster frame.
        unsigned roster = FrameGetChild(s->frameId, PT_OBSERVED_ROSTER_CHILD_BASE + party);
        if (!roster) {
            uint32_t id = party;
            roster = FrameCreate(s->frameId, ROSTER_STYLES, PT_OBSERVED_ROSTER_CHILD_BASE + party, PtRosterProc, &id,
                                 nullptr);
            changed = true;
        }
        if (roster)
            inUse.push_back(roster);
    }
    for (unsigned c = FrameGetRelation(s->frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(s->frameId, FRAME_REL_CHILD_NEXT, c)) {
        const bool used = std::find(inUse.begin(), inUse.end(), c) != inUse.end();
        if ((FrameIsShown(c) != 0) != used) {
            FrameShow(c, used);
            changed = true;
        }
    }
    const float width = n ? w / n : 0.0f;
    float h = 0;
    for (unsigned r : inUse) {
        const FrameSizeF limits = {width, 0};
        h = std::max(h, FrameCalcDims(r, &limits).h);
    }
    // The gap comes off the right side of every roster but the last. At w = 560 with two rosters,
    // width is 280: the first covers 0 to 276, the second 280 to 560.
    for (unsigned i = 0; i < inUse.size(); ++i) {
        const FramePointF at = {i * width, 0};
        const FrameSizeF size = {std::max(0.0f, width - (i + 1 < inUse.size() ? (float)PT_OBSERVED_ROSTER_GAP : 0.0f)), h};
        FrameSetPlacementEx(inUse[i], &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    // The size query measures shown children only, so a roster made, shown or hidden can alter the
    // strip's height. Asking only on a change keeps every layout pass from requesting another.
    if (changed)
        FrameRelayout(s->frameId);
}

void StripParties(Strip* s, const CharUiObservedTeams* m) {
    // A list that arrives during hover is dropped, not queued; the strip stays as it is until a
    // later message comes with the mouse elsewhere.
    if (s->hover || !m)
        return;
    // A null token array is accepted when count is 0; that gives an empty list and hides the
    // strip.
    if (m->count && !m->teamTokens) {
        AssertFail("msg.teamToken", __FILE__, __LINE__);
        return;
    }
    std::vector<uint32_t> parties;
    for (uint32_t i = 0; i < m->count; ++i)
        if (const uint32_t party = MissionCliGetGameParty(m->teamTokens[i], 0))
            parties.push_back(party);
    FrameShow(s->frameId, !parties.empty());
    // The comparison includes order, so {5, 9} becoming {9, 5} also lays out again. The list is
    // stored first because the layout code reads s->parties.
    if (parties != s->parties) {
        s->parties = parties;
        FrameInvalidate(s->frameId);
        FrameRelayout(s->frameId);
    }
}

}  // namespace

unsigned PtObservedRosterCount(unsigned parties, float width) {
    // Rounds up, so a width of 500 fits ceil(2.27) = 3 rosters; with two parties the result is 2.
    // A zero or negative width gives 0, which also keeps a negative float out of the unsigned
    // cast.
    const unsigned fit = width > 0 ? (unsigned)ceilf(width / PT_OBSERVED_ROSTER_MIN_WIDTH) : 0;
    return std::min(parties, fit);
}

int GmObservedPartiesHudProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    Hud* h = static_cast<Hud*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (h) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        *hdr->param = new Hud{id, false, false};
        FrameSetMouseFlags(id, 0, ~0u);
        FrameRegisterMessage(id, PT_UI_OBSERVED_MARKED);
        break;
    case FRAME_MSG_DESTROY:
        delete h;
        *hdr->param = nullptr;
        break;
    case PT_UI_OBSERVED_MARKED:
        if (!FrameGetChild(id, PT_OBSERVED_HUD_CHILD_STRIP))
            if (const unsigned strip = FrameCreate(id, HUD_STRIP_STYLES, PT_OBSERVED_HUD_CHILD_STRIP,
                                                   PtObservedPartiesStripProc, nullptr, L"Strip"))
                FramePushClass(strip, UiCtlPanelProc, HUD_PANEL_PARAM);
        return 0;
    case FRAME_MSG_PLACED:
        if (const FramePlacedRecord* p = reinterpret_cast<const FramePlacedRecord*>(param1))
            if (h) {
                // Compares centres, with y counted downward here: parent height 1000, y 100 and
                // height 100 give 500 > 150, so upper.
                const bool upper = p->parentHeight / 2 > p->y + p->height / 2;
                const bool left = p->x + p->width / 2 < p->parentWidth / 2;
                if (upper != h->upper || left != h->left) {
                    h->upper = upper;
                    h->left = left;
                    FrameInvalidate(id);
                    FrameRelayout(id);
                }
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (h && r->clientWidth > 0 && r->clientHeight > 0)
                if (const unsigned strip = FrameGetChild(id, PT_OBSERVED_HUD_CHILD_STRIP)) {
                    const FrameSizeF limits = {r->clientWidth, 0};
                    const FrameSizeF size = FrameCalcDims(strip, &limits);
                    // Offsets count from the left and bottom edges. A 560 wide strip in an 800
                    // wide client starts at 0 in the left half and at 240 in the right.
                    const FramePointF at = {h->left ? 0.0f : r->clientWidth - size.w,
                                            h->upper ? r->clientHeight - size.h : 0.0f};
                    FrameSetPlacementEx(strip, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
                }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int PtObservedPartiesStripProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    Strip* s = static_cast<Strip*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        *hdr->param = new Strip{id, {}, false};
        FrameShow(id, 0);
        FrameRegisterMessage(id, FRAME_MSG_MOUSE_FOCUS);
        FrameRegisterMessage(id, CHAR_UI_OBSERVED_TEAMS);
        // The object is stored and the message registered before this call, so a team list sent
        // out during it would already reach StripParties.
        CharCliBuildObservedParties();
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_MOUSE_FOCUS:
        if (const FrameMouseFocusRecord* r = reinterpret_cast<const FrameMouseFocusRecord*>(param1))
            if (s)
                s->hover = r->newId && (r->newId == id || FrameIsAncestor(id, r->newId));
        break;
    case CHAR_UI_OBSERVED_TEAMS:
        if (s)
            StripParties(s, reinterpret_cast<const CharUiObservedTeams*>(param1));
        return 0;
    // Only the width is tested: the height may still be 0 before the first rosters exist, and this
    // is the pass that creates them.
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s && r->clientWidth > 0)
                StripLayout(s, r->clientWidth);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result && s) {
                // Two parties ask for 560 of 1000 available units; four would ask for 1120 and get
                // 1000.
                const float w = std::min((float)PT_OBSERVED_ROSTER_MAX_WIDTH * s->parties.size(), q->availWidth);
                float h = 0;
                for (unsigned c = FrameGetRelation(id, FRAME_REL_CHILD_FIRST, 0); c;
                     c = FrameGetRelation(id, FRAME_REL_CHILD_NEXT, c))
                    if (FrameIsShown(c)) {
                        const FrameSizeF limits = {w, 0};
                        h = std::max(h, FrameCalcDims(c, &limits).h);
                    }
                *q->result = FrameSizeF{w, h};
                return 1;
            }
        break;
    case PT_OBSERVED_STRIP_MSG_PARTIES:
        if (std::vector<uint32_t>* out = reinterpret_cast<std::vector<uint32_t>*>(param2))
            if (s)
                *out = s->parties;
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
