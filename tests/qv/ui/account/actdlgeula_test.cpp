// End-user agreement dialog on the game window: the agreement text of the
// territory and text language (written here as the data set stores it,
// UTF-16 after U+FEFF) wrapped into line controls, the answer sent once,
// and the texts that are missing or belong to no territory.
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "qv/const/consteula.h"
#include "qv/ui/account/actdlgeula.h"
#include "support/screentest.h"

namespace {

// The dialog's form: the title over the text, the two buttons below it.
void RegisterEulaForm() {
    static const FrameFormControl controls[] = {
        {ACT_DLG_EULA_CHILD_TITLE, 10, 10, 480, 24, CTL_SPEC_LEFT | CTL_SPEC_RIGHT | CTL_SPEC_TOP, 0, 0},
        {ACT_DLG_EULA_CHILD_TEXT, 10, 40, 480, 300,
         CTL_SPEC_LEFT | CTL_SPEC_RIGHT | CTL_SPEC_TOP | CTL_SPEC_BOTTOM, 0, 0},
        {ACT_DLG_EULA_CHILD_ACCEPT, 250, 350, 110, 30, CTL_SPEC_RIGHT | CTL_SPEC_BOTTOM, 0, 0},
        {ACT_DLG_EULA_CHILD_DECLINE, 370, 350, 110, 30, CTL_SPEC_RIGHT | CTL_SPEC_BOTTOM, 0, 0},
    };
    static const int32_t size[2] = {500, 400};
    FormRegister(L"ActDlgEula", size, 4, controls);
}

// Writes an agreement text the way the data set holds it.
bool WriteAgreement(unsigned territory, unsigned language, const std::wstring& text) {
    const ConstEula* eula = ConstEulaGet(territory);
    HFile file = FileOpen(eula->files[language], FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    std::wstring data = L"\xFEFF" + text;
    FileWrite(file, data.data(), (unsigned)(data.size() * sizeof(wchar_t)));
    HandleClose(file);
    return true;
}

class QvUiActDlgEula : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetStrings(0, std::vector<std::wstring>(100, L"text"));
        RegisterEulaForm();
    }
    unsigned Open(uintptr_t territory) {
        m_eula = Create("eula", ActDlgEulaProc, {100, 100, 600, 500}, 0, (void*)territory);
        Step();
        Step();
        return m_eula;
    }
    unsigned List() const { return CtlViewGetPage(FrameGetChild(m_eula, ACT_DLG_EULA_CHILD_TEXT)); }
    std::vector<unsigned> Lines() const {
        std::vector<unsigned> lines;
        for (unsigned code = 0;; ++code) {
            unsigned item = CtlFrameListGetItemFrameId(List(), code);
            if (!item)
                break;
            lines.push_back(item);
        }
        return lines;
    }
    float Width(const wchar_t* text) const {
        FrameRectF rect = {0, 0, 10000, 100};
        float w = 0, h = 0;
        FrameMeasureText(List(), text, (unsigned)wcslen(text), &rect, 0, -1, 0, nullptr, &w, &h);
        return w;
    }
    // The size a line asks for: its text's width, two units above its height.
    static FrameSizeF Natural(unsigned line) {
        FrameSizeF limits = {0, 0};
        return FrameCalcDims(line, &limits);
    }
    unsigned Button(unsigned child) const { return FrameGetChild(m_eula, child); }

    unsigned m_eula = 0;
};

TEST_F(QvUiActDlgEula, TextOfTheLanguageInLinesAcceptedOnce) {
    ASSERT_TRUE(WriteAgreement(2, 0, L"AB\nCDE\nF"));
    ASSERT_TRUE(WriteAgreement(2, 9, L"NINE"));
    Open(2);
    std::vector<unsigned> lines = Lines();
    ASSERT_EQ(3u, lines.size());
    // The mark before the text is not shown: the first line is as wide as
    // its two letters.
    EXPECT_NEAR(Width(L"AB"), Natural(lines[0]).w, 0.5f);
    EXPECT_TRUE(FrameIsEnabled(Button(ACT_DLG_EULA_CHILD_ACCEPT)));

    // Language 9 has a text of its own; a language past the eleven texts
    // shows language 0's.
    SetStrings(9, std::vector<std::wstring>(100, L"text"));
    SetLanguage(9);
    Step();
    Step();
    lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NEAR(Width(L"NINE"), Natural(lines[0]).w, 0.5f);
    SetStrings(12, std::vector<std::wstring>(100, L"text"));
    SetLanguage(12);
    Step();
    Step();
    EXPECT_EQ(3u, Lines().size());

    Trace();
    Click(Button(ACT_DLG_EULA_CHILD_ACCEPT));
    Step();
    EXPECT_EQ("eula:6:" + std::to_string(ConstEulaGet(2)->value) + ":0", Trace());
    EXPECT_FALSE(FrameIsEnabled(Button(ACT_DLG_EULA_CHILD_ACCEPT)));
    EXPECT_FALSE(FrameIsEnabled(Button(ACT_DLG_EULA_CHILD_DECLINE)));
    // A reload does not give the buttons back.
    SetLanguage(0);
    Step();
    Click(Button(ACT_DLG_EULA_CHILD_DECLINE));
    Step();
    EXPECT_EQ("", Trace());
    EXPECT_FALSE(FrameIsEnabled(Button(ACT_DLG_EULA_CHILD_ACCEPT)));
}

// Nothing to read cannot be accepted: a territory whose text is missing,
// and a territory code past the table (from the server) with no assertion.
TEST_F(QvUiActDlgEula, MissingTextKeepsAcceptDisabled) {
    for (uintptr_t territory : {(uintptr_t)5, (uintptr_t)9}) {
        Open(territory);
        EXPECT_TRUE(Lines().empty()) << territory;
        EXPECT_FALSE(FrameIsEnabled(Button(ACT_DLG_EULA_CHILD_ACCEPT))) << territory;
        Trace();
        Click(Button(ACT_DLG_EULA_CHILD_ACCEPT));
        Step();
        Click(Button(ACT_DLG_EULA_CHILD_DECLINE));
        Step();
        EXPECT_EQ("eula:7:0:0", Trace()) << territory;
        FrameDestroy(m_eula);
        Step();
    }
}

}  // namespace
