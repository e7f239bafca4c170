// Store browsing pages: the product page "Store", the category tabs
// "Categories" and the cart bar "NavBar" with its drop-down cart list.
//
// The product page holds the product list view and two scrolling views
// with a details page each: showing another product brings the other view
// to the front (it slides in from the right and fades in while the old one
// slides out and fades), so the two cross-fade.  Purchase clicks of a
// details page start the fly-to-cart animation towards the cart button,
// whose place the store frame finds in the cart bar.
//
// The cart bar's list and its entries follow the cart through the store's
// broadcasts; the Checkout page uses the same list in its compact form.
#include "qv/ui/store/storebrowse.h"

#include <string.h>

#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grmat.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storedetails.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllabeledit.h"
#include "qv/ui/uictlskin.h"

namespace {

// The names tell where a value goes: TEXT ids to TextEncodeId, ART ids to ArchiveFileIdToPath,
// STYLE values to FrameCreate. STORE_BROWSE_STRING_COUNT is also a text id, but it takes the count
// as an argument.
enum : unsigned {
    STORE_BROWSE_TEXT_TAB0 = 32944,
    STORE_BROWSE_TEXT_TAB1 = 32943,
    STORE_BROWSE_TEXT_CART = 32947,
    STORE_BROWSE_TEXT_CHECKOUT = 38536,
    STORE_BROWSE_TEXT_LEAVE = 38551,
    STORE_BROWSE_TEXT_CLOSE = 40,
    STORE_BROWSE_TEXT_REMOVE = 40824,
    STORE_BROWSE_TEXT_COUNT_LABEL = 34888,
    STORE_BROWSE_STRING_COUNT = 4,
    STORE_BROWSE_ART_TABS = 200548,
    STORE_BROWSE_ART_DIVIDER = 200559,
    STORE_BROWSE_STYLE_VIEW = 0x20300,
    STORE_BROWSE_STYLE_LIST_VIEW = 0xA0300,
    STORE_BROWSE_STYLE_BUTTON = 0x20300,
    STORE_BROWSE_STYLE_TAB0 = 0x10300,
    STORE_BROWSE_STYLE_TAB1 = 0x1300,
    STORE_BROWSE_STYLE_CART = 0x4300,
    STORE_BROWSE_STYLE_CHECKOUT = 0x8300,
    STORE_BROWSE_STYLE_LEAVE = 0x2300,
    STORE_BROWSE_STYLE_PRICE = 0x8300,
    STORE_BROWSE_STYLE_FLY = 32,
    STORE_BROWSE_COUNT_CHARS = 3,       // two digits and the terminator
    // Bounds both the buffer that CStoreCartEntry reads the edit into and the loop of
    // StoreCartEntryParseCount, so the two must change together.
    STORE_BROWSE_COUNT_READ = 4,
    // The slot that ties ShowCount's decode request to the answer in OnTextDecoded.
    STORE_BROWSE_DECODE_COUNT = 1,
    // Serves twice: the height of the bar's buttons, and the side of the square that
    // StoreNavBarButtonWidth adds beside a button's text.
    STORE_BROWSE_NAVBAR_HEIGHT = 32,
    STORE_BROWSE_FLY_LAYER = 3,
    STORE_BROWSE_LIST_LAYER = 2,
};

// The same 0.25 starts the springs in CStorePage::m_views, so a view's slide and its fade belong
// to one movement. Keep them in step when changing either.
const float STORE_BROWSE_FADE = 0.25f;
const float STORE_BROWSE_LIST_FADE = 0.125f;

// Asks by broadcast for the cart, which is filled in through the pointer's address before the call
// returns. The result stays null when nobody answers, so callers test it. They ask anew each time
// instead of keeping the pointer, and they do not own it.
CStoreShopCart* StoreBrowseCart() {
    CStoreShopCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
    return cart;
}

// Frame 0 is accepted and ignored, so layout code can pass the result of FrameGetChild straight
// in. Negative sizes become 0: a page 300 wide would give its details view 300 - 340 = -40, which
// is placed as 0.
void StoreBrowsePlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
    FrameSetPlacement(frameId, &at, &size);
}

// Gives a zero size for frame 0, so an absent child simply takes no room in the sums of the layout
// code. Pass w where text may wrap, because the height then depends on the width.
FrameSizeF StoreBrowseNatural(unsigned frameId, float w = 0, float h = 0) {
    if (!frameId)
        return FrameSizeF{0, 0};
    FrameSizeF limits = {w, h};
    return FrameCalcDims(frameId, &limits);
}

// Returns 0 when the frame can't be created. The text is set by a separate call afterwards, unlike
// the image buttons, which receive theirs as the create parameter.
unsigned StoreBrowseButton(unsigned parent, unsigned styles, unsigned child, unsigned textId) {
    const unsigned btn = FrameCreate(parent, styles, child, UiCtlBtnProc, nullptr, nullptr);
    if (btn)
        CtlBtnSetCodedText(btn, TextEncodeId(textId));
    return btn;
}

// The encoded text travels as the create parameter. The resulting button keeps its text in child
// 0, which is the frame that the tab and cart bar layouts measure.
unsigned StoreBrowseImageButton(unsigned parent, unsigned styles, unsigned child, unsigned textId) {
    return FrameCreate(parent, styles, child, StoreImageBtnProc, (void*)TextEncodeId(textId), nullptr);
}

