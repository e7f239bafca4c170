// Coded strings: the encoder and the parser.
//
// Every parser operation walks the words with bounds checks against term,
// so a malformed string (as servers and players may send) ends the walk
// instead of running past the range.  Validation is the gate: it refuses
// malformed strings and strings nested deeper than TEXT_NESTING_MAX; the
// other operations expect validated input and only stop safely on anything
// else.
#include "engine/text/textcoded.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

// ---- numbers ----------------------------------------------------------------

void CEncoder::WriteNumber(TextWordArray* buffer, unsigned value) {
    // A value that fits in one digit becomes a single word without WORD_BIT_MORE. Readers find the
    // end of a number by that missing bit.
    if (value < WORD_DIGIT_BASE) {
        buffer->Add((wchar_t)(value + WORD_VALUE_BASE));
        return;
    }
    // Larger values are written in base WORD_DIGIT_BASE, highest digit first. This loop finds the
    // power of the leading digit, so no zero digit goes in front. For WORD_DIGIT_BASE + 5 the
    // power stays at WORD_DIGIT_BASE, which gives digit 1 with WORD_BIT_MORE and then digit 5
    // without it.
    uint64_t power = WORD_DIGIT_BASE;
    while (value / power >= WORD_DIGIT_BASE)
        power *= WORD_DIGIT_BASE;
    for (; power >= WORD_DIGIT_BASE; power /= WORD_DIGIT_BASE)
        buffer->Add((wchar_t)(((value / power) % WORD_DIGIT_BASE + WORD_VALUE_BASE) | WORD_BIT_MORE));
    buffer->Add((wchar_t)(value % WORD_DIGIT_BASE + WORD_VALUE_BASE));
}

