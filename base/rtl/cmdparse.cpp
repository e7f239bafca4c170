// Command-line parser: definitions table, switch syntax, argument files.
#include "base/rtl/cmdparse.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/strbuf.h"

namespace {

// Turns a command line into values held in a table of rows, one per definition, which callers then
// read by id. CmdParserCreate builds the rows, an index by id and the order of the positional
// rows. CmdParse hands the text to ParseText, which gives each argument to a switch still waiting
// for its value, to ParseSwitch or to ParseOther; an "@name" argument leads through ParseFile back
// into ParseText. One ParseContext serves the whole parse, so a file's arguments continue the
// state of the text that named it. Errors reach the caller's procedure through Report.
const unsigned CMD_ACCESS_KEY = HandleKey("cmd");
// Marks an id without a row in the index, a parse with no switch waiting for a value, and a token
// in which no switch has matched yet.
const unsigned NO_ROW = 0xFFFFFFFFu;
const wchar_t UNICODE_BOM = 0xFEFF;
const wchar_t ARG_SEPARATORS[] = L" \t\r\n\x1A\"";
// A switch name ends at the first of these characters, so a definition whose name contains one can
// never be matched.
const wchar_t NAME_SEPARATORS[] = L"-/=:+";
// Argument files may include further argument files this deep.
const unsigned CMD_FILE_DEPTH_MAX = 8;

// The name pointer is taken from the caller's definition without copying the text, so the names
// must live as long as the parser.
struct CmdRow {
    unsigned flags;
    const wchar_t* name;
    unsigned id;
    // Read by type: 0 or 1 for a flag, the 32 bits of a number, or a pointer to text. That text is
    // either the row's own copy or a literal empty string, which is why the copy to free is
    // tracked separately.
    uintptr_t value;
    wchar_t* string;            // the parser's copy of a string value
    unsigned nameLength;
};

unsigned RowKind(const CmdRow& row) {
    return row.flags & CMD_KIND_MASK;
}

unsigned RowType(const CmdRow& row) {
    return row.flags & CMD_TYPE_MASK;
}

class CCmdParser : public CRefObject {
public:
    CCmdParser() : m_rows(16), m_idMap(16), m_positional(16), m_requiredCount(0) {}
    // Frees the string copies, so string pointers obtained from CmdGetValue end with the parser.
    ~CCmdParser() override {
        for (CmdRow& row : m_rows)
            if (row.string)
                FREE(row.string);
    }

    // Ids below the index size are answered from it alone, since CmdParserCreate enters each such
    // row there. Larger ids are searched from the first row on, so for a duplicate id the first
    // row wins either way.
    unsigned FindRow(unsigned id) const {
        if (id < m_idMap.Count())
            return m_idMap[id];
        for (unsigned i = 0; i < m_rows.Count(); ++i)
            if (m_rows[i].id == id)
                return i;
        return NO_ROW;
    }

