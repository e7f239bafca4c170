// Damage monitor (gmdmgmonitor.h).  The element holds one frame list whose
// items are damage entries (gmdamageentry.h); an entry whose skill reads 0
// has faded out and may be reused.  The entry keeps {agent, skill}, its
// age and its hit count; the summed damage of each entry lives here, beside
// the entry's item code, and restarts whenever the entry takes a new skill.
//
// Rows: r = font height / 2 + 32.  A new entry is added only while the
// element's height holds one more row; the layout removes the entries
// behind the first rows + 1 (last first), so shrinking the element never
// leaves more than one entry beyond what it shows.
#include "qv/ui/game/gmdmgmonitor.h"

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "qv/char/cli/charcli.h"
#include "qv/ui/game/gmdamageentry.h"
#include "qv/ui/game/gmhelpguide.h"

namespace {

// Pairs a list item with its sum. The code is the item's id in the frame list and the key through
// which its frame is found.
struct DmgMonEntry {
    unsigned code;
    uint32_t amount;
};

struct DmgMonState {
    unsigned frameId;
    // Both sizes stay 0 until the first layout. Until then no row fits, so DmgMonDamage adds none.
    float width;
    float height;
    // Only counts up, so the code of a removed entry is not handed out again soon.
    unsigned nextCode;
    // Kept in step with the frame list: an entry is pushed only after the list accepted the item,
    // and popped together with its removal.
    std::vector<DmgMonEntry> entries;   // in list order
};

DmgMonState* DmgMonGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<DmgMonState*>(*hdr->param) : nullptr;
}

unsigned DmgMonList(const DmgMonState* s) {
    return FrameGetChild(s->frameId, GM_DMG_MONITOR_CHILD_LIST);
}

unsigned DmgMonEntryFrame(const DmgMonState* s, unsigned code) {
    return CtlFrameListGetItemFrameId(DmgMonList(s), code);
}

// With a font height of 16 a row takes 8 + 32 = 40 units.
float DmgMonRowHeight(unsigned frameId) {
    return FrameGetFontHeight(frameId) * 0.5f + GM_DMG_MONITOR_ICON;
}

// With reset the entry starts over for another skill and its sum becomes amount; without it the
// hit is added. A sum of 30 and a hit of 12 give 42, or 12 after a reset.
void DmgMonSetEntry(DmgMonState* s, DmgMonEntry* entry, uint32_t amount, uint32_t skill, bool reset) {
    const unsigned frame = DmgMonEntryFrame(s, entry->code);
    if (reset)
        FrameSendMessage(frame, GM_DAMAGE_ENTRY_MSG_RESET, 0, 0);
    const GmDamageEntryContent content = {CharCliGetControlledAgent(), skill};
    FrameSendMessage(frame, GM_DAMAGE_ENTRY_MSG_SET, (uintptr_t)&content, 0);
    entry->amount = reset ? amount : entry->amount + amount;
}

// Tries in turn the entry that shows the skill, a faded entry, a new row and the oldest entry.
// Damage without a skill is dropped before the help guide hears of it.
void DmgMonDamage(DmgMonState* s, uint32_t amount, uint32_t skill) {
    if (!skill)
        return;
    HelpGuideShowSkill(skill);
    DmgMonEntry* freeEntry = nullptr;
    for (DmgMonEntry& entry : s->entries) {
        // Cleared before the query, so an entry that fills in nothing reads as skill 0 and counts
        // as free.
        GmDamageEntryContent shown = {};
        FrameSendMessage(DmgMonEntryFrame(s, entry.code), GM_DAMAGE_ENTRY_MSG_GET, (uintptr_t)&shown, 0);
        if (shown.skillId == skill) {
            DmgMonSetEntry(s, &entry, amount, skill, false);
            FrameSendMessage(DmgMonEntryFrame(s, entry.code), GM_DAMAGE_ENTRY_MSG_REPEAT, 0, 0);
            return;
        }
        // The first free entry is only remembered. The search must go on, since a later entry may
        // already show this skill and would otherwise be listed twice.
        if (!shown.skillId && !freeEntry)
            freeEntry = &entry;
    }
    if (freeEntry) {
        DmgMonSetEntry(s, freeEntry, amount, skill, true);
        return;
    }
    const float row = DmgMonRowHeight(s->frameId);
    // Asks for room for one row more than there is. With a height of 100 and rows of 40, the
    // second entry (80) fits and the third (120) does not.
    if (s->height >= row * (float)(s->entries.size() + 1)) {
        const GmDamageEntryContent content = {CharCliGetControlledAgent(), skill};
        const unsigned code = s->nextCode++;
        if (CtlFrameListAddItem(DmgMonList(s), 0, code, GmDamageEntryProc, (void*)&content))
            s->entries.push_back({code, amount});
        else
            LogMsg(LOG_SEVERITY_WARNING, "GmDmgMonitor: entry %u was not created", code);
        return;
    }
    DmgMonEntry* oldest = nullptr;
    // Below any real age, so an entry of age 0 can still be picked. Among equal ages the first in
    // the list wins.
    float oldestAge = -1.0f;
    for (DmgMonEntry& entry : s->entries) {
        float age = 0.0f;
        FrameSendMessage(DmgMonEntryFrame(s, entry.code), GM_DAMAGE_ENTRY_MSG_GET_AGE, (uintptr_t)&age, 0);
        if (age > oldestAge)
            oldestAge = age, oldest = &entry;
    }
    if (!oldest) {
        // No row fits and none exists: the element is too small to show a hit.
        return;
    }
    DmgMonSetEntry(s, oldest, amount, skill, true);
}

