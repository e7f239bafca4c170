// Block compression: LZ matches and literals under per-block Huffman codes,
// with a delta method that also copies runs from an older version of the
// same data.  Compressed data carries no size of its own: the caller keeps
// the uncompressed size beside it.
#pragma once

enum : unsigned {
    CMP_METHOD_PLAIN = 0,
    CMP_METHOD_DELTA = 1,
};

// Compresses sourceBytes bytes into output, a buffer of sourceBytes bytes.
// *outputBytes receives the stored size: sourceBytes when the data are
// stored as they are (the coded form would not be at least 4 bytes
// smaller), else the size of the coded form.  The delta method is used when
// old data are given and neither size is more than twice the other.  flags
// must be 0.  The buffers must not overlap.
void CmpCompress(void* output, unsigned* outputBytes, const void* source, unsigned sourceBytes,
                 const void* oldSource, unsigned oldSourceBytes, unsigned flags);

// Restores outputBytes bytes (the uncompressed size) from compressedBytes
// bytes of stored data, reading old data for the delta method.  Returns
// false after logging "CmpDecompress(): corrupt data" when the data cannot
// be decoded; the output is then partly written.
bool CmpDecompress(void* output, unsigned outputBytes, const void* compressed, unsigned compressedBytes,
                   const void* oldSource, unsigned oldSourceBytes);
