#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/cmdparse.h"
#include "base/rtl/handle.h"
#include "tests/support/testsupport.h"

namespace {

enum : unsigned {
    ID_FPS = 1,
    ID_WINDOWED,
    ID_BMP,
    ID_PERF,
    ID_NOSOUND,
    ID_NOUI,
    ID_EMAIL,
    ID_MUTE,
    ID_SCALE,
    ID_OFFSET,
    ID_SOUND,       // starts on
    ID_CASE,
    ID_PORT = 100,  // beyond the id map: found by search
};

const CmdDef kSwitches[] = {
    {CMD_KIND_SWITCH | CMD_TYPE_UNSIGNED, L"fps", ID_FPS},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG, L"windowed", ID_WINDOWED},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG, L"bmp", ID_BMP},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG, L"perf", ID_PERF},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG, L"nosound", ID_NOSOUND},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG, L"noui", ID_NOUI},
    {CMD_KIND_SWITCH | CMD_TYPE_STRING, L"email", ID_EMAIL},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG, L"mute", ID_MUTE},
    {CMD_KIND_SWITCH | CMD_TYPE_FLOAT, L"scale", ID_SCALE},
    {CMD_KIND_SWITCH | CMD_TYPE_INT, L"offset", ID_OFFSET},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG | CMD_FLAG_ON, L"sound", ID_SOUND},
    {CMD_KIND_SWITCH | CMD_TYPE_FLAG | CMD_CASE_SENSITIVE, L"Case", ID_CASE},
    {CMD_KIND_SWITCH | CMD_TYPE_UNSIGNED, L"port", ID_PORT},
};

struct Error {
    unsigned code;
    std::wstring message, text1, text2;
    bool operator==(const Error& o) const {
        return code == o.code && message == o.message && text1 == o.text1 && text2 == o.text2;
    }
};

void PrintTo(const Error& e, std::ostream* os) {
    *os << e.code << " '" << std::string(e.message.begin(), e.message.end()) << "'";
}

struct Recorder {
    std::vector<Error> errors;
    std::vector<std::wstring> unhandled;
    bool acceptUnhandled = false;
};

void OnError(const wchar_t* message, unsigned code, const wchar_t* text1, const wchar_t* text2, void* user) {
    static_cast<Recorder*>(user)->errors.push_back({code, message, text1 ? text1 : L"", text2 ? text2 : L""});
}

bool OnUnhandled(const wchar_t* argument, void* user) {
    Recorder* r = static_cast<Recorder*>(user);
    r->unhandled.push_back(argument);
    return r->acceptUnhandled;
}

class RtlCmdParser : public ::testing::Test {
protected:
    void SetUp() override { parser = CmdParserCreate(kSwitches, sizeof(kSwitches) / sizeof(kSwitches[0])); }
    void TearDown() override { HandleClose(parser); }
    bool Parse(const wchar_t* line, bool withUnhandled = false) {
        return CmdParse(parser, withUnhandled ? OnUnhandled : nullptr, OnError, line, &rec);
    }
    uintptr_t Value(unsigned id) { return CmdGetValue(parser, id); }
    std::wstring String(unsigned id) { return (const wchar_t*)CmdGetValue(parser, id); }

    HCmdParser parser = nullptr;
    Recorder rec;
};

void WriteBytes(const std::wstring& path, const void* data, size_t bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (bytes)
        WriteFile(h, data, (DWORD)bytes, &written, nullptr);
    CloseHandle(h);
}

}  // namespace

TEST_F(RtlCmdParser, InitialValues) {
    EXPECT_EQ(Value(ID_WINDOWED), 0u);
    EXPECT_EQ(Value(ID_SOUND), 1u);
    EXPECT_EQ(Value(ID_FPS), 0u);
    EXPECT_EQ(String(ID_EMAIL), L"");
    AssertCapture capture;
    EXPECT_EQ(Value(77), 0u);
    EXPECT_TRUE(capture.saw("arg"));
}

