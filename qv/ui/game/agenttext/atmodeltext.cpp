// Floating model texts.
//
// The create step keeps the coded string in the object's buffer and asks
// the frame system to decode it; nothing shows until the display text
// arrives (frame message 54).  Then the text is appended to the buffer,
// measured in the frame's text style, laid out as text models of which the
// first becomes the floater's model, and the floater is placed and starts
// its curves.  A decode that brings no text cuts the buffer back to the
// coded string.
#include "qv/ui/game/agenttext/atmodeltext.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grmodel.h"

namespace {

const unsigned AT_MODEL_TEXT_CAPACITY = 128;
// Layout of the text: each line centred; the effect of the laid-out models.
const unsigned AT_MODEL_TEXT_LAYOUT = FRAME_TEXT_CENTER;
const unsigned AT_MODEL_TEXT_EFFECTS = 64;
const float AT_MODEL_TEXT_CELL = 32.0f;

}  // namespace

AtModelText::AtModelText(unsigned frameId) : AtModelFloat(frameId) {
    m_buffer.Reserve(AT_MODEL_TEXT_CAPACITY);
}

void AtModelText::Create(const void* record) {
    const AtModelRecord* r = static_cast<const AtModelRecord*>(record);
    m_agent = r->agentId;
    m_textColor = r->color;
    m_sourceAgent = r->sourceAgent;
    m_textStyle = (int)r->textStyle;
    m_kind = r->kind;
    m_value = 0;
    m_spline = AT_SPLINE_TEXT;
    m_elapsed = 0.0f;
    FrameSetTextStyle(m_frameId, m_textStyle);
    m_mark = -1;
    const wchar_t* coded = reinterpret_cast<const wchar_t*>(r->codedText);
    if (!coded) {
        LogMsg(LOG_SEVERITY_WARNING, "Agent texts: floating model text for agent %u without a text", m_agent);
        return;
    }
    m_buffer.Set(coded, StrLen(coded) + 1);
    FrameDecodeText(m_frameId, m_buffer.Ptr(), 0);
}

void AtModelText::OnTextDecoded(const wchar_t* text) {
    if (m_mark >= 0) {
        // Back to the coded string; a new text replaces the old one.
        m_buffer.Truncate((unsigned)m_mark);
        m_mark = -1;
    }
    // An empty text is no text: nothing to lay out.
    if (!text || !*text)
        return;
    m_mark = (int)m_buffer.Count();
    const unsigned n = StrLen(text);
    m_buffer.Append(text, n + 1);
    const wchar_t* display = m_buffer.Ptr() + m_mark;

    const FrameRectF cell = {0, 0, n * AT_MODEL_TEXT_CELL, AT_MODEL_TEXT_CELL};
    FrameMeasureText(m_frameId, display, n, &cell, AT_MODEL_TEXT_LAYOUT, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr,
                     &m_box.w, &m_box.h);
    const FrameRectF box = {0, 0, m_box.w, m_box.h};
    TArray<HGrModel> models;
    FrameLayoutText(m_frameId, display, n, &box, AT_MODEL_TEXT_LAYOUT, FRAME_TEXT_STYLE_DEFAULT,
                    AT_MODEL_TEXT_EFFECTS, m_textColor, nullptr, &models);
    if (m_model)
        HandleClose(m_model);
    m_model = models.Count() ? models[0] : nullptr;
    for (unsigned i = 1; i < models.Count(); ++i)
        HandleClose(models[i]);
    RegisterAndPlace();
}

int AtModelTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)        // the class-wide messages
        return FrameDefProc(hdr, param1, param2);
    AtModelText* object = static_cast<AtModelText*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const void* record = param1 ? *reinterpret_cast<const void* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        object = new (std::nothrow) AtModelText(hdr->frameId);
        if (!object)
            break;
        *hdr->param = object;
        object->Create(record);
        break;
    }
    case FRAME_MSG_DECODED_TEXT:
        if (object && param1)
            object->OnTextDecoded(reinterpret_cast<const FrameDecodedText*>(param1)->text);
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    return AtModelFloatProc(object, hdr, param1, param2);
}
