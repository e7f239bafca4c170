// Agent doll and the agent name and profession label.
//
// The label (at the end of the file) is two mark-up text lines, the
// profession and the name, refilled from the agent view and the character
// client whenever the agent's view or records change, unless frozen.
//
// The agent doll is a thin frame around the game view's 3-D doll (child 1):
// it turns an agent id into what the 3-D doll needs (an appearance, the
// equipped items in effect, a cape and the display flags) and re-reads them
// when the agent's view, hero record, guild or equipment change.  The
// appearance comes, in order, from the controlled character's composite,
// a hero of the player's pool record, the appearance entry the character
// client keeps for a player's agent; an agent with none of them shows an
// empty figure.  Drops: gold only on the controlled character's doll while
// gold can come out of storage, an item when the agent has an inventory
// and can use it, armour never on a hero (whose armour the server sets).
#include "qv/ui/game/gmagentdoll.h"

#include <string.h>

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avview.h"
#include "qv/gadget/cli/gadgetcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uitip.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constchar.h"

namespace {

// Ids from UI_VIEW_MADE to UI_ITEM_UNEQUIPPED are messages the doll must register for in
// DollCreate before GmAgentDollProc can act on them; a new one needs both an entry there and a
// case in the proc.
enum : unsigned {
    DOLL_FIGURE_STYLE = 0x4080,
    // DOLL_FIGURE_STYLE with the bit 0x1000 added. DollCreate picks one of the two when it makes
    // the figure, so whether the figure has a background is settled at creation.
    DOLL_FIGURE_STYLE_BACKGROUND = 0x5080,
    DOLL_HERO_EQUIP_ENTRIES = 5,
    DOLL_HIDE_MASK_POSED = 0xFF70,
    DOLL_MOUSE_DROP = FRAME_MOUSE_DROP,
    UI_VIEW_MADE = 0x10000007,
    UI_HERO_VALUE = 0x1000003E,
    UI_DISPLAY_OPTIONS = 0x1000006B,
    UI_GUILD_A = 0x100000C9,
    UI_GUILD_B = 0x100000CA,
    UI_GUILD_C = 0x100000DE,
    UI_ITEM_EQUIPPED = 0x100000ED,
    UI_ITEM_UNEQUIPPED = 0x100000F0,
    MAP_FLAG_HIDE_HEADGEAR = 0x40000,
    MAP_FLAG_HIDE_OVERRIDE = 0x40000000,
    DOLL_TIP_OWNER_PLACEMENT = 4,
    DOLL_TIP_PLACEMENT = 2,
};

// State of one doll. DollCreate allocates it and hangs it on the frame's parameter slot, and
// FRAME_MSG_DESTROY deletes it. It holds the choices made by messages plus the last values sent to
// the figure.
struct AgentDollData {
    unsigned frameId;
    unsigned agent;
    bool hasTabard;
    // Own copy of the words given with AGENT_DOLL_MSG_SET_TABARD; meaningful only while hasTabard
    // is set, since clearing the tabard leaves the old words in place.
    uint32_t tabard[DOLL_EMBLEM_WORDS];
    // Bit 1 for hover, bit 2 for selected; DollSetHighlight changes it and passes the whole word
    // to the overlay.
    unsigned highlight;
    // The flags and the appearance are records of what was last sent, kept for
    // AGENT_DOLL_MSG_STATE. Changing them here does not change the figure.
    uint32_t displayFlags;
    uint32_t appearance;
    FrameSizeF size;        // the client size of the last layout
};

AgentDollData* DollOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<AgentDollData*>(*hdr->param) : nullptr;
}

unsigned DollFigure(const AgentDollData* s) {
    return FrameGetChild(s->frameId, AGENT_DOLL_CHILD_FIGURE);
}

// Agent 0 is ruled out first, so an empty doll does not count as the controlled character when the
// client has no controlled agent either.
bool DollIsControlled(unsigned agent) {
    return agent && agent == CharCliGetControlledAgent();
}

// Goes in two steps, from the agent to the active hero and from its hero id to the pool record.
// Null when either step finds nothing, which the caller takes as "not a hero of the player".
const HeroData* DollHeroData(unsigned agent) {
    const ActiveHero* active = agent ? CharCliFindHeroByAgent(agent) : nullptr;
    return active ? CharCliFindHeroById(active->hero) : nullptr;
}

// A tabard set by message wins over the guild's, and the guild's is used just for the controlled
// character. The message goes out even when no cape was found, with a null pointer, so that the
// figure is told of the change when a tabard or guild goes away.
void DollSendCape(AgentDollData* s) {
    const unsigned figure = DollFigure(s);
    const uint32_t* cape = nullptr;
    if (s->hasTabard) {
        cape = s->tabard;
    } else if (DollIsControlled(s->agent)) {
        const uint32_t guild = GuildCliGetOwnGuildIndex();
        if (guild)
            if (const GuildTabard* tabard = GuildCliGetGuildTabard(guild))
                cape = reinterpret_cast<const uint32_t*>(tabard);
    }
    FrameSendMessage(figure, GM_DOLL_MSG_SET_EMBLEM, (uintptr_t)cape, 0);
}

