// Statements of cinematic scripts.
#include "qv/cinematic/cicommand.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

// Turns a received script into fixed-size records by means of tables: each statement number leads
// to a list of rows, and each row tells how to read one value and where it goes. CineParseScript
// looks up the list, ReadValue takes the bytes and moves the position, and StoreField converts the
// value and puts it into one of the record's words. The lookup table is filled by a constructor
// during static initialization, so parsing must not start before that. A new layout needs both a
// row list and an entry in that table.
#define B CINE_ENC_BYTE
#define W CINE_ENC_WORD
#define D CINE_ENC_DWORD
#define DA CINE_ENC_DWORD_ALT
#define S CINE_ENC_STRING
// Every statement but 8 and 9 begins with its number, the flagged byte, a
// byte and a double word.
#define PREFIX {0, CINE_FIELD_STATEMENT, B}, {1, CINE_FIELD_FLAGGED, B}, {2, 1, B}, {3, 2, D}
#define END {CINE_FIELD_END, CINE_FIELD_END, CINE_ENC_END}

// The rows' order alone sets where a value is read; the parser does not use the parameter number.
// Without the prefix, words 1 to 3 of statements 8 and 9 stay zero.
static const CineParamDesc kDesc8[] = {{0, CINE_FIELD_STATEMENT, B}, {1, 19, B}, {2, 20, D}, {3, 21, D},
                                       {4, 22, D}, END};
static const CineParamDesc kDesc9[] = {{0, CINE_FIELD_STATEMENT, B}, {1, 19, B}, {2, 20, D}, {3, 21, D},
                                       END};
static const CineParamDesc kDesc1[] = {PREFIX, {4, 16, D}, END};
static const CineParamDesc kDesc10[] = {PREFIX, {4, 16, W}, END};
static const CineParamDesc kDesc12[] = {PREFIX, {4, 16, W}, {5, 17, B}, END};
static const CineParamDesc kDesc13[] = {PREFIX, {4, 16, B}, {5, 17, B}, {6, 18, W}, END};
static const CineParamDesc kDesc14[] = {PREFIX, {4, 16, DA}, {5, 17, B}, END};
static const CineParamDesc kDesc15[] = {PREFIX, {4, 16, D}, {5, 17, DA}, {6, 18, B}, END};
static const CineParamDesc kDesc20[] = {PREFIX, {4, 16, W}, {5, 17, W}, {6, 18, W}, END};
static const CineParamDesc kDesc21[] = {PREFIX, {4, 16, B}, {5, 17, D}, END};
static const CineParamDesc kDesc22[] = {PREFIX, {4, 16, B}, {5, 17, B}, {6, 18, D}, END};
// The one layout that fills words 4 to 7 after the prefix: a plain number, two angles and a raw
// byte.
static const CineParamDesc kDesc23[] = {PREFIX, {4, 7, W}, {5, 8, W}, {6, 9, B}, {7, 10, B}, END};
// Fills word 7 only, so words 4 to 6 stay zero.
static const CineParamDesc kDesc24[] = {PREFIX, {4, 10, B}, END};
static const CineParamDesc kDesc25[] = {PREFIX, {4, 11, B}, {5, 12, B}, END};
static const CineParamDesc kDesc26[] = {PREFIX, {4, 12, B}, END};
static const CineParamDesc kDesc28[] = {PREFIX, END};
// Field 14 comes before field 13 in the script, matching words 4 and 5.
static const CineParamDesc kDesc29[] = {PREFIX, {4, 14, B}, {5, 13, B}, END};
static const CineParamDesc kDesc31[] = {PREFIX, {4, 14, B}, {5, 13, B}, {6, 15, B}, END};
static const CineParamDesc kDesc32[] = {PREFIX, {4, 13, B}, END};
static const CineParamDesc kDesc33[] = {PREFIX, {4, 14, B}, END};
static const CineParamDesc kDesc34[] = {PREFIX, {4, 16, S}, {5, 17, B}, END};
static const CineParamDesc kDesc37[] = {PREFIX, {4, 16, D}, {5, 17, B}, {6, 18, W}, END};
static const CineParamDesc kDesc40[] = {PREFIX, {4, 16, D}, {5, 17, S}, END};
// Two strings in one statement: each goes to the text buffer and its offset to word 5 or 6.
static const CineParamDesc kDesc41[] = {PREFIX, {4, 16, D}, {5, 17, S}, {6, 18, S}, END};
static const CineParamDesc kDesc44[] = {PREFIX, {4, 16, D}, {5, 17, B}, END};
static const CineParamDesc kDesc50[] = {PREFIX, {4, 16, D}, {5, 17, D}, END};
static const CineParamDesc kDesc52[] = {PREFIX, {4, 16, D}, {5, 17, D}, {6, 18, D}, END};
static const CineParamDesc kDesc57[] = {PREFIX, {4, 16, D}, {5, 17, D}, {6, 18, B}, END};
static const CineParamDesc kDesc76[] = {PREFIX, {4, 16, S}, {5, 17, S}, {6, 18, W}, END};
static const CineParamDesc kDesc83[] = {PREFIX, {4, 16, B}, END};
static const CineParamDesc kDesc84[] = {PREFIX, {4, 16, B}, {5, 17, B}, END};
static const CineParamDesc kDesc86[] = {PREFIX, {4, 16, B}, {5, 17, B}, {6, 18, B}, END};

