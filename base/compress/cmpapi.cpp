// Compression entry points: method choice and the stored form.
#include "base/compress/cmpapi.h"

#include <stdint.h>
#include <string.h>

#include "base/compress/cmpdict.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

namespace {

bool Overlaps(const void* a, size_t aBytes, const void* b, size_t bBytes) {
    if (!a || !b || !aBytes || !bBytes)
        return false;
    uintptr_t a0 = (uintptr_t)a, b0 = (uintptr_t)b;
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}

bool Corrupt() {
    LogMsg(LOG_SEVERITY_WARNING, "CmpDecompress(): corrupt data");
    return false;
}

}  // namespace

void CmpCompress(void* output, unsigned* outputBytes, const void* source, unsigned sourceBytes,
                 const void* oldSource, unsigned oldSourceBytes, unsigned flags) {
    ASSERT(!flags);
    ASSERT(outputBytes);
    if (!outputBytes)
        return;
    if (!sourceBytes) {
        *outputBytes = 0;
        return;
    }
    ASSERT(output && source);
    // Old data come as a pair: a pointer without a size or a size without a
    // pointer is a caller's error, and the plain method is used.
    if (oldSource || oldSourceBytes) {
        ASSERT_MSG(oldSource, "oldSourceData");
        ASSERT_MSG(oldSourceBytes, "oldSourceBytes");
    }
    ASSERT(!Overlaps(output, sourceBytes, source, sourceBytes));
    ASSERT(!Overlaps(output, sourceBytes, oldSource, oldSourceBytes));
    if (!output || !source) {
        *outputBytes = 0;
        return;
    }
    if (Overlaps(output, sourceBytes, source, sourceBytes) ||
        Overlaps(output, sourceBytes, oldSource, oldSourceBytes)) {
        memmove(output, source, sourceBytes);
        *outputBytes = sourceBytes;
        return;
    }

    // The coded form is kept only when it is at least 4 bytes smaller.
    unsigned coded = 0;
    if (sourceBytes >= 8) {
        unsigned capacity = sourceBytes - 4;
        bool delta = oldSource && oldSourceBytes && (uint64_t)oldSourceBytes <= 2ull * sourceBytes &&
                     (uint64_t)sourceBytes <= 2ull * oldSourceBytes;
        if (delta)
            coded = CmpDictCompressDelta((uint8_t*)output, capacity, (const uint8_t*)source, sourceBytes,
                                         (const uint8_t*)oldSource, oldSourceBytes);
        else
            coded = CmpDictCompress((uint8_t*)output, capacity, (const uint8_t*)source, sourceBytes);
    }
    if (!coded) {
        memcpy(output, source, sourceBytes);
        coded = sourceBytes;
    }
    *outputBytes = coded;
    ASSERT(*outputBytes <= sourceBytes);
}

bool CmpDecompress(void* output, unsigned outputBytes, const void* compressed, unsigned compressedBytes,
                   const void* oldSource, unsigned oldSourceBytes) {
    // Sizes come from stored data: a compressed size past the uncompressed
    // one is corrupt data, not a caller's error.
    if (compressedBytes > outputBytes)
        return Corrupt();
    ASSERT_MSG(oldSource || !oldSourceBytes, "oldSourceData || !oldSourceBytes");
    ASSERT(output || !outputBytes);
    ASSERT(compressed || !compressedBytes);
    ASSERT(!Overlaps(output, outputBytes, compressed, compressedBytes));
    ASSERT(!Overlaps(output, outputBytes, oldSource, oldSourceBytes));
    if (!oldSource)
        oldSourceBytes = 0;
    if (!outputBytes)
        return true;
    if (!output || (!compressed && compressedBytes))
        return false;
    if (Overlaps(output, outputBytes, compressed, compressedBytes) ||
        Overlaps(output, outputBytes, oldSource, oldSourceBytes))
        return false;

    if (compressedBytes == outputBytes) {
        memcpy(output, compressed, outputBytes);
        return true;
    }
    if (!CmpDictDecompress((uint8_t*)output, outputBytes, (const uint8_t*)compressed, compressedBytes,
                           (const uint8_t*)oldSource, oldSourceBytes))
        return Corrupt();
    return true;
}
