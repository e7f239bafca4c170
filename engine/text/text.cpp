// Text system: encoding into frame buffers, filtering of received strings
// and asynchronous decoding.
//
// Concepts.  Modules, windows and servers never pass display text around:
// they pass coded strings (textcoded.h), which name string ids with their
// parameters.  The display text of a string id is a template in the string
// file of the current language (textcache.cpp); its placeholders are filled
// from the parameters, and bracket tags in the result are resolved by the
// grammar fix-ups of the language (textfixup.cpp).
//
// Data flow of a decode.  TextDecodeAsync copies the coded string into the
// first of its job's two word buffers and asks the string cache for every
// leaf string id (a segment whose nested strings hold only text).  Each
// delivered string rewrites the current buffer into the other one: the
// segments of that id are replaced by their filled template, and segments
// whose nested strings thereby became all text are requested in turn, so
// nested strings are decoded innermost first.  When no delivery is
// outstanding the fix-up pass turns the text into display text and the
// result callback runs.
//
// Invariants.  All state is the calling thread's text context; nothing
// takes a lock.  A guard count held while a job runs its own code keeps it
// from finishing (and its callback from running) in the middle of a start
// or a delivery.  A job leaves the job table before its callback runs, so a
// callback may start and cancel decodes freely.  Strings returned by the
// encoding functions live until the next TextReleaseFrameBuffers.
//
// Not here.  The text system does not fetch files (the loader set with
// TextSetFileLoader does), does not choose languages, and does not draw.
// Received strings are to pass TextFilterCoded (or TextValidateCoded)
// before they are decoded: the decoder treats a malformed string as a
// fault of its caller.
#include <stdarg.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textfixup.h"
#include "engine/text/textint.h"

namespace {

const wchar_t* Term(TextWordArray* buffer) { return buffer->Ptr() + buffer->Count(); }

bool ValidStrict(TextWordArray* buffer) {
    return CParser::Validate(buffer->Ptr(), Term(buffer), true) == Term(buffer);
}

const wchar_t* Checked(TextWordArray* buffer) {
    ASSERT_MSG(ValidStrict(buffer), "CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term()");
    return buffer->Ptr();
}

void CheckExisting(const wchar_t* existing) {
    if (existing && existing[0]) {
        const wchar_t* term = existing + StrLen(existing) + 1;
        ASSERT_MSG(CParser::Validate(existing, term, true) == term,
                   "!existing[0] || (CParser::Validate(existing, existingTerm, true ) == existingTerm)");
    }
}

void CheckBuffer(TextWordArray* buffer) {
    ASSERT_MSG(!buffer->Count() || ValidStrict(buffer),
               "!buffer->Count() || (CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term())");
}

// A frame buffer holding a copy of existing (which may be empty).
TextWordArray* CopyToFrameBuffer(const wchar_t* existing) {
    TextWordArray* buffer = TextBufferAlloc();
    buffer->SetCount(0);
    if (existing && existing[0])
        buffer->Append(existing, StrLen(existing) + 1);
    return buffer;
}

}  // namespace

// ---- encoding into frame buffers ------------------------------------------------

const wchar_t* TextEncodeId(unsigned stringId) {
    return TextEncodeIdArgs(stringId, 0);
}

const wchar_t* TextEncodeIdArgs(unsigned stringId, ...) {
    TextWordArray* buffer = TextBufferAlloc();
    buffer->SetCount(0);
    va_list args;
    va_start(args, stringId);
    CEncoder(buffer).EncodeIdArgs(stringId, args);
    va_end(args);
    return Checked(buffer);
}

const wchar_t* TextEncodeCodedIdArgs(const wchar_t* codedString, ...) {
    TextWordArray* buffer = TextBufferAlloc();
    buffer->SetCount(0);
    va_list args;
    va_start(args, codedString);
    CEncoder(buffer).EncodeCodedIdArgs(codedString, args);
    va_end(args);
    return Checked(buffer);
}

const wchar_t* TextAppendId(const wchar_t* existing, unsigned stringId) {
    return TextAppendIdArgs(existing, stringId, 0);
}

const wchar_t* TextAppendIdArgs(const wchar_t* existing, unsigned stringId, ...) {
    CheckExisting(existing);
    TextWordArray* buffer = CopyToFrameBuffer(existing);
    va_list args;
    va_start(args, stringId);
    CEncoder(buffer).EncodeIdArgs(stringId, args);
    va_end(args);
    return Checked(buffer);
}

