// The process-wide random pool of the network code and the digests that the
// login requests send in place of passwords.
//
// The pool is 20 bytes that only accumulate: every request stirs in the
// caller's buffer, the clock, two I/O counters and random bytes of the
// operating system, hashes the pool with SHA-1, XORs the digest over the
// caller's buffer and feeds it back into the pool.
#pragma once
#include <stdint.h>

enum : unsigned {
    CRYPT_RANDOM_POOL_BYTES = 20,
    LOGIN_HASH_PASSWORD_CHARS = 100,    // password characters that enter the digest
    LOGIN_HASH_NAME_CHARS = 63,         // account name characters that enter it
};

// XORs pool output over the bytes of buffer (any length; what the buffer held
// enters the pool first).  Safe to call from any thread.
void CryptRandomBytes(unsigned bytes, void* buffer);
// The same for exactly 4 bytes.
void CryptRandomDword(void* buffer);

// What one request stirs into the pool besides the caller's buffer.
struct CryptRandomInputs {
    uint32_t tickMs;                    // ExeTimeGetMs
    uint64_t fileTime;                  // ExeTimeGetFileTime (low 32 bits used)
    uint32_t ioCounter5;                // ExeGetIoPerfCounter(5)
    uint32_t ioCounter4;                // ExeGetIoPerfCounter(4)
    uint8_t osBytes[CRYPT_RANDOM_POOL_BYTES];   // the system's random bytes (zero when unavailable)
};
// Fills 20 bytes from the system's random generator (RtlGenRandom); false
// and zeros when the system has none.
bool CryptRandomSystemBytes(uint8_t bytes[CRYPT_RANDOM_POOL_BYTES]);
// One request on a given pool with given inputs: CryptRandomBytes gathers the
// inputs and runs this on the process pool under its lock.
void CryptRandomStep(uint32_t pool[5], unsigned bytes, void* buffer, const CryptRandomInputs* inputs);

// Password digest of the login requests: SHA-1 (CryptHash, word-reversed byte
// order) of the UTF-16 code units (least significant byte first, without
// terminators) of the password cut to 100 characters followed by the account
// name cut to 63 characters with A-Z lowered.
void LoginHashPassword(const wchar_t* name, const wchar_t* password, uint8_t digest[20]);
// SHA-1 of seven little-endian 32-bit words: a, b and the five words of the
// 20-byte value.
void HashDwords(uint32_t a, uint32_t b, const uint8_t words[20], uint8_t digest[20]);
