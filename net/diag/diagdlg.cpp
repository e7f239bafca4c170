// The network diagnostics dialog: built from an in-memory extended template,
// one button and six rows of a label and a status.  The dialog starts a run
// of the tests when it opens and follows the "Diag" thread's messages; its
// one button (and the close box, which acts exactly like it) cancels a
// running test, does nothing while canceling, and ends the dialog with
// "&View results" once the report is written.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "net/diag/diagint.h"

namespace {

const DWORD DIAG_DLG_STYLE = 0x90C80AC8;     // popup, visible, caption, system menu,
                                             // font, fixed-system, modal frame,
                                             // foreground, centered
const DWORD DIAG_BUTTON_STYLE = 0x50010001;  // child, visible, tab stop, default push button
const DWORD DIAG_STATIC_STYLE = 0x50000000;  // child, visible
const WORD DIAG_CLASS_BUTTON = 0x0080;
const WORD DIAG_CLASS_STATIC = 0x0082;
const unsigned DIAG_CAPTION_CHARS = 128;

// Writes the template field by field, never past DIAG_DLG_BYTES.
class TemplateWriter {
public:
    explicit TemplateWriter(void* buffer) : m_base(static_cast<uint8_t*>(buffer)), m_curr(m_base) {}

    void Bytes(const void* data, unsigned bytes) {
        if (m_full || m_curr + bytes > m_base + DIAG_DLG_BYTES) {
            if (!m_full)
                AssertFail("dlgCurr < dlgBase + DLG_BYTES", __FILE__, __LINE__);
            m_full = true;
            return;
        }
        memcpy(m_curr, data, bytes);
        m_curr += bytes;
    }
    void Word(uint16_t value) { Bytes(&value, sizeof(value)); }
    void Dword(uint32_t value) { Bytes(&value, sizeof(value)); }
    void Byte(uint8_t value) { Bytes(&value, sizeof(value)); }
    void Text(const wchar_t* text, unsigned maxChars) {
        unsigned length = StrLen(text);
        if (length > maxChars)
            length = maxChars;
        Bytes(text, length * sizeof(wchar_t));
        Word(0);
    }
    void Align4() {
        while ((m_curr - m_base) & 3)
            Byte(0);
    }
    unsigned Size() const { return (unsigned)(m_curr - m_base); }

private:
    uint8_t* m_base;
    uint8_t* m_curr;
    bool m_full = false;
};

void Control(TemplateWriter* out, DWORD style, short x, short y, short cx, short cy, DWORD id,
             WORD classOrdinal) {
    out->Align4();
    out->Dword(0);          // help id
    out->Dword(0);          // extended style
    out->Dword(style);
    out->Word((uint16_t)x);
    out->Word((uint16_t)y);
    out->Word((uint16_t)cx);
    out->Word((uint16_t)cy);
    out->Dword(id);
    out->Word(0xFFFF);      // class by ordinal
    out->Word(classOrdinal);
    out->Word(0);           // empty text
    out->Word(0);           // no creation data
}

unsigned ButtonState(HWND window) {
    return (unsigned)GetWindowLongPtrW(window, GWLP_USERDATA);
}

void SetButtonState(HWND window, unsigned state) {
    HWND button = GetDlgItem(window, IDCANCEL);
    switch (state) {
        case DIAG_BUTTON_RUNNING:
            SetWindowTextW(button, L"&Cancel");
            EnableWindow(button, TRUE);
            SetFocus(button);
            break;
        case DIAG_BUTTON_CANCELING:
            SetWindowTextW(button, L"Canceling");
            EnableWindow(button, FALSE);
            break;
        case DIAG_BUTTON_DONE:
            SetWindowTextW(button, L"&View results");
            EnableWindow(button, TRUE);
            SetFocus(button);
            break;
        default:
            AssertFail("No valid case for switch variable 'state'", __FILE__, __LINE__);
            return;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)state);
}

