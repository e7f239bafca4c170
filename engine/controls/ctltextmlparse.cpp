// Mark-up tags and their parameters.
//
// A tag name is matched against the tag table and a parameter name against
// the parameter table, both by longest match in any case.  Each parameter
// value is converted by its type (alignment name, coordinate pair,
// unsigned number or colour, text) into the expanded record; a value that
// fails is logged with the tag as context, left unspecified and skipped.
// Every mark-up message is formatted into 1024 characters and cut after
// the first '>', so its context ends with the tag.
#include <stdarg.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctltextmlint.h"
#include "engine/frame/framefont.h"

// Reads the tags for the layout: MarkupMatchTag gives a tag's code and length, then
// MarkupParamSeries reads name and value pairs until it stands on the closing '>' or the
// terminator. Names are found by LongestMatch, and ConvertValue picks the converter for the
// matched name. The converters share one contract: on success they move the cursor past the value,
// on failure they leave it in place, so the series loop can decide how to skip. The position in
// s_params, the case in ConvertValue and the bit in specified are the same number and must change
// together.
typedef CtlTextMl::ExpandedParams Params;

namespace {
const unsigned MSG_CHARS = 1024;
// Longest '@' or '$' name accepted; a longer one makes the value fail instead of being cut.
const unsigned NAME_CHARS = 80;
}  // namespace

// ---- messages ----

// Formats a message, cuts it after the first '>' so the context ends with
// its tag, and logs it.

void MarkupReport(const wchar_t* format, ...) {
    wchar_t text[MSG_CHARS];
    va_list args;
    va_start(args, format);
    StrVPrintf(text, MSG_CHARS, format, args);
    va_end(args);
    // Callers pass the text from the tag onwards as context, so the cut removes everything after
    // that tag. The format strings must not contain a '>' themselves, or the context would be
    // lost.
    if (wchar_t* close = wcschr(text, L'>'))
        close[1] = 0;
    // The text goes through "%s" because mark-up may contain percent signs, which must not be read
    // as format directives.
    LogMsgW(LOG_SEVERITY_WARNING, L"%s", text);
}

