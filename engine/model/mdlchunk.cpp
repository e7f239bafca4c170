// Model file chunks: the records whose layout depends on a flag, and the
// name lists.
#include "engine/model/mdlchunk.h"
#include "base/os/win32/exe/exeheap.h"

// Converts stored sound events and zero-ended UTF-16 name lists between file bytes and memory.
// Reading goes through the bounded MdlReader, so short input ends in a failed reader rather than a
// read past the end. A sound event does not record whether its sub-index has 8 or 16 bits, so one
// list must be read and written with the same wide flag.
void MdlStoredSoundEventRead(MdlReader& in, bool wide, MdlStoredSoundEvent* e) {
    e->time = (int32_t)in.U32();
    e->sequenceId = in.U32();
    e->subIndex = wide ? in.U16() : in.U8();
    e->soundIndex = in.U8();
    e->volume = in.F32();
    e->x = (int16_t)in.U16();
    e->y = (int16_t)in.U16();
    e->z = (int16_t)in.U16();
}

void MdlStoredSoundEventWrite(const MdlStoredSoundEvent& e, bool wide, uint8_t* dest) {
    MdlWriter out(dest, wide ? MDL_STORED_SOUND_EVENT_WIDE_BYTES : MDL_STORED_SOUND_EVENT_BYTES);
    out.Field(e.time);
    out.Field(e.sequenceId);
    if (wide)
        out.Field(e.subIndex);
    else
        out.Field((uint8_t)e.subIndex);
    // From here both forms agree again; the narrow one lies one byte earlier.
    out.Field(e.soundIndex);
    out.Field(e.volume);
    out.Field(e.x);
    out.Field(e.y);
    out.Field(e.z);
}

bool MdlNameListRead(const void* data, unsigned bytes, unsigned* count, wchar_t*** names) {
    *count = 0;
    *names = nullptr;
    MdlReader in(data, bytes);
    uint32_t n = in.U32();
    if (in.Failed())
        return false;
    if (!n)
        return true;
    // Every name takes at least its terminator.
    if (!in.Need(n, 2))
        return false;
    // First pass: measure, so that one block holds the table and the text.
    const uint8_t* text = in.Pos();
    size_t left = in.Left();
    size_t pos = 0;
    for (uint32_t i = 0; i < n; ++i) {
        for (;;) {
            if (pos + 2 > left)
                return false;
            uint16_t c = MdlGet16(text + pos);
            pos += 2;
            if (!c)
                break;
        }
    }
    size_t tableBytes = (size_t)n * sizeof(wchar_t*);
    // The table comes first so that its pointers are aligned. pos counts terminators too: "ab" and
    // "c" take 10 file bytes, hence 5 characters.
    uint8_t* block = (uint8_t*)MemTryAlloc(tableBytes + pos / 2 * sizeof(wchar_t), 0);
    if (!block)
        return false;
    wchar_t** table = (wchar_t**)block;
    wchar_t* out = (wchar_t*)(block + tableBytes);
    size_t at = 0;
    // The second pass needs no bounds test, because the first found every terminator within the
    // data.
    for (uint32_t i = 0; i < n; ++i) {
        table[i] = out;
        for (;;) {
            uint16_t c = MdlGet16(text + at);
            at += 2;
            *out++ = (wchar_t)c;
            if (!c)
                break;
        }
    }
    *count = n;
    *names = table;
    return true;
}

unsigned MdlNameListWrite(unsigned count, const wchar_t* const* names, uint8_t* dest) {
    unsigned pos = 0;
    if (dest)
        MdlPut32(dest, count);
    pos += 4;
    for (unsigned i = 0; i < count; ++i) {
        const wchar_t* name = names[i] ? names[i] : L"";
        do {
            if (dest)
                MdlPut16(dest + pos, (uint16_t)*name);
            // Advances without dest too, so measuring and writing return the same size: 14 for
            // "ab" and "c".
            pos += 2;
        } while (*name++);
    }
    return pos;
}