// The button, or the close box: by state.
void Press(HWND window) {
    switch (ButtonState(window)) {
        case DIAG_BUTTON_RUNNING:
            DiagCancel();
            SetButtonState(window, DIAG_BUTTON_CANCELING);
            break;
        case DIAG_BUTTON_CANCELING:
            break;
        case DIAG_BUTTON_DONE:
            EndDialog(window, IDOK);
            break;
        default:
            AssertFail("No valid case for switch variable 'state'", __FILE__, __LINE__);
            break;
    }
}

INT_PTR CALLBACK DiagDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetButtonState(window, DIAG_BUTTON_RUNNING);
            for (unsigned i = 0; i < DIAG_TESTS; ++i)
                SetDlgItemTextA(window, DIAG_ID_LABEL + i, DiagTestTitle(i));
            if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)))
                SetClassLongPtrW(window, GCLP_HICON, (LONG_PTR)icon);
            DiagTestsStart(window, (const wchar_t*)lParam);
            return FALSE;       // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                Press(window);
                return TRUE;
            }
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                Press(window);
                SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
                return TRUE;
            }
            break;
        case DIAG_MSG_END:
            EndDialog(window, 0);
            return TRUE;
        case DIAG_MSG_STATUS:
            if (wParam < DIAG_TESTS)
                SetDlgItemTextA(window, DIAG_ID_STATUS + (int)wParam, lParam ? "Complete" : "Testing...");
            return TRUE;
        case DIAG_MSG_BUTTON:
            SetButtonState(window, (unsigned)wParam);
            return TRUE;
        case WM_DESTROY:
            DiagTestsStop();
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

unsigned DiagBuildTemplate(void* buffer) {
    TemplateWriter out(buffer);
    out.Word(1);                    // extended template
    out.Word(0xFFFF);
    out.Dword(0);                   // help id
    out.Dword(0);                   // extended style
    out.Dword(DIAG_DLG_STYLE);
    out.Word(1 + 2 * DIAG_TESTS);   // controls
    out.Word(0);                    // x, y
    out.Word(0);
    out.Word(190);                  // cx, cy
    out.Word(100);
    out.Word(0);                    // no menu
    out.Word(0);                    // default class
    out.Text(ProductGetName(), DIAG_CAPTION_CHARS);
    out.Word(11);                   // points
    out.Word(0);                    // weight
    out.Byte(0);                    // italic
    out.Byte(DEFAULT_CHARSET);
    out.Text(L"MS Sans Serif", 32);

    Control(&out, DIAG_BUTTON_STYLE, 70, 80, 50, 12, IDCANCEL, DIAG_CLASS_BUTTON);
    for (unsigned i = 0; i < DIAG_TESTS; ++i) {
        short y = (short)(10 + 10 * i);
        Control(&out, DIAG_STATIC_STYLE, 10, y, 130, 8, DIAG_ID_LABEL + i, DIAG_CLASS_STATIC);
        Control(&out, DIAG_STATIC_STYLE, 140, y, 170, 8, DIAG_ID_STATUS + i, DIAG_CLASS_STATIC);
    }
    return out.Size();
}

int DiagDialogShow(const wchar_t* logPath) {
    InitCommonControls();
    uint32_t buffer[DIAG_DLG_BYTES / sizeof(uint32_t)];
    DiagBuildTemplate(buffer);
    HWND owner = GetActiveWindow();
    if (owner)
        ShowWindow(owner, SW_HIDE);
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (LPCDLGTEMPLATEW)buffer, owner,
                                             DiagDialogProc, (LPARAM)(logPath ? logPath : L""));
    if (owner)
        ShowWindow(owner, result <= 0 ? SW_SHOW : SW_MINIMIZE);
    return (int)result;
}

int DiagDialogRun(const wchar_t* logPath) {
    int result = DiagDialogShow(logPath);
    if (result > 0) {
        // Only the report this run wrote is opened.
        if (DiagReportWritten(logPath))
            UrlOpenW(logPath);
        else
            LogMsgW(LOG_SEVERITY_WARNING, L"Diag: no report was written to '%s'", logPath ? logPath : L"");
    }
    return result;
}
