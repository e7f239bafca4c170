// String files and the string cache.
//
// The display texts of a language live in string files of the data archive:
// file k of a language holds the records of string indices k * N up to
// (k + 1) * N back to back, with no header.  The cache keeps one load record
// per file and one entry per string that someone asked for.  A request for a
// string that is not cached puts its file on the load list; every update
// polls the files of the load list on a schedule (32 ms steps for the first
// 256 ms, then 128 ms steps), asks the loader once per run to fetch a file,
// reads the file when it is present, stores the records that jobs wait for
// and answers them.  Entries nobody has used for a minute are dropped, at
// most 128 per update.  The schedule counts frame time, so a caller that
// waits in real time (a test, with its frame clock still) polls at once
// through TextCachePollNow, which moves neither the clock nor a schedule.
//
// Answering a job may run its result callback, which may request strings
// and start or cancel decodes, so every loop here survives being re-entered:
// jobs are taken off an entry one at a time, an entry held by an answering
// loop is never aged, and the load list is walked from a copy.
#include "base/crypt/cptapi.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/text/textint.h"

namespace {

enum : unsigned {
    TEXT_CACHE_AGE_MS = 60000,
    TEXT_CACHE_AGE_MAX = 128,           // entries deleted per update at most
    TEXT_POLL_FAST_MS = 32,
    TEXT_POLL_FAST_UNTIL_MS = 256,
    TEXT_POLL_SLOW_MS = 128,
};

const uint8_t s_emptyRecord[STRING_HEADER_BYTES] = {STRING_HEADER_BYTES, 0, 0, 0, 16, 0};

// Characters of packed values 1 to 31 (index 0 unused).
const wchar_t s_packedChars[] = L"_" L"0123456" L"strnum" L"()[]<>" L"%#/:-" L"'\" " L",.!\n";
static_assert(sizeof(s_packedChars) / sizeof(s_packedChars[0]) == 33, "packed characters");

unsigned ReadU16(const uint8_t* p) { return p[0] | (unsigned)p[1] << 8; }

TextCacheString* FindEntry(TextCache* cache, unsigned index, unsigned language) {
    TextCacheKey::Lookup key = {index, language};
    return cache->table.Find(key);
}

TextCacheString* CreateEntry(TextCache* cache, unsigned index, unsigned language) {
    TextCacheString* entry = new TextCacheString;
    entry->m_key = {index, language};
    cache->table.Add(entry);
    return entry;
}

void DeleteEntry(TextCacheString* entry) {
    ASSERT_MSG(!entry->m_pendingArray.Count(), "!m_pendingArray.Count()");
    if (entry->record)
        FREE(entry->record);
    delete entry;       // unlinks it from the table and the ready list
}

void Touch(TextCache* cache, TextCacheString* entry) {
    entry->lastUse = cache->clock;
    cache->table.FullList()->LinkTail(entry);
}

// Hands the entry's record to each waiting job, the last added first; jobs
// added meanwhile are answered too.
void AnswerEntry(TextCacheString* entry) {
    ++entry->busy;
    while (entry->m_pendingArray.Count()) {
        TextDecodeJob* job = entry->m_pendingArray.Pop();
        TextJobDeliver(job, entry->m_key.index, entry->record);
    }
    --entry->busy;
}

// A record at offset o of size bytes is whole and can be unpacked.
bool RecordValid(const uint8_t* data, unsigned size, unsigned offset) {
    if (offset + STRING_HEADER_BYTES > size)
        return false;
    unsigned bytes = ReadU16(data + offset);
    unsigned bits = data[offset + 4];
    return bytes >= STRING_HEADER_BYTES && offset + bytes <= size && bits >= 1 && bits <= 16;
}

void StoreRecord(TextCache* cache, unsigned language, unsigned index, const uint8_t* record) {
    unsigned bytes = ReadU16(record);
    TextCacheString* entry = FindEntry(cache, index, language);
    if (!entry) {
        if (bytes <= STRING_HEADER_BYTES)
            return;                     // empty strings are kept only for waiting jobs
        entry = CreateEntry(cache, index, language);
    }
    Touch(cache, entry);
    if (entry->record)
        return;
    ASSERT_MSG(bytes, "data->bytes");
    entry->record = (uint8_t*)ALLOCCOPY(record, bytes, 0);
}

// Reads the file of a load record when it is present; true when it was read
// (whatever its contents).
bool ReadFile(TextCache* cache, TextCacheFile* file) {
    if (!file->file) {
        unsigned error = 0;
        file->file = FileOpen(file->path, FILE_OPEN_READ, &error);
        if (!file->file)
            return false;
    }
    if (!FileIsLoaded(file->file))
        return false;

    unsigned size = 0;
    const uint8_t* data = (const uint8_t*)FileReadLock(file->file, &size);
    bool valid = true;
    unsigned offset = 0;
    for (unsigned index = file->first; index < file->end && data && offset < size; ++index) {
        if (!RecordValid(data, size, offset)) {
            LogMsg(LOG_SEVERITY_WARNING, "Invalid text string file data at language %u string %u",
                   file->language, index);
            valid = false;
            break;
        }
        StoreRecord(cache, file->language, index, data + offset);
        offset += ReadU16(data + offset);
    }
    if (data)
        FileReadRelease(file->file, data);
    HandleClose(file->file);
    file->file = nullptr;
    file->elapsed = 0;
    cache->loadList.Unlink(file);

    if (valid) {
        for (unsigned index = file->first; index < file->end; ++index) {
            TextCacheString* entry = FindEntry(cache, index, file->language);
            if (!entry || !entry->m_pendingArray.Count())
                continue;
            if (!entry->record) {
                // The file ends before this string: it shows empty.
                LogMsg(LOG_SEVERITY_WARNING, "Text string %u of language %u is missing from its file", index,
                       file->language);
                entry->record = (uint8_t*)ALLOCCOPY(s_emptyRecord, sizeof(s_emptyRecord), 0);
            }
            AnswerEntry(entry);
        }
    }
    return true;
}

// Asks the loader for the file once, then reads it when it is present.
void FetchFile(TextCache* cache, TextCacheFile* file) {
    unsigned fileId = ExtractArchiveFileId(file->path, nullptr);
    if (fileId && !file->requested) {
        file->requested = true;
        ASSERT_MSG(cache->m_downloadFunc, "m_downloadFunc");
        if (cache->m_downloadFunc)
            cache->m_downloadFunc(fileId);
    }
    ReadFile(cache, file);
}

void PollFile(TextCache* cache, TextCacheFile* file, unsigned elapsedMs) {
    unsigned previous = file->elapsed;
    file->elapsed = previous + elapsedMs;
    bool due;
    if (!previous)
        due = true;
    else if (previous <= TEXT_POLL_FAST_UNTIL_MS)
        due = file->elapsed / TEXT_POLL_FAST_MS != previous / TEXT_POLL_FAST_MS;
    else
        due = file->elapsed / TEXT_POLL_SLOW_MS != previous / TEXT_POLL_SLOW_MS;
    if (due)
        FetchFile(cache, file);
}

// Answers the entries of the ready list.
void AnswerReady(TextCache* cache) {
    while (TextCacheString* entry = cache->readyList.Head()) {
        cache->readyList.Unlink(entry);
        AnswerEntry(entry);
    }
}

// The load list's files, copied: answering may change the list.
void CopyLoadList(TextCache* cache, TArray<TextCacheFile*>* files) {
    for (TextCacheFile* file = cache->loadList.Head(); file; file = cache->loadList.Next(file))
        files->Add(file);
}

}  // namespace

