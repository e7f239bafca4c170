// Merchant window bags: the preference flag the merchant window keeps for
// each bag slot (whether the merchant offers that bag's items).
#pragma once

enum : unsigned { VN_BAG_PREF_NONE = 93 };

// The preference flag of a bag slot, VN_BAG_PREF_NONE for a slot without
// one.  Interim until the merchant window is built: logs "not built" and
// answers VN_BAG_PREF_NONE.
unsigned VnBagPrefFlag(unsigned bag);
