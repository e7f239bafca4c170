// Account-name list ordering.  Names are compared whole: comparing only
// over the shorter length would take "Aria" and "Ariadne" for equal and
// leave their order to chance.
#include "qv/ui/game/vendor/vnacctname.h"

#include "base/rtl/array.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"

namespace {

void RowName(unsigned row, TArray<wchar_t>* name) {
    FrameSendMessage(row, VN_ACCT_NAME_ROW_MSG_GET_NAME, (uintptr_t)name, 0);
    if (!name->Count() || (*name)[name->Count() - 1] != 0)
        name->Add(0);
}

}  // namespace

int VnAcctNameCompareRows(unsigned rowA, unsigned rowB) {
    TArray<wchar_t> a, b;
    RowName(rowA, &a);
    RowName(rowB, &b);
    return StrCmp(a.Ptr(), b.Ptr());
}
