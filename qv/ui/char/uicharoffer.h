// Account offer panel: child "Purchase" of the character select screen, a
// picture, two lines of text and a button pointing the player at something
// the account can still buy.  The offer comes from a fixed table tried in
// order against the account's two flag sets and feature counts; the offer
// value the login server sends (message 70) then chooses texts and picture
// by its bits.  A click on the panel or its button raises notification 6.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_CHAR_OFFER_CHILD_BUTTON = 0,
    UI_CHAR_OFFER_CHILD_TEXT1 = 1,
    UI_CHAR_OFFER_CHILD_TEXT2 = 2,
    UI_CHAR_OFFER_MSG_SET_VALUE = 70,       // param1: the offer value
    UI_CHAR_OFFER_NOTIFY_CLICKED = 6,
    UI_CHAR_OFFER_NONE = 100,               // no table row passed
    UI_CHAR_OFFER_ROWS = 35,
    UI_CHAR_OFFER_VALUE_NONE = 0xFFFFFFFFu, // before message 70
    UI_CHAR_OFFER_TEXT_EMPTY = 1,           // the empty text in the value table
};

// One row of the offer table.
struct UiCharOfferRow {
    uint32_t offer;
    uint64_t anyA, anyB;            // non-zero: the flag set must share a bit
    uint64_t notAllA, notAllB;      // non-zero: the flag set must lack a bit
    uint32_t requiredFeature;       // non-zero: that feature must be counted
    struct Exclusion {
        uint32_t feature, minimum;  // feature 0 ends the list
    } exclusions[4];
};
extern const UiCharOfferRow g_uiCharOfferRows[UI_CHAR_OFFER_ROWS];

// The offer for flag sets a and b and the login client's feature counts.
unsigned UiCharOfferChoose(uint64_t a, uint64_t b);
// The texts of an offer (second 0 when none).
void UiCharOfferTexts(unsigned offer, unsigned* first, unsigned* second);
// The texts an offer value replaces (false when no bit of the table is set;
// 1 is the empty text).
bool UiCharOfferValueTexts(uint32_t value, uint64_t b, unsigned* first, unsigned* second);

// The picture: an art file, its size and the image's rectangle in it.
struct UiCharOfferPicture {
    unsigned fileId;
    unsigned artWidth, artHeight;
    float x, y, width, height;
};
// The picture of a value and offer; a value that points at another offer
// (0x800, 0x1000, 0x2000) stores it in *offer.
UiCharOfferPicture UiCharOfferPictureOf(uint32_t value, uint64_t b, unsigned* offer);
// The size the panel asks for.
void UiCharOfferSize(uint32_t value, unsigned offer, float* width, float* height);

int UiCharOfferProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
