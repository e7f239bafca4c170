#include "base/os/win32/oswindow.h"

static char s_appTitle[256] = "The application";
static unsigned s_appFlags;

void OsSetAppTitle(const char* title, unsigned flags) {
    unsigned i = 0;
    if (title)
        for (; i < sizeof(s_appTitle) - 1 && title[i]; ++i)
            s_appTitle[i] = title[i];
    s_appTitle[i] = 0;
    s_appFlags = flags;
}

unsigned OsGetAppFlags() {
    return s_appFlags;
}