// The divider image of the cart entries.
unsigned StoreBrowseDivider(unsigned parent, unsigned child) {
    // The frame is returned even if the material can't be had: the entry's layout still finds a
    // child to measure and place, just without a picture.
    const unsigned img = FrameCreate(parent, 0, child, CtlImgProc, nullptr, nullptr);
    if (!img)
        return 0;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(STORE_BROWSE_ART_DIVIDER, path);
    if (HGrMaterial material = StoreArtMaterial(path, false)) {
        CtlImgImage image = {};
        image.texSize = FramePointF{1, 1};
        image.imageSize = FrameSizeF{16, 16};
        image.material = material;
        FrameSendMessage(img, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
        // The handle obtained above is released here, and only after the message, since the image
        // record carries that handle.
        HandleClose(material);
    }
    return img;
}

// ---- the product page ----

class CStorePage : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnRender(uintptr_t) override;
    void OnChildNotify(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    // ShowCategory and ShowProduct both return at once when the value is the current one. That
    // makes repeated broadcasts harmless and keeps running animations from starting again.
    void ShowCategory(unsigned category);
    void ShowProduct(unsigned product);

    // Child code of the view that shows the current product. Starting at VIEW2 makes the first
    // product open in VIEW1.
    unsigned m_front = STORE_PAGE_CHILD_VIEW2;
    // The start value of -1 differs from every real category and also from STORE_CATEGORIES, which
    // stands for "no category" after a purchase.
    unsigned m_category = (unsigned)-1;
    // Indexed by child code minus STORE_PAGE_CHILD_VIEW1. A target of 1 means in place, 0 means
    // out beyond the right edge; OnRender turns the current value into a position.
    MathSpring m_views[2] = {{0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}};
    // With -1 as the start value, a request to show product -1 on a fresh page does nothing.
    unsigned m_product = (unsigned)-1;
    MathSpring m_list = {0.125f, 0, 0, 0};
};

void CStorePage::OnCreate(uintptr_t) {
    if (unsigned list = FrameCreate(m_frameId, 0, STORE_PAGE_CHILD_LIST, StoreProductListProc, nullptr, nullptr))
        FramePushClass(list, StorePanelProc, 0);
    // Both views get a details page at once and stay at opacity 0 until ShowProduct fades one in.
    // The loop needs the two view codes to be neighbours, as do the index sums on m_views.
    for (unsigned child = STORE_PAGE_CHILD_VIEW1; child <= STORE_PAGE_CHILD_VIEW2; ++child) {
        CtlViewCreate content = {0, StoreDetailsProc, nullptr};
        if (unsigned view = FrameCreate(m_frameId, STORE_BROWSE_STYLE_VIEW, child, UiCtlViewProc, &content,
                                        nullptr)) {
            FramePushClass(view, StorePanelProc, 0);
            FrameSetOpacity(view, 0);
        }
    }
    // Preset to the first invalid value: if no one answers the broadcast, the test below fails and
    // the page starts without a category.
    unsigned category = STORE_CATEGORIES;
    FrameBroadcastMessage(STORE_MSG_GET_CATEGORY, 0, (uintptr_t)&category);
    if (category < STORE_CATEGORIES)
        ShowCategory(category);
    FrameRegisterMessage(m_frameId, FRAME_MSG_RENDER);
    FrameRegisterMessage(m_frameId, STORE_MSG_SHOW_PRODUCT);
    FrameRegisterMessage(m_frameId, STORE_MSG_CATEGORY_SHOWN);
}

// Runs for the category found at creation and for each STORE_MSG_CATEGORY_SHOWN broadcast.
void CStorePage::ShowCategory(unsigned category) {
    if (category == m_category)
        return;
    m_category = category;
    // No product of the category is chosen yet: the list stays out.
    m_list.target = 0;
}

// Swaps the roles of the two views. With VIEW2 in front, VIEW1 becomes the front, its spring heads
// for 1 and VIEW2's for 0; the next product swaps them back. Only targets and fades are set here,
// while the movement itself happens in OnRender.
void CStorePage::ShowProduct(unsigned product) {
    if (product == m_product)
        return;
    // Must be stored before the broadcast further down. This page is registered for
    // STORE_MSG_SHOW_PRODUCT itself, so the message can come back here, and the comparison at the
    // top then ends the second call instead of swapping the views again.
    m_product = product;
    const unsigned oldFront = m_front;
    m_front = oldFront == STORE_PAGE_CHILD_VIEW2 ? STORE_PAGE_CHILD_VIEW1 : STORE_PAGE_CHILD_VIEW2;
    m_views[m_front - STORE_PAGE_CHILD_VIEW1].target = 1;
    m_views[oldFront - STORE_PAGE_CHILD_VIEW1].target = 0;
    const unsigned oldView = FrameGetChild(m_frameId, oldFront);
    const unsigned newView = FrameGetChild(m_frameId, m_front);
    if (oldView)
        FrameFadeOpacity(oldView, 1, 0, STORE_BROWSE_FADE, 0);
    if (newView)
        FrameFadeOpacity(newView, 0, 1, STORE_BROWSE_FADE, 0);
    // For -1 the views still change places, but no details page is told of a product and nothing
    // is broadcast.
    if (product != (unsigned)-1) {
        // The details page gets its product by a direct message to the new front view alone, so
        // the outgoing view keeps showing the old product while it fades.
        if (newView)
            FrameSendMessage(newView, STORE_DETAILS_MSG_SHOW, product, 0);
        FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, product, 0);
    }
}

// Advances the three springs by the elapsed time and places the children from their current
// values, on every render message. A missing record counts as no time passed, so nothing moves.
// Sizes are read afresh each time, which is why the page needs no OnResized.
void CStorePage::OnRender(uintptr_t param) {
    const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param);
    const float dt = rec ? rec->elapsed : 0.0f;
    MathSpringDamp1(&m_list, dt);
    MathSpringDamp1(&m_views[0], dt);
    MathSpringDamp1(&m_views[1], dt);
    FramePointF pos;
    FrameSizeF size;
    FrameGetViewport(m_frameId, &pos, &size, nullptr, nullptr);
    const float w = size.w, h = size.h;
    // y grows upwards from the lower edge. At a current value of 0 the list lies at x -340 and
    // ends at -50, fully outside on the left; its lower edge stays at 66 and it reaches the top of
    // the page.
    StoreBrowsePlace(FrameGetChild(m_frameId, STORE_PAGE_CHILD_LIST), 330 * m_list.current - 340, 66, 290, h - 66);
    for (unsigned i = 0; i < 2; ++i) {
        const unsigned view = FrameGetChild(m_frameId, STORE_PAGE_CHILD_VIEW1 + i);
        if (!view)
            continue;
        // The view takes its natural size, capped to the page. On a page of 1024 by 768 the cap is
        // 684 by 583: from x 315 to 999, leaving 25 at the right, and from y 160 to 743, leaving
        // 25 at the top.
        const FrameSizeF want = StoreBrowseNatural(view, w - 340, h - 185);
        const float vw = want.w < w - 340 ? want.w : w - 340;
        const float vh = want.h < h - 185 ? want.h : h - 185;
        // The top edge is fixed at h - 25 whatever the height, so a short details page hangs from
        // the top. At current 0 the x is w + 315, past the right edge; at 1 it is 315.
        StoreBrowsePlace(view, (1 - m_views[i].current) * w + 315, h - vh - 25, vw, vh);
    }
}