#undef B
#undef W
#undef D
#undef DA
#undef S
#undef PREFIX
#undef END

// Numbers without an entry stay null, which the parser treats as unknown.
static const CineParamDesc* s_statements[CINE_STATEMENTS];

// Several numbers may share one layout, so changing a row list changes them all: kDesc50, for
// instance, serves 50, 51, 55, 56 and 58. An index must stay below CINE_STATEMENTS.
struct CineStatementTable {
    CineStatementTable() {
        s_statements[8] = kDesc8;
        s_statements[9] = kDesc9;
        s_statements[1] = kDesc1;
        s_statements[27] = kDesc1;
        s_statements[54] = kDesc1;
        s_statements[10] = kDesc10;
        s_statements[11] = kDesc10;
        s_statements[82] = kDesc10;
        s_statements[85] = kDesc10;
        s_statements[12] = kDesc12;
        s_statements[13] = kDesc13;
        s_statements[14] = kDesc14;
        s_statements[16] = kDesc14;
        s_statements[18] = kDesc14;
        s_statements[15] = kDesc15;
        s_statements[17] = kDesc15;
        s_statements[19] = kDesc15;
        s_statements[20] = kDesc20;
        s_statements[21] = kDesc21;
        s_statements[22] = kDesc22;
        s_statements[23] = kDesc23;
        s_statements[24] = kDesc24;
        s_statements[25] = kDesc25;
        s_statements[26] = kDesc26;
        s_statements[28] = kDesc28;
        s_statements[29] = kDesc29;
        s_statements[30] = kDesc29;
        s_statements[31] = kDesc31;
        s_statements[32] = kDesc32;
        s_statements[33] = kDesc33;
        s_statements[34] = kDesc34;
        s_statements[37] = kDesc37;
        s_statements[40] = kDesc40;
        s_statements[41] = kDesc41;
        s_statements[44] = kDesc44;
        s_statements[50] = kDesc50;
        s_statements[51] = kDesc50;
        s_statements[55] = kDesc50;
        s_statements[56] = kDesc50;
        s_statements[58] = kDesc50;
        s_statements[52] = kDesc52;
        s_statements[53] = kDesc52;
        s_statements[57] = kDesc57;
        s_statements[76] = kDesc76;
        s_statements[83] = kDesc83;
        s_statements[89] = kDesc83;
        s_statements[90] = kDesc83;
        s_statements[84] = kDesc84;
        s_statements[86] = kDesc86;
    }
};
// Exists for its constructor alone; without it each lookup would give null and no statement would
// parse.
static CineStatementTable s_statementTable;

const CineParamDesc* CineGetStatementDesc(unsigned statement) {
    return statement < CINE_STATEMENTS ? s_statements[statement] : nullptr;
}

// Degrees to radians in [-pi, pi].
static float DegreesToRadians(double degrees) {
    const double pi = 3.14159265358979323846;
    // fmod keeps the sign of its first argument and stays within one turn, so a single correction
    // suffices: 270 degrees gives 4.712, which becomes -1.571.
    double radians = fmod(degrees * pi / 180.0, 2.0 * pi);
    if (radians > pi)
        radians -= 2.0 * pi;
    else if (radians < -pi)
        radians += 2.0 * pi;
    return (float)radians;
}

// Stores a value read for a target field into its word.
static void StoreField(CineStatement* st, unsigned targetField, uint32_t value) {
    CineWord* w = st->words;
    switch (targetField) {
        case CINE_FIELD_STATEMENT: w[0].u = value; break;
        case CINE_FIELD_FLAGGED: w[1].u = value; break;
        case 1: w[2].u = value; break;
        // The value is taken as signed: 1500 gives 1.5 and 0xFFFFFC18, which is -1000, gives -1.0.
        case 2: w[3].f = (float)(int32_t)value / 1000.0f; break;     // ms to seconds
        case 7: w[4].f = (float)(int32_t)value; break;
        // ReadValue zero-extends, so the cast restores the sign: byte 0xA6 is read as 166, becomes
        // -90 degrees and is stored as -1.571. Fields 8 and 9 rely on the same step.
        case 11: w[4].f = DegreesToRadians((int8_t)value); break;
        case 14: case 16: case 19: w[4].u = value; break;
        case 8: w[5].f = DegreesToRadians((int16_t)value); break;
        case 12: case 13: case 17: w[5].u = value; break;
        case 20: w[5].f = (float)(int32_t)value; break;
        case 9: w[6].f = DegreesToRadians((int8_t)value); break;
        case 15: case 18: w[6].u = value; break;
        case 21: w[6].f = (float)(int32_t)value; break;
        case 10: w[7].u = value; break;
        case 22: w[7].f = (float)(int32_t)value; break;
        default: break;     // fields 3 to 6 fill nothing
    }
}

