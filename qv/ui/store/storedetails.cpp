// Item details and product views.
//
// The details page shows one product: its description (with embedded art
// and, for skill products, the skill counts), its price at the sale price
// the cart's rules give, the reason it cannot be added, and the add button.
// Two of them sit in the Store page's views; every cart broadcast shows the
// product again, because price, sale state and buttons follow the cart.
//
// The product list view, its header and the product tiles list products of
// a category; the store lists none as tiles today (StoreProductListAdmits),
// so the list stays empty and only its header shows.  The featured-offer
// banner of the start page lives here as well.
#include "qv/ui/store/storedetails.h"

#include <string.h>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storeskilllist.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Text ids, style words, art ids, child numbers and limits share this one enum. The tile and
// banner child numbers are given to FrameCreate and used again by FrameGetChild in layout, so
// creation and layout must use the same number. STORE_DETAILS_CATEGORY_NONE (2) has two uses: it
// is the list's category before one has been announced, and as a header message it fades the
// heading out.
enum : unsigned {
    STORE_DETAILS_TEXT_ADD = 32948,
    STORE_DETAILS_TEXT_PHONE = 71948,
    STORE_DETAILS_TEXT_SKILLS = 54218,
    STORE_DETAILS_TEXT_NEEDS_BASE = 78980,
    STORE_DETAILS_TEXT_NEEDS_FLAG1 = 57695,
    STORE_DETAILS_TEXT_NEEDS_PRODUCT = 78935,
    STORE_DETAILS_TEXT_UNAVAILABLE = 54242,
    STORE_DETAILS_TEXT_CATEGORY0 = 32943,
    STORE_DETAILS_TEXT_CATEGORY1 = 32944,
    STORE_DETAILS_TEXT_BANNER_LABEL = 80950,
    STORE_DETAILS_STYLE_BUTTON = 0x20302,
    STORE_DETAILS_STYLE_REASON = 0x301,
    STORE_DETAILS_STYLE_SKILL_BUTTON = 0x8301,
    STORE_DETAILS_STYLE_VIEW = 0x20300,
    STORE_DETAILS_STYLE_TILE_TEXT = 0x4300,
    STORE_DETAILS_STYLE_SELECTION = 0x1380,
    STORE_DETAILS_STYLE_TILE_NO_DIVIDER = 0x2000,
    STORE_DETAILS_ART_DIVIDER = 200559,
    STORE_DETAILS_ART_BANNER_SIDE = 296965,
    STORE_DETAILS_REASON_COLOUR = 0xFFFC423Bu,
    STORE_DETAILS_GOLD = 0xFFFFBA00u,
    STORE_DETAILS_PICTURE = 128,
    STORE_DETAILS_KIND3_GAP = 25,
    STORE_DETAILS_RIGHT_GAP = 30,
    STORE_DETAILS_ART_FILES = 4,
    STORE_DETAILS_TILE_CHILD_PICTURE = 0,
    STORE_DETAILS_TILE_CHILD_NAME = 1,
    STORE_DETAILS_TILE_CHILD_SELECTION = 2,
    STORE_DETAILS_TILE_CHILD_DIVIDER = 3,
    STORE_DETAILS_TILES_MAX = 100,
    STORE_DETAILS_BANNER_CHILD_ART = 0,
    STORE_DETAILS_BANNER_CHILD_LABEL = 1,
    STORE_DETAILS_BANNER_CHILD_LEFT = 2,
    STORE_DETAILS_BANNER_CHILD_RIGHT = 3,
    STORE_DETAILS_BANNER_CHILD_TITLE = 4,
    STORE_DETAILS_BANNER_CHILD_SUBTITLE = 5,
    STORE_DETAILS_CATEGORY_NONE = 2,
    STORE_DETAILS_MSG_LANGUAGE_SHOWN = 0x10000006,
};

const float STORE_DETAILS_HEADER_FADE = 0.125f;
const float STORE_DETAILS_BANNER_W = 768, STORE_DETAILS_BANNER_H = 192;

// Finds the cart by broadcast: the receiver writes its pointer into the local variable. It stays
// null when nobody answers, so callers test the result. The handlers here ask again when they need
// the cart and do not keep the pointer in a member.
CStoreShopCart* StoreDetailsCart() {
    CStoreShopCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, 0, (uintptr_t)&cart);
    return cart;
}

// Accepts frame id 0 and does nothing, so layout code can pass FrameGetChild results without
// testing for a missing child. Negative sizes become 0: a description in a page 20 wide with a
// left margin of 6 would get 20 - 30 - 6 = -16 and is placed with width 0.
void StoreDetailsPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
    FrameSetPlacement(frameId, &at, &size);
}

// Measures a frame within the given limits. Frame id 0 measures 0 by 0, so a missing child adds
// nothing to a height sum.
FrameSizeF StoreDetailsNatural(unsigned frameId, float w = 0, float h = 0) {
    if (!frameId)
        return FrameSizeF{0, 0};
    FrameSizeF limits = {w, h};
    return FrameCalcDims(frameId, &limits);
}