// Turns a view's "added" notification into a flight. The start comes from the details page's
// record, mapped into this page's coordinates, and the end from the parent, which is asked by
// notification for the cart button's rectangle.
void CStorePage::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->notifyId != 6 || (n->childId != STORE_PAGE_CHILD_VIEW1 && n->childId != STORE_PAGE_CHILD_VIEW2))
        return;
    const StoreDetailsAdded* added = reinterpret_cast<const StoreDetailsAdded*>(n->param1);
    if (!added)
        return;
    FramePointF start = {0, 0};
    FrameMapPoint(&start, 0, &added->position, m_frameId);
    // Order is left, bottom, right, top, the same as CStoreNavBar writes for STORE_PAGE_MSG_71.
    // The parent has to fill it during the notification, because it is read right afterwards; left
    // unfilled, the flight ends at 0, 0 with no size.
    float cart[4] = {0, 0, 0, 0};
    FrameNotify(m_frameId, 6, 0, (uintptr_t)cart);
    StoreFlyRecord fly = {};
    fly.fileId = added->artFileId;
    fly.startX = start.x;
    fly.startY = start.y;
    fly.startWidth = added->size.w;
    fly.startHeight = added->size.h;
    fly.endWidth = cart[2] - cart[0];
    fly.endHeight = cart[3] - cart[1];
    // The end point is the middle of the button's upper edge. A rectangle of 600, 0, 700, 32 gives
    // a width of 100, a height of 32 and the point 650, 32.
    fly.endX = cart[0] + fly.endWidth / 2;
    fly.endY = cart[3];
    // One child code serves all flights, so a flight still under way is destroyed before the next
    // begins. Quick clicks show only the latest one.
    if (unsigned old = FrameGetChild(m_frameId, STORE_PAGE_CHILD_FLY))
        FrameDestroy(old);
    if (unsigned f = FrameCreate(m_frameId, STORE_BROWSE_STYLE_FLY, STORE_PAGE_CHILD_FLY, StoreFlyToCartProc, &fly,
                                 nullptr))
        FrameSetLayer(f, STORE_BROWSE_FLY_LAYER);
}

// Returning true marks a message as handled. The two store broadcasts arrive because OnCreate
// registered them; other messages give false.
bool CStorePage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case STORE_PAGE_MSG_70:
        // A purchase completed: back to no category.
        if (m_category != STORE_CATEGORIES)
            m_list.target = 0;
        // STORE_CATEGORIES is no real category, so whichever category is shown next differs from
        // it and passes the test in ShowCategory, even the one that was shown before the purchase.
        m_category = STORE_CATEGORIES;
        FrameBroadcastMessage(STORE_MSG_CLOSE_CART_LIST, 0, 0);
        return true;
    case STORE_MSG_CATEGORY_SHOWN:
        ShowCategory((unsigned)param1);
        return true;
    case STORE_MSG_SHOW_PRODUCT:
        ShowProduct((unsigned)param1);
        return true;
    default:
        return false;
    }
}

// ---- the category tabs ----

class CStoreCategories : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnBuildContent(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnChildNotify(uintptr_t) override;
};

void CStoreCategories::OnCreate(uintptr_t) {
    StoreBrowseImageButton(m_frameId, STORE_BROWSE_STYLE_TAB0, STORE_CATEGORIES_CHILD_TAB0, STORE_BROWSE_TEXT_TAB0);
    StoreBrowseImageButton(m_frameId, STORE_BROWSE_STYLE_TAB1, STORE_CATEGORIES_CHILD_TAB1, STORE_BROWSE_TEXT_TAB1);
}

void CStoreCategories::OnBuildContent(uintptr_t param) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param);
    // Draws only when bit 0 of the layer mask is set; requests for other layers alone are left
    // untouched.
    if (!record || !(record->layerMask & 1))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(STORE_BROWSE_ART_TABS, path);
    FrameSetContentArt(m_frameId, &record->frameRect, path, Coord2u{256, 64}, FramePointF{0, 0},
                       FramePointF{256, 66}, 7, 18, 0, nullptr);
}

// From the right: a gap of 50, tab 0, another 50, tab 1.
void CStoreCategories::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    // For a client area of 800 by 32 and texts 100 and 80 wide: tab 0 is 132 wide at x 618, right
    // moves from 750 to 568, and tab 1 is 112 wide at x 456. A missing tab takes neither width nor
    // gap.
    float right = r->clientWidth - 50;
    for (unsigned child = STORE_CATEGORIES_CHILD_TAB0; child <= STORE_CATEGORIES_CHILD_TAB1; ++child) {
        const unsigned tab = FrameGetChild(m_frameId, child);
        if (!tab)
            continue;
        // An image button's natural width: its text beside the image square.
        const float w = StoreBrowseNatural(FrameGetChild(tab, 0)).w + r->clientHeight;
        StoreBrowsePlace(tab, right - w, 0, w, r->clientHeight);
        right -= w + 50;
    }
}

