// Store phone payment page: pays for the cart's phone product by telephone.
//
// The page is reached only through the store-local broadcast
// STORE_MSG_PAY_BY_PHONE.  Each time it is set up for a product it asks
// the login server for the phone payment details (request 22, answered as
// client event 190) while a wait box shows; the number panel of option 1
// then slides from below the screen into its middle with the product's
// name and price, the details line, the number field and the submit
// button.  Submitting broadcasts STORE_MSG_PHONE_SENDING (the store frame
// disables itself) and sends the phone purchase (request 21) with the
// number; the store frame handles its answer like a card purchase, and the
// answer's STORE_MSG_PURCHASE_DONE resets the panel.
//
// The four position springs (tiles 0 and 1, panels 2 and 3) ease in root
// units, one critically damped step per render.  The option tiles of a
// choice between two phone options take part in the springs but stay
// hidden: no product offers such a choice, so the page always takes
// option 1.
//
// A details answer that failed, or whose currency names no price column,
// goes back to the store frame (notification 6), which returns and shows
// its error box.  The three web links open fixed addresses of the link
// table below, chosen by the product and the answer's country; an answer
// never supplies any part of an address.
#include "qv/ui/store/storecreate.h"

#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gctrans.h"
#include "qv/const/conststore.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// The page frame holds the springs, the product code and the chosen option; two option tiles and
// two number panels are its children. SetUp reads the cart, passes prices down by message 72 and
// lets Choose send request 22; Answer checks the reply, then passes it to the chosen panel by
// message 71 and aims that panel's spring at the middle. The panel arranges its own contents and
// sends the typed number up as notification 6, from which Purchase makes request 21. The cart is
// fetched by broadcast each time it is needed and is not kept. While an answer is awaited
// m_waiting holds the page disabled.
enum : unsigned {
    PHONE_STYLE_CHILD = 0x300,
    PHONE_STYLE_HIDDEN = 0x1,
    PHONE_STYLE_BUTTON = 0x20300,
    PHONE_STYLE_NUMBER = 0x800300,      // the game's edit box, digits only
    PHONE_STYLE_WAIT = 48,
    PHONE_TEXT_WAIT = 41250,
    PHONE_TEXT_SUBMIT = 31,
    PHONE_TEXT_TILE = 71949,            // + option
    PHONE_TEXT_DETAILS_A = 77599,
    PHONE_TEXT_DETAILS_B = 63045,
    PHONE_TEXT_10 = 63256,
    PHONE_TEXT_11 = 78153,
    PHONE_TEXT_12 = 63046,
    PHONE_ART_DIVIDER = 200559,
    PHONE_ART_PICTURE3 = 329739,
    PHONE_ART_PICTURE4 = 329737,
    PHONE_ART_PICTURE5 = 329735,
    PHONE_TEXT_STYLE = 7,
    PHONE_CODE_DETAILS = 190,
    PHONE_OPTION_0 = 0,
    PHONE_OPTION_1 = 1,
    // Stands for no option chosen yet. SetUp stores it so that the following Choose sees a change
    // and sends a new request.
    PHONE_OPTION_NONE = 2,
    // Also serves as the starting value of m_currentItem, which Purchase refuses.
    PHONE_SHOP_ITEMS = 78,              // product codes the shop knows
    PHONE_COUNTRY_GB = 0,
    PHONE_COUNTRY_DE = 1,
    PHONE_NOTIFY_DONE = 6,              // page: failed answer; panel: the number
    PHONE_NOTIFY_TILE = 7,
    // These three are sent from the page down to its children. A panel takes all of them, an
    // option tile only the price.
    PHONE_MSG_RESET = 70,
    PHONE_MSG_DETAILS = 71,
    PHONE_MSG_PRICE = 72,
    PHONE_SPRINGS = 4,
    PHONE_TILE_SIZE = 128,
    PHONE_COLUMNS = 8,
    PHONE_INSET = 25,
    PHONE_DETAIL_CHARS = 21,            // the longer details text and a terminator
};

const float PHONE_SPRING_SECONDS = 0.25f;
// Heights in root units count upwards, so a negative one lies below the screen.
const float PHONE_ENTRY_Y = -1500.0f;
const float PHONE_TILE_REST_Y = -100.0f;
const float PHONE_TILE_LEFT = 10.0f;

// The children the springs move, in spring order.
const unsigned s_storePhoneSpringChildren[PHONE_SPRINGS] = {STORE_PHONE_CHILD_TILE0, STORE_PHONE_CHILD_PANEL0,
                                                            STORE_PHONE_CHILD_TILE1, STORE_PHONE_CHILD_PANEL1};

// The link tables of the number panel's three links (children 13, 14 and
// 15): 24 entries each, entry 8 r + c for the region r and the product's
// column c.  Region 0 belongs to option 0, which no product offers: its
// entries are empty.  Region 1 serves every country but Germany, region 2
// Germany.  An address reads
// "https://store.halcyra.com/phone/<page>/<region>/<column>" with the
// pages "rates", "terms" and "help" and the regions "intl" and "de"; the
// help pages have no German edition, so those entries are empty.
#define STORE_PHONE_EMPTY_REGION "", "", "", "", "", "", "", ""
// Neighbouring literals are joined at compile time, so page and region must be string literals.
// One use fills eight entries, and three such groups make up the 24 of a table.
#define STORE_PHONE_REGION(page, region)                                                                   \
    "https://store.halcyra.com/phone/" page "/" region "/0", "https://store.halcyra.com/phone/" page "/" region \
        "/1",                                                                                              \
        "https://store.halcyra.com/phone/" page "/" region "/2",                                           \
        "https://store.halcyra.com/phone/" page "/" region "/3",                                           \
        "https://store.halcyra.com/phone/" page "/" region "/4",                                           \
        "https://store.halcyra.com/phone/" page "/" region "/5",                                           \
        "https://store.halcyra.com/phone/" page "/" region "/6",                                           \
        "https://store.halcyra.com/phone/" page "/" region "/7"

