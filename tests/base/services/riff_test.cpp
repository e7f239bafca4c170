// Chunk container: building, serialising, reading back, and damaged input.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "support/testsupport.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Writes the low byte first, whatever the machine's own order: 300 becomes 2C 01 00 00.
void PutU32(Bytes* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out->push_back((uint8_t)(value >> (8 * i)));
}

// A container starts with five bytes, the four signature characters and the type.
Bytes Header(uint8_t type) {
    return Bytes{'f', 'f', 'v', 'o', type};
}

// A chunk is its id, its size and the data without padding, so "seven" takes 4 + 4 + 5 = 13 bytes.
void PutChunk(Bytes* out, uint32_t id, const std::string& data) {
    PutU32(out, id);
    PutU32(out, (uint32_t)data.size());
    out->insert(out->end(), data.begin(), data.end());
}

std::string ReadChunk(HRiff riff, unsigned id) {
    // The odd start value shows that a failed lock sets the size to 0. A failed lock takes no
    // lock, so that path must not unlock.
    unsigned bytes = 12345;
    const void* data = RiffChunkLockRead(riff, id, &bytes);
    if (!data) {
        EXPECT_EQ(0u, bytes);
        return "<none>";
    }
    // Copied before the unlock, since the pointer is for use under the lock.
    std::string text((const char*)data, bytes);
    RiffChunkUnlockRead(riff, id);
    return text;
}

Bytes Serialise(HRiff riff) {
    TArray<uint8_t> out;
    RiffWrite(riff, &out);
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

// The buffer must start empty even when the chunk already has data, because a write replaces the
// contents. The end call releases the write lock.
void WriteChunk(HRiff riff, unsigned id, const std::string& data) {
    TArray<uint8_t>* buffer = RiffChunkWriteBegin(riff, id);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0u, buffer->Count());
    buffer->Append((const uint8_t*)data.data(), (unsigned)data.size());
    RiffChunkWriteEnd(riff, id);
}

} // namespace

TEST(SvcRiff, GetType) {
    Bytes data = Header(3);
    EXPECT_EQ(3u, RiffGetType((unsigned)data.size(), data.data()));
    // Four bytes hold the signature but no type. Types run from 1 to 8, and 0 is the answer for
    // data that isn't a container.
    EXPECT_EQ(0u, RiffGetType(4, data.data()));
    data[4] = 9;
    EXPECT_EQ(0u, RiffGetType(5, data.data()));
    data[4] = 8;
    EXPECT_EQ(8u, RiffGetType(5, data.data()));
    data[0] = 'F';
    EXPECT_EQ(0u, RiffGetType(5, data.data()));
    EXPECT_EQ(0u, RiffGetType(0, nullptr));
}

TEST(SvcRiff, BuildThenReadBack) {
    HRiff riff = RiffCreate(3);
    ASSERT_NE(nullptr, riff);
    WriteChunk(riff, 7, "0123456789");
    WriteChunk(riff, 2, "");                            // no data: not written
    WriteChunk(riff, 0x39871124, std::string(300, 'm'));
    WriteChunk(riff, 5, "five");
    WriteChunk(riff, 7, "seven");                       // rewritten, keeps its place
    Bytes bytes = Serialise(riff);

    // Chunk 7 stays in front although it was written again last, and chunk 2 is absent because it
    // never received data.
    Bytes expected = Header(3);
    PutChunk(&expected, 7, "seven");
    PutChunk(&expected, 0x39871124, std::string(300, 'm'));
    PutChunk(&expected, 5, "five");
    EXPECT_EQ(expected, bytes);
    HandleClose(riff);

    // Read back, copied and in place, then serialised again.
    for (unsigned flags : {0u, (unsigned)RIFF_OPEN_IN_PLACE, (unsigned)(RIFF_OPEN_IN_PLACE | RIFF_CREATE_WRITE)}) {
        // Must outlive the container, as an in-place one points into this buffer.
        Bytes copy = bytes;
        HRiff read = RiffOpenData(flags, (unsigned)copy.size(), copy.data());
        ASSERT_NE(nullptr, read);
        EXPECT_EQ("seven", ReadChunk(read, 7));
        EXPECT_EQ(std::string(300, 'm'), ReadChunk(read, 0x39871124));
        EXPECT_EQ("<none>", ReadChunk(read, 2));
        unsigned size;
        const void* data = RiffChunkLockRead(read, 5, &size);
        // The data of chunk 5 begins at 5 + 8 + 5 + 8 + 300 + 8 = 334. The pointer lies in the
        // caller's buffer when opened in place, and elsewhere when the data was copied.
        EXPECT_EQ(flags & RIFF_OPEN_IN_PLACE, data == copy.data() + 5 + 8 + 5 + 8 + 300 + 8);
        RiffChunkUnlockRead(read, 5);
        EXPECT_EQ(bytes, Serialise(read));
        HandleClose(read);
    }
}

