// Forms: form files written as profile text by the test, loaded from disk;
// repeated forms skipped with their log line, DefSize in any letter case,
// the DefSize warnings, malformed items read as 0 with the profile's log
// line; forms applied by child name and registered in code by child id;
// and the placement arithmetic of positions and sizes against the
// designs' figures.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "../text/texttest.h"
#include "frametest.h"
#include "support/testsupport.h"

#include <windows.h>

namespace {

void WriteForms(const std::wstring& path, const std::wstring& text) {
    std::wstring data = L"\xFEFF" + text;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0;
    WriteFile(h, data.data(), (DWORD)(data.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(h);
}

const wchar_t kForms[] =
    L"[Dlg]\r\n"
    L"DefSize=400,340\r\n"
    L"Ok=20,300,96,24,LB\r\n"
    L"Stretch=10,10,100,50,LRTB,30,20\r\n"
    L"Centre=10,20,100,40,\r\n"
    L"Right=290,0,100,0,rt\r\n"
    L"Broken=x1,,q,zz,LT,7\r\n"
    L"[Other]\r\n"
    L"DEFSIZE=200,100\r\n"
    L"Left=5,6,7,8,LT\r\n"
    L"[NoDef]\r\n"
    L"Anchored=0,0,10,10,RB\r\n"
    L"Plain=0,0,10,10,LT\r\n"
    L"Screen=0,0,10,10,SRB\r\n";

class FrameForm : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        FormResetAll();
        m_path = m_dir.file(L"forms.txt");
        WriteForms(m_path, kForms);
    }
    void TearDown() override {
        FrameTest::TearDown();
        FormResetAll();
    }
    Frame* Rec(unsigned id) { return FrameGetRecord(id); }

    TempDir m_dir;
    std::wstring m_path;
};

}  // namespace