const char* const s_storePhoneLinks[STORE_PHONE_LINK_TABLES][STORE_PHONE_LINK_ENTRIES] = {
    {STORE_PHONE_EMPTY_REGION, STORE_PHONE_REGION("rates", "intl"), STORE_PHONE_REGION("rates", "de")},
    {STORE_PHONE_EMPTY_REGION, STORE_PHONE_REGION("terms", "intl"), STORE_PHONE_REGION("terms", "de")},
    {STORE_PHONE_EMPTY_REGION, STORE_PHONE_REGION("help", "intl"), STORE_PHONE_EMPTY_REGION},
};

#undef STORE_PHONE_EMPTY_REGION
#undef STORE_PHONE_REGION

// The link column of a product; false for a product the table has none for.
bool StorePhoneColumn(unsigned product, unsigned* column) {
    // Six products, 37 to 42, share column 0; the single products below have a column each, not in
    // the order of their numbers. When the result is false the column is left untouched.
    if (product >= 37 && product <= 42) {
        *column = 0;
        return true;
    }
    switch (product) {
    case 19: *column = 1; return true;
    case 55: *column = 2; return true;
    case 49: *column = 3; return true;
    case 50: *column = 4; return true;
    case 51: *column = 5; return true;
    case 52: *column = 6; return true;
    case 53: *column = 7; return true;
    default: return false;
    }
}

// The broadcast carries the address of a local pointer for the receiver to fill in. Without a
// reply it stays null, so callers must test the result.
CStoreShopCart* StorePhoneCart() {
    CStoreShopCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, 0, reinterpret_cast<uintptr_t>(&cart));
    return cart;
}

// The w and h arguments give the size on the page, u1 and v1 the part of the texture that is used,
// counted from its origin.
void StorePhoneImage(unsigned parent, unsigned child, unsigned fileId, float w, float h, float u1, float v1) {
    CtlImgImage image = {};
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    image.material = StoreArtMaterial(path, false);
    image.texSize = {u1, v1};
    image.texOrigin = {0, 0};
    image.imageSize = {w, h};
    FrameCreate(parent, PHONE_STYLE_CHILD, child, CtlImgProc, &image, nullptr);
    // Closed only after FrameCreate has been given the record that carries the handle.
    if (image.material)
        HandleClose(image.material);
}

// Null for the text makes an empty frame; the panel's name and details lines start that way and
// are filled in later.
unsigned StorePhoneMarkup(unsigned parent, unsigned child, const wchar_t* coded) {
    const unsigned text = FrameCreate(parent, PHONE_STYLE_CHILD, child, CtlTextMlProc, nullptr, nullptr);
    if (text && coded)
        CtlTextMlSetCodedText(text, coded);
    return text;
}

FrameSizeF StorePhoneNatural(unsigned frame, float width) {
    FrameSizeF limits = {width, 0};
    return frame ? FrameCalcDims(frame, &limits) : FrameSizeF{0, 0};
}

// The top argument is the upper edge, while a placement starts at the lower one; hence the height
// is subtracted. A top of 300 and a height of 40 give y 260.
void StorePhonePlace(unsigned frame, float x, float top, FrameSizeF size) {
    if (!frame)
        return;
    const FramePointF at = {x, top - size.h};
    FrameSetPlacement(frame, &at, &size);
}

// A text of the answer, cut to its field and terminated.
void StorePhoneCopy(wchar_t* out, unsigned outChars, const wchar_t* field, unsigned fieldChars) {
    // The field need not be terminated: fieldChars bounds the reading, and one place of the output
    // is kept for the terminator. A full field of 20 going into 21 places copies 20 characters and
    // writes the 0 at index 20. The output must have at least one place.
    unsigned i = 0;
    for (; i + 1 < outChars && i < fieldChars && field[i]; ++i)
        out[i] = field[i];
    out[i] = 0;
}

// ---- option tile ----

class CStorePhoneOptionTile : public CCtlInstanceBase {};

int StorePhoneOptionTileProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = CtlInstance<CStorePhoneOptionTile>(hdr, param1, param2);
        // The create message's first word is the value handed to FrameCreate as its parameter,
        // here the option number itself and not a pointer to it.
        const uintptr_t option = param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 0;
        FrameCreate(hdr->frameId, PHONE_STYLE_CHILD, 0, CtlTextProc,
                    (void*)TextEncodeId(PHONE_TEXT_TILE + (unsigned)option), nullptr);
        // A zero price gives the control a valid record to start with; the real one follows with
        // message 72.
        const StorePriceRecord zero = {};
        FrameCreate(hdr->frameId, PHONE_STYLE_CHILD, 1, StorePriceTextProc, (void*)&zero, nullptr);
        return result;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            *query->result = FrameSizeF{PHONE_TILE_SIZE, PHONE_TILE_SIZE};
            return 1;
        }
        break;
    }
    case PHONE_MSG_PRICE:
        if (unsigned price = FrameGetChild(hdr->frameId, 1))
            FrameSendMessage(price, STORE_PRICE_MSG_SET, param1, 0);
        return 0;
    default:
        break;
    }
    return CtlInstance<CStorePhoneOptionTile>(hdr, param1, param2);
}

