// Text styles.  The records are generated (consttextdata.cpp).
#include "qv/const/consttxtstyle.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

// Hands out a pointer into the shared generated table, not a copy; the fallback means the result
// is never null.
const ConstTextStyleRecord* ConstTextStyleGet(unsigned index) {
    if (!(index < CONST_TEXT_STYLES)) {
        AssertFail("index < arrsize(s_textStyle)", __FILE__, __LINE__);
        index = 0;
    }
    return &g_constTextStyle[index];
}
