// Command-line parameter store: flags.
#include "base/rtl/param.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Keeps one unsigned word per flag id, zero from static initialization until ParamSetFlag stores
// into it; getter and setter apply the same range check before indexing.
unsigned s_flags[PARAM_FLAGS];

}  // namespace

unsigned ParamGetFlag(unsigned flag) {
    if (!(flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0])))) {
        AssertFail("flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))", __FILE__,
                   __LINE__);
        return 0;
    }
    return s_flags[flag - PARAM_FLAG_FIRST];
}

bool ParamSetFlag(unsigned flag, unsigned value) {
    if (!(flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0])))) {
        AssertFail("flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))", __FILE__,
                   __LINE__);
        return false;
    }
    // The word is stored as given, not reduced to 0 or 1.
    s_flags[flag - PARAM_FLAG_FIRST] = value;
    return true;
}
