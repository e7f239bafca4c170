// Text context: the per-property-context record of the text system
// (slot 6), created zero-filled with each context and destroyed with it.
// A thread without a context of its own uses the default context, whose
// text context is made on first use.
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

namespace {

// Unlinking comes before delete, so Head() yields another buffer each round and the loop ends with
// an empty list. The list counts are left alone; the caller resets them.
void FreeBuffers(TList<TextBuffer>* list) {
    while (TextBuffer* buffer = list->Head()) {
        list->Unlink(buffer);
        delete buffer;
    }
}

// Everything the context owns beyond its own members.
void TextContextDestroyParts(TextContext* context) {
    TextJobsDestroy(context);
    TextCacheDestroy(&context->cache);
    FreeBuffers(&context->m_usedList);
    FreeBuffers(&context->m_freeList);
    context->m_usedCount = context->m_freeCount = 0;
}

// The record is built by placement new in a zero-filled heap block, so it must be destroyed the
// way TextPropDestroy does it. A failed allocation returns 0, which TextPropDestroy accepts as
// nothing to do.
uintptr_t TextPropCreate() {
    void* block = ALLOC(sizeof(TextContext), MEM_FLAG_ZERO);
    return block ? (uintptr_t) new (block) TextContext() : 0;
}

void TextPropDestroy(uintptr_t value) {
    TextContext* context = (TextContext*)value;
    if (!context)
        return;
    TextContextDestroyParts(context);
    // The object lives in a block from ALLOC, so its destructor is called by hand and the block
    // goes back through FREE; a plain delete would not match.
    context->~TextContext();
    FREE(context);
}

struct TextPropRegistration {
    TextPropRegistration() {
        PropRegisterCreate(PROP_SLOT_TEXT, TextPropCreate);
        PropRegisterDestroy(PROP_SLOT_TEXT, TextPropDestroy);
    }
};
// Constructing this object during static initialisation registers both callbacks for the text
// slot.
const TextPropRegistration s_registration;

}  // namespace

TextContext* TextGetContext() {
    TextContext* context = (TextContext*)PropGet(PROP_SLOT_TEXT);
    if (!context) {
        context = (TextContext*)TextPropCreate();
        PropSet(PROP_SLOT_TEXT, (uintptr_t)context);
    }
    return context;
}

CParserDebugScope::CParserDebugScope(const wchar_t* begin, const wchar_t* term, unsigned stringId,
                                     const wchar_t* templateText)
    : m_context(TextGetContext()) {
    // Scopes must not overlap on one context: a second one opened while the first is alive trips
    // these assertions. The destructor clears the fields so that the next scope can start.
    ASSERT_MSG(!m_context->parserDebugDataStart, "!context->parserDebugDataStart");
    ASSERT_MSG(!m_context->parserDebugDataTerm, "!context->parserDebugDataTerm");
    m_context->parserDebugDataStart = begin;
    m_context->parserDebugDataTerm = term;
    m_context->parserDebugStringId = stringId;
    m_context->parserDebugTemplate = templateText;
}

CParserDebugScope::~CParserDebugScope() {
    m_context->parserDebugDataStart = nullptr;
    m_context->parserDebugDataTerm = nullptr;
    m_context->parserDebugStringId = 0;
    m_context->parserDebugTemplate = nullptr;
}

void TextLogWords(const wchar_t* words, unsigned count) {
    // Eight words a line, each four hex digits and a space, plus the terminator. Ten words give
    // one line of eight and one of two.
    char line[8 * 5 + 1];
    for (unsigned i = 0; i < count; i += 8) {
        unsigned n = count - i < 8 ? count - i : 8;
        for (unsigned k = 0; k < n; ++k)
            StrPrintfA(line + 5 * k, 6, "%04x ", (unsigned)(uint16_t)words[i + k]);
        line[5 * n] = 0;
        LogMsg(LOG_SEVERITY_WARNING, "%s", line);
    }
}

// ---- frame buffers -----------------------------------------------------------

TextWordArray* TextBufferAlloc() {
    TextContext* context = TextGetContext();
    TextBuffer* buffer = context->m_freeList.Head();
    if (buffer) {
        ASSERT_MSG(context->m_freeCount, "m_freeCount");
        --context->m_freeCount;
    } else {
        buffer = new TextBuffer;
    }
    // The buffer stays owned by the context, and the returned array may be used only until
    // TextReleaseFrameBuffers recycles it. One taken from the free list is handed out without
    // being emptied here.
    context->m_usedList.LinkTail(buffer);
    ++context->m_usedCount;
    return &buffer->words;
}

void TextReleaseFrameBuffers() {
    TextContext* context = TextGetContext();
    // Relies on LinkTail taking the buffer off the used list, which is what moves Head() on and
    // ends the loop.
    while (TextBuffer* buffer = context->m_usedList.Head())
        context->m_freeList.LinkTail(buffer);
    context->m_freeCount += context->m_usedCount;
    context->m_usedCount = 0;
    // Trims the surplus from the tail, so one frame with many buffers does not hold their memory
    // for good.
    while (context->m_freeCount > TEXT_FREE_BUFFERS_KEPT) {
        TextBuffer* buffer = context->m_freeList.Tail();
        context->m_freeList.Unlink(buffer);
        delete buffer;
        --context->m_freeCount;
    }
}

// ---- settings ----------------------------------------------------------------

void TextSetLanguage(unsigned language) {
    TextGetContext()->language = language;
}

unsigned TextGetLanguage() {
    return TextGetContext()->language;
}

void TextSetFixupParam(unsigned value) {
    TextGetContext()->fixupParam = value;
}

void TextSetStringCount(unsigned count, const uint32_t* secureBits) {
    TextContext* context = TextGetContext();
    // The count may be set again only to the same value. The bits are kept as a pointer, so the
    // caller's array must outlive its use.
    ASSERT_MSG(!context->strCount || (context->strCount == count),
               "!context->strCount || (context->strCount == count)");
    context->strCount = count;
    context->secureBits = secureBits;
}
