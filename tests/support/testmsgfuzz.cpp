#include "support/testmsgfuzz.h"

#include "base/rtl/array.h"
#include "net/msg/msgchannel.h"

std::vector<TestFuzzRow> TestFuzzRecvRows(unsigned protocol) {
    std::vector<TestFuzzRow> rows;
    unsigned maxRecv = 0;
    MsgChannel* channel = MsgChannelAcquire(protocol, nullptr, &maxRecv);
    if (!channel)
        return rows;
    for (unsigned id = 0; id < channel->m_recvMsgs.Count(); ++id) {
        const MsgRecvDef& row = channel->m_recvMsgs[id];
        if (row.count && row.cmds && row.dispatch)
            rows.push_back({id, row.cmds, row.count});
    }
    MsgChannelRelease(channel);
    return rows;
}

namespace {

enum Mode { MODE_ZEROS, MODE_ONES, MODE_NO_IDS, MODE_INFINITE, MODE_NAN_WORDS, MODE_SMALL, MODE_RANDOM, MODE_MODES };
const char* const kModeNames[] = {"zeros", "ones", "ids that do not exist", "infinite floats", "NaN floats",
                                  "small values", "random"};

// Where the values of one body come from.
struct Source {
    Mode mode;
    uint32_t state;

    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8 | (state << 24);
    }
    uint32_t Below(uint32_t n) { return n ? (uint32_t)(((uint64_t)(Next() & 0xFFFFFF) * n) >> 24) : 0; }
    // A 32-bit field (a number, an id or a float's bits).
    uint32_t Word(unsigned bits) {
        const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        switch (mode) {
        case MODE_ZEROS: return 0;
        case MODE_ONES: return mask;
        case MODE_NO_IDS: return (bits >= 24 ? 0x000FFFFFu : mask - 1) & mask;
        case MODE_INFINITE: return (Next() & 1 ? 0x7F800000u : 0xFF800000u) & mask;
        case MODE_NAN_WORDS: return 0x7FC00000u & mask;
        case MODE_SMALL: return 1;
        default: break;
        }
        static const uint32_t kPalette[] = {0,          1,          2,          3,          0xFFFFFFFFu,
                                            0x7FFFFFFFu, 0x80000000u, 0x7FC00000u, 0x7F800000u, 0xFF800000u,
                                            0x000FFFFFu, 0x00100000u, 0x0000FFFFu, 0x3F800000u, 0xC61C4000u};
        const uint32_t pick = Below(24);
        uint32_t v;
        if (pick < sizeof(kPalette) / sizeof(kPalette[0]))
            v = kPalette[pick];
        else if (pick < 20)
            v = Below(300);                 // small numbers and indexes
        else
            v = Next();
        return v & mask;
    }
    // An element count of at most max.
    unsigned Count(unsigned max) {
        switch (mode) {
        case MODE_ZEROS: return 0;
        case MODE_ONES: case MODE_NO_IDS: case MODE_INFINITE: case MODE_NAN_WORDS: return max;
        case MODE_SMALL: return max ? 1 : 0;
        default: break;
        }
        const uint32_t pick = Below(4);
        return pick == 0 ? 0 : pick == 1 ? max : Below(max + 1);
    }
    uint16_t Char() {
        switch (mode) {
        case MODE_ZEROS: return 0;
        case MODE_ONES: return 0xFFFF;
        case MODE_NO_IDS: return 0x7FFF;
        case MODE_SMALL: return 'a';
        case MODE_INFINITE: case MODE_NAN_WORDS: return (uint16_t)(0x100 + Below(0x7F00));
        default: break;
        }
        static const uint16_t kWords[] = {0, 1, 2, 3, 4, 9, 'A', 'z', ' ', 0x100, 0x101, 0x10A, 0x10F,
                                          0x8101, 0x7FFF, 0xFFFF, 0xD800, 0xDC00};
        const uint32_t pick = Below(24);
        return pick < sizeof(kWords) / sizeof(kWords[0]) ? kWords[pick] : (uint16_t)Next();
    }
    uint8_t Byte() { return (uint8_t)Word(8); }
};