    TArray<CmdRow> m_rows;
    TArray<unsigned> m_idMap;
    // Holds row numbers, not ids; ParseOther fills them in this order.
    TArray<unsigned> m_positional;  // required rows first, then optional ones
    unsigned m_requiredCount;
};

CCmdParser* ParserFromHandle(HCmdParser parser) {
    CCmdParser* object = static_cast<CCmdParser*>(HandleGetObject(parser, CMD_ACCESS_KEY));
    ASSERT_MSG(object, "ptr");
    return object;
}

bool IsNameSeparator(wchar_t c) {
    // The terminator is ruled out first, because a search for 0 in the manner of strchr would find
    // the end of the separator list.
    return c && StrChr(NAME_SEPARATORS, c);
}

// Compares n characters by the row's rule.
bool NameEquals(const CmdRow& row, const wchar_t* a, const wchar_t* b, unsigned n) {
    if (!n)
        return true;
    return (row.flags & CMD_CASE_SENSITIVE) ? !StrCmp(a, b, n) : !StrCmpI(a, b, n);
}

// One parse: its state across argument files.
struct ParseContext {
    CCmdParser* parser;
    CmdUnhandledProc unhandled;
    CmdErrorProc errorProc;
    void* user;
    // Outlives the end of an argument file: if the file's last argument is a switch without its
    // value, the argument after "@name" supplies it.
    unsigned pending;           // row waiting for its value, or NO_ROW
    unsigned positional;        // positional values given
    // Works as a stack: ParseFile pushes before it parses a file's text and pops afterwards. A
    // file may therefore be read twice in a row, but not from within itself.
    TArray<const void*> files;  // storage objects of the argument files being read
};

void Report(ParseContext* ctx, unsigned code, const wchar_t* text1, const wchar_t* text2) {
    if (!ctx->errorProc)
        return;
    // Indexed by the error code, so the order must follow the CMD_ERROR values.
    static const wchar_t* const s_formats[] = {
        L"Invalid argument: %s",
        L"Invalid file: %s",
        L"Argument %s invalid value: %s",
        L"Too few arguments",
        L"Too many arguments: %s",
    };
    // The 256 covers the fixed text and the terminator; texts of 3 and 2 characters give a buffer
    // of 261. If it can't be allocated, the error procedure isn't called.
    unsigned chars = 256 + (text1 ? StrLen(text1) : 0) + (text2 ? StrLen(text2) : 0);
    TArray<wchar_t> message(64);
    if (!message.SetCount(chars))
        return;
    StrPrintf(message.Ptr(), chars, s_formats[code], text1 ? text1 : L"", text2 ? text2 : L"");
    ctx->errorProc(message.Ptr(), code, text1, text2, ctx->user);
}

// Whether nothing follows the number.
bool OnlyNumber(const wchar_t* end) {
    return !*end;
}

// Sets a row's value from text by its type; code 2 for a bad value.
void SetValue(ParseContext* ctx, CmdRow& row, const wchar_t* text) {
    wchar_t* end = nullptr;
    bool bad = false;
    switch (RowType(row)) {
    case CMD_TYPE_FLAG:
        // A bare flag takes the opposite of its start state, not of its current value, so
        // repeating it changes nothing: a flag with CMD_FLAG_ON becomes 0 the first time and stays
        // 0 the second.
        if (!text[0])
            row.value = (row.flags & CMD_FLAG_ON) ? 0 : 1;
        else if (!StrCmp(text, L"+"))
            row.value = 1;
        else if (!StrCmp(text, L"-"))
            row.value = 0;
        else
            bad = true;
        break;
    case CMD_TYPE_FLOAT: {
        float number = StrToFloatW(text, &end);
        uint32_t bits;
        // Keeps the float's bit pattern rather than converting it to an integer; the reader has to
        // copy the bits back into a float.
        memcpy(&bits, &number, sizeof(bits));
        row.value = bits;
        bad = !OnlyNumber(end);
        break;
    }
    case CMD_TYPE_INT:
        // The cast through unsigned keeps 32 bits: -1 is stored as 0xFFFFFFFF even where uintptr_t
        // has 64 bits. As with the other number types, the value is stored before the text after
        // it is checked, so a bad argument still replaces the old value.
        row.value = (uintptr_t)(unsigned)StrToIntW(text, &end, 0);
        bad = !OnlyNumber(end);
        break;
    case CMD_TYPE_UNSIGNED:
        row.value = StrToUnsignedW(text, &end, 0);
        bad = !OnlyNumber(end);
        break;
    case CMD_TYPE_STRING: {
        wchar_t* copy = StrDup(text);
        if (row.string)
            FREE(row.string);
        // When a string is given twice the last one wins, and pointers to the earlier copy become
        // invalid. If copying fails, the value falls back to the literal empty string and there is
        // nothing to free.
        row.string = copy;
        row.value = (uintptr_t)(copy ? copy : L"");
        break;
    }
    default:
        break;
    }
    // A bad value is reported but doesn't end the parse, so CmdParse can still return true after
    // this error.
    if (bad)
        Report(ctx, CMD_ERROR_INVALID_VALUE, row.name ? row.name : L"", text);
}

// Finds the switch named at text (the rest of the token: chars characters).
// prevRow/prevLength: the switch matched just before in the same token, or
// NO_ROW.  Returns the row and the characters of text it takes.
unsigned MatchName(const CCmdParser* parser, const wchar_t* text, unsigned chars, unsigned prevRow,
                   unsigned prevLength, unsigned* taken) {
    // A further switch in the same token may leave out the beginning it shares with the previous
    // one; level is the length of that shared beginning. For "nosoundui", "nosound" matches first
    // and leaves "ui". At level 2 the row "noui" shares "no" with "nosound" and its remaining "ui"
    // fits, so it is taken.
    unsigned top = prevRow == NO_ROW ? 0 : prevLength;
    // Counts from top down to 0, so the longest shared beginning is tried first and a name written
    // out in full last.
    for (unsigned level = top + 1; level-- > 0;) {
        unsigned best = NO_ROW;
        unsigned bestLength = 0;
        for (unsigned i = 0; i < parser->m_rows.Count(); ++i) {
            const CmdRow& row = parser->m_rows[i];
            // Requires at least one character beyond the shared part. A match thus takes one
            // character or more, which keeps the loop in ParseSwitch moving forward.
            if (RowKind(row) != CMD_KIND_SWITCH || row.nameLength <= level)
                continue;
            if (level) {
                const CmdRow& prev = parser->m_rows[prevRow];
                if (prev.nameLength < level || !NameEquals(row, row.name, prev.name, level))
                    continue;
            }
            unsigned length = row.nameLength - level;
            if (length > chars || !NameEquals(row, text, row.name + level, length))
                continue;
            // Within a level, a name that uses up the whole rest wins at once over a longer or
            // earlier partial match.
            if (length == chars) {
                *taken = length;    // the whole rest of the token
                return i;
            }
            // Otherwise the longest name wins, and the first row among equals: with switches "f"
            // and "fps", "fps30" gives "fps" and leaves "30".
            if (length > bestLength) {
                best = i;
                bestLength = length;
            }
        }
        if (best != NO_ROW) {
            *taken = bestLength;
            return best;
        }
    }
    return NO_ROW;
}

// A switch argument (after its "-" or "/"); false when a name matches no
// switch (reported).
bool ParseSwitch(ParseContext* ctx, const wchar_t* arg) {
    // Switches are applied as they are found, so those before an unknown name keep their new
    // values even though the result is false.
    CCmdParser* parser = ctx->parser;
    const wchar_t* p = arg + 1;
    unsigned prevRow = NO_ROW;
    unsigned prevLength = 0;
    for (;;) {
        // After a flag with letters behind it, p stands inside a token, where no separator can
        // occur; they are skipped just at the start of a new token.
        if (prevRow == NO_ROW) {
            while (*p == '-' || *p == '/' || *p == '+')
                ++p;
        }
        if (!*p)
            return true;
        const wchar_t* tokenEnd = p;
        while (*tokenEnd && !IsNameSeparator(*tokenEnd))
            ++tokenEnd;
        unsigned taken = 0;
        // An empty name, as in "-=5", counts as unmatched and is reported with empty text.
        unsigned rowIndex = p == tokenEnd ? NO_ROW
                                          : MatchName(parser, p, (unsigned)(tokenEnd - p), prevRow,
                                                      prevLength, &taken);
        if (rowIndex == NO_ROW) {
            TArray<wchar_t> unmatched(16);
            unmatched.Append(p, (unsigned)(tokenEnd - p));
            unmatched.Add(0);
            Report(ctx, CMD_ERROR_INVALID_ARGUMENT, unmatched.Ptr() ? unmatched.Ptr() : L"", nullptr);
            return false;
        }
        CmdRow& row = parser->m_rows[rowIndex];
        const wchar_t* q = p + taken;
        if (q < tokenEnd) {
            // Letters after a flag can't be its value, so they are looked up as another switch,
            // with this row as the one whose beginning may be shared.
            if (RowType(row) == CMD_TYPE_FLAG) {
                // More letters: the flag alone, then the rest as a further switch.
                SetValue(ctx, row, L"");
                prevRow = rowIndex;
                prevLength = row.nameLength;
                p = q;
                continue;
            }
            // -port6112: the letters after the name are the value.
            TArray<wchar_t> value(16);
            value.Append(q, (unsigned)(tokenEnd - q));
            value.Add(0);
            SetValue(ctx, row, value.Ptr() ? value.Ptr() : L"");
            p = tokenEnd;
            prevRow = NO_ROW;
            continue;
        }
        prevRow = NO_ROW;
        // Takes everything up to the end of the argument, separators included: "-dir=a/b" gives
        // "a/b", and the "/" starts no new switch.
        if (*q == '=' || *q == ':') {
            SetValue(ctx, row, q + 1);
            return true;
        }
        if (RowType(row) == CMD_TYPE_FLAG) {
            // The sign is consumed here, so "-bmp-perf" turns bmp off and then goes on with perf.
            if (*q == '+' || *q == '-') {
                row.value = *q == '+' ? 1 : 0;
                ++q;
            } else {
                SetValue(ctx, row, L"");
            }
        } else {
            // The value is taken from the next argument, but the rest of this one is parsed first:
            // in "-fps/perf 30" perf is set and then fps gets 30.
            ctx->pending = rowIndex;
        }
        p = q;
    }
}

bool ParseText(ParseContext* ctx, const wchar_t* text, unsigned depth);

// An argument file ("@name"); false ends the parse.
bool ParseFile(ParseContext* ctx, const wchar_t* name, unsigned depth) {
    // Files named on the command line arrive with depth 0 and their text is parsed at depth 1, so
    // eight files can nest and the ninth is refused.
    if (depth >= CMD_FILE_DEPTH_MAX) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Command line: argument files nest too deep at '%s'", name);
        Report(ctx, CMD_ERROR_INVALID_FILE, name, nullptr);
        return false;
    }
    unsigned openError = 0;
    HFile file = FileOpen(name, FILE_OPEN_READ, &openError);
    if (!file) {
        LogMsgW(LOG_SEVERITY_NOTE, L"Command line: cannot open argument file '%s' (error %u)", name,
                openError);
        Report(ctx, CMD_ERROR_INVALID_FILE, name, nullptr);
        return false;
    }
    // Recursion is detected by the storage object rather than by the name, so it doesn't depend on
    // how the name is spelled.
    const void* storage = FileGetArchive(file);
    for (const void* open : ctx->files) {
        if (open == storage) {
            LogMsgW(LOG_SEVERITY_WARNING, L"Command line: argument file '%s' includes itself", name);
            Report(ctx, CMD_ERROR_INVALID_FILE, name, nullptr);
            HandleClose(file);
            return false;
        }
    }
    unsigned bytes = 0;
    const wchar_t* data = FileReadText(file, &bytes);
    bool result = false;
    if (!data) {
        Report(ctx, CMD_ERROR_INVALID_FILE, name, nullptr);
    } else {
        unsigned chars = bytes / sizeof(wchar_t);
        ASSERT_MSG(chars && *data == UNICODE_BOM, "*data == UNICODE_BOM");
        // The text is not terminated: parse a terminated copy.
        TArray<wchar_t> copy(64);
        // Leaves out the byte order mark. A file holding nothing else becomes an empty text, which
        // parses successfully.
        if (chars > 1)
            copy.Append(data + 1, chars - 1);
        copy.Add(0);
        FileReadRelease(file, data);
        ctx->files.Add(storage);
        result = copy.Ptr() && ParseText(ctx, copy.Ptr(), depth + 1);
        ctx->files.Pop();
    }
    // Closed after the nested parse, so the file is still open while its storage object is on the
    // stack.
    HandleClose(file);
    return result;
}

