// Agreement texts per territory.  The records are generated
// (constitemdata.cpp).
#include "qv/const/consteula.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

// Looks up a territory's record by its index. A bad index is reported and answered with record 0,
// and a record standing at the wrong place is reported but still returned.
const ConstEula* ConstEulaGet(unsigned territory) {
    if (!(territory < CONST_ARRSIZE(g_constEula))) {
        AssertFail("index < arrsize(s_eula)", __FILE__, __LINE__);
        territory = 0;
    }
    if (!(g_constEula[territory].territory == territory))
        AssertFail("s_eula[index].territory == index", __FILE__, __LINE__);
    return &g_constEula[territory];
}