struct Writer {
    std::vector<uint8_t> out;
    void Put(uint32_t value, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i)
            out.push_back((uint8_t)(value >> (8 * i)));
    }
};

// Writes fields [from, to) of a definition; a struct's items run to the
// end of the definition.  pastMax: the first bounded field goes one past
// its maximum and the body ends there (returns true when that happened).
bool WriteFields(const TestFuzzRow& row, unsigned from, Source* source, Writer* w, bool pastMax) {
    unsigned varBytes = 0;
    for (unsigned i = from; i < row.count; ++i) {
        const MsgFieldCmd cmd = row.cmds[i];
        const unsigned type = MSG_FIELD_TYPE_GET(cmd);
        const unsigned index = MSG_FIELD_INDEX_GET(cmd);
        const unsigned count = MSG_FIELD_COUNT_GET(cmd);
        switch (type) {
        case MSG_FIELD_DWORD:
        case MSG_FIELD_FLOAT:
            w->Put(source->Word(32), 4);
            break;
        case MSG_FIELD_DWORD2:
        case MSG_FIELD_DWORD3:
            for (unsigned k = 0; k < (type == MSG_FIELD_DWORD2 ? 2u : 3u); ++k)
                w->Put(source->Word(32), 4);
            break;
        case MSG_FIELD_INT:
        case MSG_FIELD_INT_ALT:
            w->Put(source->Word(count * 8), count);
            break;
        case MSG_FIELD_BLOB:
        case MSG_FIELD_BLOB_ALT:
            for (unsigned k = 0; k < count; ++k)
                w->Put(source->Byte(), 1);
            break;
        case MSG_FIELD_COUNT: {
            if (pastMax) {
                w->Put(count + 1, 2);
                return true;
            }
            const unsigned n = source->Count(count);
            w->Put(n, 2);
            varBytes = n << index;
            break;
        }
        case MSG_FIELD_VARBLOB:
        case MSG_FIELD_VARBLOB_ALT:
            for (unsigned k = 0; k < varBytes; ++k)
                w->Put(source->Byte(), 1);
            varBytes = 0;
            break;
        case MSG_FIELD_STRING: {
            if (pastMax) {
                w->Put(count, 2);           // a length must stay below count
                return true;
            }
            const unsigned n = count ? source->Count(count - 1) : 0;
            w->Put(n, 2);
            for (unsigned k = 0; k < n; ++k)
                w->Put(source->Char(), 2);
            break;
        }
        case MSG_FIELD_STRUCT: {
            if (pastMax && count < 0xFF) {
                w->Put(count + 1, 1);
                return true;
            }
            const unsigned n = source->Count(count);
            w->Put(n, 1);
            for (unsigned item = 0; item < n; ++item)
                if (WriteFields(row, i + 1, source, w, pastMax))
                    return true;
            return false;                   // the items ran to the end
        }
        default:
            break;
        }
    }
    return false;
}

}  // namespace

std::vector<TestFuzzBody> TestFuzzBodies(const TestFuzzRow& row, uint32_t seed, unsigned randomCount) {
    std::vector<TestFuzzBody> bodies;
    for (unsigned m = 0; m < MODE_MODES; ++m) {
        const unsigned runs = m == MODE_RANDOM ? randomCount : 1;
        for (unsigned k = 0; k < runs; ++k) {
            Source source = {(Mode)m, seed ^ (row.id * 0x9E3779B9u) ^ (k * 0x85EBCA6Bu) ^ (m << 28)};
            Writer w;
            w.Put(row.id, 2);
            WriteFields(row, 1, &source, &w, false);
            TestFuzzBody body;
            body.kind = m == MODE_RANDOM ? "random " + std::to_string(k) : kModeNames[m];
            body.wire.swap(w.out);
            bodies.push_back(std::move(body));
        }
    }
    return bodies;
}

std::vector<uint8_t> TestFuzzPastMaximum(const TestFuzzRow& row) {
    Source source = {MODE_SMALL, 1};
    Writer w;
    w.Put(row.id, 2);
    if (!WriteFields(row, 1, &source, &w, true))
        return {};
    return w.out;
}
