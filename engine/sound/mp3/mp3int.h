// Inside the MP3 decoder: the tables shared by the frame search
// (mp3stream.cpp) and the layer III decoder (mp3layer3.cpp).
#pragma once
#include "engine/sound/mp3/mp3.h"

enum : int {
    MP3_HUFF_TABLES = 34,       // 0-31 big values, 32 and 33 the count1 tables A and B
    MP3_HUFF_MAX_NODES = 512,
};

// A published code table: xlen values per row, code words and lengths.
struct Mp3HuffSource {
    unsigned xlen;
    unsigned linbits;
    const uint16_t* codes;
    const uint8_t* lengths;
};
extern const Mp3HuffSource g_mp3HuffSource[MP3_HUFF_TABLES];

// Decoding structures of one table: the 8-bit look-up (value pair x low,
// y high nibble, and the code length; a length above 8 sends the decoder to
// the tree) and the tree (children 0 for none; x and y -1 at inner nodes).
struct Mp3HuffNode {
    uint16_t child[2];
    int16_t x, y;
};
struct Mp3HuffTable {
    bool exists;
    unsigned linbits;
    uint8_t lookValue[256];
    uint8_t lookLength[256];
    Mp3HuffNode nodes[MP3_HUFF_MAX_NODES];
    unsigned nodeCount;
};

// Side information and frame decoding (mp3layer3.cpp).
bool Mp3L3ReadSideInfo(Mp3Stream* mp);
// Decodes the frame whose side information was read: fills mp->pcm and
// mp->pcmBytes.  False when the frame gives no samples because its main data
// begins before the reservoir's content.
bool Mp3L3DecodeFrame(Mp3Stream* mp);
void Mp3L3BuildTables();
// Reads on from the source's current position; the number of bytes copied.
unsigned Mp3SourceRead(Mp3Stream* mp, void* dst, unsigned count);
