// SHA-1 (FIPS 180-1) and SHA-256 (FIPS 180-2).
#include "base/crypt/cptsha.h"
#include "base/os/win32/exe/errdump/ederror.h"

#include <string.h>

// Computes SHA-1 and SHA-256 over data that may arrive in pieces of any length. Both follow the
// same path: an init call sets the starting state, updates count the bits and gather 64-byte
// blocks for the transform, and a final call pads, appends the bit count and runs the last block.
// SHA-1 keeps its state in the caller's five words, so the same array must go to init, update and
// final, while SHA-256 keeps everything in its info struct and writes bytes only at the end.
static inline uint32_t Rol(uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

// Here and in Rol, n must lie in 1 to 31: with 0 the opposite shift would be by 32, which C++
// leaves undefined for a 32-bit value.
static inline uint32_t Ror(uint32_t x, unsigned n) {
    return (x >> n) | (x << (32 - n));
}

static inline uint32_t ByteSwap(uint32_t x) {
    return (x >> 24) | ((x >> 8) & 0xFF00) | ((x << 8) & 0xFF0000) | (x << 24);
}

static inline uint32_t LoadBigEndian(const uint8_t* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

static inline void StoreBigEndian(uint8_t* p, uint32_t x) {
    p[0] = (uint8_t)(x >> 24);
    p[1] = (uint8_t)(x >> 16);
    p[2] = (uint8_t)(x >> 8);
    p[3] = (uint8_t)x;
}

//===========================================================================
// SHA-1
//===========================================================================
void ShaByteReverse(uint32_t* block, unsigned bytes) {
    // Byte order of the words as read from memory: big-endian message words
    // become host values (the program runs only on little-endian machines).
    for (unsigned i = 0, n = bytes / sizeof(uint32_t); i < n; ++i)
        block[i] = ByteSwap(block[i]);
}

// Picks the bit of c where b is 1 and the bit of d where b is 0. The parameters of these four
// macros have no parentheses of their own, so pass plain variable names.
#define SHA_F1(b, c, d) (d ^ (b & (c ^ d)))
#define SHA_F2(b, c, d) (b ^ c ^ d)
#define SHA_F3(b, c, d) ((b & c) | (d & (b | c)))
#define SHA_F4(b, c, d) (b ^ c ^ d)
#define SHA_K1 0x5A827999u
#define SHA_K2 0x6ED9EBA1u
#define SHA_K3 0x8F1BBCDCu
#define SHA_K4 0xCA62C1D6u

// Message schedule in a 16-word ring.
#define SHA_EXPAND(i)                                                          \
    (w[(i) & 15] = Rol(w[(i) & 15] ^ w[((i) - 14) & 15] ^ w[((i) - 8) & 15] ^  \
                       w[((i) - 3) & 15], 1))

// The data argument is used exactly once, and it has to stay so: SHA_WX passes an assignment to
// the ring, and a second evaluation would advance the schedule twice.
#define SHA_STEP(a, b, c, d, e, f, k, data)                                    \
    do {                                                                       \
        e += Rol(a, 5) + f(b, c, d) + k + (data);                              \
        b = Rol(b, 30);                                                        \
    } while (0)

// Five steps rotating the roles of the working words, so no copies are made.
#define SHA_ROUND5(f, k, i, W)                                                 \
    SHA_STEP(A, B, C, D, E, f, k, W(i));                                       \
    SHA_STEP(E, A, B, C, D, f, k, W(i + 1));                                   \
    SHA_STEP(D, E, A, B, C, f, k, W(i + 2));                                   \
    SHA_STEP(C, D, E, A, B, f, k, W(i + 3));                                   \
    SHA_STEP(B, C, D, E, A, f, k, W(i + 4))

#define SHA_W0(i) w[i]
// Step 16 combines w[0], w[2], w[8] and w[13] and stores the result over w[0]. Each later step
// likewise overwrites the word 16 steps old, so the steps must run once each in rising order.
#define SHA_WX(i) SHA_EXPAND(i)

void ShaTransform(uint32_t digest[5], const uint32_t block[16]) {
    uint32_t w[16];
    // The ring is overwritten from step 16 on, so the work is done on a copy and the block stays
    // as it was. Its words must already be host values, which is why the callers run
    // ShaByteReverse first.
    memcpy(w, block, sizeof(w));
    uint32_t A = digest[0], B = digest[1], C = digest[2], D = digest[3], E = digest[4];

    SHA_ROUND5(SHA_F1, SHA_K1, 0, SHA_W0);
    SHA_ROUND5(SHA_F1, SHA_K1, 5, SHA_W0);
    SHA_ROUND5(SHA_F1, SHA_K1, 10, SHA_W0);
    // The 16 message words do not fill whole groups of five, so steps 15 to 19 are written out:
    // the first reads w[15] and the other four expand the ring. After these five the roles of A to
    // E are back in their starting places.
    SHA_STEP(A, B, C, D, E, SHA_F1, SHA_K1, w[15]);
    SHA_STEP(E, A, B, C, D, SHA_F1, SHA_K1, SHA_WX(16));
    SHA_STEP(D, E, A, B, C, SHA_F1, SHA_K1, SHA_WX(17));
    SHA_STEP(C, D, E, A, B, SHA_F1, SHA_K1, SHA_WX(18));
    SHA_STEP(B, C, D, E, A, SHA_F1, SHA_K1, SHA_WX(19));

    SHA_ROUND5(SHA_F2, SHA_K2, 20, SHA_WX);
    SHA_ROUND5(SHA_F2, SHA_K2, 25, SHA_WX);
    SHA_ROUND5(SHA_F2, SHA_K2, 30, SHA_WX);
    SHA_ROUND5(SHA_F2, SHA_K2, 35, SHA_WX);

    SHA_ROUND5(SHA_F3, SHA_K3, 40, SHA_WX);
    SHA_ROUND5(SHA_F3, SHA_K3, 45, SHA_WX);
    SHA_ROUND5(SHA_F3, SHA_K3, 50, SHA_WX);
    SHA_ROUND5(SHA_F3, SHA_K3, 55, SHA_WX);

    SHA_ROUND5(SHA_F4, SHA_K4, 60, SHA_WX);
    SHA_ROUND5(SHA_F4, SHA_K4, 65, SHA_WX);
    SHA_ROUND5(SHA_F4, SHA_K4, 70, SHA_WX);
    SHA_ROUND5(SHA_F4, SHA_K4, 75, SHA_WX);

    digest[0] += A;
    digest[1] += B;
    digest[2] += C;
    digest[3] += D;
    digest[4] += E;
}

void ShaInit(ShaInfo* shsInfo, uint32_t digest[5]) {
    ASSERT(shsInfo);
    ASSERT(digest);
    if (!shsInfo || !digest)
        return;
    digest[0] = 0x67452301;
    digest[1] = 0xEFCDAB89;
    digest[2] = 0x98BADCFE;
    digest[3] = 0x10325476;
    digest[4] = 0xC3D2E1F0;
    shsInfo->countLo = 0;
    shsInfo->countHi = 0;
}

void ShaUpdate(ShaInfo* shsInfo, uint32_t digest[5], const void* buffer, unsigned bytes) {
    ASSERT(shsInfo);
    ASSERT(digest);
    ASSERT(buffer || !bytes);
    if (!shsInfo || !digest || (!buffer && bytes))
        return;

    // The fill level is taken from the bit count before this piece is added. After 100 bytes
    // countLo is 800, 800 >> 3 is 100, and 100 & 63 gives 36 bytes waiting in the block.
    unsigned offset = (shsInfo->countLo >> 3) & 63;
    uint64_t bits = ((uint64_t)shsInfo->countHi << 32) | shsInfo->countLo;
    bits += (uint64_t)bytes << 3;
    shsInfo->countLo = (uint32_t)bits;
    shsInfo->countHi = (uint32_t)(bits >> 32);

    const uint8_t* src = (const uint8_t*)buffer;
    uint8_t* block = (uint8_t*)shsInfo->data;
    // With 36 bytes waiting and 100 arriving, the passes take 28, 64 and 8: the first two complete
    // a block and run the transform, and the last 8 bytes wait for the next call or for ShaFinal.
    while (bytes) {
        unsigned take = 64 - offset;
        if (take > bytes)
            take = bytes;
        memcpy(block + offset, src, take);
        src += take;
        bytes -= take;
        offset += take;
        if (offset == 64) {
            ShaByteReverse(shsInfo->data, 64);
            ShaTransform(digest, shsInfo->data);
            offset = 0;
        }
    }
}

void ShaFinal(ShaInfo* shsInfo, uint32_t digest[5]) {
    ASSERT(shsInfo);
    ASSERT(digest);
    if (!shsInfo || !digest)
        return;

    unsigned offset = (shsInfo->countLo >> 3) & 63;
    uint8_t* block = (uint8_t*)shsInfo->data;
    block[offset++] = 0x80;
    // The length needs the last 8 bytes of a block. With 55 waiting bytes the 0x80 brings offset
    // to 56 and the length still fits; with 56 it becomes 57 and a second block is needed.
    if (offset > 56) {
        // No room for the length: pad out this block and use one more.
        memset(block + offset, 0, 64 - offset);
        ShaByteReverse(shsInfo->data, 64);
        ShaTransform(digest, shsInfo->data);
        offset = 0;
    }
    memset(block + offset, 0, 56 - offset);
    // Only the first 14 words hold bytes in memory order. The two length words are stored below as
    // host values, high word first, and would come out wrong if they were reversed too. A 3-byte
    // message puts 24 into data[15].
    ShaByteReverse(shsInfo->data, 56);
    shsInfo->data[14] = shsInfo->countHi;
    shsInfo->data[15] = shsInfo->countLo;
    ShaTransform(digest, shsInfo->data);
    // The digest words stay in host order: the digest bytes are each state
    // word least significant byte first.
}

//===========================================================================
// SHA-256
//===========================================================================
static const uint32_t s_sha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

void Sha256Transform(uint32_t state[8], const uint8_t block[64]) {
    uint32_t w[64];
    // Loading byte by byte works at any alignment and leaves the block untouched, so Sha256Update
    // can pass a pointer straight into the caller's input.
    for (unsigned i = 0; i < 16; ++i)
        w[i] = LoadBigEndian(block + 4 * i);
    for (unsigned i = 16; i < 64; ++i) {
        uint32_t s0 = Ror(w[i - 15], 7) ^ Ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Ror(w[i - 2], 17) ^ Ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (unsigned i = 0; i < 64; ++i) {
        uint32_t t1 = h + (Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25)) + (g ^ (e & (f ^ g))) +
                      s_sha256K[i] + w[i];
        uint32_t t2 = (Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22)) + ((a & b) | (c & (a | b)));
        // The words move down one place, starting from h so that each is copied before it is
        // overwritten. Only e and a receive new values, from t1 and t2 computed beforehand.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void Sha256Init(Sha256Info* info) {
    ASSERT(info);
    if (!info)
        return;
    static const uint32_t s_init[8] = {
        0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
    };
    info->countLo = 0;
    info->countHi = 0;
    info->buffered = 0;
    memcpy(info->state, s_init, sizeof(s_init));
}

void Sha256Update(Sha256Info* info, const void* buffer, unsigned bytes) {
    ASSERT(info);
    ASSERT(buffer || !bytes);
    if (!info || (!buffer && bytes))
        return;

    uint64_t bits = ((uint64_t)info->countHi << 32) | info->countLo;
    bits += (uint64_t)bytes << 3;
    info->countLo = (uint32_t)bits;
    info->countHi = (uint32_t)(bits >> 32);

    const uint8_t* src = (const uint8_t*)buffer;
    while (bytes) {
        // The shortcut needs an empty buffer, or bytes would be hashed out of order. With 10 bytes
        // buffered and 150 arriving, 54 complete the buffer, 64 are hashed directly and 32 are
        // left waiting.
        if (!info->buffered && bytes >= 64) {
            // Whole blocks straight from the input.
            Sha256Transform(info->state, src);
            src += 64;
            bytes -= 64;
            continue;
        }
        unsigned take = 64 - info->buffered;
        if (take > bytes)
            take = bytes;
        memcpy(info->block + info->buffered, src, take);
        info->buffered += take;
        src += take;
        bytes -= take;
        if (info->buffered == 64) {
            Sha256Transform(info->state, info->block);
            info->buffered = 0;
        }
    }
}

void Sha256Final(Sha256Info* info, uint8_t digest[32]) {
    ASSERT(info);
    ASSERT(digest);
    if (!info || !digest)
        return;

    unsigned offset = info->buffered;
    info->block[offset++] = 0x80;
    if (offset > 56) {
        memset(info->block + offset, 0, 64 - offset);
        Sha256Transform(info->state, info->block);
        offset = 0;
    }
    memset(info->block + offset, 0, 56 - offset);
    StoreBigEndian(info->block + 56, info->countHi);
    StoreBigEndian(info->block + 60, info->countLo);
    Sha256Transform(info->state, info->block);
    // Only the fill level is reset. The bit count and the state keep their final values, so
    // another message needs Sha256Init first.
    info->buffered = 0;
    for (unsigned i = 0; i < 8; ++i)
        StoreBigEndian(digest + 4 * i, info->state[i]);
}
