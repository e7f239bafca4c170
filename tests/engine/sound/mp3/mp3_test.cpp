// MP3 decoder against an outside reference decoder: the committed streams of
// tests/data/sound (encoder-made and written by its frame writer) decode to
// the reference PCM within the accuracy the standards ask of a full
// decoder; the frame search's limits; a destination too small; a stream cut
// from a longer one; reservoir moves in long streams; a free-format frame;
// and damaged data (random bytes, bit flips, every cut of a short stream)
// never reads or writes outside its buffers.
#include <gtest/gtest.h>

#include <math.h>
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/random.h"
#include "engine/sound/mp3/mp3.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<uint8_t> ReadData(const std::wstring& name) {
    bool exists = false;
    std::string bytes = TestReadFile(TestDataPath((L"sound\\" + name).c_str()), &exists);
    EXPECT_TRUE(exists) << "missing fixture";
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<float> ReadReference(const std::wstring& name) {
    std::vector<uint8_t> raw = ReadData(name + L".f32");
    std::vector<float> out(raw.size() / 4);
    memcpy(out.data(), raw.data(), out.size() * 4);
    return out;
}

// Decodes a whole stream one frame at a time; false when it does not open.
bool DecodeAll(const std::vector<uint8_t>& data, std::vector<int16_t>* pcm, WAVEFORMATEX* format = nullptr,
               unsigned* frames = nullptr) {
    std::unique_ptr<Mp3Stream> mp(new Mp3Stream);
    WAVEFORMATEX fmt = {};
    pcm->clear();
    if (!Mp3Open(mp.get(), data.data(), (unsigned)data.size(), &fmt))
        return false;
    if (format)
        *format = fmt;
    const unsigned frameBytes = Mp3GetFrameBytes(fmt.nSamplesPerSec, fmt.nChannels, 2);
    std::vector<uint8_t> buffer(frameBytes);
    unsigned count = 0;
    for (;;) {
        uint8_t* p = buffer.data();
        unsigned room = frameBytes;
        const int result = Mp3Decode(mp.get(), &p, &room);
        if (result == -2)
            continue;
        if (result <= 0)
            break;
        ++count;
        const size_t at = pcm->size();
        pcm->resize(at + (frameBytes - room) / 2);
        memcpy(pcm->data() + at, buffer.data(), frameBytes - room);
    }
    if (frames)
        *frames = count;
    return true;
}

struct Difference {
    double rms;
    double max;
};

Difference Compare(const int16_t* pcm, const float* ref, size_t n) {
    double sum = 0, max = 0;
    for (size_t i = 0; i < n; ++i) {
        double r = ref[i] * 32767.0;
        r = r > 32767 ? 32767 : r < -32768 ? -32768 : r;
        const double d = fabs(pcm[i] - r);
        sum += d * d;
        if (d > max)
            max = d;
    }
    return {n ? sqrt(sum / n) : 0.0, max};
}

unsigned Rand(CRandomPm* random, unsigned n) {
    return (unsigned)RandObjRange(random, 0, (int)n - 1);
}

class SndMp3 : public ::testing::Test {
protected:
    void SetUp() override { Mp3Startup(); }
};

