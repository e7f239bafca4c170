// The profession button.
//
// The button keeps its profession in its class data (none until message
// 82).  Its three image lists are shared by every profession button and
// live from the class's first use to its release: the profession pictures
// (drawn on layer 0, the pressed picture while the button is down), the
// check mark (layer 1, while checked) and the hover mark (layer 2, while
// the mouse is over the button).  A profession past the table (a server's
// profession word) is refused with a log line and leaves the button as it
// was.
#include "qv/ui/game/vendor/vnprofessionbutton.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/const/constchar.h"
#include "qv/ui/uitip.h"

namespace {

// Draws a fixed-size radio button from shared image lists, with one message procedure that serves
// a whole class described by a VnPictureButtonClass record. The record supplies the art, the
// key-to-picture lookup and the tip; each button adds only its key, held in the frame's own
// parameter slot. A set message checks the key, stores it, renews the tip and asks for a repaint,
// and the draw message then turns the stored key back into a picture. The lists must exist before
// a draw can show anything, so they are made when the class is registered and closed when it is
// released.
enum : unsigned {
    VNPROF_TIP_OWNER_PLACE = 8,
    VNPROF_TIP_PLACE = 1,
    VNPROF_ART_WIDTH = 256,
    VNPROF_ART_HEIGHT = 128,
};

// Cuts the art into cells of the button's size. A failed load is only logged and comes back as
// null, which VnPicDraw tests before it uses a list, so the button still works without that layer.
HFrameImageList VnPicMakeList(unsigned fileId, unsigned format, unsigned texOp, unsigned texFlags, unsigned artW,
                              unsigned artH, unsigned images) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HFrameImageList list = FrameImageListCreate(format, texOp, texFlags, Coord2u{VN_PROF_BUTTON_SIZE, VN_PROF_BUTTON_SIZE},
                                                Coord2u{artW, artH}, path, images);
    if (!list)
        LogMsg(LOG_SEVERITY_WARNING, "picture button: no image list from art %u", fileId);
    return list;
}

// The handle is cleared after closing because the next class registration requires all three to be
// null. A list that is already null asserts and is not closed.
void VnPicRelease(HFrameImageList* list, const char* name) {
    if (!*list) {
        AssertFail(name, __FILE__, __LINE__);
        return;
    }
    HandleClose(*list);
    *list = nullptr;
}

// The slot holds the key itself cast to a pointer, not an address, so it must never be
// dereferenced or freed.
unsigned VnPicStored(const FrameMsgHdr* hdr) {
    return (unsigned)reinterpret_cast<uintptr_t>(*hdr->param);
}

void VnPicDraw(const VnPictureButtonClass* cls, const FrameMsgHdr* hdr, const FrameElementRecord* element) {
    const unsigned frameId = hdr->frameId;
    unsigned picture = 0;
    // The result can be ignored: the lookup fills in a picture even for a key it refuses.
    cls->picture(VnPicStored(hdr), &picture);
    int checked = 0, pushed = 0;
    // Checked and pushed are not kept here; the frame asks itself, and the underlying button
    // answers through FrameDefProc.
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_PUSHED, 0, reinterpret_cast<uintptr_t>(&pushed));
    if (cls->background)
        FrameAddContentModel(frameId, &element->rect, cls->background, picture + (pushed ? 1 : 0), 0, nullptr);
    if (checked && cls->check)
        FrameAddContentModel(frameId, &element->rect, cls->check, 0, 1, nullptr);
    if (FrameIsMouseOver(frameId) && cls->highlight)
        FrameAddContentModel(frameId, &element->rect, cls->highlight, 0, 2, nullptr);
}

// The profession button's picture and tip.
const unsigned s_vnProfPictures[] = {20, 0, 2, 10, 8, 4, 6, 12, 14, 18, 16, 20};

// The "none" key is not below CHAR_PROFESSIONS, so it takes the clearing branch and a tip left
// from an earlier profession goes away.
void VnProfTip(unsigned button, unsigned profession) {
    const wchar_t* name = profession < CHAR_PROFESSIONS ? TextEncodeId(ConstCharGetProfessionName(profession)) : nullptr;
    if (!name) {
        FrameClearTip(button);
        return;
    }
    // The size is in bytes and includes the terminator: a name of 8 characters passes 9 *
    // sizeof(wchar_t).
    FrameSetTip(button, 0, UiTipTextProc, name, (StrLen(name) + 1) * sizeof(wchar_t));
    FrameSetTipPlacement(button, VNPROF_TIP_OWNER_PLACE, VNPROF_TIP_PLACE, 0, 0);
}

