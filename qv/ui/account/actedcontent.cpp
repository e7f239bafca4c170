// Account content page and its catalogue.
//
// Tables: 0 the extras (by territory and extended flag), 1 the campaigns
// (by account flag, the last by extended flag), 3 the upgrades (by
// extended flag, owned by another extended flag).  Every mask is 64 bits
// wide where the account's flags are.  The feature catalogue lists what a
// counted account feature shows; features the account lacks count 0.
#include "qv/ui/account/actedcontent.h"

#include "engine/controls/ctl.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"
#include "qv/ui/account/actcremail.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"

namespace {

// Matches an account's territory, type, flags and feature counts against constant tables and shows
// the hits as two text lists with a link below them. ActContentCollect does the matching without
// touching a frame: it runs ActContentForEach per table with ContentAddOwnedRow as the callback,
// then adds features and the texts for empty lists. CEdContent::OnCreate gathers the account data,
// calls it and fills the list frames. Items carry text ids until ActContentItemText encodes them.
// The page is filled once, at creation, and the only state that outlives a call is the feature
// table built on first use.
enum : unsigned {
    CONTENT_STR_MAJOR = 126,
    CONTENT_STR_MINOR = 127,
    CONTENT_STR_STORE = 53716,
    CONTENT_STR_BILLING = 59769,
    CONTENT_STR_COUNTED = 120,
    CONTENT_STR_UPGRADES_ONLY = 125,
    CONTENT_STR_NO_CAMPAIGN_BILLING = 59770,
    CONTENT_STR_NO_CAMPAIGN_68 = 82857,
    CONTENT_STR_NO_CAMPAIGN_70 = 91381,
    CONTENT_STR_NO_CAMPAIGN = 123,
    CONTENT_STR_NO_EXTRAS = 124,
    CONTENT_FEATURE_68 = 68,
    CONTENT_FEATURE_70 = 70,
    CONTENT_TEXT_STYLE = 8,
    CONTENT_VIEW_STYLES = 0x20000,
    CONTENT_BORDER_LOOK = 4,
    CONTENT_BACKGROUND = 1,
    CONTENT_URL_BILLING = 31,
    CONTENT_TABLES = 4,
};

// Fills ownedTextId in the campaign and extras rows. Their ownedMask is 0, so ContentAddOwnedRow
// never picks it.
const unsigned CONTENT_NONE = ACT_CONTENT_TEXT_NONE;

// The first three rows test the account flags, the last one bit 17 of the extended flags. Account
// flags 0x5 list rows one and three: texts 91 and 51763 with chapters 1 and 3.
const ActContentRow CONTENT_CAMPAIGNS[] = {
    {0, 0, 0x1, 0, 0, 1, 91, CONTENT_NONE},
    {0, 0, 0x2, 0, 0, 2, 92, CONTENT_NONE},
    {0, 0, 0x4, 0, 0, 3, 51763, CONTENT_NONE},
    {0, 0, 0, 0x20000, 0, 4, 57877, CONTENT_NONE},
};

#define CONTENT_EXTRA(territory, ex, text) {territory, 0, 0, ex, 0, 0, text, CONTENT_NONE}
// Extended bits 0x80 to 0x2000 come once per territory group, each time with another text. The
// group masks 0x2, 0x10, 0x68 and 0x5 share no bit, so a territory gets at most one of the four
// texts: territory 3 is bit 0x8, inside 0x68, and flag 0x200 then lists 8446. Keep the masks
// disjoint when adding a group. One flag may also list several rows, as 0x10000 does with three
// texts.
const ActContentRow CONTENT_EXTRAS[] = {
    CONTENT_EXTRA(0, 0x40, 112), CONTENT_EXTRA(0, 0x1, 119), CONTENT_EXTRA(0, 0x2, 114),
    CONTENT_EXTRA(0, 0x4, 96), CONTENT_EXTRA(0, 0x8, 94), CONTENT_EXTRA(0, 0x10, 97),
    CONTENT_EXTRA(0, 0x20, 98),
    CONTENT_EXTRA(0x2, 0x80, 118), CONTENT_EXTRA(0x2, 0x100, 117), CONTENT_EXTRA(0x2, 0x200, 93),
    CONTENT_EXTRA(0x2, 0x400, 95), CONTENT_EXTRA(0x2, 0x800, 113), CONTENT_EXTRA(0x2, 0x1000, 116),
    CONTENT_EXTRA(0x2, 0x2000, 99),
    CONTENT_EXTRA(0x10, 0x80, 8812), CONTENT_EXTRA(0x10, 0x100, 9607), CONTENT_EXTRA(0x10, 0x200, 9526),
    CONTENT_EXTRA(0x10, 0x400, 9014), CONTENT_EXTRA(0x10, 0x800, 8445), CONTENT_EXTRA(0x10, 0x1000, 8866),
    CONTENT_EXTRA(0x10, 0x2000, 9371),
    CONTENT_EXTRA(0x68, 0x80, 8813), CONTENT_EXTRA(0x68, 0x100, 9608), CONTENT_EXTRA(0x68, 0x200, 8446),
    CONTENT_EXTRA(0x68, 0x400, 9015), CONTENT_EXTRA(0x68, 0x800, 8867), CONTENT_EXTRA(0x68, 0x1000, 9372),
    CONTENT_EXTRA(0x68, 0x2000, 9527),
    CONTENT_EXTRA(0x5, 0x80, 31829), CONTENT_EXTRA(0x5, 0x100, 31830), CONTENT_EXTRA(0x5, 0x200, 31831),
    CONTENT_EXTRA(0x5, 0x400, 31832), CONTENT_EXTRA(0x5, 0x800, 31833), CONTENT_EXTRA(0x5, 0x1000, 31834),
    CONTENT_EXTRA(0x5, 0x2000, 31835),
    CONTENT_EXTRA(0, 0x200000, 21704), CONTENT_EXTRA(0, 0x200000, 21802), CONTENT_EXTRA(0, 0x4000000, 28151),
    CONTENT_EXTRA(0, 0x2000000, 33272), CONTENT_EXTRA(0, 0x4000, 51666), CONTENT_EXTRA(0, 0x1000000, 54106),
    CONTENT_EXTRA(0, 0x10000, 71965), CONTENT_EXTRA(0, 0x10000, 71966), CONTENT_EXTRA(0, 0x10000, 71967),
    CONTENT_EXTRA(0, 0x200000000ull, 72576),
};
#undef CONTENT_EXTRA
// Seven rows for every territory, four groups of seven, and ten more. Adding or dropping a row
// means changing this count too.
static_assert(sizeof(CONTENT_EXTRAS) / sizeof(CONTENT_EXTRAS[0]) == 45, "extras table");

// flagsExMask decides whether a row is listed and ownedMask only which text it gets, so the owned
// flag alone lists nothing. With 0x10000000 set the first row shows 43667; with 0x1000000000000000
// set as well it shows 43668.
const ActContentRow CONTENT_UPGRADES[] = {
    {0, 0, 0, 0x10000000ull, 0x1000000000000000ull, 1, 43667, 43668},
    {0, 0, 0, 0x8000000ull, 0x0800000000000000ull, 1, 110, 111},
    {0, 0, 0, 0x80000000ull, 0x8000000000000000ull, 1, 81097, 81098},
    {0, 0, 0, 0x800000ull, 0x0400000000000000ull, 2, 43667, 43668},
    {0, 0, 0, 0x40000000ull, 0x4000000000000000ull, 1, 81097, 81098},
    {0, 0, 0, 0x400000ull, 0x0200000000000000ull, 3, 43667, 43668},
    {0, 0, 0, 0x20000000ull, 0x2000000000000000ull, 1, 81097, 81098},
    {0, 0, 0, 0x400000000ull, 0x0100000000000000ull, 4, 79469, 79470},
    {0, 0, 0, 0x800000000ull, 0x0000001000000000ull, 0, 82400, 82401},
    {0, 0, 0, 0x2000000000ull, 0x0000004000000000ull, 0, 82402, 82403},
};

struct ContentTable {
    const ActContentRow* rows;
    unsigned count;
};
// The position is the table number callers pass, so the order must agree with the
// ACT_CONTENT_TABLE_ values. Index 2 is a valid but empty table: its count of 0 keeps the loop in
// ActContentForEach off the null pointer.
const ContentTable CONTENT_TABLES_BY_INDEX[CONTENT_TABLES] = {
    {CONTENT_EXTRAS, sizeof(CONTENT_EXTRAS) / sizeof(CONTENT_EXTRAS[0])},
    {CONTENT_CAMPAIGNS, sizeof(CONTENT_CAMPAIGNS) / sizeof(CONTENT_CAMPAIGNS[0])},
    {nullptr, 0},
    {CONTENT_UPGRADES, sizeof(CONTENT_UPGRADES) / sizeof(CONTENT_UPGRADES[0])},
};

// Feature id -> text id; a negative text id marks a counted feature.
struct ContentFeatureText {
    unsigned id;
    int text;
};
// The ids index the row array directly, so none may exceed ACT_CONTENT_FEATURES. Gaps are allowed:
// ids such as 35, 68 or 133 are absent and stay unlisted.
const ContentFeatureText CONTENT_FEATURE_TEXTS[] = {
    {1, -121},    {2, -122},    {3, 40826},   {4, 40827},   {5, 40828},   {6, 40830},   {7, 40829},
    {8, 40831},   {9, 44147},   {10, 44148},  {11, 44149},  {12, 44150},  {13, 44151},  {14, 44152},
    {15, 44153},  {16, 50974},  {17, 54243},  {18, 54244},  {19, 57315},  {20, 59045},  {21, 61656},
    {22, 61658},  {23, 61657},  {24, 70137},  {25, 68154},  {26, 72193},  {27, 78164},  {28, 78154},
    {29, 78156},  {30, 78158},  {31, 78160},  {32, 78162},  {33, 78166},  {34, 78227},  {37, 81923},
    {38, 81924},  {39, 81925},  {40, 81926},  {41, 81927},  {87, 83468},  {88, 78164},  {89, -87525},
    {90, -87526}, {91, -87527}, {92, -87528}, {93, 87529},  {94, 87725},  {95, 87958},  {98, 89046},
    {99, 89047},  {101, 89048}, {102, 90036}, {103, 90037}, {104, 90038}, {105, 92306}, {106, 92307},
    {107, 92308}, {108, 92309}, {109, 92310}, {110, 92311}, {111, 93073}, {112, 93074}, {113, 93075},
    {114, 93076}, {115, 93077}, {116, 93078}, {117, 93079}, {118, -93712}, {119, -94073}, {120, 94074},
    {121, 96313}, {122, 96314}, {123, 96315}, {124, 97699}, {125, 97700}, {126, 97701}, {127, 97764},
    {128, 97765}, {129, 97853}, {130, 97854}, {131, 97855}, {132, 97856}, {134, -100281},
};

// The catalogue of every id 1-134, built once from the listed ones.
const ActContentFeatureRow* ContentFeatureRows() {
    // One element more than there are ids, so that an id is its own index; row 0 is filled but
    // ActContentFeature never hands it out.
    static ActContentFeatureRow s_rows[ACT_CONTENT_FEATURES + 1];
    static bool s_built = false;
    if (!s_built) {
        // Each row first gets text 0, which ActContentCollect takes as "not listed"; the next loop
        // overwrites the listed ids.
        for (unsigned id = 0; id <= ACT_CONTENT_FEATURES; ++id)
            s_rows[id] = {id, 0, false};
        // The sign moves into the counted field: {1, -121} becomes text 121 with counted true, {3,
        // 40826} stays 40826 with counted false.
        for (const ContentFeatureText& f : CONTENT_FEATURE_TEXTS)
            s_rows[f.id] = {f.id, (unsigned)(f.text < 0 ? -f.text : f.text), f.text < 0};
        s_built = true;
    }
    return s_rows;
}

// Travels through ActContentForEach as its user pointer. The list is borrowed from the caller, not
// owned.
struct ContentRowCollect {
    TArray<ActContentItem>* list;
    uint64_t flagsEx;
};

// Adds the row whether it is owned or not; the result only says that it is not owned.
// ActContentForEach combines these results, so its answer means "at least one listed row is not
// owned". Rows with an ownedMask of 0 return true, which makes that answer "at least one row
// matched" for the campaigns.
bool ContentAddOwnedRow(const ActContentRow* row, void* user) {
    const ContentRowCollect* c = static_cast<const ContentRowCollect*>(user);
    const bool owned = (row->ownedMask & c->flagsEx) != 0;
    c->list->Add(ActContentItem{owned ? row->ownedTextId : row->textId, ConstChapterGetTextId3(row->chapter), 0, 0});
    return !owned;
}

// Takes the place of a null account.feature, so that ActContentCollect can call the function
// without testing it each time.
unsigned ContentNoFeature(unsigned) {
    return 0;
}

class CEdContent : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t param) override;

