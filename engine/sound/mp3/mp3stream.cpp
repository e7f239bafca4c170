// MP3 stream interface: the memory source, the frame search and the calls
// the decode tasks make.
//
// A frame search reads the source a byte at a time until the last four
// bytes hold an 11-bit sync and a header this decoder takes: layer III, a
// known bitrate and sampling rate, and (after the first frame) the same
// version and rate as the first.  Anything else is passed over as if it were
// not a frame; 4096 bytes without one end the stream.  After the header the
// CRC word (kept, never checked) and the side information are read; the
// frame's main data follows into the bit reservoir when the frame is
// decoded (mp3layer3.cpp).
#include "engine/sound/mp3/mp3int.h"

#include "base/os/win32/exe/errdump/ederror.h"

#include <string.h>

namespace {

bool s_mp3Started;

const unsigned kSearchLimit = 4096;

const unsigned kBitrates[2][15] = {
    // MPEG-2 and 2.5
    {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000},
    // MPEG-1
    {0, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000},
};
// By MPEG-2.5 flag and ID together: [2.5][ID].  2.5 with ID 1 is no
// standard's; it takes the MPEG-1 rates and decodes as MPEG-1.
const unsigned kRates[2][2][3] = {
    {{22050, 24000, 16000}, {44100, 48000, 32000}},
    {{11025, 12000, 8000}, {44100, 48000, 32000}},
};

// Memory source read: position -1 reads on from the current position.
unsigned SourceRead(Mp3Stream* mp, int position, void* dst, unsigned count) {
    if (position >= 0)
        mp->pos = (unsigned)position > mp->bytes ? mp->bytes : (unsigned)position;
    const unsigned left = mp->bytes - mp->pos;
    if (count > left)
        count = left;
    memcpy(dst, mp->data + mp->pos, count);
    mp->pos += count;
    return count;
}

void ParseHeader(uint32_t h, Mp3Header* hdr) {
    hdr->mpeg25 = (h >> 20 & 1) ? 0 : 1;
    hdr->mpeg1 = h >> 19 & 1;
    hdr->layer = h >> 17 & 3;
    hdr->protection = h >> 16 & 1;
    hdr->bitrateIndex = h >> 12 & 15;
    hdr->rateIndex = h >> 10 & 3;
    hdr->padding = h >> 9 & 1;
    hdr->privateBit = h >> 8 & 1;
    hdr->mode = h >> 6 & 3;
    hdr->modeExt = h >> 4 & 3;
    hdr->copyright = h >> 3 & 1;
    hdr->original = h >> 2 & 1;
    hdr->emphasis = h & 3;
}

// Finds the next frame and reads its side information.
bool FindFrame(Mp3Stream* mp, int start) {
    if (start >= 0)
        mp->pos = (unsigned)start > mp->bytes ? mp->bytes : (unsigned)start;
    const unsigned searchFrom = mp->pos;
    uint32_t last = 0;
    unsigned have = 0;
    for (;;) {
        if (mp->pos - searchFrom > kSearchLimit || mp->pos >= mp->bytes)
            return false;
        last = last << 8 | mp->data[mp->pos++];
        if (++have < 4 || (last & 0xFFE00000u) != 0xFFE00000u)
            continue;
        Mp3Header hdr;
        ParseHeader(last, &hdr);
        if (hdr.bitrateIndex == 15 || hdr.rateIndex == 3 || hdr.layer != 1)
            continue;
        if (mp->refSet && (hdr.mpeg1 != mp->ref.mpeg1 || hdr.mpeg25 != mp->ref.mpeg25 ||
                           hdr.rateIndex != mp->ref.rateIndex))
            continue;
        if (!mp->refSet) {
            mp->ref = hdr;
            mp->refSet = true;
        }
        mp->hdr = hdr;
        mp->headerBytes = 4;
        if (!hdr.protection) {
            uint8_t crc[2];
            if (SourceRead(mp, -1, crc, 2) != 2)
                return false;
            mp->crc = (unsigned)crc[0] << 8 | crc[1];
            mp->headerBytes = 6;
        }
        mp->bitrate = kBitrates[hdr.mpeg1][hdr.bitrateIndex];
        mp->rate = kRates[hdr.mpeg25][hdr.mpeg1][hdr.rateIndex];
        return Mp3L3ReadSideInfo(mp);
    }
}

}  // namespace

bool Mp3Startup() {
    if (s_mp3Started)
        return true;
    Mp3L3BuildTables();
    s_mp3Started = true;
    return true;
}

bool Mp3Shutdown() {
    // The tables are static: nothing to free, and a later start finds them built.
    return true;
}

bool Mp3Open(Mp3Stream* mp, const void* data, unsigned bytes, WAVEFORMATEX* format) {
    ASSERT_MSG(s_mp3Started, "s_mp3Started");
    ASSERT_MSG(mp, "mp");
    if (!mp)
        return false;
    memset(mp, 0, sizeof(*mp));
    mp->data = static_cast<const uint8_t*>(data);
    mp->bytes = data ? bytes : 0;
    if (!s_mp3Started || !FindFrame(mp, 0))
        return false;
    mp->searchStart = 0;
    mp->outChannels = mp->channels;
    if (format) {
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nChannels = (WORD)mp->channels;
        format->nSamplesPerSec = mp->rate;
        format->nAvgBytesPerSec = mp->channels * mp->rate * 2;
        format->nBlockAlign = (WORD)(mp->channels * 2);
        format->wBitsPerSample = 16;
        format->cbSize = 0;
    }
    return true;
}

int Mp3Decode(Mp3Stream* mp, uint8_t** dstPtr, unsigned* dstBytes) {
    ASSERT_MSG(mp, "mp");
    ASSERT_MSG(dstPtr, "dstPtr");
    ASSERT_MSG(dstBytes, "dstBytes");
    if (!mp || !dstPtr || !dstBytes || !mp->data)
        return 0;
    for (;;) {
        const int start = mp->searchStart;
        mp->searchStart = -1;
        if (!FindFrame(mp, start))
            return 0;
        // A frame whose main data lies before what the reservoir holds (the
        // first frames of a stream cut from a longer one) gives no samples:
        // go on with the next frame rather than end the stream there.
        if (Mp3L3DecodeFrame(mp))
            break;
    }
    if (!mp->pcmBytes)
        return 0;
    if (*dstBytes < mp->pcmBytes) {
        mp->deliveredBytes = 0;
        return -2;
    }
    memcpy(*dstPtr, mp->pcm, mp->pcmBytes);
    *dstPtr += mp->pcmBytes;
    *dstBytes -= mp->pcmBytes;
    mp->deliveredBytes = mp->pcmBytes;
    return 1;
}

unsigned Mp3GetFrameBytes(unsigned samplesPerSecond, unsigned channels, unsigned bytesPerSample) {
    ASSERT_MSG(channels == 1 || channels == 2, "channels==1 || channels==2");
    ASSERT_MSG(bytesPerSample == 2, "bytesPerSample == 2");
    return (samplesPerSecond < 32000 ? 576u : 1152u) * channels * bytesPerSample;
}

// Exposed to the layer III reader: the source as the side information and
// the main data read it.
unsigned Mp3SourceRead(Mp3Stream* mp, void* dst, unsigned count) {
    return SourceRead(mp, -1, dst, count);
}
