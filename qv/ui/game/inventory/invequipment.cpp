// Equipment panel (invequipment.h).
//
// The panel keeps the agent it shows, that agent's inventory and the item
// id each of the nine equipment slots shows; everything else is read from
// the item, character and guild clients when they report a change.  The
// children are placed by the form "Inventory-Equipment".
//
// A hero shows neither the set button, the gold, the cape, the
// visibility controls nor the costume slots, and its armour slots are
// locked (flag 0x100): a hero's armour can be neither dragged out nor
// replaced here.  The cape's visibility control is shown only for the
// controlled character of a guild whose status has a cape (20 or more).
#include "qv/ui/game/inventory/invequipment.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/game/inventory/invvisibilitystatus.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

// EQUIP_SLOTS must agree with the arrays of nine in the header and with child ids 3 to 11. The
// SLOT_FLAG values are separate bits that RefreshSlot combines.
enum : unsigned {
    EQUIP_SLOTS = 9,
    BTN_CHECK_STYLE = 0x20000,
    GOLD_STYLES = 0x9000,
    TEXT_CONFIG_SETS = 1160,
    TEXT_PVP_ITEM = 50515,
    TEXT_SAVE_LOAD_TIP = 54245,
    TIP_FLAGS = 0x1000,
    TIP_OWNER = 10,
    TIP_PLACE = 5,
    BACKGROUND_TEXTURE_FLAGS = 16,
    BACKGROUND_TEX_OP = 7,
    BACKGROUND_MATERIAL_FLAGS = 992,   // the interface's sort group
    SLOT_FLAG_NOT_IN_EFFECT = 0x8,
    SLOT_FLAG_HANDS = 0x80,
    SLOT_FLAG_LOCKED = 0x100,
    CONTROLLED_FLAG_11 = 1,
    UI_GUILD_OWN_1 = 0x100000C9,
    UI_GUILD_OWN_2 = 0x100000CA,
    UI_GUILD_STATUS = 0x100000D5,
};

// The row number is the equipment slot, and the same number gives the child id, the class bit and
// the place in EquipPanel::items, so rows cannot be reordered on their own. Helm is row 4: child
// 7, class bit 0x10, empty kind 0.
struct EquipSlotRow {
    const wchar_t* name;
    unsigned emptyKind;
};
const EquipSlotRow EQUIP_SLOT_ROWS[EQUIP_SLOTS] = {
    {L"PrimaryHand", 6}, {L"SecondaryHand", 7}, {L"ChestArmor", 1}, {L"LegArmor", 3}, {L"Helm", 0},
    {L"Boots", 5},       {L"Gloves", 2},        {L"Costume1", 14},  {L"Costume2", 9},
};
// The position is the visibility part, passed to the control as its parameter. VisCape must stay
// first, because RefreshCape takes INV_EQUIP_CHILD_VIS_FIRST for the cape's control.
const wchar_t* const VIS_NAMES[INV_VIS_PARTS] = {L"VisCape", L"VisHelm", L"VisCostume1", L"VisCostume2"};

// Starts zeroed: no agent, no inventory, nine empty slots. The item ids are kept so that a change
// report naming only an item can be matched to this panel without asking the client.
struct EquipPanel {
    unsigned frameId;
    uint32_t agent;
    unsigned inventory;
    uint32_t items[EQUIP_SLOTS];
};

EquipPanel* PanelGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<EquipPanel*>(*hdr->param) : nullptr;
}

unsigned Child(const EquipPanel* p, unsigned code) {
    return FrameGetChild(p->frameId, code);
}

// Agent 0 is not the player, even when there is no controlled agent either. Callers that want an
// unset agent treated like the player add that test themselves.
bool IsPlayer(const EquipPanel* p) {
    return p->agent != 0 && p->agent == CharCliGetControlledAgent();
}

void SetTextTip(unsigned frame, unsigned textId) {
    if (!frame)
        return;
    const wchar_t* coded = TextEncodeId(textId);
    // The size is in bytes and includes the terminator: a coded text of 5 characters is passed as
    // 6, or 12 bytes with a 2-byte wchar_t.
    FrameSetTip(frame, TIP_FLAGS, UiTipTextProc, coded, (unsigned)((StrLen(coded) + 1) * sizeof(wchar_t)));
    FrameSetTipPlacement(frame, TIP_OWNER, TIP_PLACE, 0, 0);
}