// ---- number panel ----

class CStorePhoneNumberPanel : public CCtlInstanceBase {
public:
    unsigned m_countryIndex = PHONE_COUNTRY_GB;
    // Being a member, this text outlives ShowDetails, whose own copy is on the stack.
    TArray<wchar_t> m_details{128};
    unsigned m_option = PHONE_OPTION_1;

    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    void Create();
    void Reset();
    void ShowDetails(const GcStoreOfferResult* answer);
    void ShowPrice(const StorePriceRecord* price);
    void Submit();
    void OpenLink(unsigned table);
    void Arrange(float width, float height);
    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) override;
};

// Builds the children once; Arrange places them later. The submit button starts disabled, since
// the number field starts empty.
void CStorePhoneNumberPanel::Create() {
    const unsigned f = m_frameId;
    if (unsigned submit = FrameCreate(f, PHONE_STYLE_BUTTON, STORE_PHONE_PANEL_CHILD_SUBMIT, UiCtlBtnProc,
                                      (void*)TextEncodeId(PHONE_TEXT_SUBMIT), nullptr))
        FrameEnable(submit, 0);
    StorePhoneImage(f, STORE_PHONE_PANEL_CHILD_DIVIDER1, PHONE_ART_DIVIDER, 16, 16, 1, 1);
    StorePhoneImage(f, STORE_PHONE_PANEL_CHILD_DIVIDER2, PHONE_ART_DIVIDER, 16, 16, 1, 1);
    StorePhoneImage(f, STORE_PHONE_PANEL_CHILD_PICTURE3, PHONE_ART_PICTURE3, 128, 128, 1, 1);
    // The fractions cut the picture out of a larger texture: 222/256 is 0.8671875 and 27/32 is
    // 0.84375. For picture 5 below, 44/64 is 0.6875.
    StorePhoneImage(f, STORE_PHONE_PANEL_CHILD_PICTURE4, PHONE_ART_PICTURE4, 222, 27, 0.8671875f, 0.84375f);
    StorePhoneImage(f, STORE_PHONE_PANEL_CHILD_PICTURE5, PHONE_ART_PICTURE5, 128, 44, 1, 0.6875f);
    if (unsigned number = FrameCreate(f, PHONE_STYLE_NUMBER, STORE_PHONE_PANEL_CHILD_NUMBER, UiCtlEditProc, nullptr,
                                      nullptr))
        FrameSendMessage(number, CTL_EDIT_MSG_SET_MAX_CHARS, STORE_PHONE_NUMBER_CHARS, 0);
    const StorePriceRecord zero = {};
    if (unsigned price = FrameCreate(f, PHONE_STYLE_CHILD, STORE_PHONE_PANEL_CHILD_PRICE, StorePriceTextProc,
                                     (void*)&zero, nullptr))
        FrameSetTextStyle(price, PHONE_TEXT_STYLE);
    if (unsigned name = StorePhoneMarkup(f, STORE_PHONE_PANEL_CHILD_NAME, nullptr))
        FrameSetTextStyle(name, PHONE_TEXT_STYLE);
    if (unsigned details = StorePhoneMarkup(f, STORE_PHONE_PANEL_CHILD_DETAILS, nullptr))
        FrameSetTextStyle(details, PHONE_TEXT_STYLE);
    StorePhoneMarkup(f, STORE_PHONE_PANEL_CHILD_TEXT10, TextEncodeId(PHONE_TEXT_10));
    StorePhoneMarkup(f, STORE_PHONE_PANEL_CHILD_TEXT11, TextEncodeId(PHONE_TEXT_11));
    StorePhoneMarkup(f, STORE_PHONE_PANEL_CHILD_TEXT12, TextEncodeId(PHONE_TEXT_12));
    // The order must match the link tables: the text at index i becomes child LINK0 + i, and a
    // click on that child opens table i.
    static const unsigned linkTexts[STORE_PHONE_LINK_TABLES] = {63437, 68152, 63436};
    for (unsigned i = 0; i < STORE_PHONE_LINK_TABLES; ++i)
        StorePhoneMarkup(f, STORE_PHONE_PANEL_CHILD_LINK0 + i, TextEncodeId(linkTexts[i]));
    // Arrives in OnMessage, where it empties the panel just as message 70 does.
    FrameRegisterMessage(f, STORE_MSG_PURCHASE_DONE);
}

// Returns the panel to its state before typing. Submit leaves the number field disabled, so it has
// to be enabled again here, and with the field empty the submit button goes off.
void CStorePhoneNumberPanel::Reset() {
    if (unsigned number = Child(STORE_PHONE_PANEL_CHILD_NUMBER)) {
        FrameEnable(number, 1);
        FrameSendMessage(number, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L""), 0);
    }
    if (unsigned submit = Child(STORE_PHONE_PANEL_CHILD_SUBMIT))
        FrameEnable(submit, 0);
}

