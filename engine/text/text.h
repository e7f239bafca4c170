// Text system API: coded strings built in per-frame buffers, filtering of
// coded strings received from outside, asynchronous decoding into display
// text in the current language, and the settings of the text context.
//
// All state lives in the calling thread's property context (slot 6); no
// function takes a lock.  Result callbacks run on the calling thread, inside
// TextDecodeAsync when every string it needs is cached, else inside a later
// TextCacheUpdate.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "engine/text/textcoded.h"

enum : unsigned {
    LANGUAGES = 18,                     // language numbers are below this
    TEXT_LANGUAGE_ENGLISH = 0,
    TEXT_LANGUAGE_KOREAN = 1,
    TEXT_LANGUAGE_FRENCH = 2,
    TEXT_LANGUAGE_GERMAN = 3,
    TEXT_LANGUAGE_ITALIAN = 4,
    TEXT_LANGUAGE_SPANISH = 5,
};

struct TextDecodeJob;
// Receives the display text of a decode; the text is valid during the call.
typedef void (*TextResultFunc)(void* param, const wchar_t* text);
// Asked to fetch a string file, named by its archive file id.
typedef void (*TextFileLoaderFunc)(unsigned fileId);

// ---- encoding into frame buffers (valid until TextReleaseFrameBuffers) ----
const wchar_t* TextEncodeId(unsigned stringId);
const wchar_t* TextEncodeIdArgs(unsigned stringId, ...);              // (type, value) pairs, 0
const wchar_t* TextEncodeCodedIdArgs(const wchar_t* codedString, ...);
const wchar_t* TextAppendId(const wchar_t* existing, unsigned stringId);
const wchar_t* TextAppendIdArgs(const wchar_t* existing, unsigned stringId, ...);
const wchar_t* TextConcatCoded(const wchar_t* existing, const wchar_t* codedString);

// ---- encoding into a caller's buffer ----
const wchar_t* TextEncodeIdToBuffer(TextWordArray* buffer, unsigned stringId);
const wchar_t* TextEncodeIdArgsToBuffer(TextWordArray* buffer, unsigned stringId, ...);
const wchar_t* TextAppendIdToBuffer(TextWordArray* buffer, unsigned stringId);
const wchar_t* TextAppendIdArgsToBuffer(TextWordArray* buffer, unsigned stringId, ...);
const wchar_t* TextAppendCodedToBuffer(TextWordArray* buffer, const wchar_t* codedString);

// ---- filtering ----
// A frame-buffer copy of a received coded string with numeric parameters of
// types firstType..lastType resolved into nested strings; a string that is
// malformed before or after filtering becomes string id 0 (0x0100, 0).
const wchar_t* TextFilterCoded(const wchar_t* codedString, unsigned firstType, unsigned lastType,
                               TextFilterResolver resolver);

// ---- decoding ----
TextDecodeJob* TextDecodeAsync(const wchar_t* codedString, TextResultFunc resultFunc, void* param);
// Every decode started with exactly this pair loses its callback.
void TextCancelDecode(TextResultFunc resultFunc, void* param);

// ---- settings and frame services ----
void TextSetLanguage(unsigned language);
unsigned TextGetLanguage();
void TextSetFixupParam(unsigned value);
// The number of string ids and the bit table of secure ids (bit i of word
// i / 32), kept by pointer.
void TextSetStringCount(unsigned count, const uint32_t* secureBits);
void TextSetFileLoader(TextFileLoaderFunc loader, unsigned stringsPerFile);
// paths: count pseudo-paths (kept by pointer) of the language's string files.
void TextSetLanguageFiles(unsigned language, unsigned count, const wchar_t* const* paths);
void TextCacheUpdate(unsigned elapsedMs);
// Reads every string file that decodes wait for now, whatever its polling
// schedule, and answers what is ready; the cache's clock and the files'
// schedules stay as they are (for callers that wait in real time rather
// than in frames: tests and diagnostics).
void TextCachePollNow();
// Decodes whose result has not arrived yet (cancelled ones aside); waiting,
// when given, receives the string ids still waited for.
unsigned TextPendingDecodes(TArray<unsigned>* waiting = nullptr);
void TextReleaseFrameBuffers();
