// Hints (gmhint.h).  The hint is the game's hint box with a text child
// (mark-up text), and a picture child: the image of an archive file for
// most kinds, the skill of the matching skill-bar slot for kinds 6-13.
// Its time is known at creation when the creator gives one, else once the
// text is decoded (GmTextDisplaySeconds); the queue's message 70 (or the
// answer to notification 10 once the time is known) starts it: fade in
// over a second, timer 0 at time + 1 s, broadcast 0x1000019A.  Timer 0
// fades it out and raises notification 7, on which the queue moves on.
//
// Image file ids come from the server: a file without a texture or a
// material is logged and the hint shows without its picture.
#include "qv/ui/game/gmhint.h"

#include <algorithm>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uiframequeue.h"

namespace {

enum : unsigned {
    HINT_CLASS_FLAGS = 0x20,
    HINT_TEXT_STYLES = 0x300,
    HINT_IMAGE_STYLES = 0x8000,
    HINT_TEXT_STYLE = 7,
    HINT_TEXTURE_FLAGS = 16,
    HINT_FADE_IMMEDIATE = 4,
    HINT_PIC_FLAGS_LEFT = 148,
    HINT_PIC_FLAGS_RIGHT = 152,
    HINT_REST_FLAGS_LEFT = 132,
    HINT_REST_FLAGS_RIGHT = 136,
    HINT_TEXT_FLAGS = 48,
    HINT_MSG_START = UI_FRAME_QUEUE_ITEM_MSG_SHOWN,       // 70
    HINT_MSG_DISMISS = UI_FRAME_QUEUE_ITEM_MSG_HIDE_QUERY, // 71
    HINT_MSG_SECONDS = FRAME_MSG_EX + 99,
};
const float HINT_FADE = 1.0f;
const float HINT_GAP = 4.0f;

// One per hint frame: HintCreate allocates it into the frame's parameter slot and
// FRAME_MSG_DESTROY deletes it. A value of 0 in seconds means that the display time is not known
// yet, so the hint cannot start; pictureLeftSide begins false and is set by HintSide once the
// frame has a place.
struct Hint {
    unsigned frameId;
    float seconds;
    unsigned kind;
    bool pictureLeftSide;   // the hint lies left of the screen's middle
};

// Gives null before HintCreate has filled the slot and after destruction has emptied it, so
// handlers that need the object test for null first.
Hint* HintGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<Hint*>(*hdr->param) : nullptr;
}

// Needs a known time in h->seconds. The old timer is killed first, so a second start counts the
// whole time afresh. For 5 seconds the timer is set to 6: one second of fading in, then five at
// full opacity before the fade-out begins.
void HintStart(Hint* h) {
    FrameKillTimer(h->frameId, GM_HINT_TIMER);
    FrameFadeOpacity(h->frameId, 0.0f, 1.0f, HINT_FADE, 0);
    FrameSetTimer(h->frameId, GM_HINT_TIMER, h->seconds + HINT_FADE);
    FrameBroadcastMessage(GM_HINT_UI_SHOWN, h->kind, 0);
}

// Adds the picture child only when both the texture and the material could be made. On failure no
// child exists, HintPicture then reports size 0, and the text gets the whole width.
void HintImage(unsigned frameId, uint32_t fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, HINT_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "GmHint: image file %u has no texture", fileId);
        return;
    }
    const unsigned op = 7;
    const uint32_t flags = 18;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, 0);
    // The local texture handle is released before the material is tested, so the failure path
    // below gives it back too.
    HandleClose(texture);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "GmHint: image file %u has no material", fileId);
        return;
    }
    if (const unsigned image = FrameCreate(frameId, HINT_IMAGE_STYLES, GM_HINT_CHILD_IMAGE, CtlImgProc, nullptr,
                                           L"Image")) {
        CtlImgImage record = {};
        record.texSize = {1, 1};
        record.texOrigin = {0, 0};
        record.imageSize = {(float)GM_HINT_IMAGE_SIZE, (float)GM_HINT_IMAGE_SIZE};
        record.material = material;
        FrameSendMessage(image, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&record, 0);
    }
    // Reached whether or not the image child could be created, so the local material handle is
    // released in both cases.
    HandleClose(material);
}

