// The store frame: the window of the in-game store.
//
// The UI state machine creates it as child 4 of the Game frame with a
// StoreOpenRequest.  On creation it sends the store open and shows the
// network-wait box; the open's answer (55) says whether a store account is
// linked (0), none exists (176) or the store failed, and the frame asks for
// the catalogue in the matching form.  The catalogue's answer (56) fills
// the cart's currency, discount and prices and moves the frame to its start
// page.  From there the state graph carries the player through the
// categories, the sign-in or account creation pages, the checkout and the
// confirmation; each state is one set of pages (the page table below).
// Pages are created the first time a state shows them and afterwards only
// faded in and out: a page keeps what the player typed while the player
// goes back and forth.
//
// Backdrop: five models drawn behind the pages (frame message 49), each
// with an opacity spring, and a clear colour that eases towards the colour
// of the state (the store-state backdrop table) or of the product shown.
//
// Requests with secrets (sign-in, account creation, card purchase): their
// records live on the heap only while the request is built and are wiped
// right after it is sent.  No field of them is ever logged.
//
// Leaving: the frame disables itself, fades out (destroying itself at the
// end) and raises notification 6 to its parent, which restores the
// pre-game screens.  Destroying it closes the store on the server.
#include "qv/ui/store/storeapi.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "qv/lang/langapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/game/gmstorebackdrop.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uiinterfacestate.h"
#include "qv/ui/uilanguage.h"
#include "qv/ui/uipage.h"