TEST(SvcRiff, EmptyContainersAndZeroSizeChunks) {
    // The five header bytes alone are a valid container without chunks.
    Bytes header = Header(1);
    HRiff riff = RiffOpenData(0, 5, header.data());
    ASSERT_NE(nullptr, riff);
    EXPECT_EQ(header, Serialise(riff));
    HandleClose(riff);

    Bytes data = Header(1);
    PutChunk(&data, 4, "");
    PutChunk(&data, 9, "nine");
    LogQueue* queue = LogQueueOpen(0);
    riff = RiffOpenData(0, (unsigned)data.size(), data.data());
    int severity;
    const wchar_t* line = LogQueueRead(queue, &severity);
    ASSERT_NE(nullptr, line);
    EXPECT_STREQ(L"Riff: Discarding zero byte chunk 4", line);
    EXPECT_EQ(1, severity);
    LogQueueClose(queue);
    ASSERT_NE(nullptr, riff);
    EXPECT_EQ("<none>", ReadChunk(riff, 4));
    EXPECT_EQ("nine", ReadChunk(riff, 9));
    // The zero-size chunk is gone from the output too, not just unreadable.
    Bytes expected = Header(1);
    PutChunk(&expected, 9, "nine");
    EXPECT_EQ(expected, Serialise(riff));
    HandleClose(riff);
}

TEST(SvcRiff, RepeatedIdKeepsTheLaterChunk) {
    Bytes data = Header(2);
    PutChunk(&data, 1, "first");
    PutChunk(&data, 2, "two");
    PutChunk(&data, 1, "later!");
    HRiff riff = RiffOpenData(0, (unsigned)data.size(), data.data());
    ASSERT_NE(nullptr, riff);
    EXPECT_EQ("later!", ReadChunk(riff, 1));
    // The later data takes the place of the first chunk with that id, so the order is 1, 2 and not
    // 2, 1.
    Bytes expected = Header(2);
    PutChunk(&expected, 1, "later!");
    PutChunk(&expected, 2, "two");
    EXPECT_EQ(expected, Serialise(riff));      // the size counts the chunk once
    HandleClose(riff);
}

TEST(SvcRiff, DamagedOrForeignDataIsAnErrorResult) {
    Bytes good = Header(1);
    PutChunk(&good, 1, "abc");
    PutChunk(&good, 2, "defgh");

    // The good data is 5 + 11 + 13 = 29 bytes. Cutting 9 leaves 4 of the second chunk's 8 header
    // bytes, and cutting 1 leaves 4 of its 5 data bytes. The size 0xFFFFFFFF would wrap if it were
    // added to an offset in 32 bits.
    struct Case { const char* what; Bytes data; const wchar_t* log; } cases[] = {
        {"empty", Bytes(), L"not a chunk container"},
        {"4 bytes", Bytes(good.begin(), good.begin() + 4), L"not a chunk container"},
        {"signature", Bytes{'R', 'I', 'F', 'F', 1}, L"not a chunk container"},
        {"type 0", Header(0), L"invalid container type 0"},
        {"type 9", Header(9), L"invalid container type 9"},
        {"ends in a chunk header", Bytes(good.begin(), good.end() - 5 - 4), L"damaged"},
        {"ends in a chunk", Bytes(good.begin(), good.end() - 1), L"damaged"},
        {"stray byte", [&] { Bytes b = good; b.push_back(0); return b; }(), L"damaged"},
        {"oversized chunk", [] { Bytes b = Header(1); PutU32(&b, 1); PutU32(&b, 0xFFFFFFFF); b.push_back(1); return b; }(),
         L"damaged"},
    };
    for (Case& c : cases) {
        LogQueue* queue = LogQueueOpen(0);
        for (unsigned flags : {0u, (unsigned)RIFF_OPEN_IN_PLACE}) {
            EXPECT_EQ(nullptr, RiffOpenData(flags, (unsigned)c.data.size(), c.data.data())) << c.what;
        }
        int severity;
        // Both opens log to this queue; the first line is the one compared.
        const wchar_t* line = LogQueueRead(queue, &severity);
        ASSERT_NE(nullptr, line) << c.what;
        EXPECT_NE(nullptr, wcsstr(line, c.log)) << c.what;
        LogQueueClose(queue);
    }
}