namespace {

// ---- tables ----

struct Token {
    const wchar_t* name;
    unsigned code;
};

// Names include the '<' or '</' but not the '>'. Paired tags combine a code with the open or close
// bits: "<b" is 0x40000006 and "</b" is 0xC0000006, and MARKUP_CODE_MASK reduces both to 6.
const Token s_tags[] = {
    {L"<br", 0},
    {L"<brx", 1},
    {L"<img", 2},
    {L"<p", 3},
    {L"<quote", 4},
    {L"<a", MARKUP_OPEN | MARKUP_TAG_A},
    {L"</a", MARKUP_CLOSE | MARKUP_TAG_A},
    {L"<b", MARKUP_OPEN | MARKUP_TAG_B},
    {L"</b", MARKUP_CLOSE | MARKUP_TAG_B},
    {L"<c", MARKUP_OPEN | MARKUP_TAG_C},
    {L"</c", MARKUP_CLOSE | MARKUP_TAG_C},
    {L"<font", MARKUP_OPEN | MARKUP_TAG_FONT},
    {L"</font", MARKUP_CLOSE | MARKUP_TAG_FONT},
    {L"<indent", MARKUP_OPEN | MARKUP_TAG_INDENT},
    {L"</indent", MARKUP_CLOSE | MARKUP_TAG_INDENT},
    {L"<li", MARKUP_OPEN | MARKUP_TAG_LI},
    {L"</li", MARKUP_CLOSE | MARKUP_TAG_LI},
    {L"<u", MARKUP_OPEN | MARKUP_TAG_U},
    {L"</u", MARKUP_CLOSE | MARKUP_TAG_U},
    {L"<s", MARKUP_OPEN | MARKUP_TAG_S},
    {L"</s", MARKUP_CLOSE | MARKUP_TAG_S},
};

enum ParamType { TYPE_ALIGN, TYPE_PAIR, TYPE_UNSIGNED, TYPE_COLOR, TYPE_TEXT };

// The order is fixed by the MARKUP_PARAM_ bits: entry i sets bit i, so "size=" at index 5 sets
// MARKUP_PARAM_SIZE. The bare "=" entry is the value written directly after a tag name, as in
// "<img=3>".
const struct {
    const wchar_t* name;
    ParamType type;
} s_params[] = {
    {L"halign=", TYPE_ALIGN},     {L"artSize=", TYPE_PAIR},     {L"consumeV=", TYPE_UNSIGNED},
    {L"fileId=", TYPE_UNSIGNED},  {L"color=", TYPE_COLOR},      {L"size=", TYPE_PAIR},
    {L"hoverColor=", TYPE_COLOR}, {L"textFlow=", TYPE_UNSIGNED}, {L"viewPos=", TYPE_PAIR},
    {L"viewSize=", TYPE_PAIR},    {L"=", TYPE_UNSIGNED},        {L"text=", TYPE_TEXT},
};
const unsigned TAG_PARAMS = sizeof(s_params) / sizeof(s_params[0]);

const Token s_aligns[] = {{L"center", MARKUP_ALIGN_CENTER}, {L"left", MARKUP_ALIGN_LEFT}, {L"right", MARKUP_ALIGN_RIGHT}};

// Colours reached by an '@' name: "color=@Warning" gives 0xFFED0002.
const Token s_colors[] = {
    {L"CinName", 0xFFFFD373u},      {L"ItemCommon", 0xFFFFFFFFu},   {L"ItemEnhance", 0xFFA0F5F8u},
    {L"ItemUncommon", 0xFFB38AECu}, {L"ItemRare", 0xFFFFD24Fu},     {L"ItemUnique", 0xFF00FF00u},
    {L"ItemUniquePvp", 0xFFED1C24u}, {L"ItemDull", 0xFFA0A0A0u},    {L"ItemBasic", 0xFFFFFFFFu},
    {L"ItemBonus", 0xFFA0F5F8u},    {L"ItemAssign", 0xFF6CC16Du},   {L"ItemCustom", 0xFFA0A0A0u},
    {L"ItemRestrict", 0xFFF67D4Du}, {L"ItemSell", 0xFFFFFF00u},     {L"Label", 0xFFFFEAB8u},
    {L"Quest", 0xFF00FF00u},        {L"SkillDull", 0xFFA0A0A0u},    {L"Warning", 0xFFED0002u},
};

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Folds only A to Z; other letters must match exactly.
wchar_t Lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? (wchar_t)(c + 32) : c;
}

// The length of the longest table name that starts the text (any case),
// with its index; 0 when none does.
template <class T, unsigned N>
unsigned LongestMatch(const T (&table)[N], const wchar_t* text, unsigned* index) {
    unsigned best = 0;
    for (unsigned i = 0; i < N; ++i) {
        const wchar_t* name = table[i].name;
        unsigned n = 0;
        // Cannot run past the text: its terminator never equals a remaining character of the name.
        while (name[n] && Lower(text[n]) == Lower(name[n]))
            ++n;
        // Only a name matched to its end counts, and a longer one replaces a shorter one. "<brx"
        // matches "<b", "<br" and "<brx" with lengths 2, 3 and 4, so the last wins whatever the
        // table order.
        if (!name[n] && n > best) {
            best = n;
            *index = i;
        }
    }
    return best;
}

// Returns -1 for anything that is not a hex digit, the terminator included, which is what stops
// the digit loops at the end of the text.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    c = Lower(c);
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// Stops on the '>' without passing it, so a faulty parameter never hides the end of its tag.
const wchar_t* SkipToken(const wchar_t* p) {
    while (*p && *p != L'>' && !IsSpace(*p))
        ++p;
    return p;
}

// ---- values ----