// ---- settings ----------------------------------------------------------------

void TextSetFileLoader(TextFileLoaderFunc loader, unsigned stringsPerFile) {
    TextCache* cache = &TextGetContext()->cache;
    cache->m_downloadFunc = loader;
    cache->m_stringsPerFile = stringsPerFile;
}

void TextSetLanguageFiles(unsigned language, unsigned count, const wchar_t* const* paths) {
    TextCache* cache = &TextGetContext()->cache;
    ASSERT(language < LANGUAGES);
    if (language >= LANGUAGES)
        return;
    ASSERT_MSG(!cache->m_fileArray[language].Count(), "!m_fileArray[language].Count()");
    ASSERT_MSG(cache->m_stringsPerFile, "m_stringsPerFile");
    if (cache->m_fileArray[language].Count() || !cache->m_stringsPerFile)
        return;
    for (unsigned k = 0; k < count; ++k) {
        TextCacheFile* file = new TextCacheFile;
        file->path = paths[k];
        file->language = language;
        file->first = k * cache->m_stringsPerFile;
        file->end = (k + 1) * cache->m_stringsPerFile;
        cache->m_fileArray[language].Add(file);
    }
}

// ---- requests and updates ------------------------------------------------------

void TextCacheRequest(unsigned language, unsigned index, TextDecodeJob* job) {
    TextCache* cache = &TextGetContext()->cache;
    ASSERT_MSG(language < LANGUAGES, "language < arrsize(m_fileArray)");
    bool registered = language < LANGUAGES &&
                      index / (cache->m_stringsPerFile ? cache->m_stringsPerFile : 1) <
                          cache->m_fileArray[language].Count() &&
                      cache->m_stringsPerFile;

    TextCacheString* entry = FindEntry(cache, index, language);
    if (!entry)
        entry = CreateEntry(cache, index, language);
    Touch(cache, entry);
    entry->m_pendingArray.Add(job);

    if (!registered && !entry->record) {
        // String ids arrive inside received strings: one past the registered
        // files shows as the empty string.
        LogMsg(LOG_SEVERITY_WARNING, "Text: string %u of language %u is past the registered string files",
               index, language);
        entry->record = (uint8_t*)ALLOCCOPY(s_emptyRecord, sizeof(s_emptyRecord), 0);
    }
    if (entry->record) {
        cache->readyList.LinkTail(entry);
        return;
    }
    TextCacheFile* file = cache->m_fileArray[language][index / cache->m_stringsPerFile];
    cache->loadList.LinkTail(file);
}