TEST_F(FrameForm, FileLoadsWithItsWarnings) {
    LogCapture log;
    FrameLoadFormFile(m_path.c_str());
    std::vector<std::wstring> lines = log.Lines();
    auto saw = [&](const wchar_t* text) {
        for (const std::wstring& line : lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(saw(L"Control 'Anchored' in form 'NoDef' requires a non-zero 'DefSize' width value"));
    EXPECT_TRUE(saw(L"Control 'Anchored' in form 'NoDef' requires a non-zero 'DefSize' height value"));
    EXPECT_FALSE(saw(L"'Plain'"));
    EXPECT_FALSE(saw(L"'Screen'"));
    EXPECT_FALSE(saw(L"'Dlg'"));
    EXPECT_TRUE(saw(L"Broken"));        // the profile's line for each malformed item

    // A second load repeats every form: each is skipped with its line.
    FrameLoadFormFile(m_path.c_str());
    lines = log.Lines();
    EXPECT_TRUE(saw(L"Frame: Form 'Dlg' hashes to same value as an existing form."));
    EXPECT_TRUE(saw(L"Frame: Form 'Other' hashes to same value as an existing form."));

    // Unreadable files: the path, or the archive file id.
    FrameLoadFormFile(m_dir.file(L"missing.txt").c_str());
    HArchive archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_NE(nullptr, archive);
    FileSetDefaultArchive(archive);
    wchar_t pseudo[3];
    ArchiveFileIdToPath(0x1234, pseudo);
    FrameLoadFormFile(pseudo);
    HandleClose(archive);

    // Keys before any section, a key without items and a damaged tail are
    // read as whatever the profile makes of them, without an assertion.
    std::wstring odd = m_dir.file(L"odd.txt");
    WriteForms(odd, L"Loose=1,2\r\n[Odd]\r\nDefSize\r\nEmpty=\r\n\"Quoted, key\"=3,4,5,6,LRTBS,1,2\r\n[Tail\xD800");
    FrameLoadFormFile(odd.c_str());
    lines = log.Lines();
    EXPECT_TRUE(saw((L"Frame: Failed to load form file " + m_dir.file(L"missing.txt")).c_str()));
    EXPECT_TRUE(saw(L"Frame: Failed to load form file 0x001234"));
}

TEST_F(FrameForm, AppliedByNameWithDesignPlacement) {
    FrameLoadFormFile(m_path.c_str());
    unsigned dlg = Make("dlg");
    unsigned ok = Make("ok", dlg, 0, 0, L"OK");     // names match in any case
    unsigned stretch = Make("stretch", dlg, 0, 0, L"Stretch");
    unsigned centre = Make("centre", dlg, 0, 0, L"Centre");
    unsigned right = Make("right", dlg, 0, 0, L"Right");
    unsigned broken = Make("broken", dlg, 0, 0, L"Broken");
    unsigned stranger = Make("stranger", dlg, 0, 0, L"Stranger");
    FrameApplyForm(dlg, L"DLG");

    EXPECT_EQ(-1, Rec(stranger)->m_ctlSpec);
    FormPair def = FormGetDefSize(Rec(dlg));
    EXPECT_EQ(400, def.x);
    EXPECT_EQ(340, def.y);
    EXPECT_EQ(0, FormGetDefSize(Rec(ok)).x);        // no form applied to it

    const FormPair origin = {0, 0};
    struct {
        unsigned id;
        FormPair parent, own;
        FormPair pos, size;
    } cases[] = {
        // L and B: 20 from the left; bottom edge 16 above the parent's.
        {ok, {600, 500}, {96, 24}, {20, 300 + 24 + 500 - 340 - 24}, {96, 24}},
        // L, R, T and B stretch with the parent; too small gives 1, not -50.
        {stretch, {600, 500}, {300, 210}, {10, 10}, {300, 210}},
        {stretch, {250, 200}, {1, 1}, {10, 10}, {1, 1}},
        // Neither: the design offset from the centre line stays.
        {centre, {600, 500}, {100, 40}, {110, 20 + 250 + 20 - 170 - 20}, {100, 40}},
        // R alone: 10 from the right edge, as in the design.
        {right, {600, 500}, {100, 30}, {490, 0}, {100, 0}},
        // Malformed items read as 0.
        {broken, {600, 500}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (auto& k : cases) {
        FormPair pos = FormGetPos(Rec(k.id), origin, k.parent, k.own);
        FormPair size = FormGetSize(Rec(k.id), k.parent);
        EXPECT_EQ(k.pos.x, pos.x) << k.id;
        EXPECT_EQ(k.pos.y, pos.y) << k.id;
        EXPECT_EQ(k.size.x, size.x) << k.id;
        EXPECT_EQ(k.size.y, size.y) << k.id;
    }
    EXPECT_EQ(30, FormGetMinSize(Rec(stretch)).x);
    EXPECT_EQ(20, FormGetMinSize(Rec(stretch)).y);
    EXPECT_EQ(7, FormGetMinSize(Rec(broken)).x);

    // An unknown form changes nothing.
    unsigned hash = Rec(dlg)->m_formHash;
    FrameApplyForm(dlg, L"Nowhere");
    EXPECT_EQ(hash, Rec(dlg)->m_formHash);

    // DEFSIZE is the design size, not a control.
    unsigned other = Make("other");
    unsigned defsize = Make("defsize", other, 0, 0, L"DefSize");
    unsigned left = Make("left", other, 0, 0, L"Left");
    FrameApplyForm(other, L"Other");
    EXPECT_EQ(200, FormGetDefSize(Rec(other)).x);
    EXPECT_EQ(100, FormGetDefSize(Rec(other)).y);
    EXPECT_EQ(-1, Rec(defsize)->m_ctlSpec);
    EXPECT_EQ(5, FormGetPos(Rec(left), origin, {50, 50}, {7, 8}).x);
}

TEST_F(FrameForm, ScreenAnchoredControlsPlaceAgainstTheScreen) {
    FrameLoadFormFile(m_path.c_str());
    unsigned dlg = Make("dlg");
    unsigned screen = Make("screen", dlg, 0, 0, L"Screen");
    FrameApplyForm(dlg, L"NoDef");
    FrameSizeF root = FrameGetRootSize();
    // R and B without a DefSize: the control's far edges keep their
    // distance from the screen's, less the parent origin.
    FormPair pos = FormGetPos(Rec(screen), FormPair{100, 50}, FormPair{300, 200}, FormPair{10, 10});
    EXPECT_EQ((int)lrintf(root.w) - 100, pos.x);      // the screen in whole units
    EXPECT_EQ((int)lrintf(root.h) - 50, pos.y);
}

TEST_F(FrameForm, RegisteredInCodeByChildId) {
    unsigned dlg = Make("dlg");
    unsigned a = Make("a", dlg, 0, 3);
    unsigned b = Make("b", dlg, 0, 4);
    FrameFormControl controls[] = {
        {3, 10, 20, 50, 60, CTL_SPEC_LEFT | CTL_SPEC_TOP, 5, 6},
        {4, 0, 0, 100, 0, CTL_SPEC_LEFT | CTL_SPEC_RIGHT, 0, 0},
    };
    int32_t size[2] = {300, 200};
    FrameRegisterForm(dlg, L"Sound", size, 2, controls);
    EXPECT_EQ(300, FormGetDefSize(Rec(dlg)).x);
    EXPECT_EQ(10, FormGetPos(Rec(a), FormPair{0, 0}, FormPair{400, 300}, FormPair{50, 60}).x);
    EXPECT_EQ(6, FormGetMinSize(Rec(a)).y);
    EXPECT_EQ(200, FormGetSize(Rec(b), FormPair{400, 300}).x);
    EXPECT_EQ(0, FormGetSize(Rec(b), FormPair{400, 300}).y);

    // A name the file already defined keeps the file's definition.
    FrameLoadFormFile(m_path.c_str());
    unsigned dlg2 = Make("dlg2");
    unsigned ok = Make("ok", dlg2, 0, 1, L"Ok");
    FrameFormControl byId[] = {{1, 99, 99, 9, 9, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0}};
    FrameRegisterForm(dlg2, L"Dlg", size, 1, byId);
    EXPECT_EQ(400, FormGetDefSize(Rec(dlg2)).x);
    EXPECT_EQ(96, FormGetSize(Rec(ok), FormPair{400, 340}).x);

    // Registering under a taken name again adds nothing.
    FrameRegisterForm(dlg, L"SOUND", size, 1, byId);
    EXPECT_EQ(10, FormGetPos(Rec(a), FormPair{0, 0}, FormPair{400, 300}, FormPair{50, 60}).x);
}