// Decimal or 0x digits; a ',' or '.' among decimal digits ends the number
// with a warning when separators is set.  False when no digit stands there.
bool ReadNumber(const wchar_t** cursor, uint32_t* value, bool separators, const wchar_t* context) {
    const wchar_t* p = *cursor;
    uint64_t v = 0;
    // Hex is chosen only when a digit follows the "0x"; otherwise the 0 is read as a decimal
    // number and the cursor stops at the 'x'. The tests run left to right, so nothing after the
    // terminator is read.
    if (p[0] == L'0' && Lower(p[1]) == L'x' && HexDigit(p[2]) >= 0) {
        p += 2;
        // Eight digits fill 32 bits; a further digit is left unread.
        for (unsigned n = 0; n < 8 && HexDigit(*p) >= 0; ++n)
            v = v * 16 + (unsigned)HexDigit(*p++);
    } else {
        if (!(*p >= L'0' && *p <= L'9'))
            return false;
        while (*p >= L'0' && *p <= L'9') {
            v = v * 10 + (unsigned)(*p++ - L'0');
            // Capping after each digit keeps the 64-bit sum from wrapping however long the number
            // is: 4294967296 becomes 4294967295.
            if (v > 0xFFFFFFFFu)
                v = 0xFFFFFFFFu;
        }
        // The number ends at the separator, so "1,234" gives 1 with a warning. The remaining
        // digits are skipped, since they would otherwise be read as a parameter name.
        if (separators && (*p == L',' || *p == L'.')) {
            MarkupReport(L"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of "
                   L"text for an unsigned integer. If this is because of a numerical substitution being made during "
                   L"text decoding, please use \"[nosep]\" to remove these digit serperators. Context: \"%s\".",
                   context);
            while ((*p >= L'0' && *p <= L'9') || *p == L',' || *p == L'.')
                ++p;
        }
    }
    *value = (uint32_t)v;
    *cursor = p;
    return true;
}

// Serves plain numbers and colours alike, and the first character picks the form: '#' for six hex
// digits, '@' for a colour name, '$' for a font tag, anything else for ReadNumber.
bool ConvertUnsigned(const wchar_t** cursor, uint32_t* value, const wchar_t* context) {
    const wchar_t* p = *cursor;
    if (*p == L'#') {
        uint32_t rgb = 0;
        // All six digits are required, and the colour is made opaque: "#32F00d" gives 0xFF32F00D.
        // The loop returns at the first character that is no hex digit, so a short text is not
        // overrun.
        for (unsigned i = 1; i <= 6; ++i) {
            int d = HexDigit(p[i]);
            if (d < 0) {
                MarkupReport(L"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that "
                       L"should be a set of six hex digits. Both upper and lower case letters are accepted. Example "
                       L"of a correct number: \"#32F00d\". Context: \"%s\".",
                       context);
                return false;
            }
            rgb = rgb * 16 + (unsigned)d;
        }
        *value = 0xFF000000u | rgb;
        *cursor = p + 7;
        return true;
    }
    if (*p == L'@' || *p == L'$') {
        wchar_t name[NAME_CHARS + 1];
        unsigned n = 0;
        const wchar_t* q = p + 1;
        // The name runs to a space, the '>' or the end of the text, so it needs no closing mark.
        while (*q && *q != L'>' && !IsSpace(*q)) {
            if (n >= NAME_CHARS)
                return false;
            name[n++] = *q++;
        }
        name[n] = 0;
        if (*p == L'$') {
            // An empty name counts as not found. The negative result has to be caught here,
            // because value is unsigned and would store it as a huge font number.
            int font = n ? FrameTextFindFontTag(name) : -1;
            if (font < 0)
                return false;
            *value = (uint32_t)font;
        } else {
            unsigned index = 0;
            unsigned len = 0;
            for (unsigned i = 0; i < sizeof(s_colors) / sizeof(s_colors[0]); ++i)
                if (StrCmpI(s_colors[i].name, name) == 0) {
                    index = i;
                    len = 1;
                }
            if (!len)
                return false;
            *value = s_colors[index].code;
        }
        *cursor = q;
        return true;
    }
    return ReadNumber(cursor, value, true, context);
}

