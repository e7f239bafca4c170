// End-user agreement dialog.  The text of the territory's agreement in the
// text language is read-locked from the data archive while the dialog
// lives; each wrapped line is a small control in a frame list inside the
// scrolling view, pointing into the locked text.  The list is emptied
// before the lock goes, so no line outlives the text it shows.  The player
// can accept only an agreement whose text was shown: a territory without
// one, a missing file or a file that cannot be read keeps Accept disabled.
#include "qv/ui/account/actdlgeula.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/const/consteula.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Shows a long agreement text as a list of one-line controls and reports a single answer to the
// owner. Creation builds the children and loads the text; the lines are made later, once a client
// width is known, by measuring the whole text and adding one control for each wrapped line. A
// language change repeats loading and layout in the same dialog. The text pointer is the shared
// state: it decides whether Accept is enabled, whether lines can be laid out and whether an
// acceptance counts.
enum : unsigned {
    EULA_STR_TITLE = 82,
    STR_ACCEPT = 83,
    STR_DECLINE = 84,
    EULA_TEXT_STYLE_TITLE = 8,
    VIEW_STYLES = 0x20000,
    ACCEPT_STYLES = 0x24000,
    DECLINE_STYLES = 0x22000,
    TEXT_MARGIN = 20,
    LINE_EXTRA = 2,
    LINE_TEXT_FLAGS = 16,
    BYTE_ORDER_MARK = 0xFEFF,
};
const float WRAP_HEIGHT = 100000.0f;

// The message parameter is the address of the slot that holds the create parameter. A line finds a
// pointer to its measured record there, the dialog finds the territory number itself stored as a
// pointer value.
void* EulaCreateParam(uintptr_t param1) {
    void* const* slot = reinterpret_cast<void* const*>(param1);
    return slot ? *slot : nullptr;
}

// ---- line control ----

struct Line {
    FrameTextLine line;
};

Line* GetLine(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<Line*>(*hdr->param) : nullptr;
}

// Equal edges pass, so an empty line is still valid and keeps its measured height.
bool RectValid(const FrameRectF& r) {
    return r.x0 <= r.x1 && r.y0 <= r.y1;
}

int LineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    Line* state = GetLine(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const FrameTextLine* data = static_cast<const FrameTextLine*>(EulaCreateParam(param1));
        if (!data || !data->text || !hdr->param) {
            LogMsg(LOG_SEVERITY_WARNING, "ActDlgEula: a line without text");
            break;
        }
        state = static_cast<Line*>(ALLOC(sizeof(Line), MEM_FLAG_ZERO));
        // The record is copied because the array it comes from is local to LayoutText. The copy's
        // text pointer still leads into the locked file, which is why the lines must go before the
        // lock.
        state->line = *data;
        *hdr->param = state;
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (state) {
            FREE(state);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_LANGUAGE:
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        // Text is supplied only when its layer is asked for; a line that was refused at creation
        // has no state and stays blank.
        if (!state || !record || !(record->layerMask & (1u << FRAME_TEXT_LAYER)))
            break;
        const FrameRectF rect = {0, 0, record->width, record->height};
        FrameSetText(hdr->frameId, state->line.text, state->line.drawn, &rect, LINE_TEXT_FLAGS,
                     FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, nullptr, FRAME_TEXT_LAYER);
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        // The default answer comes first and stands if there is no usable rectangle. Otherwise it
        // is replaced by the measured size plus 2 units of height: a line from y 0 to 14 asks for
        // 16.
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (state && query && query->result && RectValid(state->line.rect)) {
            const FrameRectF& r = state->line.rect;
            *query->result = {r.x1 - r.x0, r.y1 - r.y0 + LINE_EXTRA};
        }
        return result;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- dialog ----

class CEula : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnDestroy() override { Release(); }
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void OnLanguageChanged(uintptr_t) override;

private:
    void Load();
    void Release();
    void LayoutText(float width);
    unsigned List() const;
    void UpdateAccept();

    HFile m_file = nullptr;
    // Set only while m_file is open and its text is locked; Load and Release leave both set or
    // both null.
    const wchar_t* m_text = nullptr;
    unsigned m_textBytes = 0;
    // -1 means that the create parameter was out of range; Load then finds no record.
    int m_territory = -1;
    // Taken from the agreement record once the text has been read, and sent to the owner with an
    // acceptance.
    uint32_t m_version = 0;
    bool m_answered = false;
    // Width the present lines were wrapped for; -1 matches no real width and so forces the next
    // layout.
    float m_laidOutWidth = -1;
};

unsigned CEula::List() const {
    const unsigned view = FrameGetChild(m_frameId, ACT_DLG_EULA_CHILD_TEXT);
    return view ? CtlViewGetPage(view) : 0;
}

void CEula::UpdateAccept() {
    // m_answered takes part so that a reload after the answer does not enable the button again.
    if (unsigned accept = FrameGetChild(m_frameId, ACT_DLG_EULA_CHILD_ACCEPT))
        FrameEnable(accept, !m_answered && m_text != nullptr);
}

void CEula::OnCreate(uintptr_t param) {
    const uintptr_t territory = reinterpret_cast<uintptr_t>(EulaCreateParam(param));
    // The comparison is unsigned, so a negative number passed as a parameter is refused too. The
    // dialog is still built and can be declined.
    if (territory < ACT_DLG_EULA_TERRITORIES)
        m_territory = (int)territory;
    else
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgEula: no agreement for territory %u", (unsigned)territory);
    const unsigned id = m_frameId;
    if (unsigned title = FrameCreate(id, 0, ACT_DLG_EULA_CHILD_TITLE, CtlTextProc, nullptr, L"TxtTitle")) {
        CtlTextSetCodedText(title, TextEncodeId(EULA_STR_TITLE));
        FrameSetTextStyle(title, EULA_TEXT_STYLE_TITLE);
    }
    CtlViewCreate page = {0, CtlFrameListProc, nullptr};
    FrameCreate(id, VIEW_STYLES, ACT_DLG_EULA_CHILD_TEXT, UiCtlViewProc, &page, L"TxtEula");
    if (unsigned accept = FrameCreate(id, ACCEPT_STYLES, ACT_DLG_EULA_CHILD_ACCEPT, UiCtlBtnProc, nullptr,
                                      L"BtnAccept"))
        CtlBtnSetCodedText(accept, TextEncodeId(STR_ACCEPT));
    if (unsigned decline = FrameCreate(id, DECLINE_STYLES, ACT_DLG_EULA_CHILD_DECLINE, UiCtlBtnProc, nullptr,
                                       L"BtnDecline"))
        CtlBtnSetCodedText(decline, TextEncodeId(STR_DECLINE));
    FrameApplyForm(id, L"ActDlgEula");
    FrameRegisterMessage(id, FRAME_MSG_LANGUAGE);
    // Loading comes last because it needs the view, whose list it clears, and the Accept button,
    // whose state it sets.
    Load();
}

void CEula::Load() {
    Release();
    const ConstEula* record = m_territory >= 0 ? ConstEulaGet((unsigned)m_territory) : nullptr;
    unsigned language = TextGetLanguage();
    // A text language beyond the table of files uses entry 0.
    if (language >= CONST_EULA_VARIANTS)
        language = 0;
    const wchar_t* path = record ? record->files[language] : nullptr;
    if (path && path[0]) {
        unsigned error = 0;
        m_file = FileOpen(path, FILE_OPEN_READ, &error);
        if (!m_file)
            LogMsg(LOG_SEVERITY_WARNING, "ActDlgEula: agreement text of territory %d, language %u missing (%u)",
                   m_territory, language, error);
    }
    if (m_file) {
        m_text = FileReadText(m_file, &m_textBytes);
        if (m_text) {
            // An open file implies a path, and a path implies a record, so the record needs no
            // check here.
            m_version = record->value;
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "ActDlgEula: agreement text of territory %d unreadable", m_territory);
            // Closed at once, so that a file without locked text is not kept open.
            HandleClose(m_file);
            m_file = nullptr;
        }
    }
    UpdateAccept();
}

