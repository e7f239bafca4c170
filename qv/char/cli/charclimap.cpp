// Explored map.
#include "qv/char/cli/charclimap.h"
#include "qv/char/cli/charclion.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliint.h"

namespace {

// With the count and the offset both 0, CharCliMapInitData refuses further words until a new
// header sets up a transfer.
void MapTransferDrop(CharClientContext* context) {
    context->accumMapInitData.Clear();
    context->accumMapInitOffset = 0;
}

// Decodes the runs of one band into its words (bandWords of them from out).
void MapDecodeBand(const uint8_t* p, const uint8_t* end, uint32_t* out, uint32_t bandWords) {
    // Runs alternate between unexplored and explored cells, starting with unexplored. Bytes 3, 4
    // give three clear bits, then five set ones (a later run is stored less one), so the first
    // word begins as 0xF8.
    uint32_t written = 0;
    uint32_t accumulator = 0;
    uint32_t mask = 1;
    bool explored = false;
    bool firstRun = true;
    while (p < end && written < bandWords) {
        uint64_t length = 0;
        uint8_t byte;
        // A byte of 255 continues the length into the next byte: 255, 10 is 265 cells, and a sum
        // of exactly 255 needs a closing 0.
        do {
            byte = *p++;
            length += byte;
        } while (byte == 255 && p < end);
        if (byte == 255)
            break;          // the data ended inside a run length
        // Only the first run may be empty, for a band that begins explored; the others have at
        // least one cell, hence the stored value less one.
        if (!firstRun)
            length += 1;
        firstRun = false;
        for (; length && written < bandWords; --length) {
            if (explored)
                accumulator |= mask;
            mask <<= 1;
            // The mask becomes 0 once bit 31 has been shifted out, which marks a full word.
            if (!mask) {
                out[written++] = accumulator;
                accumulator = 0;
                mask = 1;
            }
        }
        explored = !explored;
    }
    // A partial last word is not stored.
}

}  // namespace

// Starts a transfer of the whole map, x by y cells packed in the given number of bytes. A header
// that arrives during a transfer restarts it, since the offset returns to 0.
void CharCliMapInitHeader(uint32_t x, uint32_t y, uint32_t bytes) {
    CharClientContext* context = CharCliGetContext();
    const uint64_t words = (uint64_t)x * y / 32;
    if (x % 32 || words > CHAR_MAP_MAX_WORDS || bytes > CHAR_MAP_MAX_DATA_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING,
               "CharCliMapInitHeader(%u x %u, %u bytes): refused (a width of 32s, at most %u words and %u bytes)",
               x, y, bytes, (unsigned)CHAR_MAP_MAX_WORDS, (unsigned)CHAR_MAP_MAX_DATA_BYTES);
        MapTransferDrop(context);
        return;
    }
    context->accumMapInitDims[0] = x;
    context->accumMapInitDims[1] = y;
    const unsigned old = context->accumMapInitData.Count();
    if (bytes > old) {
        if (!context->accumMapInitData.Grow(bytes - old)) {
            LogMsg(LOG_SEVERITY_WARNING, "CharCliMapInitHeader: no memory for %u bytes", bytes);
            MapTransferDrop(context);
            return;
        }
    } else {
        context->accumMapInitData.SetCount(bytes);
    }
    context->accumMapInitOffset = 0;
    // No data message could complete an empty transfer, so the map is decoded here and comes out
    // wholly unexplored.
    if (!bytes) {
        CharCliMapDecode();
        MapTransferDrop(context);
    }
}

void CharCliMapInitData(uint32_t count, const uint32_t* words) {
    CharClientContext* context = CharCliGetContext();
    const unsigned total = context->accumMapInitData.Count();
    if (context->accumMapInitOffset >= total) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliMapInitData(%u words): no map bytes missing, refused", count);
        return;
    }
    // Data arrives in whole words, so the last message may carry padding: of 3 words for 10
    // missing bytes, 10 bytes are copied and 2 dropped.
    uint64_t bytes = (uint64_t)count * 4;
    const uint32_t missing = total - context->accumMapInitOffset;
    if (bytes > missing)
        bytes = missing;
    if (bytes)
        memcpy(context->accumMapInitData.Ptr() + context->accumMapInitOffset, words, (size_t)bytes);
    context->accumMapInitOffset += (uint32_t)bytes;
    if (context->accumMapInitOffset == total) {
        // Decoding reads the collected bytes, so the drop has to come after it.
        CharCliMapDecode();
        MapTransferDrop(context);
    }
}