// An image control showing an art file through the store art material.
void StoreDetailsSetArt(unsigned img, unsigned fileId, FrameSizeF size, FramePointF texSize) {
    if (!img || !fileId)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    // The material handle belongs to this function. It is closed after the image control has been
    // given the image, so the two steps must stay in this order; a null material is sent on but
    // not closed.
    HGrMaterial material = StoreArtMaterial(path, false);
    CtlImgImage image = {};
    image.texSize = texSize;
    image.imageSize = size;
    image.material = material;
    FrameSendMessage(img, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
    if (material)
        HandleClose(material);
}

// The image is set up as 16 by 16 with the whole texture; the list header and the tiles later
// place it across their full client width.
unsigned StoreDetailsDivider(unsigned parent, unsigned child) {
    const unsigned img = FrameCreate(parent, 0, child, CtlImgProc, nullptr, nullptr);
    StoreDetailsSetArt(img, STORE_DETAILS_ART_DIVIDER, FrameSizeF{16, 16}, FramePointF{1, 1});
    return img;
}

// Maps an art slot to a file id: 0 pictureFileId, 1 data8, 2 value, 3 fileId. An index past the
// table gives 0, which Show takes as no file.
unsigned StoreDetailsArtFile(const ConstStoreItem* record, unsigned i) {
    const uint32_t files[STORE_DETAILS_ART_FILES] = {record->pictureFileId, record->data8, record->value,
                                                     record->fileId};
    return i < STORE_DETAILS_ART_FILES ? files[i] : 0;
}

// ---- details page ----

class CStoreDetails : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
    void OnChildNotify(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    void Show(unsigned product);
    void UpdateButtons();
    void Remapped();
    unsigned Kind() const;
    float ShownStack(bool withReason) const;

    bool m_loaded[STORE_DETAILS_ART_FILES] = {};
    // Product on show, (unsigned)-1 until Show accepts one. Handlers compare it with
    // STORE_PRODUCTS before they read a record, so that start value never reaches the product
    // table.
    unsigned m_product = (unsigned)-1;
};

// Creates the full set of children once; later code just fills, shows, hides and places them.
// Nothing is positioned here, that is the work of OnResized.
void CStoreDetails::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    if (unsigned add = FrameCreate(id, STORE_DETAILS_STYLE_BUTTON, STORE_DETAILS_CHILD_ADD, UiCtlBtnProc, nullptr,
                                   nullptr))
        CtlBtnSetCodedText(add, TextEncodeId(STORE_DETAILS_TEXT_ADD));
    if (unsigned phone = FrameCreate(id, STORE_DETAILS_STYLE_BUTTON | FRAME_STYLE_HIDDEN, STORE_DETAILS_CHILD_PHONE,
                                     UiCtlBtnProc, nullptr, nullptr))
        CtlBtnSetCodedText(phone, TextEncodeId(STORE_DETAILS_TEXT_PHONE));
    FrameCreate(id, FRAME_STYLE_HIDDEN, STORE_DETAILS_CHILD_PICTURE, CtlImgProc, nullptr, nullptr);
    if (unsigned reason = FrameCreate(id, STORE_DETAILS_STYLE_REASON, STORE_DETAILS_CHILD_REASON, CtlTextProc,
                                      nullptr, nullptr)) {
        FrameSetTextStyle(reason, 7);
        CtlSetValue74(reason, STORE_DETAILS_REASON_COLOUR);
    }
    // The price text starts from an all-zero record that already carries the cart's currency, or
    // currency 0 when no cart answers. Show sends the real prices later.
    StorePriceRecord zero = {};
    if (const CStoreShopCart* cart = StoreDetailsCart())
        zero.currency = cart->currency;
    if (unsigned price = FrameCreate(id, 0, STORE_DETAILS_CHILD_PRICE, StorePriceTextProc, &zero, nullptr))
        FrameSetTextStyle(price, 7);
    // The loop index is handed over as the create parameter, so the two labels differ by the value
    // 0 or 1 that StoreFramedLabelProc receives.
    for (uintptr_t label = 0; label < 2; ++label)
        FrameCreate(id, FRAME_STYLE_HIDDEN, STORE_DETAILS_CHILD_LABEL0 + (unsigned)label, StoreFramedLabelProc,
                    (void*)label, nullptr);
    FrameCreate(id, 0, STORE_DETAILS_CHILD_DESCRIPTION, CtlTextMlProc, nullptr, nullptr);
    if (unsigned skills = FrameCreate(id, STORE_DETAILS_STYLE_SKILL_BUTTON, STORE_DETAILS_CHILD_SKILL_BUTTON,
                                      UiCtlBtnProc, nullptr, nullptr))
        CtlBtnSetCodedText(skills, TextEncodeId(STORE_DETAILS_TEXT_SKILLS));
    // The skill list is created hidden and gets the dialog class on top of its own. It lies over
    // the other children when open (see OnResized), hence the separate layer.
    if (unsigned list = FrameCreate(id, FRAME_STYLE_HIDDEN, STORE_DETAILS_CHILD_SKILL_LIST, StoreSkillListProc,
                                    nullptr, nullptr)) {
        FramePushClass(list, UiCtlDlgProc, 1);
        FrameSetLayer(list, 1);
    }
    // These are the cart broadcasts that OnClassMessage handles. A new broadcast case there needs
    // its registration here as well.
    FrameRegisterMessage(id, STORE_MSG_CART_ADDED);
    FrameRegisterMessage(id, STORE_MSG_CART_REMOVED);
    FrameRegisterMessage(id, STORE_MSG_CART_COUNT);
    FrameRegisterMessage(id, STORE_MSG_CART_REPLACED);
    FrameRegisterMessage(id, STORE_MSG_CART_REMAPPED);
}

// Gives the display kind that selects the layout. Without a valid product it answers
// STORE_DISPLAY_KIND_KEEP, for which OnResized places nothing and OnSizeQuery counts just the
// description and one gap.
unsigned CStoreDetails::Kind() const {
    return m_product < STORE_PRODUCTS ? ConstStoreGet(m_product)->data5 : STORE_DISPLAY_KIND_KEEP;
}

// Switches the page to a product, or refreshes the present one: buttons and reason first, then
// price, art requests, description and the parts that depend on the kind. A product number out of
// range is logged and leaves the page as it was.
void CStoreDetails::Show(unsigned product) {
    if (product >= STORE_PRODUCTS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: details of product %u", product);
        return;
    }
    // Must be set before UpdateButtons, which reads the product from the member and not from a
    // parameter.
    m_product = product;
    UpdateButtons();
    const CStoreShopCart* cart = StoreDetailsCart();
    const ConstStoreItem* record = ConstStoreGet(product);
    // The price: only product 63 is halved here (the cart entries halve the
    // whole family).
    StorePriceRecord price = {};
    // Fills the whole row of prices, one per currency; the currency then selects the one that
    // counts. Without a cart the currency is 0 and no sale is considered.
    StoreGetPriceRow(product, price.prices);
    price.currency = cart ? cart->currency : 0;
    // listPrice stays 0 unless a sale applies. The currency is checked against STORE_CURRENCIES
    // because it indexes the price row in the branches below.
    if (cart && StoreCartIsOnSale(cart, product, false) && price.currency < STORE_CURRENCIES) {
        if (product == 63) {
            // Product 63 needs both sale tests, with false and with true as the last argument. If
            // the second one fails, it shows its normal row without a list price.
            if (StoreCartIsOnSale(cart, product, true)) {
                // Save the full price before the next call overwrites the row with the half
                // prices; in the other order listPrice would hold the halved amount.
                price.listPrice = price.prices[price.currency];
                StoreGetHalfPriceRow(product, price.prices);
            }
        } else {
            // Here the row already holds the price to pay, and the list price is worked out from
            // it by the cart's rule. This is the reverse of product 63, where the row holds the
            // full price.
            price.listPrice = StoreCartGetListPrice(cart, price.prices[price.currency]);
        }
    }
    FrameShow(Child(STORE_DETAILS_CHILD_LABEL0), 0);
    FrameShow(Child(STORE_DETAILS_CHILD_LABEL1), 0);
    FrameSendMessage(Child(STORE_DETAILS_CHILD_PRICE), STORE_PRICE_MSG_SET, (uintptr_t)&price, 0);
    for (unsigned i = 0; i < STORE_DETAILS_ART_FILES; ++i) {
        const unsigned file = StoreDetailsArtFile(record, i);
        // The test of file first keeps an id of 0 from being requested and leaves its flag false.
        m_loaded[i] = file && StoreArtRequest(file, true);
    }
    const unsigned art1 = record->pictureFileId, art2 = record->data8, art3 = record->value;
    // The coded label is copied, terminator included (hence + 1), before TextEncodeIdArgs runs.
    // The argument then does not depend on what the second encoding does with the text returned by
    // the first.
    TArray<wchar_t> label;
    const wchar_t* labelText = TextEncodeId(record->textId2);
    label.Set(labelText, StrLen(labelText) + 1);
    const unsigned desc = Child(STORE_DETAILS_CHILD_DESCRIPTION);
    const unsigned kind = record->data5;
    if (kind == STORE_DISPLAY_KIND_TEXT || kind == STORE_DISPLAY_KIND_TEXT_LEFT) {
        // Number parameters 1 to 3 are the art ids the description may embed, and the coded
        // parameter is the label. The closing 0 ends the argument list and must stay last.
        CtlTextMlSetCodedText(desc, TextEncodeIdArgs(record->textId3, TEXT_PARAM_NUM1, art1, TEXT_PARAM_NUM1 + 1, art2,
                                                     TEXT_PARAM_NUM1 + 2, art3, TEXT_PARAM_CODED1, label.Ptr(), 0));
        FrameShow(Child(STORE_DETAILS_CHILD_SKILL_BUTTON), 0);
        FrameShow(Child(STORE_DETAILS_CHILD_PICTURE), 0);
    } else if (kind == STORE_DISPLAY_KIND_SKILLS) {
        uint32_t counts[2] = {0, 0};
        // The list is filled even while hidden, because its answer supplies the two counts for the
        // description below. The message has to go out before the text is encoded; with no list
        // frame the counts stay 0.
        FrameSendMessage(Child(STORE_DETAILS_CHILD_SKILL_LIST), STORE_SKILL_LIST_MSG_SHOW, product,
                         (uintptr_t)counts);
        // This kind numbers its parameters differently: the third is the total and the art id that
        // is third for text kinds moves to sixth. With counts 3 and 7 the parameters 3, 4 and 5
        // are 10, 3 and 7.
        CtlTextMlSetCodedText(desc, TextEncodeIdArgs(record->textId3, TEXT_PARAM_NUM1, art1, TEXT_PARAM_NUM1 + 1, art2,
                                                     TEXT_PARAM_NUM1 + 2, counts[0] + counts[1], TEXT_PARAM_NUM1 + 3,
                                                     counts[0], TEXT_PARAM_NUM1 + 4, counts[1], TEXT_PARAM_NUM1 + 5,
                                                     art3, TEXT_PARAM_CODED1, label.Ptr(), 0));
        const unsigned button = Child(STORE_DETAILS_CHILD_SKILL_BUTTON);
        FrameShow(button, 1);
        // The skill list is closed at the end of Show, so the button is unchecked here to agree
        // with it.
        FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, 0, 0);
        const unsigned picture = Child(STORE_DETAILS_CHILD_PICTURE);
        if (picture && record->fileId) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(record->fileId, path);
            HGrTexture texture = GrTextureCreateFromFile(path, 0x30);
            const FrameSizeF size = {(float)STORE_DETAILS_PICTURE, (float)STORE_DETAILS_PICTURE};
            const FramePointF tex = {1, 1}, origin = {0, 0};
            CtlImgSetImage(picture, texture, &size, &tex, &origin);
            // The texture handle was opened here and is closed here, after the picture control has
            // received it.
            if (texture)
                HandleClose(texture);
        }
        FrameShow(picture, 1);
    }
    // Kind 2 keeps the description shown before.
    FrameShow(Child(STORE_DETAILS_CHILD_SKILL_LIST), 0);
    // UpdateButtons has already asked for a layout, but the description, picture and skill button
    // changed after that, so their new sizes need another one.
    FrameRelayout(m_frameId);
    FrameInvalidate(m_frameId);
}