// Brings one slot in line with the item client: it stores the id, then sends the slot its item,
// flags and kind. It relies on p->agent and p->inventory being current, so ShowAgent sets both
// first.
void RefreshSlot(EquipPanel* p, unsigned s) {
    if (s >= EQUIP_SLOTS) {
        AssertFail("equipSlot < ITEM_EQUIP_SLOTS", __FILE__, __LINE__);
        return;
    }
    const unsigned slot = Child(p, INV_EQUIP_CHILD_SLOT_FIRST + s);
    if (!slot) {
        AssertFail("slotFrame", __FILE__, __LINE__);
        return;
    }
    unsigned shown = 0;
    // With no inventory the slot is emptied and the client is not asked. The call fills in shown,
    // which together with an item decides the not-in-effect flag.
    const uint32_t item = p->inventory ? ItemCliGetEquippedItem(p->inventory, s, &shown) : 0;
    p->items[s] = item;
    FrameSendMessage(slot, INV_SLOT_MSG_ITEM, item, 0);
    uint32_t flags = 0;
    if (item && !shown)
        flags |= SLOT_FLAG_NOT_IN_EFFECT;
    // Slots 0 and 1, the hands, take the first branch and so are never locked, even for a hero. A
    // hand item not in effect gives 0x88; a hero's helm in effect gives 0x100.
    if (s <= 1)
        flags |= SLOT_FLAG_HANDS;
    else if (p->agent && CharCliFindHeroByAgent(p->agent))
        flags |= SLOT_FLAG_LOCKED;
    FrameSendMessage(slot, INV_SLOT_MSG_FLAGS, flags, 0);
    // An empty slot shows the background kind of its own row, while occupied slots share a single
    // kind.
    FrameSendMessage(slot, INV_SLOT_MSG_KIND, item ? (unsigned)INV_EQUIP_KIND_OCCUPIED : EQUIP_SLOT_ROWS[s].emptyKind, 0);
}

void RefreshSlots(EquipPanel* p) {
    for (unsigned s = 0; s < EQUIP_SLOTS; ++s)
        RefreshSlot(p, s);
}

// This asks about the player's own guild, whichever agent the panel shows. Status 19 gives no
// cape, 20 gives one.
bool HasCape() {
    return GuildCliGetGuildStatus(GuildCliGetOwnGuildIndex()) >= INV_EQUIP_CAPE_STATUS;
}

// Runs when the panel is built, when the agent changes and when the guild reports a change. The
// slot's kind and tip depend on the guild alone; only the visibility control also looks at the
// agent.
void RefreshCape(EquipPanel* p) {
    const bool cape = HasCape();
    const unsigned slot = Child(p, INV_EQUIP_CHILD_CAPE);
    if (slot) {
        FrameSendMessage(slot, INV_SLOT_MSG_KIND, cape ? INV_EQUIP_KIND_CAPE : INV_EQUIP_KIND_NO_CAPE, 0);
        SetTextTip(slot, cape ? INV_EQUIP_TEXT_CAPE : INV_EQUIP_TEXT_NO_CAPE);
    }
    // The cape's control follows both the guild and the agent shown.
    if (unsigned vis = Child(p, INV_EQUIP_CHILD_VIS_FIRST))
        FrameShow(vis, cape && (IsPlayer(p) || !p->agent) ? 1 : 0);
}

