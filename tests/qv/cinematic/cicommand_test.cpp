// Cinematic statement descriptors and the script parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <math.h>
#include <string.h>
#include <vector>

#include "base/rtl/log.h"
#include "qv/cinematic/cicommand.h"

namespace {

// Builds cinematic scripts byte by byte, runs them through the parser and checks the statements,
// text buffer and warnings that come back. A Script starts with its flag byte, which decides
// whether each common head carries one extra byte, and its chained calls append the rest. Parse
// feeds the bytes in with a log queue open and fills a Parsed for the test to read. One test walks
// the descriptor table instead and needs no script.
typedef std::vector<uint8_t> Bytes;

const float kPi = 3.14159265f;

// Lines with the warning logged while the queue was open.
unsigned Warnings(LogQueue* queue) {
    unsigned n = 0;
    int severity;
    // LogQueueRead ends the loop with null. A line counts only with both the message text and
    // severity 2, so unrelated log output does not change the result.
    while (const wchar_t* line = LogQueueRead(queue, &severity))
        if (wcsstr(line, L"Invalid cinematic script received") && severity == 2) ++n;
    return n;
}

struct Parsed {
    bool ok = false;
    unsigned warnings = 0;
    TArray<CineStatement> statements;
    TArray<wchar_t> text;
};

void Parse(const Bytes& script, Parsed* out) {
    // The queue has to be open before the parse to catch its warning, and is read before it is
    // closed.
    LogQueue* log = LogQueueOpen(0);
    out->ok = CineParseScript(script.data(), (unsigned)script.size(), &out->statements, &out->text);
    out->warnings = Warnings(log);
    LogQueueClose(log);
}

struct Script {
    Bytes b;
    explicit Script(uint8_t flag) { b.push_back(flag); }
    Script& u8(uint8_t v) { b.push_back(v); return *this; }
    // Low byte first: 300 goes in as 0x2C, 0x01.
    Script& u16(uint16_t v) { return u8((uint8_t)v).u8((uint8_t)(v >> 8)); }
    Script& u32(uint32_t v) { return u16((uint16_t)v).u16((uint16_t)(v >> 16)); }
    Script& str(const wchar_t* s) {
        // The test follows the write, so the terminator is written too and an empty string still
        // takes two bytes.
        do u16((uint16_t)*s); while (*s++);
        return *this;
    }
    // The common head of statements other than 8 and 9.
    Script& head(uint8_t statement, uint8_t flagged, uint8_t field1, uint32_t ms) {
        u8(statement);
        // Looks back at the flag byte from the constructor. With 0 the flagged argument is dropped
        // and the head is 6 bytes long, otherwise 7.
        if (b[0]) u8(flagged);
        return u8(field1).u32(ms);
    }
};

TEST(QvCineCommand, DescriptorTable) {
    // Numbers without a descriptor. These 46 and the 49 counted below make 95, the first number
    // past the table.
    const unsigned none[] = {0, 2, 3, 4, 5, 6, 7, 35, 36, 38, 39, 42, 43, 45, 46, 47, 48, 49, 59, 60, 61, 62,
                             63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 77, 78, 79, 80, 81, 87, 88,
                             91, 92, 93, 94};
    unsigned described = 0;
    for (unsigned s = 0; s < CINE_STATEMENTS; ++s) {
        const CineParamDesc* desc = CineGetStatementDesc(s);
        const bool expectNone = std::find(std::begin(none), std::end(none), s) != std::end(none);
        EXPECT_EQ(expectNone, desc == nullptr) << s;
        if (!desc) continue;
        ++described;
        EXPECT_EQ(0u, desc[0].targetField) << s;
        unsigned rows = 0;
        while (desc[rows].targetField != CINE_FIELD_END) ++rows;
        EXPECT_EQ(CINE_FIELD_END, desc[rows].param);
        EXPECT_EQ((unsigned)CINE_ENC_END, desc[rows].encoding);
        // 8 and 9 lack the common head. For the rest, the row count is asserted first because rows
        // up to 3 are read next.
        if (s != 8 && s != 9) {
            ASSERT_GE(rows, 4u) << s;
            EXPECT_EQ((unsigned)CINE_FIELD_FLAGGED, desc[1].targetField);
            EXPECT_EQ(1u, desc[2].targetField);
            EXPECT_EQ(2u, desc[3].targetField);
            EXPECT_EQ((unsigned)CINE_ENC_DWORD, desc[3].encoding);
        }
    }
    EXPECT_EQ(49u, described);
    EXPECT_EQ(nullptr, CineGetStatementDesc(95));
    EXPECT_EQ(nullptr, CineGetStatementDesc(255));
    EXPECT_EQ(CineGetStatementDesc(1), CineGetStatementDesc(54));       // shared
    EXPECT_EQ(CineGetStatementDesc(50), CineGetStatementDesc(58));
}

TEST(QvCineCommand, FlaggedFieldIsReadOnlyWithTheFlagByte) {
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        Parsed p;
        Parse(Script(flag).head(28, 0x77, 9, 2500).b, &p);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(flag ? 8u : 7u, Script(flag).head(28, 0x77, 9, 2500).b.size());
        ASSERT_EQ(1u, p.statements.Count());
        const CineWord* w = p.statements[0].words;
        EXPECT_EQ(28u, w[0].u);
        // The word keeps its place without the byte and reads 0, so later fields do not shift.
        EXPECT_EQ(flag ? 0x77u : 0u, w[1].u);
        EXPECT_EQ(9u, w[2].u);
        EXPECT_FLOAT_EQ(2.5f, w[3].f);
        for (unsigned k = 4; k < CINE_STATEMENT_WORDS; ++k) EXPECT_EQ(0u, w[k].u);
    }
}

