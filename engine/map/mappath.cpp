// Dependency lists (see mappath.h).  The names are read byte-wise: a map
// file's data carry no alignment.
#include "engine/map/mappath.h"

#include <string.h>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/grmat.h"

// Checks, parses and writes lists of file names kept as a 5-byte head and zero-terminated 16-bit
// strings. Both MapPath and MapPathWrite pass their names through this check, which counts no
// further than 260 characters, so an overlong name reports 260 and not its true length. MapPath
// undoes its own additions when a name is refused.
bool MapPathCheckName(const wchar_t* name, unsigned* outLength) {
    ASSERT_MSG(name, "filename");
    ASSERT_MSG(outLength, "strLen");
    if (!name || !outLength)
        return false;
    unsigned length = 0;
    while (length <= MAP_PATH_MAX_CHARS && name[length])
        ++length;
    *outLength = length;
    if (length >= 1 && length <= MAP_PATH_MAX_CHARS)
        return true;
    wchar_t* printable = FileNameFromPath(name);
    LogMsgW(LOG_SEVERITY_WARNING, L"MapPath: Invalid filename '%s'", printable);
    MemFree(printable);
    return false;
}

bool MapPath(unsigned dataLength, const void* data, TArray<wchar_t>* names) {
    ASSERT(dataLength);
    ASSERT(data);
    ASSERT_MSG(names, "filenames");
    if (!data || !names)
        return false;
    if (dataLength < 5) {
        LogMsg(LOG_SEVERITY_WARNING, "MapPath: Invalid size");
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t signature = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    if (signature != MAP_PATH_SIGNATURE && signature != MAP_PATH_SIGNATURE_OLD) {
        LogMsg(LOG_SEVERITY_WARNING, "MapPath: Invalid signature (expected %x, found %x)", MAP_PATH_SIGNATURE,
               signature);
        return false;
    }
    if (p[4] != MAP_PATH_VERSION) {
        LogMsg(LOG_SEVERITY_WARNING, "MapPath: Invalid version (found %u, expected %u)", (unsigned)p[4],
               (unsigned)MAP_PATH_VERSION);
        return false;
    }
    // Marks where this list begins, so that a bad name takes back the ones added before it and
    // leaves the caller's earlier entries.
    const unsigned before = names->Count();
    unsigned at = 5;
    wchar_t name[MAP_PATH_MAX_CHARS + 2];
    for (;;) {
        // The next terminated name; none left when no terminator follows.
        unsigned chars = 0, scan = at;
        bool terminated = false;
        // Needs two whole bytes, so an odd byte at the end is not read.
        while (scan + 2 <= dataLength) {
            wchar_t ch = (wchar_t)(p[scan] | p[scan + 1] << 8);
            scan += 2;
            if (!ch) {
                terminated = true;
                break;
            }
            // Characters past the 260th are counted but not stored, which keeps a name of any
            // length inside the buffer.
            if (chars <= MAP_PATH_MAX_CHARS)
                name[chars] = ch;
            ++chars;
        }
        if (!terminated)
            break;
        // An overlong name is cut to 260 characters, with its 0 in the last of the 261 places.
        // That is still one too many, so the check below refuses it.
        name[chars <= MAP_PATH_MAX_CHARS ? chars : MAP_PATH_MAX_CHARS + 1] = 0;
        unsigned length;
        if (!MapPathCheckName(name, &length)) {
            names->Truncate(before);
            return false;
        }
        // Copies the name's own 0 as well; the extra 0 that ends a multi-string is left to the
        // caller.
        names->Append(name, length + 1);
        at = scan;
    }
    return true;
}

void MapPathWrite(const wchar_t* names, TArray<uint8_t>* bytes) {
    ASSERT_MSG(names, "filenames");
    ASSERT_MSG(bytes, "buffer");
    if (!names || !bytes)
        return;
    const uint8_t head[5] = {0x30, 0x98, 0x93, 0x29, MAP_PATH_VERSION};
    bytes->Append(head, 5);
    // An empty name marks the end of the multi-string.
    for (const wchar_t* name = names; *name;) {
        unsigned length = 0;
        bool valid = MapPathCheckName(name, &length);
        ASSERT_MSG(valid, "pathValid");
        // Measured again because the checked length stops at 260, and the step to the next name
        // needs the true one.
        length = StrLen(name);
        for (unsigned i = 0; i <= length; ++i) {
            uint8_t le[2] = {(uint8_t)name[i], (uint8_t)(name[i] >> 8)};
            bytes->Append(le, 2);
        }
        name += length + 1;
    }
}