// Brings buttons, price and reason in line with the cart's verdict on the product. Show calls it,
// and so does the add click once the cart has changed. Without a cart or a valid product the
// present state stays.
void CStoreDetails::UpdateButtons() {
    const CStoreShopCart* cart = StoreDetailsCart();
    if (!cart || m_product >= STORE_PRODUCTS)
        return;
    const unsigned block = StoreCartGetAddBlock(cart, m_product);
    FrameEnable(Child(STORE_DETAILS_CHILD_ADD), block == STORE_BLOCK_NONE);
    FrameEnable(Child(STORE_DETAILS_CHILD_PHONE), block == STORE_BLOCK_NONE);
    FrameShow(Child(STORE_DETAILS_CHILD_PRICE), block == STORE_BLOCK_NONE);
    // The phone offer admits no product: the phone button stays hidden.
    FrameShow(Child(STORE_DETAILS_CHILD_PHONE), 0);
    const unsigned reason = Child(STORE_DETAILS_CHILD_REASON);
    // The reason appears just for a blocked product that the cart does not hold, by count and by
    // lookup. A product that is blocked but already in the cart shows neither price nor reason,
    // only the disabled add button.
    const bool showReason = block != STORE_BLOCK_NONE && StoreCartGetCount(cart, m_product) == 0 &&
                            StoreCartFindProduct(cart, m_product) == (unsigned)-1;
    if (showReason)
        FrameSendMessage(reason, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)StoreDetailsReasonText(block, m_product), 0);
    FrameShow(reason, showReason);
    // Hidden children take no room in the stack, so changing what is shown moves the others.
    FrameRelayout(m_frameId);
}

// Runs after the cart was remapped to another span. It looks for the record that sells the same
// product code in the current span, and if there is none falls back to a record of the old span or
// one with span 0. A record already in the current span needs nothing.
void CStoreDetails::Remapped() {
    if (m_product >= STORE_PRODUCTS)
        return;
    const ConstStoreItem* shown = ConstStoreGet(m_product);
    const unsigned span = StoreGetCurrentSpan();
    if (shown->data2 == span)
        return;
    const ConstStoreCategory* cat = ConstStoreGetCategory(shown->category);
    if (!cat)
        return;
    const unsigned code = StoreGetProductCode(m_product);
    // The category is an array of record pointers, with end one past the last; the test of p
    // covers a category without an array. The first match wins, and Show makes it the new product.
    for (const ConstStoreItem* const* p = cat->first; p && p != cat->end; ++p)
        if (StoreGetProductCode((*p)->index) == code && StoreIsInSpan(*p, span)) {
            Show((*p)->index);
            return;
        }
    // The fallback ignores the product code, so it may change to another product: the first record
    // in category order that has the shown record's data2 or 0. For a shown data2 of 3, a record
    // with 0 that stands earlier is taken first.
    for (const ConstStoreItem* const* p = cat->first; p && p != cat->end; ++p)
        if ((*p)->data2 == shown->data2 || (*p)->data2 == 0) {
            Show((*p)->index);
            return;
        }
    // The shown record's own category always holds it.
    LogMsg(LOG_SEVERITY_WARNING, "Store: product %u has no record in its category", m_product);
}

// Returns true for the messages it handles. Show is used for cart changes too, since a change to
// another product can alter this one's price, sale state or block.
bool CStoreDetails::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case STORE_DETAILS_MSG_SHOW:
        Show((unsigned)param1);
        return true;
    case STORE_MSG_CART_ADDED:
    case STORE_MSG_CART_REMOVED:
    case STORE_MSG_CART_COUNT:
        // Before the first product this check avoids a call to Show that would only log a warning.
        if (m_product < STORE_PRODUCTS)
            Show(m_product);
        return true;
    case STORE_MSG_CART_REPLACED: {
        const StoreCartReplacement* r = reinterpret_cast<const StoreCartReplacement*>(param1);
        // A replacement concerns this page only if the product replaced is the one shown; the page
        // then follows to the new one.
        if (r && r->oldProduct == m_product)
            Show(r->newProduct);
        return true;
    }
    case STORE_MSG_CART_REMAPPED:
        Remapped();
        return true;
    default:
        return false;
    }
}