// Not const, because VnPictureButtonProc writes the three list handles at the end of the record;
// they start null, as registration demands.
VnPictureButtonClass s_vnProfClass = {VN_PROF_BUTTON_ART,  VN_PROF_BUTTON_ART_CHECK, VN_PROF_BUTTON_ART_HIGHLIGHT,
                                      VN_PROF_BUTTON_PICTURES, VN_PROF_BUTTON_NONE, VnProfessionButtonPicture,
                                      VnProfTip, "profession", nullptr, nullptr, nullptr};

}  // namespace

// The table has 12 entries, so keys 0 to 11 pass and 11, the "none" key, can be set again. Key 3
// gives picture 10, drawn as 11 while pressed. The highest entry is 20, so its pressed picture 21
// is still inside the 22 pictures of the list.
bool VnProfessionButtonPicture(unsigned profession, unsigned* picture) {
    if (profession >= sizeof(s_vnProfPictures) / sizeof(s_vnProfPictures[0])) {
        *picture = s_vnProfPictures[VN_PROF_BUTTON_NONE];
        return false;
    }
    *picture = s_vnProfPictures[profession];
    return true;
}

// The result is preset, so "none" also comes back when the frame leaves the message unanswered.
uint32_t VnProfessionButtonGet(unsigned button) {
    uint32_t profession = VN_PROF_BUTTON_NONE;
    if (button)
        FrameSendMessage(button, VN_PROF_BUTTON_MSG_GET, 0, reinterpret_cast<uintptr_t>(&profession));
    return profession;
}

int VnProfessionButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPictureButtonProc(&s_vnProfClass, hdr, param1, param2);
}

// Cases that break go on to the underlying button through FrameDefProc; those that return keep the
// message from it.
int VnPictureButtonProc(VnPictureButtonClass* cls, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlBtnProc, 0);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // Any list still set means the class was not released first. The lists are then kept,
        // since overwriting the handles would leak them.
        if (cls->background || cls->check || cls->highlight) {
            AssertFail(cls->background ? "!sm_backgroundImageList"
                       : cls->check    ? "!sm_checkImageList"
                                       : "!sm_highlightImageList",
                       __FILE__, __LINE__);
            break;
        }
        // Art of 256 x 128 in cells of 32 gives 8 columns and 4 rows, room for 32 pictures, of
        // which 22 are used.
        cls->background = VnPicMakeList(cls->backgroundArt, 0, 7, 18, VNPROF_ART_WIDTH, VNPROF_ART_HEIGHT, cls->pictures);
        cls->check = VnPicMakeList(cls->checkArt, 17, 7, 18, VN_PROF_BUTTON_SIZE, VN_PROF_BUTTON_SIZE, 1);
        cls->highlight =
            VnPicMakeList(cls->highlightArt, 21, 14, 0x100000, VN_PROF_BUTTON_SIZE, VN_PROF_BUTTON_SIZE, 1);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        VnPicRelease(&cls->background, "sm_backgroundImageList");
        VnPicRelease(&cls->check, "sm_checkImageList");
        VnPicRelease(&cls->highlight, "sm_highlightImageList");
        break;
    // The key is stored before the button's own creation runs, so a draw or a get during it
    // already finds "none" rather than whatever the slot held.
    case FRAME_MSG_CREATE:
        *hdr->param = reinterpret_cast<void*>((uintptr_t)cls->noKey);
        break;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        // Returning 1 keeps the button from painting its own background over the picture; its
        // other elements are still its own.
        if (element && element->element == CTL_BTN_ELEMENT_BACKGROUND) {
            VnPicDraw(cls, hdr, element);
            return 1;
        }
        break;
    }
    // VnPicDraw reads the hover state at draw time, so the mark appears or goes only with a
    // repaint.
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = FrameRectF{0, 0, 0, 0};
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q && q->result)
            *q->result = FrameSizeF{VN_PROF_BUTTON_SIZE, VN_PROF_BUTTON_SIZE};
        return 1;
    }
    case VN_PROF_BUTTON_MSG_GET:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = VnPicStored(hdr);
        else
            AssertFail(cls->keyName, __FILE__, __LINE__);
        return 0;
    case VN_PROF_BUTTON_MSG_SET: {
        unsigned picture = 0;
        // The lookup serves only as the validity test here; it comes before the store, so a
        // refused key changes neither the slot nor the tip.
        if (!cls->picture((unsigned)param1, &picture)) {
            LogMsg(LOG_SEVERITY_WARNING, "picture button: %s %u past the table, refused", cls->keyName,
                   (unsigned)param1);
            return 0;
        }
        *hdr->param = reinterpret_cast<void*>(param1);
        cls->tip(hdr->frameId, (unsigned)param1);
        FrameInvalidate(hdr->frameId);
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