TEST_F(RtlCmdParser, ValueForms) {
    const wchar_t* lines[] = {L"-fps 30", L"-fps=30", L"-fps:30", L"-fps30", L"/fps 30", L"-FPS 30",
                              L"  -fps\t30  "};
    for (const wchar_t* line : lines) {
        HandleClose(parser);
        SetUp();
        EXPECT_TRUE(Parse(line)) << line;
        EXPECT_EQ(Value(ID_FPS), 30u) << line;
    }
    EXPECT_TRUE(Parse(L"-port6112 -offset=-0x10 -scale:1.5 -fps 010"));
    EXPECT_EQ(Value(ID_PORT), 6112u);
    EXPECT_EQ((int)Value(ID_OFFSET), -16);
    float scale;
    uint32_t bits = (uint32_t)Value(ID_SCALE);
    memcpy(&scale, &bits, sizeof(scale));
    EXPECT_EQ(scale, 1.5f);
    EXPECT_EQ(Value(ID_FPS), 8u);
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(RtlCmdParser, Flags) {
    struct Case {
        const wchar_t* line;
        unsigned id;
        uintptr_t value;
    } cases[] = {
        {L"-windowed", ID_WINDOWED, 1},
        {L"-windowed-", ID_WINDOWED, 0},
        {L"-windowed+", ID_WINDOWED, 1},
        {L"-windowed=+", ID_WINDOWED, 1},
        {L"-sound", ID_SOUND, 0},       // toggles its start state
        {L"-sound+", ID_SOUND, 1},
        {L"-Case", ID_CASE, 1},
    };
    for (const Case& c : cases) {
        HandleClose(parser);
        SetUp();
        EXPECT_TRUE(Parse(c.line)) << c.line;
        EXPECT_EQ(Value(c.id), c.value) << c.line;
    }
}

TEST_F(RtlCmdParser, SeveralSwitchesInOneArgument) {
    EXPECT_TRUE(Parse(L"-bmp/perf"));
    EXPECT_EQ(Value(ID_BMP), 1u);
    EXPECT_EQ(Value(ID_PERF), 1u);

    HandleClose(parser);
    SetUp();
    EXPECT_TRUE(Parse(L"-bmp-perf"));
    EXPECT_EQ(Value(ID_BMP), 0u);
    EXPECT_EQ(Value(ID_PERF), 1u);

    HandleClose(parser);
    SetUp();
    EXPECT_TRUE(Parse(L"-nosoundui"));
    EXPECT_EQ(Value(ID_NOSOUND), 1u);
    EXPECT_EQ(Value(ID_NOUI), 1u);

    HandleClose(parser);
    SetUp();
    EXPECT_TRUE(Parse(L"- / -mute"));       // a lone "-" or "/" changes nothing
    EXPECT_EQ(Value(ID_MUTE), 1u);
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(RtlCmdParser, Strings) {
    EXPECT_TRUE(Parse(L"-email \"a b@c\" -email"));
    EXPECT_EQ(String(ID_EMAIL), L"a b@c");     // the pending switch at the end changes nothing
    EXPECT_TRUE(Parse(L"-email=x"));
    EXPECT_EQ(String(ID_EMAIL), L"x");
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(RtlCmdParser, ErrorTexts) {
    struct Case {
        const wchar_t* line;
        bool result;
        std::vector<Error> errors;
    } cases[] = {
        {L"-fps 3x", true, {{2, L"Argument fps invalid value: 3x", L"fps", L"3x"}}},
        {L"-windowed=maybe", true, {{2, L"Argument windowed invalid value: maybe", L"windowed", L"maybe"}}},
        {L"-foo", false, {{0, L"Invalid argument: foo", L"foo", L""}, {4, L"Too many arguments: -foo", L"-foo", L""}}},
        {L"-case", false,
         {{0, L"Invalid argument: case", L"case", L""}, {4, L"Too many arguments: -case", L"-case", L""}}},
        {L"stray", false, {{4, L"Too many arguments: stray", L"stray", L""}}},
        {L"@Z:\\no\\such\\file.txt", false,
         {{1, L"Invalid file: Z:\\no\\such\\file.txt", L"Z:\\no\\such\\file.txt", L""}}},
    };
    for (const Case& c : cases) {
        HandleClose(parser);
        SetUp();
        rec.errors.clear();
        EXPECT_EQ(Parse(c.line), c.result) << c.line;
        EXPECT_EQ(rec.errors, c.errors) << c.line;
    }
    HandleClose(parser);
    SetUp();
    EXPECT_EQ(Value(ID_FPS), 0u);
    rec.errors.clear();
    EXPECT_TRUE(Parse(L"-fps 3x"));
    EXPECT_EQ(Value(ID_FPS), 3u);      // the number read stays
}

TEST_F(RtlCmdParser, UnhandledProcedure) {
    rec.acceptUnhandled = true;
    EXPECT_TRUE(Parse(L"one -mute two", true));
    EXPECT_EQ(rec.unhandled, (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_EQ(Value(ID_MUTE), 1u);
}

TEST(RtlCmdParserPositional, RequiredThenOptional) {
    const CmdDef defs[] = {
        {CMD_KIND_OPTIONAL | CMD_TYPE_STRING, nullptr, 1},
        {CMD_KIND_REQUIRED | CMD_TYPE_UNSIGNED, nullptr, 2},
        {CMD_KIND_SWITCH | CMD_TYPE_FLAG, L"v", 3},
    };
    HCmdParser parser = CmdParserCreate(defs, 3);
    Recorder rec;
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"7 -v name", &rec));
    EXPECT_EQ(CmdGetValue(parser, 2), 7u);
    EXPECT_EQ(std::wstring((const wchar_t*)CmdGetValue(parser, 1)), L"name");
    EXPECT_EQ(CmdGetValue(parser, 3), 1u);
    HandleClose(parser);

    parser = CmdParserCreate(defs, 3);
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"-v", &rec));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0], (Error{3, L"Too few arguments", L"", L""}));
    HandleClose(parser);

    AssertCapture capture;
    const CmdDef bad[] = {{CMD_KIND_REQUIRED | CMD_TYPE_FLAG, L"named", 1}, {0x0900, L"x", 2}};
    parser = CmdParserCreate(bad, 2);
    EXPECT_TRUE(capture.saw("flagged || !def[loop].name"));
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'argType'"));
    HandleClose(parser);
}