TEST(QvCineCommand, ConversionsOfTargetFields) {
    // 23: 7w (as float), 8w (16-bit angle), 9b (8-bit angle), 10b; 25: 11b (angle), 12b;
    // 8: 19b 20d 21d 22d (floats).
    Script s(0);
    s.head(23, 0, 1, 1000).u16(300).u16(270).u8(0x87).u8(5);
    s.head(25, 0, 2, 0).u8(200).u8(17);
    // 8 has no head, so its fields follow the number directly. -12 goes in as 0xFFFFFFF4 and must
    // come back as -12.0, which shows that the dword is read as signed.
    s.u8(8).u8(4).u32((uint32_t)-12).u32(7).u32((uint32_t)-3);
    s.head(15, 0, 3, 0).u32(0xAABBCCDD).u32(0x11223344).u8(6);
    Parsed p;
    Parse(s.b, &p);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(4u, p.statements.Count());
    const CineWord* a = p.statements[0].words;
    EXPECT_FLOAT_EQ(1.0f, a[3].f);
    EXPECT_FLOAT_EQ(300.0f, a[4].f);
    EXPECT_NEAR(-kPi / 2, a[5].f, 1e-5);                    // 270 degrees
    EXPECT_NEAR(-121 * kPi / 180, a[6].f, 1e-5);            // 0x87 as -121
    EXPECT_EQ(5u, a[7].u);
    const CineWord* b = p.statements[1].words;
    EXPECT_NEAR(-56 * kPi / 180, b[4].f, 1e-5);             // 200 as -56
    EXPECT_EQ(17u, b[5].u);
    const CineWord* c = p.statements[2].words;
    EXPECT_EQ(8u, c[0].u);
    EXPECT_EQ(4u, c[4].u);
    EXPECT_FLOAT_EQ(-12.0f, c[5].f);
    EXPECT_FLOAT_EQ(7.0f, c[6].f);
    EXPECT_FLOAT_EQ(-3.0f, c[7].f);
    const CineWord* d = p.statements[3].words;
    EXPECT_EQ(0xAABBCCDDu, d[4].u);
    EXPECT_EQ(0x11223344u, d[5].u);
    EXPECT_EQ(6u, d[6].u);
}

TEST(QvCineCommand, StringsBecomeOffsetsIntoTheTextBuffer) {
    Script s(1);
    s.head(34, 0, 0, 0).str(L"camera").u8(1);
    s.head(40, 0, 0, 0).u32(9).str(L"");
    s.head(41, 0, 0, 0).u32(9).str(L"ab").str(L"c");
    s.head(76, 0, 0, 0).str(L"x").str(L"yz").u16(3);
    Parsed p;
    Parse(s.b, &p);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(4u, p.statements.Count());
    // Offsets count characters from the start of the shared buffer, terminators included: the
    // empty string takes position 7 alone, so "ab" starts at 8 and "c" at 11.
    EXPECT_EQ(0u, p.statements[0].words[4].u);
    EXPECT_EQ(7u, p.statements[1].words[5].u);              // "camera" + terminator
    EXPECT_EQ(8u, p.statements[2].words[5].u);
    EXPECT_EQ(11u, p.statements[2].words[6].u);
    EXPECT_EQ(13u, p.statements[3].words[4].u);
    EXPECT_EQ(15u, p.statements[3].words[5].u);
    EXPECT_EQ(3u, p.statements[3].words[6].u);
    ASSERT_EQ(18u, p.text.Count());
    // The literal has 17 characters written out; its own terminator is the 18th.
    EXPECT_EQ(0, memcmp(L"camera\0\0ab\0c\0x\0yz", p.text.Ptr(), 18 * sizeof(wchar_t)));
}

TEST(QvCineCommand, MalformedScripts) {
    struct Case { const char* name; Bytes script; bool ok; unsigned statements; unsigned text; };
    // A statement that fails takes its own characters with it, while earlier ones stay: the
    // unterminated string leaves one statement and 3 characters, "ok" with its terminator.
    const Case cases[] = {
        {"only the flag byte", Script(1).b, true, 0, 0},
        {"empty", Bytes(), false, 0, 0},
        {"23 cut inside field 7", Script(0).head(28, 0, 1, 1).head(23, 0, 1, 1).u8(44).b, false, 1, 0},
        {"cut inside the head", Script(0).head(28, 0, 1, 1).u8(28).u8(1).u16(0).b, false, 1, 0},
        {"string without terminator",
         Script(0).head(34, 0, 0, 0).str(L"ok").u8(1).head(34, 0, 0, 0).u16('a').u16('b').b, false, 1, 3},
        {"no descriptor", Script(0).head(28, 0, 1, 1).u8(2).b, false, 1, 0},
        {"number past the table", Script(0).u8(95).b, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p;
        Parse(c.script, &p);
        EXPECT_EQ(c.ok, p.ok);
        // One warning per refused script, however far the parse got, and none for a good one.
        EXPECT_EQ(c.ok ? 0u : 1u, p.warnings);
        EXPECT_EQ(c.statements, p.statements.Count());
        EXPECT_EQ(c.text, p.text.Count());
    }
}

}  // namespace
