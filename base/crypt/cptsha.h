// SHA-1 (FIPS 180-1) and SHA-256 (FIPS 180-2).
#pragma once
#include <stdint.h>

// SHA-1: the running state lives in the caller's digest words, so the digest
// bytes are the five state words each stored least significant byte first.
struct ShaInfo {
    uint32_t countLo;       // message length in bits, low word
    uint32_t countHi;       // high word
    uint32_t data[16];      // block buffer
};

void ShaInit(ShaInfo* shsInfo, uint32_t digest[5]);
void ShaUpdate(ShaInfo* shsInfo, uint32_t digest[5], const void* buffer, unsigned bytes);
void ShaFinal(ShaInfo* shsInfo, uint32_t digest[5]);
// One compression of a block of 16 big-endian-ordered words into the digest words.
void ShaTransform(uint32_t digest[5], const uint32_t block[16]);
// Reverses the bytes of each 32-bit word of the first bytes of the block.
void ShaByteReverse(uint32_t* block, unsigned bytes);

// SHA-256: digest in the standard byte order.
struct Sha256Info {
    uint32_t countLo;       // message length in bits, low word
    uint32_t countHi;       // high word
    uint32_t buffered;      // bytes waiting in block
    uint32_t state[8];
    uint8_t block[64];
};

void Sha256Init(Sha256Info* info);
void Sha256Update(Sha256Info* info, const void* buffer, unsigned bytes);
void Sha256Final(Sha256Info* info, uint8_t digest[32]);
// One compression of a 64-byte block into the state words.
void Sha256Transform(uint32_t state[8], const uint8_t block[64]);