void CharCliMapDecode() {
    CharClientContext* context = CharCliGetContext();
    const uint32_t x = context->accumMapInitDims[0], y = context->accumMapInitDims[1];
    if (x % 32) {
        AssertFail("!(context->accumMapInitDims.x % (8 * sizeof(unsigned)))", __FILE__, __LINE__);
        return;
    }
    context->mapDims[0] = x;
    context->mapDims[1] = y;
    const uint32_t words = (uint32_t)((uint64_t)x * y / 32);
    // The count goes to 0 first so that GrowZero clears every word; the new map replaces the old
    // one instead of merging with it.
    context->mapBits.SetCount(0);
    if (words && !context->mapBits.GrowZero(words)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliMapDecode: no memory for %u words", words);
        context->mapDims[0] = context->mapDims[1] = 0;
        return;
    }
    const uint8_t* data = context->accumMapInitData.Ptr();
    const uint32_t size = context->accumMapInitData.Count();
    const uint32_t bandWords = x / 2;       // 16 rows of x bits
    uint32_t p = 0;
    // Each band is a two-byte length, low byte first, followed by its runs. Bands the data doesn't
    // reach stay unexplored.
    for (uint32_t band = 0; band < y / 16 && p + 2 <= size; ++band) {
        const uint32_t length = data[p] | ((uint32_t)data[p + 1] << 8);
        const uint32_t begin = p + 2;
        // A length reaching past the data is cut to what is left.
        const uint32_t end = size - begin < length ? size : begin + length;
        MapDecodeBand(data + begin, data + end, context->mapBits.Ptr() + (size_t)band * bandWords, bandWords);
        p = end;
    }
}

void CharCliMarkMapSpan(uint32_t x, uint32_t y, uint32_t count) {
    CharClientContext* context = CharCliGetContext();
    if (!((uint64_t)x + count <= context->mapDims[0])) {
        AssertFail("x + markSpanCount <= context->mapDims.x", __FILE__, __LINE__);
        return;
    }
    if (!(y < context->mapDims[1])) {
        AssertFail("y < context->mapDims.y", __FILE__, __LINE__);
        return;
    }
    if (!count) {
        AssertFail("markSpanCount", __FILE__, __LINE__);
        return;
    }
    // Cells are numbered row by row, bit n % 32 of word n / 32. With a width of 64, x 30, y 1 and
    // count 3 mark cells 94 to 96: bits 30 and 31 of word 2, bit 0 of word 3.
    const uint64_t first = (uint64_t)y * context->mapDims[0] + x;
    for (uint64_t n = first; n < first + count; ++n) {
        if (n / 32 >= context->mapBits.Count()) {
            AssertFail("targetCurr < context->mapBits.Term()", __FILE__, __LINE__);
            return;
        }
        context->mapBits[(unsigned)(n / 32)] |= 1u << (n % 32);
    }
}

// Marks the point and its neighbours, up to three by three cells. Without a map it does nothing
// and broadcasts nothing.
void CharCliMapMarkPoint(uint32_t x, uint32_t y) {
    CharClientContext* context = CharCliGetContext();
    if (!context->mapBits.Count())
        return;
    const uint32_t width = context->mapDims[0], height = context->mapDims[1];
    // A point on or past an edge marks only the cells inside the map.
    const uint32_t start = x - (x < 1 ? x : 1);
    const uint32_t end = (uint64_t)x + 2 < width ? x + 2 : width;  // x + 2 stays below width
    // The height test also keeps height - 1 from wrapping below.
    if (start < end && height) {
        const uint64_t below = (uint64_t)y + 1 < height - 1 ? (uint64_t)y + 1 : height - 1;
        // At the top edge row 0 appears twice, which is harmless because marking only sets bits.
        const uint64_t rows[3] = {y - (y < 1 ? y : 1), y, below};
        for (uint64_t row : rows) {
            if (row < height)
                CharCliMarkMapSpan(start, (uint32_t)row, end - start);
        }
    }
    FrameBroadcastMessage(CHAR_UI_MAP_EXPLORED, 0, 0);
}

// ---- handlers ----------------------------------------------------------------

void CharCliOnMapInitData(uint32_t count, const uint32_t* values) {
    CharCliMapInitData(count, values);
}

void CharCliOnMapInitHeader(const uint32_t* dims, uint32_t value) {
    CharCliMapInitHeader(dims[0], dims[1], value);
}

void CharCliOnMapRangeUpdate(const uint32_t* range) {
    CharCliMapMarkPoint(range[0], range[1]);
}
