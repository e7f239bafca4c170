// Dependency lists of map layers: the other files (textures, models,
// sounds) a layer needs, stored beside its data as chunk kind 1.
//
// Format: u32 signature (0x29939830 written; 0x76981124 also read), u8
// version 1, then UTF-16 names each ending in a 16-bit 0, 1 to 259
// characters each.  The list ends at the chunk's end; a trailing fragment
// without its 0 is ignored.  In memory a list is one multi-string: the names
// with their terminators and one further 0.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

enum : uint32_t {
    MAP_PATH_SIGNATURE = 0x29939830,
    MAP_PATH_SIGNATURE_OLD = 0x76981124,
    MAP_PATH_VERSION = 1,
    MAP_PATH_MAX_CHARS = 259,
};

// Parses a list and appends its names (each with its terminator) to names;
// on failure names is as before the call.
bool MapPath(unsigned dataLength, const void* data, TArray<wchar_t>* names);
// Appends the list of a multi-string to bytes.
void MapPathWrite(const wchar_t* names, TArray<uint8_t>* bytes);
// Valid when 1 to 259 characters; logs an invalid name.
bool MapPathCheckName(const wchar_t* name, unsigned* outLength);