void DmgMonLayout(DmgMonState* s, float w, float h) {
    // An element without area keeps its last size and its entries, so collapsing it for a while
    // loses nothing.
    if (w == 0.0f || h == 0.0f)
        return;
    s->width = w, s->height = h;
    const unsigned list = DmgMonList(s);
    FrameRectF r = {0, 0, w, h};
    FrameMarginsParams p = {};
    FrameSetMargins(list, FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &r, &p);
    // With a height of 100 and rows of 40 this is 2 + 1 = 3 entries.
    const size_t keep = (size_t)(h / DmgMonRowHeight(s->frameId)) + 1;
    while (s->entries.size() > keep) {
        FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, s->entries.back().code, 0);
        s->entries.pop_back();
    }
}

void DmgMonCreate(const FrameMsgHdr* hdr) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    DmgMonState* s = new DmgMonState{hdr->frameId, 0, 0, 0, {}};
    *hdr->param = s;
    // Clears all mouse flags here, and on the list below.
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    if (const unsigned list = FrameCreate(hdr->frameId, 0x100, GM_DMG_MONITOR_CHILD_LIST, CtlFrameListProc, nullptr,
                                          nullptr))
        FrameSetMouseFlags(list, 0, 0xFFFFFFFFu);
    FrameRegisterMessage(hdr->frameId, GM_DMG_MONITOR_UI_DAMAGE);
}

}  // namespace

bool GmDmgMonitorGetRow(unsigned monitorFrame, unsigned index, GmDmgMonitorRow* row) {
    // The class is checked before the private message is sent, since its number has this meaning
    // only for GmDmgMonitorProc. On false, row is left untouched.
    if (!monitorFrame || !row || !FrameHasClass(monitorFrame, GmDmgMonitorProc))
        return false;
    DmgMonState* s = nullptr;
    FrameSendMessage(monitorFrame, FRAME_MSG_EX + 99, (uintptr_t)&s, 0);
    if (!s || index >= s->entries.size())
        return false;
    const DmgMonEntry& entry = s->entries[index];
    const unsigned frame = DmgMonEntryFrame(s, entry.code);
    GmDamageEntryContent shown = {};
    FrameSendMessage(frame, GM_DAMAGE_ENTRY_MSG_GET, (uintptr_t)&shown, 0);
    *row = {frame, shown.skillId, GmDamageEntryGetCount(frame), entry.amount};
    return true;
}

int GmDmgMonitorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    DmgMonState* s = DmgMonGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        DmgMonCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                DmgMonLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            // The height follows the entries that exist, faded ones included, since they keep
            // their rows: three entries of 40 ask for 120.
            if (q->result && s) {
                *q->result = {-1.0f, DmgMonRowHeight(hdr->frameId) * (float)s->entries.size()};
                return 1;
            }
        }
        break;
    case GM_DMG_MONITOR_UI_DAMAGE:
        if (s)
            DmgMonDamage(s, (uint32_t)param1, (uint32_t)param2);
        return 0;
    // Private to GmDmgMonitorGetRow: hands out the state itself, not a copy, or null before
    // creation.
    case FRAME_MSG_EX + 99:
        if (param1)
            *reinterpret_cast<DmgMonState**>(param1) = s;
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