private:
    unsigned CreateList(unsigned code, const wchar_t* name);
};

// Returns the page inside the new view, not the view itself, because the items are added to the
// page. A result of 0 means the view could not be made, and OnCreate then skips filling that list.
unsigned CEdContent::CreateList(unsigned code, const wchar_t* name) {
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    const unsigned view = FrameCreate(m_frameId, CONTENT_VIEW_STYLES, code, UiCtlViewProc, &content, name);
    if (!view)
        return 0;
    FramePushClass(view, UiCtlBorderProc, CONTENT_BORDER_LOOK);
    return CtlViewGetPage(view);
}

void CEdContent::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    ActCreateText(id, 0, ACT_CONTENT_CHILD_TEXT_MAJOR, L"TextMajor", TextEncodeId(CONTENT_STR_MAJOR),
                  CONTENT_TEXT_STYLE);
    const unsigned major = CreateList(ACT_CONTENT_CHILD_LIST_MAJOR, L"ListMajor");
    ActCreateText(id, 0, ACT_CONTENT_CHILD_TEXT_MINOR, L"TextMinor", TextEncodeId(CONTENT_STR_MINOR),
                  CONTENT_TEXT_STYLE);
    const unsigned minor = CreateList(ACT_CONTENT_CHILD_LIST_MINOR, L"ListMinor");

    // The feature function is passed on rather than called here; ActContentCollect asks it for the
    // ids it needs.
    const ActContentAccount account = {GcGetHomeTerritory(), GcGetAccountType(), GcGetAccountFlags(1),
                                       GcGetAccountFlagsEx(1), GcGetAccountFeature};
    ActContentLists lists;
    ActContentCollect(account, &lists);
    const struct {
        unsigned list;
        const TArray<ActContentItem>* items;
    } fills[] = {{major, &lists.major}, {minor, &lists.minor}};
    for (const auto& fill : fills) {
        if (!fill.list)
            continue;
        // The item's index doubles as its code in the list frame.
        for (unsigned i = 0; i < fill.items->Count(); ++i)
            CtlFrameListAddItem(fill.list, 0, i, ActCtlListItemTextProc,
                                (void*)ActContentItemText((*fill.items)[i]));
    }

    // One choice sets the child id, the name and the text together. OnChildNotify tells the two
    // links apart by the child id alone.
    const bool billing = lists.billingLink;
    const unsigned store = FrameCreate(id, 0, billing ? ACT_CONTENT_CHILD_CHINA_BILLING : ACT_CONTENT_CHILD_STORE,
                                       CtlTextMlProc, nullptr, billing ? L"ChinaBilling" : L"TextStore");
    if (store)
        CtlTextMlSetCodedText(store, TextEncodeId(billing ? CONTENT_STR_BILLING : CONTENT_STR_STORE));
    // Applied after both lists, both headings and the link have been created.
    FrameApplyForm(id, L"ActEdContent");
    FramePushClass(id, ActPageBackgroundProc, CONTENT_BACKGROUND);
}

