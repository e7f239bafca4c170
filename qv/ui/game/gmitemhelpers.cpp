// Item helpers of the game interface (interim: built with the item
// windows; until then no agent has an inventory here).
#include "qv/ui/game/gmitemhelpers.h"

#include "base/rtl/log.h"

unsigned GmItemGetAgentInventory(unsigned agentId) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmItemGetAgentInventory (agent %u): not built", agentId);
    return 0;
}

bool GmItemEquipMaskHasWeapon(unsigned equipMask) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmItemEquipMaskHasWeapon (mask 0x%X): not built", equipMask);
    return false;
}

bool GmItemMove(unsigned item, unsigned quantity, unsigned bag, unsigned slot) {
    LogMsg(LOG_SEVERITY_WARNING, "GmItemMove (item %u, %u to bag %u slot %u): not built", item, quantity, bag, slot);
    return false;
}

void GmItemUseOnAgent(unsigned item, unsigned agent) {
    LogMsg(LOG_SEVERITY_WARNING, "GmItemUseOnAgent (item %u, agent %u): not built", item, agent);
}