void TextCacheUpdate(unsigned elapsedMs) {
    TextCache* cache = &TextGetContext()->cache;
    cache->clock += elapsedMs;

    // Ageing, from the least recently used entry.
    for (unsigned deleted = 0; deleted < TEXT_CACHE_AGE_MAX; ++deleted) {
        TextCacheString* entry = cache->table.Head();
        if (!entry || !entry->record || entry->m_pendingArray.Count() || entry->busy ||
            cache->clock - entry->lastUse <= TEXT_CACHE_AGE_MS)
            break;
        DeleteEntry(entry);
    }

    // Polling, over a copy of the load list: answering may change it.
    if (!cache->loadList.IsEmpty()) {
        TArray<TextCacheFile*> files;
        CopyLoadList(cache, &files);
        for (TextCacheFile* file : files) {
            if (file->link.IsLinked())
                PollFile(cache, file, elapsedMs);
        }
    }

    // Entries whose record is present and that have jobs waiting.
    AnswerReady(cache);
}

// ---- waiting without frames ----------------------------------------------------
// The polling schedule counts frame time, so frames of no time never poll a
// file twice; a caller that waits for texts in real time (tests, and
// diagnostics) polls here instead.  Neither the clock nor a file's schedule
// moves, so the frames' cadence stays as it was.

void TextCachePollNow() {
    TextCache* cache = &TextGetContext()->cache;
    if (!cache->loadList.IsEmpty()) {
        TArray<TextCacheFile*> files;
        CopyLoadList(cache, &files);
        for (TextCacheFile* file : files) {
            if (file->link.IsLinked())
                FetchFile(cache, file);
        }
    }
    AnswerReady(cache);
}

