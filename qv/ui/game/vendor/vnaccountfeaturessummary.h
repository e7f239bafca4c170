// The account features summary of the unlock pages: the free unlocks the
// account still holds, one phrase per account unlock type from the highest
// type down, the type that the selected unlock would use highlighted.
#pragma once
#include <stdint.h>

#include <string>

#include "engine/frame/frame.h"

enum : unsigned {
    ACCOUNT_FEATURES_SUMMARY_STYLE_INCLUDE_UNLOCKS = 0x1000,
    ACCOUNT_FEATURES_SUMMARY_STYLE_INCLUDE_ALL = 0x1000,
    VN_SUMMARY_CHILD_TEXT = 0,
    VN_SUMMARY_MSG_DEPLETED = 70,       // param2 bool*: no free unlock of any type
    VN_SUMMARY_MSG_KIND = 71,           // param1 price kind
};

// The summary's coded text for a price kind.
std::wstring VnAccountFeaturesSummaryText(unsigned priceKind);

int VnAccountFeaturesSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
