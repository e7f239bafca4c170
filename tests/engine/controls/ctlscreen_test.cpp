// The screen harness itself: a coded text decodes from the test archive's
// string file, and a language change decodes it again from the other
// language's file; children's notifications reach the trace of the frame
// recording them.
#include <string>

#include "engine/frame/framekey.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "support/screentest.h"

namespace {

std::wstring s_text;

// Asks for string 1 when made and whenever the language changes.
int DecodingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
        FrameDecodeText(hdr->frameId, TextEncodeId(1), 0);
    } else if (hdr->msgId == FRAME_MSG_LANGUAGE) {
        FrameDecodeText(hdr->frameId, TextEncodeId(1), 0);
    } else if (hdr->msgId == FRAME_MSG_DECODED_TEXT) {
        s_text = reinterpret_cast<const FrameDecodedText*>(param1)->text;
    } else if (hdr->msgId == FRAME_MSG_KEY_DOWN) {
        FrameNotify(hdr->frameId, 6, reinterpret_cast<const FrameKeyRecord*>(param1)->key, 0);
    }
    return FrameDefProc(hdr, param1, param2);
}

class CtlScreen : public ScreenTest {};

}  // namespace

TEST_F(CtlScreen, DecodesFromTheArchiveAndRecordsNotifications) {
    SetStrings(0, {L"zero", L"Inventory"});
    SetStrings(2, {L"nul", L"Inventaire"});
    s_text.clear();
    unsigned frame = Create("text", DecodingProc, {10, 10, 100, 40});
    EXPECT_TRUE(StepUntil([] { return s_text == L"Inventory"; }));
    SetLanguage(2);
    EXPECT_TRUE(StepUntil([] { return s_text == L"Inventaire"; }));

    // The frame with the focus tells its parent about each key (A is 65).
    FrameSetFocus(frame);
    Key(SCAN_A);
    EXPECT_EQ("text:6:65:0", Trace());
    EXPECT_EQ("", Trace());
}