// Acts on clicks of the two tabs. It marks the clicked tab as pressed and releases the other, so
// one at most stays down, then asks for the category by broadcast.
void CStoreCategories::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->notifyId != 6 || n->childId > STORE_CATEGORIES_CHILD_TAB1)
        return;
    StorePlaySound();
    for (unsigned child = STORE_CATEGORIES_CHILD_TAB0; child <= STORE_CATEGORIES_CHILD_TAB1; ++child)
        if (unsigned tab = FrameGetChild(m_frameId, child))
            FrameSendMessage(tab, STORE_BTN_MSG_SET_PRESSED, child == n->childId ? 1 : 0, 0);
    // The numbering is crossed: tab 0 asks for category 1 and tab 1 for category 0. This is a
    // request; the product page reacts to STORE_MSG_CATEGORY_SHOWN, not to this message.
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, n->childId == STORE_CATEGORIES_CHILD_TAB0 ? 1 : 0, 0);
}

// ---- the cart bar ----

class CStoreNavBar : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnRender(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
    void OnChildNotify(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    // Sets only the target, so the list opens or closes over the following renders. The target is
    // exactly 0 or 1, which lets OnRender and the cart button compare it with ==.
    void SetListOpen(bool open) { m_opening.target = open ? 1.0f : 0.0f; }
    MathSpring m_opening = {0.25f, 0, 0, 0};
    // Records which fade was started last. OnRender tests it so that each crossing of the
    // threshold starts one fade and not a new one on every render.
    bool m_listVisible = false;
};

void CStoreNavBar::OnCreate(uintptr_t) {
    StoreBrowseImageButton(m_frameId, STORE_BROWSE_STYLE_CART, STORE_NAVBAR_CHILD_CART, STORE_BROWSE_TEXT_CART);
    // Checkout starts disabled and is enabled later, either by the list's HAS_ENTRIES notification
    // or by STORE_PAGE_MSG_73.
    StoreBrowseImageButton(m_frameId, STORE_BROWSE_STYLE_CHECKOUT | FRAME_STYLE_DISABLED, STORE_NAVBAR_CHILD_CHECKOUT,
                           STORE_BROWSE_TEXT_CHECKOUT);
    StoreBrowseImageButton(m_frameId, STORE_BROWSE_STYLE_LEAVE, STORE_NAVBAR_CHILD_LEAVE, STORE_BROWSE_TEXT_LEAVE);
    if (unsigned list = FrameCreate(m_frameId, 0, STORE_NAVBAR_CHILD_LIST, StoreCartListProc, nullptr, nullptr)) {
        FrameSetLayer(list, STORE_BROWSE_LIST_LAYER);
        // Invisible at first, matching m_listVisible = false; the two must agree or the first fade
        // would be left out.
        FrameSetOpacity(list, 0);
    }
    FrameRegisterMessage(m_frameId, FRAME_MSG_RENDER);
    FrameRegisterMessage(m_frameId, STORE_MSG_CLOSE_CART_LIST);
}

void CStoreNavBar::OnRender(uintptr_t param) {
    const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param);
    MathSpringDamp1(&m_opening, rec ? rec->elapsed : 0.0f);
    const unsigned list = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_LIST);
    if (!list)
        return;
    FrameSizeF size;
    FrameGetViewport(m_frameId, nullptr, &size, nullptr, nullptr);
    const float v = m_opening.current;
    // The upper edge stays at -61, below the bar, while the lower edge moves down. At v = 0.5 the
    // list is 185 high and starts at y -246; fully open it is 370 high at y -431. The x leaves 10
    // free at the right: 385 - 375.
    StoreBrowsePlace(list, size.w - 385, -61 - 370 * v, 375, 370 * v);
    // Fading waits until the list is about 55 high (0.15 of 370), in both directions. A list that
    // is closed again before it reaches that height therefore never becomes visible.
    if (m_opening.target == 0 && v < 0.15f && m_listVisible) {
        m_listVisible = false;
        FrameFadeOpacity(list, 1, 0, STORE_BROWSE_LIST_FADE, 0);
    } else if (m_opening.target == 1 && v > 0.15f && !m_listVisible) {
        m_listVisible = true;
        FrameFadeOpacity(list, 0, 1, STORE_BROWSE_LIST_FADE, 0);
    }
}

// Width of an image button: its text plus a square as wide as the bar is high. A text 100 wide
// gives 132, and a missing button gives 0.
float StoreNavBarButtonWidth(unsigned btn) {
    if (!btn)
        return 0;
    const unsigned text = FrameGetChild(btn, 0);
    return StoreBrowseNatural(text).w + STORE_BROWSE_NAVBAR_HEIGHT;
}

// Leave, cart and checkout in a row, half a line height apart.
void CStoreNavBar::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float gap = FrameGetFontHeight(m_frameId) / 2;
    float x = 0;
    const unsigned order[3] = {STORE_NAVBAR_CHILD_LEAVE, STORE_NAVBAR_CHILD_CART, STORE_NAVBAR_CHILD_CHECKOUT};
    for (unsigned child : order) {
        const unsigned btn = FrameGetChild(m_frameId, child);
        const float w = StoreNavBarButtonWidth(btn);
        StoreBrowsePlace(btn, x, r->clientHeight - STORE_BROWSE_NAVBAR_HEIGHT, w, STORE_BROWSE_NAVBAR_HEIGHT);
        x += w + gap;
    }
}

void CStoreNavBar::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    // One whole line height covers the two half-line gaps between the three buttons: 20 + 360 =
    // 380 in the example of OnResized. The loop relies on the codes from cart to leave being
    // consecutive with checkout among them.
    float w = FrameGetFontHeight(m_frameId);
    for (unsigned child = STORE_NAVBAR_CHILD_CART; child <= STORE_NAVBAR_CHILD_LEAVE; ++child)
        w += StoreNavBarButtonWidth(FrameGetChild(m_frameId, child));
    *query->result = FrameSizeF{w, (float)STORE_BROWSE_NAVBAR_HEIGHT};
}