// Flags follow the player's own options just for the controlled character. Another agent with a
// tabard passes map kind 2, which matches neither branch of GmAgentDollDisplayFlags, so the result
// is the tabard's part alone: 0 becomes 0xC. Without a tabard such an agent gets 0.
void DollSendDisplayFlags(AgentDollData* s) {
    uint32_t flags = 0;
    if (DollIsControlled(s->agent))
        flags = GmAgentDollDisplayFlags(CharCliGetContextWord(), MissionCliGetContext()->mapKind,
                                        AvMapGetMissionFlags(), s->hasTabard);
    else if (s->hasTabard)
        flags = GmAgentDollDisplayFlags(0, 2, 0, true);
    s->displayFlags = flags;
    FrameSendMessage(DollFigure(s), GM_DOLL_MSG_SET_FLAGS, 0xFFFFFFFFu, flags);
}

// The agent's equipped items in effect; with its own appearance entry only
// the weapon slots come from the inventory.
void DollSendItems(AgentDollData* s, bool weaponsOnly) {
    const unsigned figure = DollFigure(s);
    const unsigned inventory = GmItemGetAgentInventory(s->agent);
    const unsigned slots = weaponsOnly ? 2u : (unsigned)DOLL_EQUIP_SLOTS;
    // A message is sent for every slot in the range, also for an empty one or an item that is not
    // in effect, with item 0. That way a slot whose item is gone is emptied too. With weaponsOnly
    // the range is slots 0 and 1, and the other slots keep what the caller put there.
    for (uint32_t slot = 0; slot < slots; ++slot) {
        unsigned shown = 0;
        const unsigned item = inventory ? ItemCliGetEquippedItem(inventory, slot, &shown) : 0;
        const GmDollSlot record = {shown ? item : 0u, slot, 0};
        FrameSendMessage(figure, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&record, 0);
    }
}

// Rebuilds the whole figure from the current agent: slots emptied, appearance set, then cape,
// flags and items. It is called for a new agent and again when that agent's view or hero record
// changes, so it must not depend on what the figure showed before.
void DollRefreshAppearance(AgentDollData* s) {
    const unsigned figure = DollFigure(s);
    if (!s->agent || !figure)
        return;
    // Empties all slots before anything is put on. DollSendItems may later cover just the two
    // weapon slots, and without this loop armour of the agent shown before could stay in the
    // others.
    for (uint32_t slot = 0; slot < DOLL_EQUIP_SLOTS; ++slot) {
        const GmDollSlot empty = {0, slot, 0};
        FrameSendMessage(figure, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&empty, 0);
    }
    // Set when a hero's pool record supplied the look. It then limits DollSendItems to the
    // weapons, so that the slots of the inventory do not overwrite the armour put on from the
    // record.
    bool ownEntry = false;
    s->appearance = 0;
    if (DollIsControlled(s->agent)) {
        FrameSendMessage(figure, GM_DOLL_MSG_SET_COMPOSITE, 0, 0);
        CompositeSummary summary = {};
        CompositeGetSummary(nullptr, &summary);
        s->appearance = summary.appearance;
        FrameSendMessage(figure, GM_DOLL_MSG_SET_APPEARANCE, summary.appearance, 0);
    } else if (const HeroData* hero = DollHeroData(s->agent)) {
        // A hero of the player: its pool record's look and five equipment
        // entries (low half the item, high half its dye).
        FrameSendMessage(figure, GM_DOLL_MSG_SET_COMPOSITE, 0, 0);
        // A record with appearance 0 still ends the search here. Its equipment entries are then
        // skipped and all slots come from the inventory, because ownEntry stays false.
        s->appearance = hero->appearance;
        FrameSendMessage(figure, GM_DOLL_MSG_SET_APPEARANCE, hero->appearance, 0);
        ownEntry = hero->appearance != 0;
        for (unsigned i = 0; ownEntry && i < DOLL_HERO_EQUIP_ENTRIES; ++i) {
            // The test is on the low half alone, so an entry that has a dye but no item is passed
            // over.
            if (!(hero->equip[i] & 0xFFFF))
                continue;
            // An entry of 0x00050123 splits into item 0x123 and dye 5; the colour comes from the
            // separate array at the same index.
            const GmDollItem item = {hero->equip[i] & 0xFFFF, hero->equip[i] >> 16, hero->colors[i]};
            FrameSendMessage(figure, GM_DOLL_MSG_SET_ITEM, (uintptr_t)&item, 0);
        }
    } else if (const uint32_t appearance = CharCliGetPlayerAppearance(s->agent)) {
        FrameSendMessage(figure, GM_DOLL_MSG_SET_COMPOSITE, 0, 0);
        s->appearance = appearance;
        FrameSendMessage(figure, GM_DOLL_MSG_SET_APPEARANCE, appearance, 0);
    } else {
        LogMsg(LOG_SEVERITY_NOTE, "GmAgentDoll: agent %u has no appearance the doll can show", s->agent);
        FrameSendMessage(figure, GM_DOLL_MSG_SET_COMPOSITE, 0, 0);
    }
    // These three run for every kind of agent, also for one without an appearance.
    DollSendCape(s);
    DollSendDisplayFlags(s);
    DollSendItems(s, ownEntry);
}