// Handles the children's notifications. Each case checks the notification id as well as the child,
// because a child can send several kinds.
void CStoreDetails::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    switch (n->childId) {
    case STORE_DETAILS_CHILD_ADD: {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED || m_product >= STORE_PRODUCTS)
            break;
        CStoreShopCart* cart = StoreDetailsCart();
        // The block is asked again at the click and the button's enabled state is not relied on:
        // it shows the verdict of the last UpdateButtons, and the cart decides now.
        if (!cart || StoreCartGetAddBlock(cart, m_product) != STORE_BLOCK_NONE)
            break;
        // Tells the parent which art was added and where the description stands. The position is
        // taken and sent before StoreCartAdd, because cart broadcasts lead to Show, which lays the
        // page out again. The record is a local, so its address is valid only while FrameNotify
        // runs.
        StoreDetailsAdded added = {};
        added.artFileId = ConstStoreGet(m_product)->pictureFileId;
        // Where the description stands, in root units.
        FramePointF corner = {0, 0};
        FrameGetViewport(Child(STORE_DETAILS_CHILD_DESCRIPTION), &corner, &added.size, nullptr, nullptr);
        FrameMapPoint(&added.position, m_frameId, &corner, 0);
        FrameNotify(m_frameId, 6, (uintptr_t)&added, 0);
        StoreCartAdd(cart, m_product);
        // Adding the product can change its own block, so the buttons are brought up to date at
        // once.
        UpdateButtons();
        StorePlaySound();
        break;
    }
    case STORE_DETAILS_CHILD_PHONE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && m_product < STORE_PRODUCTS)
            if (CStoreShopCart* cart = StoreDetailsCart()) {
                StoreCartSetPhoneProduct(cart, m_product);
                StorePlaySound();
            }
        break;
    case STORE_DETAILS_CHILD_SKILL_BUTTON:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED || n->notifyId == CTL_BTN_NOTIFY_CHECKED ||
            n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                const unsigned list = Child(STORE_DETAILS_CHILD_SKILL_LIST);
                // The toggle goes by whether the list is visible, not by the button's check state,
                // so a list closed by its own close notification opens again on the next click.
                FrameShow(list, FrameIsShown(list) ? 0 : 1);
                FrameRelayout(m_frameId);
                StorePlaySound();
            }
        }
        break;
    case STORE_DETAILS_CHILD_SKILL_LIST:
        // Two ways to close, the frame's own notification and the skill list's. Both hide the list
        // and keep it for reuse, and clear the button's check so that button and list agree.
        if (n->notifyId == FRAME_NOTIFY_CLOSE || n->notifyId == STORE_SKILL_LIST_NOTIFY_CLOSE) {
            FrameShow(Child(STORE_DETAILS_CHILD_SKILL_LIST), 0);
            FrameSendMessage(Child(STORE_DETAILS_CHILD_SKILL_BUTTON), CTL_BTN_MSG_SET_CHECKED, 0, 0);
        }
        break;
    case STORE_DETAILS_CHILD_DESCRIPTION:
        // The anchor's first parameter is the link number from the description text.
        // StoreDetailsLinkUrl gives 0 for a link without an address, and then nothing opens.
        if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK && m_product < STORE_PRODUCTS)
            if (unsigned url = StoreDetailsLinkUrl(m_product, (unsigned)n->param1, GcGetTerritory()))
                UiOpenUrl(url);
        break;
    default:
        break;
    }
}

// Heights of the shown ones of children 1, 3 (when asked), 4, 5 and 6,
// each with a gap of u.
float CStoreDetails::ShownStack(bool withReason) const {
    // Half the font height is the spacing unit here and in both layout methods. With a unit of 8
    // and two shown children 20 and 14 high, the result is 20 + 8 + 14 + 8 = 50.
    const float u = FrameGetFontHeight(m_frameId) / 2;
    float h = 0;
    const unsigned stack[5] = {STORE_DETAILS_CHILD_PHONE, STORE_DETAILS_CHILD_REASON, STORE_DETAILS_CHILD_PRICE,
                               STORE_DETAILS_CHILD_LABEL0, STORE_DETAILS_CHILD_LABEL1};
    for (unsigned child : stack) {
        // The skills layout puts the reason in a row of its own beside the add button, so it asks
        // for the stack without it.
        if (child == STORE_DETAILS_CHILD_REASON && !withReason)
            continue;
        const unsigned f = Child(child);
        if (f && FrameIsShown(f))
            h += StoreDetailsNatural(f).h + u;
    }
    return h;
}

// Places the children for the product's kind. Vertical positions count upward from the bottom
// edge: the description hangs from the top, the add button and the stack above it grow from the
// bottom. Changes here usually need the same change in OnSizeQuery, which adds up these heights.
void CStoreDetails::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const unsigned kind = Kind();
    if (kind == STORE_DISPLAY_KIND_KEEP)
        return;
    const float w = r->clientWidth, h = r->clientHeight;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const float left = kind == STORE_DISPLAY_KIND_TEXT_LEFT ? 0 : u;
    const unsigned desc = Child(STORE_DETAILS_CHILD_DESCRIPTION);
    // The text's height depends on its width, so it is measured at the width it is then given.
    // With w 400, unit 8, a left margin of 8 and h 500, the width is 362; if the text is then 100
    // high, it stands at 500 - 8 - 100 = 392.
    const float descH = StoreDetailsNatural(desc, w - STORE_DETAILS_RIGHT_GAP - left).h;
    StoreDetailsPlace(desc, left, h - u - descH, w - STORE_DETAILS_RIGHT_GAP - left, descH);
    const unsigned add = Child(STORE_DETAILS_CHILD_ADD);
    const FrameSizeF a = StoreDetailsNatural(add);
    // Places the shown children from y upward, one unit apart; x is the right edge when
    // rightAligned is set, else the left. Hidden children leave no gap. From y 40 with a unit of
    // 8, a price 20 high puts the next child at 68. The list of children must match the one in
    // ShownStack.
    auto stackUp = [&](float x, float y, bool rightAligned, bool withReason) {
        const unsigned stack[5] = {STORE_DETAILS_CHILD_PHONE, STORE_DETAILS_CHILD_REASON, STORE_DETAILS_CHILD_PRICE,
                                   STORE_DETAILS_CHILD_LABEL0, STORE_DETAILS_CHILD_LABEL1};
        for (unsigned child : stack) {
            if (child == STORE_DETAILS_CHILD_REASON && !withReason)
                continue;
            const unsigned f = Child(child);
            if (!f || !FrameIsShown(f))
                continue;
            const FrameSizeF s = StoreDetailsNatural(f);
            StoreDetailsPlace(f, rightAligned ? x - s.w : x, y, s.w, s.h);
            y += s.h + u;
        }
    };
    if (kind == STORE_DISPLAY_KIND_TEXT) {
        // Add button in the lower right corner, with the stack above it along the same right edge.
        StoreDetailsPlace(add, w - u - a.w, u, a.w, a.h);
        stackUp(w - u, u + a.h + u, true, true);
    } else if (kind == STORE_DISPLAY_KIND_TEXT_LEFT) {
        const unsigned picture = Child(STORE_DETAILS_CHILD_PICTURE);
        // The picture lies along the bottom over the full width, and the add button and stack
        // start above it. A hidden picture counts as height 0, which moves them down to the edge.
        const float ph = FrameIsShown(picture) ? StoreDetailsNatural(picture, w).h : 0;
        StoreDetailsPlace(picture, 0, 0, w, ph);
        StoreDetailsPlace(add, u, ph + u, a.w, a.h);
        stackUp(u, ph + u + a.h + u, false, true);
    } else if (kind == STORE_DISPLAY_KIND_SKILLS) {
        const unsigned button = Child(STORE_DETAILS_CHILD_SKILL_BUTTON);
        const FrameSizeF b = StoreDetailsNatural(button);
        // The left column holds the skill button at the bottom and the square picture above it.
        // Its width is that of the wider of the two, plus one unit.
        StoreDetailsPlace(button, u, u, b.w, b.h);
        StoreDetailsPlace(Child(STORE_DETAILS_CHILD_PICTURE), u, u + b.h + u, STORE_DETAILS_PICTURE,
                          STORE_DETAILS_PICTURE);
        const float column = (b.w > STORE_DETAILS_PICTURE ? b.w : (float)STORE_DETAILS_PICTURE) + u;
        StoreDetailsPlace(add, w - u - a.w, u, a.w, a.h);
        stackUp(w - u, u + a.h + u, true, false);
        const unsigned reason = Child(STORE_DETAILS_CHILD_REASON);
        if (reason && FrameIsShown(reason)) {
            // The reason gets the room between the left column and the add button. With w 500,
            // unit 8, an add button 100 wide and a skill button 90 wide, column is 136 and space
            // is 500 - 8 - 100 - 8 - 144 = 240: from 144 to 384, one unit short of the button at
            // 392.
            const float space = w - u - a.w - u - (u + column);
            const float rh = StoreDetailsNatural(reason, space).h;
            StoreDetailsPlace(reason, u + column, u, space, rh);
        }
        const unsigned list = Child(STORE_DETAILS_CHILD_SKILL_LIST);
        // The open skill list covers the middle 80 percent of the page in both directions, over
        // whatever lies beneath it.
        if (list && FrameIsShown(list))
            StoreDetailsPlace(list, 0.1f * w, 0.1f * h, 0.8f * w, 0.8f * h);
    }
}