// One non-switch argument; false ends the parse.
bool ParseOther(ParseContext* ctx, const wchar_t* arg, unsigned depth) {
    // Tested before the positional rows, so a positional value can't begin with "@".
    if (arg[0] == '@')
        return ParseFile(ctx, arg + 1, depth);
    CCmdParser* parser = ctx->parser;
    if (ctx->positional < parser->m_positional.Count()) {
        SetValue(ctx, parser->m_rows[parser->m_positional[ctx->positional++]], arg);
        return true;
    }
    if (ctx->unhandled && ctx->unhandled(arg, ctx->user))
        return true;
    Report(ctx, CMD_ERROR_TOO_MANY, arg, nullptr);
    return false;
}

bool ParseText(ParseContext* ctx, const wchar_t* text, unsigned depth) {
    const wchar_t* cursor = text;
    for (;;) {
        TArray<wchar_t> arg(64);
        if (!StrTokenize(&cursor, &arg, ARG_SEPARATORS))
            return true;
        const wchar_t* argText = arg.Ptr() ? arg.Ptr() : L"";
        // Comes before any look at the first character, so a value given as its own argument may
        // begin with "-", "/" or "@", as in "-offset -5".
        if (ctx->pending != NO_ROW) {
            CmdRow& row = ctx->parser->m_rows[ctx->pending];
            ctx->pending = NO_ROW;
            SetValue(ctx, row, argText);
            continue;
        }
        // An argument with an unknown switch has been reported by now, yet it still goes whole to
        // ParseOther, where a positional row or the unhandled procedure may take it.
        if ((argText[0] == '-' || argText[0] == '/') && ParseSwitch(ctx, argText))
            continue;
        if (!ParseOther(ctx, argText, depth))
            return false;
    }
}

}  // namespace