// Takes the country and the details text from the answer, then shows or hides the parts that
// depend on them. The country code must be exactly two letters: "GB" matches, "GBR" does not.
void CStorePhoneNumberPanel::ShowDetails(const GcStoreOfferResult* answer) {
    if (answer->text4[0] == L'G' && answer->text4[1] == L'B' && !answer->text4[2])
        m_countryIndex = PHONE_COUNTRY_GB;
    else if (answer->text4[0] == L'D' && answer->text4[1] == L'E' && !answer->text4[2])
        m_countryIndex = PHONE_COUNTRY_DE;
    wchar_t text[PHONE_DETAIL_CHARS];
    const bool optionOne = m_option == PHONE_OPTION_1;
    // Option 1 uses the 20-character text and option 0 the 16-character one; the local buffer is
    // sized for the longer.
    if (optionOne)
        StorePhoneCopy(text, PHONE_DETAIL_CHARS, answer->text20, 20);
    else
        StorePhoneCopy(text, PHONE_DETAIL_CHARS, answer->text16, 16);
    // The count includes the terminator, so a text of 12 characters is stored as 13.
    m_details.Set(text, (unsigned)wcslen(text) + 1);
    if (unsigned details = Child(STORE_PHONE_PANEL_CHILD_DETAILS))
        CtlTextMlSetCodedText(details, TextEncodeIdArgs(optionOne ? PHONE_TEXT_DETAILS_A : PHONE_TEXT_DETAILS_B,
                                                        TEXT_PARAM_STR1, m_details.Ptr(), 0));
    // Text 10 belongs to option 0, and picture 4 to option 0 with the country GB. With option 1
    // both are hidden.
    if (unsigned text10 = Child(STORE_PHONE_PANEL_CHILD_TEXT10))
        FrameShow(text10, optionOne ? 0 : 1);
    if (unsigned picture = Child(STORE_PHONE_PANEL_CHILD_PICTURE4))
        FrameShow(picture, !optionOne && m_countryIndex == PHONE_COUNTRY_GB ? 1 : 0);
    // The new text and the changed visibility alter what Arrange measures, so the layout has to
    // run again after them.
    FrameRelayout(m_frameId);
}

// Besides the price this sets the product's name, which is read from the cart because the message
// does not carry it. No layout is requested here; the details that follow bring one.
void CStorePhoneNumberPanel::ShowPrice(const StorePriceRecord* price) {
    if (unsigned text = Child(STORE_PHONE_PANEL_CHILD_PRICE))
        FrameSendMessage(text, STORE_PRICE_MSG_SET, reinterpret_cast<uintptr_t>(price), 0);
    const CStoreShopCart* cart = StorePhoneCart();
    const unsigned product = cart ? StoreCartGetPhoneProduct(cart) : STORE_PRODUCT_NONE;
    // This bound keeps ConstStoreGet from being asked for a product outside the table, including
    // the none value used when there is no cart.
    if (product < STORE_PRODUCTS)
        if (unsigned name = Child(STORE_PHONE_PANEL_CHILD_NAME))
            CtlTextMlSetCodedText(name, TextEncodeId(ConstStoreGet(product)->textId1));
}

// Sends the number up to the page. Button and field are both switched off before the notification,
// so the panel takes no second click or edit while the purchase is out; Reset opens the field
// again.
void CStorePhoneNumberPanel::Submit() {
    FrameBroadcastMessage(STORE_MSG_PHONE_SENDING, 0, 0);
    if (unsigned submit = Child(STORE_PHONE_PANEL_CHILD_SUBMIT))
        FrameEnable(submit, 0);
    wchar_t number[STORE_PHONE_NUMBER_CHARS] = {};
    if (unsigned field = Child(STORE_PHONE_PANEL_CHILD_NUMBER)) {
        FrameEnable(field, 0);
        FrameSendMessage(field, CTL_EDIT_MSG_GET_TEXT, STORE_PHONE_NUMBER_CHARS, reinterpret_cast<uintptr_t>(number));
    }
    number[STORE_PHONE_NUMBER_CHARS - 1] = 0;
    // The number lives on this method's stack, so the page must use it within the notification and
    // may not keep the pointer.
    FrameNotify(m_frameId, PHONE_NOTIFY_DONE, reinterpret_cast<uintptr_t>(number), 0);
    StorePlaySound();
}

void CStorePhoneNumberPanel::OpenLink(unsigned table) {
    StorePlaySound();
    const CStoreShopCart* cart = StorePhoneCart();
    const unsigned product = cart ? StoreCartGetPhoneProduct(cart) : STORE_PRODUCT_NONE;
    // Null comes back for a product without a column and for an empty entry, such as the help page
    // for Germany; the click then only leaves a log line.
    const char* address = StorePhoneLinkAddress(table, product, m_countryIndex, m_option);
    if (!address) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: phone link %u has no page for product %u", table, product);
        return;
    }
    UrlOpenA(address);
}

