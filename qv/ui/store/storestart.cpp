// The store's shared controls and the start page.
//
// Every store page builds on these: the store image button (its image list
// chosen by style, a pulse that draws a glow while checkout is possible),
// the price text, the panel and hover classes, the framed label, the input
// filter of store edit fields, the fly-to-cart animation of a purchase
// click, the store art material and the click sound.  Here too: the product
// codes by which the server names products, and the price texts.
//
// Image lists of the button are class-shared: made when the class is
// registered (frame message 5), released when it is torn down (6).
#include "qv/ui/store/storestart.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storeshopcart.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/store/storedetails.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    STORE_SOUND_CLICK = 175330,
    STORE_TEXT_PRICE = 33142,
    STORE_TEXT_PRICE_KIND2 = 34889,
    STORE_TEXT_PRICE_KIND3 = 34891,
    STORE_TEXT_PRICE_WITH_LIST = 78936,
    STORE_STRING_JOIN = 2,
    STORE_PRICE_CHARS = 128,
    STORE_BTN_LISTS = 5,
    STORE_BTN_IMAGE_NORMAL = 0,
    STORE_BTN_IMAGE_HOVER = 1,
    STORE_BTN_IMAGE_PRESSED = 2,
    STORE_BTN_IMAGE_GLOW = 3,
    STORE_BTN_TEXT_STYLE = 7,
    STORE_BTN_IMAGE_LAYER = 1,
    STORE_BTN_GLOW_LAYER = 2,
    STORE_BLEND = 7,
    STORE_ART_FLAGS = 18,
    // The model's colour and alpha both reach the button's art: the
    // disabled tint and the glow's pulse (layer flags 0 would draw the
    // images as they stand, whatever the model says).
    STORE_BTN_LIST_FLAGS = 26,
    STORE_PANEL_LAYER = 0,
    STORE_HOVER_LAYER = 5,
    STORE_HOVER_FLAG = 0x20,
    STORE_ART_PANEL_0 = 200552,
    STORE_ART_PANEL_1 = 200554,
    STORE_ART_HOVER = 296963,
    STORE_ART_LABEL = 366331,
    STORE_TEXT_LABEL_0 = 88096,
    STORE_TEXT_LABEL_1 = 80522,
    STORE_LABEL_TEXT_STYLES = 0x24000,
    STORE_FLY_LAYER_ART = 1,
    STORE_TINT_DISABLED = 0x8F8F8F8Fu,
    STORE_TEXT_WHITE = 0xFFFFFFFFu,
    STORE_TEXT_ENABLED = 0xFFDCDCDCu,
    STORE_TEXT_DISABLED = 0xFF808080u,
};

const unsigned s_storeBtnArt[STORE_BTN_LISTS] = {200541, 200542, 200543, 200544, 200547};
HFrameImageList s_storeBtnLists[STORE_BTN_LISTS];
unsigned s_storeBtnClassRefs;

void StoreStartArtPath(unsigned fileId, wchar_t path[ARCHIVE_PATH_CHARS]) {
    ArchiveFileIdToPath(fileId, path);
}

unsigned StoreBtnListOfStyle(unsigned styles) {
    if (styles & STORE_BTN_STYLE_LIST0)
        return 0;
    if (styles & STORE_BTN_STYLE_LIST4)
        return 4;
    if (styles & STORE_BTN_STYLE_LIST2)
        return 2;
    if (styles & STORE_BTN_STYLE_LIST1)
        return 1;
    if (styles & STORE_BTN_STYLE_LIST3)
        return 3;
    return 0;
}

// ---- image button ----

// The button applies its opacity itself (frame state 0x400, message 33):
// the frame system would give every model, the glow too, the frame's alpha
// at each fade step, wiping the pulse while a page fades.  The image is
// drawn at the opacity (times the disabled tint's alpha), the glow at the
// pulse value times the opacity, in a layer of its own above the image (in
// the image's layer, one draw of the same art, it never showed).
class CStoreImageBtn : public CCtlInstanceBase {
public:
    MathSpring pulse = {0.5f, 0, 1, 0};
    bool pulseOn = false;
    bool pressed = false;
    float opacity = 1.0f;
    unsigned imageAlpha = 255;
    HGrModel image = nullptr;
    HGrModel glow = nullptr;

    ~CStoreImageBtn() override {
        CloseImage();
        CloseGlow();
    }
    void CloseImage() {
        if (image)
            HandleClose(image);
        image = nullptr;
    }
    void CloseGlow() {
        if (glow)
            HandleClose(glow);
        glow = nullptr;
    }
    void SetAlpha() {
        if (image)
            GrModelSetAlpha(image, StoreAlpha(imageAlpha / 255.0f * opacity));
        if (glow)
            GrModelSetAlpha(glow, StoreAlpha(StoreClamp01(pulse.current) * opacity));
    }
    static float StoreClamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
    static unsigned StoreAlpha(float v) { return (unsigned)lroundf(StoreClamp01(v) * 255.0f); }
};

