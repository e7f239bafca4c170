// Item handling of the game interface (gmitemhelpers.h).  Every function
// reads the item client (which item, stack, bag and equipment slot) and the
// character client (the controlled character and the hero records) afresh
// and ends in at most one request.
//
// Whose item: the player's own inventory belongs to the controlled
// character; each active hero record names its agent and its inventory.
// A drop can outlive what it was aimed at (the hero dismissed, the item
// gone, the character changed while the drag ran): such a call is logged
// and sends nothing.  Only arguments no caller may pass (item 0, quantity
// 0, a bag slot past the last) assert.
#include "qv/ui/game/gmitemhelpers.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "net/const/itemtype.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/ui/uiapi.h"

namespace {

void GmItemPlaySound(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    UiPlaySound(path, false);
}

// The mask's nine slots; bits above them are logged and left out.
uint32_t GmItemMaskSlots(uint32_t equipMask) {
    if (equipMask != (equipMask & EQUIP_MASK_ALL))
        LogMsg(LOG_SEVERITY_WARNING, "GmItem: equipment mask 0x%X has bits past the nine slots; read as 0x%X",
               equipMask, equipMask & EQUIP_MASK_ALL);
    return equipMask & EQUIP_MASK_ALL;
}

}  // namespace

bool GmItemEquipMaskHasArmor(uint32_t equipMask) {
    return (GmItemMaskSlots(equipMask) & EQUIP_MASK_ARMOR) != 0;
}

bool GmItemEquipMaskHasWeapon(uint32_t equipMask) {
    return (GmItemMaskSlots(equipMask) & EQUIP_MASK_WEAPON) != 0;
}

unsigned GmItemGetInventoryAgent(unsigned inventoryId) {
    if (!inventoryId) {
        AssertFail("inventoryId", __FILE__, __LINE__);
        return 0;
    }
    if (inventoryId == ItemCliGetLocalInventoryId())
        return CharCliGetControlledAgent();
    for (unsigned i = 0; const ActiveHero* hero = CharCliEnumHeroes(i); ++i)
        if (hero->inventoryId == inventoryId)
            return hero->agent;
    return 0;
}

unsigned GmItemGetAgentInventory(unsigned agentId) {
    if (!agentId) {
        AssertFail("agentId", __FILE__, __LINE__);
        return 0;
    }
    // The game view asks before the server has made the character's
    // inventory: none yet.
    if (agentId == CharCliGetControlledAgent())
        return ItemCliHasLocalInventory() ? ItemCliGetLocalInventoryId() : 0;
    const ActiveHero* hero = CharCliFindHeroByAgent(agentId);
    return hero ? hero->inventoryId : 0;
}

void GmItemUseOnAgent(unsigned item, unsigned agent) {
    if (!item || !agent) {
        AssertFail(!item ? "sourceItemId" : "targetAgentId", __FILE__, __LINE__);
        return;
    }
    const bool controlled = agent == CharCliGetControlledAgent();
    if (!controlled && !CharCliFindHeroByAgent(agent)) {
        LogMsg(LOG_SEVERITY_WARNING,
               "GmItemUseOnAgent: agent %u is neither the controlled character nor a hero; item %u not used",
               agent, item);
        return;
    }
    GmItemPlaySound(GM_ITEM_SOUND_USE);
    if (controlled)
        CharCliSendMsg55(item);
    else
        CharCliSendItemPair(agent, item);
}

bool GmItemSendForAgent(unsigned agent, unsigned equipSlot, unsigned bag, unsigned slot) {
    if (!agent) {
        LogMsg(LOG_SEVERITY_WARNING, "GmItemSendForAgent: equipment slot %u has no owner; nothing taken off",
               equipSlot);
        return false;
    }
    const bool controlled = agent == CharCliGetControlledAgent();
    if (!controlled && !CharCliFindHeroByAgent(agent)) {
        LogMsg(LOG_SEVERITY_WARNING,
               "GmItemSendForAgent: agent %u is neither the controlled character nor a hero; nothing taken off",
               agent);
        return false;
    }
    GmItemPlaySound(GM_ITEM_SOUND_MOVE);
    // The bag is always one of the player's own, also for a hero's item.
    const unsigned bagId = ItemCliGetBagIdAtSlot((int)bag);
    if (controlled)
        CharCliSendItemAction3(equipSlot, bagId, slot);
    else
        CharCliSendItemAction4(agent, equipSlot, bagId, slot);
    return true;
}

bool GmItemMove(unsigned item, unsigned quantity, unsigned bag, unsigned slot) {
    if (!item || !quantity || bag >= ITEM_BAG_SLOTS) {
        AssertFail(!item ? "sourceItemId" : !quantity ? "quantity" : "targetBag < ITEM_BAG_SLOTS", __FILE__,
                   __LINE__);
        return false;
    }
    if (!ItemCliValidate(item)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmItemMove: item %u is not known (gone since the drag began); not moved",
               item);
        return false;
    }
    unsigned ownBagSlot = ITEM_BAG_SLOTS, heldItems = 0;
    ItemCliGetBagOfItem(item, &ownBagSlot, &heldItems);
    const bool bagInUse = ownBagSlot != ITEM_BAG_SLOTS;
    if (bagInUse && heldItems)
        return false;    // a bag still holding items stays where it is
    const unsigned equipSlot = ItemCliGetItemEquipSlot(item);
    const unsigned total = ItemCliGetItemQuantity(item);
    if (equipSlot == ITEM_EQUIP_SLOTS) {
        if (bagInUse) {
            ItemCliSendPlaceBag(item, bag, slot);
            return true;
        }
        if (quantity == total)
            return ItemCliSendMoveToBag(item, (int)bag, slot);
        return ItemCliSendMoveToBagSlot(item, quantity, (int)bag, slot);
    }
    // An equipped item always moves whole.
    if (quantity != total) {
        LogMsg(LOG_SEVERITY_WARNING, "GmItemMove: equipped item %u moves whole (%u of %u asked); not moved", item,
               quantity, total);
        return false;
    }
    const unsigned inventoryId = ItemCliGetItemInventoryId(item);
    if (!inventoryId) {
        LogMsg(LOG_SEVERITY_WARNING, "GmItemMove: equipped item %u lies in no inventory; not moved", item);
        return false;
    }
    return GmItemSendForAgent(GmItemGetInventoryAgent(inventoryId), equipSlot, bag, slot);
}
