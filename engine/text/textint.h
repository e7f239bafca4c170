// Text context: the record of property slot 6 and the parts of it that the
// text modules share (frame buffers, parser debug range, string cache,
// decode jobs, fix-up spans).
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "engine/text/text.h"

// ---- string records ----
// Header of one record of a string file, little-endian, then the payload.
enum : unsigned { STRING_HEADER_BYTES = 6 };
struct StringHeader {
    uint16_t bytes;         // whole record, header included
    uint16_t base;          // character base of packed characters
    uint8_t bitsPerChar;    // 1-16
    uint8_t reserved;
};
static_assert(sizeof(StringHeader) == STRING_HEADER_BYTES, "string record header");

// ---- frame buffers ----
enum : unsigned { TEXT_FREE_BUFFERS_KEPT = 16 };
struct TextBuffer {
    TextWordArray words{128};
    TLink<TextBuffer> link;
};

// ---- string cache ----
struct TextCacheFile {
    bool requested = false;             // the loader was called
    unsigned elapsed = 0;               // ms since polling began
    const wchar_t* path = nullptr;
    HFile file = nullptr;
    unsigned language = 0;
    unsigned first = 0, end = 0;        // string indices [first, end)
    TLink<TextCacheFile> link;          // load list
};

struct TextCacheKey {
    struct Lookup {
        unsigned index, language;
    };
    Lookup m_key{0, 0};
    bool Equals(const Lookup& key) const { return m_key.index == key.index && m_key.language == key.language; }
    static unsigned Hash(const Lookup& key) { return key.index * 31u + key.language; }
    unsigned KeyHash() const { return Hash(m_key); }
};

struct TextCacheString : THashTableNode<TextCacheString, TextCacheKey> {
    TArray<TextDecodeJob*> m_pendingArray{64};
    uint8_t* record = nullptr;          // whole record, header included
    unsigned lastUse = 0;               // cache clock
    unsigned busy = 0;                  // answering loops holding it
    TLink<TextCacheString> readyLink;
};

struct TextCache {
    TextFileLoaderFunc m_downloadFunc = nullptr;
    unsigned m_stringsPerFile = 0;
    TArray<TextCacheFile*> m_fileArray[LANGUAGES];
    TList<TextCacheFile> loadList{LINK_OFFSET(TextCacheFile, link)};
    THashTable<TextCacheString, TextCacheKey> table;    // full list: least recently used first
    TList<TextCacheString> readyList{LINK_OFFSET(TextCacheString, readyLink)};
    unsigned clock = 0;
};

// ---- decode jobs ----
struct TextJobKey {
    struct Lookup {
        TextResultFunc func;
        void* param;
    };
    Lookup m_key{nullptr, nullptr};
    bool Equals(const Lookup& key) const { return m_key.func == key.func && m_key.param == key.param; }
    static unsigned Hash(const Lookup& key) { return (unsigned)((uintptr_t)key.func ^ (uintptr_t)key.param); }
    unsigned KeyHash() const { return Hash(m_key); }
};

struct TextDecodeJob : THashTableNode<TextDecodeJob, TextJobKey> {
    unsigned m_current = 0;             // index of the current buffer
    TextWordArray m_buffer[2] = {TextWordArray(128), TextWordArray(128)};
    unsigned m_language = 0;
    unsigned m_fixupParam = 0;
    unsigned m_pendingCount = 0;        // deliveries outstanding, plus the guard
    bool m_invalid = false;             // a template held control characters
    TLink<TextDecodeJob> m_link;        // free or active list
};

// ---- fix-up spans ----
enum : unsigned {
    SPAN_TYPE_FIXUP = 0,
    SPAN_TYPE_MARKUP = 1,
    SPAN_TYPE_WORD = 2,
    SPAN_TYPE_OTHER = 3,
};
struct FixupRule;
struct TextSpan {
    unsigned first, last;               // character positions, last inclusive
    unsigned spanType;
    const FixupRule* fixupData;
};

struct TextContext {
    // Frame buffers.
    unsigned m_usedCount = 0;
    TList<TextBuffer> m_usedList{LINK_OFFSET(TextBuffer, link)};
    unsigned m_freeCount = 0;
    TList<TextBuffer> m_freeList{LINK_OFFSET(TextBuffer, link)};

    // Parser operation under way (for the debug dump).
    const wchar_t* parserDebugDataStart = nullptr;
    const wchar_t* parserDebugDataTerm = nullptr;
    unsigned parserDebugStringId = 0;
    const wchar_t* parserDebugTemplate = nullptr;

    TextCache cache;

    // Scratch.
    TArray<uint8_t> recordBytes{256};
    TArray<unsigned> decodeIdArray{64};
    TextWordArray recordText{128};

    // Decode jobs.
    TList<TextDecodeJob> m_freeJobs{LINK_OFFSET(TextDecodeJob, m_link)};
    TList<TextDecodeJob> m_activeJobs{LINK_OFFSET(TextDecodeJob, m_link)};
    THashTable<TextDecodeJob, TextJobKey> m_jobTable;

    TArray<TextSpan> m_spanArray{64};

    unsigned fixupParam = 0;
    unsigned language = 0;
    unsigned strCount = 0;
    const uint32_t* secureBits = nullptr;
};

// The calling thread's text context (created on first use in a context
// without one).
TextContext* TextGetContext();

// A frame buffer, handed out until the next TextReleaseFrameBuffers; its
// contents are left as they were.
TextWordArray* TextBufferAlloc();

// Parser debug range: recorded while a parser operation runs.
struct CParserDebugScope {
    CParserDebugScope(const wchar_t* begin, const wchar_t* term, unsigned stringId = 0,
                      const wchar_t* templateText = nullptr);
    ~CParserDebugScope();
    TextContext* m_context;
};

// Words as "%04x " groups, eight to a line, at level 2.
void TextLogWords(const wchar_t* words, unsigned count);

// ---- string cache (textcache.cpp) ----
void TextCacheRequest(unsigned language, unsigned index, TextDecodeJob* job);
const wchar_t* TextDecodeRecord(const uint8_t* record, uint64_t key);
void TextCacheDestroy(TextCache* cache);

// ---- decode jobs (text.cpp) ----
// Hands a string's record (null: the empty string) to a job waiting for it.
void TextJobDeliver(TextDecodeJob* job, unsigned index, const uint8_t* record);
void TextJobsDestroy(TextContext* context);

// ---- fix-ups (textfixup.cpp) ----
void TextFixupApply(TextWordArray* dest, const wchar_t* source, unsigned language, unsigned fixupParam);