void StoreBtnSetTextColour(unsigned frameId) {
    const unsigned text = FrameGetChild(frameId, 0);
    if (!text)
        return;
    const bool enabled = FrameIsEnabled(frameId);
    CtlTextSetColor(text, !enabled                    ? STORE_TEXT_DISABLED
                          : FrameIsMouseOver(frameId) ? STORE_TEXT_WHITE
                                                      : STORE_TEXT_ENABLED);
}

void StoreBtnPress(const FrameMsgHdr* hdr, CStoreImageBtn* btn) {
    if (!FrameIsEnabled(hdr->frameId))
        return;
    btn->pressed = true;
    FrameNotify(hdr->frameId, 6, 0, 0);
    FrameInvalidate(hdr->frameId);
    StorePlaySound();
}

void StoreBtnDraw(const FrameMsgHdr* hdr, CStoreImageBtn* btn, const FrameContentRecord* record) {
    const unsigned list = StoreBtnListOfStyle(hdr->styles);
    HFrameImageList images = s_storeBtnLists[list];
    const bool drawImage = (record->layerMask & (1u << STORE_BTN_IMAGE_LAYER)) != 0;
    const bool drawGlow = (record->layerMask & (1u << STORE_BTN_GLOW_LAYER)) != 0;
    if (drawImage)
        btn->CloseImage();
    if (drawGlow)
        btn->CloseGlow();
    if (!images)
        return;
    const bool enabled = FrameIsEnabled(hdr->frameId);
    unsigned index = STORE_BTN_IMAGE_NORMAL;
    if (enabled && FrameIsMouseOver(hdr->frameId))
        index = STORE_BTN_IMAGE_HOVER;
    else if (btn->pressed && (hdr->styles & (STORE_BTN_STYLE_LIST0 | STORE_BTN_STYLE_LIST4)))
        index = STORE_BTN_IMAGE_PRESSED;
    const FrameRectF& r = record->frameRect;
    const float side = fminf(r.x1 - r.x0, r.y1 - r.y0);
    FrameRectF square = r;
    if (list == 0 || list == 4) {
        square.x1 = r.x0 + side;
    } else {
        square.x0 = r.x1 - side;
    }
    square.y1 = r.y0 + side;
    if (drawImage) {
        FrameAddContentModel(hdr->frameId, &square, images, index, STORE_BTN_IMAGE_LAYER, &btn->image);
        btn->imageAlpha = 255;
        if (btn->image && !enabled) {
            const uint32_t tint = STORE_TINT_DISABLED;
            GrModelSetColor(btn->image, &tint);
            btn->imageAlpha = tint >> 24;
        }
    }
    if (drawGlow && btn->pulseOn)
        FrameAddContentModel(hdr->frameId, &square, images, STORE_BTN_IMAGE_GLOW, STORE_BTN_GLOW_LAYER, &btn->glow);
    btn->SetAlpha();
}

// ---- fly-to-cart ----

class CStoreFlyToCart : public CCtlInstanceBase {
public:
    MathSpring value = {0.25f, 0, 1, 0};
    StoreFlyRecord record = {};
    bool flying = false;
};

// ---- price texts ----

void StoreStartPrint(wchar_t* out, float value) {
    char narrow[STORE_PRICE_CHARS];
    snprintf(narrow, sizeof(narrow), "%.2f", (double)value);
    unsigned i = 0;
    for (; narrow[i] && i + 1 < STORE_PRICE_CHARS; ++i)
        out[i] = (wchar_t)(unsigned char)narrow[i];
    out[i] = 0;
}

}  // namespace

// ---- product codes ----

unsigned StoreGetProductCode(unsigned product) {
    struct Run {
        unsigned first, last, code;     // code of first; the run counts up
    };
    static const Run runs[] = {
        {0, 5, 1},    {6, 6, 15},   {7, 12, 2},   {13, 13, 16}, {14, 14, 13}, {15, 15, 17}, {16, 16, 23},
        {17, 17, 21}, {18, 18, 32}, {19, 28, 3},  {29, 29, 14}, {30, 30, 22}, {31, 36, 18}, {37, 42, 19},
        {43, 48, 20}, {49, 55, 24}, {56, 56, 33}, {57, 57, 35}, {58, 59, 38}, {60, 61, 36}, {62, 62, 41},
        {63, 63, 40}, {64, 67, 42}, {68, 68, 46}, {69, 69, 47}, {70, 70, 48}, {71, 71, 50}, {72, 72, 49},
        {73, 79, 51}, {80, 80, 59}, {81, 82, 61}, {83, 83, 64}, {84, 84, 58}, {85, 85, 60}, {86, 86, 63},
        {87, 95, 65}, {96, 96, 75}, {97, 97, 74}, {98, 99, 76},
    };
    // Runs whose products share one code.
    if ((product <= 5) || (product >= 7 && product <= 12) || (product >= 31 && product <= 36) ||
        (product >= 37 && product <= 42) || (product >= 43 && product <= 48)) {
        for (const Run& run : runs)
            if (product >= run.first && product <= run.last)
                return run.code;
    }
    for (const Run& run : runs)
        if (product >= run.first && product <= run.last)
            return run.code + (product - run.first);
    return 31;
}