unsigned TextPendingDecodes(TArray<unsigned>* waiting) {
    TextContext* context = TextGetContext();
    if (waiting) {
        waiting->SetCount(0);
        for (TextCacheString* entry = context->cache.table.Head(); entry; entry = context->cache.table.Next(entry)) {
            if (entry->m_pendingArray.Count() && !entry->record)
                waiting->Add(entry->m_key.index);
        }
    }
    // Finished and cancelled jobs leave the table.
    return context->m_jobTable.Count();
}

void TextCacheDestroy(TextCache* cache) {
    for (TArray<TextCacheFile*>& files : cache->m_fileArray) {
        for (TextCacheFile* file : files) {
            if (file->file)
                HandleClose(file->file);
            delete file;
        }
        files.Clear();
    }
    while (TextCacheString* entry = cache->table.Head()) {
        entry->m_pendingArray.SetCount(0);     // waiting jobs are dropped unanswered
        DeleteEntry(entry);
    }
}

// ---- records -------------------------------------------------------------------

const wchar_t* TextDecodeRecord(const uint8_t* record, uint64_t key) {
    TextContext* context = TextGetContext();
    TextWordArray* text = &context->recordText;
    text->SetCount(0);
    if (!record) {
        text->Add(0);
        return text->Ptr();
    }
    unsigned bytes = ReadU16(record);
    ASSERT_MSG(bytes >= STRING_HEADER_BYTES, "data->bytes >= sizeof(StringHeader)");
    unsigned base = ReadU16(record + 2);
    unsigned bits = record[4];
    unsigned payloadBytes = bytes >= STRING_HEADER_BYTES ? bytes - STRING_HEADER_BYTES : 0;
    const uint8_t* payload = record + STRING_HEADER_BYTES;

    if (key && payloadBytes) {
        uint8_t keyBytes[8];
        for (unsigned i = 0; i < 8; ++i)
            keyBytes[i] = (uint8_t)(key >> (8 * i));
        TArray<uint8_t> digest;
        CryptDigestFold(CRYPT_ALG_RC4, 0, sizeof(keyBytes), keyBytes, &digest);
        HCryptKey cryptKey = CryptKeyCreate(CRYPT_ALG_RC4, digest.Count(), digest.Ptr());
        if (!cryptKey || !CryptKeyCrypt(cryptKey, &context->recordBytes, payloadBytes, payload))
            context->recordBytes.SetCount(0);
        if (cryptKey)
            HandleClose(cryptKey);
        payload = context->recordBytes.Ptr();
        payloadBytes = context->recordBytes.Count();
    }

    if (base == 0 && bits == 16 && !(payloadBytes & 1)) {
        for (unsigned i = 0; i < payloadBytes; i += 2)
            text->Add((wchar_t)ReadU16(payload + i));
    } else if (bits >= 1 && bits <= 16) {
        unsigned count = payloadBytes * 8 / bits + 1;
        for (unsigned j = 0; j < count; ++j) {
            unsigned value = 0;
            for (unsigned b = 0; b < bits; ++b) {
                unsigned bit = j * bits + b;
                if (bit / 8 < payloadBytes && (payload[bit / 8] >> (bit % 8) & 1))
                    value |= 1u << b;
            }
            if (!value)
                break;
            text->Add(value < 32 ? s_packedChars[value] : (wchar_t)(base + value - 32));
        }
    }
    // Characters below STRING_CHAR_FIRST cannot stand in the literal runs a
    // template is copied into: they become a control character that the
    // decoder refuses like any other, so the text shows empty.
    for (unsigned i = 0; i < text->Count(); ++i) {
        wchar_t& ch = (*text)[i];
        if (!ch) {
            text->Truncate(i);          // a raw text ends at its first 0
            break;
        }
        if ((uint16_t)ch < STRING_CHAR_FIRST)
            ch = TEXT_CHAR_INVALID;
    }
    text->Add(0);
    return text->Ptr();
}