TEST_F(RtlCmdParser, ArgumentFiles) {
    TempDir dir;
    std::wstring utf16 = dir.file(L"args16.txt");
    std::wstring text = L"\xFEFF-mute -email \"x y\"";
    WriteBytes(utf16, text.data(), text.size() * 2);
    EXPECT_TRUE(Parse((L"@" + utf16).c_str()));
    EXPECT_EQ(Value(ID_MUTE), 1u);
    EXPECT_EQ(String(ID_EMAIL), L"x y");

    HandleClose(parser);
    SetUp();
    std::wstring ansi = dir.file(L"args8.txt");
    WriteBytes(ansi, "-mute\r\n-fps 12", 14);
    EXPECT_TRUE(Parse((L"@" + ansi).c_str()));
    EXPECT_EQ(Value(ID_MUTE), 1u);
    EXPECT_EQ(Value(ID_FPS), 12u);

    // A file's switch may take its value from the next argument of the line.
    HandleClose(parser);
    SetUp();
    std::wstring pending = dir.file(L"pending.txt");
    WriteBytes(pending, "-fps", 4);
    EXPECT_TRUE(Parse((L"@" + pending + L" 44").c_str()));
    EXPECT_EQ(Value(ID_FPS), 44u);
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(RtlCmdParser, ArgumentFilesThatRecurseAreErrors) {
    TempDir dir;
    // A file that names itself.
    std::wstring self = dir.file(L"self.txt");
    std::string line = "-mute @" + std::string(self.begin(), self.end());
    WriteBytes(self, line.data(), line.size());
    EXPECT_FALSE(Parse((L"@" + self).c_str()));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].code, 1u);
    EXPECT_EQ(rec.errors[0].text1, self);
    EXPECT_EQ(Value(ID_MUTE), 1u);

    // Two files naming each other.
    rec.errors.clear();
    std::wstring a = dir.file(L"a.txt"), b = dir.file(L"b.txt");
    std::string toB = "@" + std::string(b.begin(), b.end());
    std::string toA = "@" + std::string(a.begin(), a.end());
    WriteBytes(a, toB.data(), toB.size());
    WriteBytes(b, toA.data(), toA.size());
    EXPECT_FALSE(Parse((L"@" + a).c_str()));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].code, 1u);

    // A chain deeper than the limit.
    rec.errors.clear();
    const int depth = 20;
    for (int i = 0; i < depth; ++i) {
        std::wstring name = dir.file((L"chain" + std::to_wstring(i) + L".txt").c_str());
        std::wstring next = dir.file((L"chain" + std::to_wstring(i + 1) + L".txt").c_str());
        std::string content = i + 1 < depth ? "@" + std::string(next.begin(), next.end()) : "-bmp";
        WriteBytes(name, content.data(), content.size());
    }
    EXPECT_FALSE(Parse((L"@" + dir.file(L"chain0.txt")).c_str()));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].code, 1u);
    EXPECT_EQ(Value(ID_BMP), 0u);
}

TEST_F(RtlCmdParser, LargeArgumentFile) {
    TempDir dir;
    std::wstring path = dir.file(L"big.txt");
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "-mute -fps=" + std::to_string(i) + "\r\n";
    text += "-email " + std::string(100000, 'e');
    WriteBytes(path, text.data(), text.size());
    EXPECT_TRUE(Parse((L"@" + path).c_str()));
    EXPECT_EQ(Value(ID_FPS), 19999u);
    EXPECT_EQ(String(ID_EMAIL).size(), 100000u);
    // An error text far longer than the message buffer's spare room.
    std::wstring bad = L"-fps=" + std::wstring(5000, L'9') + L"x";
    EXPECT_TRUE(Parse(bad.c_str()));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].message, L"Argument fps invalid value: " + bad.substr(5));
}

TEST_F(RtlCmdParser, RandomInputNeverCrashes) {
    TempDir dir;
    std::wstring path = dir.file(L"rnd.txt");
    const wchar_t alphabet[] = L"-/=:+@\" \t\r\n\x1A" L"fpsmutewindowedbmp0123x";
    unsigned seed = 99;
    for (int round = 0; round < 200; ++round) {
        std::wstring line;
        unsigned length = (seed = seed * 1103515245 + 12345) % 40;
        for (unsigned i = 0; i < length; ++i)
            line += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % (sizeof(alphabet) / 2 - 1)];
        Parse(line.c_str(), true);
        // The same text as an argument file, with odd sizes and no mark.
        WriteBytes(path, line.data(), line.size() * 2 + (round & 1));
        Parse((L"@" + path).c_str());
    }
}
