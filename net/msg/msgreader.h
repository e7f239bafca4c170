// Reading an unpacked message record field by field.
//
// The unpacked record starts with the message id; then every integer field
// takes a 32-bit slot, a string field its whole room of UTF-16 characters
// (terminated on receipt), a block its bytes, a counted part its count slot
// and then its whole room.  Fields follow each other without padding.
#pragma once
#include <stdint.h>
#include <string.h>

struct MsgReader {
    const uint8_t* p;
    explicit MsgReader(const void* msg) : p((const uint8_t*)msg + 4) {}
    uint32_t U32() {
        uint32_t v;
        memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    // A 32-bit slot holding the bits of a float.
    float F32() {
        float v;
        memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    // A string field of chars characters.
    const wchar_t* Str(unsigned chars) {
        const wchar_t* text = (const wchar_t*)p;
        p += chars * 2;
        return text;
    }
    // A block (or a counted part's room) of bytes.
    const uint8_t* Bytes(unsigned bytes) {
        const uint8_t* block = p;
        p += bytes;
        return block;
    }
};
