// Guild window context: three words that survive the guild window's
// openings.  The game-UI context creates, resets and destroys it; the
// navigation frame and the pages read and write it through
// GuildContextGet.
#include "qv/ui/game/guild/guildcontext.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

GuildContext* s_context;

}  // namespace

void GuildContextCreate() {
    if (s_context) {
        AssertFail("!s_context", __FILE__, __LINE__);
        return;
    }
    s_context = new GuildContext();
    *s_context = GuildContext{};
}

void GuildContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

void GuildContextReset() {
    if (!s_context) {
        AssertFail("s_context", __FILE__, __LINE__);
        return;
    }
    *s_context = GuildContext{};
}

GuildContext* GuildContextGet() {
    if (!s_context)
        AssertFail("s_context", __FILE__, __LINE__);
    return s_context;
}
