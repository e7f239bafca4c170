// Writer of string files for the text tests, written from the record
// format and independent of the reader: records back to back, each a 6-byte
// header {bytes, base, bits per character, reserved} and its payload, raw
// UTF-16 or bit-packed characters (least significant bit first), the payload
// optionally enciphered with RC4 under the 20-byte key digest of a 64-bit
// key.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct StringRecord {
    std::wstring text;
    unsigned bits = 16;         // 16 with base 0: raw UTF-16
    unsigned base = 0;
    uint64_t key = 0;
    int bytesOverride = -1;     // a damaged header
};

namespace stringfile {

inline uint32_t Rol(uint32_t v, unsigned n) { return v << n | v >> (32 - n); }

// The key digest: the key repeated to 20 bytes, longer keys folded, then
// the five words mixed.
inline std::vector<uint8_t> KeyDigest(uint64_t key) {
    uint8_t bytes[8];
    for (unsigned i = 0; i < 8; ++i)
        bytes[i] = (uint8_t)(key >> (8 * i));
    uint8_t folded[20];
    for (unsigned i = 0; i < 20; ++i)
        folded[i] = bytes[i % 8];
    uint32_t w[5];
    for (unsigned k = 0; k < 5; ++k)
        w[k] = folded[4 * k] | folded[4 * k + 1] << 8 | folded[4 * k + 2] << 16 | (uint32_t)folded[4 * k + 3] << 24;
    static const uint32_t add[5] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6, 0x9E3779B9};
    static const uint32_t mix[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    for (unsigned k = 0; k < 5; ++k) {
        uint32_t b = w[(k + 1) % 5], c = w[(k + 2) % 5], d = w[(k + 3) % 5];
        w[k] += Rol(w[(k + 4) % 5], 5) + ((b & c) | (~b & d)) + add[k];
        w[(k + 1) % 5] = Rol(b, 30) ^ mix[k];
    }
    std::vector<uint8_t> digest;
    for (uint32_t word : w) {
        for (unsigned i = 0; i < 4; ++i)
            digest.push_back((uint8_t)(word >> (8 * i)));
    }
    return digest;
}

inline void Rc4(const std::vector<uint8_t>& key, std::vector<uint8_t>* data) {
    uint8_t s[256];
    for (unsigned i = 0; i < 256; ++i)
        s[i] = (uint8_t)i;
    for (unsigned i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 255;
        std::swap(s[i], s[j]);
    }
    unsigned i = 0, j = 0;
    for (uint8_t& byte : *data) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        byte ^= s[(s[i] + s[j]) & 255];
    }
}

inline unsigned PackedValue(wchar_t ch, unsigned base) {
    static const wchar_t table[] = L"0123456strnum()[]<>%#/:-'\" ,.!\n";
    if (!ch)
        return 0;
    for (unsigned i = 0; table[i]; ++i) {
        if (table[i] == ch)
            return i + 1;
    }
    return (uint16_t)(ch - base) + 32;
}

inline std::string Record(const StringRecord& r) {
    std::vector<uint8_t> payload;
    if (r.bits == 16 && r.base == 0) {
        for (wchar_t ch : r.text) {
            payload.push_back((uint8_t)ch);
            payload.push_back((uint8_t)((uint16_t)ch >> 8));
        }
    } else if (r.bits && r.bits <= 16) {
        std::vector<bool> bits;
        std::wstring text = r.text + L'\0';
        for (wchar_t ch : text) {
            unsigned v = PackedValue(ch, r.base);
            for (unsigned b = 0; b < r.bits; ++b)
                bits.push_back(v >> b & 1);
        }
        payload.assign((bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits.size(); ++i)
            payload[i / 8] |= (uint8_t)(bits[i] << (i % 8));
    }
    if (r.key)
        Rc4(KeyDigest(r.key), &payload);
    unsigned bytes = r.bytesOverride >= 0 ? (unsigned)r.bytesOverride : 6 + (unsigned)payload.size();
    std::string out;
    out += (char)(bytes & 255);
    out += (char)(bytes >> 8);
    out += (char)(r.base & 255);
    out += (char)(r.base >> 8);
    out += (char)r.bits;
    out += (char)0;
    out.append(payload.begin(), payload.end());
    return out;
}

inline std::string File(const std::vector<StringRecord>& records) {
    std::string out;
    for (const StringRecord& r : records)
        out += Record(r);
    return out;
}

}  // namespace stringfile
