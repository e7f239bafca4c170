// Observer game selection (obgameselect.h): the program-wide game picker.
//
// Fresh keys are candidates never picked; a pick moves a key from the
// fresh keys (its place taken by the last fresh key) to the end of the
// history.  With no fresh key left the cursor walks the history backwards;
// at its start the history is reshuffled once (only when it holds more
// than one key and the cursor was not already at its end) and the walk
// starts again from the end.
#include "qv/ui/game/observe/obgameselect.h"

#include <algorithm>

#include "base/rtl/random.h"

namespace {

struct ObGamePicker {
    std::vector<uint32_t> fresh;
    std::vector<uint32_t> excluded;     // sorted ascending
    uint32_t current = 0;
    std::vector<uint32_t> history;
    unsigned cursor = 0;
};

ObGamePicker& Picker() {
    static ObGamePicker picker;
    return picker;
}

bool Contains(const uint32_t* keys, unsigned count, uint32_t key) {
    return std::find(keys, keys + count, key) != keys + count;
}

bool Excluded(const ObGamePicker& p, uint32_t key) {
    return std::binary_search(p.excluded.begin(), p.excluded.end(), key);
}

}  // namespace

void ObGamePickerShuffle(uint32_t* keys, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        std::swap(keys[count - 1 - i], keys[RandUnsigned() % count]);
}

void ObGamePickerSetCandidates(const uint32_t* keys, unsigned count) {
    ObGamePicker& p = Picker();
    for (size_t i = 0; i < p.fresh.size();) {
        if (!Contains(keys, count, p.fresh[i])) {
            p.fresh[i] = p.fresh.back();
            p.fresh.pop_back();
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < p.history.size();) {
        if (!Contains(keys, count, p.history[i])) {
            p.history.erase(p.history.begin() + i);
            if (i < p.cursor)
                --p.cursor;
        } else {
            ++i;
        }
    }
    for (unsigned k = 0; k < count; ++k)
        if (std::find(p.fresh.begin(), p.fresh.end(), keys[k]) == p.fresh.end() &&
            std::find(p.history.begin(), p.history.end(), keys[k]) == p.history.end())
            p.fresh.push_back(keys[k]);
    if (!p.fresh.empty())
        ObGamePickerShuffle(p.fresh.data(), (unsigned)p.fresh.size());
}

void ObGamePickerSetExcluded(const uint32_t* keys, unsigned count) {
    ObGamePicker& p = Picker();
    p.excluded.assign(keys, keys + count);
    std::sort(p.excluded.begin(), p.excluded.end());
}

uint32_t ObGamePickerNext() {
    ObGamePicker& p = Picker();
    for (size_t i = 0; i < p.fresh.size(); ++i) {
        const uint32_t key = p.fresh[i];
        if (Excluded(p, key))
            continue;
        p.fresh[i] = p.fresh.back();
        p.fresh.pop_back();
        p.history.push_back(key);
        p.current = key;
        return key;
    }
    const unsigned n = (unsigned)p.history.size();
    if (n == 0)
        return 0;
    if (p.cursor >= n)
        p.cursor = n - 1;
    bool reshuffle = n > 1 && p.cursor < n - 1;
    for (;;) {
        uint32_t key;
        if (p.cursor > 0) {
            --p.cursor;
            key = p.history[p.cursor];
        } else if (reshuffle) {
            p.cursor = n - 1;
            ObGamePickerShuffle(p.history.data(), n);
            reshuffle = false;
            key = p.history[p.cursor];
        } else {
            key = p.history[0];
            if (key != p.current && !Excluded(p, key)) {
                p.current = key;
                return key;
            }
            return 0;
        }
        if (key != p.current && !Excluded(p, key)) {
            p.current = key;
            return key;
        }
    }
}

ObGamePickerState ObGamePickerGetState() {
    const ObGamePicker& p = Picker();
    return ObGamePickerState{p.fresh, p.excluded, p.history, p.current, p.cursor};
}

void ObGamePickerReset() {
    Picker() = ObGamePicker();
}
