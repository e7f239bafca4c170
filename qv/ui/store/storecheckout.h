// The store's Checkout page panels (storecheckout.cpp): the billing address
// with its country and state lists, and the five-row totals panel.  The
// account creation pages fill their country and state lists the same way
// and sort them with StoreCountrySortCompare.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// A two-letter country or state code as a drop-list entry's data word:
// first letter in the low byte, second in the next.  0 for a null code.
uint32_t StoreCountryCodePack(const char* code);
// The code of a data word into a three-character buffer ("" for 0).
void StoreCountryCodeUnpack(uint32_t data, char code[3]);
inline uint32_t StoreCountryCodeWord(char first, char second) {
    return static_cast<uint8_t>(first) | (static_cast<uint32_t>(static_cast<uint8_t>(second)) << 8);
}

// Drop-list compare of the country and state lists (CtlDropListSortFunc):
// non-zero when entry 1 sorts after entry 2.  The codes "__", "CA", "FR",
// "DE", "IT", "ES", "GB", "US" come first in this order; other entries
// follow by display text, case-insensitively.
int StoreCountrySortCompare(const wchar_t* text1, uint32_t code1, const wchar_t* text2, uint32_t code2);

// Panels of the Checkout page.
int StoreCheckoutAddressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreTotalsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