// Collects the clicks of the bar and the reports of its list. Checkout leads to notification 70
// from the bar's own button and from the list's button alike, so the parent handles one case;
// leaving is 71.
void CStoreNavBar::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    switch (n->childId) {
    case STORE_NAVBAR_CHILD_CART:
        // Toggles on the target, not on the current position, so a click during the movement turns
        // it round at once.
        if (n->notifyId == 6 && FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_LIST))
            SetListOpen(m_opening.target == 0);
        break;
    case STORE_NAVBAR_CHILD_CHECKOUT:
        if (n->notifyId == 6)
            FrameNotify(m_frameId, 70, 0, 0);
        break;
    case STORE_NAVBAR_CHILD_LEAVE:
        if (n->notifyId == 6)
            FrameNotify(m_frameId, 71, 0, 0);
        break;
    case STORE_NAVBAR_CHILD_LIST:
        if (n->notifyId == STORE_CART_LIST_NOTIFY_CHECKOUT) {
            FrameNotify(m_frameId, 70, 0, 0);
        } else if (n->notifyId == STORE_CART_LIST_NOTIFY_CLOSE) {
            SetListOpen(false);
            FrameInvalidate(FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_CART));
        } else if (n->notifyId == STORE_CART_LIST_NOTIFY_HAS_ENTRIES) {
            // The list sends this after every cart change it hears of, so adding a product or
            // changing a count opens the drop-down, and emptying the cart closes it.
            const bool has = n->param1 != 0;
            if (unsigned cart = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_CART))
                FrameSendMessage(cart, STORE_BTN_MSG_PULSE, has ? 1 : 0, 0);
            // Checkout only while it is possible: an entry of count 0
            // keeps it off although the cart holds entries.
            const CStoreShopCart* cart = StoreBrowseCart();
            if (unsigned checkout = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_CHECKOUT))
                FrameEnable(checkout, has && cart && StoreCartCanCheckout(cart) ? 1 : 0);
            SetListOpen(has);
        }
        break;
    default:
        break;
    }
}

bool CStoreNavBar::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    // Reports the cart button's rectangle as left, bottom, right, top. Without a button the
    // caller's array is left as it was, so the caller should preset it.
    case STORE_PAGE_MSG_71: {
        float* rect = reinterpret_cast<float*>(param2);
        const unsigned cart = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_CART);
        if (!rect || !cart)
            return true;
        FramePointF pos = {0, 0};
        FrameSizeF size = {0, 0};
        FrameGetViewport(cart, &pos, &size, nullptr, nullptr);
        rect[0] = pos.x;
        rect[1] = pos.y;
        rect[2] = pos.x + size.w;
        rect[3] = pos.y + size.h;
        return true;
    }
    case STORE_PAGE_MSG_72:
        // The cart was emptied after the question: ask to leave again.
        if (unsigned leave = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_LEAVE))
            FrameSendMessage(leave, STORE_BTN_MSG_CLICK, 0, 0);
        return true;
    case STORE_PAGE_MSG_73: {
        if (unsigned cart = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_CART))
            FrameSendMessage(cart, STORE_BTN_MSG_PULSE, param1 ? 1 : 0, 0);
        // Checkout is possible exactly while the store frame says so.
        if (unsigned checkout = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_CHECKOUT))
            FrameEnable(checkout, param1 ? 1 : 0);
        return true;
    }
    // Closes the list and stops the cart button's pulse. CStorePage broadcasts this when a
    // purchase has completed.
    case STORE_MSG_CLOSE_CART_LIST:
        SetListOpen(false);
        if (unsigned cart = FrameGetChild(m_frameId, STORE_NAVBAR_CHILD_CART))
            FrameSendMessage(cart, STORE_BTN_MSG_PULSE, 0, 0);
        return true;
    default:
        return false;
    }
}

// ---- the cart list ----

class CStoreCartList : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnChildNotify(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    // The style bit chosen at creation decides the form. It also goes to each entry, so that list
    // and entries lay themselves out alike.
    bool Compact() const { return FrameTestStyles(m_frameId, STORE_CART_LIST_STYLE_COMPACT) != 0; }
    unsigned View() const { return FrameGetChild(m_frameId, STORE_CART_LIST_CHILD_VIEW); }
    void AddEntry(unsigned product);
    unsigned FindEntry(unsigned product);
    void AfterChange();
    // Child code for the next entry, counted up and not reused. A removed entry lives on while it
    // fades, so a product added again in that time needs a code of its own.
    unsigned m_nextCode = 0;
};

// Builds the view, the two buttons of the drop-down form, and one entry per product in the cart.
// The broadcasts registered at the end report later changes only, so what the cart already holds
// has to be added here.
void CStoreCartList::OnCreate(uintptr_t) {
    const bool compact = Compact();
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    FrameCreate(m_frameId, compact ? STORE_BROWSE_STYLE_VIEW : STORE_BROWSE_STYLE_LIST_VIEW, STORE_CART_LIST_CHILD_VIEW,
                UiCtlViewProc, &content, nullptr);
    CStoreShopCart* cart = StoreBrowseCart();
    if (!compact) {
        const bool empty = !cart || !cart->entries.Count();
        StoreBrowseButton(m_frameId, STORE_BROWSE_STYLE_BUTTON | (empty ? (unsigned)FRAME_STYLE_DISABLED : 0u),
                          STORE_CART_LIST_CHILD_CHECKOUT, STORE_BROWSE_TEXT_CHECKOUT);
        StoreBrowseButton(m_frameId, STORE_BROWSE_STYLE_BUTTON, STORE_CART_LIST_CHILD_CLOSE, STORE_BROWSE_TEXT_CLOSE);
    }
    FramePushClass(m_frameId, StorePanelProc, compact ? 0 : 1);
    if (cart)
        for (const StoreCartEntry& entry : cart->entries)
            if (entry.record)
                AddEntry(entry.record->index);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_ADDED);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_REMOVED);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_COUNT);
}