// param1 points to a record whose first field is the pointer to the GmHintCreate, hence the double
// indirection. With no such pointer nothing is allocated, the slot stays null and the other
// handlers have to cope with that.
void HintCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const GmHintCreate* msg = param1 ? *reinterpret_cast<const GmHintCreate* const*>(param1) : nullptr;
    if (!msg) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // A duration of 4500 ms becomes 4.5 s; 0 stays 0.0 and leaves the time to HintTextReady.
    Hint* h = new Hint{hdr->frameId, msg->durationMs / 1000.0f, msg->value2, false};
    *hdr->param = h;
    FrameSetTextStyle(hdr->frameId, HINT_TEXT_STYLE);
    // The kind minus the first slot kind is the skill-bar slot: kind 6 reads slot 0, kind 13 slot
    // 7. These kinds never use the image file id, even when the slot yields no skill.
    if (msg->value2 >= GM_HINT_KIND_SLOT_FIRST && msg->value2 <= GM_HINT_KIND_SLOT_LAST) {
        uint32_t skill = 0, copy = 0;
        if (const uint32_t agent = CharCliGetControlledAgent())
            CharCliGetSkillBarSlot(agent, msg->value2 - GM_HINT_KIND_SLOT_FIRST, &skill, &copy);
        // skill is still 0 when there is no controlled agent, and the hint then has no picture.
        if (skill)
            if (const unsigned icon = FrameCreate(hdr->frameId, 0, GM_HINT_CHILD_SKILL, SkillImageProc, nullptr,
                                                  L"Skill")) {
                FrameSetMouseFlags(icon, 0, 0xFFFFFFFFu);
                FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
            }
    } else if (msg->value) {
        HintImage(hdr->frameId, msg->value);
    }
    // The text is the server's (0x7A): one that is not a coded string is
    // not shown.
    const bool coded = msg->text && msg->text[0] && TextValidateCoded(msg->text);
    // A null or empty text is accepted silently; only a non-empty one that fails validation is
    // logged.
    if (msg->text && msg->text[0] && !coded)
        LogMsg(LOG_SEVERITY_WARNING, "GmHint: a text that is not a coded string, not shown");
    if (coded)
        if (const unsigned text = FrameCreate(hdr->frameId, HINT_TEXT_STYLES, GM_HINT_CHILD_TEXT, CtlTextMlProc,
                                              nullptr, L"Text")) {
            FrameSetMouseFlags(text, 0, 0xFFFFFFFFu);
            CtlTextMlSetCodedText(text, msg->text);
        }
    // The hint stays transparent until HintStart fades it in, so it can wait in the queue unseen.
    FrameSetOpacity(hdr->frameId, 0.0f);
}

// Runs when the text child reports its text decoded. A time given by the creator, or one worked
// out earlier, is kept.
void HintTextReady(Hint* h) {
    if (h->seconds != 0.0f)
        return;
    TArray<wchar_t> text;
    FrameSendMessage(FrameGetChild(h->frameId, GM_HINT_CHILD_TEXT), CTL_TEXTML_MSG_GET_TEXT, 0, (uintptr_t)&text);
    h->seconds = GmTextDisplaySeconds(text.Count() ? text.Ptr() : L"");
    // Stays false unless the notification is answered through the pointer. When the queue's start
    // message came before the time was known it was ignored, so a hint that is already current
    // must be started here; otherwise the later start message finds the time set.
    bool current = false;
    FrameNotify(h->frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, (uintptr_t)&current, 0);
    if (current)
        HintStart(h);
}

// The hint's centre (from its own size) mapped to the screen.
void HintSide(Hint* h, float width, float height) {
    FramePointF centre = {width / 2, height / 2}, mapped = {0, 0};
    FrameMapPoint(&mapped, h->frameId, &centre, 0);
    // On a root 1000 wide, a centre mapped to x = 300 counts as left; exactly 500 counts as right.
    const bool left = mapped.x < FrameGetRootSize().w / 2;
    // Relayout happens only when the side changes. That also ends the round trip if the relayout
    // leads back to this function with the side unchanged.
    if (left != h->pictureLeftSide) {
        h->pictureLeftSide = left;
        FrameRelayout(h->frameId);
        FrameInvalidate(h->frameId);
    }
}

// Returns the picture child and its edge length, or 0 for both. HintCreate makes either the image
// or the skill, never both, so the order of the tests does not matter. Layout and measuring both
// rely on it and so agree on the size.
unsigned HintPicture(unsigned frameId, float* size) {
    if (const unsigned image = FrameGetChild(frameId, GM_HINT_CHILD_IMAGE)) {
        *size = GM_HINT_IMAGE_SIZE;
        return image;
    }
    if (const unsigned skill = FrameGetChild(frameId, GM_HINT_CHILD_SKILL)) {
        *size = GM_HINT_SKILL_SIZE;
        return skill;
    }
    *size = 0.0f;
    return 0;
}

// One rectangle is handed from step to step: the picture is placed in it, the gap is taken off on
// the picture's side, and the text is placed in what it then holds. The picture must therefore
// come before the text.
void HintLayout(Hint* h, float w, float hgt) {
    FrameRectF r = {0, 0, w, hgt};
    float size = 0.0f;
    if (const unsigned picture = HintPicture(h->frameId, &size)) {
        FrameMarginsParams p = {};
        p.inputMask = 9;
        p.width = size, p.height = size;
        FrameSetMargins(picture, h->pictureLeftSide ? HINT_PIC_FLAGS_LEFT : HINT_PIC_FLAGS_RIGHT, &r, &p);
        FrameMarginsOffset(HINT_GAP, h->pictureLeftSide ? HINT_REST_FLAGS_LEFT : HINT_REST_FLAGS_RIGHT, &r);
    }
    if (const unsigned text = FrameGetChild(h->frameId, GM_HINT_CHILD_TEXT)) {
        FrameMarginsParams p = {};
        FrameSetMargins(text, HINT_TEXT_FLAGS, &r, &p);
    }
}