// A click on the store link is passed to the owner, while the billing link opens its page from
// here and the owner hears nothing.
void CEdContent::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->notifyId != CTL_TEXTML_NOTIFY_ANCHOR_CLICK)
        return;
    if (n->childId == ACT_CONTENT_CHILD_STORE)
        FrameNotify(m_frameId, ACT_CONTENT_NOTIFY_STORE, 0, 0);
    else if (n->childId == ACT_CONTENT_CHILD_CHINA_BILLING)
        UiOpenUrl(CONTENT_URL_BILLING);
}

}  // namespace

// The conditions of a row are joined by "and", the bits within one mask by "or"; a mask of 0 sets
// no condition. Rows are visited in table order, which becomes the order on screen.
bool ActContentForEach(unsigned table, unsigned territory, uint64_t flags, uint64_t flagsEx, unsigned accountType,
                       ActContentCallback callback, void* user) {
    if (table >= CONTENT_TABLES || !callback)
        return false;
    const ContentTable& t = CONTENT_TABLES_BY_INDEX[table];
    bool any = false;
    for (unsigned i = 0; i < t.count; ++i) {
        const ActContentRow& row = t.rows[i];
        // The range test comes before the shift, since shifting a 32-bit value by 32 or more is
        // undefined. Territory 40 therefore matches only rows whose territoryMask is 0. The
        // account type below is handled the same way.
        if (row.territoryMask && !(territory < 32 && (row.territoryMask & (1u << territory))))
            continue;
        if (row.typeMask && !(accountType < 32 && (row.typeMask & (1u << accountType))))
            continue;
        if (row.flagsMask && !(row.flagsMask & flags))
            continue;
        if (row.flagsExMask && !(row.flagsExMask & flagsEx))
            continue;
        // The result is only remembered; neither true nor false ends the walk, so the callback
        // sees each matching row.
        if (callback(&row, user))
            any = true;
    }
    return any;
}