// The product number itself is the create parameter, not a pointer to it;
// CStoreCartEntry::OnCreate reads it back through the pointer it is handed.
void CStoreCartList::AddEntry(unsigned product) {
    const unsigned view = View();
    if (!view)
        return;
    const unsigned styles = Compact() ? (unsigned)STORE_CART_LIST_STYLE_COMPACT : 0u;
    const unsigned entry = CtlFrameListAddItem(view, styles, m_nextCode++, StoreCartEntryProc,
                                               (void*)(uintptr_t)product);
    if (entry)
        FrameFadeOpacity(entry, 0, 1, STORE_BROWSE_FADE, FRAME_FADE_FROM_SOURCE);
}

// Asks each entry which product it shows, because child codes are mere serial numbers and an entry
// can change its product on STORE_MSG_CART_REPLACED. Returns 0 when there is no match.
unsigned CStoreCartList::FindEntry(unsigned product) {
    const unsigned view = View();
    const unsigned list = view ? CtlViewGetPage(view) : 0;
    if (!list)
        return 0;
    for (unsigned child = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, child)) {
        // An old entry of the same product may still be going away; passing it over leaves the
        // message for the live one.
        if (FrameIsDestroying(child))
            continue;
        // Reset for each child, so an entry that doesn't answer can't pass for the previous one's
        // product.
        unsigned shown = STORE_PRODUCT_NONE;
        FrameSendMessage(child, STORE_CART_ENTRY_MSG_GET_PRODUCT, 0, (uintptr_t)&shown);
        if (shown == product)
            return child;
    }
    return 0;
}

// Reports to the cart bar and updates the list's own checkout button. Both answers come from the
// cart, not from the entry frames, since a removed entry is still present while it fades. The
// compact form has neither a button nor a bar to inform.
void CStoreCartList::AfterChange() {
    if (Compact())
        return;
    const CStoreShopCart* cart = StoreBrowseCart();
    const bool has = cart && cart->entries.Count() != 0;
    FrameNotify(m_frameId, STORE_CART_LIST_NOTIFY_HAS_ENTRIES, has ? 1 : 0, 0);
    if (unsigned checkout = FrameGetChild(m_frameId, STORE_CART_LIST_CHILD_CHECKOUT))
        FrameEnable(checkout, cart && StoreCartCanCheckout(cart) ? 1 : 0);
}

// Compact: the view with a margin of 10.  Drop-down: checkout at the top
// right, close to its left, the view below them.
void CStoreCartList::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float w = r->clientWidth, h = r->clientHeight;
    if (Compact()) {
        StoreBrowsePlace(View(), 10, 0, w - 10, h - 10);
        return;
    }
    const unsigned checkout = FrameGetChild(m_frameId, STORE_CART_LIST_CHILD_CHECKOUT);
    const unsigned close = FrameGetChild(m_frameId, STORE_CART_LIST_CHILD_CLOSE);
    const FrameSizeF c = StoreBrowseNatural(checkout), k = StoreBrowseNatural(close);
    StoreBrowsePlace(checkout, w - 10 - c.w, h - 10 - c.h, c.w, c.h);
    StoreBrowsePlace(close, w - 20 - c.w - k.w, h - 10 - k.h, k.w, k.h);
    // With h 370 and a checkout button 30 high, the button lies at y 330 and the view runs from 10
    // to 320. The cart bar makes the list only a few units high while it opens: at h 37 the sum is
    // -23, and the view is held at 1.
    float viewH = h - (20 + c.h) - 10;
    if (viewH < 1)
        viewH = 1;
    StoreBrowsePlace(View(), 10, h - (20 + c.h) - viewH, w - 20, viewH);
}

void CStoreCartList::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    if (n->childId == STORE_CART_LIST_CHILD_CHECKOUT) {
        StorePlaySound();
        FrameNotify(m_frameId, STORE_CART_LIST_NOTIFY_CHECKOUT, 0, 0);
    } else if (n->childId == STORE_CART_LIST_CHILD_CLOSE) {
        StorePlaySound();
        FrameNotify(m_frameId, STORE_CART_LIST_NOTIFY_CLOSE, 0, 0);
    }
}

bool CStoreCartList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case STORE_MSG_CART_ADDED:
        AddEntry((unsigned)param1);
        AfterChange();
        return true;
    case STORE_MSG_CART_REMOVED:
        // The entry destroys itself at the end of its fade. AfterChange needn't wait for that.
        if (unsigned entry = FindEntry((unsigned)param1))
            FrameFadeOpacity(entry, 1, 0, STORE_BROWSE_FADE, FRAME_FADE_DESTROY);
        AfterChange();
        return true;
    case STORE_MSG_CART_COUNT: {
        const StoreCartCountChange* change = reinterpret_cast<const StoreCartCountChange*>(param1);
        if (change)
            if (unsigned entry = FindEntry(change->product))
                FrameSendMessage(entry, STORE_CART_ENTRY_MSG_SET_COUNT, change->count, 0);
        AfterChange();
        return true;
    }
    default:
        return false;
    }
}

// ---- a cart entry ----

class CStoreCartEntry : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
    void OnChildNotify(uintptr_t) override;
    void OnTextDecoded(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    bool Compact() const { return FrameTestStyles(m_frameId, STORE_CART_LIST_STYLE_COMPACT) != 0; }
    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    void ShowPrice();
    void ShowName();
    void ColourName(unsigned count);
    void ShowCount(unsigned count);
    // Below STORE_PRODUCTS or else STORE_PRODUCT_NONE. The price, the name and the notifications
    // are guarded by that range, so an entry with a bad product builds its children but leaves
    // both texts unset and ignores clicks.
    unsigned m_product = STORE_PRODUCT_NONE;
};