// ---- price texts ----

const wchar_t* StoreFormatPrice(unsigned kind, float value) {
    wchar_t printed[STORE_PRICE_CHARS];
    StoreStartPrint(printed, value);
    if (kind == 2) {
        for (wchar_t* p = printed; *p; ++p)
            if (*p == L'.')
                *p = L',';
    }
    const unsigned id = kind == 2 ? STORE_TEXT_PRICE_KIND2 : kind == 3 ? STORE_TEXT_PRICE_KIND3 : STORE_TEXT_PRICE;
    return TextEncodeIdArgs(id, TEXT_PARAM_STR1, printed, 0);
}

const wchar_t* StoreFormatPriceText(const StorePriceRecord* record) {
    const unsigned c = record->currency;
    if (c >= STORE_CURRENCIES) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: price in currency %u", c);
        return nullptr;
    }
    if (c != 0) {
        // Both texts go through the per-thread buffer: copy the first.
        const wchar_t* price = StoreFormatPrice(c, record->prices[c]);
        if (!(record->listPrice > 0))
            return price;
        TArray<wchar_t> saved;
        saved.Set(price, StrLen(price) + 1);
        const wchar_t* list = StoreFormatPrice(c, record->listPrice);
        TArray<wchar_t> listSaved;
        listSaved.Set(list, StrLen(list) + 1);
        return TextEncodeIdArgs(STORE_TEXT_PRICE_WITH_LIST, TEXT_PARAM_CODED1, listSaved.Ptr(),
                                TEXT_PARAM_CODED1 + 1, saved.Ptr(), 0);
    }
    const wchar_t* first = StoreFormatPrice(2, record->prices[2]);
    TArray<wchar_t> text;
    text.Set(first, StrLen(first) + 1);
    const wchar_t* joined = TextAppendId(text.Ptr(), STORE_STRING_JOIN);
    text.Set(joined, StrLen(joined) + 1);
    wchar_t printed[STORE_PRICE_CHARS];
    StoreStartPrint(printed, record->prices[3]);
    return TextAppendIdArgs(text.Ptr(), STORE_TEXT_PRICE_KIND3, TEXT_PARAM_STR1, printed, 0);
}

// ---- sound and art ----

void StorePlaySound() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    StoreStartArtPath(STORE_SOUND_CLICK, path);
    UiPlaySound(path, false);
}

HGrMaterial StoreArtMaterial(const wchar_t* fileName, bool tinted) {
    HGrTexture texture = GrTextureCreateFromFile(fileName, tinted ? 112 : 48);
    if (!texture)
        return nullptr;
    if (tinted)
        GrTextureAdjustColors(texture, 0, 1, 0, 0.3f, 0.8f);
    const unsigned op = STORE_BLEND;
    const uint32_t flags = STORE_ART_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0, 0);
    HandleClose(texture);
    return material;
}

// ---- image button ----

int StoreImageBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        if (!s_storeBtnClassRefs++) {
            for (unsigned i = 0; i < STORE_BTN_LISTS; ++i) {
                if (s_storeBtnLists[i]) {
                    AssertFail("!s_imgList", __FILE__, __LINE__);
                    continue;
                }
                wchar_t path[ARCHIVE_PATH_CHARS];
                StoreStartArtPath(s_storeBtnArt[i], path);
                s_storeBtnLists[i] =
                    FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, STORE_BLEND,
                                         STORE_BTN_LIST_FLAGS,
                                         Coord2u{64, 64}, Coord2u{128, 128}, path, 4);
            }
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLASS_RELEASED:
        if (s_storeBtnClassRefs && !--s_storeBtnClassRefs) {
            for (HFrameImageList& list : s_storeBtnLists) {
                if (list)
                    HandleClose(list);
                list = nullptr;
            }
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CREATE: {
        int result = CtlInstance<CStoreImageBtn>(hdr, param1, param2);
        FrameSetStateBit0400(hdr->frameId, true);
        if (hdr->param && *hdr->param)
            CtlInstanceGet<CStoreImageBtn>(hdr)->opacity = FrameGetEffectiveOpacity(hdr->frameId);
        const wchar_t* text = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        const unsigned child = FrameCreate(hdr->frameId, FRAME_STYLE_FILL_PARENT, 0, CtlTextProc, (void*)text,
                                           nullptr);
        if (child) {
            FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
            if (hdr->styles & (STORE_BTN_STYLE_LIST0 | STORE_BTN_STYLE_LIST4))
                FrameSetTextStyle(child, STORE_BTN_TEXT_STYLE);
        }
        StoreBtnSetTextColour(hdr->frameId);
        return result;
    }
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        CStoreImageBtn* btn = hdr->param && *hdr->param ? CtlInstanceGet<CStoreImageBtn>(hdr) : nullptr;
        if (btn && record && (record->layerMask & (1u << STORE_BTN_IMAGE_LAYER | 1u << STORE_BTN_GLOW_LAYER)))
            StoreBtnDraw(hdr, btn, record);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && mouse->button == 0 && hdr->param && *hdr->param)
            StoreBtnPress(hdr, CtlInstanceGet<CStoreImageBtn>(hdr));
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_OPACITY:
        if (param1 && hdr->param && *hdr->param) {
            CStoreImageBtn* btn = CtlInstanceGet<CStoreImageBtn>(hdr);
            btn->opacity = *reinterpret_cast<const float*>(param1);
            btn->SetAlpha();
        }
        return 0;
    case FRAME_MSG_ENABLED:
    case FRAME_MSG_MOUSE_OVER:
        StoreBtnSetTextColour(hdr->frameId);
        FrameInvalidate(hdr->frameId);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_RENDER: {
        if (!hdr->param || !*hdr->param)
            break;
        CStoreImageBtn* btn = CtlInstanceGet<CStoreImageBtn>(hdr);
        const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param1);
        MathSpringDamp1(&btn->pulse, rec ? rec->elapsed : 0.0f);
        if (btn->pulse.current > 0.9f && btn->pulse.target == 1.0f)
            btn->pulse.target = 0.0f;
        else if (btn->pulse.current < 0.1f && btn->pulse.target == 0.0f)
            btn->pulse.target = 1.0f;
        btn->SetAlpha();
        return 0;
    }
    case STORE_BTN_MSG_CLICK:
        if (hdr->param && *hdr->param)
            StoreBtnPress(hdr, CtlInstanceGet<CStoreImageBtn>(hdr));
        return 0;
    case STORE_BTN_MSG_PULSE: {
        if (!hdr->param || !*hdr->param)
            return 0;
        CStoreImageBtn* btn = CtlInstanceGet<CStoreImageBtn>(hdr);
        if (param1) {
            if (!btn->pulseOn)
                FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
            btn->pulseOn = true;
            btn->pulse.current = 0;
            btn->pulse.target = 1;
        } else {
            if (btn->pulseOn)
                FrameUnregisterMessage(hdr->frameId, FRAME_MSG_RENDER);
            btn->pulseOn = false;
            btn->CloseGlow();
        }
        FrameInvalidate(hdr->frameId);
        return 0;
    }
    case STORE_BTN_MSG_SET_PRESSED:
        if (hdr->param && *hdr->param) {
            CtlInstanceGet<CStoreImageBtn>(hdr)->pressed = param1 != 0;
            FrameInvalidate(hdr->frameId);
        }
        return 0;
    default:
        break;
    }
    return CtlInstance<CStoreImageBtn>(hdr, param1, param2);
}

// ---- price text ----

int StorePriceTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = CtlTextMlProc;
            query->baseCreateParam = nullptr;
        }
        return 0;
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        const StorePriceRecord* record =
            param1 ? *reinterpret_cast<const StorePriceRecord* const*>(param1) : nullptr;
        if (record)
            if (const wchar_t* text = StoreFormatPriceText(record))
                CtlTextMlSetCodedText(hdr->frameId, text);
        return result;
    }
    case STORE_PRICE_MSG_SET:
        if (const StorePriceRecord* record = reinterpret_cast<const StorePriceRecord*>(param1)) {
            const wchar_t* text = StoreFormatPriceText(record);
            CtlTextMlSetCodedText(hdr->frameId, text ? text : L"");
        }
        return 0;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- panel, hover, label, edit filter ----

int StorePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & 0x3) == 0x3) {
            FrameRectF rect = record->frameRect;
            rect.x0 -= 13;
            rect.x1 += 11;
            // Frame coordinates grow upward: above is y1.
            rect.y1 += 16;
            rect.y0 -= 26;
            wchar_t path[ARCHIVE_PATH_CHARS];
            StoreStartArtPath((hdr->classFlags & 1) ? STORE_ART_PANEL_1 : STORE_ART_PANEL_0, path);
            FrameAddContentArt(hdr->frameId, &rect, path, Coord2u{128, 128}, STORE_BLEND, STORE_ART_FLAGS,
                               STORE_PANEL_LAYER, nullptr);
        }
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            *insets = {5, 5, 5, 5};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int StoreHoverProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & STORE_HOVER_FLAG) && FrameIsMouseOver(hdr->frameId)) {
            FrameRectF rect = record->frameRect;
            rect.x0 -= 4, rect.y0 -= 4, rect.x1 += 4, rect.y1 += 4;
            wchar_t path[ARCHIVE_PATH_CHARS];
            StoreStartArtPath(STORE_ART_HOVER, path);
            FrameAddContentArt(hdr->frameId, &rect, path, Coord2u{32, 32}, STORE_BLEND, STORE_ART_FLAGS,
                               STORE_HOVER_LAYER, nullptr);
        }
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(hdr->frameId);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CStoreFramedLabel : public CCtlInstanceBase {};

int StoreFramedLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        int result = CtlInstance<CStoreFramedLabel>(hdr, param1, param2);
        const uintptr_t kind = param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 0;
        const unsigned text = kind ? STORE_TEXT_LABEL_1 : STORE_TEXT_LABEL_0;
        if (unsigned child = FrameCreate(hdr->frameId, STORE_LABEL_TEXT_STYLES | FRAME_STYLE_FILL_PARENT, 0,
                                         CtlTextProc, (void*)TextEncodeId(text), nullptr))
            FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
        return result;
    }
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & 1)) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            StoreStartArtPath(STORE_ART_LABEL, path);
            FrameSetContentArt(hdr->frameId, &record->frameRect, path, Coord2u{128, 128}, FramePointF{0, 0},
                               FramePointF{128, 128}, STORE_BLEND, STORE_ART_FLAGS, 0, nullptr);
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (query->result) {
                *query->result = FrameSizeF{128, 128};
                return 1;
            }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    return CtlInstance<CStoreFramedLabel>(hdr, param1, param2);
}

int StoreEditFilterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CHAR && (param1 == L'<' || param1 == L'>'))
        return 1;
    return FrameDefProc(hdr, param1, param2);
}

// ---- fly-to-cart ----

int StoreFlyToCartProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        int result = CtlInstance<CStoreFlyToCart>(hdr, param1, param2);
        const StoreFlyRecord* record = param1 ? *reinterpret_cast<const StoreFlyRecord* const*>(param1) : nullptr;
        if (hdr->param && *hdr->param && record) {
            CStoreFlyToCart* fly = CtlInstanceGet<CStoreFlyToCart>(hdr);
            fly->record = *record;
            // The end size is a square of the end height.
            fly->record.endWidth = record->endHeight;
            fly->flying = true;
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
            FramePointF at = {record->startX, record->startY};
            FrameSizeF size = {record->startWidth, record->startHeight};
            FrameSetPlacement(hdr->frameId, &at, &size);
        }
        return result;
    }
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & (1u << STORE_FLY_LAYER_ART)) && hdr->param && *hdr->param) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            StoreStartArtPath(CtlInstanceGet<CStoreFlyToCart>(hdr)->record.fileId, path);
            FrameSetContentArt(hdr->frameId, &record->frameRect, path, Coord2u{256, 256}, FramePointF{0, 0},
                               FramePointF{256, 256}, STORE_BLEND, STORE_ART_FLAGS, STORE_FLY_LAYER_ART, nullptr);
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_RENDER: {
        if (!hdr->param || !*hdr->param)
            break;
        CStoreFlyToCart* fly = CtlInstanceGet<CStoreFlyToCart>(hdr);
        if (!fly->flying)
            return 0;
        const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param1);
        MathSpringDamp1(&fly->value, rec ? rec->elapsed : 0.0f);
        FramePointF at;
        FrameSizeF size;
        StoreFlyToCartPlace(&fly->record, fly->value.current, &at, &size);
        FrameSetPlacement(hdr->frameId, &at, &size);
        if (fly->value.current > 0.98f) {
            fly->flying = false;
            FrameUnregisterMessage(hdr->frameId, FRAME_MSG_RENDER);
            FrameFadeOpacity(hdr->frameId, 1, 0, 0.25f, FRAME_FADE_DESTROY);
        }
        return 0;
    }
    default:
        break;
    }
    return CtlInstance<CStoreFlyToCart>(hdr, param1, param2);
}

void StoreFlyToCartPlace(const StoreFlyRecord* record, float a, FramePointF* at, FrameSizeF* size) {
    const float pi = 3.14159265f;
    at->x = record->startX + (record->endX - record->startX) * a;
    at->y = record->startY + (record->endY - record->startY) * a;
    size->w = record->startWidth + (record->endWidth - record->startWidth) * a;
    size->h = record->startHeight + (record->endHeight - record->startHeight) * a;
    at->x += cosf(2 * pi * a + pi / 2) * record->startWidth / 2;
    at->y += sinf(2 * pi * a) * record->startHeight / 2;
}