// Reports the height OnResized needs at the offered width, or at 400 if none is offered. For the
// text kind with unit 8, description 100, add button 24 and a shown price of 20 this is 8 + 100 +
// 24 + 8 + 28 = 168.
void CStoreDetails::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const float w = query->availWidth > 0 ? query->availWidth : 400;
    const unsigned kind = Kind();
    float h = u + StoreDetailsNatural(Child(STORE_DETAILS_CHILD_DESCRIPTION), w - STORE_DETAILS_RIGHT_GAP).h;
    const float addH = StoreDetailsNatural(Child(STORE_DETAILS_CHILD_ADD)).h;
    if (kind == STORE_DISPLAY_KIND_TEXT) {
        h += addH + u + ShownStack(true);
    } else if (kind == STORE_DISPLAY_KIND_TEXT_LEFT) {
        const unsigned picture = Child(STORE_DETAILS_CHILD_PICTURE);
        const float ph = FrameIsShown(picture) ? StoreDetailsNatural(picture, w).h : 0;
        h += ph + u + addH + u + ShownStack(true);
    } else if (kind == STORE_DISPLAY_KIND_SKILLS) {
        const unsigned button = Child(STORE_DETAILS_CHILD_SKILL_BUTTON);
        const float bw = StoreDetailsNatural(button).w;
        const unsigned reason = Child(STORE_DETAILS_CHILD_REASON);
        const float rh = reason && FrameIsShown(reason)
                             ? StoreDetailsNatural(reason, w - (bw > 128 ? bw : 128) - 2 * u - 30).h
                             : 0;
        // The reason and the add button share a row here, so the taller of the two counts and the
        // stack is added without the reason.
        h += 2 * u + STORE_DETAILS_KIND3_GAP + u + (addH > rh ? addH : rh) + ShownStack(false);
    }
    *query->result = FrameSizeF{w, h};
}

// ---- product list view ----

class CStoreProductList : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnRender(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned View() const { return FrameGetChild(m_frameId, 0); }
    void Rebuild();
    // Position of the view: current 0 is a full screen height up, 1 is in place. Setting target to
    // 0 sends it out, and OnRender turns it back to 1.
    MathSpring m_slide = {0.125f, 0, 0, 0};
    // Category the next Rebuild lists. It can be ahead of what is on screen while the old view is
    // still sliding out.
    unsigned m_category = STORE_DETAILS_CATEGORY_NONE;
    // Last product announced by STORE_MSG_SHOW_PRODUCT, kept so that tiles created later can be
    // told about it.
    unsigned m_selected = (unsigned)-1;
};

// The view holds a frame list as its content and has the list header attached; Rebuild reaches
// both through child 0.
void CStoreProductList::OnCreate(uintptr_t) {
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    if (unsigned view = FrameCreate(m_frameId, STORE_DETAILS_STYLE_VIEW, 0, UiCtlViewProc, &content, nullptr))
        CtlViewCreateHeader(view, 0, StoreListHeaderProc, nullptr);
    // The slide is driven from OnRender, so the view depends on this registration for its movement
    // and its placement.
    FrameRegisterMessage(m_frameId, FRAME_MSG_RENDER);
    FrameRegisterMessage(m_frameId, STORE_DETAILS_MSG_LANGUAGE_SHOWN);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_ADDED);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_REMOVED);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_COUNT);
    FrameRegisterMessage(m_frameId, STORE_MSG_CATEGORY_SHOWN);
    FrameRegisterMessage(m_frameId, STORE_MSG_SHOW_PRODUCT);
    FrameRegisterMessage(m_frameId, STORE_MSG_CART_REMAPPED);
}

// Empties the list and fills it for m_category, then tells the header, which fades its heading in.
// The scroll position goes back to 0, so a caller that wants to keep it must save it first.
// Without a category nothing is touched.
void CStoreProductList::Rebuild() {
    const unsigned view = View();
    if (!view || m_category == STORE_DETAILS_CATEGORY_NONE)
        return;
    FrameSendMessage(view, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    FrameSendMessage(view, CTL_VIEW_MSG_SET_VPOS, 0, 0);
    // A category number past the table adds no tiles, but the header below is still told.
    if (const ConstStoreCategory* cat = m_category < STORE_CATEGORIES ? ConstStoreGetCategory(m_category) : nullptr) {
        unsigned code = 0;
        // code advances only for admitted records, so the list items are numbered without gaps
        // whatever the filter leaves out. The product index itself travels as the tile's create
        // parameter.
        for (const ConstStoreItem* const* p = cat->first; p && p != cat->end; ++p)
            if (StoreProductListAdmits((*p)->index))
                CtlFrameListAddItem(view, 0, code++, StoreProductTileProc, (void*)(uintptr_t)(*p)->index);
    }
    if (unsigned header = CtlViewGetHeader(view))
        FrameSendMessage(header, STORE_LIST_HEADER_MSG_CATEGORY, m_category, 0);
}

// Moves the view one step per render message. A category change runs in two phases: the old list
// slides out, then it is rebuilt out of sight and slides back in.
void CStoreProductList::OnRender(uintptr_t param) {
    const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param);
    MathSpringDamp1(&m_slide, rec ? rec->elapsed : 0.0f);
    // The damped value nears 0 without having to reach it exactly, so 0.01 counts as out: at 0.009
    // on a screen 1000 high the view stands at 991. Setting target to 1 in the same step keeps the
    // rebuild from repeating on the next render.
    if (m_slide.target == 0 && m_slide.current < 0.01f) {
        m_slide.target = 1;
        Rebuild();
        const unsigned view = View();
        const unsigned list = view ? CtlViewGetPage(view) : 0;
        unsigned n = 0;
        // New tiles did not exist when the product was announced, so the remembered selection is
        // sent to them now. The walk stops after STORE_DETAILS_TILES_MAX tiles.
        for (unsigned tile = list ? FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0) : 0;
             tile && n < STORE_DETAILS_TILES_MAX; tile = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, tile), ++n)
            FrameSendMessage(tile, STORE_TILE_MSG_SELECTED, m_selected, 0);
    }
    FrameSizeF size;
    FrameGetViewport(m_frameId, nullptr, &size, nullptr, nullptr);
    const float screen = FrameGetRootSize().h;
    // Slides down from above as the value grows.
    StoreDetailsPlace(View(), 10, screen * (1 - m_slide.current), size.w - 10, size.h);
}

