// The one parse of the command line, run in children since it reads the
// process's own command line and runs once per process: a table of switches
// with the ids they fill (and the ids no switch fills staying absent), the
// cut of long texts, an argument file, and a second call that changes
// nothing.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/param.h"
#include "support/testsupport.h"

namespace {

// Every given parameter, in id order: "f9=1 s40=text v53=30".
std::string DumpParams() {
    std::string out;
    auto add = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
    for (unsigned id = 0; id < PARAM_FLAGS; ++id)
        if (ParamGetFlag(id))
            add("f" + std::to_string(id) + "=" + std::to_string(ParamGetFlag(id)));
    for (unsigned id = PARAM_STRING_FIRST; id < PARAM_STRING_FIRST + PARAM_STRINGS; ++id) {
        const wchar_t* text = ParamGetString(id);
        if (!text)
            return "null text " + std::to_string(id);
        if (*text) {
            std::wstring w(text);
            std::string narrow(w.begin(), w.end());
            if (w.size() > 40)
                narrow = "len" + std::to_string(w.size()) + ":" + narrow.substr(0, 3) + narrow.substr(w.size() - 3);
            add("s" + std::to_string(id) + "=" + narrow);
        }
    }
    for (unsigned id = PARAM_VALUE_FIRST; id < PARAM_VALUE_FIRST + PARAM_VALUES; ++id)
        if (ParamGetValue(id))
            add("v" + std::to_string(id) + "=" + std::to_string(ParamGetValue(id)));
    return out;
}

// The child's command line as the program would have it: the harness's own
// arguments ("--qv-child=...", "--qv-appdir=...") taken out in place, so
// the parser sees the program name followed by the test's switches.
void StripHarnessArguments() {
    wchar_t* line = GetCommandLineW();
    std::wstring text(line), out;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        bool quoted = false;
        while (i < text.size() && (quoted || text[i] != L' ')) {
            if (text[i] == L'"')
                quoted = !quoted;
            ++i;
        }
        std::wstring arg = text.substr(start, i - start);
        if (arg.find(L"--qv-child=") == std::wstring::npos && arg.find(L"--qv-appdir=") == std::wstring::npos)
            out += (out.empty() ? L"" : L" ") + arg;
        while (i < text.size() && text[i] == L' ')
            ++i;
    }
    wcscpy(line, out.c_str());
}

std::string ChildDump(const char* scenario, std::vector<std::wstring> args) {
    ChildOptions options;
    options.args = std::move(args);
    options.timeoutMs = 60000;
    ChildResult result = RunChild(scenario, options);
    EXPECT_EQ(0u, result.exitCode) << result.output;
    size_t at = result.output.find("PARAMS[");
    size_t end = result.output.find("]PARAMS");
    if (at == std::string::npos || end == std::string::npos)
        return "no output: " + result.output;
    return result.output.substr(at + 7, end - at - 7);
}

}  // namespace

CHILD_SCENARIO(QvParamParse) {
    (void)argc;
    (void)argv;
    StripHarnessArguments();
    ParamParse();
    printf("PARAMS[%s]PARAMS\n", DumpParams().c_str());
    return 0;
}

CHILD_SCENARIO(QvParamParseTwice) {
    (void)argc;
    (void)argv;
    StripHarnessArguments();
    ParamParse();
    ParamSetFlag(PARAM_FLAG_BMP, 0);
    ParamSetString(PARAM_STRING_MAP, L"changed");
    ParamParse();                               // does nothing
    printf("PARAMS[%s]PARAMS\n", DumpParams().c_str());
    return 0;
}

TEST(QvParamParse, SwitchTable) {
    struct Case {
        std::vector<std::wstring> args;
        const char* expected;
    } cases[] = {
        {{}, ""},
        // One switch of each kind, both prefixes, values after '=', ':', a
        // blank, or directly behind the name.
        {{L"-bmp", L"/windowed", L"-fps=30", L"-authsrv", L"127.0.0.1:6112", L"-email:a@b.c",
          L"-portal=p.example:6600", L"-port", L"7"},
         "f1=1 f36=1 s40=127.0.0.1:6112 s42=a@b.c s49=p.example:6600 v51=7 v53=30"},
        {{L"-character", L"Some Name", L"-password=pw", L"-map=12", L"-portaldll=x.dll"},
         "s41=Some Name s43=12 s45=pw s48=x.dll"},
        {{L"-diag", L"-dsound", L"-dx8", L"-exit", L"-fqdn", L"-lodfull", L"-image", L"-mce", L"-mute"},
         "f3=1 f4=1 f5=1 f6=1 f9=1 f12=1 f25=1 f15=1 f38=1"},
        {{L"-newauth", L"-oldauth", L"-oldfov", L"-perf", L"-repair", L"-resetmap", L"-nofqdn"},
         "f8=1 f21=1 f22=1 f23=1 f26=1 f27=1 f35=1"},
        {{L"-noshaders", L"-nosound", L"-noui", L"-sndasio", L"-sndfastbuf", L"-sndwinmm",
          L"-uninstall", L"-update", L"-prefresetlocal"},
         "f18=1 f19=1 f20=1 f28=1 f29=1 f30=1 f33=1 f34=1 f37=1"},
        // An unknown switch ends the parse without a word; what came before
        // it stays.
        {{L"-mute", L"-nosuchswitch", L"-bmp"}, "f15=1"},
    };
    for (auto& c : cases) {
        std::string got = ChildDump("QvParamParse", c.args);
        // Flags come out in id order; compare as sets of words.
        auto words = [](std::string s) {
            std::vector<std::string> out;
            size_t start = 0;
            // Texts may hold a blank ("Some Name"): split only before "f", "s", "v" items.
            for (size_t i = 1; i <= s.size(); ++i)
                if (i == s.size() || (s[i] == ' ' && i + 1 < s.size() && strchr("fsv", s[i + 1]) &&
                                      isdigit((unsigned char)s[i + 2]))) {
                    out.push_back(s.substr(start, i - start));
                    start = i + 1;
                }
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(words(c.expected), words(got)) << got;
    }
}

TEST(QvParamParse, LongTextArgumentFileAndSecondCall) {
    // A text of 300 characters keeps its first 259.
    std::wstring longText(300, L'x');
    longText[0] = L'a';
    longText[258] = L'z';
    EXPECT_EQ("s43=len259:axxxxz", ChildDump("QvParamParse", {L"-map=" + longText}));

    // An argument file holds further switches (UTF-16 with its mark).
    TempDir dir;
    std::wstring path = dir.file(L"args.txt");
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    const wchar_t text[] = L"\xFEFF-perf -email \"x y@z\"\r\n-fps:60";
    fwrite(text, sizeof(wchar_t), wcslen(text), f);
    fclose(f);
    EXPECT_EQ("f1=1 f22=1 s42=x y@z v53=60", ChildDump("QvParamParse", {L"-bmp", L"@" + path}));

    // The second call leaves the setters' changes in place.
    EXPECT_EQ("s43=changed", ChildDump("QvParamParseTwice", {L"-bmp", L"-map=12"}));
}