void ShowBackground(EquipPanel* p) {
    const unsigned image = Child(p, INV_EQUIP_CHILD_BACKGROUND);
    if (!image)
        return;
    const unsigned file = IsPlayer(p) ? INV_EQUIP_ART_PLAYER : INV_EQUIP_ART_HERO;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(file, path);
    // If the texture or the material cannot be made, the function returns before any message is
    // sent, so the image child keeps what it had.
    HGrTexture texture = GrTextureCreateFromFile(path, BACKGROUND_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "GmInvEquipment: background file %u has no texture", file);
        return;
    }
    const unsigned op = BACKGROUND_TEX_OP;
    const uint32_t flags = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, BACKGROUND_MATERIAL_FLAGS, 0);
    // Closed before the material is tested, so the texture handle is released whether or not the
    // material was made.
    HandleClose(texture);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "GmInvEquipment: background file %u has no material", file);
        return;
    }
    CtlImgImage record = {};
    record.texSize = {1.0f, 1.0f};
    record.texOrigin = {0, 0};
    record.imageSize = {256.0f, 256.0f};
    record.material = material;
    FrameSendMessage(image, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&record, 0);
    // The material handle has to stay open until the message above has returned, since the record
    // carries it.
    HandleClose(material);
}

// Setting the agent already shown does nothing; changes to that agent's equipment arrive through
// PanelMessage instead. For a new agent, the agent and inventory are stored first because every
// step after them reads one or both.
void ShowAgent(EquipPanel* p, uint32_t agent) {
    if (agent == p->agent && p->frameId)
        return;
    p->agent = agent;
    p->inventory = agent ? GmItemGetAgentInventory(agent) : 0;
    ShowBackground(p);
    // No agent counts as the player here, so the player's controls are shown.
    const bool player = IsPlayer(p) || !agent;
    // These are child ids: 1 the set button, 13 the gold, 15 the cape, 17 to 20 the visibility
    // controls, 10 and 11 the costume slots (equipment slots 7 and 8 plus 3). They are written as
    // numbers, so a change to the header's ids must be repeated here.
    for (unsigned code : {1u, 13u, 15u, 17u, 18u, 10u, 11u, 19u, 20u})
        if (unsigned child = Child(p, code))
            FrameShow(child, player ? 1 : 0);
    // Must follow the loop, which shows child 17 for the player whether or not the guild has a
    // cape; this call hides it again when there is none.
    RefreshCape(p);
    RefreshSlots(p);
    FrameSendMessage(Child(p, INV_EQUIP_CHILD_DOLL), AGENT_DOLL_MSG_SET_AGENT, agent, 0);
    FrameSendMessage(Child(p, INV_EQUIP_CHILD_SAVE_LOAD), TEMPLATES_MENU_MSG_SET_AGENT, agent, 0);
}

// Returns 0 when the frame could not be made, after logging it, and callers skip their further
// setup. The layers in use run from 0 for the background, 1 for the doll and 2 for the slots up to
// 5 for the gold.
unsigned CreateChild(EquipPanel* p, unsigned styles, unsigned code, FRAMEPROC proc, void* param, const wchar_t* name,
                     int layer) {
    const unsigned id = FrameCreate(p->frameId, styles, code, proc, param, name);
    if (id)
        FrameSetLayer(id, layer);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmInvEquipment: child %u was not created", code);
    return id;
}