// The pointer leads into the static table and stays valid for the life of the program.
const ActContentFeatureRow* ActContentFeature(unsigned id) {
    if (id == 0 || id > ACT_CONTENT_FEATURES)
        return nullptr;
    return &ContentFeatureRows()[id];
}

// Both lists are cleared first, so a used ActContentLists can be passed again. The steps are
// ordered: the texts for an empty list depend on what the earlier steps added.
void ActContentCollect(const ActContentAccount& account, ActContentLists* lists) {
    lists->major.Clear();
    lists->minor.Clear();
    unsigned (*feature)(unsigned) = account.feature ? account.feature : ContentNoFeature;
    ContentRowCollect major = {&lists->major, account.flagsEx};
    ContentRowCollect minor = {&lists->minor, account.flagsEx};
    const bool campaigns = ActContentForEach(ACT_CONTENT_TABLE_CAMPAIGNS, account.territory, account.flags,
                                             account.flagsEx, account.accountType, ContentAddOwnedRow, &major);
    ActContentForEach(ACT_CONTENT_TABLE_EXTRAS, account.territory, account.flags, account.flagsEx,
                      account.accountType, ContentAddOwnedRow, &minor);
    // True only if a listed upgrade is not yet owned. An account whose listed upgrades are all
    // owned gives false here, although their rows are in the minor list.
    const bool upgrades = ActContentForEach(ACT_CONTENT_TABLE_UPGRADES, account.territory, account.flags,
                                            account.flagsEx, account.accountType, ContentAddOwnedRow, &minor);
    for (unsigned id = 1; id <= ACT_CONTENT_FEATURES; ++id) {
        const ActContentFeatureRow* row = ActContentFeature(id);
        if (!row || !row->textId)
            continue;
        const unsigned count = feature(id);
        if (!count)
            continue;
        // A counted feature becomes text 120 with the count and the feature's own text inside it;
        // any other is listed once, whatever its count.
        if (row->counted)
            lists->minor.Add(ActContentItem{CONTENT_STR_COUNTED, 0, count, row->textId});
        else
            lists->minor.Add(ActContentItem{row->textId, 0, 0, 0});
    }
    // Must come before the test for an empty major list. An upgrade not yet owned with no campaign
    // puts text 125 there, and the no-campaign texts below are then skipped.
    if (upgrades && !campaigns)
        lists->major.Add(ActContentItem{CONTENT_STR_UPGRADES_ONLY, 0, 0, 0});
    const bool billing = account.accountType == 10 || account.accountType == 12;
    if (!lists->major.Count()) {
        // The first match wins: billing type, then feature 68, then feature 70, then the general
        // text. Neither feature has a text in the catalogue, so they show up only through this
        // choice.
        unsigned text = CONTENT_STR_NO_CAMPAIGN;
        if (billing)
            text = CONTENT_STR_NO_CAMPAIGN_BILLING;
        else if (feature(CONTENT_FEATURE_68))
            text = CONTENT_STR_NO_CAMPAIGN_68;
        else if (feature(CONTENT_FEATURE_70))
            text = CONTENT_STR_NO_CAMPAIGN_70;
        lists->major.Add(ActContentItem{text, 0, 0, 0});
    }
    if (!lists->minor.Count())
        lists->minor.Add(ActContentItem{CONTENT_STR_NO_EXTRAS, 0, 0, 0});
    lists->billingLink = billing;
}

// A counted text takes precedence over a chapter. Feature 89 with a count of 3 arrives as {120, 0,
// 3, 87525} and gives text 120 with the number 3 and the encoded text 87525. The closing 0 ends
// the parameter list.
const wchar_t* ActContentItemText(const ActContentItem& item) {
    if (item.countedText)
        return TextEncodeIdArgs(item.textId, TEXT_PARAM_NUM1, item.count, TEXT_PARAM_CODED1,
                                TextEncodeId(item.countedText), 0);
    if (item.chapterText)
        return TextEncodeIdArgs(item.textId, TEXT_PARAM_CODED1, TextEncodeId(item.chapterText), 0);
    return TextEncodeId(item.textId);
}

// The class query is answered here, with CtlDefDlgProc as the base class; other messages go on to
// the CEdContent instance.
int ActEdContentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CEdContent>(hdr, param1, param2);
}
