// Appearance word slots: {shift, bits} per slot.
#include "qv/char/chardata.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

struct Slot {
    unsigned shift;
    unsigned bits;
};
const Slot s_appearanceSlot[CHAR_SLOTS] = {{15, 5}, {10, 5}, {24, 6}, {20, 4}, {30, 2}, {1, 4}, {0, 1}, {5, 5}};

}  // namespace

unsigned CharDataGetSlotValue(unsigned slot, unsigned appearance) {
    if (slot >= CHAR_SLOTS) {
        AssertFail("slot < arrsize(s_appearanceSlot)", __FILE__, __LINE__);
        return 0;
    }
    return (appearance >> s_appearanceSlot[slot].shift) & ((1u << s_appearanceSlot[slot].bits) - 1);
}
