// Book window: the process-wide book context.
#include "qv/ui/game/book/bkcontext.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {
// Holds the process's one book context: BookContextCreate must come before BookContextGet, and a
// second create asserts and keeps the existing context until BookContextDestroy frees it.
BookContext* s_context = nullptr;
}

void BookContextCreate() {
    if (s_context) {
        AssertFail("!s_context", __FILE__, __LINE__);
        return;
    }
    s_context = new BookContext();
}

void BookContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

BookContext* BookContextGet() {
    if (!s_context)
        AssertFail("s_context", __FILE__, __LINE__);
    return s_context;
}