void CStoreCartEntry::OnCreate(uintptr_t param) {
    // The parameter points at the create value, and that value is the product number which
    // AddEntry cast to a pointer.
    const uintptr_t product = param ? *reinterpret_cast<const uintptr_t*>(param) : (uintptr_t)STORE_PRODUCT_NONE;
    m_product = product < STORE_PRODUCTS ? (unsigned)product : STORE_PRODUCT_NONE;
    if (m_product == STORE_PRODUCT_NONE)
        LogMsg(LOG_SEVERITY_WARNING, "Store: cart entry for product %u", (unsigned)product);
    StoreBrowseButton(m_frameId, STORE_BROWSE_STYLE_BUTTON, STORE_CART_ENTRY_CHILD_REMOVE, STORE_BROWSE_TEXT_REMOVE);
    UiCtlLabelEditCreate edit = {CTL_EDIT_STYLE_NUMERIC, TextEncodeId(STORE_BROWSE_TEXT_COUNT_LABEL)};
    if (unsigned count = FrameCreate(m_frameId, 0, STORE_CART_ENTRY_CHILD_COUNT, UiCtlLabelEditProc, &edit, nullptr)) {
        FrameSendMessage(count, CTL_EDIT_MSG_SET_MAX_CHARS, STORE_BROWSE_COUNT_CHARS, 0);
        FramePushClass(count, StoreEditFilterProc, 0);
    }
    FrameCreate(m_frameId, 0, STORE_CART_ENTRY_CHILD_NAME, CtlTextProc, nullptr, nullptr);
    // The price control starts from a zero record; ShowPrice replaces it below if the cart
    // answers.
    StorePriceRecord zero = {};
    FrameCreate(m_frameId, STORE_BROWSE_STYLE_PRICE, STORE_CART_ENTRY_CHILD_PRICE, StorePriceTextProc, &zero, nullptr);
    StoreBrowseDivider(m_frameId, STORE_CART_ENTRY_CHILD_DIVIDER);
    ShowName();
    ShowPrice();
    if (const CStoreShopCart* cart = StoreBrowseCart())
        ShowCount(StoreCartGetCount(cart, m_product));
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_ADDED);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_REMOVED);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_REPLACED);
}

void CStoreCartEntry::ShowName() {
    const unsigned name = Child(STORE_CART_ENTRY_CHILD_NAME);
    if (name && m_product < STORE_PRODUCTS)
        FrameSendMessage(name, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(ConstStoreGet(m_product)->textId1),
                         0);
}

void CStoreCartEntry::ShowPrice() {
    const CStoreShopCart* cart = StoreBrowseCart();
    const unsigned price = Child(STORE_CART_ENTRY_CHILD_PRICE);
    if (!cart || !price || m_product >= STORE_PRODUCTS)
        return;
    StorePriceRecord record;
    StoreCartGetPriceRecord(cart, m_product, true, &record);
    FrameSendMessage(price, STORE_PRICE_MSG_SET, (uintptr_t)&record, 0);
}

// A count of 0 gets its own name colour, so the customer sees which entry is keeping checkout
// disabled.
void CStoreCartEntry::ColourName(unsigned count) {
    if (unsigned name = Child(STORE_CART_ENTRY_CHILD_NAME))
        CtlSetValue74(name, count ? STORE_CART_ENTRY_NAME_COLOUR : STORE_CART_ENTRY_ZERO_COLOUR);
}

// The count is shown through string 4; its display text fills the edit.
void CStoreCartEntry::ShowCount(unsigned count) {
    FrameDecodeText(m_frameId, TextEncodeIdArgs(STORE_BROWSE_STRING_COUNT, TEXT_PARAM_NUM1, count, 0),
                    STORE_BROWSE_DECODE_COUNT);
    ColourName(count);
}

void CStoreCartEntry::OnTextDecoded(uintptr_t param) {
    const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param);
    if (!decoded || decoded->slot != STORE_BROWSE_DECODE_COUNT || !decoded->text)
        return;
    if (unsigned count = Child(STORE_CART_ENTRY_CHILD_COUNT))
        FrameSendMessage(count, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)decoded->text, 0);
}

void CStoreCartEntry::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->notifyId != 6 || m_product >= STORE_PRODUCTS)
        return;
    CStoreShopCart* cart = StoreBrowseCart();
    if (!cart)
        return;
    if (n->childId == STORE_CART_ENTRY_CHILD_COUNT) {
        // Setting a count is allowed only while the cart still holds the product, as the edit can
        // still report a change after the removal.
        if (StoreCartFindProduct(cart, m_product) == (unsigned)-1)
            return;     // already removed; the entry is fading out
        // One more than the characters read, for the terminator, and zeroed, so an unanswered
        // message reads as empty text and counts as 0.
        wchar_t text[STORE_BROWSE_COUNT_READ + 1] = {};
        FrameSendMessage(Child(STORE_CART_ENTRY_CHILD_COUNT), CTL_EDIT_MSG_GET_TEXT, STORE_BROWSE_COUNT_READ + 1,
                         (uintptr_t)text);
        const unsigned count = StoreCartEntryParseCount(text);
        StoreCartSetCount(cart, m_product, count);
        // The colour follows the count the cart now reports, which need not be the number typed.
        ColourName(StoreCartGetCount(cart, m_product));
    } else if (n->childId == STORE_CART_ENTRY_CHILD_REMOVE) {
        // Both controls are disabled before the removal because the entry stays on screen during
        // its fade; a second click or a late edit has nothing left to act on.
        FrameEnable(Child(STORE_CART_ENTRY_CHILD_REMOVE), 0);
        FrameEnable(Child(STORE_CART_ENTRY_CHILD_COUNT), 0);
        if (StoreCartFindProduct(cart, m_product) != (unsigned)-1)
            StoreCartRemove(cart, m_product);
        StorePlaySound();
    }
}

bool CStoreCartEntry::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case STORE_CART_ENTRY_MSG_GET_PRODUCT:
        if (param2)
            *reinterpret_cast<unsigned*>(param2) = m_product;
        return true;
    case STORE_CART_ENTRY_MSG_SET_COUNT:
        ShowCount((unsigned)param1);
        return true;
    case STORE_MSG_CART_ADDED:
    case STORE_MSG_CART_REMOVED:
        // Refreshed whichever product was added or removed, since the price record is worked out
        // from the cart as well as from the product.
        ShowPrice();
        return true;
    case STORE_MSG_CART_REPLACED: {
        const StoreCartReplacement* r = reinterpret_cast<const StoreCartReplacement*>(param1);
        // Only the entry that shows the old product reacts. It keeps its place in the list and its
        // frame, and changes name and price; a new product outside the table is ignored.
        if (r && r->oldProduct == m_product && r->newProduct < STORE_PRODUCTS) {
            m_product = r->newProduct;
            ShowPrice();
            ShowName();
        }
        return true;
    }
    default:
        return false;
    }
}

