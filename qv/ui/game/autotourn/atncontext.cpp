// Tournament window context.
#include "qv/ui/game/autotourn/atncontext.h"

#include <new>
#include <unordered_map>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Keeps one map behind a file-level pointer that is null until creation and null again after
// destruction. Reset, get and set assert and change nothing without it, while the count and
// existence queries quietly accept its absence.
struct AtnContext {
    std::unordered_map<uint32_t, uint32_t> instances;   // tournament id -> instance
};

AtnContext* s_context;

}  // namespace

void AtnContextCreate() {
    if (s_context) {
        AssertFail("!s_context", __FILE__, __LINE__);
        return;
    }
    s_context = new (std::nothrow) AtnContext();
}

// Deleting null does nothing, so this may run without a context. Clearing the pointer lets a later
// create pass its check.
void AtnContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

void AtnContextReset() {
    if (!s_context) {
        AssertFail("s_context", __FILE__, __LINE__);
        return;
    }
    s_context->instances.clear();
}

uint32_t AtnContextGetInstance(uint32_t tournamentId) {
    if (!s_context) {
        AssertFail("s_context", __FILE__, __LINE__);
        return 0;
    }
    const auto found = s_context->instances.find(tournamentId);
    return found == s_context->instances.end() ? 0 : found->second;
}

void AtnContextSetInstance(uint32_t tournamentId, uint32_t instance) {
    if (!s_context) {
        AssertFail("s_context", __FILE__, __LINE__);
        return;
    }
    // A zero is not stored, so a lookup that gives 0 means there is no entry, and the count covers
    // real choices.
    if (instance)
        s_context->instances[tournamentId] = instance;
    else
        s_context->instances.erase(tournamentId);
}

unsigned AtnContextCount() {
    return s_context ? (unsigned)s_context->instances.size() : 0;
}

bool AtnContextExists() {
    return s_context != nullptr;
}