void PanelCreate(EquipPanel* p) {
    FrameSetMouseFlags(p->frameId, 0, ~0u);
    // Each message registered here has its case in PanelMessage; a new one needs both.
    for (unsigned msg : {(unsigned)INV_BAG_UI_USE_AGENT, (unsigned)UI_GUILD_OWN_1, (unsigned)UI_GUILD_OWN_2,
                         (unsigned)UI_GUILD_STATUS, (unsigned)ITEM_UI_ITEM_CHANGED, (unsigned)ITEM_UI_EQUIP_SHOWN,
                         (unsigned)ITEM_UI_EQUIP_REMOVED})
        FrameRegisterMessage(p->frameId, msg);
    CreateChild(p, 0, INV_EQUIP_CHILD_BACKGROUND, CtlImgProc, nullptr, L"Background", 0);
    if (unsigned btn = CreateChild(p, BTN_CHECK_STYLE, INV_EQUIP_CHILD_CONFIG_SETS, UiCtlBtnProc, nullptr,
                                   L"ConfigEquipSets", 4)) {
        FrameSetSubclassFlags(btn, UiCtlBtnProc, UI_CTL_BTN_COMPACT, 0);
        CtlBtnSetCodedText(btn, TextEncodeId(TEXT_CONFIG_SETS));
    }
    CreateChild(p, 0, INV_EQUIP_CHILD_DOLL, GmAgentDollProc, nullptr, L"Doll", 1);
    for (unsigned s = 0; s < EQUIP_SLOTS; ++s) {
        // The class is a single bit per slot, 1 shifted by the slot number: slot 0 takes 1, slot 4
        // takes 16.
        if (unsigned slot = CreateChild(p, 0, INV_EQUIP_CHILD_SLOT_FIRST + s, GmInvSlotProc, nullptr,
                                        EQUIP_SLOT_ROWS[s].name, 2))
            FrameSendMessage(slot, INV_SLOT_MSG_CLASS, 1u << s, 0);
        // The agent is still 0 at this point, so each slot starts out empty with its own
        // background kind.
        RefreshSlot(p, s);
    }
    if (unsigned gold = CreateChild(p, GOLD_STYLES, INV_EQUIP_CHILD_GOLD, GmGoldProc, nullptr, L"Gold", 5))
        FramePushClass(gold, UiCtlPanelProc, 0);
    CreateChild(p, 0, INV_EQUIP_CHILD_CAPE, GmInvSlotProc, nullptr, L"Cape", 2);
    // The part number travels in the pointer itself; there is no object behind it.
    for (unsigned v = 0; v < INV_VIS_PARTS; ++v)
        CreateChild(p, 0, INV_EQUIP_CHILD_VIS_FIRST + v, GmInvVisibilityStatusProc, (void*)(uintptr_t)v, VIS_NAMES[v],
                    3);
    const bool flag11 = (CharCliIsControlledFlag11() & CONTROLLED_FLAG_11) != 0;
    if (unsigned menu = CreateChild(p, flag11 ? 0 : 1, INV_EQUIP_CHILD_SAVE_LOAD, TemplatesStorageMenuProc, nullptr,
                                    L"SaveLoad", 3)) {
        FrameSendMessage(menu, TEMPLATES_MENU_MSG_SET_TYPE, 1, 0);
        SetTextTip(menu, TEXT_SAVE_LOAD_TIP);
    }
    // The PvP item button exists only when both conditions held as the panel was created. They are
    // not tested again later.
    if (flag11 && MissionCliGetMap() == 0)
        if (unsigned btn = CreateChild(p, BTN_CHECK_STYLE, INV_EQUIP_CHILD_PVP_ITEM, UiCtlBtnProc, nullptr, L"PvpItem",
                                       3))
            CtlBtnSetCodedText(btn, TextEncodeId(TEXT_PVP_ITEM));
    // Applied once the children exist, because the form finds them by the names given at creation.
    FrameApplyForm(p->frameId, L"Inventory-Equipment");
    RefreshCape(p);
}