TEST_F(SndMp3, DecodesAsTheReferenceDecoder) {
    // Accuracy of a full decoder (2^-15 / sqrt(12) of full scale): at most
    // 0.30 of a 16-bit step RMS and no sample more than 2 steps off; a
    // clipping stream below 4.6 steps RMS.
    const struct {
        const wchar_t* name;
        unsigned rate, channels;
        bool clips;
    } cases[] = {
        {L"s44j128", 44100, 2, false},    // MPEG-1 joint stereo, short blocks
        {L"n32s320crc", 32000, 2, false}, // 320 kbit/s, CRC words, noise
        {L"c48f64", 48000, 2, false},     // forced middle/side, clicks
        {L"m22m32", 22050, 1, false},     // MPEG-2 single channel
        {L"c16j40", 16000, 2, false},     // MPEG-2 joint stereo, short blocks
        {L"m8m8", 8000, 1, false},        // MPEG 2.5 at 8 kbit/s
        {L"is1", 44100, 2, false},        // intensity stereo, MPEG-1, long and short
        {L"is2", 22050, 2, false},        // intensity stereo, MPEG-2, both scales
        {L"bigc1b", 44100, 2, false},     // big_values over 288 pairs, count1 table B
        {L"clip44j128", 44100, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stream " << std::string(c.name, c.name + wcslen(c.name)));
        const std::vector<uint8_t> data = ReadData(std::wstring(c.name) + L".mp3");
        const std::vector<float> ref = ReadReference(c.name);
        std::vector<int16_t> pcm;
        WAVEFORMATEX fmt;
        ASSERT_TRUE(DecodeAll(data, &pcm, &fmt));
        EXPECT_EQ(1, fmt.wFormatTag);
        EXPECT_EQ(c.channels, (unsigned)fmt.nChannels);
        EXPECT_EQ(c.rate, fmt.nSamplesPerSec);
        EXPECT_EQ(c.channels * c.rate * 2, fmt.nAvgBytesPerSec);
        EXPECT_EQ(c.channels * 2, (unsigned)fmt.nBlockAlign);
        EXPECT_EQ(16, fmt.wBitsPerSample);
        ASSERT_EQ(ref.size(), pcm.size());
        const Difference d = Compare(pcm.data(), ref.data(), pcm.size());
        if (c.clips) {
            EXPECT_LT(d.rms, 4.6);
        } else {
            EXPECT_LE(d.rms, 0.30);
            EXPECT_LE(d.max, 2.0);
        }
        // Opening again starts from a clean record: the same samples.
        std::vector<int16_t> again;
        ASSERT_TRUE(DecodeAll(data, &again));
        EXPECT_TRUE(again == pcm);
    }
}

TEST_F(SndMp3, MixedBlocksHaveNoAliasReductionInTheirLongPart) {
    // The reference applies the butterflies between subbands 0 and 1 of a
    // mixed granule; this decoder applies none to block type 2.  The first
    // frame (long blocks only) matches; the mixed ones differ, boundedly.
    const std::vector<uint8_t> data = ReadData(L"mixed.mp3");
    const std::vector<float> ref = ReadReference(L"mixed");
    std::vector<int16_t> pcm;
    ASSERT_TRUE(DecodeAll(data, &pcm));
    ASSERT_EQ(ref.size(), pcm.size());
    const size_t frame = 1152 * 2;
    const Difference first = Compare(pcm.data(), ref.data(), frame);
    EXPECT_LE(first.rms, 0.30);
    EXPECT_LE(first.max, 2.0);
    const Difference mixed = Compare(pcm.data() + frame, ref.data() + frame, pcm.size() - frame);
    EXPECT_GT(mixed.rms, 1.0);
    EXPECT_LT(mixed.rms, 150.0);
}

TEST_F(SndMp3, FrameSearchLimitsAndFramesPassedOver) {
    const std::vector<uint8_t> stream = ReadData(L"s44j128.mp3");
    std::vector<int16_t> plain;
    unsigned plainFrames = 0;
    ASSERT_TRUE(DecodeAll(stream, &plain, nullptr, &plainFrames));
    // Up to 4093 leading bytes without an acceptable header: the stream opens
    // at its first frame.  A layer II and a layer I header among them, and a
    // bitrate index of 15, are passed over.
    for (unsigned lead : {0u, 100u, 4093u, 4094u, 6000u}) {
        std::vector<uint8_t> data(lead, 0x20);
        if (lead >= 12) {
            const uint8_t others[12] = {0xFF, 0xFD, 0x90, 0x00, 0xFF, 0xFF, 0x90, 0x00, 0xFF, 0xFB, 0xF0, 0x00};
            memcpy(data.data(), others, 12);
        }
        data.insert(data.end(), stream.begin(), stream.end());
        std::vector<int16_t> pcm;
        const bool opens = DecodeAll(data, &pcm);
        EXPECT_EQ(lead <= 4093, opens) << lead << " leading bytes";
        if (opens) {
            EXPECT_TRUE(pcm == plain) << lead << " leading bytes";
        }
    }
    // Frames of another version and rate after the first are not frames.
    std::vector<uint8_t> both = stream;
    const std::vector<uint8_t> other = ReadData(L"m22m32.mp3");
    both.insert(both.end(), other.begin(), other.end());
    both.insert(both.end(), stream.begin(), stream.end());
    std::vector<int16_t> pcm;
    unsigned frames = 0;
    ASSERT_TRUE(DecodeAll(both, &pcm, nullptr, &frames));
    EXPECT_EQ(2 * plainFrames, frames);
}

TEST_F(SndMp3, FrameBytesAndTooSmallADestination) {
    EXPECT_EQ(2304u, Mp3GetFrameBytes(22050, 2, 2));
    EXPECT_EQ(4608u, Mp3GetFrameBytes(44100, 2, 2));
    EXPECT_EQ(2304u, Mp3GetFrameBytes(32000, 1, 2));
    EXPECT_EQ(1152u, Mp3GetFrameBytes(8000, 1, 2));

    const std::vector<uint8_t> data = ReadData(L"s44j128.mp3");
    std::vector<int16_t> plain;
    ASSERT_TRUE(DecodeAll(data, &plain));
    std::unique_ptr<Mp3Stream> mp(new Mp3Stream);
    ASSERT_TRUE(Mp3Open(mp.get(), data.data(), (unsigned)data.size(), nullptr));
    std::vector<uint8_t> buffer(4608);
    uint8_t* p = buffer.data();
    unsigned room = 4607;
    EXPECT_EQ(-2, Mp3Decode(mp.get(), &p, &room));
    EXPECT_EQ(buffer.data(), p);
    EXPECT_EQ(4607u, room);
    // The frame is lost; the next call gives the second frame.
    room = 4608;
    ASSERT_EQ(1, Mp3Decode(mp.get(), &p, &room));
    EXPECT_EQ(0u, room);
    EXPECT_EQ(0, memcmp(buffer.data(), plain.data() + 2304, 4608));

    // Single channel, then stereo frames of the same version and rate: each
    // frame has its own channel count, the format keeps the first one's, so
    // a destination of one frame in that format is too small for the rest.
    std::vector<uint8_t> mixedModes = ReadData(L"m22m32.mp3");
    const std::vector<uint8_t> stereo = ReadData(L"is2.mp3");
    mixedModes.insert(mixedModes.end(), stereo.begin(), stereo.end());
    WAVEFORMATEX format;
    ASSERT_TRUE(Mp3Open(mp.get(), mixedModes.data(), (unsigned)mixedModes.size(), &format));
    EXPECT_EQ(1, format.nChannels);
    std::vector<unsigned> sizes;
    for (;;) {
        p = buffer.data();
        room = 4608;
        if (Mp3Decode(mp.get(), &p, &room) <= 0)
            break;
        sizes.push_back(4608 - room);
    }
    ASSERT_GT(sizes.size(), 6u);
    EXPECT_EQ(1152u, sizes.front());
    EXPECT_EQ(2304u, sizes.back());
    ASSERT_TRUE(Mp3Open(mp.get(), mixedModes.data(), (unsigned)mixedModes.size(), &format));
    int tooSmall = 0;
    for (;;) {
        p = buffer.data();
        room = Mp3GetFrameBytes(format.nSamplesPerSec, format.nChannels, 2);
        const int result = Mp3Decode(mp.get(), &p, &room);
        if (!result)
            break;
        tooSmall += result == -2;
    }
    EXPECT_EQ(6, tooSmall);
}

TEST_F(SndMp3, AStreamCutFromALongerOnePlaysFromItsFirstWholeFrame) {
    // Cut inside its second frame, the stream's first whole frame refers to
    // main data before the cut: it gives no samples, and decoding goes on
    // with the next frame instead of ending.  Once the history is the
    // stream's own again, the output is the whole stream's.
    const std::vector<uint8_t> data = ReadData(L"c16j40.mp3");     // 180-byte frames, 1152 values each
    std::vector<int16_t> whole;
    unsigned wholeFrames = 0;
    ASSERT_TRUE(DecodeAll(data, &whole, nullptr, &wholeFrames));
    ASSERT_EQ(6u, wholeFrames);
    const std::vector<uint8_t> cut(data.begin() + 185, data.end());
    std::vector<int16_t> pcm;
    unsigned frames = 0;
    ASSERT_TRUE(DecodeAll(cut, &pcm, nullptr, &frames));
    EXPECT_EQ(3u, frames);
    ASSERT_GE(pcm.size(), 1152u);
    EXPECT_EQ(0, memcmp(pcm.data() + pcm.size() - 1152, whole.data() + whole.size() - 1152, 1152 * 2));
}

// Long streams move the upper half of the reservoir down whenever a frame's
// main data would fill it past 8187 bytes.  Copies of a stream, end to end
// (each copy's first frame begins its main data afresh), pass through many
// such moves at ever other places.  The last granule of every copy depends
// only on the copy's own last three granules (overlap and filter-bank
// history), so it equals the last granule of the copy decoded alone.
TEST_F(SndMp3, ReservoirMovesKeepLongStreamsIntact) {
    for (const wchar_t* name : {L"s44j128.mp3", L"n32s320crc.mp3"}) {
        SCOPED_TRACE(testing::Message() << name);
        const std::vector<uint8_t> unit = ReadData(name);
        std::vector<int16_t> alone;
        ASSERT_TRUE(DecodeAll(unit, &alone));
        const size_t granule = 1152;        // 576 stereo samples
        ASSERT_GE(alone.size(), 4 * granule);
        std::vector<uint8_t> copies;
        while (copies.size() < 24 * 1024)
            copies.insert(copies.end(), unit.begin(), unit.end());
        const size_t count = copies.size() / unit.size();
        std::vector<int16_t> pcm;
        ASSERT_TRUE(DecodeAll(copies, &pcm));
        ASSERT_EQ(count * alone.size(), pcm.size());
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ(0, memcmp(pcm.data() + (k + 1) * alone.size() - granule, alone.data() + alone.size() - granule,
                                granule * 2))
                << "copy " << k;
    }
}

// A free-format frame (bitrate index 0) carries no main data for this
// decoder: the next frame is searched right after its side information.
// Put between two frames, with side information of empty granules, it adds
// one frame of output and the frames after it decode from the same
// reservoir as before.
TEST_F(SndMp3, FreeFormatFrameHasNoMainData) {
    const std::vector<uint8_t> stream = ReadData(L"s44j128.mp3");     // frames of 417, 418 and 418 bytes
    std::vector<int16_t> plain;
    unsigned plainFrames = 0;
    ASSERT_TRUE(DecodeAll(stream, &plain, nullptr, &plainFrames));
    ASSERT_EQ(3u, plainFrames);
    std::vector<uint8_t> free(stream.begin(), stream.begin() + 4);
    free[2] &= 0x0F;                        // bitrate index 0
    free[2] &= ~0x02;                       // no padding
    free.resize(4 + 32, 0);                 // main_data_begin 0, empty granules
    std::vector<uint8_t> data(stream.begin(), stream.begin() + 417);
    data.insert(data.end(), free.begin(), free.end());
    data.insert(data.end(), stream.begin() + 417, stream.end());
    std::vector<int16_t> pcm;
    unsigned frames = 0;
    ASSERT_TRUE(DecodeAll(data, &pcm, nullptr, &frames));
    EXPECT_EQ(4u, frames);
    ASSERT_EQ(plain.size() + 2304, pcm.size());
    EXPECT_EQ(0, memcmp(pcm.data(), plain.data(), 2304 * 2)) << "the first frame as before";
    // The free frame's empty granules reset the overlap, which the frame
    // after it feels through the filter bank's history; from the next frame
    // on the output is the plain stream's.
    const size_t from = 2 * 2304;
    EXPECT_EQ(0, memcmp(pcm.data() + 2304 + from, plain.data() + from, (plain.size() - from) * 2));
}

// Decodes damaged data to its end in buffers of the exact size.
void DecodeDamaged(const std::vector<uint8_t>& data) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[data.size() ? data.size() : 1]);
    if (!data.empty())
        memcpy(copy.get(), data.data(), data.size());
    std::unique_ptr<Mp3Stream> mp(new Mp3Stream);
    WAVEFORMATEX fmt;
    if (!Mp3Open(mp.get(), copy.get(), (unsigned)data.size(), &fmt))
        return;
    std::unique_ptr<uint8_t[]> out(new uint8_t[4608]);
    for (int guard = 0; guard < 100000; ++guard) {
        uint8_t* p = out.get();
        unsigned room = 4608;
        const int result = Mp3Decode(mp.get(), &p, &room);
        ASSERT_LE(p, out.get() + 4608);
        if (result == 0)
            return;
    }
    ADD_FAILURE() << "decoding damaged data does not end";
}