// The figure's tool tip: the agent's name (a name that is not well-formed
// coded text leaves the figure without a tip).
void DollSetNameTip(const AgentDollData* s, unsigned figure) {
    // The name is checked before use, and the tip is cleared on failure rather than left alone,
    // since the figure may still carry the tip of the agent before.
    const wchar_t* name = CharCliGetAgentName(s->agent);
    if (!name || !*name || !TextValidateCoded(name)) {
        FrameClearTip(figure);
        return;
    }
    const std::wstring tip = name;
    // The size is in bytes and counts the closing zero: a coded name of 5 characters gives (5 + 1)
    // * 2 = 12 with the two-byte wchar_t of Windows.
    FrameSetTip(figure, 0, UiTipTextProc, tip.c_str(), (unsigned)((tip.size() + 1) * sizeof(wchar_t)));
    FrameSetTipPlacement(figure, DOLL_TIP_OWNER_PLACEMENT, DOLL_TIP_PLACEMENT, 0, 0);
}

void DollSetAgent(AgentDollData* s, unsigned agent) {
    // Setting the same agent again does nothing at all. Changes to an agent already shown arrive
    // through the registered messages instead.
    if (agent == s->agent)
        return;
    s->agent = agent;
    const unsigned figure = DollFigure(s);
    // The figure is shown just while there is an agent. Agent 0 hides it and leaves its slots,
    // cape and flags as they were; the next agent's DollRefreshAppearance replaces them.
    FrameShow(figure, agent ? 1 : 0);
    if (!agent) {
        s->appearance = 0;
        FrameClearTip(figure);
        return;
    }
    DollRefreshAppearance(s);
    if (FrameTestStyles(s->frameId, AGENT_DOLL_STYLE_TOOLTIP))
        DollSetNameTip(s, figure);
}

