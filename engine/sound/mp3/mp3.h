// MP3 stream interface: MPEG audio layer III (MPEG-1, MPEG-2 and the
// MPEG 2.5 rates) decoded from a block of memory into 16-bit PCM, one frame
// per call.
//
// The caller owns the stream record (the decode tasks embed one); it holds
// every byte of per-stream state, so nothing is allocated per stream or
// frame and a record is dropped without a call.  Mp3Open clears it, finds
// the first frame and reports the output format; every Mp3Decode finds the
// next frame, decodes it (mp3layer3.cpp) and copies its PCM out.  To loop, a
// stream is simply opened again over the same bytes; there is no seek.
//
// The data comes from file servers, so nothing in it is trusted: headers
// that do not fit are passed over, cut frames are padded with zeros, and
// no value read from the stream indexes a table or buffer unchecked.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <stdint.h>

enum : int {
    MP3_RESERVOIR_BYTES = 8192,
    MP3_RESERVOIR_PAD = 8,          // zero bytes behind it for the bit reader's look-ahead
    MP3_MAX_FRAME_PCM_BYTES = 4608, // 2 granules x 576 samples x 2 channels x 16 bits
};

// Side information of one granule and channel.
struct Mp3GranuleInfo {
    unsigned part23Length;
    unsigned bigValues;
    unsigned globalGain;
    unsigned scalefacCompress;
    unsigned windowSwitching;
    unsigned blockType;
    unsigned mixedBlock;
    unsigned tableSelect[3];
    unsigned subblockGain[3];
    unsigned region0Count;
    unsigned region1Count;
    unsigned preflag;
    unsigned scalefacScale;
    unsigned count1Table;
};

struct Mp3Header {
    unsigned mpeg25;        // MPEG 2.5 (the bit after the sync was 0)
    unsigned mpeg1;         // the ID bit
    unsigned layer;         // the field: 1 = layer III
    unsigned protection;    // 0: a CRC word follows
    unsigned bitrateIndex;
    unsigned rateIndex;
    unsigned padding;
    unsigned privateBit;
    unsigned mode;
    unsigned modeExt;
    unsigned copyright;
    unsigned original;
    unsigned emphasis;
};

struct Mp3Stream {
    // Memory source.
    const uint8_t* data;
    unsigned bytes;
    unsigned pos;
    int searchStart;            // 0 right after Mp3Open, then -1 (onward from pos)

    // Headers.
    Mp3Header ref;              // the first accepted header
    bool refSet;
    Mp3Header hdr;
    unsigned headerBytes;       // 4, or 6 with the CRC word
    unsigned crc;               // read, never checked

    // Frame values.
    unsigned channels;
    unsigned granules;
    unsigned bitrate;
    unsigned rate;
    unsigned frameBytes;
    unsigned mainDataBytes;
    unsigned sideBytes;
    unsigned outChannels;       // of the first frame: the output format's

    // Side information.
    unsigned mainDataBegin;
    unsigned privateBits;
    unsigned scfsi[2];
    Mp3GranuleInfo gr[2][2];

    // Reservoir and reader.
    uint8_t reservoir[MP3_RESERVOIR_BYTES + MP3_RESERVOIR_PAD];
    unsigned fill;
    int bitPos;

    // Per granule working state.
    uint8_t scalefac[2][39];        // long bands 0-21 / short bands 3 x 13
    uint8_t isMax[2][39];           // MPEG-2 intensity: the illegal position of each band, right channel
    int16_t quant[2][578];          // magnitude, sign in bit 14
    unsigned decoded[2];            // values decoded per channel (at most 576)
    float xr[2][576];
    float overlap[2][32][18];
    float synth[2][2048];           // polyphase history, kept twice over for wrap-free reads
    unsigned synthPos[2];

    // Output of one frame.
    alignas(16) int16_t pcm[MP3_MAX_FRAME_PCM_BYTES / 2];
    unsigned pcmBytes;
    unsigned deliveredBytes;
};

// Builds the tables once per process; later calls do nothing.
bool Mp3Startup();
bool Mp3Shutdown();
// Clears the record, finds the first frame and fills format (when given).
// False when no frame is found.
bool Mp3Open(Mp3Stream* mp, const void* data, unsigned bytes, WAVEFORMATEX* format);
// Decodes the next frame into *dstPtr, advancing it and lowering *dstBytes.
// 1: a frame was delivered; 0: no more (end of data or an undecodable frame);
// -2: the frame did not fit (its samples are lost).
int Mp3Decode(Mp3Stream* mp, uint8_t** dstPtr, unsigned* dstBytes);
// The most PCM bytes one frame yields in this format.
unsigned Mp3GetFrameBytes(unsigned samplesPerSecond, unsigned channels, unsigned bytesPerSample);