// Inset by u left, right and below; the divider along the bottom.
void CStoreCartEntry::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    float x0 = u, x1 = r->clientWidth - u, y0 = u;
    const float top = r->clientHeight;
    const unsigned divider = Child(STORE_CART_ENTRY_CHILD_DIVIDER);
    const float dh = StoreBrowseNatural(divider).h;
    StoreBrowsePlace(divider, x0, y0, x1 - x0, dh);
    y0 += dh;
    const unsigned remove = Child(STORE_CART_ENTRY_CHILD_REMOVE), count = Child(STORE_CART_ENTRY_CHILD_COUNT);
    const unsigned name = Child(STORE_CART_ENTRY_CHILD_NAME), price = Child(STORE_CART_ENTRY_CHILD_PRICE);
    const FrameSizeF p = StoreBrowseNatural(price), b = StoreBrowseNatural(remove);
    // The count field: its label, then room for two digits.
    FrameSizeF c = StoreBrowseNatural(count);
    c.w = u + UiCtlQueryPair(count).a + 40;
    // One row, filled from the right and centred between divider and top. With u 10, width 400,
    // and price, remove and count 60, 80 and 70 wide, they start at 330, 240 and 160, and the name
    // gets 10 to 150. Its height is measured last because it depends on that remaining width.
    if (Compact()) {
        const float mid = (y0 + top) / 2;
        float right = x1;
        StoreBrowsePlace(price, right - p.w, mid - p.h / 2, p.w, p.h);
        right -= p.w + u;
        StoreBrowsePlace(remove, right - b.w, mid - b.h / 2, b.w, b.h);
        right -= b.w + u;
        StoreBrowsePlace(count, right - c.w, mid - c.h / 2, c.w, c.h);
        right -= c.w + u;
        const float nh = StoreBrowseNatural(name, right - x0).h;
        StoreBrowsePlace(name, x0, mid - nh / 2, right - x0, nh);
        return;
    }
    // Two rows: name and price at the top, count and remove below. The name may wrap, so the
    // taller of the two decides where the second row begins.
    StoreBrowsePlace(price, x1 - p.w, top - p.h, p.w, p.h);
    const float nh = StoreBrowseNatural(name, x1 - x0 - p.w - u).h;
    StoreBrowsePlace(name, x0, top - nh, x1 - x0 - p.w - u, nh);
    const float below = top - (nh > p.h ? nh : p.h);
    const float row = c.h > b.h ? c.h : b.h;
    // With top 80, a name 32 high and a price 16 high, below is 48. A count 20 high and a button
    // 24 high make the row 24: the count is centred at y 26, the button starts at y 24.
    StoreBrowsePlace(count, x1 - c.w, below - row / 2 - c.h / 2, c.w, c.h);
    const float left = x1 - c.w - x0;
    // Centres the remove button in the space left of the count field.
    StoreBrowsePlace(remove, x0 + (left - b.w) / 2, below - b.h, b.w, b.h);
}

void CStoreCartEntry::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    // Without a given width the entry assumes 375, the width the cart bar gives its list.
    const float w = query->availWidth > 0 ? query->availWidth : 375;
    const float dh = StoreBrowseNatural(Child(STORE_CART_ENTRY_CHILD_DIVIDER)).h;
    const float p = StoreBrowseNatural(Child(STORE_CART_ENTRY_CHILD_PRICE)).h;
    // The final name width isn't known yet, so half the entry's width stands in for it; OnResized
    // measures again with the real one.
    const float n = StoreBrowseNatural(Child(STORE_CART_ENTRY_CHILD_NAME), w / 2).h;
    const float b = StoreBrowseNatural(Child(STORE_CART_ENTRY_CHILD_REMOVE)).h;
    const float c = StoreBrowseNatural(Child(STORE_CART_ENTRY_CHILD_COUNT)).h;
    auto most = [](float a, float b2) { return a > b2 ? a : b2; };
    // Matches the two forms of OnResized: the tallest child for the single row, the sum of two
    // rows otherwise. With a divider of 2, u 10 and rows of 32 and 24, the drop-down entry asks
    // for 68.
    const float h = Compact() ? most(most(p, n), most(b, c)) : most(n, p) + most(c, b);
    *query->result = FrameSizeF{w, dh + u + h};
}

}  // namespace

// Reads at most four characters, so the result is at most 9999 and can't overflow. "12" gives 12,
// "12345" gives 1234, and null or empty text gives 0. One character that isn't a digit makes the
// whole result 0: "1a" is 0, not 1.
unsigned StoreCartEntryParseCount(const wchar_t* text) {
    if (!text)
        return 0;
    unsigned value = 0;
    for (unsigned i = 0; i < STORE_BROWSE_COUNT_READ && text[i]; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return 0;
        value = value * 10 + (unsigned)(text[i] - L'0');
    }
    return value;
}

// The functions from here on give the classes above the plain procedure form that FrameCreate and
// CtlFrameListAddItem take; the classes themselves stay private to the unnamed namespace.
int StoreStoreProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStorePage>(hdr, param1, param2);
}

int StoreCategoriesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreCategories>(hdr, param1, param2);
}

int StoreNavBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreNavBar>(hdr, param1, param2);
}

// Serves both forms of the list. The caller chooses with STORE_CART_LIST_STYLE_COMPACT; the cart
// bar passes style 0 and gets the drop-down form.
int StoreCartListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreCartList>(hdr, param1, param2);
}

int StoreCartEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreCartEntry>(hdr, param1, param2);
}