// Works with two heights: top moves down from the upper edge, bottom moves up from the lower one,
// and the middle block starts where top ends. With a width of 575, left is 25, right 550 and inner
// 525.
void CStorePhoneNumberPanel::Arrange(float width, float height) {
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const float left = PHONE_INSET, right = width - PHONE_INSET, inner = right - left;
    float top = height - PHONE_INSET;
    // From the top: picture 5 at the left, the price at the right, the
    // name centred, then divider 2 across.
    const FrameSizeF picture5 = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_PICTURE5), 0);
    const FrameSizeF price = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_PRICE), 0);
    // The name wraps in what the picture and the price leave: with 128 and 100 taken from 525 that
    // is 297.
    const FrameSizeF name = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_NAME), inner - picture5.w - price.w);
    // The row is as high as the tallest of its three parts, so the divider clears them all.
    float rowHeight = picture5.h > price.h ? picture5.h : price.h;
    rowHeight = name.h > rowHeight ? name.h : rowHeight;
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_PICTURE5), left, top, picture5);
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_PRICE), right - price.w, top, price);
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_NAME), left + (inner - name.w) / 2, top, name);
    top -= rowHeight;
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_DIVIDER2), left, top, FrameSizeF{inner, 16});
    top -= 16 + u;

    // From the bottom: the links 15, 13, 14 from the left, text 12 at the
    // right, divider 1 across, picture 4 at the right.
    float bottom = PHONE_INSET, x = left, linksHeight = 0;
    // A link may take up to a quarter of the inner width, 131.25 of 525, and the next one starts
    // one gap after the width it really used.
    for (unsigned child : {STORE_PHONE_PANEL_CHILD_LINK0 + 2, STORE_PHONE_PANEL_CHILD_LINK0 + 0u,
                           STORE_PHONE_PANEL_CHILD_LINK0 + 1}) {
        const FrameSizeF size = StorePhoneNatural(Child(child), inner / 4);
        // Passing bottom + size.h as the upper edge puts the lower edge exactly at bottom, so
        // links of different heights stand on one line.
        StorePhonePlace(Child(child), x, bottom + size.h, size);
        x += size.w + u;
        linksHeight = size.h > linksHeight ? size.h : linksHeight;
    }
    // Text 12 gets the width the links have left over, which is why they must be placed first.
    const FrameSizeF text12 = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_TEXT12), right - x);
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_TEXT12), right - text12.w, bottom + text12.h, text12);
    bottom += (text12.h > linksHeight ? text12.h : linksHeight) + u;
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_DIVIDER1), left, bottom + 16, FrameSizeF{inner, 16});
    bottom += 16 + u;
    if (unsigned picture4 = Child(STORE_PHONE_PANEL_CHILD_PICTURE4))
        if (FrameIsShown(picture4)) {
            const FrameSizeF size = StorePhoneNatural(picture4, 0);
            StorePhonePlace(picture4, right - size.w, bottom + size.h, size);
        }

    // Between them: picture 3 at the upper left, beside it the details
    // line, the submit button at the right with the number field below it,
    // then texts 10 and 11.
    const FrameSizeF picture3 = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_PICTURE3), 0);
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_PICTURE3), left, top, picture3);
    // With picture 3 at 128 wide the column starts at 25 + 128 + 25 = 178 and is 550 - 178 = 372
    // wide.
    const float column = left + picture3.w + PHONE_INSET, columnWidth = right - column;
    const FrameSizeF details = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_DETAILS), columnWidth);
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_DETAILS), column, top, FrameSizeF{columnWidth, details.h});
    top -= details.h + u;
    const FrameSizeF submit = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_SUBMIT), columnWidth);
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_SUBMIT), right - submit.w, top, submit);
    top -= submit.h + 5;
    const FrameSizeF number = StorePhoneNatural(Child(STORE_PHONE_PANEL_CHILD_NUMBER), columnWidth);
    StorePhonePlace(Child(STORE_PHONE_PANEL_CHILD_NUMBER), column, top, FrameSizeF{columnWidth, number.h});
    top -= number.h + u;
    for (unsigned child : {STORE_PHONE_PANEL_CHILD_TEXT10, STORE_PHONE_PANEL_CHILD_TEXT11}) {
        const unsigned frame = Child(child);
        // Hidden texts are skipped before top moves, so they leave no gap.
        if (!frame || !FrameIsShown(frame))
            continue;
        const FrameSizeF size = StorePhoneNatural(frame, columnWidth);
        StorePhonePlace(frame, column, top, FrameSizeF{columnWidth, size.h});
        top -= size.h + u;
    }
}

void CStorePhoneNumberPanel::OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case PHONE_MSG_RESET:
    case STORE_MSG_PURCHASE_DONE:
        Reset();
        break;
    case PHONE_MSG_DETAILS:
        if (param1)
            ShowDetails(reinterpret_cast<const GcStoreOfferResult*>(param1));
        break;
    case PHONE_MSG_PRICE:
        if (param1)
            ShowPrice(reinterpret_cast<const StorePriceRecord*>(param1));
        break;
    default:
        break;
    }
}

int StorePhoneNumberPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The instance has to exist before its option can be set and its children made, so the
        // base handling comes first.
        const int result = CtlInstance<CStorePhoneNumberPanel>(hdr, param1, param2);
        if (hdr->param && *hdr->param) {
            CStorePhoneNumberPanel* panel = CtlInstanceGet<CStorePhoneNumberPanel>(hdr);
            const uintptr_t option = param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 0;
            // A value other than 0 counts as option 1.
            panel->m_option = option == PHONE_OPTION_0 ? PHONE_OPTION_0 : PHONE_OPTION_1;
            panel->Create();
        }
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Notifications that come while the panel is being destroyed, or before it has an
        // instance, do not reach the panel's own handling.
        if (!n || !hdr->param || !*hdr->param || FrameIsDestroying(hdr->frameId))
            break;
        CStorePhoneNumberPanel* panel = CtlInstanceGet<CStorePhoneNumberPanel>(hdr);
        if (n->childId == STORE_PHONE_PANEL_CHILD_NUMBER && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            // One character and a terminator are enough to see whether the field is empty, and the
            // button follows that on each change.
            wchar_t first[2] = L"";
            FrameSendMessage(panel->Child(STORE_PHONE_PANEL_CHILD_NUMBER), CTL_EDIT_MSG_GET_TEXT, 2,
                             reinterpret_cast<uintptr_t>(first));
            if (unsigned submit = panel->Child(STORE_PHONE_PANEL_CHILD_SUBMIT))
                FrameEnable(submit, first[0] ? 1 : 0);
        } else if (n->childId == STORE_PHONE_PANEL_CHILD_SUBMIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            panel->Submit();
        } else if (n->childId >= STORE_PHONE_PANEL_CHILD_LINK0 &&
                   n->childId < STORE_PHONE_PANEL_CHILD_LINK0 + STORE_PHONE_LINK_TABLES &&
                   n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK) {
            // The child number less that of the first link is the table: child LINK0 + 2 opens
            // table 2.
            panel->OpenLink(n->childId - STORE_PHONE_PANEL_CHILD_LINK0);
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (hdr->param && *hdr->param)
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                CtlInstanceGet<CStorePhoneNumberPanel>(hdr)->Arrange(r->clientWidth, r->clientHeight);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            // 575 x 406 with the panel art's insets.
            const FrameRectF insets = FrameGetClientRect(hdr->frameId);     // the inset amounts
            // Subtracting the insets makes the panel 575 x 406 with its border included. Insets of
            // 10 on each side give 555 x 386 for the contents, and neither side goes below 1.
            const float w = STORE_PHONE_PANEL_WIDTH - insets.x0 - insets.x1;
            const float h = STORE_PHONE_PANEL_HEIGHT - insets.y0 - insets.y1;
            *query->result = FrameSizeF{w > 1 ? w : 1, h > 1 ? h : 1};
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return CtlInstance<CStorePhoneNumberPanel>(hdr, param1, param2);
}

// ---- the page ----

class CStorePhonePayment : public CCtlInstanceBase {
public:
    MathSpring2 m_springs[PHONE_SPRINGS] = {};
    unsigned m_currentItem = PHONE_SHOP_ITEMS;
    unsigned m_option = PHONE_OPTION_NONE;
    bool m_waiting = false;         // a details request is out

    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    void Create();
    void SetUp();
    void SetSprings();
    void Choose(unsigned option);
    void Step(float dt);
    void Answer(const FramePostedRecord* event);
    void Purchase(unsigned panelChild, const wchar_t* number);
    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) override;

private:
    FrameSizeF Natural(unsigned child) const { return StorePhoneNatural(Child(child), 0); }
    // Moves a spring at once. Setting the target as well and clearing the velocity makes it stay
    // there until a new target is given.
    void Jump(unsigned spring, float x, float y) {
        MathSpring2& s = m_springs[spring];
        s.current[0] = s.target[0] = x;
        s.current[1] = s.target[1] = y;
        s.velocity[0] = s.velocity[1] = 0;
    }
    // Leaves position and velocity alone, so the next steps ease from wherever the spring is now.
    void Target(unsigned spring, float x, float y) {
        m_springs[spring].target[0] = x;
        m_springs[spring].target[1] = y;
    }
};

// SetUp comes last because it measures the tiles and panels and sends them prices. The tiles are
// created hidden; the panels are not, and stay out of sight by position.
void CStorePhonePayment::Create() {
    const unsigned f = m_frameId;
    FrameSetMouseFlags(f, 0, 0xFFFFFFFFu);
    for (unsigned option = PHONE_OPTION_0; option <= PHONE_OPTION_1; ++option) {
        const unsigned tile = FrameCreate(f, PHONE_STYLE_CHILD | PHONE_STYLE_HIDDEN, STORE_PHONE_CHILD_TILE0 + option,
                                          StorePhoneOptionTileProc, (void*)(uintptr_t)option, nullptr);
        if (tile)
            FramePushClass(tile, StorePanelProc, 0);
        const unsigned panel = FrameCreate(f, PHONE_STYLE_CHILD, STORE_PHONE_CHILD_PANEL0 + option,
                                           StorePhoneNumberPanelProc, (void*)(uintptr_t)option, nullptr);
        if (panel)
            FramePushClass(panel, StorePanelProc, 0);
    }
    FrameRegisterMessage(f, FRAME_MSG_CLIENT_EVENT);
    FrameRegisterMessage(f, FRAME_MSG_RENDER);
    FrameRegisterMessage(f, STORE_MSG_PAY_BY_PHONE);
    SetUp();
}

void CStorePhonePayment::SetSprings() {
    const FrameSizeF screen = FrameGetRootSize();
    const float W = screen.w, H = screen.h;
    for (MathSpring2& s : m_springs)
        s.smoothTime = PHONE_SPRING_SECONDS;
    for (unsigned option = PHONE_OPTION_0; option <= PHONE_OPTION_1; ++option) {
        const FrameSizeF panel = Natural(STORE_PHONE_CHILD_PANEL0 + option);
        // Springs 0 and 1 are the tile and panel of option 0, 2 and 3 those of option 1. The panel
        // waits above the screen: on 1280 x 720 with a panel of 575 x 406 it rests at x 352.5, y
        // 1126.
        Jump(option == PHONE_OPTION_0 ? 1 : 3, (W - panel.w) / 2, H + panel.h);
        const FrameSizeF tile = Natural(STORE_PHONE_CHILD_TILE0 + option);
        const float share = option == PHONE_OPTION_0 ? 0.33f : 0.66f;
        const unsigned spring = option == PHONE_OPTION_0 ? 0 : 2;
        Jump(spring, share * W, PHONE_TILE_REST_Y);
        // The target follows the jump because Jump sets a target too. For option 0 on 1280 x 720 a
        // tile of 128 starts at 422.4, -100 and heads for 358.4, 296.
        Target(spring, share * W - tile.w / 2, H / 2 - tile.h / 2);
    }
}