namespace {

// A number at data, read into *value (wrapping in its width); the position
// after it, or null when a word is no value word or the range ends.
template <class T>
const wchar_t* ReadNumber(const wchar_t* data, const wchar_t* term, T* value) {
    T v = 0;
    for (;;) {
        if (data >= term || !IsValueWord((uint16_t)*data))
            return nullptr;
        unsigned w = (uint16_t)*data++;
        // The reverse of WriteNumber: digits 1 and 5 give 1 * WORD_DIGIT_BASE + 5. The number of
        // words is not limited, so the digits of an overlong number that do not fit T are lost by
        // wrapping. Ids are read in the width of unsigned, keys in 64 bits.
        v = v * WORD_DIGIT_BASE + ((w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        if (!(w & WORD_BIT_MORE))
            break;
    }
    // Stored after the last word was accepted, so on a fault the caller's variable keeps its old
    // value.
    if (value)
        *value = v;
    return data;
}

// Past the key after a string id, when there is one.
const wchar_t* SkipKey(const wchar_t* data, const wchar_t* term, uint64_t* key) {
    // Cleared first, so a segment without a key reports 0, which TextDecodeRecord takes as a
    // record to read without decryption.
    if (key)
        *key = 0;
    // WORD_BIT_MORE on the word after the id tells a key from a parameter tag or a terminator. A
    // key therefore takes at least two words; a number short enough for one word would be read as
    // the next tag.
    if (data < term && ((uint16_t)*data & WORD_BIT_MORE))
        return ReadNumber<uint64_t>(data, term, key);
    return data;
}

// Past the TERM_INTERMEDIATE of a literal run starting at data, or null.
const wchar_t* SkipLiteral(const wchar_t* data, const wchar_t* term) {
    // Callers pass the word after CONCAT_LITERAL or after the parameter tag. An empty run is just
    // its TERM_INTERMEDIATE and is accepted.
    for (; data < term; ++data) {
        unsigned w = (uint16_t)*data;
        if (w == TERM_INTERMEDIATE)
            return data + 1;
        if (w < STRING_CHAR_FIRST)
            return nullptr;
    }
    return nullptr;
}

// ---- debug dump ----

void DumpParserData(TextContext* context) {
    // The range is set while a parser operation runs, and Filterer::Resolve clears it around its
    // callback. Without a range there is nothing to dump.
    if (!context || !context->parserDebugDataStart)
        return;
    LogMsg(LOG_SEVERITY_WARNING, "Text parser data string:");
    TextLogWords(context->parserDebugDataStart,
                 (unsigned)(context->parserDebugDataTerm - context->parserDebugDataStart));
    LogMsg(LOG_SEVERITY_WARNING, "%s", "");
    if (context->parserDebugTemplate) {
        LogMsg(LOG_SEVERITY_WARNING, "Text parser substitute string %u:", context->parserDebugStringId);
        TextLogWords(context->parserDebugTemplate, StrLen(context->parserDebugTemplate));
        LogMsg(LOG_SEVERITY_WARNING, "%s", "");
    }
}

// ---- validation ----

struct Validator {
    // Strict is for input that is expected to be well formed, where a fault is reported loudly;
    // TextValidateCoded uses the quiet mode.
    bool strict;
    // One past the last word of the range, with the terminator inside the range.
    const wchar_t* term;

    // A fault: null in quiet mode; the dump and the assertion in strict mode.
    const wchar_t* Fail(const char* text, int line) {
        if (strict) {
            DumpParserData(TextGetContext());
            AssertFail(text, __FILE__, line);
        }
        return nullptr;
    }

// Returns from the method that uses it, and passes __LINE__ of the use, so the assertion names the
// check that failed and not Fail itself.
#define VCHECK(expr, text) \
    do { if (!(expr)) return Fail(text, __LINE__); } while (0)

    // Checks the form of a number and not its size, so an id that names no string still passes
    // here.
    const wchar_t* Number(const wchar_t* data) {
        for (;;) {
            VCHECK(data < term, "data < term");
            unsigned w = (uint16_t)*data++;
            VCHECK(IsValueWord(w), "(*data & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
            if (!(w & WORD_BIT_MORE))
                return data;
        }
    }

    const wchar_t* Literal(const wchar_t* data) {
        for (;;) {
            VCHECK(data < term, "data < term");
            unsigned w = (uint16_t)*data++;
            if (w == TERM_INTERMEDIATE)
                return data;
            VCHECK(w >= STRING_CHAR_FIRST, "(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)");
        }
    }

    const wchar_t* String(const wchar_t* data, unsigned depth) {
        // The top level has depth 0 and each nested string adds one. The check also limits how
        // deep this method can recurse on hostile input.
        VCHECK(depth <= TEXT_NESTING_MAX, "depth <= TEXT_NESTING_MAX");
        for (;;) {
            VCHECK(data < term, "data < term");
            unsigned w = (uint16_t)*data;
            // TERM_INTERMEDIATE closes a nested string, and the outer string still needs at least
            // its own terminator, so a word must follow. At the top level this returns a position
            // before term, which is why callers compare the result with term.
            if (w == TERM_INTERMEDIATE) {
                VCHECK(data + 1 < term, "data + 1 < term");
                return data + 1;
            }
            // TERM_FINAL is accepted just as the last word of the range. If it closes a nested
            // string, the outer loop then stands at term and fails its bounds check, so nested
            // strings have to end in TERM_INTERMEDIATE.
            if (w == TERM_FINAL) {
                VCHECK(data + 1 == term, "data + 1 == term");
                return data + 1;
            }
            if (w == CONCAT_LITERAL) {
                data = Literal(data + 1);
                if (!data)
                    return nullptr;
                continue;
            }
            // The first segment of a string has no CONCAT_CODED in front and starts directly with
            // its id. Later ones carry the marker, which CEncoder::Begin writes.
            if (w == CONCAT_CODED)
                ++data;
            if (!(data = Number(data)))
                return nullptr;
            // The optional key, recognised in the same way as in SkipKey.
            if (data < term && ((uint16_t)*data & WORD_BIT_MORE) && !(data = Number(data)))
                return nullptr;
            VCHECK(data <= term, "data <= term");
            for (;;) {
                VCHECK(data < term, "data < term");
                w = (uint16_t)*data;
                // Words up to CONCAT_LITERAL are structure and not tags, so they end the parameter
                // list without being consumed.
                if (w <= CONCAT_LITERAL)
                    break;
                ++data;
                // Segment tags are tested first because their value is a whole nested string,
                // ended by its own TERM_INTERMEDIATE; the recursive call returns the position
                // after it.
                if (IsParamSegment(w)) {
                    if (!(data = String(data, depth + 1)))
                        return nullptr;
                    continue;
                }
                VCHECK(IsParam(w), "IsParam(data)");
                if (IsParamLiteral(w)) {
                    data = Literal(data);
                } else {
                    VCHECK(IsParamNumeric(w), "IsParamNumeric(data)");
                    data = Number(data);
                }
                if (!data)
                    return nullptr;
            }
            // The word that ended the parameters is read again at the top:
            // a terminator ends the string, a concatenation starts the next part.
        }
    }
#undef VCHECK
};

// ---- id collection ----

// Walks one (top-level or nested) string from data, appending leaf ids to
// ids (when given); returns the position past its terminator or null.
// *holdsSegment: the string has a segment.
const wchar_t* CollectString(const wchar_t* data, const wchar_t* term, TArray<unsigned>* ids,
                             unsigned depth, bool* holdsSegment) {
    // Nested strings count from the depth the caller passes, and the limit is the same one that
    // Validator applies.
    if (depth > TEXT_NESTING_MAX)
        return nullptr;
    while (data && data < term) {
        unsigned w = (uint16_t)*data;
        if (w == TERM_INTERMEDIATE || w == TERM_FINAL)
            return data + 1;
        if (w == CONCAT_LITERAL) {
            data = SkipLiteral(data + 1, term);
            continue;
        }
        // The flag is set for any segment and is not cleared here, so the caller sets it to false
        // first. A string of literal runs alone leaves it false.
        if (w == CONCAT_CODED)
            ++data;
        *holdsSegment = true;
        unsigned id = 0;
        data = ReadNumber<unsigned>(data, term, &id);
        if (!data || !(data = SkipKey(data, term, nullptr)))
            return nullptr;
        // A leaf is a segment whose nested strings hold no segment, so its template can be filled
        // in at once. If string 5 has string 7 nested in it, only 7 is collected; 5 has to wait
        // until 7 has become literal text.
        bool leaf = true;
        while (data && data < term && (uint16_t)*data > CONCAT_LITERAL) {
            unsigned tag = (uint16_t)*data++;
            if (IsParamSegment(tag)) {
                bool inner = false;
                data = CollectString(data, term, ids, depth + 1, &inner);
                if (inner)
                    leaf = false;
            } else if (IsParamLiteral(tag)) {
                data = SkipLiteral(data, term);
            } else if (IsParamNumeric(tag)) {
                data = ReadNumber<unsigned>(data, term, nullptr);
            } else {
                return nullptr;
            }
        }
        // Added after the parameters were walked, since only then is it known whether the segment
        // is a leaf. An id that occurs twice is added twice.
        if (data && leaf && ids)
            ids->Add(id);
    }
    return nullptr;
}

// ---- key search ----

const wchar_t* FindKeyString(const wchar_t* data, const wchar_t* term, unsigned stringId, unsigned depth,
                             uint64_t* key) {
    if (depth > TEXT_NESTING_MAX)
        return nullptr;
    while (data && data < term) {
        unsigned w = (uint16_t)*data;
        if (w == TERM_INTERMEDIATE || w == TERM_FINAL)
            return data + 1;
        if (w == CONCAT_LITERAL) {
            data = SkipLiteral(data + 1, term);
            continue;
        }
        if (w == CONCAT_CODED)
            ++data;
        unsigned id = 0;
        uint64_t segmentKey = 0;
        data = ReadNumber<unsigned>(data, term, &id);
        if (!data || !(data = SkipKey(data, term, &segmentKey)))
            return nullptr;
        // The walk goes on after a match, so with several segments of the same id the last one
        // read decides, nested ones included. A match without a key sets 0.
        if (id == stringId)
            *key = segmentKey;
        while (data && data < term && (uint16_t)*data > CONCAT_LITERAL) {
            unsigned tag = (uint16_t)*data++;
            if (IsParamSegment(tag))
                data = FindKeyString(data, term, stringId, depth + 1, key);
            else if (IsParamLiteral(tag))
                data = SkipLiteral(data, term);
            else if (IsParamNumeric(tag))
                data = ReadNumber<unsigned>(data, term, nullptr);
            else
                return nullptr;
        }
    }
    return nullptr;
}

// ---- substitution ----

struct Substituter {
    const wchar_t* term;
    // The segments to replace are those with this id.
    unsigned stringId;
    const wchar_t* templateText;
    // Written while the range is still being read, so it has to be a different buffer from the one
    // that holds the range.
    TextWordArray* dest;
    // Receives the ids of segments that become leaves through this pass. NestedHoldsSegment also
    // borrows the tail of the array.
    TArray<unsigned>* ids;

    // Whether the segment's parameters at params hold a nested string that
    // still has a segment.
    bool NestedHoldsSegment(const wchar_t* params) {
        // CollectString appends the leaf ids it meets, but only its flag is wanted here. The count
        // is kept so that Truncate can drop them again and leave the collected results alone.
        unsigned count = ids->Count();
        bool holds = false;
        const wchar_t* data = params;
        while (data && data < term && (uint16_t)*data > CONCAT_LITERAL && !holds) {
            unsigned tag = (uint16_t)*data++;
            if (IsParamSegment(tag))
                data = CollectString(data, term, ids, 1, &holds);
            else if (IsParamLiteral(tag))
                data = SkipLiteral(data, term);
            else if (IsParamNumeric(tag))
                data = ReadNumber<unsigned>(data, term, nullptr);
            else
                break;
        }
        ids->Truncate(count);
        return holds;
    }

    // The word at to is not copied.
    void Copy(const wchar_t* from, const wchar_t* to) { dest->Append(from, (unsigned)(to - from)); }

    // One string from data; the position past its terminator or null.
    // *holds: a segment remains in the output; *replaced: a segment was
    // replaced at this level.
    const wchar_t* String(const wchar_t* data, unsigned depth, bool* holds, bool* replaced) {
        if (depth > TEXT_NESTING_MAX)
            return nullptr;
        while (data && data < term) {
            unsigned w = (uint16_t)*data;
            if (w == TERM_INTERMEDIATE || w == TERM_FINAL) {
                dest->Add((wchar_t)w);
                return data + 1;
            }
            // Literal runs go over whole, with marker and terminator, including those that an
            // earlier pass made out of segments.
            if (w == CONCAT_LITERAL) {
                const wchar_t* end = SkipLiteral(data + 1, term);
                if (!end)
                    return nullptr;
                Copy(data, end);
                data = end;
                continue;
            }
            // Remembers the start including CONCAT_CODED, so that a copied segment keeps its
            // marker and a replaced one loses it.
            const wchar_t* segment = data;
            if (w == CONCAT_CODED)
                ++data;
            unsigned id = 0;
            data = ReadNumber<unsigned>(data, term, &id);
            if (!data || !(data = SkipKey(data, term, nullptr)))
                return nullptr;
            const wchar_t* params = data;
            // A match that still has a segment nested in it is copied and waits for a later pass.
            // For string 5 nested in string 5, the inner one is replaced now, and the outer one is
            // then reported through ids.
            if (id == stringId && !NestedHoldsSegment(params)) {
                // The filled template becomes a literal run, which has the same shape wherever it
                // stands. A following part brings its own concatenation word, so the pieces still
                // join correctly.
                dest->Add((wchar_t)CONCAT_LITERAL);
                data = CParser::FillTemplate(params, term, templateText, dest);
                dest->Add((wchar_t)TERM_INTERMEDIATE);
                *replaced = true;
                continue;
            }
            Copy(segment, params);
            *holds = true;
            // Declared outside the loop so that they gather over all parameters of this segment.
            bool nestedHolds = false, nestedReplaced = false;
            while (data && data < term && (uint16_t)*data > CONCAT_LITERAL) {
                unsigned tag = (uint16_t)*data;
                const wchar_t* start = data++;
                if (IsParamSegment(tag)) {
                    // Only the tag is written here; the recursive call writes the nested string
                    // with its terminator.
                    dest->Add((wchar_t)tag);
                    data = String(data, depth + 1, &nestedHolds, &nestedReplaced);
                    continue;
                }
                if (IsParamLiteral(tag))
                    data = SkipLiteral(data, term);
                else if (IsParamNumeric(tag))
                    data = ReadNumber<unsigned>(data, term, nullptr);
                else
                    return nullptr;
                if (data)
                    Copy(start, data);
            }
            // The segment became a leaf in this pass. With strings 5 and 6 nested in 10, replacing
            // 5 leaves 6 and adds nothing; replacing 6 later adds 10. Without the test on
            // nestedReplaced, segments that were leaves before would be reported again.
            if (data && !nestedHolds && nestedReplaced)
                ids->Add(id);
        }
        return nullptr;
    }
};

// ---- filtering ----

struct Filterer {
    const wchar_t* term;
    // Both ends belong to the range. Filter makes sure that it spans at most three types.
    unsigned firstType, lastType;
    TextFilterResolver resolver;
    TextWordArray* dest;

    void Copy(const wchar_t* from, const wchar_t* to) { dest->Append(from, (unsigned)(to - from)); }

    const wchar_t* Resolve(unsigned type, unsigned value) {
        const wchar_t* coded = nullptr;
        if (resolver) {
            // The resolver may encode strings of its own: no parser
            // operation is under way while it runs.
            TextContext* context = TextGetContext();
            // Set aside so that a strict fault in the resolver's own encoding does not dump the
            // range being filtered; both pointers are put back right after the call.
            const wchar_t* start = context->parserDebugDataStart;
            const wchar_t* end = context->parserDebugDataTerm;
            context->parserDebugDataStart = context->parserDebugDataTerm = nullptr;
            coded = resolver(value);
            context->parserDebugDataStart = start;
            context->parserDebugDataTerm = end;
        }
        // The place within the range is kept: a number of type firstType + 1 becomes a nested
        // string of type TEXT_PARAM_CODED1 + 1. Templates reach it under the matching str name,
        // because FillTemplate lets nested strings stand for texts.
        if (coded) {
            dest->Add((wchar_t)(WORD_VALUE_BASE + TEXT_PARAM_CODED1 + (type - firstType)));
            dest->Append(coded, StrLen(coded));
        } else {
            // With no resolver or no answer the number becomes an empty text: the tag and directly
            // its TERM_INTERMEDIATE. The parameter stays present and the string well formed.
            dest->Add((wchar_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1 + (type - firstType)));
        }
        dest->Add((wchar_t)TERM_INTERMEDIATE);
        return coded;
    }

    const wchar_t* String(const wchar_t* data, unsigned depth) {
        if (depth > TEXT_NESTING_MAX)
            return nullptr;
        while (data && data < term) {
            unsigned w = (uint16_t)*data;
            if (w == TERM_INTERMEDIATE || w == TERM_FINAL) {
                dest->Add((wchar_t)w);
                return data + 1;
            }
            if (w == CONCAT_LITERAL) {
                const wchar_t* end = SkipLiteral(data + 1, term);
                if (end)
                    Copy(data, end);
                data = end;
                continue;
            }
            const wchar_t* segment = data;
            if (w == CONCAT_CODED)
                ++data;
            data = ReadNumber<unsigned>(data, term, nullptr);
            if (!data || !(data = SkipKey(data, term, nullptr)))
                return nullptr;
            // Marker, id and key are copied unread, so filtering does not change which string is
            // shown or how it is decrypted.
            Copy(segment, data);
            while (data && data < term && (uint16_t)*data > CONCAT_LITERAL) {
                unsigned tag = (uint16_t)*data;
                const wchar_t* start = data++;
                unsigned type = tag - WORD_VALUE_BASE;
                if (IsParamSegment(tag)) {
                    dest->Add((wchar_t)tag);
                    data = String(data, depth + 1);
                } else if (IsParamLiteral(tag)) {
                    if ((data = SkipLiteral(data, term)))
                        Copy(start, data);
                } else if (IsParamNumeric(tag)) {
                    unsigned value = 0;
                    if (!(data = ReadNumber<unsigned>(data, term, &value)))
                        return nullptr;
                    // The original tag and number are dropped and Resolve writes their
                    // replacement. Numbers of other types keep their words.
                    if (type >= firstType && type <= lastType)
                        Resolve(type, value);
                    else
                        Copy(start, data);
                } else {
                    return nullptr;
                }
            }
        }
        return nullptr;
    }
};

}  // namespace

// ---- CEncoder ----------------------------------------------------------------

void CEncoder::Begin() {
    // An empty buffer needs no marker, as the first segment starts directly with its id. Otherwise
    // the buffer holds a finished string: its TERM_FINAL is exchanged for CONCAT_CODED, so
    // repeated calls on one buffer build a concatenation. An id has to follow.
    if (!m_buffer->Count())
        return;
    ASSERT_MSG(m_buffer->Top() == TERM_FINAL, "*buffer->Top() == TERM_FINAL");
    if (m_buffer->Top() == TERM_FINAL)
        m_buffer->Pop();
    m_buffer->Add((wchar_t)CONCAT_CODED);
}

void CEncoder::Finish() {
    ASSERT_MSG(m_buffer->Count(), "m_buffer->Count()");
    // The buffer must not be finished already, nor end in a concatenation word with nothing behind
    // it; the parser would refuse both.
    if (m_buffer->Count()) {
        unsigned top = (uint16_t)m_buffer->Top();
        ASSERT_MSG(top != TERM_FINAL, "*m_buffer->Top() != TERM_FINAL");
        ASSERT_MSG(top != CONCAT_CODED, "*m_buffer->Top() != CONCAT_CODED");
        ASSERT_MSG(top != CONCAT_LITERAL, "*m_buffer->Top() != CONCAT_LITERAL");
    }
    m_buffer->Add((wchar_t)TERM_FINAL);
}

void CEncoder::WriteParams(va_list args) {
    for (;;) {
        // The arguments are pairs of type and value, closed by a type of 0. The type decides how
        // the value is fetched, so a value of the wrong kind or a missing 0 makes va_arg misread
        // everything after it.
        unsigned type = va_arg(args, unsigned);
        if (!type)
            break;
        m_buffer->Add((wchar_t)(WORD_VALUE_BASE + type));
        if (type >= TEXT_PARAM_STR1 && type < TEXT_PARAM_CODED1) {
            const wchar_t* text = va_arg(args, const wchar_t*);
            ASSERT_MSG(text, "string");
            for (; text && *text; ++text) {
                unsigned ch = (uint16_t)*text;
                // A backslash marks these characters as plain text, apart from bracket tags such
                // as [sep] that FillTemplate puts into the same run. The text a]b is written as
                // a\]b.
                if (ch == '[' || ch == '\\' || ch == ']')
                    m_buffer->Add(L'\\');
                // Characters below STRING_CHAR_FIRST cannot stand in a
                // literal run; they become a control character that the
                // decoder refuses like any other, so the text shows empty.
                m_buffer->Add((wchar_t)(ch < STRING_CHAR_FIRST ? TEXT_CHAR_INVALID : ch));
            }
            m_buffer->Add((wchar_t)TERM_INTERMEDIATE);
        } else if (type >= TEXT_PARAM_CODED1 && type < TEXT_PARAM_ID1) {
            const wchar_t* coded = va_arg(args, const wchar_t*);
            ASSERT_MSG(coded, "codedString");
            // StrLen leaves out the final terminator, and the TERM_INTERMEDIATE below takes its
            // place. That turns a complete coded string into a nested one.
            if (coded)
                m_buffer->Append(coded, StrLen(coded));
            m_buffer->Add((wchar_t)TERM_INTERMEDIATE);
        } else {
            // Types below TEXT_PARAM_STR1 and from TEXT_PARAM_ID1 up both carry a plain number.
            WriteNumber(m_buffer, va_arg(args, unsigned));
        }
    }
}

void CEncoder::EncodeIdArgs(unsigned stringId, va_list args) {
    Begin();
    TextContext* context = TextGetContext();
    // One bit per string, 32 to a word: string 70 is bit 6 of word 2. This path writes an id
    // without a key, so a marked string is replaced by string 0; EncodeCodedIdArgs is the path
    // that carries a key along.
    if (context->secureBits && stringId < context->strCount &&
        (context->secureBits[stringId / 32] >> (stringId % 32) & 1)) {
        LogMsg(LOG_SEVERITY_WARNING,
               "Text: Encoding encrypted string (%u). Check this string's security field.", stringId);
        stringId = 0;
    }
    WriteNumber(m_buffer, stringId);
    WriteParams(args);
    Finish();
}

void CEncoder::AppendCoded(const wchar_t* codedString) {
    Begin();
    ASSERT_MSG(codedString, "codedString");
    // The appended string has to start with an id: when the buffer was not empty, Begin has just
    // written CONCAT_CODED in front of it.
    if (codedString)
        m_buffer->Append(codedString, StrLen(codedString));
    Finish();
}

void CEncoder::EncodeCodedIdArgs(const wchar_t* codedString, va_list args) {
    Begin();
    ASSERT_MSG(codedString, "codedString");
    if (codedString) {
        // Only the id and key are taken over. Parameters that codedString has of its own are left
        // behind and those from args are written instead.
        const wchar_t* data = codedString;
        // The id, then a key when the next word carries WORD_BIT_MORE.
        for (int number = 0; number < 2; ++number) {
            // After the id, data stands at the next word or at the terminator of a string without
            // more, so this read stays inside the string.
            if (number == 1 && !((uint16_t)*data & WORD_BIT_MORE))
                break;
            for (;;) {
                unsigned w = (uint16_t)*data;
                ASSERT_MSG(IsValueWord(w), "(*codedString & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
                if (!IsValueWord(w))
                    break;
                m_buffer->Add((wchar_t)w);
                ++data;
                if (!(w & WORD_BIT_MORE))
                    break;
            }
        }
    }
    WriteParams(args);
    Finish();
}

// ---- CParser -----------------------------------------------------------------

const wchar_t* CParser::Validate(const wchar_t* begin, const wchar_t* term, bool strict) {
    // The scope comes before the first check, so that a strict fault already has a range to dump.
    CParserDebugScope scope(begin, term);
    Validator validator = {strict, term};
    if (!begin || begin >= term)
        return validator.Fail("data < term", __LINE__);
    return validator.String(begin, 0);
}

// Appends to ids without clearing it. These are the strings whose records are needed first;
// Substitute reports the next ones as they become ready.
void CParser::CollectIds(const wchar_t* begin, const wchar_t* term, TArray<unsigned>* ids) {
    CParserDebugScope scope(begin, term);
    bool holds = false;
    CollectString(begin, term, ids, 0, &holds);
}

uint64_t CParser::FindKey(const wchar_t* begin, const wchar_t* term, unsigned stringId) {
    CParserDebugScope scope(begin, term);
    // Stays 0 when the id does not occur or has no key.
    uint64_t key = 0;
    FindKeyString(begin, term, stringId, 0, &key);
    return key;
}

// One pass for one string id: appends the rewritten string to dest and the newly ready ids to ids.
// Neither is cleared first.
void CParser::Substitute(const wchar_t* begin, const wchar_t* term, unsigned stringId,
                         const wchar_t* templateText, TextWordArray* dest, TArray<unsigned>* ids) {
    CParserDebugScope scope(begin, term, stringId, templateText);
    Substituter substituter = {term, stringId, templateText, dest, ids};
    bool holds = false, replaced = false;
    substituter.String(begin, 0, &holds, &replaced);
}

const wchar_t* CParser::FillTemplate(const wchar_t* params, const wchar_t* term,
                                     const wchar_t* templateText, TextWordArray* dest) {
    // The order gives the type numbers: entry i stands for type i + 1, so num1 is 1 and str1 is 7.
    // The closing percent sign is part of each name, which keeps %num12% from matching num1.
    static const wchar_t* const s_names[] = {L"num1%", L"num2%", L"num3%", L"num4%", L"num5%",
                                             L"num6%", L"str1%", L"str2%", L"str3%"};
    for (const wchar_t* t = templateText; t && *t;) {
        if (*t != L'%') {
            dest->Add(*t++);
            continue;
        }
        // A doubled percent sign stands for one in the text.
        if (t[1] == L'%') {
            dest->Add(L'%');
            t += 2;
            continue;
        }
        unsigned hash = StrHashI(t + 1, 5);
        unsigned type = 0;
        for (unsigned i = 0; i < sizeof(s_names) / sizeof(s_names[0]) && !type; ++i) {
            if (hash == StrHashI(s_names[i]))
                type = i + 1;
        }
        const wchar_t* close = t + 1;
        while (*close && *close != L'%')
            ++close;
        // A percent sign without a partner ends the filling: the text before it stays and the rest
        // of the template is dropped.
        if (!*close)
            break;
        t = close + 1;
        // An unknown name disappears together with its percent signs, so a%foo%b gives ab.
        if (!type)
            continue;

        // The first parameter of that type; nested strings stand for texts.
        const wchar_t* data = params;
        while (data && data < term && (uint16_t)*data > CONCAT_LITERAL) {
            unsigned tag = (uint16_t)*data++;
            // Nested strings have types three above the texts they stand for: type 11 counts as 8,
            // which is str2. The search starts at params for each name, so a template can use
            // parameters in any order and more than once.
            unsigned asType = IsParamSegment(tag) ? tag - WORD_VALUE_BASE - 3 : tag - WORD_VALUE_BASE;
            if (asType == type) {
                if (IsParamNumeric(tag)) {
                    unsigned value = 0;
                    if (!ReadNumber<unsigned>(data, term, &value))
                        break;
                    // Ten digits are enough for a 32-bit number. They are produced lowest first
                    // and written out backwards below; the do loop makes 0 give one digit.
                    wchar_t digits[10];
                    unsigned count = 0;
                    unsigned v = value;
                    do {
                        unsigned digit = v % 10;
                        ASSERT(digit < 10);
                        digits[count++] = (wchar_t)(L'0' + digit);
                        v /= 10;
                    } while (v);
                    while (count--) {
                        dest->Add(digits[count]);
                        // At this point count is the number of digits still to come, so a
                        // separator goes before each full group of three. 1234567 gives
                        // 1[sep]234[sep]567[plur].
                        if (count && count % 3 == 0)
                            dest->Append(L"[sep]", 5);
                    }
                    if (value == 1)
                        dest->Append(L"[sing]", 6);
                    else
                        dest->Append(L"[plur]", 6);
                } else if (IsParamLiteral(tag)) {
                    const wchar_t* end = SkipLiteral(data, term);
                    // The length leaves out the TERM_INTERMEDIATE, which would otherwise close the
                    // run being filled.
                    if (end)
                        dest->Append(data, (unsigned)(end - 1 - data));
                } else {
                    // A nested string that is ready holds only literal runs.
                    while (data < term && (uint16_t)*data == CONCAT_LITERAL) {
                        const wchar_t* end = SkipLiteral(data + 1, term);
                        if (!end)
                            break;
                        // Takes the characters between CONCAT_LITERAL and TERM_INTERMEDIATE: for a
                        // run of a and b, end is data + 4 and the length is 2. Several runs are
                        // joined without a gap.
                        dest->Append(data + 1, (unsigned)(end - 2 - data));
                        data = end;
                    }
                    ASSERT_MSG(data >= term || (uint16_t)*data == TERM_INTERMEDIATE, "*data == CONCAT_LITERAL");
                }
                // Only the first parameter of the type is used.
                break;
            }
            if (IsParamSegment(tag)) {
                bool holds = false;
                // Called just to get past the nested string; without an array no ids are
                // collected.
                data = CollectString(data, term, nullptr, 1, &holds);
            } else if (IsParamLiteral(tag)) {
                data = SkipLiteral(data, term);
            } else if (IsParamNumeric(tag)) {
                data = ReadNumber<unsigned>(data, term, nullptr);
            } else {
                break;
            }
        }
    }

    // Past the segment's parameters.
    const wchar_t* data = params;
    // A separate walk, because the searches above stop at their match and a template may use no
    // parameter at all. Substituter continues from the position returned here, even when
    // templateText was null.
    while (data && data < term && (uint16_t)*data > CONCAT_LITERAL) {
        unsigned tag = (uint16_t)*data++;
        if (IsParamSegment(tag)) {
            bool holds = false;
            data = CollectString(data, term, nullptr, 1, &holds);
        } else if (IsParamLiteral(tag)) {
            data = SkipLiteral(data, term);
        } else if (IsParamNumeric(tag)) {
            data = ReadNumber<unsigned>(data, term, nullptr);
        } else {
            return nullptr;
        }
    }
    return data;
}

bool CParser::Filter(const wchar_t* begin, const wchar_t* term, unsigned firstType, unsigned lastType,
                     TextFilterResolver resolver, TextWordArray* dest) {
    // Three types at most, since the text and the nested string types that replace them have three
    // places each.
    ASSERT(firstType <= lastType && lastType - firstType < 3);
    if (!(firstType <= lastType && lastType - firstType < 3))
        return false;
    CParserDebugScope scope(begin, term);
    Filterer filterer = {term, firstType, lastType, resolver, dest};
    // True only when the walk consumed the range exactly. After a false result dest may hold part
    // of the output, so the caller should not use it.
    return begin && begin < term && filterer.String(begin, 0) == term;
}

bool TextValidateCoded(const wchar_t* codedString) {
    // A whole coded string has to start with an id; one that starts with a literal run is refused
    // here, though the validator itself would accept it.
    if (!codedString || !IsValueWord((uint16_t)codedString[0]))
        return false;
    // The terminator is counted into the range, because Validator::String expects TERM_FINAL as
    // the last word.
    const wchar_t* term = codedString + StrLen(codedString) + 1;
    // Comparing with term also refuses a string that TERM_INTERMEDIATE ends too early at the top
    // level, for which Validate returns a position inside the range.
    return CParser::Validate(codedString, term, false) == term;
}