void PanelNotify(EquipPanel* p, const FrameNotifyRecord* n) {
    // Children 3 to 11 are the equipment slots, so child 7 is slot 4. Notifications from them end
    // here, whatever their kind.
    if (n->childId >= INV_EQUIP_CHILD_SLOT_FIRST && n->childId < INV_EQUIP_CHILD_SLOT_FIRST + EQUIP_SLOTS) {
        const unsigned s = n->childId - INV_EQUIP_CHILD_SLOT_FIRST;
        const uint32_t item = (uint32_t)n->param1;
        // Dropping an item on the slot that already shows it is ignored, as is a drop without an
        // item. The stored id is not changed here; it follows in RefreshSlot once the client
        // reports the change.
        if (n->notifyId == INV_SLOT_NOTIFY_CLASS_DROP && item && item != p->items[s]) {
            const uint32_t words[2] = {item, p->agent};
            FrameBroadcastMessage(INV_BAG_UI_USE, (uintptr_t)words, 0);
        }
        return;
    }
    if (n->childId == INV_EQUIP_CHILD_CONFIG_SETS && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
        FrameNotify(p->frameId, INV_EQUIP_NOTIFY_6, 0, 0);
    else if (n->childId == INV_EQUIP_CHILD_PVP_ITEM && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
        FrameNotify(p->frameId, INV_EQUIP_NOTIFY_7, 0, 0);
}

bool PanelMessage(EquipPanel* p, const FrameMsgHdr* hdr, uintptr_t param1) {
    // Only a view of param1: for INV_EQUIP_MSG_SET_AGENT it is a plain number, so w may be read
    // only in the cases whose param1 is a record.
    const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
    switch (hdr->msgId) {
    case INV_EQUIP_MSG_SET_AGENT:
        ShowAgent(p, (uint32_t)param1);
        return true;
    case INV_EQUIP_MSG_GET_STATE:
        if (GmInvEquipState* out = reinterpret_cast<GmInvEquipState*>(param1)) {
            out->agent = p->agent;
            for (unsigned s = 0; s < EQUIP_SLOTS; ++s)
                out->items[s] = p->items[s];
        }
        return true;
    case INV_BAG_UI_USE_AGENT: {
        // The answer goes into the record's second word; the first is left alone. The null test is
        // made before stepping forward, as a null pointer plus one would no longer look null.
        uint32_t* out = w ? reinterpret_cast<uint32_t*>(param1) + 1 : nullptr;
        if (!out) {
            AssertFail("selectedAgentId", __FILE__, __LINE__);
            return true;
        }
        *out = p->agent;
        return true;
    }
    case ITEM_UI_EQUIP_SHOWN:
    case ITEM_UI_EQUIP_REMOVED:
    case ITEM_UI_ITEM_CHANGED: {
        // A record of the shown inventory, or of an item a slot shows.
        const uint32_t item = !w ? 0 : hdr->msgId == ITEM_UI_ITEM_CHANGED ? w[0] : w[1];
        // The equip messages carry the inventory in word 0 and the item in word 1, while
        // ITEM_UI_ITEM_CHANGED carries the item in word 0, so only the first kind can match by
        // inventory.
        bool ours = w && hdr->msgId != ITEM_UI_ITEM_CHANGED && w[0] == p->inventory;
        // An item id of 0 never matches, otherwise each empty slot would claim the record.
        for (unsigned s = 0; s < EQUIP_SLOTS && !ours; ++s)
            ours = item && p->items[s] == item;
        if (ours)
            RefreshSlots(p);
        return true;
    }
    case UI_GUILD_OWN_1:
    case UI_GUILD_OWN_2:
        RefreshCape(p);
        return true;
    case UI_GUILD_STATUS:
        // Reports about other guilds are ignored.
        if (w && w[0] == GuildCliGetOwnGuildIndex())
            RefreshCape(p);
        return true;
    default:
        return false;
    }
}

}  // namespace

// The range test comes first, so a slot of 9 or more gives INV_SLOT_KIND_NONE and never reads past
// the table.
unsigned GmInvEquipEmptyKind(unsigned equipSlot) {
    return equipSlot < EQUIP_SLOTS ? EQUIP_SLOT_ROWS[equipSlot].emptyKind : (unsigned)INV_SLOT_KIND_NONE;
}

bool GmInvEquipmentGetState(unsigned frameId, uint32_t* agent, uint32_t items[9]) {
    if (!FrameIsValid(frameId))
        return false;
    GmInvEquipState state = {};
    // Agent 0 is a valid answer, so all bits set marks a frame that did not reply. In that case
    // the caller's variables stay untouched.
    state.agent = ~0u;
    FrameSendMessage(frameId, INV_EQUIP_MSG_GET_STATE, (uintptr_t)&state, 0);
    if (state.agent == ~0u)
        return false;
    *agent = state.agent;
    for (unsigned s = 0; s < EQUIP_SLOTS; ++s)
        items[s] = state.items[s];
    return true;
}

int GmInvEquipmentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    EquipPanel* p = PanelGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (p) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // The braces zero every field, which PanelCreate depends on when it refreshes the slots.
        p = new (std::nothrow) EquipPanel{};
        if (!p)
            return 0;
        // The frame id must be in place before PanelCreate, since every child is created and
        // looked up through it.
        p->frameId = hdr->frameId;
        *hdr->param = p;
        PanelCreate(p);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (p)
                PanelNotify(p, n);
        break;
    default:
        // Messages below FRAME_MSG_EX skip PanelMessage and go straight to FrameDefProc.
        if (p && hdr->msgId >= FRAME_MSG_EX && PanelMessage(p, hdr, param1))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