HCmdParser CmdParserCreate(const CmdDef* defs, unsigned count) {
    ASSERT(defs || !count);
    CCmdParser* parser = new CCmdParser;
    unsigned maxId = 0;
    for (unsigned loop = 0; defs && loop < count; ++loop) {
        CmdRow row;
        row.flags = defs[loop].flags;
        row.name = defs[loop].name;
        row.id = defs[loop].id;
        row.value = 0;
        row.string = nullptr;
        bool flagged = RowKind(row) == CMD_KIND_SWITCH;
        ASSERT_MSG(flagged || !defs[loop].name, "flagged || !def[loop].name");
        if (!flagged)
            row.name = nullptr;
        row.nameLength = row.name ? StrLen(row.name) : 0;
        switch (RowType(row)) {
        case CMD_TYPE_FLAG:
            row.value = (row.flags & CMD_FLAG_ON) ? 1 : 0;
            break;
        case CMD_TYPE_FLOAT:
        case CMD_TYPE_INT:
        case CMD_TYPE_UNSIGNED:
            break;
        case CMD_TYPE_STRING:
            row.value = (uintptr_t)L"";
            break;
        default:
            AssertFail("No valid case for switch variable 'argType'", __FILE__, __LINE__);
            break;
        }
        if (row.id > maxId)
            maxId = row.id;
        parser->m_rows.Add(row);
    }

    unsigned rows = parser->m_rows.Count();
    // Limits the index to twice the row count when ids are sparse: three rows with ids 0, 1 and
    // 500 get 6 entries, and 500 is found by FindRow's search. A largest id of 0xFFFFFFFF wraps to
    // a size of 0, which leaves every lookup to the search.
    unsigned mapCount = rows ? (maxId + 1 < 2 * rows ? maxId + 1 : 2 * rows) : 0;
    if (parser->m_idMap.SetCount(mapCount)) {
        for (unsigned i = 0; i < mapCount; ++i)
            parser->m_idMap[i] = NO_ROW;
        for (unsigned i = rows; i-- > 0;)       // the first row of an id wins
            if (parser->m_rows[i].id < mapCount)
                parser->m_idMap[parser->m_rows[i].id] = i;
    }
    for (unsigned i = 0; i < rows; ++i)
        if (RowKind(parser->m_rows[i]) == CMD_KIND_REQUIRED)
            parser->m_positional.Add(i);
    // Must be read between the two loops, while the list holds just the required rows.
    parser->m_requiredCount = parser->m_positional.Count();
    for (unsigned i = 0; i < rows; ++i) {
        unsigned kind = RowKind(parser->m_rows[i]);
        if (kind != CMD_KIND_SWITCH && kind != CMD_KIND_REQUIRED)
            parser->m_positional.Add(i);
    }
    return static_cast<HCmdParser>(HandleCreate(parser, "HCmdParser", CMD_ACCESS_KEY));
}