// Reads "(x, y)" with spaces allowed around the numbers. The result is zeroed first and filled
// only after the ')' is seen, so a failed pair never leaves one coordinate set.
bool ConvertPair(const wchar_t** cursor, float* pair, const wchar_t* context) {
    const unsigned DIMS = 2;
    const wchar_t* p = *cursor;
    pair[0] = pair[1] = 0.0f;
    if (*p != L'(') {
        MarkupReport(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left parenthesis. "
               L"Example: \"(200, 100)\" Context: \"%s\".",
               context);
        return false;
    }
    ++p;
    float values[DIMS] = {};
    for (unsigned i = 0; i < DIMS; ++i) {
        while (IsSpace(*p))
            ++p;
        uint32_t v = 0;
        // Separators are off because the comma divides the two numbers here: "(1,234)" means 1 and
        // 234. A fraction fails, since "1.5" stops at the '.' where a comma is expected.
        if (!ReadNumber(&p, &v, false, context)) {
            MarkupReport(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but only %u "
                   L"dimension(s) could be parsed out. Context: \"%s\".",
                   DIMS, i, context);
            return false;
        }
        values[i] = (float)v;
        while (IsSpace(*p))
            ++p;
        if (i + 1 < DIMS) {
            if (*p != L',') {
                MarkupReport(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was expected, but "
                       L"could not be found. Context: \"%s\".",
                       context);
                return false;
            }
            ++p;
        }
    }
    if (*p != L')') {
        MarkupReport(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but the coordinate's "
               L"end was not found after %u dimensions were parsed out. Context: \"%s\".",
               DIMS, DIMS, context);
        return false;
    }
    pair[0] = values[0];
    pair[1] = values[1];
    *cursor = p + 1;
    return true;
}

// Takes everything up to the '>', spaces included, so a text parameter has to be the last one in
// its tag: in "text=Hi color=1" the colour becomes part of the text.
bool ConvertText(const wchar_t** cursor, wchar_t* text) {
    const wchar_t* p = *cursor;
    unsigned n = 0;
    while (*p && *p != L'>') {
        // Characters beyond the first 127 are dropped but still passed over, so the cursor reaches
        // the '>' and the terminator always has room.
        if (n + 1 < CtlTextMl::TEXT_CHARS)
            text[n++] = *p;
        ++p;
    }
    text[n] = 0;
    // Without a '>' the tag is cut off; the value fails and the cursor stays at its start.
    if (!*p)
        return false;
    *cursor = p;
    return true;
}

bool ConvertAlign(const wchar_t** cursor, uint32_t* value) {
    unsigned index = 0;
    unsigned n = LongestMatch(s_aligns, *cursor, &index);
    const wchar_t* end = *cursor + n;
    // The word must end right after the match: "leftmost" matches "left" but is refused because an
    // 'm' follows.
    if (!n || (*end && *end != L'>' && !IsSpace(*end)))
        return false;
    *value = s_aligns[index].code;
    *cursor = end;
    return true;
}