const wchar_t* TextConcatCoded(const wchar_t* existing, const wchar_t* codedString) {
    CheckExisting(existing);
    ASSERT_MSG(codedString, "codedString");
    ASSERT_MSG(!codedString || codedString[0], "codedString[0]");
    if (codedString && codedString[0]) {
        const wchar_t* term = codedString + StrLen(codedString) + 1;
        ASSERT_MSG(CParser::Validate(codedString, term, true) == term,
                   "CParser::Validate(codedString, codedString + StrLen(codedString) + 1, true )");
    }
    TextWordArray* buffer = CopyToFrameBuffer(existing);
    CEncoder(buffer).AppendCoded(codedString ? codedString : L"");
    return Checked(buffer);
}

// ---- encoding into a caller's buffer ----------------------------------------------

const wchar_t* TextEncodeIdToBuffer(TextWordArray* buffer, unsigned stringId) {
    buffer->SetCount(0);
    return TextAppendIdArgsToBuffer(buffer, stringId, 0);
}

const wchar_t* TextEncodeIdArgsToBuffer(TextWordArray* buffer, unsigned stringId, ...) {
    buffer->SetCount(0);
    va_list args;
    va_start(args, stringId);
    CEncoder(buffer).EncodeIdArgs(stringId, args);
    va_end(args);
    return Checked(buffer);
}

const wchar_t* TextAppendIdToBuffer(TextWordArray* buffer, unsigned stringId) {
    return TextAppendIdArgsToBuffer(buffer, stringId, 0);
}

const wchar_t* TextAppendIdArgsToBuffer(TextWordArray* buffer, unsigned stringId, ...) {
    CheckBuffer(buffer);
    va_list args;
    va_start(args, stringId);
    CEncoder(buffer).EncodeIdArgs(stringId, args);
    va_end(args);
    return Checked(buffer);
}

const wchar_t* TextAppendCodedToBuffer(TextWordArray* buffer, const wchar_t* codedString) {
    CheckBuffer(buffer);
    CEncoder(buffer).AppendCoded(codedString);
    return Checked(buffer);
}

// ---- filtering ---------------------------------------------------------------------

const wchar_t* TextFilterCoded(const wchar_t* codedString, unsigned firstType, unsigned lastType,
                               TextFilterResolver resolver) {
    TextWordArray* buffer = TextBufferAlloc();
    buffer->SetCount(0);
    // Received strings are checked before they are walked; a string that
    // is malformed, nested too deeply or does not start with a string id
    // (the decoder refuses those) becomes string id 0.
    bool ok = codedString && TextValidateCoded(codedString) &&
              CParser::Filter(codedString, codedString + StrLen(codedString) + 1, firstType, lastType, resolver,
                              buffer) &&
              TextValidateCoded(buffer->Ptr());
    if (!ok) {
        buffer->SetCount(0);
        buffer->Add((wchar_t)WORD_VALUE_BASE);
        buffer->Add((wchar_t)TERM_FINAL);
    }
    return buffer->Ptr();
}

// ---- decode jobs -----------------------------------------------------------------------

namespace {

TextDecodeJob* JobAlloc(TextContext* context) {
    TextDecodeJob* job = context->m_freeJobs.Head();
    if (!job)
        job = new TextDecodeJob;
    context->m_activeJobs.LinkTail(job);
    return job;
}

void JobFree(TextContext* context, TextDecodeJob* job) {
    context->m_jobTable.Unlink(job);
    job->m_key = {nullptr, nullptr};
    context->m_freeJobs.LinkTail(job);
}

// Makes the other buffer current and empty; returns the source.
TextWordArray* JobSwap(TextDecodeJob* job) {
    TextWordArray* source = &job->m_buffer[job->m_current];
    job->m_current ^= 1;
    job->m_buffer[job->m_current].SetCount(0);
    return source;
}

void JobFinish(TextContext* context, TextDecodeJob* job) {
    TextWordArray* source = JobSwap(job);
    TextWordArray* dest = &job->m_buffer[job->m_current];
    TextFixupApply(dest, source->Ptr(), job->m_language, job->m_fixupParam);
    ASSERT_MSG(dest->Count(), "dest->Count()");
    ASSERT_MSG(dest->Count() && !dest->Top(), "!*dest->Top()");
    if (!dest->Count() || dest->Top())
        dest->Add(0);

    unsigned length = dest->Count() - 1;
    for (unsigned i = 0; i < length; ++i) {
        unsigned ch = (uint16_t)(*dest)[i];
        if (ch < 32 && ch != '\n') {
            LogMsg(LOG_SEVERITY_WARNING, "Invalid string:");
            TextLogWords(dest->Ptr(), length);
            dest->SetCount(0);
            dest->Add(0);
            break;
        }
    }

    // Out of the job table before the callback runs, so that the callback
    // can neither cancel this job nor get it back from the free list while
    // its text is being read.
    TextResultFunc func = job->m_key.func;
    void* param = job->m_key.param;
    context->m_jobTable.Unlink(job);
    job->m_key = {nullptr, nullptr};
    if (func)
        func(param, dest->Ptr());
    JobFree(context, job);
}

void JobRelease(TextDecodeJob* job) {
    ASSERT_MSG(job->m_pendingCount, "m_pendingCount");
    if (!job->m_pendingCount)
        return;
    if (--job->m_pendingCount)
        return;
    JobFinish(TextGetContext(), job);
}

void RequestCollected(TextContext* context, TextDecodeJob* job) {
    for (unsigned i = 0; i < context->decodeIdArray.Count(); ++i) {
        ++job->m_pendingCount;
        TextCacheRequest(job->m_language, context->decodeIdArray[i], job);
    }
    context->decodeIdArray.SetCount(0);
}

}  // namespace

