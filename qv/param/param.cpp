// Command-line parameter store: values.
#include "qv/param/param.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Static storage starts zeroed, so a value never set reads as 0.
unsigned s_values[PARAM_VALUES];

}  // namespace

unsigned ParamGetValue(unsigned id) {
    // Unsigned subtraction wraps for ids below 51, so the one upper-bound test rejects both sides:
    // 54 gives 3, 50 gives 4294967295.
    unsigned index = id - PARAM_VALUE_FIRST;
    ASSERT(index < PARAM_VALUES);
    if (index >= PARAM_VALUES)
        return 0;
    return s_values[index];
}

void ParamSetValue(unsigned id, unsigned value) {
    unsigned index = id - PARAM_VALUE_FIRST;
    ASSERT(index < PARAM_VALUES);
    if (index >= PARAM_VALUES)
        return;
    s_values[index] = value;
}