// ---- start page ----

namespace {

enum : unsigned {
    STORE_START_TEXT_TITLE = 73491,
    STORE_START_TEXT_GREETING = 73493,
    STORE_START_TEXT_TAB_MORE = 73492,
    STORE_START_TEXT_CATEGORY0 = 73494,
    STORE_START_TEXT_CATEGORY1 = 73495,
    STORE_START_ART_PANEL = 296979,
    STORE_START_TEXT_FLAGS = 64,
    STORE_START_STYLE_VIEW = 0x20300,
    STORE_START_STYLE_ROW = 0x300,
    STORE_START_STYLE_MORE = 0x20300,
    STORE_START_EX_FLAG_20000 = 0x20000,
};

void StoreStartPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
    FrameSetPlacement(frameId, &at, &size);
}

FrameSizeF StoreStartNatural(unsigned frameId, float w = 0) {
    if (!frameId)
        return FrameSizeF{0, 0};
    FrameSizeF limits = {w, 0};
    return FrameCalcDims(frameId, &limits);
}

unsigned StoreStartMarkup(unsigned parent, unsigned styles, unsigned child, unsigned textId, unsigned textStyle) {
    const unsigned text = FrameCreate(parent, styles, child, CtlTextMlProc, nullptr, nullptr);
    if (!text)
        return 0;
    FrameSetTextStyle(text, (int)textStyle);
    CtlTextMlSetCodedText(text, TextEncodeId(textId));
    return text;
}

void StoreStartDrawPanelArt(unsigned frameId, const FrameContentRecord* record) {
    if (!record || !(record->layerMask & 1))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    StoreStartArtPath(STORE_START_ART_PANEL, path);
    FrameSetContentArt(frameId, &record->frameRect, path, Coord2u{32, 32}, FramePointF{0, 0}, FramePointF{32, 24},
                       STORE_BLEND, STORE_ART_FLAGS, 0, nullptr);
}

uint64_t StoreStartAccountFlagsEx() {
    StoreAccount account;
    StoreAccountRead(&account);
    return account.flagsEx;
}

// The panel under the title: the panel art and the hidden greeting.
class CStoreStartPanel : public CUiCtl {
public:
    void OnCreate(uintptr_t) override {
        if (unsigned text = StoreStartMarkup(m_frameId, FRAME_STYLE_HIDDEN, 0, STORE_START_TEXT_GREETING, 9)) {
            CtlTextMlSetFontColor(text, STORE_TEXT_WHITE);
            FrameSendMessage(text, CTL_TEXTML_MSG_TEXT_FLAGS, STORE_START_TEXT_FLAGS, 0);
        }
    }
    void OnBuildContent(uintptr_t param) override {
        StoreStartDrawPanelArt(m_frameId, reinterpret_cast<const FrameContentRecord*>(param));
    }
    void OnResized(uintptr_t param) override {
        const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
        if (!r)
            return;
        const unsigned text = FrameGetChild(m_frameId, 0);
        const FrameSizeF t = StoreStartNatural(text, r->clientWidth);
        const float line = FrameGetFontHeight(m_frameId);
        StoreStartPlace(text, (r->clientWidth - t.w) / 2, r->clientHeight - line - t.h, t.w, t.h);
    }
    void OnSizeQuery(uintptr_t param) override {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
        if (query && query->result)
            *query->result = FrameSizeF{query->availWidth, FrameGetFontHeight(m_frameId) * 2};
    }
};

int StoreStartPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreStartPanel>(hdr, param1, param2);
}

// A category tab: the category's name and the "more" text; a click shows
// the category.
class CStoreCategoryTab : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override {
        const uintptr_t category = param ? *reinterpret_cast<const uintptr_t*>(param) : 0;
        m_category = category < STORE_CATEGORIES ? (unsigned)category : 0;
        StoreStartMarkup(m_frameId, STORE_START_STYLE_MORE, 0, STORE_START_TEXT_TAB_MORE, 1);
        if (unsigned name = StoreStartMarkup(m_frameId, 0, 1,
                                             m_category ? STORE_START_TEXT_CATEGORY1 : STORE_START_TEXT_CATEGORY0,
                                             8)) {
            CtlTextMlSetFontColor(name, STORE_TEXT_WHITE);
            FrameSendMessage(name, CTL_TEXTML_MSG_TEXT_FLAGS, STORE_START_TEXT_FLAGS, 0);
            FrameSetMouseFlags(name, 0, 0xFFFFFFFFu);
        }
    }
    void OnBuildContent(uintptr_t param) override {
        StoreStartDrawPanelArt(m_frameId, reinterpret_cast<const FrameContentRecord*>(param));
    }
    void OnMouseDown(uintptr_t param) override {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param);
        if (mouse && mouse->button == 0)
            Show();
    }
    void OnChildNotify(uintptr_t param) override {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
        if (n && n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK)
            Show();
    }
    void OnResized(uintptr_t param) override {
        const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
        if (!r)
            return;
        const float u = FrameGetFontHeight(m_frameId) / 2;
        const unsigned name = FrameGetChild(m_frameId, 1), more = FrameGetChild(m_frameId, 0);
        const FrameSizeF n = StoreStartNatural(name), m = StoreStartNatural(more);
        const float nx = (r->clientWidth - n.w) / 2, ny = r->clientHeight - u - n.h;
        StoreStartPlace(name, nx, ny, n.w, n.h);
        StoreStartPlace(more, nx + n.w + 50, ny + (n.h - m.h) / 2, m.w, m.h);
    }
    void OnSizeQuery(uintptr_t param) override {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
        if (query && query->result)
            *query->result = FrameSizeF{
                query->availWidth, FrameGetFontHeight(m_frameId) + StoreStartNatural(FrameGetChild(m_frameId, 1)).h};
    }