// Reads one value at *pos; false when it would run past the end.
static bool ReadValue(const uint8_t* script, unsigned bytes, unsigned* pos, unsigned encoding,
                      TArray<wchar_t>* text, uint32_t* value) {
    // Cannot wrap below zero, because the position advances only after the length check and so
    // never passes the end.
    const unsigned left = bytes - *pos;
    const uint8_t* p = script + *pos;
    switch (encoding) {
        case CINE_ENC_BYTE:
            if (left < 1)
                return false;
            *value = p[0];
            *pos += 1;
            return true;
        case CINE_ENC_WORD:
            if (left < 2)
                return false;
            *value = (uint32_t)p[0] | ((uint32_t)p[1] << 8);
            *pos += 2;
            return true;
        case CINE_ENC_DWORD:
        case CINE_ENC_DWORD_ALT:
            if (left < 4)
                return false;
            *value = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
            *pos += 4;
            return true;
        case CINE_ENC_STRING: {
            unsigned units = 0;
            for (;;) {
                // Checked before each unit is read, so a missing terminator ends in failure before
                // the text buffer has grown.
                if (left < 2 * (units + 1))
                    return false;       // no terminator before the end
                if (!(p[2 * units] | p[2 * units + 1]))
                    break;
                ++units;
            }
            *value = text->Count();
            // One unit more than the string's length, for the terminator that the loop below
            // copies too. With 5 units already in the buffer, "ab" gets offset 5, takes 6 script
            // bytes and leaves 8 units.
            wchar_t* dest = text->Grow(units + 1);
            if (!dest)
                return false;
            for (unsigned k = 0; k <= units; ++k)
                dest[k] = (wchar_t)(p[2 * k] | (p[2 * k + 1] << 8));
            *pos += 2 * (units + 1);
            return true;
        }
        default:
            return false;
    }
}

// Returns false so that the parser can log and fail in one statement.
static bool InvalidScript() {
    LogMsg(2, "Invalid cinematic script received");
    return false;
}

// Example: the bytes 00 1C 05 DC 05 00 00 give one record with word 0 = 28, word 1 = 0, word 2 = 5
// and word 3 = 1.5. Both outputs are appended to, so text offsets count from the start of the
// caller's buffer, including what it held before.
bool CineParseScript(const uint8_t* script, unsigned bytes, TArray<CineStatement>* statements,
                     TArray<wchar_t>* text) {
    ASSERT(statements);
    ASSERT(text);
    if (!statements || !text)
        return false;
    if (!script || bytes < 1)
        return InvalidScript();
    const bool flagged = script[0] != 0;
    unsigned pos = 1;
    // A script of just the flag byte skips the loop and succeeds with no statements.
    while (pos < bytes) {
        // An unknown statement number is the server's fault, not ours: the
        // script ends there like any other malformed one.
        const CineParamDesc* desc = CineGetStatementDesc(script[pos]);
        // A statement's length is known only from its descriptor, so an unknown one cannot be
        // skipped to reach the next.
        if (!desc)
            return InvalidScript();
        // Remembered because a statement with two strings can fail after the first was already
        // appended.
        const unsigned textCount = text->Count();
        CineStatement st;
        // Words that no row fills must read as zero.
        memset(&st, 0, sizeof(st));
        // The number was only peeked at above; the first row reads it again, which stores it in
        // word 0 and moves the position. Each statement thus uses at least one byte and the outer
        // loop ends.
        for (; desc->targetField != CINE_FIELD_END; ++desc) {
            // The byte is absent from the script in this case, so reading it would shift all
            // values after it; word 1 stays zero.
            if (desc->targetField == CINE_FIELD_FLAGGED && !flagged)
                continue;
            uint32_t value = 0;
            if (!ReadValue(script, bytes, &pos, desc->encoding, text, &value)) {
                text->Truncate(textCount);      // the cut statement leaves no text
                return InvalidScript();
            }
            StoreField(&st, desc->targetField, value);
        }
        // Added only once all rows were read, so a cut statement leaves no partial record.
        statements->Add(st);
    }
    return true;
}