// Reads one value of the given parameter into params (or into a scratch
// record for a repeated one); false after the failure was logged.
bool ConvertValue(unsigned index, const wchar_t** p, Params* params, const wchar_t* context) {
    const wchar_t* kind = nullptr;
    bool ok = false;
    // The case numbers are positions in s_params; moving a table entry without moving its case
    // would write a value into the wrong field.
    switch (index) {
    case 0:
        ok = ConvertAlign(p, &params->halign);
        kind = L"Unknown alignment name detected.";
        break;
    case 1:
        ok = ConvertPair(p, params->artSize, context);
        kind = L"Invalid coordinate format detected.";
        break;
    case 2:
        ok = ConvertUnsigned(p, &params->consumeV, context);
        kind = L"Invalid unsigned integer detected.";
        break;
    case 3:
        ok = ConvertUnsigned(p, &params->fileId, context);
        kind = L"Invalid unsigned integer detected.";
        break;
    case 4:
        ok = ConvertUnsigned(p, &params->color, context);
        kind = L"Invalid color detected.";
        break;
    case 5:
        ok = ConvertPair(p, params->size, context);
        kind = L"Invalid coordinate format detected.";
        break;
    case 6:
        ok = ConvertUnsigned(p, &params->hoverColor, context);
        kind = L"Invalid color detected.";
        break;
    case 7:
        ok = ConvertUnsigned(p, &params->textFlow, context);
        kind = L"Invalid unsigned integer detected.";
        break;
    case 8:
        ok = ConvertPair(p, params->viewPos, context);
        kind = L"Invalid coordinate format detected.";
        break;
    case 9:
        ok = ConvertPair(p, params->viewSize, context);
        kind = L"Invalid coordinate format detected.";
        break;
    case 10:
        ok = ConvertUnsigned(p, &params->value, context);
        kind = L"Invalid unsigned integer detected.";
        break;
    case 11:
        ok = ConvertText(p, params->text);
        kind = L"Invalid text param.";
        break;
    default:
        AssertFail("tagParam < TAG_PARAMS", __FILE__, __LINE__);
        return false;
    }
    // Names the general fault after any more exact message from the converter, so one bad value
    // can log two lines.
    if (!ok)
        MarkupReport(L"CtlTextMl::ConvertParamSeries() ERROR: %s Context: \"%s\".", kind, context);
    return ok;
}

}  // namespace

// ---- parameter series ----

const wchar_t* MarkupParamSeries(const wchar_t* text, Params* params, const wchar_t* context) {
    if (!params) {
        AssertFail("paramSeries", __FILE__, __LINE__);
        return text;
    }
    // Fields that are not specified read as zero, and a reused record carries nothing over from an
    // earlier tag.
    memset(params, 0, sizeof(*params));
    const wchar_t* p = text;
    for (;;) {
        while (IsSpace(*p))
            ++p;
        if (!*p || *p == L'>')
            return p;
        unsigned index = 0;
        unsigned n = LongestMatch(s_params, p, &index);
        if (!n) {
            MarkupReport(L"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"%s\".",
                   context);
            // The cursor stands on a character that is neither a space nor '>', so this advances
            // by at least one and the loop cannot hang.
            p = SkipToken(p);
            continue;
        }
        p += n;
        Params scratch;
        Params* into = params;
        // The first valid value wins. A repeated one is still converted, into scratch, because
        // that is what moves the cursor past it. A value that failed set no bit, so a later one
        // with the same name is accepted.
        if (params->specified & (1u << index)) {
            MarkupReport(L"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full "
                   L"Context: \"%s\".",
                   context);
            memset(&scratch, 0, sizeof(scratch));
            into = &scratch;
        }
        if (ConvertValue(index, &p, into, context)) {
            into->specified |= 1u << index;
        } else {
            // The indexes of the coordinate pairs: artSize, size, viewPos and viewSize.
            if (index == 1 || index == 5 || index == 8 || index == 9) {
                float* pair = index == 1 ? into->artSize : index == 5 ? into->size
                                                       : index == 8 ? into->viewPos
                                                                    : into->viewSize;
                pair[0] = pair[1] = 0.0f;
                // A coordinate may hold spaces: skip to its end.
                const wchar_t* close = p;
                // In "size=(32 32) halign=left" the pair fails, and the scan resumes after the ')'
                // so that "32)" is not reported as a bad name. The '>' also stops the search, so a
                // missing ')' cannot take in text beyond the tag.
                while (*close && *close != L'>' && *close != L')')
                    ++close;
                if (*close == L')')
                    p = close + 1;
            }
            p = SkipToken(p);
        }
    }
}

// Only the start of the tag is matched; whatever follows the name is left for MarkupParamSeries,
// which the caller starts at text plus length. With no match the length is 0.
unsigned MarkupMatchTag(const wchar_t* text, unsigned* length) {
    unsigned index = 0;
    unsigned n = LongestMatch(s_tags, text, &index);
    *length = n;
    return n ? s_tags[index].code : MARKUP_TAG_NONE;
}