bool CmdParse(HCmdParser parser, CmdUnhandledProc unhandled, CmdErrorProc error,
              const wchar_t* commandLine, void* user) {
    CCmdParser* object = ParserFromHandle(parser);
    if (!object)
        return false;
    if (!commandLine) {
        // The process's command line without the program's path.
        const wchar_t* line = GetCommandLineW();
        // A quoted program path may contain blanks, so it ends at the closing quote; an unquoted
        // one ends at the first blank or tab.
        if (*line == '"') {
            ++line;
            while (*line && *line != '"')
                ++line;
            if (*line)
                ++line;
        } else {
            while (*line && *line != ' ' && *line != '\t')
                ++line;
        }
        while (*line == ' ' || *line == '\t')
            ++line;
        commandLine = line;
    }
    // The parse state starts afresh, but the rows keep their values from an earlier CmdParse on
    // the same parser.
    ParseContext ctx{object, unhandled, error, user, NO_ROW, 0, TArray<const void*>(4)};
    if (!ParseText(&ctx, commandLine, 0))
        return false;
    // Comparing counts is enough, because the required rows come first in the positional order.
    if (ctx.positional < object->m_requiredCount) {
        Report(&ctx, CMD_ERROR_TOO_FEW, nullptr, nullptr);
        return false;
    }
    return true;
}

// An unknown id yields 0, the same as a flag that is off. A string result belongs to the parser
// and must not be freed by the caller.
uintptr_t CmdGetValue(HCmdParser parser, unsigned id) {
    CCmdParser* object = ParserFromHandle(parser);
    if (!object)
        return 0;
    unsigned index = object->FindRow(id);
    ASSERT_MSG(index != NO_ROW, "arg");
    if (index == NO_ROW)
        return 0;
    return object->m_rows[index].value;
}