TEST(SvcRiff, RandomInputNeverCrashes) {
    // Random bytes behind a valid header: each run either reads cleanly
    // (every chunk inside the data) or reports the damage.
    unsigned seed = 777;
    // The low eight bits are dropped because they repeat soonest in such a generator.
    auto next = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    unsigned opened = 0;
    for (unsigned run = 0; run < 300; ++run) {
        Bytes data = Header((uint8_t)(1 + next() % 8));
        unsigned length = next() % 64;
        for (unsigned i = 0; i < length; ++i)
            data.push_back((uint8_t)next());
        // Small sizes now and then, so that some inputs are well formed.
        if (length >= 8 && run % 3 == 0) {
            // Bytes 9 to 12 are the first chunk's size. With length 20, 12 bytes follow its header
            // and the size is drawn from 0 to 12, so the first chunk fits.
            data[9] = (uint8_t)(next() % (length - 7));
            data[10] = data[11] = data[12] = 0;
        }
        // Odd and even runs use different flags on the same kind of data.
        HRiff riff = RiffOpenData(run & 1, (unsigned)data.size(), data.data());
        if (riff) {
            ++opened;
            TArray<uint8_t> out;
            RiffWrite(riff, &out);
            // Empty and repeated chunks are dropped on reading, so the output can be shorter than
            // the input but not longer.
            EXPECT_LE(out.Count(), data.size());
            HandleClose(riff);
        }
    }
    // Without this the test would pass even if each input were rejected.
    EXPECT_GT(opened, 0u);
}

TEST(SvcRiff, LocksAndWriteModes) {
    Bytes data = Header(4);
    PutChunk(&data, 1, "one");
    HRiff append = RiffOpenData(RIFF_CREATE_APPEND, (unsigned)data.size(), data.data());
    ASSERT_NE(nullptr, append);
    {
        AssertCapture capture;
        // Append mode protects the chunks that came with the data, while a new id may still be
        // written, as shown below.
        EXPECT_EQ(nullptr, RiffChunkWriteBegin(append, 1));
        EXPECT_TRUE(capture.saw("!(riff->flags & RIFF_CREATE_APPEND)"));
    }
    WriteChunk(append, 2, "two");
    Bytes expected = data;
    PutChunk(&expected, 2, "two");
    EXPECT_EQ(expected, Serialise(append));
    HandleClose(append);

    HRiff readOnly = RiffOpenData(0, (unsigned)data.size(), data.data());
    {
        AssertCapture capture;
        // Opened without a write flag, the container refuses even an id it doesn't hold.
        EXPECT_EQ(nullptr, RiffChunkWriteBegin(readOnly, 3));
        EXPECT_TRUE(capture.saw("riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)"));
    }
    HandleClose(readOnly);

    HRiff riff = RiffOpenData(RIFF_CREATE_WRITE, (unsigned)data.size(), data.data());
    unsigned size;
    // This read lock stays held on purpose, so that the write below is refused.
    ASSERT_NE(nullptr, RiffChunkLockRead(riff, 1, &size));
    {
        AssertCapture capture;
        EXPECT_EQ(nullptr, RiffChunkWriteBegin(riff, 1));      // read-locked
        EXPECT_TRUE(capture.saw("!chunk->readLock"));
    }
    RiffChunkUnlockRead(riff, 1);
    TArray<uint8_t>* buffer = RiffChunkWriteBegin(riff, 1);
    ASSERT_NE(nullptr, buffer);
    {
        AssertCapture capture;
        // While a write is open, reading and a second write are refused. The read unlock asserts
        // as well, since no read lock was granted.
        EXPECT_EQ(nullptr, RiffChunkLockRead(riff, 1, &size));  // write-locked
        EXPECT_EQ(0u, size);
        EXPECT_TRUE(capture.saw("!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)"));
        EXPECT_EQ(nullptr, RiffChunkWriteBegin(riff, 1));
        RiffChunkUnlockRead(riff, 1);
        EXPECT_TRUE(capture.saw("chunk->readLock"));
        RiffChunkUnlockRead(riff, 99);
        EXPECT_TRUE(capture.saw("chunk"));
    }
    // The refused calls left the open write alone, so its buffer can still be filled.
    buffer->Add('1');
    RiffChunkWriteEnd(riff, 1);
    {
        AssertCapture capture;
        // The first end call released the lock, so a second one has nothing to end and asserts.
        RiffChunkWriteEnd(riff, 1);
        EXPECT_TRUE(capture.saw("chunk->flags & CHUNK_FLAG_WRITE_LOCK"));
    }
    expected = Header(4);
    PutChunk(&expected, 1, "1");
    EXPECT_EQ(expected, Serialise(riff));
    HandleClose(riff);
}