bool CStoreProductList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case STORE_DETAILS_MSG_LANGUAGE_SHOWN:
    case STORE_MSG_CART_ADDED:
    case STORE_MSG_CART_REMOVED:
    case STORE_MSG_CART_COUNT:
    case STORE_MSG_CART_REMAPPED: {
        // Rebuild scrolls to the top, so the position is read before it and set again after it; a
        // cart change then does not make the list jump.
        CtlViewScrollInfo info = {};
        const unsigned view = View();
        if (view)
            CtlViewGetScrollInfo3(view, &info);
        Rebuild();
        if (view)
            FrameSendMessage(view, CTL_VIEW_MSG_SET_VPOS, (uintptr_t)(intptr_t)info.pos, 0);
        // The language message is answered with false, as if unhandled, although the list was
        // rebuilt for it.
        return hdr->msgId != STORE_DETAILS_MSG_LANGUAGE_SHOWN;
    }
    case STORE_MSG_CATEGORY_SHOWN:
        // Announcing the category already set starts no slide.
        if ((unsigned)param1 != m_category) {
            m_category = (unsigned)param1;
            // If the view is already on its way out, the new category just replaces the waiting
            // one. Going to 0 and quickly on to 1 thus gives one rebuild, for category 1, and one
            // fade of the heading.
            if (m_slide.target != 0) {
                m_slide.target = 0;
                if (unsigned header = View() ? CtlViewGetHeader(View()) : 0)
                    FrameSendMessage(header, STORE_LIST_HEADER_MSG_CATEGORY, STORE_DETAILS_CATEGORY_NONE, 0);
            }
        }
        return true;
    case STORE_MSG_SHOW_PRODUCT:
        // Stored only; tiles that already exist receive the same broadcast themselves.
        m_selected = (unsigned)param1;
        return true;
    default:
        return false;
    }
}

// ---- list header ----

class CStoreListHeader : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
};

// The heading starts fully transparent and without text. The first category message sets the text
// and fades it in.
void CStoreListHeader::OnCreate(uintptr_t) {
    if (unsigned text = FrameCreate(m_frameId, 0, 0, CtlTextProc, nullptr, nullptr)) {
        FrameSetTextStyle(text, 8);
        FrameSetOpacity(text, 0);
    }
    StoreDetailsDivider(m_frameId, 1);
}

// The heading hangs one unit below the top edge with the divider directly under it. At height 40,
// with unit 8, text 20 and divider 4, the text stands at 12 and the divider at 8.
void CStoreListHeader::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const unsigned text = FrameGetChild(m_frameId, 0), divider = FrameGetChild(m_frameId, 1);
    const FrameSizeF t = StoreDetailsNatural(text, r->clientWidth - 2 * u);
    StoreDetailsPlace(text, u, r->clientHeight - u - t.h, t.w, t.h);
    const float dh = StoreDetailsNatural(divider).h;
    StoreDetailsPlace(divider, 0, r->clientHeight - u - t.h - dh, r->clientWidth, dh);
}

void CStoreListHeader::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const float w = query->availWidth > 0 ? query->availWidth : 290;
    *query->result = FrameSizeF{w, u + StoreDetailsNatural(FrameGetChild(m_frameId, 0), w).h +
                                       StoreDetailsNatural(FrameGetChild(m_frameId, 1)).h};
}

bool CStoreListHeader::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != STORE_LIST_HEADER_MSG_CATEGORY)
        return false;
    const unsigned text = FrameGetChild(m_frameId, 0);
    // Fading out leaves the old text in place, so it stays readable while it disappears. For a
    // real category 0 has its own heading and other values share the second one.
    if (param1 == STORE_DETAILS_CATEGORY_NONE) {
        FrameFadeOpacity(text, 1, 0, STORE_DETAILS_HEADER_FADE, 0);
    } else {
        FrameFadeOpacity(text, 0, 1, STORE_DETAILS_HEADER_FADE, 0);
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT,
                         (uintptr_t)TextEncodeId(param1 == 0 ? STORE_DETAILS_TEXT_CATEGORY0
                                                             : STORE_DETAILS_TEXT_CATEGORY1),
                         0);
    }
    return true;
}

// ---- product tile ----

class CStoreProductTile : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnMouseDown(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Select(unsigned product);
    void SetPicture();
    FrameSizeF PictureSize() const;
    // Stays STORE_PRODUCT_NONE when creation got no usable product. Such a tile has no children or
    // registrations, and its layout and mouse handlers return early.
    unsigned m_product = STORE_PRODUCT_NONE;
};

// param points at the create parameter, which is itself the product index, hence the extra
// dereference.
void CStoreProductTile::OnCreate(uintptr_t param) {
    const uintptr_t product = param ? *reinterpret_cast<const uintptr_t*>(param) : (uintptr_t)STORE_PRODUCT_NONE;
    // The comparison is made at full pointer width, before the cast. On a 64-bit build 0x100000005
    // would otherwise be cut to 5 and pass as a valid product.
    if (product >= STORE_PRODUCTS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: tile for product %u", (unsigned)product);
        return;
    }
    m_product = (unsigned)product;
    if (unsigned name = FrameCreate(m_frameId, STORE_DETAILS_STYLE_TILE_TEXT, STORE_DETAILS_TILE_CHILD_NAME,
                                    CtlTextProc, (void*)TextEncodeId(ConstStoreGet(m_product)->textId1), nullptr))
        FrameSetTextStyle(name, 1);
    if (!FrameTestStyles(m_frameId, STORE_DETAILS_STYLE_TILE_NO_DIVIDER))
        StoreDetailsDivider(m_frameId, STORE_DETAILS_TILE_CHILD_DIVIDER);
    if (unsigned picture = FrameCreate(m_frameId, 0, STORE_DETAILS_TILE_CHILD_PICTURE, CtlImgProc, nullptr,
                                       L"ImgItem")) {
        FramePushClass(picture, StoreHoverProc, 0);
        FrameSetMouseFlags(picture, 0, 0xFFFFFFFFu);
    }
    // When the request reports the file as present the picture is set at once; otherwise it is set
    // when STORE_MSG_ART_LOADED names the file.
    if (StoreArtRequest(ConstStoreGet(m_product)->pictureFileId, false))
        SetPicture();
    FrameRegisterMessage(m_frameId, STORE_MSG_SHOW_PRODUCT);
    FrameRegisterMessage(m_frameId, STORE_MSG_ART_LOADED);
}

// Unscaled picture size. The single products are tested before the kind, so their sizes win over
// the general rule. m_product must be valid, since its record is read first.
FrameSizeF CStoreProductTile::PictureSize() const {
    const unsigned kind = ConstStoreGet(m_product)->data5;
    if (m_product == 54)
        return FrameSizeF{230, 230};
    if (m_product == 56)
        return FrameSizeF{256, 256};
    if (kind == STORE_DISPLAY_KIND_TEXT_LEFT || kind == STORE_DISPLAY_KIND_SKILLS ||
        (m_product >= 37 && m_product <= 42))
        return FrameSizeF{185, 256};
    return FrameSizeF{256, 256};
}

void CStoreProductTile::SetPicture() {
    // The texture part is the size divided by 256, so the picture is cut and not squeezed: 185 by
    // 256 uses 185 / 256 = 0.723 of the texture's width and its full height.
    const FrameSizeF size = PictureSize();
    StoreDetailsSetArt(FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_PICTURE),
                       ConstStoreGet(m_product)->pictureFileId, size, FramePointF{size.w / 256, size.h / 256});
}

// The selection frame's existence is the selected state. Selecting the same product again keeps
// the frame, and another product's number destroys it.
void CStoreProductTile::Select(unsigned product) {
    const unsigned existing = FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_SELECTION);
    if (product == m_product && m_product < STORE_PRODUCTS) {
        if (!existing)
            if (unsigned sel = FrameCreate(m_frameId, STORE_DETAILS_STYLE_SELECTION, STORE_DETAILS_TILE_CHILD_SELECTION,
                                           FrameDefProc, nullptr, nullptr))
                FrameSetLayer(sel, 1);
    } else if (existing) {
        FrameDestroy(existing);
    }
}

