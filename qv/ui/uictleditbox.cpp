// The game's edit-box look and its input-method windows.
//
// The look sits on top of the engine edit (or auto-complete edit) and
// answers the edit's drawing requests: the field's art by focus and
// read-only state, the caret and the selection in materials shared by
// every edit box, and the input-method indicator, one image of a 24-image
// list chosen by the input method's language and conversion mode.  The
// shared resources are made when the first edit box registers the class
// and released with the last.
//
// The box's text style (6) is made the edit's own when the look is put on
// it, and the text is drawn in the edit's own style: the edit measures the
// caret, the selection and the scroll offset in its own style, so text
// drawn in any other would leave the caret apart from the last character
// (by half a glyph's width per character with the body style's glyphs).
//
// The input-method state comes from the system, so a language or mode the
// image list has no picture for draws no indicator and is logged once; it
// is never treated as a fault of the program.
#include "qv/ui/uictleditbox.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osime.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlime.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"
#include "engine/text/text.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    IME_LANG_PENDING = 5,               // the edit has taken the input method, no state reported yet
    EDITBOX_ART_BLEND = 7,
    MATERIAL_FLAGS = 0x3E0,
    IME_MODE_CONVERSION = 0x10000,      // modes from here on carry a conversion index
    IME_CHT_IMAGE_BASE = 4,
    IME_CHS_IMAGE_BASE = 15,
    EDITBOX_TEXT_STYLE = 6,
    PAGE_TEXT_STYLE = 17,
    STRING_CAPS_WARNING = 42,
    EDITBOX_COLOR_TEXT = 0xFFF0F0F0u,
    COLOR_TEXT_DISABLED = 0xFFA0A0A0u,
    COLOR_CARET = 0xFFF0F0F0u,
    COLOR_SELECTION = 0x60A096DCu,
};

HGrMaterial s_editCaretMaterial;
HGrMaterial s_editSelectionMaterial;
HFrameImageList s_editImeImageList;

// The last state logged as having no indicator, so that a state that
// lasts logs once and not on every frame.
bool s_loggedUnknown;
unsigned s_loggedLang, s_loggedMode;

struct EditBoxArtPath {
    explicit EditBoxArtPath(unsigned fileId) { ArchiveFileIdToPath(fileId, text); }
    wchar_t text[ARCHIVE_PATH_CHARS];
};

HGrMaterial SolidMaterial(uint32_t colour) {
    HGrMaterial material = GrMaterialCreateSolidEx(&colour, MATERIAL_FLAGS, 0);
    if (!material)
        LogMsg(LOG_SEVERITY_WARNING, "Edit box: cannot create a material of colour 0x%08X", colour);
    return material;
}

void CreateShared() {
    ASSERT_MSG(!s_editCaretMaterial, "!s_editCaretMaterial");
    if (!s_editCaretMaterial)
        s_editCaretMaterial = SolidMaterial(COLOR_CARET);
    if (!s_editSelectionMaterial)
        s_editSelectionMaterial = SolidMaterial(COLOR_SELECTION);
    if (!s_editImeImageList) {
        s_editImeImageList = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, EDITBOX_ART_BLEND, 0,
                                                  Coord2u{17, 17}, Coord2u{128, 128},
                                                  EditBoxArtPath(UI_EDITBOX_ART_IME_INDICATOR).text,
                                                  UI_EDITBOX_IME_IMAGE_COUNT);
        if (!s_editImeImageList)
            LogMsg(LOG_SEVERITY_WARNING, "Edit box: no input-method indicator images from art 0x%X",
                   UI_EDITBOX_ART_IME_INDICATOR);
    }
}

template <class H>
void Release(H* handle) {
    if (*handle)
        HandleClose(*handle);
    *handle = nullptr;
}

void ReleaseShared() {
    Release(&s_editCaretMaterial);
    Release(&s_editSelectionMaterial);
    Release(&s_editImeImageList);
}

