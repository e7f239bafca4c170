// Store checkout page: cart, totals, payment and billing address.
// Until it is built the page is an empty frame that logs so once and leaves
// the order record as the store frame zeroed it.
#include "qv/ui/store/storecheckout.h"

#include <wchar.h>

#include "qv/ui/store/storeapi.h"

#include "base/rtl/log.h"

int StoreCheckoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the checkout page is not built");
    return FrameDefProc(hdr, param1, param2);
}

// ---- country and state order ----

uint32_t StoreCountryCodePack(const char* code) {
    if (!code || !code[0])
        return 0;
    return StoreCountryCodeWord(code[0], code[1]);
}

void StoreCountryCodeUnpack(uint32_t data, char code[3]) {
    code[0] = static_cast<char>(data & 0xFF);
    code[1] = code[0] ? static_cast<char>((data >> 8) & 0xFF) : 0;
    code[2] = 0;
}

int StoreCountrySortCompare(const wchar_t* text1, uint32_t code1, const wchar_t* text2, uint32_t code2) {
    static const uint32_t kFirst[] = {
        StoreCountryCodeWord('_', '_'), StoreCountryCodeWord('C', 'A'), StoreCountryCodeWord('F', 'R'),
        StoreCountryCodeWord('D', 'E'), StoreCountryCodeWord('I', 'T'), StoreCountryCodeWord('E', 'S'),
        StoreCountryCodeWord('G', 'B'), StoreCountryCodeWord('U', 'S'),
    };
    for (uint32_t code : kFirst) {
        bool is1 = code1 == code;
        bool is2 = code2 == code;
        if (is1 != is2)
            return is2 ? 1 : 0;     // the entry with the listed code goes first
    }
    if (!text1 || !text2)
        return 0;
    return _wcsicmp(text1, text2) > 0 ? 1 : 0;
}