TEST_F(SndMp3, DamagedDataStaysInsideItsBuffers) {
    CRandomPm random;
    RandInit(&random, 5);
    // Random bytes with sync words sprinkled in.
    std::vector<uint8_t> noise(48 * 1024);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (uint8_t)Rand(&random, 256);
    for (size_t i = 0; i + 4 < noise.size(); i += 97) {
        noise[i] = 0xFF;
        noise[i + 1] = (uint8_t)(0xE2 | Rand(&random, 0x1E));
    }
    DecodeDamaged(noise);
    // Bit flips in encoder-made and hand-written streams.
    for (const wchar_t* name : {L"s44j128.mp3", L"is2.mp3", L"bigc1b.mp3"}) {
        const std::vector<uint8_t> data = ReadData(name);
        for (int n = 0; n < 60; ++n) {
            std::vector<uint8_t> flipped = data;
            for (int k = 0; k < 8; ++k)
                flipped[Rand(&random, (unsigned)data.size())] ^= (uint8_t)(1u << Rand(&random, 8));
            DecodeDamaged(flipped);
        }
    }
    // Every cut of a short stream.
    const std::vector<uint8_t> shortStream = ReadData(L"m8m8.mp3");
    for (size_t cut = 0; cut <= shortStream.size(); ++cut)
        DecodeDamaged(std::vector<uint8_t>(shortStream.begin(), shortStream.begin() + cut));
}

}  // namespace
