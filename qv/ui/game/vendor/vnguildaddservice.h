// The guild service purchase page of the merchant window (service
// CHAR_TRANSACTION_GUILD_ADD_SERVICE): the services the merchant offers
// (services 1-14, the record's offered mask), the ones the guild owns
// marked, the selected one in detail, and Buy for its gold price (game
// message 59 {service, price}).  A done purchase marks the service owned
// and posts text 1834 to the chat.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/const/constguild.h"        // GUILD_SERVICES: services below it; it = none

enum : unsigned {
    VN_GUILD_SVC_CHILD_TEXT = 0,
    VN_GUILD_SVC_CHILD_BUY = 1,
    VN_GUILD_SVC_CHILD_CLOSE = 2,
    VN_GUILD_SVC_CHILD_LIST = 3,        // view over a selectable frame list
    VN_GUILD_SVC_CHILD_DETAIL = 4,
    VN_GUILD_SVC_CHILD_ERROR = 5,

    // Service entry.
    VN_GUILD_ENTRY_STYLE_DETAIL = 0x1000,
    VN_GUILD_ENTRY_CHILD_ICON = 0,
    VN_GUILD_ENTRY_CHILD_OWNED = 1,
    VN_GUILD_ENTRY_CHILD_NAME = 2,
    VN_GUILD_ENTRY_CHILD_DESCRIPTION = 3,
    VN_GUILD_ENTRY_CHILD_PRICE = 4,
    VN_GUILD_ENTRY_CHILD_HIGHLIGHT = 5,
    VN_GUILD_ENTRY_MSG_DESELECT = 70,
    VN_GUILD_ENTRY_MSG_SELECT = 71,
    VN_GUILD_ENTRY_MSG_SET_OWNED = 72,  // param1 owned flag
    VN_GUILD_ENTRY_MSG_SET_SERVICE = 73,// param1 service

    VN_GUILD_SVC_ART = 175137,          // the service icons, 14 of 64 x 64
    VN_GUILD_SVC_TEXT_DONE = 1834,
    VN_GUILD_SVC_CHAT = 10,
};

// Create parameter of a list entry.
struct VnGuildServiceEntryCreate {
    uint32_t service;
    uint32_t owned;
};

int VnGuildAddServiceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnGuildServiceEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Texts, icon and price of a service (0-14; others: none).
unsigned VnGuildServiceNameText(unsigned service);
unsigned VnGuildServiceDescriptionText(unsigned service);
int VnGuildServiceIcon(unsigned service);       // -1: none
uint32_t VnGuildServicePrice(unsigned service);
// The list of a page (the selectable frame list inside child 3).
unsigned VnGuildServiceList(unsigned page);
