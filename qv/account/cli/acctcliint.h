// The account client's context (property slot 10), shared by its files.
#pragma once
#include "qv/account/cli/acctcli.h"
#include "qv/account/cli/accttemplate.h"

struct AccountClientContext {
    TArray<AccountFeature> features{21};       // sorted by id
    TArray<AccountPromotion> promotions{12};   // the first is the running one
    AccountTemplates templates;
    // Unlocks.
    TBitArray flagBits{64};                    // account flag bits 0..255
    AccountUnlockSet unlocks;                  // committed
    AccountUnlockSet pending;                  // filled by message 27
    TBitArray unlockedSkills{16};
    uint32_t receivedFlags = 0;                // bit 0: a pending list was committed
};

// The context of the current property context (made when missing).
AccountClientContext* AcctCliGetContext();