namespace {

enum : unsigned {
    STORE_BACKDROP_MODELS = 5,
    // This is the highest child index, not the number of rows: the table holds STORE_PAGE_ROWS + 1
    // = 21 rows, and the loop in ApplyState runs up to and including it.
    STORE_PAGE_ROWS = 20,
    STORE_TEXT_WAIT = 41250,
    STORE_TEXT_CHECKOUT_ENDED = 41252,
    STORE_TEXT_EMPTY_CART = 38537,
    STORE_TEXT_OK = 23,
    STORE_TEXT_YES = 25,
    STORE_TEXT_NO = 26,
    STORE_TEXT_LANGUAGE = 40930,
    STORE_ART_OVERLAY = 200556,
    STORE_ERROR_SERVICE = 11,
    STORE_ERROR_NO_ACCOUNT = 176,
    STORE_CODE_OPEN = 55,
    STORE_CODE_CATALOGUE = 56,
    STORE_CODE_CARD = 59,
    STORE_CODE_PHONE = 201,
    // No posted event is handled under this code; it only labels the error record that the phone
    // page hands over with its closing notification.
    STORE_CODE_PHONE_DETAILS = 190,
    STORE_STYLE_WAIT = 48,
    STORE_STYLE_ACCOUNT_WAIT = 0x8030,
    STORE_STYLE_CHECKOUT_ENDED = 0x88030,
    STORE_STYLE_EMPTY_CART = 0x254030,
    STORE_MSGBOX_BTN5_TEXT = 77,
    STORE_MSGBOX_YES_TEXT = 78,
    STORE_MSGBOX_NO_TEXT = 76,
    STORE_MUSIC_STATE = 4,
    STORE_CLASS_QUERY_FLAG = 0x80,
    // The status is pending from the moment an account creation or sign-in is sent until the next
    // usable catalogue arrives. That interval tells the catalogue handler to go on to payment
    // instead of to the start page.
    STORE_ACCOUNT_NONE = 0,
    STORE_ACCOUNT_PENDING = 1,
    STORE_ACCOUNT_LINKED = 2,
};

// Serves as a next link that means "this page is complete" without naming a page to go to. It
// differs from UI_STATE_LINK_NONE, so ApplyState enables the button, and the buttons on those
// pages send a request instead of calling Advance.
const unsigned STORE_NEXT_READY = STORE_STATE_COUNT;
const unsigned STORE_NEXT_NONE = UI_STATE_LINK_NONE;
const float STORE_FADE_SECONDS = 0.25f;
const float STORE_FOV = 1.3089970f;
const float STORE_FAR = 1000.0f;
const float STORE_OVERLAY_OFFSET = 105.0f;

// The order matters: the layer of the state backdrop table and the model of a product group are
// indices into this array, and m_models and m_opacity run parallel to it.
const unsigned s_storeBackdropFiles[STORE_BACKDROP_MODELS] = {193159, 193156, 296983, 272066, 200569};
const uint32_t STORE_MUSIC_CALM = 0xf1145736u;

// The state must be below 32 to fit the mask; state 3, for example, gives 8.
constexpr unsigned StoreBit(unsigned state) { return 1u << state; }

// Describes one child page. The layer, panel class and name are used once, when ApplyState creates
// the page; states, focus and needsNext are consulted again each time a state is applied.
struct StorePageRow {
    const wchar_t* name;
    FRAMEPROC proc;
    // Mask of StoreBit values: the page is faded in when the current state's bit is set, and faded
    // out and disabled when it is not.
    unsigned states;
    int layer;
    bool focus;
    // The page is enabled only while the state has a next link, so a forward button stays dead
    // until its page reports complete input.
    bool needsNext;
    bool panel;
};

const unsigned STORE_STATES_STORE = StoreBit(STORE_STATE_STORE_START) | StoreBit(STORE_STATE_STORE_LAST);
const unsigned STORE_STATES_LINK = StoreBit(STORE_STATE_LINK_CHOOSE) | StoreBit(STORE_STATE_LINK_LOGIN);
// 0x7FF sets bits 0 to 10, and taking out bit 7 leaves 0x77F.
const unsigned STORE_STATES_ALL = 0x7FF & ~StoreBit(7);

// The page table: row i is child i (row 15 is unused).
const StorePageRow s_storePages[STORE_PAGE_ROWS + 1] = {
    {L"BtnCancel", UiPageBtnCancelProc, STORE_STATES_LINK, 1, false, false, false},
    {L"BtnNext", UiPageBtnNextProc, StoreBit(STORE_STATE_CREATE_NEW) | StoreBit(STORE_STATE_LINK_CHOOSE), 1, false,
     true, false},
    {L"BtnPrev", UiPageBtnPrevProc,
     StoreBit(STORE_STATE_CHECKOUT) | StoreBit(STORE_STATE_CREATE_LOGIN) | StoreBit(STORE_STATE_CREATE_NEW) |
         StoreBit(STORE_STATE_PHONE),
     1, false, false, false},
    {L"BtnShopPrev", UiPageBtnPrevProc, STORE_STATES_STORE, 1, false, false, false},
    {L"Categories", StoreCategoriesProc, STORE_STATES_STORE, 2, false, false, false},
    {L"Checkout", StoreCheckoutProc, StoreBit(STORE_STATE_CHECKOUT), 0, true, false, true},
    {L"CheckoutNext", UiPageBtnCheckoutProc, StoreBit(STORE_STATE_CHECKOUT), 0, false, true, false},
    {L"Confirm", StoreConfirmProc, StoreBit(STORE_STATE_CONFIRM), 0, true, false, true},
    {L"CreateLogin", StoreCreateLoginProc, StoreBit(STORE_STATE_CREATE_LOGIN), 0, true, false, true},
    {L"CreateNew", StoreCreateNewProc, StoreBit(STORE_STATE_CREATE_NEW), 0, true, false, true},
    {L"NewNext", UiPageBtnNextProc, StoreBit(STORE_STATE_CREATE_LOGIN), 0, false, true, false},
    {L"LinkExisting", StoreLinkExistingProc, STORE_STATES_LINK, -1, true, false, true},
    {L"LoginNext", UiPageBtnNextProc, StoreBit(STORE_STATE_LINK_LOGIN), 1, false, true, false},
    {L"Logo", UiPageLogoProc, STORE_STATES_ALL & ~StoreBit(STORE_STATE_START_PAGE), 5, false, false, false},
    {L"PhonePayment", StorePhonePaymentProc, StoreBit(STORE_STATE_PHONE), 1, true, false, false},
    {nullptr, nullptr, 0, 0, false, false, false},
    {L"NavBar", StoreNavBarProc, StoreBit(STORE_STATE_START_PAGE) | STORE_STATES_STORE, 4, false, false, false},
    {L"StartPage", StoreStartPageProc, StoreBit(STORE_STATE_START_PAGE), 1, true, false, false},
    {L"Store", StoreStoreProc, STORE_STATES_STORE, 0, false, false, false},
    {L"TopBar", UiPageTopBarProc, StoreBit(STORE_STATE_START_PAGE) | STORE_STATES_STORE, -1, false, false, false},
    {L"Warning", UiPageWarningProc,
     StoreBit(STORE_STATE_CHECKOUT) | StoreBit(STORE_STATE_PHONE) | STORE_STATES_STORE, 0, false, false, false},
};

// Forms applied after "Store-Base", by state.
const wchar_t* StoreStateForm(unsigned state) {
    // A null result means that the base form alone lays out the pages of that state.
    switch (state) {
    case STORE_STATE_CHECKOUT: return L"Store-Checkout";
    case STORE_STATE_CREATE_LOGIN:
    case STORE_STATE_CREATE_NEW: return L"Store-CreateNew";
    case STORE_STATE_LINK_CHOOSE:
    case STORE_STATE_LINK_LOGIN: return L"Store-Link";
    case STORE_STATE_PHONE: return L"Store-PhonePay";
    default: return nullptr;
    }
}

// Names the same two states as STORE_STATES_STORE. A further category state has to be added to
// both, or its pages would show while the cart and overlay logic ignored it.
bool StoreIsStoreState(unsigned state) {
    return state == STORE_STATE_STORE_START || state == STORE_STATE_STORE_LAST;
}

// The backdrop of a shown product's group: model, colour (blue, green,
// red) and music value; false for a product of no group.
struct StoreProductBackdrop {
    // Index into s_storeBackdropFiles, not a file id.
    unsigned model;
    float colour[3];
    uint32_t music;
};
bool StoreProductGroupBackdrop(unsigned product, StoreProductBackdrop* out) {
    // Both ends of the range are included.
    auto in = [product](unsigned a, unsigned b) { return product >= a && product <= b; };
    // The groups are not contiguous: product 28 takes the second group although 27 belongs to the
    // first. Products 18 to 26, 30, 37 to 42 and everything from 49 up match no group; then out is
    // left unwritten and the caller must not read it.
    if (in(0, 6) || product == 27 || in(31, 36) || in(43, 48))
        *out = {0, {4, 16, 97}, 0xa916dedau};
    else if (in(7, 13) || product == 28)
        *out = {1, {95, 66, 22}, 0x41bdbc26u};
    else if (product == 14 || product == 15 || product == 29)
        *out = {3, {113, 63, 106}, 0x6838b489u};
    else if (product == 16 || product == 17)
        *out = {2, {60, 25, 39}, STORE_MUSIC_CALM};
    else
        return false;
    return true;
}

// Zeroes and frees a secret-bearing block.
void StoreWipeFree(void* block, size_t bytes) {
    if (!block)
        return;
    // Writing through a volatile pointer keeps the compiler from dropping these stores as dead,
    // which it could otherwise do because the block is freed straight afterwards.
    volatile uint8_t* p = static_cast<volatile uint8_t*>(block);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = 0;
    FREE(block);
}

// The handlers change the links in m_state and then call ApplyState, which makes the child pages
// match. Page contents stay in the pages themselves and are collected by message when a request is
// built; the frame keeps only the cart, the account status and the backdrop.
class CStoreFrame : public CUiCtl {
public:
    // Owned handles, closed in the destructor. An entry may be null, and drawing skips it.
    HModel m_models[STORE_BACKDROP_MODELS] = {};
    // Components are ordered blue, green, red, as in the product groups; DrawBackground relies on
    // index 0 being blue and index 2 being red.
    UiSmoothDamp m_colour = {1.0f, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    // Lent out by pointer through STORE_MSG_GET_CART, so a borrowed pointer is valid only as long
    // as this frame exists.
    CStoreShopCart m_cart;
    // Kept after creation because Reopen has to send the same argument again.
    uint32_t m_openArgument = 0;
    MathSpring m_opacity[STORE_BACKDROP_MODELS] = {};
    unsigned m_shownProduct = STORE_PRODUCT_NONE;
    unsigned m_accountStatus = STORE_ACCOUNT_NONE;
    // The last validity reported by the sign-in page. It outlives a switch to the account creation
    // choice, and is cleared wherever the page is sent STORE_PAGE_MSG_70.
    bool m_signInValid = false;
    // Remembers which payment the player asked for while the sign-in or account creation is under
    // way; the catalogue handler reads it to choose between the phone page and the checkout.
    bool m_payByPhone = false;
    UiInterfaceState m_state;
    // Scratch list for DrawBackground, empty between draws. Keeping it as a member lets successive
    // draws use the same array.
    TArray<HGrModel> m_drawList;

    CStoreFrame() {
        for (MathSpring& s : m_opacity)
            s = {STORE_FADE_SECONDS, 0, 0, 0};
        UiStateGraphInit(&m_state, STORE_STATE_COUNT, STORE_STATE_LINK_CHOOSE);
    }

    ~CStoreFrame() {
        for (HModel& model : m_models) {
            if (model)
                HandleClose(model);
            model = nullptr;
        }
        StoreArtReleaseAll();
        GcStoreRequest24();
        // SetBackground changes the music only for a product that has a group, and nothing resets
        // it when that product is no longer shown, so the last group's music would otherwise
        // outlast the store.
        SoundSetMusicState(STORE_MUSIC_STATE, (int)STORE_MUSIC_CALM);
    }

    // ---- handlers ----
    void OnCreate(uintptr_t param) override;
    void OnDestroy() override { UiLanguageValidate(); }
    void OnTick(uintptr_t param) override;
    void OnBuildContent(uintptr_t param) override;
    void OnLanguageChanged(uintptr_t) override { StoreCartRemapSpan(&m_cart); }
    void OnPostedEvent(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    // Art is requested from the state current at render time, so ApplyState does not have to ask
    // for it when the page changes.
    void OnRender(uintptr_t) override { RequestArt(); }
    void DrawBackground(const FrameCustomRenderRecord* rec);
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    // ---- state graph ----
    unsigned State() const { return m_state.GetState(); }
    void ApplyState();
    void SetBackground();
    // UiStateChange returns false when the state is already current, and then the pages are not
    // applied and faded again.
    void ChangeTo(unsigned state) {
        if (UiStateChange(&m_state, state))
            ApplyState();
    }
    // Pages may report the same validity repeatedly. The comparison keeps such reports from
    // running the whole page table, with its fades and forms, each time.
    void SetNext(unsigned next) {
        if (UiStateGetNext(&m_state) == next)
            return;
        UiStateSetNext(&m_state, next);
        ApplyState();
    }
    // The link is validated before it is followed, so a state without a usable successor logs a
    // warning and stays where it is.
    void Advance() {
        const unsigned next = UiStateGetNext(&m_state);
        if (!m_state.ValidateState(next)) {
            LogMsg(LOG_SEVERITY_WARNING, "Store: no page follows state %u", State());
            return;
        }
        UiStateAdvance(&m_state);
        ApplyState();
    }
    void Return() {
        const unsigned ret = UiStateGetReturn(&m_state);
        if (!m_state.ValidateState(ret)) {
            LogMsg(LOG_SEVERITY_WARNING, "Store: no page before state %u", State());
            return;
        }
        UiStateReturn(&m_state);
        ApplyState();
    }

    // ---- requests ----
    void Leave();
    void Reopen();
    void RequestCatalogue() { m_accountStatus == STORE_ACCOUNT_LINKED ? GcStoreRequest1D() : GcStoreRequest1D2(); }
    void SendCardPurchase();
    void SendAccountCreate();
    void SendSignIn();
    void CreateWaitBox(unsigned child, unsigned style);
    void ShowError(unsigned child, unsigned code, const void* record);
    void OnCartChanged();
    void RequestArt();

    unsigned Page(unsigned child) const { return FrameGetChild(m_frameId, child); }
    // A page that has not been created yet is skipped silently, so callers may address pages the
    // player has not visited. A message that must arrive therefore has to be sent after the
    // ApplyState that creates the page.
    void SendPage(unsigned child, unsigned msg, uintptr_t p1, uintptr_t p2) {
        if (unsigned page = Page(child))
            FrameSendMessage(page, msg, p1, p2);
    }
    void Destroy(unsigned child) {
        if (unsigned frame = Page(child))
            FrameDestroy(frame);
    }
};

void CStoreFrame::OnCreate(uintptr_t param) {
    // Message 9 carries the address of the create parameter.
    const StoreOpenRequest* request = param ? *reinterpret_cast<const StoreOpenRequest* const*>(param) : nullptr;
    // A missing request counts as argument 0 and option flags 0. The values are copied out here,
    // and the request itself is not kept.
    m_openArgument = request ? request->openArgument : 0;
    StoreShopCartSetContext(&m_cart, request ? request->optionFlags : 0);

    const MathVec3 origin = {0, 0, 0};
    for (unsigned i = 0; i < STORE_BACKDROP_MODELS; ++i) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(s_storeBackdropFiles[i], path);
        m_models[i] = ModelCreate(path, &origin, 130, nullptr);
    }

    static const unsigned frameMessages[] = {FRAME_MSG_TICK, FRAME_MSG_LANGUAGE, FRAME_MSG_CLIENT_EVENT,
                                             FRAME_MSG_RENDER};
    for (unsigned msg : frameMessages)
        FrameRegisterMessage(m_frameId, msg);
    // Keep this list in step with the switch in OnClassMessage, which has one case for each of
    // these ids.
    static const unsigned broadcasts[] = {UI_MSG_LEAVE,       STORE_MSG_CART_ADDED,  STORE_MSG_SHOW_CATEGORY,
                                          STORE_MSG_GET_CART,       STORE_MSG_GET_CATEGORY, STORE_MSG_SHOW_PRODUCT,
                                          STORE_MSG_PAY_BY_PHONE,   STORE_MSG_PHONE_SENDING, STORE_MSG_CART_REMOVED,
                                          STORE_MSG_CART_COUNT};
    for (unsigned msg : broadcasts)
        FrameRegisterMessage(m_frameId, msg);

    Destroy(STORE_CHILD_NET_WAIT);
    // The wait box goes up before the open is sent. The open's answer takes it down, and its own
    // notification 7 leaves the store.
    FrameCreate(m_frameId, 0, STORE_CHILD_NET_WAIT, UiNetCancelProc, nullptr, nullptr);
    GcStoreRequest1C(m_openArgument);

    unsigned reason = 0;
    const unsigned language = UiGetLanguage(LANGUAGE_USE_TEXT);
    // The fallback to the default language applies whatever the reason, but the player is told
    // only when the reason is LANGUAGE_REASON_STORE. The language was read before the switch, so
    // the message names the refused one and not the default.
    if (!UiLanguageIsAvailable(language, LANGUAGE_USE_TEXT, &reason)) {
        UiLanguageApplyDefault();
        if (reason == LANGUAGE_REASON_STORE) {
            const wchar_t* text = TextEncodeIdArgs(STORE_TEXT_LANGUAGE, TEXT_PARAM_CODED1,
                                                   TextEncodeId(LangGetTextId(language)), 0);
            UiErrorCreateTextFrame(0, 0, text, false, false);
        }
    }
}

void CStoreFrame::OnTick(uintptr_t param) {
    // Without a time record the step is zero, and the colour and opacities stay where they are.
    const float dt = param ? reinterpret_cast<const FrameTimeStepRecord*>(param)->step : 0.0f;
    UiSmoothDampStep(&m_colour, dt);
    for (MathSpring& s : m_opacity)
        MathSpringDamp1(&s, dt);
}

// Sets targets only; OnTick moves the current values towards them. The backdrop therefore
// cross-fades and can be redirected in mid-fade without a jump.
void CStoreFrame::SetBackground() {
    const unsigned state = State();
    unsigned model = s_storeStateBackdrops[state].layer;
    float colour[3] = {s_storeStateBackdrops[state].blue, s_storeStateBackdrops[state].green,
                       s_storeStateBackdrops[state].red};
    StoreProductBackdrop group;
    // A shown product's group overrides the state's table entry, except on the start page, which
    // keeps its own backdrop even though m_shownProduct is still set. Product 28 in a category,
    // for instance, gives model 1 and the colour 95, 66, 22. The group is read only after the
    // lookup has returned true.
    if (state != STORE_STATE_START_PAGE && StoreProductGroupBackdrop(m_shownProduct, &group)) {
        model = group.model;
        memcpy(colour, group.colour, sizeof(colour));
        SoundSetMusicState(STORE_MUSIC_STATE, (int)group.music);
    }
    for (unsigned i = 0; i < 3; ++i)
        m_colour.target[i] = colour[i];
    // Exactly one model gets target 1 when the index is below five; a larger index fades all of
    // them out.
    for (unsigned i = 0; i < STORE_BACKDROP_MODELS; ++i)
        m_opacity[i].target = i == model ? 1.0f : 0.0f;
}

// Brings the child pages in line with the current state and links. It must run after each change
// to m_state that affects what is shown; callers that change several links make all the changes
// first and call it once.
void CStoreFrame::ApplyState() {
    const unsigned state = State();
    if (!m_state.ValidateState(state)) {
        AssertFail("m_state.ValidateState(state)", __FILE__, __LINE__);
        return;
    }
    SetBackground();
    // STORE_NEXT_READY counts as a next link here too, which is how a completed form enables its
    // button.
    const bool haveNext = UiStateGetNext(&m_state) != UI_STATE_LINK_NONE;
    for (unsigned child = 0; child <= STORE_PAGE_ROWS; ++child) {
        const StorePageRow& row = s_storePages[child];
        // Skips the unused row, whose child index has no page procedure.
        if (!row.proc)
            continue;
        unsigned page = Page(child);
        if (row.states & StoreBit(state)) {
            if (page) {
                FrameFadeOpacity(page, 0, 1, STORE_FADE_SECONDS, 0);
            } else {
                page = FrameCreate(m_frameId, 0, child, row.proc, nullptr, row.name);
                if (!page)
                    continue;
                FrameSetLayer(page, row.layer);
                FrameFadeOpacity(page, 0, 1, STORE_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
                if (row.panel)
                    FramePushClass(page, StorePanelProc, 0);
            }
            // Focus moves only if it is not already on the page or inside it. ApplyState also runs
            // when a page reports its validity, and without this test the field being typed in
            // would lose the focus.
            if (row.focus) {
                const unsigned focus = FrameGetFocus();
                if (focus != page && !FrameIsAncestor(page, focus))
                    FrameSetFocus(page);
            }
            FrameEnable(page, row.needsNext ? haveNext : 1);
        } else if (page) {
            // A page left behind is kept alive, so fading it out is not enough: it is disabled as
            // well, to stop an invisible page from taking input.
            FrameFadeOpacity(page, 1, 0, STORE_FADE_SECONDS, 0);
            FrameEnable(page, 0);
        }
    }
    if (state == STORE_STATE_LINK_CHOOSE || state == STORE_STATE_LINK_LOGIN)
        FrameBroadcastMessage(STORE_MSG_LINK_APPLIED, 0, 0);
    // The base form goes first and the state's form second, so the state's settings win where both
    // cover the same child.
    FrameApplyForm(m_frameId, L"Store-Base");
    if (const wchar_t* form = StoreStateForm(state))
        FrameApplyForm(m_frameId, form);
    // The overlay built in OnBuildContent depends on the state, so the content has to be built
    // again.
    FrameInvalidate(m_frameId);
}

// Recomputes what the cart allows: the next link, the navigation bar's checkout flag and the
// checkout page. It runs after cart messages, after a new catalogue and after going back to a
// category. States outside the start page, categories and checkout keep their links, so a sign-in
// in progress is not disturbed.
void CStoreFrame::OnCartChanged() {
    const unsigned state = State();
    const bool shopping = state == STORE_STATE_START_PAGE || StoreIsStoreState(state);
    if (!StoreCartCanCheckout(&m_cart)) {
        if (state == STORE_STATE_CHECKOUT) {
            // Emptying the cart during checkout goes back a page. If that lands in a category, the
            // method runs again for the new state; the second pass cannot come here again because
            // the state is no longer the checkout, so the recursion is one level deep.
            if (!m_cart.entries.Count()) {
                Return();
                if (StoreIsStoreState(State())) {
                    OnCartChanged();
                    return;
                }
            }
            SendPage(STORE_CHILD_CHECKOUT, STORE_PAGE_MSG_71, 0, 0);
        }
        // The state is read again because Return may have changed it since the top of the method.
        const unsigned now = State();
        if (now == STORE_STATE_CHECKOUT || now == STORE_STATE_START_PAGE || StoreIsStoreState(now)) {
            if (UiStateGetNext(&m_state) != UI_STATE_LINK_NONE)
                SetNext(UI_STATE_LINK_NONE);
            SendPage(STORE_CHILD_NAV_BAR, STORE_PAGE_MSG_73, 0, 0);
        }
        return;
    }
    // During checkout the next link is left alone: the checkout page reports its own completeness
    // through notification 6, and overwriting the link here would enable or disable the purchase
    // button wrongly.
    if (state == STORE_STATE_CHECKOUT) {
        SendPage(STORE_CHILD_CHECKOUT, STORE_PAGE_MSG_71, 0, 0);
        return;
    }
    if (!shopping)
        return;
    SendPage(STORE_CHILD_NAV_BAR, STORE_PAGE_MSG_73, 1, 0);
    // A linked account goes straight to the checkout. Otherwise the next link leads to the sign-in
    // choice, and the validity of any earlier sign-in input is dropped.
    if (m_accountStatus == STORE_ACCOUNT_LINKED) {
        SetNext(STORE_STATE_CHECKOUT);
    } else {
        m_signInValid = false;
        SendPage(STORE_CHILD_LINK_EXISTING, STORE_PAGE_MSG_70, 0, 0);
        SetNext(STORE_STATE_LINK_CHOOSE);
    }
}

// The child id decides what the box's buttons do, since OnChildNotify dispatches on it. An older
// box under the same id is removed first to free the id.
void CStoreFrame::ShowError(unsigned child, unsigned code, const void* record) {
    Destroy(child);
    UiErrorShow(m_frameId, child, code, record);
}

void CStoreFrame::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* event = reinterpret_cast<const FramePostedRecord*>(param);
    if (!event || !event->data)
        return;
    const uint32_t error = event->bytes >= 4 ? *static_cast<const uint32_t*>(event->data) : 0;
    switch (event->code) {
    case STORE_CODE_OPEN:
        // The same answer code ends the first open as well as an account creation or sign-in, so
        // both kinds of wait box are taken down.
        Destroy(STORE_CHILD_NET_WAIT);
        Destroy(STORE_CHILD_ACCOUNT_WAIT);
        if (error == 0) {
            // A pending status is deliberately left in place: the catalogue requested next is what
            // turns it into linked and opens the payment page.
            if (m_accountStatus != STORE_ACCOUNT_PENDING)
                m_accountStatus = STORE_ACCOUNT_LINKED;
            GcStoreRequest1D();
        } else if (error == STORE_ERROR_NO_ACCOUNT) {
            // Having no account is not treated as a failure here: the catalogue is still fetched,
            // in its other form, and the player can browse.
            m_accountStatus = STORE_ACCOUNT_NONE;
            GcStoreRequest1D2();
        } else if (error == STORE_ERROR_SERVICE) {
            ShowError(STORE_CHILD_ERROR_SERVICE, STORE_CODE_OPEN, event->data);
        } else {
            ShowError(STORE_CHILD_ERROR_OPEN, STORE_CODE_OPEN, event->data);
        }
        break;
    case STORE_CODE_CATALOGUE: {
        // The size is checked before the fields are read, because the whole record is used from
        // here on.
        if (event->bytes < sizeof(GcStoreCatalogue)) {
            LogMsg(LOG_SEVERITY_WARNING, "Store: catalogue answer of %u bytes", event->bytes);
            ShowError(STORE_CHILD_ERROR_CATALOGUE, STORE_CODE_CATALOGUE, event->data);
            break;
        }
        const GcStoreCatalogue* catalogue = static_cast<const GcStoreCatalogue*>(event->data);
        if (catalogue->error) {
            ShowError(STORE_CHILD_ERROR_CATALOGUE, STORE_CODE_CATALOGUE, catalogue);
            break;
        }
        if (!StoreCartSetCatalogue(&m_cart, catalogue)) {
            // A catalogue the cart cannot index is a failed catalogue.
            GcStoreCatalogue failed = {};
            failed.error = GC_ERROR_SHOP_ITEMS;
            ShowError(STORE_CHILD_ERROR_CATALOGUE, STORE_CODE_CATALOGUE, &failed);
            break;
        }
        // After a sign-in or account creation the player goes on to the payment that started it.
        // The payment page's return link is set to the start page, so going back does not lead
        // through the sign-in pages again.
        if (m_accountStatus == STORE_ACCOUNT_PENDING) {
            const unsigned target = m_payByPhone ? STORE_STATE_PHONE : STORE_STATE_CHECKOUT;
            UiStateChange(&m_state, target);
            UiStateSetReturnOf(&m_state, target, STORE_STATE_START_PAGE);
            // The status must be linked before OnCartChanged runs below, since that method tests
            // it to choose the next link.
            m_accountStatus = STORE_ACCOUNT_LINKED;
            ApplyState();
        } else if (!UiStateChange(&m_state, STORE_STATE_START_PAGE)) {
            // Already there: nothing to apply.
        } else {
            ApplyState();
        }
        // Undoes the disabling done when a sign-in or account creation was sent.
        FrameEnable(m_frameId, 1);
        OnCartChanged();
        break;
    }
    case STORE_CODE_CARD:
    case STORE_CODE_PHONE: {
        Destroy(STORE_CHILD_PURCHASE_WAIT);
        GcStoreFigures answer = {};
        // The answer is copied into a zeroed record, so a shorter one leaves its missing fields at
        // 0 and a longer one is cut off at the record's size.
        memcpy(&answer, event->data, event->bytes < sizeof(answer) ? event->bytes : sizeof(answer));
        if (answer.value4 >= STORE_CURRENCIES) {
            // Never a price column: the outcome stands, the amounts show as none.
            LogMsg(LOG_SEVERITY_WARNING, "Store: purchase answer with currency %u", answer.value4);
            answer.value4 = STORE_CURRENCIES;
            for (float& f : answer.figures)
                f = 0;
        }
        uintptr_t success = 0;
        if (answer.error) {
            // The frame is not enabled on this path; it stays disabled until the player answers
            // the error box.
            ShowError(STORE_CHILD_ERROR_PURCHASE, STORE_CODE_CARD, &answer);
        } else {
            UiStateChange(&m_state, STORE_STATE_CONFIRM);
            UiStateSetNext(&m_state, STORE_STATE_COUNT);
            // The confirmation page must exist before the next line sends it the answer, because
            // SendPage drops messages to pages that have not been created. The answer is a local,
            // so its address is good only during this handler.
            ApplyState();
            SendPage(STORE_CHILD_CONFIRM, STORE_PAGE_MSG_70, 0, (uintptr_t)&answer);
            StoreCartNotePurchase(&m_cart, &answer);
            MissionCliResetComputedValues();
            FrameEnable(m_frameId, 1);
            success = 1;
        }
        // Sent for both outcomes, with parameter 1 telling success from failure.
        FrameBroadcastMessage(STORE_MSG_PURCHASE_DONE, success, 0);
        break;
    }
    default:
        break;
    }
}

// The box is a plain text control; pushing the dialog class on top of it makes it behave as a
// dialog.
void CStoreFrame::CreateWaitBox(unsigned child, unsigned style) {
    Destroy(child);
    if (unsigned box = FrameCreate(m_frameId, style, child, CtlTextProc, (void*)TextEncodeId(STORE_TEXT_WAIT),
                                   nullptr))
        FramePushClass(box, UiCtlDlgProc, 0);
}

void CStoreFrame::SendCardPurchase() {
    // Disabling the frame keeps the button from sending a second order while this one is under
    // way. A successful answer or the player's reply to the error box enables it again.
    FrameEnable(m_frameId, 0);
    StoreOrderRecord* order = (StoreOrderRecord*)ALLOC(sizeof(StoreOrderRecord), MEM_FLAG_ZERO);
    if (!order)
        return;
    // The checkout page fills the record while this message is being sent. The record was
    // allocated zeroed, so fields the page does not write stay 0 or empty.
    SendPage(STORE_CHILD_CHECKOUT, STORE_PAGE_MSG_70, 0, (uintptr_t)order);
    CreateWaitBox(STORE_CHILD_PURCHASE_WAIT, STORE_STYLE_WAIT);
    // The count comes from the page, so it is limited to the entries the arrays can hold.
    const unsigned count = order->entryCount <= STORE_ORDER_ENTRIES ? order->entryCount : STORE_ORDER_ENTRIES;
    const unsigned values[GC_STORE_ACCOUNT_VALUES] = {0, order->paymentKind, order->issueNumber, order->startMonth,
                                                      order->startYear};
    // The request takes its texts by position, so this order is part of the call. The pointers
    // lead into the order record, which is why it may be wiped only after the request has been
    // made.
    const wchar_t* texts[GC_STORE_ACCOUNT_TEXTS] = {
        order->cardNumber, order->holderName, order->address,      order->city,         order->stateCode,
        order->countryCode, order->postalCode, order->expiry,      order->otherState,   order->otherCountry,
        order->kind12Field1, order->kind12Field2, order->kind12Field3, order->securityCode};
    GcStoreAccountRequest(count, order->productCodes, order->counts, values, texts);
    StoreWipeFree(order, sizeof(*order));
}

void CStoreFrame::SendAccountCreate() {
    FrameEnable(m_frameId, 0);
    StoreAccountRecord* account = (StoreAccountRecord*)ALLOC(sizeof(StoreAccountRecord), MEM_FLAG_ZERO);
    if (!account)
        return;
    // Two pages fill one record, each writing its part in turn; both still exist because pages are
    // hidden rather than destroyed when the state moves on.
    SendPage(STORE_CHILD_CREATE_NEW, STORE_PAGE_MSG_70, 0, (uintptr_t)account);
    SendPage(STORE_CHILD_CREATE_LOGIN, STORE_PAGE_MSG_70, 0, (uintptr_t)account);
    CreateWaitBox(STORE_CHILD_ACCOUNT_WAIT, STORE_STYLE_ACCOUNT_WAIT);
    const unsigned values[GC_STORE_1E_VALUES] = {account->birthYear, account->birthMonth, account->birthDay,
                                                 account->optionChecked, account->checkChecked};
    const wchar_t* texts[GC_STORE_1E_TEXTS] = {
        account->accountName, account->password,   account->text5,      account->text6,
        account->name1,       account->name2,      account->address1,   account->address2,
        account->city,        account->stateCode,  account->otherState, account->countryCode,
        account->otherCountry, account->postalCode, account->telephone, account->furtherName};
    GcStoreRequest1E(values, texts);
    StoreWipeFree(account, sizeof(*account));
    // Lets the open's answer and the following catalogue be recognised as the result of an account
    // request, which then leads on to payment.
    m_accountStatus = STORE_ACCOUNT_PENDING;
}

void CStoreFrame::SendSignIn() {
    FrameEnable(m_frameId, 0);
    // One block holds both texts: the first starts at 0 and the second at
    // STORE_SIGN_IN_NAME_CHARS.
    wchar_t* buffer = (wchar_t*)ALLOC(STORE_SIGN_IN_CHARS * sizeof(wchar_t), MEM_FLAG_ZERO);
    if (!buffer)
        return;
    SendPage(STORE_CHILD_LINK_EXISTING, STORE_PAGE_MSG_71, 0, (uintptr_t)buffer);
    CreateWaitBox(STORE_CHILD_ACCOUNT_WAIT, STORE_STYLE_WAIT);
    // Each part is terminated within its own place.
    buffer[STORE_SIGN_IN_NAME_CHARS - 1] = 0;
    // The terminators are written after the page has filled the buffer. They keep the first text
    // from running into the second, and the second from running past the block.
    buffer[STORE_SIGN_IN_CHARS - 1] = 0;
    GcStoreRequest1F(buffer, buffer + STORE_SIGN_IN_NAME_CHARS);
    StoreWipeFree(buffer, STORE_SIGN_IN_CHARS * sizeof(wchar_t));
    m_accountStatus = STORE_ACCOUNT_PENDING;
}

void CStoreFrame::Reopen() {
    Destroy(STORE_CHILD_NET_WAIT);
    FrameCreate(m_frameId, 0, STORE_CHILD_NET_WAIT, UiNetCancelProc, nullptr, nullptr);
    GcStoreRequest1C(m_openArgument);
}

void CStoreFrame::Leave() {
    FrameEnable(m_frameId, 0);
    // The destruction is left to the end of the fade, so the frame's members are still valid when
    // this returns to the calling handler.
    FrameFadeOpacity(m_frameId, 1, 0, STORE_FADE_SECONDS, FRAME_FADE_DESTROY);
    FrameNotify(m_frameId, STORE_NOTIFY_DONE, 0, 0);
}

// Notification ids have no shared meaning: 6 is a click from a button page, a validity report from
// a form and a dismissal from an error box, so each case reads them for its own child.
void CStoreFrame::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    // Taken before any case acts. Cases that move through the graph call State() again afterwards.
    const unsigned state = State();
    const unsigned id = n->notifyId;
    switch (n->childId) {
    case STORE_CHILD_BTN_CANCEL:
    case STORE_CHILD_BTN_PREV:
        if (id != 6)
            break;
        Return();
        // Going back to a category needs its next link and checkout flag worked out again from the
        // present cart.
        if (StoreIsStoreState(State()))
            OnCartChanged();
        StorePlaySound();
        break;
    case STORE_CHILD_BTN_NEXT:
        if (id != 6)
            break;
        Advance();
        StorePlaySound();
        break;
    case STORE_CHILD_BTN_SHOP_PREV:
        if (id != 6)
            break;
        ChangeTo(STORE_STATE_START_PAGE);
        StorePlaySound();
        break;
    case STORE_CHILD_CHECKOUT:
        // The page outlives its state, so a late report from it must not change the next link of
        // another page.
        if (state != STORE_STATE_CHECKOUT)
            break;
        if (id == 6) {
            // The purchase button sends an order rather than following the graph, so the link only
            // has to say whether the form is complete.
            SetNext(n->param1 ? STORE_NEXT_READY : STORE_NEXT_NONE);
        } else if (id == 7) {
            FrameFadeOpacity(Page(STORE_CHILD_CHECKOUT), 1, 0, STORE_FADE_SECONDS, 0);
            Destroy(STORE_CHILD_CHECKOUT_ENDED);
            if (unsigned box = FrameCreate(m_frameId, STORE_STYLE_CHECKOUT_ENDED, STORE_CHILD_CHECKOUT_ENDED,
                                           UiMsgBoxProc, (void*)TextEncodeId(STORE_TEXT_CHECKOUT_ENDED), nullptr)) {
                FramePushClass(box, UiCtlDlgProc, 0);
                FrameSendMessage(box, STORE_MSGBOX_BTN5_TEXT, (uintptr_t)TextEncodeId(STORE_TEXT_OK), 0);
            }
        }
        break;
    case STORE_CHILD_CHECKOUT_NEXT:
        if (id != 6)
            break;
        SendCardPurchase();
        StorePlaySound();
        break;
    case STORE_CHILD_CONFIRM:
        if (id == 6) {
            Leave();
        } else if (id == 7) {
            // Going on shopping after a purchase starts from an empty cart, so the next link is
            // cleared too. Both links are settled before the single ApplyState.
            StoreCartClear(&m_cart);
            UiStateSet(&m_state, STORE_STATE_START_PAGE);
            if (UiStateGetNext(&m_state) != UI_STATE_LINK_NONE)
                UiStateSetNext(&m_state, UI_STATE_LINK_NONE);
            ApplyState();
            SendPage(STORE_CHILD_STORE, STORE_PAGE_MSG_70, 0, 0);
        }
        break;
    case STORE_CHILD_CREATE_LOGIN:
        if (id == 6 && state == STORE_STATE_CREATE_LOGIN)
            SetNext(n->param1 ? STORE_NEXT_READY : STORE_NEXT_NONE);
        break;
    case STORE_CHILD_CREATE_NEW:
        // This form's button does follow the graph, so the link names a real state, unlike the
        // READY marker used for the login form.
        if (id == 6 && state == STORE_STATE_CREATE_NEW)
            SetNext(n->param1 ? (unsigned)STORE_STATE_CREATE_LOGIN : STORE_NEXT_NONE);
        break;
    case STORE_CHILD_NEW_NEXT:
        if (id != 6)
            break;
        SendAccountCreate();
        StorePlaySound();
        break;
    case STORE_CHILD_LINK_EXISTING:
        // Notification 6 reports the validity of the sign-in fields and implies the sign-in
        // choice; 7 reports the choice alone, with parameter 1 nonzero for signing in. Because 7
        // leaves m_signInValid as it is, valid input (6,1), a switch to creation (7,0) and back
        // (7,1) ends with the button enabled again.
        if (id == 6 || (id == 7 && n->param1)) {
            if (id == 6)
                m_signInValid = n->param1 != 0;
            ChangeTo(STORE_STATE_LINK_LOGIN);
            SetNext(m_signInValid ? STORE_NEXT_READY : STORE_NEXT_NONE);
        } else if (id == 7) {
            ChangeTo(STORE_STATE_LINK_CHOOSE);
            SetNext(STORE_STATE_CREATE_NEW);
        }
        break;
    case STORE_CHILD_LOGIN_NEXT:
        if (id != 6)
            break;
        SendSignIn();
        StorePlaySound();
        break;
    case STORE_CHILD_LOGO:
        if (id == 6 && StoreIsStoreState(state))
            ChangeTo(STORE_STATE_START_PAGE);
        break;
    case STORE_CHILD_PHONE_PAYMENT:
        if (id != 6)
            break;
        // The page closes in either case. Parameter 1 is a pointer to an error record, or 0 when
        // there is nothing to show, and the box is created after the return so that it appears
        // over the earlier page.
        Return();
        if (StoreIsStoreState(State()))
            OnCartChanged();
        if (n->param1)
            ShowError(STORE_CHILD_ERROR_PHONE, STORE_CODE_PHONE_DETAILS, (const void*)n->param1);
        break;
    case STORE_CHILD_NAV_BAR:
        if (id == 70) {
            m_payByPhone = false;
            if (m_accountStatus == STORE_ACCOUNT_LINKED) {
                // The link is set directly, not through SetNext, because Advance applies the new
                // state anyway and the pages would otherwise be applied twice.
                UiStateSetNext(&m_state, STORE_STATE_CHECKOUT);
                Advance();
                // Sent after Advance so that a checkout page created by this very step receives
                // it.
                SendPage(STORE_CHILD_CHECKOUT, STORE_PAGE_MSG_71, 0, 0);
            } else {
                m_signInValid = false;
                UiStateSetNext(&m_state, STORE_STATE_LINK_CHOOSE);
                Advance();
            }
        } else if (id == 71) {
            // An empty cart leaves at once; otherwise a question comes first, and the cart is
            // cleared only by its notification 11.
            if (!m_cart.entries.Count()) {
                Leave();
            } else {
                Destroy(STORE_CHILD_EMPTY_CART_QUESTION);
                if (unsigned box = FrameCreate(m_frameId, STORE_STYLE_EMPTY_CART, STORE_CHILD_EMPTY_CART_QUESTION,
                                               UiMsgBoxProc, (void*)TextEncodeId(STORE_TEXT_EMPTY_CART), nullptr)) {
                    FramePushClass(box, UiCtlDlgProc, 0);
                    FrameSendMessage(box, STORE_MSGBOX_YES_TEXT, (uintptr_t)TextEncodeId(STORE_TEXT_YES), 0);
                    FrameSendMessage(box, STORE_MSGBOX_NO_TEXT, (uintptr_t)TextEncodeId(STORE_TEXT_NO), 0);
                }
            }
        }
        break;
    case STORE_CHILD_STORE:
        // The store page asks for the navigation bar's rectangle in its own coordinates; parameter
        // 2 points to four floats to fill. Only one corner is mapped and the size is added to it:
        // a bar of {10, 5, 110, 45} whose corner maps to (20, 30) comes back as {20, 30, 120, 70}.
        if (id == 6 && n->param2) {
            float rect[4] = {0, 0, 0, 0};
            SendPage(STORE_CHILD_NAV_BAR, STORE_PAGE_MSG_71, 0, (uintptr_t)rect);
            FramePointF corner = {rect[0], rect[1]}, mapped = {0, 0};
            FrameMapPoint(&mapped, Page(STORE_CHILD_NAV_BAR), &corner, Page(STORE_CHILD_STORE));
            float* out = reinterpret_cast<float*>(n->param2);
            out[0] = mapped.x;
            out[1] = mapped.y;
            out[2] = mapped.x + (rect[2] - rect[0]);
            out[3] = mapped.y + (rect[3] - rect[1]);
        }
        break;
    case STORE_CHILD_EMPTY_CART_QUESTION:
        if (id == 11) {
            StoreCartClear(&m_cart);
            SendPage(STORE_CHILD_NAV_BAR, STORE_PAGE_MSG_72, 0, 0);
        }
        break;
    case STORE_CHILD_NET_WAIT:
        if (id == 7)
            Leave();
        break;
    case STORE_CHILD_CHECKOUT_ENDED:
        if (id == 10)
            Leave();
        break;
    case STORE_CHILD_ERROR_OPEN:
        if (id == 6) {
            // Dismissing the error leaves the store from the two link states; in other states the
            // frame is enabled again so that the form can be corrected.
            if (state == STORE_STATE_LINK_CHOOSE || state == STORE_STATE_LINK_LOGIN)
                Leave();
            else
                FrameEnable(m_frameId, 1);
        } else if (id == 7) {
            // The open, an account creation and a sign-in all fail into this box, so the state
            // decides which one to repeat. The secret records were wiped after sending, and the
            // repeat collects the fields from the pages again.
            if (state == STORE_STATE_CREATE_LOGIN)
                SendAccountCreate();
            else if (state == STORE_STATE_LINK_CHOOSE)
                Reopen();
            else if (state == STORE_STATE_LINK_LOGIN)
                SendSignIn();
        }
        break;
    case STORE_CHILD_ERROR_CATALOGUE:
        // Dismissing this error leaves the store rather than enabling the frame, since the pages
        // depend on the catalogue; 7 asks for it again.
        if (id == 6)
            Leave();
        else if (id == 7)
            RequestCatalogue();
        break;
    case STORE_CHILD_ERROR_PURCHASE:
        if (id == 6)
            FrameEnable(m_frameId, 1);
        else if (id == 7)
            SendCardPurchase();
        break;
    case STORE_CHILD_ERROR_SERVICE:
        if (id == 6)
            FrameEnable(m_frameId, 1);
        break;
    default:
        break;
    }
}

// Returns true when the message was handled here and false for ids it does not know.
bool CStoreFrame::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case UI_MSG_LEAVE:
        Leave();
        return true;
    case STORE_MSG_CART_ADDED:
    case STORE_MSG_CART_REMOVED:
    case STORE_MSG_CART_COUNT:
        OnCartChanged();
        return true;
    case STORE_MSG_GET_CART:
        // The logo page broadcasts the same id with no pointer.
        if (param2)
            *reinterpret_cast<CStoreShopCart**>(param2) = &m_cart;
        return true;
    case STORE_MSG_GET_CATEGORY: {
        // Outside the category states an assertion is raised and the caller's variable is left
        // unwritten. Otherwise the category is the distance from the first category state, so
        // STORE_STATE_STORE_START gives 0.
        const unsigned state = State();
        if (!(state >= STORE_STATE_STORE_START))
            AssertFail("currentState >= STORE_STATE_STORE_START", __FILE__, __LINE__);
        else if (!(state <= STORE_STATE_STORE_LAST))
            AssertFail("currentState <= STORE_STATE_STORE_LAST", __FILE__, __LINE__);
        else if (param2)
            *reinterpret_cast<unsigned*>(param2) = state - STORE_STATE_STORE_START;
        return true;
    }
    case STORE_MSG_SHOW_PRODUCT:
        // Only the backdrop depends on the shown product, so the pages are not applied again.
        m_shownProduct = (unsigned)param1;
        SetBackground();
        return true;
    case STORE_MSG_PAY_BY_PHONE: {
        m_payByPhone = true;
        unsigned target = STORE_STATE_PHONE;
        // Without a linked account the route goes through the sign-in choice first; m_payByPhone
        // then makes the catalogue handler open the phone page afterwards.
        if (m_accountStatus != STORE_ACCOUNT_LINKED) {
            m_signInValid = false;
            SendPage(STORE_CHILD_LINK_EXISTING, STORE_PAGE_MSG_70, 0, 0);
            target = STORE_STATE_LINK_CHOOSE;
        }
        // Without this, a repeated request would make the current state its own successor and
        // advance into itself.
        if (target == State())
            return true;
        SetNext(target);
        Advance();
        return true;
    }
    case STORE_MSG_PHONE_SENDING:
        // The frame sends no request here; it only blocks input and shows the wait box, which the
        // STORE_CODE_PHONE answer takes down.
        FrameEnable(m_frameId, 0);
        CreateWaitBox(STORE_CHILD_PURCHASE_WAIT, STORE_STYLE_WAIT);
        return true;
    case STORE_MSG_SHOW_CATEGORY: {
        // The full-width parameter is tested before it is narrowed, so a large value cannot wrap
        // round into a valid category.
        if (param1 >= STORE_CATEGORIES) {
            LogMsg(LOG_SEVERITY_WARNING, "Store: no category %u", (unsigned)param1);
            return true;
        }
        ChangeTo(STORE_STATE_STORE_START + (unsigned)param1);
        // Must follow the state change, because the next link is worked out for the state current
        // at the time.
        OnCartChanged();
        FrameBroadcastMessage(STORE_MSG_CATEGORY_SHOWN, param1, 0);
        return true;
    }
    default:
        return false;
    }
}