// The highlight overlay: the selected art on content layer 0 and the hover
// art on the highlight layer 5, each 4 units beyond the doll on every side.
// Its state word (the frame's own parameter) holds the doll's hover (1) and
// selected (2) bits.
int DollHighlightProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The frame's parameter slot holds the bits themselves, cast to a pointer, so there is nothing
    // to allocate or free. It must not be dereferenced.
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case AGENT_DOLL_HIGHLIGHT_MSG_SET:
        if (hdr->param) {
            *hdr->param = reinterpret_cast<void*>(param1);
            // The art is added in FRAME_MSG_CONTENT, so a new state word becomes visible only once
            // the content is asked for again.
            FrameInvalidate(hdr->frameId);
        }
        return 1;
    case AGENT_DOLL_HIGHLIGHT_MSG_GET:
        return hdr->param ? (int)reinterpret_cast<uintptr_t>(*hdr->param) : 0;
    case FRAME_MSG_CONTENT:
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1)) {
            const uintptr_t bits = hdr->param ? reinterpret_cast<uintptr_t>(*hdr->param) : 0;
            const float grow = AGENT_DOLL_HIGHLIGHT_GROW;
            // With a growth of 4, a doll 100 wide gets art from -4 to 104.
            const FrameRectF rect = {-grow, -grow, r->width + grow, r->height + grow};
            wchar_t path[ARCHIVE_PATH_CHARS];
            // The layer mask tells which layers are being rebuilt. Each art is added just when its
            // own layer is asked for, so a request for one layer does not add the other's art.
            if ((bits & 2) && (r->layerMask & 1)) {
                ArchiveFileIdToPath(AGENT_DOLL_ART_SELECTED, path);
                FrameAddContentArt(hdr->frameId, &rect, path, Coord2u{32, 32}, 0, 0, 0, nullptr);
            }
            if ((bits & 1) && (r->layerMask & (1u << AGENT_DOLL_HOVER_LAYER))) {
                ArchiveFileIdToPath(AGENT_DOLL_ART_HOVER, path);
                FrameAddContentArt(hdr->frameId, &rect, path, Coord2u{32, 32}, 0, 0, AGENT_DOLL_HOVER_LAYER,
                                   nullptr);
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The overlay is made on first use, so a doll that is never highlighted has none. It usually comes
// after the last layout, so it takes its size from s->size; without that it would stay unplaced
// until the doll's client size changed again.
unsigned DollHighlight(AgentDollData* s) {
    unsigned overlay = FrameGetChild(s->frameId, AGENT_DOLL_CHILD_HIGHLIGHT);
    if (!overlay) {
        overlay = FrameCreate(s->frameId, 0x80, AGENT_DOLL_CHILD_HIGHLIGHT, DollHighlightProc, nullptr,
                              L"Highlight");
        FrameSetLayer(overlay, 2);
        FrameSetMouseFlags(overlay, 0, 0xFFFFFFFFu);
        const FramePointF at = {0, 0};
        FrameSetPlacement(overlay, &at, &s->size);
    }
    return overlay;
}

// Sets or clears one bit and leaves the other: from 1, selecting gives 3, and ending the hover
// then gives 2. When the word does not change nothing is sent, so clearing a bit that was not set
// does not create the overlay either.
void DollSetHighlight(AgentDollData* s, unsigned bit, bool on) {
    const unsigned before = s->highlight;
    s->highlight = on ? (s->highlight | bit) : (s->highlight & ~bit);
    if (before != s->highlight) {
        FrameSendMessage(DollHighlight(s), AGENT_DOLL_HIGHLIGHT_MSG_SET, s->highlight, 0);
        FrameInvalidate(s->frameId);
    }
}

// The answer of a drag over or onto the doll: 0 refused.
int DollDropAnswer(const AgentDollData* s, const FrameDragRecord* drag) {
    // A null drag record is refused here, which is why the callers can read the record after a
    // non-zero answer without testing it again.
    if (!s || !drag || !s->agent)
        return 0;
    if (drag->kind == AGENT_DOLL_DRAG_GOLD)
        return DollIsControlled(s->agent) && GmGoldGetMaxWithdraw() ? (int)AGENT_DOLL_DROP_GOLD : 0;
    if (drag->kind != AGENT_DOLL_DRAG_ITEM)
        return 0;
    // For this drag kind the data pointer carries the item id as a number, not an address. The id
    // is validated before the item's other properties are asked for.
    const unsigned item = (unsigned)(uintptr_t)drag->data;
    if (!item || !ItemCliValidate(item) || !GmItemGetAgentInventory(s->agent) || !ItemCliCanUse(item))
        return 0;
    // The slot mask is cut to the equip bits first, so other bits in it cannot make an item count
    // as armour.
    const bool armour = GmItemEquipMaskHasArmor(ItemCliGetItemSlotMask(item) & EQUIP_MASK_ALL);
    if (armour && CharCliFindHeroByAgent(s->agent))
        return 0;
    return AGENT_DOLL_DROP_ITEM;
}

void DollCreate(const FrameMsgHdr* hdr) {
    AgentDollData* s = new (std::nothrow) AgentDollData();
    // With no state the frame still exists; the message cases of GmAgentDollProc therefore test s
    // before they use it.
    if (!s)
        return;
    *hdr->param = s;
    s->frameId = hdr->frameId;
    if (hdr->styles & AGENT_DOLL_STYLE_FRAMED) {
        const unsigned inset = FrameCreate(hdr->frameId, 0x80, AGENT_DOLL_CHILD_BACKGROUND, UiArtInsetProc,
                                           nullptr, L"Background");
        FrameSetLayer(inset, 1);
        FrameSetMouseFlags(inset, 0, 0xFFFFFFFFu);
    }
    const unsigned style =
        (hdr->styles & AGENT_DOLL_STYLE_ENABLE_BACKGROUND) ? DOLL_FIGURE_STYLE_BACKGROUND : DOLL_FIGURE_STYLE;
    const unsigned figure = FrameCreate(hdr->frameId, style, AGENT_DOLL_CHILD_FIGURE, GmDollProc, nullptr,
                                        L"Figure");
    // Hidden until DollSetAgent gets an agent other than 0.
    FrameShow(figure, 0);
    FrameSetMouseFlags(hdr->frameId, DOLL_MOUSE_DROP, 0);
    const unsigned messages[] = {UI_VIEW_MADE, UI_HERO_VALUE, UI_DISPLAY_OPTIONS, UI_GUILD_A,
                                 UI_GUILD_B,   UI_GUILD_C,    UI_ITEM_EQUIPPED,   UI_ITEM_UNEQUIPPED};
    for (unsigned m : messages)
        FrameRegisterMessage(hdr->frameId, m);
}

// Background, figure and highlight all cover the full client area. Children that were not created
// are skipped, and the size is kept for a highlight overlay made later.
void DollLayout(AgentDollData* s, float width, float height) {
    const FrameSizeF size = {width, height};
    s->size = size;
    const FramePointF at = {0, 0};
    for (unsigned child : {AGENT_DOLL_CHILD_BACKGROUND, AGENT_DOLL_CHILD_FIGURE, AGENT_DOLL_CHILD_HIGHLIGHT})
        if (const unsigned frame = FrameGetChild(s->frameId, child))
            FrameSetPlacement(frame, &at, &size);
}

}  // namespace

// Each option has two bits in w, one per map kind: kind 0 reads the odd bits, kind 1 the even
// ones, and a clear bit sets the flag. For w = 0x22, kind 0 gives 2 | 8 = 10 and kind 1 gives 15.
// Other kinds start from 0.
uint32_t GmAgentDollDisplayFlags(uint32_t w, uint32_t mapKind, uint32_t mapFlags, bool tabard) {
    uint32_t flags = 0;
    if (mapKind == 0) {
        flags = (!(w & 0x2) ? 1u : 0u) | (!(w & 0x8) ? 2u : 0u) | (!(w & 0x20) ? 4u : 0u) | (!(w & 0x80) ? 8u : 0u);
    } else if (mapKind == 1) {
        flags = (!(w & 0x1) ? 1u : 0u) | (!(w & 0x4) ? 2u : 0u) | (!(w & 0x10) ? 4u : 0u) | (!(w & 0x40) ? 8u : 0u);
        // The map forces flags 4 and 8 on for kind 1 whatever the options say, unless the override
        // flag is set as well.
        if ((mapFlags & MAP_FLAG_HIDE_HEADGEAR) && !(mapFlags & MAP_FLAG_HIDE_OVERRIDE))
            flags |= 0xC;
    }
    // Comes last so that a tabard overrides both options and map: flag 1 is removed and 4 and 8
    // are set. From 10 this gives 14.
    if (tabard)
        flags = (flags & ~1u) | 0xC;
    return flags;
}

int GmAgentDollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Read before the switch, so during FRAME_MSG_CREATE it does not yet hold the state DollCreate
    // makes; that case must not use it.
    AgentDollData* s = DollOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        DollCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                DollLayout(s, r->clientWidth, r->clientHeight);
        break;
    case AGENT_DOLL_MSG_SET_AGENT:
        if (s)
            DollSetAgent(s, (unsigned)param1);
        return 1;
    case AGENT_DOLL_MSG_SET_BACKGROUND:
        if (s && param1) {
            // The figure gets its background style at creation, so a colour can be accepted only
            // by a doll created with the matching style.
            if (!FrameTestStyles(s->frameId, AGENT_DOLL_STYLE_ENABLE_BACKGROUND)) {
                AssertFail("FrameTestStyles(m_frameId, AGENT_DOLL_STYLE_ENABLE_BACKGROUND)", __FILE__, __LINE__);
                return 0;
            }
            const AgentDollBackground* b = reinterpret_cast<const AgentDollBackground*>(param1);
            // Takes the bytes of the word in the order the figure's record wants, top byte last:
            // 0x80FF4020 becomes FF, 40, 20, 80.
            const GmDollColor color = {(uint8_t)(b->color >> 16), (uint8_t)(b->color >> 8), (uint8_t)b->color,
                                       (uint8_t)(b->color >> 24), b->flag};
            const unsigned figure = DollFigure(s);
            FrameSendMessage(figure, GM_DOLL_MSG_SET_BACKGROUND_COLOR, (uintptr_t)&color, 0);
            // Without an agent no appearance has come from DollRefreshAppearance, so one is
            // supplied here together with a full part mask.
            if (!s->agent) {
                FrameSendMessage(figure, GM_DOLL_MSG_SET_APPEARANCE, CharDataAppearancePack(3, 1), 0);
                FrameSendMessage(figure, GM_DOLL_MSG_SET_PART_MASK, 0xFFFFFFFFu, 0);
            }
        }
        return 1;
    case AGENT_DOLL_MSG_SET_HOVER:
        if (s)
            DollSetHighlight(s, 1, param1 != 0);
        return 1;
    case AGENT_DOLL_MSG_SET_SELECTED:
        if (s)
            DollSetHighlight(s, 2, param1 != 0);
        return 1;
    case AGENT_DOLL_MSG_SET_VIEW:
        if (s)
            FrameSendMessage(DollFigure(s), GM_DOLL_MSG_SET_MODE, param1, 0);
        return 1;
    case AGENT_DOLL_MSG_SET_TABARD:
        if (s) {
            // Null takes the tabard away; otherwise param1 must point to DOLL_EMBLEM_WORDS words,
            // which are copied, so the sender's buffer need not outlive the message. An empty doll
            // just stores them, and they go out with the next agent's refresh.
            s->hasTabard = param1 != 0;
            if (param1)
                memcpy(s->tabard, reinterpret_cast<const uint32_t*>(param1), sizeof(s->tabard));
            if (s->agent) {
                // Both depend on hasTabard: the cape may fall back to the guild's, and the flags
                // gain or lose the tabard's part.
                DollSendCape(s);
                DollSendDisplayFlags(s);
            }
        }
        return 1;
    case AGENT_DOLL_MSG_SET_POSE:
        if (s && param1) {
            const AgentDollPose* pose = reinterpret_cast<const AgentDollPose*>(param1);
            const unsigned figure = DollFigure(s);
            FrameSendMessage(figure, GM_DOLL_MSG_SET_FOCUS, pose->focus, pose->snap);
            // The mask is sent with every pose, and 0 for all but a snapped focus 3, so the next
            // pose undoes the hiding of the one before.
            FrameSendMessage(figure, GM_DOLL_MSG_SET_PART_MASK,
                             pose->snap && pose->focus == 3 ? DOLL_HIDE_MASK_POSED : 0u, 0);
        }
        return 1;
    case AGENT_DOLL_MSG_STATE:
        if (s && param2) {
            AgentDollState* out = reinterpret_cast<AgentDollState*>(param2);
            out->agent = s->agent;
            out->hasTabard = s->hasTabard;
            out->highlight = s->highlight;
            out->displayFlags = s->displayFlags;
            out->appearance = s->appearance;
            return 1;
        }
        return 0;
    case UI_VIEW_MADE:
        // The message goes to every registered doll, with the agent id itself in param1; the
        // comparison keeps a doll from rebuilding for other agents.
        if (s && s->agent && param1 == s->agent)
            DollRefreshAppearance(s);
        return 1;
    case UI_HERO_VALUE:
        // The hero record changed: the hero's look may have.
        if (s && s->agent && param1) {
            const HeroData* hero = reinterpret_cast<const HeroData*>(param1);
            if (hero->agent == s->agent)
                DollRefreshAppearance(s);
        }
        return 1;
    case UI_DISPLAY_OPTIONS:
        // The options enter the flags of the controlled character alone, so other dolls have
        // nothing to resend.
        if (s && DollIsControlled(s->agent))
            DollSendDisplayFlags(s);
        return 1;
    case UI_GUILD_A:
    case UI_GUILD_B:
    case UI_GUILD_C:
        if (s && s->agent)
            DollSendCape(s);
        return 1;
    case UI_ITEM_EQUIPPED:
    case UI_ITEM_UNEQUIPPED:
        if (s && s->agent && param1) {
            // The words are inventory, item, slot and whether the item is in effect. For {7, 42,
            // 0, 1} on a doll whose agent has inventory 7, equipping puts item 42 in slot 0;
            // unequipping, or a last word of 0, empties that slot.
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            // The test for a non-zero inventory matters: an agent without one yields 0, which
            // would otherwise match a record with 0. The slot is checked against the number of
            // slots before it is passed on.
            if (words[0] && words[0] == GmItemGetAgentInventory(s->agent) && words[2] < DOLL_EQUIP_SLOTS) {
                const bool on = hdr->msgId == UI_ITEM_EQUIPPED && words[3];
                const GmDollSlot record = {on ? words[1] : 0u, words[2], 0};
                FrameSendMessage(DollFigure(s), GM_DOLL_MSG_SET_SLOT, (uintptr_t)&record, 0);
            }
        }
        return 1;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        const int answer = DollDropAnswer(s, drag);
        if (answer) {
            // The answer is written for the drag's source when it supplied a place for it. A
            // refused drag is not marked handled here and goes on to FrameDefProc.
            if (drag->dropResult)
                *reinterpret_cast<int*>(drag->dropResult) = answer;
            return 1;
        }
        break;
    }
    case FRAME_MSG_DROP: {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        // Worked out anew instead of kept from the drag over, since the agent, the item or the
        // gold that can be withdrawn may have changed in between.
        const int answer = DollDropAnswer(s, drag);
        if (answer) {
            if (drag->dropResult)
                *reinterpret_cast<int*>(drag->dropResult) = answer;
            // An item is announced to the interface with the agent it was dropped on. For gold
            // nothing is broadcast; the answer in dropResult is the whole result.
            if (answer == AGENT_DOLL_DROP_ITEM) {
                const AgentDollItemOnAgent use = {(uint32_t)(uintptr_t)drag->data, s->agent};
                FrameBroadcastMessage(AGENT_DOLL_UI_ITEM_ON_AGENT, (uintptr_t)&use, 0);
            }
            return 1;
        }
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // Clicks and hovering on the figure are passed to the doll's parent under the doll's
            // own ids, so the parent need not know of the inner frame. Other notifications take
            // the default path.
            if (s && n->childId == AGENT_DOLL_CHILD_FIGURE) {
                if (n->notifyId == GM_DOLL_NOTIFY_MOUSE_BUTTON) {
                    FrameNotify(s->frameId, AGENT_DOLL_NOTIFY_CLICK, n->param1, n->param2);
                    return 1;
                }
                if (n->notifyId == GM_DOLL_NOTIFY_MOUSE_OVER) {
                    FrameNotify(s->frameId, AGENT_DOLL_NOTIFY_HOVER, n->param1, 0);
                    return 1;
                }
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- profession text and name label ----

namespace {

enum : unsigned {
    NAME_TEXT_EMPTY = 1,
    LABEL_ITEM_NAME_FLAGS = 255,
    NAME_TEXT_LEVEL = 705,
    NAME_TEXT_PRIMARY = 825,
    NAME_TEXT_BOTH = 826,
    NAME_LINE_STYLE = 0x2300,
    NAME_LINE_FORMAT = 16,
    NAME_LINE_GAP = 6,
    UI_AGENT_RECORD_A = 0x10000014,
    UI_AGENT_RECORD_B = 0x1000001D,
    UI_AGENT_NAME = 0x1000001E,
};

// State of one label. When player is not 0 the name comes from the player record and agent just
// serves the profession line and the matching of update messages. frozen stops LabelFill, but not
// lines written directly by message.
struct NameLabel {
    unsigned frameId;
    unsigned agent;
    unsigned player;
    bool frozen;
};

NameLabel* LabelOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<NameLabel*>(*hdr->param) : nullptr;
}

void LabelSetLine(const NameLabel* s, unsigned child, const wchar_t* coded) {
    // A label created without a name has no name child; writing that line is then silently
    // skipped.
    if (const unsigned line = FrameGetChild(s->frameId, child))
        CtlTextMlSetCodedText(line, coded);
}

void LabelClear(NameLabel* s) {
    LabelSetLine(s, GM_AGENT_NAME_CHILD_NAME, TextEncodeId(NAME_TEXT_EMPTY));
    LabelSetLine(s, GM_AGENT_NAME_CHILD_PROFESSION, TextEncodeId(NAME_TEXT_EMPTY));
}

// The name of the item a view stands for; none while the item client does
// not hold the item's details (the view can come first).
const wchar_t* LabelItemName(unsigned item) {
    if (!item || !ItemCliValidate(item) || !ItemCliIsDetailHigh(item))
        return nullptr;
    return ItemCliGetItemDetail(item, LABEL_ITEM_NAME_FLAGS, 0);
}

void LabelFill(NameLabel* s, unsigned styles) {
    if (s->frozen)
        return;
    const bool anyAgent = (styles & GM_AGENT_NAME_STYLE_ANY_AGENT) != 0;
    // Any one of the three marks the agent as a character. Others, such as gadgets and items, get
    // no profession text unless the style admits any agent.
    const bool character = s->agent && (AgentViewIsPlayerCharacter(s->agent) || CharCliGetAgentHero(s->agent) ||
                                         CharCliGetAgentClassId(s->agent));
    // The first source that fits decides, even if it yields no name; there is no second try with a
    // later one.
    const wchar_t* name = nullptr;
    if (s->player)
        name = CharCliGetPlayerName(s->player);
    else if (s->agent && (character || anyAgent))
        name = CharCliGetAgentName(s->agent);
    else if (s->agent && AgentViewGetType(s->agent) == AGENT_VIEW_TYPE_GADGET)
        name = GadgetCliGetGadgetName(s->agent);
    else if (s->agent && AgentViewGetType(s->agent) == AGENT_VIEW_TYPE_ITEM)
        name = LabelItemName(AgentViewGetAssignedItem(s->agent));
    // A name that is not a well-formed coded text (from the server) is
    // left out; an empty one leaves the line as it was.
    if (name && *name && TextValidateCoded(name))
        LabelSetLine(s, GM_AGENT_NAME_CHILD_NAME, name);
    else if (name && *name)
        LogMsg(LOG_SEVERITY_WARNING, "GmAgentName: agent %u has a malformed name, left out", s->agent);
    const bool withLevel = !(styles & GM_AGENT_NAME_STYLE_NO_LEVEL);
    // A player without an agent shows a name but an empty profession line, since the professions
    // and the level are read from the agent's view.
    if (s->agent && (s->player || character || anyAgent))
        LabelSetLine(s, GM_AGENT_NAME_CHILD_PROFESSION, GmAgentFormatProfession(s->agent, withLevel).c_str());
    else
        LabelSetLine(s, GM_AGENT_NAME_CHILD_PROFESSION, TextEncodeId(NAME_TEXT_EMPTY));
}

void LabelSetAgent(NameLabel* s, unsigned agent, unsigned player, unsigned styles) {
    s->agent = agent;
    s->player = player;
    // Needed before the refill: LabelFill leaves the name line untouched when it finds no usable
    // name, and the former agent's name would stay. On a frozen label the refill does nothing, so
    // the lines are blank after a change of agent.
    LabelClear(s);
    LabelFill(s, styles);
}

// A missing line counts as 0 by 0, which lets the size query add up both lines without testing for
// them.
FrameSizeF LabelLineSize(unsigned line, float w, float h) {
    const FrameSizeF limits = {w, h};
    return line ? FrameCalcDims(line, &limits) : FrameSizeF{0, 0};
}

// The profession takes the width of its text and the name gets the rest. In a label 200 wide a
// profession of 40 puts the name at 46 with 154 left; if the start lies past the right edge the
// name's width is 0, not negative.
void LabelLayout(NameLabel* s, float width, float height) {
    const unsigned profession = FrameGetChild(s->frameId, GM_AGENT_NAME_CHILD_PROFESSION);
    const unsigned name = FrameGetChild(s->frameId, GM_AGENT_NAME_CHILD_NAME);
    float x = 0;
    const float lineHeight = height;
    if (profession) {
        const FrameSizeF size = LabelLineSize(profession, width, lineHeight);
        const FramePointF at = {x, -1};
        const FrameSizeF placed = {size.w, lineHeight};
        FrameSetPlacement(profession, &at, &placed);
        x += size.w + NAME_LINE_GAP;
    }
    if (name) {
        const FramePointF at = {x, -1};
        const FrameSizeF placed = {width > x ? width - x : 0, lineHeight};
        FrameSetPlacement(name, &at, &placed);
    }
}

void LabelCreate(const FrameMsgHdr* hdr) {
    NameLabel* s = new (std::nothrow) NameLabel();
    if (!s)
        return;
    *hdr->param = s;
    s->frameId = hdr->frameId;
    for (unsigned child : {(unsigned)GM_AGENT_NAME_CHILD_PROFESSION, (unsigned)GM_AGENT_NAME_CHILD_NAME}) {
        // This style leaves out both the child and, further down, the registration for name
        // changes.
        if (child == GM_AGENT_NAME_CHILD_NAME && (hdr->styles & GM_AGENT_NAME_STYLE_NO_NAME))
            continue;
        const unsigned line = FrameCreate(hdr->frameId, NAME_LINE_STYLE, child, CtlTextMlProc, nullptr,
                                          child ? L"Profession" : L"Name");
        FrameSendMessage(line, CTL_TEXTML_MSG_TEXT_FLAGS, NAME_LINE_FORMAT, 0);
        FrameSetMouseFlags(line, 0, 0xFFFFFFFFu);
    }
    if (hdr->styles & GM_AGENT_NAME_STYLE_DIM)
        FrameSetOpacity(hdr->frameId, 0.5f);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    FrameRegisterMessage(hdr->frameId, UI_VIEW_MADE);
    FrameRegisterMessage(hdr->frameId, UI_AGENT_RECORD_A);
    FrameRegisterMessage(hdr->frameId, UI_AGENT_RECORD_B);
    if (!(hdr->styles & GM_AGENT_NAME_STYLE_NO_NAME))
        FrameRegisterMessage(hdr->frameId, UI_AGENT_NAME);
    // Has to follow the creation of the lines, because it writes into them.
    LabelClear(s);
}

}  // namespace

// Builds coded text in one of four shapes: both professions, the first alone, the level alone, or
// the empty text. A negative level means none, while 0 is shown. A secondary without a primary is
// ignored and handled like no profession.
std::wstring GmFormatProfessions(unsigned primary, unsigned secondary, int level) {
    const bool hasLevel = level >= 0;
    if (primary && secondary) {
        // The abbreviations are held in local strings so that the pointers passed on stay valid
        // while the outer text is built. The 0u at the end closes the argument list and must stay
        // last.
        const std::wstring first = TextEncodeId(ConstCharGetProfessionAbbrev(primary));
        const std::wstring second = TextEncodeId(ConstCharGetProfessionAbbrev(secondary));
        return hasLevel ? TextEncodeIdArgs(NAME_TEXT_BOTH, (unsigned)TEXT_PARAM_CODED1, first.c_str(),
                                           (unsigned)TEXT_PARAM_CODED1 + 1, second.c_str(),
                                           (unsigned)TEXT_PARAM_NUM1, (unsigned)level, 0u)
                        : TextEncodeIdArgs(NAME_TEXT_BOTH, (unsigned)TEXT_PARAM_CODED1, first.c_str(),
                                           (unsigned)TEXT_PARAM_CODED1 + 1, second.c_str(), 0u);
    }
    if (primary) {
        const std::wstring first = TextEncodeId(ConstCharGetProfessionAbbrev(primary));
        return hasLevel ? TextEncodeIdArgs(NAME_TEXT_PRIMARY, (unsigned)TEXT_PARAM_CODED1, first.c_str(),
                                           (unsigned)TEXT_PARAM_NUM1, (unsigned)level, 0u)
                        : TextEncodeIdArgs(NAME_TEXT_PRIMARY, (unsigned)TEXT_PARAM_CODED1, first.c_str(), 0u);
    }
    return hasLevel ? TextEncodeIdArgs(NAME_TEXT_LEVEL, (unsigned)TEXT_PARAM_NUM1, (unsigned)level, 0u)
                    : TextEncodeId(NAME_TEXT_EMPTY);
}

std::wstring GmAgentFormatProfession(unsigned agent, bool withLevel) {
    unsigned primary = 0, secondary = 0;
    AgentViewGetProfessions(agent, &primary, &secondary);
    // 255 stands for "no level", both when the caller wants none and when the view reports it, and
    // becomes -1 for GmFormatProfessions; a level of 20 passes through as 20.
    const unsigned level = withLevel ? AgentViewGetLevel(agent) : 255u;
    return GmFormatProfessions(primary, secondary, level == 255u ? -1 : (int)level);
}

int GmAgentNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    NameLabel* s = LabelOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        LabelCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                LabelLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (s && query->result) {
                // Asks for both text widths plus the gap LabelLayout puts between them, and for
                // the taller height: 40 and 90 wide give 136. The gap here and in LabelLayout must
                // agree, or the name would not fit the size asked for.
                const FrameSizeF p = LabelLineSize(FrameGetChild(s->frameId, GM_AGENT_NAME_CHILD_PROFESSION),
                                                   query->availWidth, query->availHeight);
                const FrameSizeF n = LabelLineSize(FrameGetChild(s->frameId, GM_AGENT_NAME_CHILD_NAME),
                                                   query->availWidth, query->availHeight);
                *query->result = FrameSizeF{p.w + n.w + NAME_LINE_GAP, p.h > n.h ? p.h : n.h};
                return 1;
            }
        }
        break;
    case GM_AGENT_NAME_MSG_AGENT:
        if (s)
            LabelSetAgent(s, (unsigned)param1, 0, hdr->styles);
        return 1;
    case GM_AGENT_NAME_MSG_PLAYER:
        // The player's agent is looked up once, at this moment. If the player has none yet, the
        // update messages below find agent 0 and do nothing, so the message must be sent again to
        // pick up the agent.
        if (s)
            LabelSetAgent(s, CharCliGetPlayerAgentId((uint32_t)param1), (unsigned)param1, hdr->styles);
        return 1;
    case GM_AGENT_NAME_MSG_COLOR:
        if (s)
            for (unsigned child : {(unsigned)GM_AGENT_NAME_CHILD_NAME, (unsigned)GM_AGENT_NAME_CHILD_PROFESSION})
                if (const unsigned line = FrameGetChild(s->frameId, child))
                    FrameSendMessage(line, CTL_TEXTML_MSG_TEXT_COLOR, param1, 0);
        return 1;
    case GM_AGENT_NAME_MSG_FREEZE:
        // The sense is reversed: param1 of 0 freezes and any other value releases. Releasing does
        // not refill the lines; that waits for the next update message or a newly set agent.
        if (s)
            s->frozen = param1 == 0;
        return 1;
    case GM_AGENT_NAME_MSG_FORMAT:
        if (s)
            for (unsigned child : {(unsigned)GM_AGENT_NAME_CHILD_NAME, (unsigned)GM_AGENT_NAME_CHILD_PROFESSION})
                if (const unsigned line = FrameGetChild(s->frameId, child))
                    FrameSendMessage(line, CTL_TEXTML_MSG_TEXT_FLAGS, param1, 0);
        return 1;
    case GM_AGENT_NAME_MSG_NAME:
        if (s && param1) {
            // Writes the line directly, also on a frozen label. On one that is not frozen the next
            // LabelFill may replace the text, so freeze the label first if the text has to stay.
            const wchar_t* coded = reinterpret_cast<const wchar_t*>(param1);
            if (TextValidateCoded(coded))
                LabelSetLine(s, GM_AGENT_NAME_CHILD_NAME, coded);
        }
        return 1;
    case GM_AGENT_NAME_MSG_PROFESSION:
        if (s && param1) {
            const GmProfessionRecord* r = reinterpret_cast<const GmProfessionRecord*>(param1);
            LabelSetLine(s, GM_AGENT_NAME_CHILD_PROFESSION,
                         GmFormatProfessions(r->primary, r->secondary, r->level).c_str());
        }
        return 1;
    case UI_VIEW_MADE:
        if (s && s->agent && param1 == s->agent)
            LabelFill(s, hdr->styles);
        return 1;
    case UI_AGENT_RECORD_A:
    case UI_AGENT_RECORD_B:
    case UI_AGENT_NAME:
        // Here param1 points to a record whose first word is the agent id, unlike UI_VIEW_MADE,
        // where param1 is the id itself. Moving one of these messages to the other case would
        // misread it.
        if (s && s->agent && param1 && *reinterpret_cast<const uint32_t*>(param1) == s->agent)
            LabelFill(s, hdr->styles);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