private:
    void Show() {
        FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, m_category, 0);
        StorePlaySound();
    }
    unsigned m_category = 0;
};

int StoreCategoryTabProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreCategoryTab>(hdr, param1, param2);
}

// Row of product tiles: each item after the previous one's width.
void StoreStartRowLayout(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    if (!items || !record)
        return;
    float x = 0;
    for (unsigned item : *items) {
        const FrameSizeF s = StoreStartNatural(item);
        StoreStartPlace(item, x, record->clientHeight - s.h, s.w, s.h);
        x += s.w;
    }
}

void StoreStartRowMeasure(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    if (!items || !query || !query->result)
        return;
    FrameSizeF size = {0, 0};
    for (unsigned item : *items) {
        const FrameSizeF s = StoreStartNatural(item);
        size.w += s.w;
        size.h = s.h > size.h ? s.h : size.h;
    }
    *query->result = size;
}

// A category column: its tab over the row of its products.
class CStoreCategoryColumn : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override {
        const uintptr_t category = param ? *reinterpret_cast<const uintptr_t*>(param) : 0;
        FrameCreate(m_frameId, 0, 0, StoreCategoryTabProc, (void*)category, nullptr);
        const unsigned row = FrameCreate(m_frameId, STORE_START_STYLE_ROW, 1, CtlFrameListProc, nullptr, nullptr);
        if (!row)
            return;
        FrameSendMessage(row, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, (uintptr_t)StoreStartRowLayout, 0);
        FrameSendMessage(row, CTL_FRAMELIST_MSG_MEASURE_HANDLER, (uintptr_t)StoreStartRowMeasure, 0);
        const unsigned span = StoreGetCurrentSpan();
        if (const ConstStoreCategory* cat = category < STORE_CATEGORIES ? ConstStoreGetCategory((unsigned)category)
                                                                         : nullptr) {
            unsigned code = 0;
            for (const ConstStoreItem* const* p = cat->first; p && p != cat->end; ++p)
                if (StoreIsInSpan(*p, span) && StoreProductListAdmits((*p)->index))
                    CtlFrameListAddItem(row, 0, code++, StoreProductTileProc, (void*)(uintptr_t)(*p)->index);
        }
    }
    void OnResized(uintptr_t param) override {
        const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
        if (!r)
            return;
        const unsigned tab = FrameGetChild(m_frameId, 0), row = FrameGetChild(m_frameId, 1);
        const float th = StoreStartNatural(tab, r->clientWidth).h;
        StoreStartPlace(tab, 0, r->clientHeight - th, r->clientWidth, th);
        const FrameSizeF s = StoreStartNatural(row);
        StoreStartPlace(row, (r->clientWidth - s.w) / 2, r->clientHeight - th - s.h, s.w, s.h);
    }
    void OnSizeQuery(uintptr_t param) override {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
        if (!query || !query->result)
            return;
        const FrameSizeF t = StoreStartNatural(FrameGetChild(m_frameId, 0), query->availWidth);
        const FrameSizeF s = StoreStartNatural(FrameGetChild(m_frameId, 1));
        *query->result = FrameSizeF{query->availWidth > s.w ? query->availWidth : s.w, t.h + s.h};
    }
};

int StoreCategoryColumnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreCategoryColumn>(hdr, param1, param2);
}

class CStoreStartPage : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
    void OnChildNotify(uintptr_t) override;
};