void CStoreProductTile::OnMouseDown(uintptr_t param) {
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param);
    if (!mouse || mouse->button != 0 || m_product >= STORE_PRODUCTS)
        return;
    // The category is announced before the product, so receivers see the switch first. The tile
    // hears the second broadcast too and marks itself through Select.
    FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, ConstStoreGet(m_product)->category, 0);
    FrameBroadcastMessage(STORE_MSG_SHOW_PRODUCT, m_product, 0);
    StorePlaySound();
}

// Stacks from the bottom up: divider, name, picture. The picture is centred and only ever made
// smaller: at a client width of 200 a 256 by 256 picture becomes 200 by 200 at x 0, at 300 it
// keeps its size and stands at 22.
void CStoreProductTile::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r || m_product >= STORE_PRODUCTS)
        return;
    const unsigned divider = FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_DIVIDER);
    const float dh = StoreDetailsNatural(divider).h;
    StoreDetailsPlace(divider, 0, 0, r->clientWidth, dh);
    const unsigned name = FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_NAME);
    const float nh = StoreDetailsNatural(name, r->clientWidth).h;
    StoreDetailsPlace(name, 0, dh, r->clientWidth, nh);
    const FrameSizeF p = PictureSize();
    const float scale = p.w > r->clientWidth && p.w > 0 ? r->clientWidth / p.w : 1;
    StoreDetailsPlace(FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_PICTURE), (r->clientWidth - p.w * scale) / 2,
                      dh + nh, p.w * scale, p.h * scale);
    StoreDetailsPlace(FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_SELECTION), 0, 0, r->clientWidth,
                      r->clientHeight);
}

void CStoreProductTile::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result || m_product >= STORE_PRODUCTS)
        return;
    // Uses the same scale rule as OnResized, so the height asked for matches the layout at that
    // width.
    const float w = query->availWidth > 0 ? query->availWidth : 270;
    const FrameSizeF p = PictureSize();
    const float scale = p.w > w && p.w > 0 ? w / p.w : 1;
    *query->result = FrameSizeF{w, p.h * scale +
                                       StoreDetailsNatural(FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_NAME), w).h +
                                       StoreDetailsNatural(FrameGetChild(m_frameId, STORE_DETAILS_TILE_CHILD_DIVIDER)).h};
}

bool CStoreProductTile::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case STORE_TILE_MSG_GET_PRODUCT:
        // A tile without a product answers STORE_PRODUCT_NONE, so the caller has to check the
        // value.
        if (param2)
            *reinterpret_cast<unsigned*>(param2) = m_product;
        return true;
    case STORE_TILE_MSG_SELECTED:
        Select((unsigned)param1);
        return true;
    case STORE_MSG_SHOW_PRODUCT:
        Select((unsigned)param1);
        return true;
    case STORE_MSG_ART_LOADED:
        // Compared by file id and not by product, so tiles that share a picture each pick it up.
        if (m_product < STORE_PRODUCTS && (unsigned)param1 == ConstStoreGet(m_product)->pictureFileId)
            SetPicture();
        return true;
    default:
        return false;
    }
}

// ---- featured-offer banner ----

const StoreBannerKindRow s_storeBannerKinds[STORE_BANNER_KINDS] = {
    {337049, 0, 0, false, false},           {347722, 78769, 78771, false, false},
    {341300, 80948, 80949, false, false},   {0, 78770, 78772, false, false},
    {352364, 0, 88095, true, false},        {353690, 0, 88928, false, false},
    {354847, 0, 89037, false, false},       {357498, 0, 90035, false, false},
    {361133, 0, 92286, false, false},       {368340, 0, 92295, false, false},
    {353690, 93367, 92304, true, false},    {365004, 0, 93056, false, false},
    {369093, 0, 94066, false, false},       {369569, 0, 94706, false, true},
    {369567, 0, 94706, false, true},        {369559, 0, 94706, false, true},
    {369565, 94703, 94699, false, true},    {369563, 94704, 94699, false, true},
    {369561, 94705, 94699, false, true},    {371688, 0, 96305, false, false},
    {373561, 0, 97690, false, false},       {375812, 0, 97841, false, false},
};

class CStoreBanner : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnMouseDown(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;

private:
    unsigned m_kind = 0;
};

// An unknown kind is logged and becomes kind 0, which keeps later uses of m_kind within the table.
// Kind 0 is art and sides alone, without texts.
void CStoreBanner::OnCreate(uintptr_t param) {
    const uintptr_t kind = param ? *reinterpret_cast<const uintptr_t*>(param) : 0;
    if (kind >= STORE_BANNER_KINDS)
        LogMsg(LOG_SEVERITY_WARNING, "Store: banner kind %u", (unsigned)kind);
    m_kind = kind < STORE_BANNER_KINDS ? (unsigned)kind : 0;
    const StoreBannerKindRow& row = s_storeBannerKinds[m_kind];
    const unsigned art = FrameCreate(m_frameId, 0, STORE_DETAILS_BANNER_CHILD_ART, CtlImgProc, nullptr, nullptr);
    StoreDetailsSetArt(art, row.artFileId, FrameSizeF{STORE_DETAILS_BANNER_W, STORE_DETAILS_BANNER_H},
                       FramePointF{1, 1});
    // The left and right child numbers follow each other, which this loop relies on. Both sides
    // use the same art and sit a layer behind the main picture.
    for (unsigned child = STORE_DETAILS_BANNER_CHILD_LEFT; child <= STORE_DETAILS_BANNER_CHILD_RIGHT; ++child) {
        const unsigned side = FrameCreate(m_frameId, 0, child, CtlImgProc, nullptr, nullptr);
        StoreDetailsSetArt(side, STORE_DETAILS_ART_BANNER_SIDE, FrameSizeF{64, STORE_DETAILS_BANNER_H},
                           FramePointF{1, 1});
        FrameSetLayer(side, -1);
    }
    if (m_kind == 0)
        return;
    // The title frame is created even when its text id is 0, then with no text; the layout can
    // place both text frames without asking.
    if (unsigned title = FrameCreate(m_frameId, STORE_DETAILS_STYLE_TILE_TEXT, STORE_DETAILS_BANNER_CHILD_TITLE,
                                     CtlTextProc, row.titleTextId ? (void*)TextEncodeId(row.titleTextId) : nullptr,
                                     nullptr)) {
        FrameSetTextStyle(title, 9);
        FrameSetLayer(title, 1);
    }
    if (unsigned sub = FrameCreate(m_frameId, STORE_DETAILS_STYLE_TILE_TEXT, STORE_DETAILS_BANNER_CHILD_SUBTITLE,
                                   CtlTextProc, row.subtitleTextId ? (void*)TextEncodeId(row.subtitleTextId) : nullptr,
                                   nullptr)) {
        FrameSetTextStyle(sub, row.emphasis ? 10 : 9);
        if (row.gold)
            CtlSetValue74(sub, STORE_DETAILS_GOLD);
        FrameSetLayer(sub, 1);
    }
    if (m_kind == 2 || m_kind == 3)
        if (unsigned label = FrameCreate(m_frameId, 0, STORE_DETAILS_BANNER_CHILD_LABEL, CtlTextProc,
                                         (void*)TextEncodeId(STORE_DETAILS_TEXT_BANNER_LABEL), nullptr))
            FrameSetLayer(label, 1);
}