void DrawMaterial(unsigned frameId, const FrameElementRecord* element, HGrMaterial material) {
    if (!material)
        return;
    const FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    HGrModel model = nullptr;
    FrameSetContentModel(frameId, &element->rect, material, &texSize, &texPos, element->layer,
                         element->model ? &model : nullptr);
    if (element->model)
        *element->model = model;
}

void DrawBackground(unsigned frameId, const FrameElementRecord* element) {
    uint32_t readOnly = 0;
    FrameSendMessage(frameId, CTL_EDIT_MSG_GET_READONLY, 0, reinterpret_cast<uintptr_t>(&readOnly));
    const unsigned art = FrameHasFocus(frameId) && !readOnly ? UI_EDITBOX_ART_FOCUSED : UI_EDITBOX_ART_PLAIN;
    FrameAddContentArt(frameId, &element->rect, EditBoxArtPath(art).text, Coord2u{32, 16}, EDITBOX_ART_BLEND, 0, element->layer,
                       reinterpret_cast<HGrModel*>(element->model));
}

void DrawIndicator(unsigned frameId, const FrameElementRecord* element) {
    const int image = UiCtlEditBoxImeImage(FrameHasFocus(frameId), EventOsGetImeLanguage(), EventOsGetImeMode());
    if (image < 0 || !s_editImeImageList)
        return;
    FrameAddContentModel(frameId, &element->rect, s_editImeImageList, (unsigned)image, element->layer,
                         reinterpret_cast<HGrModel*>(element->model));
}

void SetText(unsigned frameId, const FrameTextSetRecord* text) {
    if (!text || !text->text || !text->rect)
        return;
    const uint32_t colour = FrameIsEnabled(frameId) ? EDITBOX_COLOR_TEXT : COLOR_TEXT_DISABLED;
    FrameSetText(frameId, text->text, text->count, text->rect, text->flags, FRAME_TEXT_STYLE_DEFAULT, text->effects,
                 colour, text->params, text->models, FRAME_TEXT_LAYER);
}

int Base(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, FRAMEPROC base) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, base);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The page buttons: the small button look, whose label moves with the
// press.
int PageButton(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, const wchar_t* label) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        CtlBtnSetText(hdr->frameId, label);
        return result;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = CtlGetValue73(hdr->frameId) ? FrameRectF{6, 2, 2, 6} : FrameRectF{4, 4, 4, 4};
        return 1;
    default:
        return Base(hdr, param1, param2, UiCtlMenuBtnProc);
    }
}

}  // namespace

int UiCtlEditBoxImeImage(bool focused, unsigned imeLang, unsigned imeMode) {
    if (!focused || imeLang == IME_LANG_NONE || imeLang == IME_LANG_PENDING)
        return -1;
    unsigned image;
    if (imeMode < IME_MODE_CONVERSION)
        image = imeMode ? imeLang : 0;
    else if (imeLang == IME_LANG_CHT)
        image = (imeMode >> 16) + IME_CHT_IMAGE_BASE;
    else if (imeLang == IME_LANG_CHS)
        image = (imeMode >> 16) + IME_CHS_IMAGE_BASE;
    else
        image = UI_EDITBOX_IME_IMAGE_COUNT;
    if (image < UI_EDITBOX_IME_IMAGE_COUNT)
        return (int)image;
    if (!s_loggedUnknown || s_loggedLang != imeLang || s_loggedMode != imeMode) {
        s_loggedUnknown = true;
        s_loggedLang = imeLang;
        s_loggedMode = imeMode;
        LogMsg(LOG_SEVERITY_WARNING, "Edit box: no input-method indicator for language %u in mode 0x%X", imeLang,
               imeMode);
    }
    return -1;
}

int UiCtlEditBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        CreateShared();
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        ReleaseShared();
        return 0;
    case FRAME_MSG_CREATE: {
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_IME_STATE);
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, EDITBOX_TEXT_STYLE);
        return result;
    }
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (!element)
            return FrameDefProc(hdr, param1, param2);
        switch (element->element) {
        case CTL_EDIT_ELEMENT_BACKGROUND:
            DrawBackground(hdr->frameId, element);
            return 1;
        case CTL_EDIT_ELEMENT_CARET:
            DrawMaterial(hdr->frameId, element, s_editCaretMaterial);
            return 1;
        case CTL_EDIT_ELEMENT_IME_INDICATOR:
            DrawIndicator(hdr->frameId, element);
            return 1;
        case CTL_EDIT_ELEMENT_SELECTION:
            DrawMaterial(hdr->frameId, element, s_editSelectionMaterial);
            return 1;
        default:
            return FrameDefProc(hdr, param1, param2);
        }
    }
    case FRAME_MSG_ENABLED:
        FrameInvalidate(hdr->frameId);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_IME_STATE:
        // The indicator follows the language too, which the edit itself
        // does not watch.
        if (FrameHasFocus(hdr->frameId))
            FrameInvalidate(hdr->frameId);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {6, 3, 6, 3};
        return 1;
    case CTL_EDIT_MSG_TEXT_PARAMS:
        SetText(hdr->frameId, reinterpret_cast<const FrameTextSetRecord*>(param1));
        return 1;
    case CTL_EDIT_MSG_CAPS_WARNING:
        if (CtlEditCapsWarning* warning = reinterpret_cast<CtlEditCapsWarning*>(param2))
            *warning = {const_cast<wchar_t*>(TextEncodeId(STRING_CAPS_WARNING)), UiCtlTipProc};
        return 1;
    case CTL_EDIT_MSG_CHILD_PROCS:
        if (CtlEditChildProcs* procs = reinterpret_cast<CtlEditChildProcs*>(param2))
            *procs = {UiCtlImeCandProc, UiCtlImeReadingProc, UiCtlScrollProc};
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlImeCandProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT:
        // The panel pushed on top draws the background.
        return 1;
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        FramePushClass(hdr->frameId, UiCtlPanelProc, UI_CTL_PANEL_LOOK_4);
        return result;
    }
    case CTL_IMECAND_MSG_LAYOUT:
        if (CtlImeCandLayout* layout = reinterpret_cast<CtlImeCandLayout*>(param2))
            *layout = {UiCtlImeNextPageProc, UiCtlImePrevPageProc, UiCtlImeCandSlotProc, UiCtlScrollProc,
                       UiCtlImePageTextProc, 2.0f, 3.0f, 6.0f, 16.0f, 60.0f, 24.0f};
        return 1;
    default:
        return Base(hdr, param1, param2, CtlImeCandProc);
    }
}

int UiCtlImeReadingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (element && element->element == 0)
            return 1;
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        FramePushClass(hdr->frameId, UiCtlPanelProc, UI_CTL_PANEL_LOOK_4);
        return result;
    }
    default:
        return Base(hdr, param1, param2, CtlImeReadingProc);
    }
}

int UiCtlImeNextPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return PageButton(hdr, param1, param2, L">");
}

int UiCtlImePrevPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return PageButton(hdr, param1, param2, L"<");
}

int UiCtlImeCandSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_TEXTSEL_MSG_DRAW_NUMBER && param1) {
        // The candidate's number is centred in its column.
        FrameTextRecord record = *reinterpret_cast<const FrameTextRecord*>(param1);
        record.value1 |= (int)FRAME_TEXT_CENTER;
        return FrameDefProc(hdr, reinterpret_cast<uintptr_t>(&record), param2);
    }
    return Base(hdr, param1, param2, UiCtlTextSelectableProc);
}

int UiCtlImePageTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        int result = FrameDefProc(hdr, param1, param2);
        FrameSendMessage(hdr->frameId, CTLTEXT_MSG_SET_STYLE, PAGE_TEXT_STYLE, 0);
        return result;
    }
    return Base(hdr, param1, param2, CtlTextProc);
}
