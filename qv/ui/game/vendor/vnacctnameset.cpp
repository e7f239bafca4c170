// Name comparison of the account name lists, and the interim of the
// account name page.
#include "qv/ui/game/vendor/vnacctnameset.h"

#include <wchar.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "qv/ui/game/vendor/vnframe.h"

namespace {

void RowName(unsigned row, TArray<wchar_t>* name) {
    name->Clear();
    FrameSendMessage(row, VN_ACCT_NAME_MSG_GET_NAME, 0, reinterpret_cast<uintptr_t>(name));
    name->Add(0);
}

}  // namespace

int VnAcctNameSortFunc(unsigned rowA, unsigned rowB) {
    TArray<wchar_t> a, b;
    RowName(rowA, &a);
    RowName(rowB, &b);
    return wcscmp(a.Ptr(), b.Ptr()) > 0 ? 1 : 0;
}

int VnAcctNameSetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnAcctNameSetProc", hdr, param1, param2);
}
