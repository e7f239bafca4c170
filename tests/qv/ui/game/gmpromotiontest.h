// Promotion window fixtures: the account features the window chooses
// from, and the texts of the promotion table it composes (promotion 1).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "net/gamelib/gcaccount.h"
#include "qv/const/constaccount.h"
#include "qv/ui/game/gmpromotion.h"

// The account has exactly these feature codes (account features code - 11).
inline void GmPromotionTestFeatures(const std::vector<unsigned>& codes) {
    std::vector<uint8_t> bytes;
    for (unsigned code : codes) {
        const unsigned id = code - GM_PROMOTION_FEATURE_OFFSET;
        // The id goes in low byte first: code 80 less the offset 11 is 69, stored as 69, 0, 1, 0.
        const uint8_t entry[4] = {(uint8_t)id, (uint8_t)(id >> 8), 1, 0};
        bytes.insert(bytes.end(), entry, entry + 4);
    }
    // An empty list goes in as size 0 with a null pointer, leaving the account without features.
    GcAccountSetFeatures((unsigned)bytes.size(), bytes.empty() ? nullptr : bytes.data());
}

inline unsigned GmPromotionTestStringCount() {
    // Covers the fixed indices filled below, the highest being 82765; a larger table id raises it
    // to id + 1, so 92000 would give 92001.
    unsigned count = 92000;
    for (unsigned feature : {78u, 80u})
        for (unsigned id : {ConstAccountGetPromotionField(1, feature), ConstAccountGetPromotionValue(1, feature)})
            if (id >= count)
                count = id + 1;
    return count;
}

// Writes by index without resizing, so the vector must already hold GmPromotionTestStringCount()
// entries.
inline void GmPromotionTestStrings(std::vector<std::wstring>* strings) {
    std::vector<std::wstring>& s = *strings;
    s[82404] = L"Feature offer %num1%: %str1% / %str2%";
    s[82405] = L"Offer %num1%: %str1% / %str2%";
    s[81955] = L"Other offer %num1%: %str1% / %str2%";
    s[81953] = L"Active %num1%: %str1% until %str2%, %str3% left.";
    s[81954] = L"Countdown %num1%: %str1%. Ends in %str2%.";
    s[82406] = L" %str1%";
    s[82765] = L" Take it now.";
    // The countdown test searches for "59 s" and "0 h 1 min", so these two formats and its
    // expectations must change together.
    s[1635] = L"%num1% s";
    s[59835] = L"%num1% h %num2% min";
    for (unsigned feature : {78u, 80u}) {
        s[ConstAccountGetPromotionField(1, feature)] = L"Double rewards";
        s[ConstAccountGetPromotionValue(1, feature)] = L"for every mission";
    }
}
