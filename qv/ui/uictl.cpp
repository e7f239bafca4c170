// The controller dispatcher and the dialog frame.
#include "qv/ui/uictl.h"

#include <math.h>
#include <stdio.h>
#include <wchar.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/file.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmodel.h"
#include "qv/pref/prapi.h"

// ---- controller template ----

CUiCtl* UiCtlInstanceGet(const FrameMsgHdr* hdr) {
    // The parameter is a pointer to the frame's own pointer slot, so there are two separate
    // failures: no slot at all, and a slot that holds no controller yet. Both assert and return
    // null.
    if (!hdr->param) {
        AssertFail("hdr.param", __FILE__, __LINE__);
        return nullptr;
    }
    if (!*hdr->param) {
        AssertFail("ptr", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<CUiCtl*>(*hdr->param);
}

// A missing controller is no error here, unlike in UiCtlInstanceGet: the message simply goes to
// the default procedure. Handlers run first and cannot stop or answer a message through a return
// value, since the result is always that of FrameDefProc. The controller is not touched after its
// handler returns.
int UiCtlInstanceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    CUiCtl* ctl = hdr->param ? static_cast<CUiCtl*>(*hdr->param) : nullptr;
    if (ctl) {
        switch (hdr->msgId) {
            case 60: ctl->OnTimeStep(param1); break;
            case 61: ctl->OnTick(param1); break;
            case 1: ctl->OnDrawElement(param1); break;
            case 3: ctl->OnCharInput(param1); break;
            // The close query and the client insets (19) hand over param2, where the other
            // one-argument handlers get param1. A handler wired to the wrong one would read an
            // unrelated value.
            case 7: ctl->OnCloseQuery(param2); break;
            case 8: ctl->OnBuildContent(param1); break;
            case 9: ctl->OnCreate(param1); break;
            case 11: ctl->OnDestroy(); break;
            case 12: ctl->OnEnableChanged(param1); break;
            case 19: ctl->OnClientInsets(param2); break;
            case 30: ctl->OnKey(param1); break;
            case 63: ctl->OnKeyMapChanged(); break;
            case 64: ctl->OnLanguageChanged(param1); break;
            case 34: ctl->OnMouseDown(param1); break;
            case 35: ctl->OnMouseOver(param1); break;
            case 42: ctl->OnMouseMove(param1); break;
            case 44: ctl->OnMouseUp(param1); break;
            case 66: ctl->OnPostedEvent(param1); break;
            case 46: ctl->OnChildNotify(param1); break;
            case 47: ctl->OnNotify(param1, param2); break;
            case 48: ctl->OnMoved(param1); break;
            case 67: ctl->OnRender(param1); break;
            case 49: ctl->OnCustomDraw(param1); break;
            case 50: ctl->OnShowChanged(param1); break;
            case 51: ctl->OnResized(param1); break;
            case 52: ctl->OnSizeQuery(param1); break;
            case 54: ctl->OnTextDecoded(param1); break;
            case 55: ctl->OnTimer(param1); break;
            default: break;
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- dialog frame ----

namespace {

const unsigned PREF_FLAG_WINDOW_DISABLE_CLOSE = 69;
const uint32_t TITLE_COLOR = 0xFFDCDCDCu;
const uint32_t TINT_COLOR = 0x50FFFFFFu;
const unsigned TITLE_CHARS = 64;

// One image list shared by all dialogs, made when the class is registered and closed when it is
// released. While it is null, DlgContent leaves out the close box.
HFrameImageList s_imgList;

// Only the low byte of the class flags holds dialog styles. Either sizing style brings the title
// with it, so drawing, insets and hit test must all use this result rather than the raw flags.
unsigned EffectiveStyle(unsigned flags) {
    unsigned style = flags & 0xFF;
    if (style & (UI_DLG_STYLE_SIZE_WIDTH | UI_DLG_STYLE_SIZE_HEIGHT))
        style |= UI_DLG_STYLE_TITLE;
    return style;
}

// The dialog keeps its band colour in the frame's parameter slot itself, not behind a pointer.
// UiCtlInstanceProc reads the same slot as a controller pointer, so one frame cannot use it both
// ways.
uint32_t* CtlBandSlot(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<uint32_t*>(hdr->param) : nullptr; }

uint32_t BandColor(const FrameMsgHdr* hdr) {
    const uint32_t* slot = CtlBandSlot(hdr);
    return slot ? *slot : 0;
}

void ArtFile(unsigned fileId, wchar_t path[ARCHIVE_PATH_CHARS]) { ArchiveFileIdToPath(fileId, path); }

// The close box image for the frame's non-client state: 1 while the mouse
// tracks the box, 2 while it was pressed there too.
unsigned CloseImage(unsigned frameId) {
    // Both stay 0 for a frame without a record, which gives the plain image. A press that began on
    // the box but has moved off it also shows image 0, because tracking is tested first.
    unsigned click = 0, track = 0;
    if (Frame* frame = FrameGetRecord(frameId))
        FrameNonClientGetElements(frame, &click, &track);
    if (track != FRAME_NC_CLOSE)
        return 0;
    return click == FRAME_NC_CLOSE ? 2 : 1;
}

// When out is given, the model handle it receives is the caller's to close; null means the caller
// does not need it.
void AddArt(unsigned frameId, const FrameRectF& rect, unsigned art, Coord2u dims, unsigned layer, HGrModel* out) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArtFile(art, path);
    FrameAddContentArt(frameId, &rect, path, dims, 7, 0, layer, out);
}

// Builds only the layers named in the record's mask: 0x1 the colour band, 0x2 the window art, 0x4
// the close box, 0x8 the title text. Each part tests its own bit, so a partial rebuild must not
// add content of another layer.
void DlgContent(const FrameMsgHdr* hdr, const FrameContentRecord* record) {
    const unsigned id = hdr->frameId;
    const unsigned style = EffectiveStyle(hdr->classFlags);
    const uint32_t color = BandColor(hdr);
    const FrameRectF r = record->frameRect;
    // The art overhangs the frame by 3 at the sides, 5 at the bottom and 12 at the top; y grows
    // upwards. A titled frame 200 high thus has 217 of art, 32 for the title and 185 for the body.
    const FrameRectF b = {r.x0 - 3, r.y0 - 5, r.x1 + 3, r.y1 + 12};
    const bool titled = (style & UI_DLG_STYLE_TITLE) != 0;
    const bool closable = (style & UI_DLG_STYLE_CLOSE) != 0;
    const unsigned mask = record->layerMask;
    if (titled) {
        FrameRectF title = {b.x0, b.y1 - 32, b.x1, b.y1};
        FrameRectF body = {b.x0, b.y0, b.x1, b.y1 - 32};
        if (mask & 0x2)
            AddArt(id, title, UI_DLG_ART_TITLE, Coord2u{128, 32}, 1, nullptr);
        const unsigned sizing = style & (UI_DLG_STYLE_SIZE_WIDTH | UI_DLG_STYLE_SIZE_HEIGHT);
        unsigned art = UI_DLG_ART_BODY_TITLED;
        // A band colour that is not fully transparent takes precedence over the art for the sizing
        // direction. Without a sizing style the band does not change the choice of body art.
        if (sizing && (color >> 24))
            art = UI_DLG_ART_BODY_BAND;
        else if (sizing == UI_DLG_STYLE_SIZE_WIDTH)
            art = UI_DLG_ART_BODY_SIZE_WIDTH;
        else if (sizing == UI_DLG_STYLE_SIZE_HEIGHT)
            art = UI_DLG_ART_BODY_SIZE_HEIGHT;
        else if (sizing)
            art = UI_DLG_ART_BODY_SIZE_BOTH;
        // The top byte of the colour is its alpha; zero means no band. The band is inset by 10 at
        // the sides and 14 at the bottom, but reaches up to the lower edge of the title art.
        if ((mask & 0x1) && (color >> 24)) {
            HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
            if (material) {
                FrameRectF band = {body.x0 + 10, body.y0 + 14, body.x1 - 10, body.y1};
                FramePointF size = {1, 1}, pos = {0, 0};
                FrameSetContentModel(id, &band, material, &size, &pos, 0, nullptr);
                // The handle made here is closed once the content has been set, so repeated
                // rebuilds do not pile up materials.
                HandleClose(material);
            }
        }
        if (mask & 0x2)
            AddArt(id, body, art, Coord2u{128, 128}, 1, nullptr);
    } else if (mask & 0x2) {
        HGrModel model = nullptr;
        // The untitled body is the one case that needs its model back, to tint it after it has
        // been added.
        AddArt(id, b, UI_DLG_ART_BODY, Coord2u{128, 128}, 1, &model);
        if (model) {
            if (style & UI_DLG_STYLE_TINT)
                GrModelSetColor(model, &TINT_COLOR);
            HandleClose(model);
        }
    }
    if ((mask & 0x8) && titled) {
        const wchar_t* title = FrameGetTitle(id);
        const wchar_t* key = FrameGetHotkey(id);
        wchar_t text[TITLE_CHARS];
        if (key && *key)
            swprintf(text, TITLE_CHARS, L"%ls  [%ls]", title ? title : L"", key);
        else
            swprintf(text, TITLE_CHARS, L"%ls", title ? title : L"");
        // swprintf fails rather than cuts a longer text: cut it here.
        if (wcslen(title ? title : L"") + (key && *key ? wcslen(key) + 4 : 0) >= TITLE_CHARS) {
            // The added 4 in the test stands for two spaces and two brackets. A 60-character title
            // with the key F1 needs 66, so the text is rebuilt and stops at 63 characters plus the
            // terminator: the title, both spaces and the opening bracket.
            size_t n = 0;
            auto put = [&](const wchar_t* s) {
                for (; s && *s && n + 1 < TITLE_CHARS; ++s)
                    text[n++] = *s;
            };
            put(title);
            if (key && *key) {
                put(L"  [");
                put(key);
                put(L"]");
            }
            text[n] = 0;
        }
        // On a closable window the text ends 28 from the right edge. The close box of a titled
        // window starts at 24, which leaves a gap of 4.
        FrameRectF rect = {r.x0 + 16, r.y1 - 20, r.x1 - (closable ? 28.0f : 16.0f), r.y1};
        FrameSetText(id, text, (unsigned)wcslen(text), &rect, 20, 1, 0x40, TITLE_COLOR, nullptr, nullptr, 3);
    }
    if ((mask & 0x4) && closable && s_imgList) {
        // These offsets and the 16-unit size are repeated in DlgHitTest and must change together
        // with it, or the box would react somewhere other than where it is drawn. Without a title
        // the box rises 2 above the frame's top edge.
        const float dx = titled ? -8.0f : -10.0f, dy = titled ? -2.0f : 2.0f;
        FrameRectF box = {r.x1 + dx - 16, r.y1 + dy - 16, r.x1 + dx, r.y1 + dy};
        FrameAddContentModel(id, &box, s_imgList, CloseImage(id), 2, nullptr);
    }
}

void DlgInsets(unsigned style, FrameRectF* insets) {
    *insets = {9, 10, 9, 3};
    // The fields are margins in the order left, bottom, right, top. A title adds 20 to the top,
    // giving 30 normally and 23 for the thin style. A close box without a title sets the top to 16
    // for both.
    if (!(style & UI_DLG_STYLE_THIN))
        *insets = {14, 16, 14, 10};
    if (style & UI_DLG_STYLE_TITLE)
        insets->y1 += 20;
    else if (style & UI_DLG_STYLE_CLOSE)
        insets->y1 = 16;
}

// Coordinates are relative to the frame with y growing upwards. The element is written only on a
// match, so a point that hits nothing keeps the value the sender put there. The order matters: the
// close box lies within the title strip and must be tested before it.
void DlgHitTest(unsigned style, const FrameHitRecord* hit) {
    const float x = hit->x, y = hit->y, w = hit->width, h = hit->height;
    const unsigned sizing = style & (UI_DLG_STYLE_SIZE_WIDTH | UI_DLG_STYLE_SIZE_HEIGHT);
    // The grip covers 28 by 24 in the bottom right corner. In a window 300 wide it takes x from
    // 272 up to but not including 300.
    if (sizing && x >= w - 28 && x < w && y >= 0 && y < 24) {
        *hit->element = sizing == UI_DLG_STYLE_SIZE_WIDTH    ? FRAME_NC_RIGHT
                        : sizing == UI_DLG_STYLE_SIZE_HEIGHT ? FRAME_NC_BOTTOM
                                                             : FRAME_NC_BOTTOM_RIGHT;
        return;
    }
    const bool titled = (style & UI_DLG_STYLE_TITLE) != 0;
    if (style & UI_DLG_STYLE_CLOSE) {
        const float dx = titled ? -8.0f : -10.0f, dy = titled ? -2.0f : 2.0f;
        // In a titled window of 300 by 200 this accepts x from 276 to below 292 and y from 182 to
        // below 198.
        if (x >= w + dx - 16 && x < w + dx && y >= h + dy - 16 && y < h + dy) {
            *hit->element = FRAME_NC_CLOSE;
            return;
        }
    }
    if (titled && x >= 0 && x < w && y >= h - 20 && y < h)
        *hit->element = FRAME_NC_TITLE;
}

// A window placed partly off the screen, or smaller than it lets its
// content be (its minimum size; along an axis the user cannot size, the
// size its content asks for when offered the window's own size), is cut
// where the player cannot reach it: a warning names it, once until it is
// whole again.
unsigned s_notWholeFrame = 0;

// Called on each placement. A parent without a size is skipped, since positions and sizes mean
// nothing yet.
void DlgCheckWhole(unsigned frameId, unsigned style, const FramePlacedRecord* placed) {
    if (!placed || placed->parentWidth <= 0.0f || placed->parentHeight <= 0.0f)
        return;
    // Half a unit of tolerance keeps fractional layout results from counting as cut or off the
    // screen.
    const float slack = 0.5f;
    const FrameSizeF own = {placed->width, placed->height};
    const FrameSizeF asked = FrameCalcDims(frameId, &own);
    const FrameSizeI minimum = FrameGetMinSize(frameId);
    // Along a user-sized axis the player may shrink the window on purpose, so only the minimum
    // counts there; along a fixed axis the content's own request does.
    const float needW = (style & UI_DLG_STYLE_SIZE_WIDTH) ? (float)minimum.w : asked.w;
    const float needH = (style & UI_DLG_STYLE_SIZE_HEIGHT) ? (float)minimum.h : asked.h;
    const Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return;
    // The frame's rectangle is compared with the root size rather than the parent's, so a child
    // window is judged by its place on the whole screen.
    const FrameRectF& r = frame->m_rect.m_frameRect;
    const FrameSizeF screen = FrameGetRootSize();
    const bool outside =
        r.x0 < -slack || r.y0 < -slack || r.x1 > screen.w + slack || r.y1 > screen.h + slack;
    const bool cut = placed->width + slack < needW || placed->height + slack < needH;
    if (!outside && !cut) {
        // Only the window that was warned about clears the mark; another window that is whole must
        // not, or the warning would repeat.
        if (s_notWholeFrame == frameId)
            s_notWholeFrame = 0;
        return;
    }
    if (s_notWholeFrame == frameId)
        return;
    s_notWholeFrame = frameId;
    LogMsg(LOG_SEVERITY_WARNING,
           "UiCtlDlg: window %u (child %u of child %u) is not whole on the screen: %.0f,%.0f-%.0f,%.0f on %.0fx%.0f, "
           "it needs %.0fx%.0f",
           frameId, FrameGetChildId(frameId), FrameGetChildId(FrameGetParentId(frameId)), r.x0, r.y0, r.x1, r.y1,
           screen.w, screen.h, needW, needH);
}

// A sheet 64 wide has room for four cells of 16, and CloseImage picks from the first three, 0 to
// 2.
HFrameImageList CreateCloseImages() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArtFile(UI_DLG_ART_CLOSE, path);
    return FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, 7, 0, Coord2u{16, 16},
                                Coord2u{64, 16}, path, 3);
}

}  // namespace

// Decides afresh from all three conditions, so the same call serves at creation and again whenever
// the player's preference changes. A window without a close box does not take Escape either.
void UiCtlDlgRegisterKeys(unsigned frameId, bool closable, bool escapeAllowed) {
    if (closable && escapeAllowed && !PrefGetFlag(PREF_FLAG_WINDOW_DISABLE_CLOSE))
        FrameRegisterKey(frameId, FRAME_KEY_ESCAPE, 0);
    else
        FrameUnregisterKey(frameId, FRAME_KEY_ESCAPE, 0);
}

// Gives a size and a centred position to a window that has none. It returns true only if it placed
// the window; one that already has a placement or is laid out by a form is left alone.
bool UiCtlDlgPlaceUnplaced(unsigned frameId, unsigned dialogStyle) {
    FramePlacement placement = {};
    FrameGetPosition(frameId, &placement);
    if (!FrameIsValid(frameId) || !(placement.flags & FRAME_PLACE_NONE) || FrameHasFormRecord(frameId))
        return false;
    FrameSizeF parent = {0, 0};
    FrameGetViewport(frameId, nullptr, nullptr, &parent, nullptr);
    // The parent has no size yet. The window stays unplaced, so a later call can still place it.
    if (parent.w <= 0.0f || parent.h <= 0.0f)
        return false;
    // Along a user-sized axis the content is offered two thirds of the
    // parent: content that fills what it is offered takes that, content
    // that needs more asks for more and gets it.
    const bool userW = (dialogStyle & UI_DLG_STYLE_SIZE_WIDTH) != 0, userH = (dialogStyle & UI_DLG_STYLE_SIZE_HEIGHT) != 0;
    // In a parent of 900 by 600, a window sizable in width only is offered 600 by 600. The height
    // is offered whole because the content alone decides it.
    const FrameSizeF offered = {userW ? floorf(parent.w * 2.0f / 3.0f) : parent.w,
                                userH ? floorf(parent.h * 2.0f / 3.0f) : parent.h};
    const FrameSizeF asked = FrameCalcDims(frameId, &offered);
    const FrameSizeI minimum = FrameGetMinSize(frameId);
    // A fixed axis takes what the content asks for; a user-sized one takes the largest of offer,
    // request and minimum. With a parent of 900, an offer of 600, a request of 700 and a minimum
    // of 300 the result is 700.
    auto extent = [](bool userSized, float offered, float asked, float minimum, float parent) {
        float e = asked;
        if (userSized) {
            e = offered > e ? offered : e;
            e = minimum > e ? minimum : e;
        }
        // The parent's size is applied last and therefore overrides even the minimum: a request of
        // 1000 in a parent of 900 gives 900.
        return e < parent ? e : parent;
    };
    const FrameSizeF size = {extent(userW, offered.w, asked.w, (float)minimum.w, parent.w),
                             extent(userH, offered.h, asked.h, (float)minimum.h, parent.h)};
    // No anchor: the window stays centred when its parent changes size.
    const FramePointF at = {floorf((parent.w - size.w) / 2), floorf((parent.h - size.h) / 2)};
    // A width of 700 in a parent of 900 puts the window at 100. Rounding down keeps the position
    // on whole units.
    FrameSetPlacementEx(frameId, &at, &size, 0);
    return true;
}

// Most messages go on to FrameDefProc after the dialog's own work. Insets and the hit test return
// 0 at once instead, so the default handling does not run on the values written here.
int UiCtlDlgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned style = EffectiveStyle(hdr->classFlags);
    switch (hdr->msgId) {
        // Sent for the class, not for one window, so the shared close images are created here
        // rather than in the create message.
        case FRAME_MSG_CLASS_REGISTERED:
            if (s_imgList)
                AssertFail("!s_imgList", __FILE__, __LINE__);
            else
                s_imgList = CreateCloseImages();
            break;
        case FRAME_MSG_CLASS_RELEASED:
            if (s_imgList)
                HandleClose(s_imgList);
            s_imgList = nullptr;
            break;
        case FRAME_MSG_CONTENT:
            if (param1)
                DlgContent(hdr, reinterpret_cast<const FrameContentRecord*>(param1));
            break;
        case FRAME_MSG_CREATE:
            UiCtlDlgRegisterKeys(hdr->frameId, style & UI_DLG_STYLE_CLOSE, !(style & UI_DLG_STYLE_NO_ESCAPE));
            FrameRegisterMessage(hdr->frameId, PREF_MSG_FLAG_CHANGED);
            break;
        case FRAME_MSG_CLIENT_INSETS:
            if (param2)
                DlgInsets(style, reinterpret_cast<FrameRectF*>(param2));
            return 0;
        case FRAME_MSG_HIT_NONCLIENT: {
            const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
            if (hit && hit->element)
                DlgHitTest(style, hit);
            return 0;
        }
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
            if (key && key->key == FRAME_KEY_ESCAPE)
                FrameClose(hdr->frameId);
            break;
        }
        case FRAME_MSG_NONCLIENT: {
            const FrameNonClientRecord* nc = reinterpret_cast<const FrameNonClientRecord*>(param1);
            // The 4 is the layer bit that DlgContent tests for the close box, so hovering or
            // pressing rebuilds only that and not the art or the title.
            if (nc && (nc->changed & (1u << FRAME_NC_CLOSE)))
                FrameInvalidateLayers(hdr->frameId, 4);
            break;
        }
        case FRAME_MSG_PLACED:
            DlgCheckWhole(hdr->frameId, style, reinterpret_cast<const FramePlacedRecord*>(param1));
            break;
        case FRAME_MSG_MOVE_END:
        case FRAME_MSG_SIZE_END:
            if (!(style & UI_DLG_STYLE_NO_MOVE_NOTIFY)) {
                // Receivers get the address of this local variable, so they must read the id
                // during the broadcast and not keep the pointer.
                unsigned frameId = hdr->frameId;
                FrameBroadcastMessage(UI_MSG_WINDOW_MOVED, reinterpret_cast<uintptr_t>(&frameId), 0);
            }
            break;
        // Sent for any preference flag; only the one that governs closing by Escape affects the
        // registered key.
        case PREF_MSG_FLAG_CHANGED:
            if (param1 == PREF_FLAG_WINDOW_DISABLE_CLOSE)
                UiCtlDlgRegisterKeys(hdr->frameId, style & UI_DLG_STYLE_CLOSE, !(style & UI_DLG_STYLE_NO_ESCAPE));
            break;
        case UI_CTL_MSG_SET_BAND_COLOR: {
            uint32_t* slot = CtlBandSlot(hdr);
            const uint32_t* color = reinterpret_cast<const uint32_t*>(param1);
            // An unchanged colour causes no redraw. A changed one invalidates the whole frame,
            // because its alpha decides both whether the band is drawn and which body art is
            // chosen, and these are in different layers.
            if (slot && color && *color != *slot) {
                *slot = *color;
                FrameInvalidate(hdr->frameId);
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