void TextJobDeliver(TextDecodeJob* job, unsigned index, const uint8_t* record) {
    TextContext* context = TextGetContext();
    TextWordArray* source = JobSwap(job);
    TextWordArray* dest = &job->m_buffer[job->m_current];
    ASSERT_MSG(ValidStrict(source),
               "CParser::Validate(sourceBuffer.Ptr(), sourceBuffer.Term(), true ) == sourceBuffer.Term()");

    uint64_t key = CParser::FindKey(source->Ptr(), Term(source), index);
    const wchar_t* templateText = TextDecodeRecord(record, key);

    ASSERT_MSG(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
    context->decodeIdArray.SetCount(0);
    CParser::Substitute(source->Ptr(), Term(source), index, templateText, dest, &context->decodeIdArray);
    ASSERT_MSG(ValidStrict(dest), "CParser::Validate(destBuffer.Ptr(), destBuffer.Term(), true ) == destBuffer.Term()");

    RequestCollected(context, job);
    JobRelease(job);
}

TextDecodeJob* TextDecodeAsync(const wchar_t* codedString, TextResultFunc resultFunc, void* param) {
    TextContext* context = TextGetContext();
    ASSERT_MSG(codedString, "codedString");
    ASSERT_MSG(resultFunc, "resultFunc");
    if (!codedString || !resultFunc)
        return nullptr;
    ASSERT_MSG(IsValueWord((uint16_t)codedString[0]), "(codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
    const wchar_t* codedStringTerm = codedString + StrLen(codedString) + 1;
    if (CParser::Validate(codedString, codedStringTerm, true) != codedStringTerm ||
        !IsValueWord((uint16_t)codedString[0]))
        return nullptr;         // after the assertion above

    TextDecodeJob* job = JobAlloc(context);
    job->m_key = {resultFunc, param};
    context->m_jobTable.Add(job);

    ASSERT_MSG(!job->m_pendingCount, "!m_pendingCount");
    job->m_pendingCount = 0;
    job->m_current = 0;
    job->m_buffer[0].Set(codedString, (unsigned)(codedStringTerm - codedString));
    job->m_language = context->language;
    job->m_fixupParam = context->fixupParam;
    ASSERT_MSG(ValidStrict(&job->m_buffer[0]),
               "CParser::Validate(m_buffer[0].Ptr(), m_buffer[0].Term(), true ) == m_buffer[0].Term()");

    job->m_pendingCount = 1;        // the guard
    ASSERT_MSG(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
    context->decodeIdArray.SetCount(0);
    CParser::CollectIds(job->m_buffer[0].Ptr(), Term(&job->m_buffer[0]), &context->decodeIdArray);
    ASSERT_MSG(context->decodeIdArray.Count(), "context->decodeIdArray.Count()");
    RequestCollected(context, job);

    TextCacheUpdate(0);
    JobRelease(job);
    return job;
}

void TextCancelDecode(TextResultFunc resultFunc, void* param) {
    TextContext* context = TextGetContext();
    TextJobKey::Lookup key = {resultFunc, param};
    while (TextDecodeJob* job = context->m_jobTable.Find(key)) {
        context->m_jobTable.Unlink(job);
        ASSERT_MSG(!job->m_slotLink.IsLinked(), "!m_hashLink.IsLinked()");
        job->m_key = {nullptr, nullptr};
        if (!job->m_pendingCount)
            context->m_freeJobs.LinkTail(job);
    }
}

void TextJobsDestroy(TextContext* context) {
    // Active jobs are dropped without their callbacks.
    while (TextDecodeJob* job = context->m_activeJobs.Head())
        delete job;
    while (TextDecodeJob* job = context->m_freeJobs.Head())
        delete job;
}