void CStoreBanner::OnMouseDown(uintptr_t param) {
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param);
    if (!mouse || mouse->button != 0)
        return;
    // Passes the kind to the parent, which decides what the banner opens.
    FrameNotify(m_frameId, 6, m_kind, 0);
    StorePlaySound();
}

void CStoreBanner::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float W = r->clientWidth, H = r->clientHeight;
    // The art takes at most 768 by 192, centred and flush with the top; the side images fill what
    // is left. At a width of 1000, x0 is 116 and each side is 116 wide; at 600 the art fills the
    // width and the sides shrink to 0.
    const float w = STORE_DETAILS_BANNER_W < W ? STORE_DETAILS_BANNER_W : W;
    const float h = STORE_DETAILS_BANNER_H < H ? STORE_DETAILS_BANNER_H : H;
    const float x0 = (W - w) / 2, y0 = H - h;
    StoreDetailsPlace(FrameGetChild(m_frameId, STORE_DETAILS_BANNER_CHILD_ART), x0, y0, w, h);
    StoreDetailsPlace(FrameGetChild(m_frameId, STORE_DETAILS_BANNER_CHILD_LEFT), 0, y0, x0, h);
    StoreDetailsPlace(FrameGetChild(m_frameId, STORE_DETAILS_BANNER_CHILD_RIGHT), x0 + w, y0, W - x0 - w, h);
    if (m_kind == 0)
        return;
    // Text position per kind, fitted to the art: g is the width of the text column, e the distance
    // of its right edge from the art's right edge, f the height of the subtitle's top as a share
    // of the art. Kind 1 at w 768: g is 288, e is 729.6 - 288 = 441.6, so the column runs from x0
    // + 38.4 to x0 + 326.4.
    float g, e, f;
    switch (m_kind) {
    case 1: g = 0.375f * w, e = 0.95f * w - g, f = 0.85f; break;
    case 2:
    case 3: g = 0.33333f * w - 0.05f * w, e = 0.05f * w, f = 0.6f; break;
    case 4: g = 0.6f * w, e = 0.4f * w, f = 0.6f; break;
    case 5: g = 0.35f * w, e = 0.375f * w - g, f = 0.37f; break;
    case 6: g = 0.35f * w, e = 0.375f * w - g, f = 0.47f; break;
    case 10: g = 0.75f * w, e = 0.59f * w - g, f = 0.45f; break;
    case 13: case 14: case 15: case 16: case 17: case 18: g = 0.4f * w, e = 0.425f * w - g, f = 0.47f; break;
    default: g = 0.35f * w, e = 0.375f * w - g, f = 0.5f; break;
    }
    const unsigned sub = FrameGetChild(m_frameId, STORE_DETAILS_BANNER_CHILD_SUBTITLE);
    const unsigned title = FrameGetChild(m_frameId, STORE_DETAILS_BANNER_CHILD_TITLE);
    const float sh = StoreDetailsNatural(sub, g).h, th = StoreDetailsNatural(title, g).h;
    const float right = x0 + w - e;
    // The subtitle is fixed at its top, so a longer text grows downward and does not push into the
    // title.
    const float subBottom = y0 + f * h - sh;
    StoreDetailsPlace(sub, right - g, subBottom, g, sh);
    const float line = FrameGetFontHeight(m_frameId);
    // The title's lower edge stands line - 10 above the subtitle's top: 6 for a font height of 16,
    // 0 for 10.
    StoreDetailsPlace(title, right - g, subBottom + sh - (10 - line), g, th);
    // Exists for kinds 2 and 3 alone. It is centred on the text column, directly below the
    // subtitle.
    if (unsigned label = FrameGetChild(m_frameId, STORE_DETAILS_BANNER_CHILD_LABEL)) {
        const FrameSizeF l = StoreDetailsNatural(label);
        StoreDetailsPlace(label, right - g / 2 - l.w / 2, subBottom - l.h, l.w, l.h);
    }
}

void CStoreBanner::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    *query->result =
        FrameSizeF{query->availWidth > 0 ? query->availWidth : STORE_DETAILS_BANNER_W, STORE_DETAILS_BANNER_H};
}

}  // namespace

// Returns a row of the static table, which the caller must not free, or null for a kind outside
// it.
const StoreBannerKindRow* StoreBannerGetKind(unsigned kind) {
    return kind < STORE_BANNER_KINDS ? &s_storeBannerKinds[kind] : nullptr;
}

// Text id that names what the given product requires; StoreDetailsReasonText inserts it into its
// sentence. Products without a case of their own share the default text.
unsigned StoreDetailsNeededProductText(unsigned product) {
    switch (product) {
    case 51: return 32950;
    case 52: return 51655;
    case 53: return 71951;
    default: return 82763;
    }
}

// Turns a block code into the coded text of the reason line. The default also takes
// STORE_BLOCK_NONE, so callers should ask only for a product that is really blocked, as
// UpdateButtons does.
const wchar_t* StoreDetailsReasonText(unsigned block, unsigned product) {
    switch (block) {
    case STORE_BLOCK_NEEDS_BASE:
        return TextEncodeId(STORE_DETAILS_TEXT_NEEDS_BASE);
    case STORE_BLOCK_NEEDS_FLAG1:
        return TextEncodeId(STORE_DETAILS_TEXT_NEEDS_FLAG1);
    case STORE_BLOCK_NEEDS_PRODUCT: {
        // Copied with its terminator before the second encoding, for the same reason as the label
        // in Show.
        TArray<wchar_t> needed;
        const wchar_t* text = TextEncodeId(StoreDetailsNeededProductText(product));
        needed.Set(text, StrLen(text) + 1);
        return TextEncodeIdArgs(STORE_DETAILS_TEXT_NEEDS_PRODUCT, TEXT_PARAM_CODED1, needed.Ptr(), 0);
    }
    default:
        return TextEncodeId(STORE_DETAILS_TEXT_UNAVAILABLE);
    }
}

// Gives the URL number behind a description link, 0 for none. Link 1 is answered before the
// product is looked at: it depends on the territory alone.
unsigned StoreDetailsLinkUrl(unsigned product, unsigned link, unsigned territory) {
    if (link == 1)
        return territory == 2 ? 49 : 48;
    struct Row {
        unsigned first, last, url2, url3;
    };
    // Product ranges, both ends included. They do not overlap, so their order has no effect; a new
    // range must keep to that, because the first match decides.
    static const Row rows[] = {
        {58, 58, 41, 46}, {59, 59, 42, 46}, {60, 60, 43, 45}, {62, 62, 44, 47},
        {61, 61, 40, 0},  {68, 86, 50, 0},  {90, 99, 50, 0},  {87, 89, 51, 0},
    };
    // Product 75 lies in 68 to 86: link 2 gives 50, link 3 gives 0. Product 58 gives 41 and 46.
    // Product 63 is in no row and falls through to 0.
    for (const Row& row : rows)
        if (product >= row.first && product <= row.last)
            return link == 2 ? row.url2 : link == 3 ? row.url3 : 0;
    return 0;
}

// The one filter between a category's records and the tiles, asked by Rebuild for each record.
// Answering true for a product is enough to make its tile appear.
bool StoreProductListAdmits(unsigned) {
    return false;
}

// The classes above are local to this file; these procedures are how other code creates their
// frames. UiCtlInstance connects a frame's messages with its object.
int StoreDetailsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreDetails>(hdr, param1, param2);
}

int StoreProductListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreProductList>(hdr, param1, param2);
}

int StoreListHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreListHeader>(hdr, param1, param2);
}

int StoreProductTileProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreProductTile>(hdr, param1, param2);
}

int StoreBannerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreBanner>(hdr, param1, param2);
}
