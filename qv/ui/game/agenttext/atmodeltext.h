// Floating model texts: a decoded text laid out as a text model that
// animates by the third curve set of the model floaters.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "qv/ui/game/agenttext/atmodelfloat.h"

// Create record of a floating model text (message 0x10000011) and of a
// floating number (0x1000000F): ten words, the text a pointer.
struct AtModelRecord {
    uint32_t agentId;
    uint32_t kind;
    uintptr_t codedText;
    uint32_t color;         // model texts: ARGB of the text
    uint32_t textStyle;     // model texts: the text's style; numbers: the skill name's
    uint32_t word5;
    uint32_t skillId;       // numbers: 0 for none
    uint32_t skillDisplay;  // numbers: 1 the skill's icon, 2 its name
    uint32_t sourceAgent;   // the agent that caused it, 0 for none
    int32_t value;          // numbers: the signed value
};

class AtModelText : public AtModelFloat {
public:
    explicit AtModelText(unsigned frameId);

    void Create(const void* record) override;
    // Frame message 54: the display text, or null when decoding gave none.
    void OnTextDecoded(const wchar_t* text);

    // The coded string, then (from m_mark on) its display text.
    TArray<wchar_t> m_buffer;
    int m_mark = -1;
    uint32_t m_textColor = 0;
    int m_textStyle = 0;
};

int AtModelTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
