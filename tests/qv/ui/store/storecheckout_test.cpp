// The store's Checkout page, its address and totals panels.
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/ui/store/storecheckout.h"
#include "support/testsupport.h"

namespace {

struct StoreSortEntry {
    const wchar_t* text;
    const char* code;
};

std::vector<std::string> StoreSortCodes(std::vector<StoreSortEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const StoreSortEntry& a, const StoreSortEntry& b) {
        return StoreCountrySortCompare(b.text, StoreCountryCodePack(b.code), a.text, StoreCountryCodePack(a.code)) != 0;
    });
    std::vector<std::string> codes;
    for (const auto& e : entries)
        codes.push_back(e.code);
    return codes;
}

}  // namespace

TEST(StoreCountrySort, ListedCodesFirstInTheirOrderThenByText) {
    std::vector<StoreSortEntry> entries = {
        {L"zambia", "ZM"}, {L"United States", "US"}, {L"albania", "AL"}, {L"Germany", "DE"},
        {L"Belgium", "BE"}, {L"(none)", "__"}, {L"Canada", "CA"}, {L"United Kingdom", "GB"},
        {L"Spain", "ES"}, {L"France", "FR"}, {L"Italy", "IT"}, {L"AUSTRIA", "AT"},
    };
    std::vector<std::string> expected = {"__", "CA", "FR", "DE", "IT", "ES", "GB", "US", "AL", "AT", "BE", "ZM"};
    EXPECT_EQ(StoreSortCodes(entries), expected);
}

TEST(StoreCountrySort, CompareCases) {
    struct Case {
        const wchar_t* text1;
        const char* code1;
        const wchar_t* text2;
        const char* code2;
        int after;
    };
    const Case cases[] = {
        {L"Zzz", "__", L"Aaa", "CA", 0},        // the first listed code decides, not the text
        {L"Aaa", "US", L"Zzz", "GB", 1},
        {L"Aaa", "AL", L"Zzz", "US", 1},        // a listed code before any other
        {L"Zzz", "US", L"Aaa", "AL", 0},
        {L"beta", "BB", L"ALPHA", "AA", 1},     // both unlisted: case-insensitive text
        {L"alpha", "AA", L"BETA", "BB", 0},
        {L"Same", "XX", L"same", "YY", 0},      // equal texts: neither after the other
        {L"Same", "US", L"same", "US", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreCountrySortCompare(c.text1, StoreCountryCodePack(c.code1), c.text2,
                                          StoreCountryCodePack(c.code2)) != 0,
                  c.after != 0)
            << c.code1 << " / " << c.code2;
}

TEST(StoreCountrySort, CodeWords) {
    char code[3];
    StoreCountryCodeUnpack(StoreCountryCodePack("Ot"), code);
    EXPECT_STREQ(code, "Ot");
    StoreCountryCodeUnpack(StoreCountryCodePack(nullptr), code);
    EXPECT_STREQ(code, "");
}