// Takes the full available width; the height is the larger of picture and wrapped text. With 300
// available and a picture 40 wide, the text is measured at 300 - (40 + 4) = 256. Without a picture
// there is no gap either, and a width too small for the picture gives 0 rather than a negative
// limit.
void HintMeasure(unsigned frameId, const FrameSizeQuery* q) {
    float size = 0.0f;
    HintPicture(frameId, &size);
    const float textWidth = std::max(0.0f, q->availWidth - (size > 0 ? size + HINT_GAP : 0.0f));
    float textHeight = 0.0f;
    if (const unsigned text = FrameGetChild(frameId, GM_HINT_CHILD_TEXT)) {
        const FrameSizeF limits = {textWidth, 0.0f};
        textHeight = FrameCalcDims(text, &limits).h;
    }
    *q->result = {q->availWidth, std::max(size, textHeight)};
}

}  // namespace

// Returns 0 for frame 0, for a frame of another class and for a hint whose time is still unknown.
// The class test keeps this class's own message away from other frames.
float GmHintGetSeconds(unsigned frameId) {
    float seconds = 0.0f;
    if (frameId && FrameHasClass(frameId, GmHintProc))
        FrameSendMessage(frameId, HINT_MSG_SECONDS, (uintptr_t)&seconds, 0);
    return seconds;
}

// Also false for a frame that is no hint and for a hint whose side has not been worked out yet.
bool GmHintPictureLeft(unsigned frameId) {
    float seconds = 0.0f;
    uintptr_t left = 0;
    if (frameId && FrameHasClass(frameId, GmHintProc))
        FrameSendMessage(frameId, HINT_MSG_SECONDS, (uintptr_t)&seconds, (uintptr_t)&left);
    // The flag marks a hint left of the middle; its picture then stands on
    // the left edge (margin flags 148).
    return left != 0;
}

// Cases that break go on to FrameDefProc, creation and destruction included; cases that return are
// finished here. The class query is answered first because it needs neither a frame nor a Hint.
int GmHintProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = UiCtlHintProc;
            query->baseFlags |= HINT_CLASS_FLAGS;
        }
        return 0;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    Hint* h = HintGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A slot already in use is left alone, since overwriting it would lose the existing
        // object.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        HintCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete h;
        *hdr->param = nullptr;
        break;
    case HINT_MSG_START:
        // With the time still unknown nothing starts, yet the message counts as handled;
        // HintTextReady makes up for it after decoding.
        if (h && h->seconds != 0.0f)
            HintStart(h);
        return 1;
    case HINT_MSG_DISMISS:
        if (param2)
            *reinterpret_cast<bool*>(param2) = false;
        // Without this the pending timer would still fire after the dismissal and notify the
        // queue. Unlike the timer's fade, the one here does not carry FRAME_FADE_DESTROY.
        FrameKillTimer(hdr->frameId, GM_HINT_TIMER);
        FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, HINT_FADE, HINT_FADE_IMMEDIATE);
        return 1;
    case HINT_MSG_SECONDS:
        // Either output pointer may be null, and without an object neither is written, so callers
        // set their defaults beforehand.
        if (h && param1)
            *reinterpret_cast<float*>(param1) = h->seconds;
        if (h && param2)
            *reinterpret_cast<uintptr_t*>(param2) = h->pictureLeftSide ? 1 : 0;
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (h && n && n->childId == GM_HINT_CHILD_TEXT && n->notifyId == CTL_TEXTML_NOTIFY_DECODED)
            HintTextReady(h);
        break;
    }
    case FRAME_MSG_PLACED:
        if (const FramePlacedRecord* r = reinterpret_cast<const FramePlacedRecord*>(param1))
            if (h)
                HintSide(h, r->width, r->height);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (h) {
                // The side is judged from the whole frame's size, the layout uses the client size.
                // The side comes first so that the layout puts the picture on the current edge.
                HintSide(h, r->frameRect.x1 - r->frameRect.x0, r->frameRect.y1 - r->frameRect.y0);
                HintLayout(h, r->clientWidth, r->clientHeight);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                HintMeasure(hdr->frameId, q);
                return 1;
            }
        break;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1))
            if (t->code == GM_HINT_TIMER) {
                // The queue moves on at notification 7 and leaves the item to
                // fade: it goes once faded.
                FrameKillTimer(hdr->frameId, GM_HINT_TIMER);
                FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, HINT_FADE, HINT_FADE_IMMEDIATE | FRAME_FADE_DESTROY);
                FrameNotify(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_DEQUEUE, 0, 0);
            }
        // Timers with another code end here too and do not reach FrameDefProc.
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
