// Random pool and login digests.
#include "net/msg/msgcrypt.h"

#include <string.h>
#include <windows.h>

#include "base/crypt/cptapi.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exetime.h"

// ---- random pool ------------------------------------------------------------
static uint32_t s_pool[5];
// The pool is drawn from the client's context thread and from the socket
// thread: a small spin lock keeps two requests from interleaving.
static volatile LONG s_poolBusy;

static inline uint32_t Rotl1(uint32_t value) {
    return (value << 1) | (value >> 31);
}

// The system's random generator (advapi32 "SystemFunction036", RtlGenRandom),
// looked up once; absent on old systems, where the pool does without it.
typedef BOOLEAN(WINAPI* RtlGenRandomProc)(PVOID buffer, ULONG bytes);
static RtlGenRandomProc GetSystemRandom() {
    static volatile LONG s_looked;
    static RtlGenRandomProc s_proc;
    if (!s_looked) {
        RtlGenRandomProc proc = nullptr;
        if (HMODULE module = LoadLibraryW(L"advapi32.dll"))
            proc = (RtlGenRandomProc)(void*)GetProcAddress(module, "SystemFunction036");
        s_proc = proc;
        InterlockedExchange(&s_looked, 1);
    }
    return s_proc;
}

bool CryptRandomSystemBytes(uint8_t bytes[CRYPT_RANDOM_POOL_BYTES]) {
    RtlGenRandomProc systemRandom = GetSystemRandom();
    if (systemRandom && systemRandom(bytes, CRYPT_RANDOM_POOL_BYTES))
        return true;
    memset(bytes, 0, CRYPT_RANDOM_POOL_BYTES);
    return false;
}

void CryptRandomStep(uint32_t pool[5], unsigned bytes, void* buffer, const CryptRandomInputs* inputs) {
    if (!bytes)
        return;
    uint8_t* data = (uint8_t*)buffer;
    uint8_t poolBytes[CRYPT_RANDOM_POOL_BYTES];
    memcpy(poolBytes, pool, sizeof(poolBytes));

    // The caller's buffer enters the pool.
    const unsigned steps = bytes > CRYPT_RANDOM_POOL_BYTES ? bytes : CRYPT_RANDOM_POOL_BYTES;
    for (unsigned k = 0; k < steps; ++k)
        poolBytes[k % CRYPT_RANDOM_POOL_BYTES] ^= data[k % bytes];
    memcpy(pool, poolBytes, sizeof(poolBytes));

    // The clock and the I/O counters.
    pool[0] ^= inputs->tickMs;
    pool[1] ^= Rotl1(pool[0]);
    pool[2] ^= (uint32_t)inputs->fileTime;
    pool[3] ^= Rotl1(pool[0]);
    pool[0] ^= inputs->ioCounter5;
    pool[1] ^= Rotl1(pool[0]);
    pool[2] ^= inputs->ioCounter4;
    pool[3] ^= Rotl1(pool[0]);

    // The system's random bytes.
    memcpy(poolBytes, pool, sizeof(poolBytes));
    for (unsigned k = 0; k < CRYPT_RANDOM_POOL_BYTES; ++k)
        poolBytes[k] ^= inputs->osBytes[k];

    uint32_t digest[5];
    CryptHash(CRYPT_ALG_SHA1, digest, sizeof(poolBytes), poolBytes);

    // Output: short requests fold the whole digest, long ones repeat it.
    const uint8_t* digestBytes = (const uint8_t*)digest;
    for (unsigned k = 0; k < steps; ++k)
        data[k % bytes] ^= digestBytes[k % CRYPT_RANDOM_POOL_BYTES];

    // Feedback.
    memcpy(pool, poolBytes, sizeof(poolBytes));
    for (unsigned k = 0; k < 5; ++k)
        pool[k] ^= digest[k];
    SecureZeroMemory(poolBytes, sizeof(poolBytes));
    SecureZeroMemory(digest, sizeof(digest));
}

void CryptRandomBytes(unsigned bytes, void* buffer) {
    if (!bytes)
        return;
    if (!buffer) {
        AssertFail("buffer", __FILE__, __LINE__);
        return;
    }
    CryptRandomInputs inputs;
    memset(&inputs, 0, sizeof(inputs));
    CryptRandomSystemBytes(inputs.osBytes);

    while (InterlockedCompareExchange(&s_poolBusy, 1, 0))
        Sleep(0);
    // Read inside the lock so that the clock only moves forward in the pool.
    inputs.tickMs = ExeTimeGetMs();
    inputs.fileTime = ExeTimeGetFileTime();
    inputs.ioCounter5 = ExeGetIoPerfCounter(5);
    inputs.ioCounter4 = ExeGetIoPerfCounter(4);
    CryptRandomStep(s_pool, bytes, buffer, &inputs);
    InterlockedExchange(&s_poolBusy, 0);

    SecureZeroMemory(&inputs, sizeof(inputs));
}

void CryptRandomDword(void* buffer) {
    CryptRandomBytes(sizeof(uint32_t), buffer);
}

// ---- login digests ------------------------------------------------------------
static unsigned PutUtf16(uint8_t* dest, const wchar_t* text, unsigned maxChars, bool lower) {
    unsigned chars = 0;
    for (; text && chars < maxChars && text[chars]; ++chars) {
        unsigned ch = (uint16_t)text[chars];
        if (lower && ch >= 'A' && ch <= 'Z')
            ch += 'a' - 'A';
        dest[2 * chars] = (uint8_t)ch;
        dest[2 * chars + 1] = (uint8_t)(ch >> 8);
    }
    return 2 * chars;
}

void LoginHashPassword(const wchar_t* name, const wchar_t* password, uint8_t digest[20]) {
    if (!digest) {
        AssertFail("digest", __FILE__, __LINE__);
        return;
    }
    uint8_t data[2 * (LOGIN_HASH_PASSWORD_CHARS + LOGIN_HASH_NAME_CHARS)];
    unsigned bytes = PutUtf16(data, password, LOGIN_HASH_PASSWORD_CHARS, false);
    bytes += PutUtf16(data + bytes, name, LOGIN_HASH_NAME_CHARS, true);
    CryptHash(CRYPT_ALG_SHA1, digest, bytes, data);
    SecureZeroMemory(data, sizeof(data));
}

void HashDwords(uint32_t a, uint32_t b, const uint8_t words[20], uint8_t digest[20]) {
    if (!words || !digest) {
        AssertFail("words && digest", __FILE__, __LINE__);
        return;
    }
    uint8_t data[28];
    for (unsigned k = 0; k < 4; ++k) {
        data[k] = (uint8_t)(a >> (8 * k));
        data[4 + k] = (uint8_t)(b >> (8 * k));
    }
    memcpy(data + 8, words, 20);    // five words, already least significant byte first
    CryptHash(CRYPT_ALG_SHA1, digest, sizeof(data), data);
}