// Runs on creation and again for each STORE_MSG_PAY_BY_PHONE. The order matters: the option is
// cleared so that Choose does not take it for a repeat, and the product code is stored before
// Choose sends it.
void CStorePhonePayment::SetUp() {
    m_option = PHONE_OPTION_NONE;
    SetSprings();
    const CStoreShopCart* cart = StorePhoneCart();
    const unsigned product = cart ? StoreCartGetPhoneProduct(cart) : STORE_PRODUCT_NONE;
    // A missing cart gives the none value and ends here as well, so the code below can use the
    // cart without another test.
    if (product >= STORE_PRODUCTS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: the phone page has no product to pay for");
        return;
    }
    m_currentItem = StoreCartGetPhoneProductCode(cart);
    // No product offers a choice of phone options: option 1 at once.
    Choose(PHONE_OPTION_1);
    StorePriceRecord price = {};
    price.currency = cart->currency;
    // Row 3 holds the prices of option 0 and row 2 those of option 1. The same record is used
    // twice, so the first pair of children must get it before the second row is read in.
    StoreCartGetPhoneRow3(cart, price.prices);
    for (unsigned child : {STORE_PHONE_CHILD_TILE0, STORE_PHONE_CHILD_PANEL0})
        if (unsigned frame = Child(child))
            FrameSendMessage(frame, PHONE_MSG_PRICE, reinterpret_cast<uintptr_t>(&price), 0);
    StoreCartGetPhoneRow2(cart, price.prices);
    for (unsigned child : {STORE_PHONE_CHILD_TILE1, STORE_PHONE_CHILD_PANEL1})
        if (unsigned frame = Child(child))
            FrameSendMessage(frame, PHONE_MSG_PRICE, reinterpret_cast<uintptr_t>(&price), 0);
}

// Choosing the current option again does nothing, so one choice sends one request. Going back to
// none only returns the springs to their starting places.
void CStorePhonePayment::Choose(unsigned option) {
    if (option == m_option)
        return;
    m_option = option;
    if (option == PHONE_OPTION_NONE) {
        SetSprings();
        return;
    }
    // The flag runs against the option number: option 0 sends 1, option 1 sends 0. Purchase uses
    // the same rule.
    GcStoreRequest22(m_currentItem, option == PHONE_OPTION_0 ? 1 : 0);
    m_waiting = true;
    FrameEnable(m_frameId, 0);
    // The new box takes the same child number, so one left from an earlier request has to go
    // first.
    if (unsigned old = Child(STORE_PHONE_CHILD_WAIT))
        FrameDestroy(old);
    if (unsigned box = FrameCreate(m_frameId, PHONE_STYLE_WAIT, STORE_PHONE_CHILD_WAIT, CtlTextProc,
                                   (void*)TextEncodeId(PHONE_TEXT_WAIT), nullptr))
        FramePushClass(box, UiCtlDlgProc, 0);
}

// Advances the springs by dt and puts the children where they now stand. A spring still moves when
// its child is missing.
void CStorePhonePayment::Step(float dt) {
    for (unsigned i = 0; i < PHONE_SPRINGS; ++i) {
        MathSpringDamp2(&m_springs[i], dt);
        const unsigned child = Child(s_storePhoneSpringChildren[i]);
        if (!child)
            continue;
        // The springs count in root units; the children sit in the page.
        const FramePointF root = {m_springs[i].current[0], m_springs[i].current[1]};
        FramePointF at = root;
        FrameMapPoint(&at, 0, &root, m_frameId);
        // The size is measured at each step, so a child whose natural size has changed is placed
        // with the new one.
        const FrameSizeF size = StorePhoneNatural(child, 0);
        FrameSetPlacement(child, &at, &size);
    }
}

