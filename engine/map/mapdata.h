// Map data: the map layer catalogue and loader; here, the expansion of map
// files and terrain textures that the download module calls for downloaded
// files.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

// Progress of a long map operation: position in 0..1.
typedef void (*MapProgressCallback)(unsigned reserved, void* user, float position);

// Expands a downloaded map file (stored form) into its working form and
// writes it as the file's working form.  dst: the expanded bytes, or null.
bool MapBloatFile(unsigned fileId, unsigned dataBytes, const void* data, TArray<uint8_t>* dst,
                  MapProgressCallback callback, void* user);
// Expands a downloaded terrain texture (a "ZTTX" file) into dst; dst left
// empty keeps the file as it came.
bool MapBloatTerrainTexture(unsigned dataBytes, const void* data, TArray<uint8_t>* dst);
