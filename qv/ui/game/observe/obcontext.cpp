// Observer-mode context: one program-wide object that holds no state of its
// own; its life marks the game-UI context's (created and destroyed with it,
// checked at every reset).
#include "qv/ui/game/observe/obcontext.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

struct ObContext {
    uint8_t unused;
};

ObContext* s_context;

}  // namespace

void ObContextCreate() {
    if (s_context) {
        AssertFail("!s_context", __FILE__, __LINE__);
        return;
    }
    s_context = new ObContext{};
}

void ObContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

void ObContextCheck() {
    if (!s_context)
        AssertFail("s_context", __FILE__, __LINE__);
}