void CStoreStartPage::OnCreate(uintptr_t) {
    if (unsigned title = StoreStartMarkup(m_frameId, 0, STORE_START_CHILD_TITLE, STORE_START_TEXT_TITLE, 9)) {
        CtlTextMlSetFontColor(title, STORE_TEXT_WHITE);
        FrameSendMessage(title, CTL_TEXTML_MSG_TEXT_FLAGS, STORE_START_TEXT_FLAGS, 0);
    }
    FrameCreate(m_frameId, 0, STORE_START_CHILD_PANEL, StoreStartPanelProc, nullptr, nullptr);
    unsigned options = 0;
    CStoreShopCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
    if (cart)
        options = cart->optionFlags;
    const uintptr_t kind = StoreStartBannerKind(options, StoreStartAccountFlagsEx());
    FrameCreate(m_frameId, 0, STORE_START_CHILD_BANNER, StoreBannerProc, (void*)kind, nullptr);
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    if (unsigned view = FrameCreate(m_frameId, STORE_START_STYLE_VIEW, STORE_START_CHILD_CATEGORIES, UiCtlViewProc,
                                    &content, nullptr))
        for (uintptr_t category = 0; category < STORE_CATEGORIES; ++category)
            CtlFrameListAddItem(view, 0, (unsigned)category, StoreCategoryColumnProc, (void*)category);
}

void CStoreStartPage::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->childId != STORE_START_CHILD_BANNER || n->notifyId != 6)
        return;
    CStoreShopCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
    const unsigned product = StoreStartFeaturedProduct(cart ? cart->optionFlags : 0, StoreStartAccountFlagsEx());
    if (product >= STORE_PRODUCTS)
        return;
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, ConstStoreGet(product)->category, 0);
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, product, 0);
}

// Title, panel and banner from the top; the category view takes the rest
// and overlaps the banner by 3.
void CStoreStartPage::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const float w = r->clientWidth;
    float top = r->clientHeight - u;
    const unsigned title = FrameGetChild(m_frameId, STORE_START_CHILD_TITLE);
    const FrameSizeF t = StoreStartNatural(title, w - 2 * u);
    StoreStartPlace(title, u, top - t.h, t.w, t.h);
    top -= t.h;
    const unsigned panel = FrameGetChild(m_frameId, STORE_START_CHILD_PANEL);
    const float ph = StoreStartNatural(panel, w).h;
    StoreStartPlace(panel, 0, top - ph, w, ph);
    top -= ph;
    const unsigned banner = FrameGetChild(m_frameId, STORE_START_CHILD_BANNER);
    const FrameSizeF b = StoreStartNatural(banner, w);
    StoreStartPlace(banner, (w - b.w) / 2, top - b.h, b.w, b.h);
    top -= b.h - 3;
    StoreStartPlace(FrameGetChild(m_frameId, STORE_START_CHILD_CATEGORIES), 0, 0, w, top);
}

void CStoreStartPage::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const float w = query->availWidth;
    float h = u;
    h += StoreStartNatural(FrameGetChild(m_frameId, STORE_START_CHILD_TITLE), w - 2 * u).h;
    h += StoreStartNatural(FrameGetChild(m_frameId, STORE_START_CHILD_PANEL), w).h;
    h += StoreStartNatural(FrameGetChild(m_frameId, STORE_START_CHILD_BANNER), w).h - 3;
    h += StoreStartNatural(FrameGetChild(m_frameId, STORE_START_CHILD_CATEGORIES), w).h;
    *query->result = FrameSizeF{w, h};
}

}  // namespace

unsigned StoreStartBannerKind(unsigned options, uint64_t flagsEx) {
    const bool lacks = !(flagsEx & STORE_START_EX_FLAG_20000);
    const struct {
        unsigned flag;
        bool needsLack;
        unsigned kind;
    } order[] = {
        {0x4, false, 1},     {0x8, false, 4},     {0x20, false, 7},    {0x40, false, 8},   {0x40000, false, 20},
        {0x100, true, 10},   {0x80, false, 9},    {0x80000, false, 21}, {0x100, false, 10}, {0x200, false, 11},
        {0x400, false, 12},  {0x4000, false, 16}, {0x8000, false, 17}, {0x10000, false, 18}, {0x20000, false, 19},
    };
    for (const auto& o : order)
        if ((options & o.flag) && (!o.needsLack || lacks))
            return o.kind;
    return 12;
}

unsigned StoreStartFeaturedProduct(unsigned options, uint64_t flagsEx) {
    const bool lacks = !(flagsEx & STORE_START_EX_FLAG_20000);
    const struct {
        unsigned flag;
        bool needsLack;
        unsigned product;
    } order[] = {
        {0x20, false, 73},  {0x8, false, 61},    {0x40, false, 76},  {0x40000, false, 95}, {0x100, true, 17},
        {0x80, false, 79},  {0x80000, false, 98}, {0x200, false, 83}, {0x400, false, 87},   {0x20000, false, 92},
    };
    for (const auto& o : order)
        if ((options & o.flag) && (!o.needsLack || lacks))
            return o.product;
    return STORE_PRODUCT_NONE;
}

int StoreStartPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreStartPage>(hdr, param1, param2);
}