void CEula::Release() {
    // The lines point into the text: they go first.
    if (unsigned list = List())
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    // Forgetting the width makes the next layout run even if the dialog has not changed size.
    m_laidOutWidth = -1;
    // The lock is given back while the handle is still open, and only then is the handle closed.
    if (m_file && m_text)
        FileReadRelease(m_file, m_text);
    if (m_file)
        HandleClose(m_file);
    m_file = nullptr;
    m_text = nullptr;
    m_textBytes = 0;
}

void CEula::LayoutText(float width) {
    const unsigned list = List();
    // The same width would give the same lines, so the rebuild is skipped.
    if (!list || !m_text || width == m_laidOutWidth)
        return;
    m_laidOutWidth = width;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    const wchar_t* text = m_text;
    // The size is in bytes; the division drops an incomplete last character.
    unsigned count = m_textBytes / sizeof(wchar_t);
    if (count && text[0] == BYTE_ORDER_MARK) {
        ++text;
        --count;
    }
    // A width of 500 wraps at 480; at 20 or less the wrap width is held at 1 so that it never
    // reaches zero or below.
    const float wrap = width > TEXT_MARGIN ? width - TEXT_MARGIN : 1.0f;
    const FrameRectF rect = {0, 0, wrap, WRAP_HEIGHT};
    TArray<FrameTextLine> lines;
    FrameTextParams params = {FRAME_TEXT_PARAM_LINES, nullptr, nullptr, &lines, nullptr};
    float w = 0, h = 0;
    // Only the list of lines is used afterwards; the total size in w and h is not. The very tall
    // rectangle leaves room for a long agreement.
    FrameMeasureText(list, text, count, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, &params, &w, &h);
    for (unsigned i = 0; i < lines.Count(); ++i)
        CtlFrameListAddItem(list, 0, i, LineProc, &lines[i]);
}

void CEula::OnResized(uintptr_t param) {
    if (const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param))
        LayoutText(record->clientWidth);
}

void CEula::OnLanguageChanged(uintptr_t) {
    Load();
    FrameRelayout(m_frameId);
    const FrameRectF insets = FrameGetClientRect(m_frameId);
    // Load has removed the lines, and an unchanged size need not bring a resize, so layout is
    // called directly. The client width is the frame width less the left and right insets: 640
    // with insets of 10 gives 620. If the relayout has already wrapped at this width, the call
    // does nothing.
    LayoutText(FrameGetSize(m_frameId).w - insets.x0 - insets.x1);
    FrameInvalidate(m_frameId);
}

void CEula::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    if (n->childId != ACT_DLG_EULA_CHILD_ACCEPT && n->childId != ACT_DLG_EULA_CHILD_DECLINE)
        return;
    if (m_answered)
        return;
    const bool accepted = n->childId == ACT_DLG_EULA_CHILD_ACCEPT;
    // Repeats the condition of UpdateAccept, so a click that arrives without a text is not
    // reported.
    if (accepted && !m_text)
        return;
    // The answer is marked and both buttons are disabled before the owner is told, so a second
    // click during the notification is ignored. No member is touched after the notification, which
    // lets the owner close the dialog from its handler.
    m_answered = true;
    FrameEnable(FrameGetChild(m_frameId, ACT_DLG_EULA_CHILD_ACCEPT), false);
    FrameEnable(FrameGetChild(m_frameId, ACT_DLG_EULA_CHILD_DECLINE), false);
    if (accepted)
        FrameNotify(m_frameId, ACT_DLG_EULA_NOTIFY_ACCEPT, m_version, 0);
    else
        FrameNotify(m_frameId, ACT_DLG_EULA_NOTIFY_DECLINE, 0, 0);
}

}  // namespace

int ActDlgEulaProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The class query is answered before the instance helper is reached, so it needs no CEula
    // object; the other messages go through the helper.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CEula>(hdr, param1, param2);
}