void CStoreFrame::OnBuildContent(uintptr_t param) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param);
    if (!record || !(record->layerMask & 1) || State() == STORE_STATE_START_PAGE)
        return;
    // The overlay: the art over the frame but the top offset.
    const float offset = StoreIsStoreState(State()) ? STORE_OVERLAY_OFFSET : 0.0f;
    FrameRectF rect = record->frameRect;
    // In a category the overlay stops 105 units below the frame's top edge: with y0 = 0 and y1 =
    // 600 it ends at 495. A frame no taller than the offset gets no overlay.
    rect.y1 -= offset;
    if (rect.y1 <= rect.y0)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(STORE_ART_OVERLAY, path);
    FrameSetContentArt(m_frameId, &rect, path, Coord2u{256, 256}, FramePointF{0, 0}, FramePointF{256, 256}, 7, 0x30,
                       0, nullptr);
}

void CStoreFrame::DrawBackground(const FrameCustomRenderRecord* rec) {
    const float dt = rec ? rec->dt : 0.0f;
    // Both pushes are undone at the end of the method, so a return added in between would leave
    // the transform stacks unbalanced.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    FrameSetCamera(m_frameId, STORE_FOV, STORE_FAR, 0);
    const MathVec3 eye = {-60, 0, 0}, target = {0, 0, 0}, up = {0, 0, -1};
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    // Clamps before converting, because turning a float outside the range of the integer type into
    // one is undefined in C++.
    auto byte = [](float v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
    // Packs alpha, red, green and blue from the top byte down; the colour {4, 16, 97} becomes
    // 0xFF611004.
    const uint32_t clear = 0xFF000000u | byte(m_colour.current[2]) << 16 | byte(m_colour.current[1]) << 8 |
                           byte(m_colour.current[0]);
    GrDeviceClear(nullptr, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &clear);
    for (unsigned i = 0; i < STORE_BACKDROP_MODELS; ++i) {
        if (!m_models[i])
            continue;
        // ModelDraw appends to the shared list, so the count beforehand marks where this model's
        // entries begin and keeps its alpha off the earlier ones.
        const unsigned before = m_drawList.Count();
        ModelDraw(m_models[i], dt, &m_drawList, 0);
        const float opacity = m_opacity[i].current < 0 ? 0 : m_opacity[i].current > 1 ? 1 : m_opacity[i].current;
        // Even a fully shown backdrop is translucent: opacity 1 gives alpha 102, and 0.5 gives 51.
        // The spring value is clamped first, since it need not stay within 0 to 1.
        const unsigned alpha = (unsigned)(opacity * 0.4f * 255.0f);
        for (unsigned k = before; k < m_drawList.Count(); ++k)
            GrModelSetAlpha(m_drawList[k], alpha);
    }
    if (m_drawList.Count()) {
        GrModelBindTransforms(m_drawList.Count(), m_drawList.Ptr());
        GrDeviceRenderModels(nullptr, m_drawList.Count(), m_drawList.Ptr(), 0);
    }
    m_drawList.Clear();
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

void CStoreFrame::RequestArt() {
    const unsigned state = State();
    // The start page requests the art of categories 0 and 1 ahead of a choice, while a category
    // page requests only its own. Other states request nothing.
    if (state == STORE_STATE_START_PAGE) {
        StoreArtRequestCategory(0);
        StoreArtRequestCategory(1);
    } else if (StoreIsStoreState(state)) {
        StoreArtRequestCategory(state - STORE_STATE_STORE_START);
    }
}

}  // namespace

// Handles the class query and the custom render itself and passes the rest to the common control
// dispatch, which reaches the CStoreFrame handlers.
int StoreFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            if (query->styles)
                *query->styles |= STORE_CLASS_QUERY_FLAG;
        return 0;
    case FRAME_MSG_CUSTOM_RENDER:
        // The instance slot can be empty, in which case nothing is drawn but the message still
        // counts as handled. The slot is cast to CUiCtl before CStoreFrame so that the downcast
        // starts from the base type.
        if (hdr->param && *hdr->param)
            static_cast<CStoreFrame*>(static_cast<CUiCtl*>(*hdr->param))
                ->DrawBackground(reinterpret_cast<const FrameCustomRenderRecord*>(param1));
        return 1;
    default:
        break;
    }
    return UiCtlInstance<CStoreFrame>(hdr, param1, param2);
}
