// The account address page ("Address", form "ActCrAddress"), state 2 of the
// account edit wizard: a postal address and a country.  It checks the
// required fields after every change, marks the page valid or in error and
// tells its owner 6 when it is valid and the player changed something,
// else 7.  Messages 70 and 71 read and write the fields as one record.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_ADDRESS_CHILD_FIRST_TEXT = 0,
    ACT_ADDRESS_CHILD_FIRST = 1,            // "NameFirstEdit"
    ACT_ADDRESS_CHILD_LAST_TEXT = 2,
    ACT_ADDRESS_CHILD_LAST = 3,             // "NameLastEdit"
    ACT_ADDRESS_CHILD_EXPLAIN = 4,
    ACT_ADDRESS_CHILD_LINE1_TEXT = 5,
    ACT_ADDRESS_CHILD_LINE1 = 6,            // "Address1Edit"
    ACT_ADDRESS_CHILD_LINE2_TEXT = 7,
    ACT_ADDRESS_CHILD_LINE2 = 8,            // "Address2Edit"
    ACT_ADDRESS_CHILD_CITY_TEXT = 9,
    ACT_ADDRESS_CHILD_CITY = 10,            // "CityEdit"
    ACT_ADDRESS_CHILD_POSTAL_TEXT = 11,
    ACT_ADDRESS_CHILD_POSTAL = 12,          // "PostalEdit"
    ACT_ADDRESS_CHILD_COUNTRY_TEXT = 13,
    ACT_ADDRESS_CHILD_COUNTRY = 14,         // "CountryDroplist"
    ACT_ADDRESS_CHILD_BORDER = 15,
    ACT_ADDRESS_CHILD_MARK = 16,            // "ErrorAddressImg"
    ACT_ADDRESS_CHILD_ERROR = 18,           // "ErrorAddress"

    ACT_ADDRESS_NAME_CHARS = 28,
    ACT_ADDRESS_LINE_CHARS = 32,
    ACT_ADDRESS_POSTAL_CHARS = 12,
    ACT_ADDRESS_CITY_CHARS = 28,
    ACT_ADDRESS_COUNTRY_CHARS = 28,
    ACT_ADDRESS_STR_NO_COUNTRY = 79,
};

// Messages 70 and 71: 380 bytes, UTF-16 fields, each terminated within its
// size when the page writes it.
struct ActAddressRecord {
    uint32_t reserved;                          // left as the caller set it
    wchar_t firstName[ACT_ADDRESS_NAME_CHARS];
    wchar_t lastName[ACT_ADDRESS_NAME_CHARS];
    wchar_t line1[ACT_ADDRESS_LINE_CHARS];
    wchar_t line2[ACT_ADDRESS_LINE_CHARS];
    wchar_t postalCode[ACT_ADDRESS_POSTAL_CHARS];
    wchar_t city[ACT_ADDRESS_CITY_CHARS];
    wchar_t country[ACT_ADDRESS_COUNTRY_CHARS]; // the chosen list item's text
};
static_assert(sizeof(ActAddressRecord) == 380, "address record");

// First and last name, city and postal code are not empty, and line 1 or
// line 2 is not empty.
bool ActAddressComplete(const ActAddressRecord& record);

int ActCrAddressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
