// UI context.
//
// UiStartup creates it and UiShutdown destroys it; in between, account data
// that names another account (its four-word key) resets everything that
// belonged to the previous one.  The minute counters are the play-time
// notice's: the root frame compares them with the clock.
#include "qv/ui/uicontext.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/rtltime.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/uidistrictcountscontext.h"

namespace {

UiContext* s_context;

}  // namespace

void UiContextCreate() {
    if (s_context) {
        AssertFail("!s_context", __FILE__, __LINE__);
        return;
    }
    s_context = new UiContext();
    s_context->startMinute = s_context->lastNoticeMinute = TimeGetMinutes();
    DistrictCountsCreate();
    GmContextCreate();
}

void UiContextDestroy() {
    if (!s_context)
        return;
    DistrictCountsDestroy();
    GmContextDestroy();
    delete s_context;
    s_context = nullptr;
}

void UiContextUpdate(const uint32_t accountKey[UI_ACCOUNT_KEY_WORDS]) {
    if (!s_context) {
        AssertFail("s_context", __FILE__, __LINE__);
        return;
    }
    if (!memcmp(s_context->accountKey, accountKey, sizeof(s_context->accountKey)))
        return;
    DistrictCountsClear();
    GmContextReset();
    memcpy(s_context->accountKey, accountKey, sizeof(s_context->accountKey));
    s_context->startMinute = s_context->lastNoticeMinute = TimeGetMinutes();
}

UiContext* UiContextGet() {
    if (!s_context)
        AssertFail("s_context", __FILE__, __LINE__);
    return s_context;
}