void CStorePhonePayment::Answer(const FramePostedRecord* event) {
    // Starts as zeros, and at most the size of the record is copied, so a short answer leaves its
    // remaining fields at 0 and a longer one is cut.
    GcStoreOfferResult answer = {};
    if (event->data)
        memcpy(&answer, event->data, event->bytes < sizeof(answer) ? event->bytes : sizeof(answer));
    // A short answer counts as failed even if its error field reads 0. An error the answer did
    // bring is kept.
    if (event->bytes < sizeof(answer)) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: phone details answer of %u bytes", event->bytes);
        if (!answer.error)
            answer.error = GC_ERROR_SHOP_ITEMS;
    }
    if (answer.value >= STORE_CURRENCIES) {
        // No price column for it: the answer is a failed one.
        LogMsg(LOG_SEVERITY_WARNING, "Store: phone details answer with currency %u", answer.value);
        if (!answer.error)
            answer.error = GC_ERROR_SHOP_ITEMS;
    }
    // Must be cleared before the page is enabled: the FRAME_MSG_ENABLED handler disables the page
    // again as long as this flag is set.
    m_waiting = false;
    FrameEnable(m_frameId, 1);
    if (unsigned box = Child(STORE_PHONE_CHILD_WAIT))
        FrameDestroy(box);
    if (answer.error) {
        // The answer is a local, so the receiver can read it only during the notification.
        // Returning here leaves the springs and panels as they were.
        FrameNotify(m_frameId, PHONE_NOTIFY_DONE, reinterpret_cast<uintptr_t>(&answer), 0);
        return;
    }
    const FrameSizeF screen = FrameGetRootSize();
    const float W = screen.w, H = screen.h;
    const FrameSizeF tile0 = Natural(STORE_PHONE_CHILD_TILE0), tile1 = Natural(STORE_PHONE_CHILD_TILE1);
    Target(0, PHONE_TILE_LEFT, 0.33f * H - tile0.h / 2);
    Target(2, PHONE_TILE_LEFT, 0.66f * H - tile1.h / 2);
    const unsigned shownChild = m_option == PHONE_OPTION_0 ? STORE_PHONE_CHILD_PANEL0 : STORE_PHONE_CHILD_PANEL1;
    const unsigned shown = m_option == PHONE_OPTION_0 ? 1 : 3, other = m_option == PHONE_OPTION_0 ? 3 : 1;
    const FrameSizeF panel = Natural(shownChild);
    Target(other, (W - panel.w) / 2, H + panel.h);
    // Jump first, then Target: in the other order Jump would overwrite the target and the panel
    // would stay at -1500. On 1280 x 720 a panel of 575 x 406 rises to x 352.5, y 157.
    Jump(shown, (W - panel.w) / 2, PHONE_ENTRY_Y);
    Target(shown, (W - panel.w) / 2, (H - panel.h) / 2);
    if (unsigned frame = Child(shownChild)) {
        FrameShow(frame, 1);
        // The reset clears a number left from an earlier visit before the new details are shown.
        FrameSendMessage(frame, PHONE_MSG_RESET, 0, 0);
        FrameSendMessage(frame, PHONE_MSG_DETAILS, reinterpret_cast<uintptr_t>(&answer), 0);
    }
}

void CStorePhonePayment::Purchase(unsigned panelChild, const wchar_t* number) {
    // Holds when no product has been set up, since the code then still has its starting value of
    // 78, and no request is sent.
    if (m_currentItem >= PHONE_SHOP_ITEMS) {
        AssertFail("m_currentItem < NET_SHOP_ITEMS", __FILE__, __LINE__);
        return;
    }
    GcStoreRequest21(m_currentItem, panelChild == STORE_PHONE_CHILD_PANEL0 ? 1 : 0, 1, number);
}

void CStorePhonePayment::OnMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId == STORE_MSG_PAY_BY_PHONE)
        SetUp();
}

}  // namespace

const char* StorePhoneLinkAddress(unsigned table, unsigned product, unsigned countryIndex, unsigned option) {
    unsigned column = 0;
    if (table >= STORE_PHONE_LINK_TABLES || !StorePhoneColumn(product, &column))
        return nullptr;
    // Germany is tested first and overrides the option. Product 50 has column 4, so it uses entry
    // 16 + 4 = 20 for Germany and otherwise 8 + 4 = 12 with option 1 or 4 with option 0. The
    // highest index, 16 + 7 = 23, is the table's last.
    const unsigned entry = countryIndex == PHONE_COUNTRY_DE ? 2 * PHONE_COLUMNS + column
                           : option == PHONE_OPTION_1   ? PHONE_COLUMNS + column
                                                        : column;
    const char* address = s_storePhoneLinks[table][entry];
    // An empty entry means there is no page, and callers get null for it just as for an unknown
    // table or product.
    return address[0] ? address : nullptr;
}

int StorePhonePaymentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = CtlInstance<CStorePhonePayment>(hdr, param1, param2);
        if (hdr->param && *hdr->param)
            CtlInstanceGet<CStorePhonePayment>(hdr)->Create();
        return result;
    }
    case FRAME_MSG_ENABLED:
        // The store frame enables the page it shows; while the details
        // request is out the page stays disabled.
        if (param1 && hdr->param && *hdr->param && CtlInstanceGet<CStorePhonePayment>(hdr)->m_waiting)
            FrameEnable(hdr->frameId, 0);
        break;
    case FRAME_MSG_RENDER:
        if (hdr->param && *hdr->param) {
            const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param1);
            // Without a render record the step is 0 seconds long, and the children are still
            // placed.
            CtlInstanceGet<CStorePhonePayment>(hdr)->Step(rec ? rec->elapsed : 0.0f);
        }
        return 0;
    case FRAME_MSG_CLIENT_EVENT: {
        const FramePostedRecord* event = reinterpret_cast<const FramePostedRecord*>(param1);
        // Other client events are ignored here.
        if (event && event->code == PHONE_CODE_DETAILS && hdr->param && *hdr->param)
            CtlInstanceGet<CStorePhonePayment>(hdr)->Answer(event);
        return 0;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Only notification 6 from one of the two panels, and with a number attached, starts a
        // purchase. Which panel sent it tells Purchase the option.
        if (n && hdr->param && *hdr->param && !FrameIsDestroying(hdr->frameId) &&
            n->notifyId == PHONE_NOTIFY_DONE && n->param1 &&
            (n->childId == STORE_PHONE_CHILD_PANEL0 || n->childId == STORE_PHONE_CHILD_PANEL1))
            CtlInstanceGet<CStorePhonePayment>(hdr)->Purchase(n->childId, reinterpret_cast<const wchar_t*>(n->param1));
        break;
    }
    default:
        break;
    }
    return CtlInstance<CStorePhonePayment>(hdr, param1, param2);
}
