// The crafter page.
//
// Each entry (row or detail) works out for its item how many pieces the
// player can afford: carried gold / gold cost, skill points (stat 13) /
// point cost and, for every material of the formula, the cached total /
// (b x amount), capped at 1, 250 or 10 by the item's data flags.  The
// detail's quantity edit is limited to that and the detail tells the page
// whether anything can be crafted, which enables "BtnCraft".  The material
// cache follows the bag messages (bags 0-4) and item changes; a change
// reaches every entry as message 78 with the element, so costs recolour
// without reselecting.
//
// Crafting gives, per material, the element's stacks smallest first and
// whole until their sum covers the need; more than 16 stacks in all shows
// text 976 and sends nothing.  Formula data is checked before it is used:
// an item without a formula, a count of 0 or an element past the table
// makes the item uncraftable (logged) rather than reaching a division or an
// index.  One crafter page (and one material cache) at a time: a second
// page is refused with a log line.
#include "qv/ui/game/vendor/vncraft.h"

#include <algorithm>
#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constitem.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnelementcache.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnlayout.h"
#include "qv/ui/game/vendor/vnquantity.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

// Builds the crafting page from nested frame classes: the page, its item entries, and in each
// entry a material list made of cells and a skill point cost. Costs flow downwards:
// UpdateAvailability works out what is affordable, ShowCosts scales the formula by the quantity
// and sends it to the child frames. Changes flow from the bags through BagMessage into the shared
// material cache, and from there through ElementChanged to the entries. The page must create the
// cache before any entry exists, since entries read totals from it. Craft asks the detail for item
// and quantity, gathers stacks and hands them to m_protocol.
enum : unsigned {
    VNCRAFT_HELP_STYLES = 0x40000,
    VNCRAFT_GOLD_STYLES = 0xC000,
    VNCRAFT_GOLD_LABEL_STYLES = 0x10000,
    VNCRAFT_LIST_STYLES = 0x20000,
    VNCRAFT_LIST_CONTENT_STYLES = 0x18000,
    // Hidden until a row is selected; ListNotify shows it and hides it again.
    VNCRAFT_DETAIL_STYLES = VN_ITEM_STYLE_DETAIL | FRAME_STYLE_HIDDEN,
    // Disabled from the start; the detail's craftable notification enables it.
    VNCRAFT_CRAFT_STYLES = 0x20000 | FRAME_STYLE_DISABLED,
    VNCRAFT_EXIT_STYLES = 0x20000,
    VNCRAFT_ITEM_GOLD_STYLES = 0x20300,
    VNCRAFT_ITEM_FORMULA_STYLES = 0x3300,
    VNCRAFT_ITEM_POINT_STYLES = 0x301,
    VNCRAFT_ITEM_QUANTITY_STYLES = 0x301,
    VNCRAFT_CELL_STYLES = 0x301,
    VNCRAFT_CELL_TEXT_STYLES = 0x20300,
    VNCRAFT_LABEL_COLOR = 0xFFFFEAB8,
    VNCRAFT_SHORT_COLOR = 0xFFFC423B,
    VNCRAFT_ENOUGH_COLOR = 0xFFFFEAB8,
    VNCRAFT_POINT_COLOR = 0xFFFFFFFF,
    VNCRAFT_POINT_SHORT_COLOR = 0xFFFF0000,
    VNCRAFT_TIP_STYLES = 0x1000,
    VNCRAFT_STAT_SKILL_POINTS = 13,

    VNCRAFT_TEXT_HELP = 975,
    VNCRAFT_TEXT_GOLD = 1043,
    VNCRAFT_TEXT_CRAFT = 972,
    VNCRAFT_TEXT_EXIT = 967,
    VNCRAFT_TEXT_NUMBER = 4,
    VNCRAFT_TEXT_COST = 2506,
    VNCRAFT_TEXT_ENOUGH = 973,
    VNCRAFT_TEXT_SHORT = 974,
    VNCRAFT_TEXT_NONE = 3,
    VNCRAFT_TEXT_SKILL_POINTS = 69952,

    VNCRAFT_CELL_WIDTH = 52,
    VNCRAFT_CELL_HEIGHT = 20,
    VNCRAFT_ICON = 16,
    VNCRAFT_DETAIL_HEIGHT = 155,
    VNCRAFT_POINT_TEXTURE_FLAGS = 0x30,
    VNCRAFT_POINT_LAYER_OP = 7,
    VNCRAFT_POINT_LAYER_FLAGS = 18,
    VNCRAFT_POINT_MATERIAL_FLAGS = 992,
    VNCRAFT_ELEMENT_CELLS = 41,
    VNCRAFT_BAGS = 5,
};

// While set, this replaces the constant table and is asked without a range check. It must return
// null for ITEM_FORMULAS, the index ShowCosts sends for an item without a usable formula.
const ConstItemFormula* (*s_vnCraftFormulaSource)(unsigned) = nullptr;
// Shared by the material cells and owned by their frame class: VnCraftElementProc makes it on
// registration and closes it on release.
HFrameImageList s_elementImageList = nullptr;

const ConstItemFormula* VnCraftFormulaRecord(unsigned formula) {
    if (s_vnCraftFormulaSource)
        return s_vnCraftFormulaSource(formula);
    return formula < ITEM_FORMULAS ? ConstItemGetFormula(formula) : nullptr;
}

// Saturates instead of wrapping, so that an oversized cost stays unaffordable. 70000 x 70000 is
// 4900000000, which in 32 bits would wrap to 605032704; this returns 4294967295.
uint32_t VnMul(uint32_t a, uint32_t b) {
    const uint64_t wide = (uint64_t)a * b;
    return wide > UINT32_MAX ? UINT32_MAX : (uint32_t)wide;
}

HFrameImageList VnCraftMakeList(unsigned fileId, unsigned art, unsigned cells) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HFrameImageList list =
        FrameImageListCreate(19, 1, 0, Coord2u{VNCRAFT_ICON, VNCRAFT_ICON}, Coord2u{art, art}, path, cells);
    // A null list is logged and passed on, so the caller stores it like any other result.
    if (!list)
        LogMsg(LOG_SEVERITY_WARNING, "VnCraft: no image list from art %u", fileId);
    return list;
}

// p = text 2506 {number, name}; the tip text 973 {p} or 974 {p, shortfall}.
std::wstring VnCraftCostTip(uint32_t needed, uint32_t held, const wchar_t* name) {
    // Kept as a string because the second text embeds it by pointer.
    const std::wstring part = TextEncodeIdArgs(VNCRAFT_TEXT_COST, (unsigned)TEXT_PARAM_NUM1, needed,
                                               (unsigned)TEXT_PARAM_CODED1, name, 0u);
    // The test also guards the subtraction: for 50 needed and 30 held the shortfall is 20, while
    // with more held than needed the unsigned difference would wrap.
    if (held < needed)
        return TextEncodeIdArgs(VNCRAFT_TEXT_SHORT, (unsigned)TEXT_PARAM_CODED1, part.c_str(),
                                (unsigned)TEXT_PARAM_NUM1, needed - held, 0u);
    return TextEncodeIdArgs(VNCRAFT_TEXT_ENOUGH, (unsigned)TEXT_PARAM_CODED1, part.c_str(), 0u);
}

void VnCraftSetTip(unsigned frameId, const std::wstring& text) {
    // The size is in bytes and includes the terminator: ten characters of two bytes each give (10
    // + 1) x 2 = 22.
    FrameSetTip(frameId, VNCRAFT_TIP_STYLES, UiTipTextProc, text.c_str(), (unsigned)((text.size() + 1) * sizeof(wchar_t)));
}

// ---- the material cell ----

class VnCraftElement : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Show(const VnCraftElementShow* show);
};

// The text and the tip depend on styles that VnCraftFormula hands down, so later code has to test
// for the text child.
void VnCraftElement::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    if (FrameTestStyles(id, VN_CRAFT_ELEMENT_STYLE_TEXT))
        FrameCreate(id, VNCRAFT_CELL_TEXT_STYLES, VN_CRAFT_ELEMENT_CHILD_TEXT, CtlTextProc, nullptr, L"Text");
    // Cell -1 shows no picture until the first Show picks one.
    CtlImageListImage image = {s_elementImageList, -1};
    FrameCreate(id, 0, VN_CRAFT_ELEMENT_CHILD_IMAGE, CtlImageListProc, &image, L"Image");
    if (FrameTestStyles(id, VN_CRAFT_ELEMENT_STYLE_TIP)) {
        FrameSetMouseFlags(id, 16, 0);
        FrameSetTipPlacement(id, 10, 3, 0, 0);
    } else {
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    }
    const FramePointF text = {0, 0};
    // The text gets 52 - 16 - 2 = 34 of the width, which leaves a gap of 2 before the icon at x =
    // 36.
    const FrameSizeF textSize = {VNCRAFT_CELL_WIDTH - VNCRAFT_ICON - 2, VNCRAFT_CELL_HEIGHT};
    FrameSetPlacement(FrameGetChild(id, VN_CRAFT_ELEMENT_CHILD_TEXT), &text, &textSize);
    // The icon is centred in the height: (20 - 16) / 2 = 2. The division is by 2.0f to stay in
    // floating point.
    const FramePointF icon = {VNCRAFT_CELL_WIDTH - VNCRAFT_ICON, (VNCRAFT_CELL_HEIGHT - VNCRAFT_ICON) / 2.0f};
    const FrameSizeF iconSize = {VNCRAFT_ICON, VNCRAFT_ICON};
    FrameSetPlacement(FrameGetChild(id, VN_CRAFT_ELEMENT_CHILD_IMAGE), &icon, &iconSize);
}

// An element outside the table still shows its amount and tip, but its icon is hidden and its name
// falls back to text 3.
void VnCraftElement::Show(const VnCraftElementShow* show) {
    if (!show)
        return;
    unsigned cell = 0;
    // VnCraftElementCell writes a cell even for an unknown element, so the return value, and not
    // the cell, decides whether there is a picture.
    const bool known = VnCraftElementCell(show->element, &cell);
    if (unsigned image = FrameGetChild(m_frameId, VN_CRAFT_ELEMENT_CHILD_IMAGE)) {
        CtlImageListSetImage(image, s_elementImageList, known ? (int)cell : -1);
        FrameShow(image, known);
    }
    if (unsigned text = FrameGetChild(m_frameId, VN_CRAFT_ELEMENT_CHILD_TEXT)) {
        CtlTextSetCodedText(text, TextEncodeIdArgs(VNCRAFT_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, show->needed, 0u));
        // Having exactly the amount needed counts as enough.
        CtlTextSetColor(text, show->held < show->needed ? VNCRAFT_SHORT_COLOR : VNCRAFT_ENOUGH_COLOR);
    }
    if (FrameTestStyles(m_frameId, VN_CRAFT_ELEMENT_STYLE_TIP)) {
        const wchar_t* name = known ? ItemCliGetElementName(show->element) : nullptr;
        const std::wstring fallback = TextEncodeId(VNCRAFT_TEXT_NONE);
        VnCraftSetTip(m_frameId, VnCraftCostTip(show->needed, show->held, name ? name : fallback.c_str()));
    }
}

bool VnCraftElement::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId == VN_CRAFT_ELEMENT_MSG_SET) {
        Show(reinterpret_cast<const VnCraftElementShow*>(param1));
        return true;
    }
    return false;
}

// ---- the material list ----

class VnCraftFormula : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Show(const VnCraftFormulaShow* show);
    void Layout(FrameSizeF size);
    // How many cells are visible. They are the first ones, 0 to m_shown - 1, which Layout and
    // OnSizeQuery rely on.
    unsigned m_shown = 0;
};

void VnCraftFormula::OnCreate(uintptr_t) {
    // Copies just the text and tip bits from the list's own styles to its cells; the other bits
    // mean nothing to them.
    const unsigned styles =
        VNCRAFT_CELL_STYLES |
        (FrameTestStyles(m_frameId, VN_CRAFT_ELEMENT_STYLE_TEXT | VN_CRAFT_ELEMENT_STYLE_TIP) &
         (VN_CRAFT_ELEMENT_STYLE_TEXT | VN_CRAFT_ELEMENT_STYLE_TIP));
    // The child id equals the ingredient's index, which is how Show and Layout find the cells.
    for (unsigned k = 0; k < VN_CRAFT_FORMULA_CELLS; ++k)
        FrameCreate(m_frameId, styles | FRAME_STYLE_HIDDEN, k, VnCraftElementProc, nullptr, nullptr);
    FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFFu);
}

// Fills the cells from a formula index, a count and a number of pieces. A null record or an index
// without a formula hides every cell and leaves the list empty.
void VnCraftFormula::Show(const VnCraftFormulaShow* show) {
    uint32_t count = 0;
    const ConstItemFormula* formula = show ? VnCraftFormulaRecord(show->formula) : nullptr;
    if (formula)
        count = show->count;
    m_shown = 0;
    for (unsigned k = 0; k < VN_CRAFT_FORMULA_CELLS; ++k) {
        const unsigned cell = FrameGetChild(m_frameId, k);
        if (formula && k < formula->count && formula->ingredients) {
            const ConstItemIngredient& need = formula->ingredients[k];
            // The amount needed is pieces x count x the ingredient's amount, the same figure that
            // Craft gathers: 3 pieces with a count of 5 and an amount of 2 need 30.
            const VnCraftElementShow element = {need.itemKey, VnElementCacheGetTotal(need.itemKey),
                                                VnMul(VnMul(show->pieces, count), need.count)};
            FrameSendMessage(cell, VN_CRAFT_ELEMENT_MSG_SET, reinterpret_cast<uintptr_t>(&element), 0);
            FrameShow(cell, 1);
            ++m_shown;
        } else {
            FrameShow(cell, 0);
        }
    }
    // Has to follow the loop, because the positions depend on the new m_shown.
    Layout(VnClientSize(m_frameId));
}

void VnCraftFormula::OnResized(uintptr_t record) {
    if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record))
        Layout({r->clientWidth, r->clientHeight});
}

// The cells stand from the list's right edge leftwards in the width the
// list was given (its asked-for size is only the shown cells' sum).
void VnCraftFormula::Layout(FrameSizeF size) {
    float x = size.w;
    // Cell 0 ends up rightmost. In a width of 200 two cells stand at x = 148 and x = 96, each
    // centred in the height.
    for (unsigned k = 0; k < m_shown; ++k) {
        x -= VNCRAFT_CELL_WIDTH;
        const FramePointF at = {x, (size.h - VNCRAFT_CELL_HEIGHT) / 2};
        const FrameSizeF cell = {VNCRAFT_CELL_WIDTH, VNCRAFT_CELL_HEIGHT};
        FrameSetPlacement(FrameGetChild(m_frameId, k), &at, &cell);
    }
}

// The wish follows the visible cells: three of them ask for 156 x 20, and an empty list asks for
// no width.
void VnCraftFormula::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    if (q && q->result)
        *q->result = FrameSizeF{(float)(m_shown * VNCRAFT_CELL_WIDTH), (float)VNCRAFT_CELL_HEIGHT};
}

bool VnCraftFormula::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId == VN_CRAFT_FORMULA_MSG_SET) {
        Show(reinterpret_cast<const VnCraftFormulaShow*>(param1));
        return true;
    }
    return false;
}

// ---- the skill point cost ----

class VnCraftSkillPoint : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
};

void VnCraftSkillPoint::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    if (unsigned text = FrameCreate(id, 0x300, VN_CRAFT_SKILL_POINT_CHILD_TEXT, CtlTextMlProc, nullptr, L"Text"))
        CtlTextMlSetFontColor(text, VNCRAFT_POINT_COLOR);
    // The icon: a one-layer material over the texture of the art file.
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(VN_CRAFT_SKILL_POINT_ART, path);
    HGrTexture texture = GrTextureCreateFromFile(path, VNCRAFT_POINT_TEXTURE_FLAGS);
    const unsigned op = VNCRAFT_POINT_LAYER_OP;
    const uint32_t layerFlags = VNCRAFT_POINT_LAYER_FLAGS;
    // Without a texture there is no material either; the frame is then still created, with null
    // handles, and the gap is logged.
    HGrMaterial material =
        texture ? GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, VNCRAFT_POINT_MATERIAL_FLAGS, 0)
                : nullptr;
    if (!material)
        LogMsg(LOG_SEVERITY_WARNING, "VnCraft: no skill point icon from art %u", (unsigned)VN_CRAFT_SKILL_POINT_ART);
    CtlImgImage image = {texture, {1, 1}, {0, 0}, {VNCRAFT_ICON, VNCRAFT_ICON}, material};
    FrameCreate(id, 0x300, VN_CRAFT_SKILL_POINT_CHILD_IMAGE, CtlImgProc, &image, L"Icon");
    // These are this function's own handles. They may be closed only after FrameCreate has been
    // given them, and each is tested because creation can fail.
    if (material)
        HandleClose(material);
    if (texture)
        HandleClose(texture);
    const FramePointF text = {0, 0};
    const FrameSizeF textSize = {VNCRAFT_CELL_WIDTH - VNCRAFT_ICON - 2, VNCRAFT_CELL_HEIGHT};
    FrameSetPlacement(FrameGetChild(id, VN_CRAFT_SKILL_POINT_CHILD_TEXT), &text, &textSize);
    const FramePointF icon = {VNCRAFT_CELL_WIDTH - VNCRAFT_ICON, (VNCRAFT_CELL_HEIGHT - VNCRAFT_ICON) / 2.0f};
    const FrameSizeF iconSize = {VNCRAFT_ICON, VNCRAFT_ICON};
    FrameSetPlacement(FrameGetChild(id, VN_CRAFT_SKILL_POINT_CHILD_IMAGE), &icon, &iconSize);
}

bool VnCraftSkillPoint::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != VN_CRAFT_SKILL_POINT_MSG_SET)
        return false;
    // param1 is the total for the chosen quantity. The points held are read anew on each message,
    // so the sender need not know them.
    const uint32_t needed = (uint32_t)param1, held = CharCliGetStat(VNCRAFT_STAT_SKILL_POINTS);
    if (unsigned text = FrameGetChild(m_frameId, VN_CRAFT_SKILL_POINT_CHILD_TEXT)) {
        CtlTextMlSetCodedText(text, TextEncodeIdArgs(VNCRAFT_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, needed, 0u));
        CtlTextMlSetFontColor(text, needed > held ? VNCRAFT_POINT_SHORT_COLOR : VNCRAFT_POINT_COLOR);
    }
    const std::wstring name = TextEncodeId(VNCRAFT_TEXT_SKILL_POINTS);
    VnCraftSetTip(m_frameId, VnCraftCostTip(needed, held, name.c_str()));
    return true;
}

// ---- the entry ----

class VnCraftItem : public VnItemEntry {
public:
    void Refresh(bool itemChanged) override;
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    void UpdateAvailability(bool reset);
    void ShowCosts(uint32_t pieces);
    bool UsesElement(unsigned element) const;

    // The state last worked out, kept so that UpdateAvailability redraws the marks and notifies
    // the page on a change and not on each bag message.
    bool m_craftable = false;
};

// The detail panel is 155 high; a row is four half lines high, or its
// name and a half line above and below when the name is taller.
void VnCraftItem::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    if (!q || !q->result)
        return;
    if (IsDetail()) {
        *q->result = FrameSizeF{q->availWidth, (float)VNCRAFT_DETAIL_HEIGHT};
        return;
    }
    // With a font height of 20, half is 10 and a row is at least 40 high; a name 28 high makes it
    // 28 + 20 = 48.
    const float half = FrameGetFontHeight(m_frameId) / 2;
    float name = 0;
    if (const unsigned text = FrameGetChild(m_frameId, VN_ITEM_CHILD_NAME)) {
        const FrameSizeF limits = {q->availWidth, 0};
        name = FrameCalcDims(text, &limits).h;
    }
    *q->result = FrameSizeF{q->availWidth, std::max(4 * half, name + 2 * half)};
}

void VnCraftItem::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
    FrameRegisterMessage(id, ITEM_UI_GOLD);
    CreateChildren();
    FrameCreate(id, VNCRAFT_ITEM_GOLD_STYLES, VN_CRAFT_ITEM_CHILD_GOLD, GmGoldProc, nullptr, L"Gold");
    FrameCreate(id, VNCRAFT_ITEM_FORMULA_STYLES, VN_CRAFT_ITEM_CHILD_FORMULA, VnCraftFormulaProc, nullptr, L"Formula");
    FrameCreate(id, VNCRAFT_ITEM_POINT_STYLES, VN_CRAFT_ITEM_CHILD_SKILL_POINT, VnCraftSkillPointProc, nullptr,
                L"SkillPoint");
    if (IsDetail())
        FrameCreate(id, VNCRAFT_ITEM_QUANTITY_STYLES, VN_CRAFT_ITEM_CHILD_QUANTITY, VnQuantityProc, nullptr,
                    L"QuantityEdit");
    // The form is applied once all child frames of the entry exist, the edit included; the detail
    // has a form of its own because of that edit.
    FrameApplyForm(id, IsDetail() ? L"VnCraft-Item-Detail" : L"VnCraft-Item");
    const VnItemInfo* info = createParam ? *reinterpret_cast<const VnItemInfo* const*>(createParam) : nullptr;
    // Setting the item comes last, so that the frames ShowCosts sends to are already there. The
    // detail is created without an item and gets one by message when a row is selected.
    if (info && info->itemId)
        SetItem(info->itemId);
}

// The base class refreshes its part first. A change of item is passed on as a reset, which puts
// the quantity back to 1.
void VnCraftItem::Refresh(bool itemChanged) {
    VnItemEntry::Refresh(itemChanged);
    if (m_itemId)
        UpdateAvailability(itemChanged);
}

// Lets an entry ignore changes of materials it does not need. The ingredients can be read without
// a null test because VnCraftItemFormula has checked them.
bool VnCraftItem::UsesElement(unsigned element) const {
    uint32_t count = 0;
    const ConstItemFormula* formula = m_itemId ? VnCraftItemFormula(m_itemId, &count) : nullptr;
    for (uint32_t k = 0; formula && k < formula->count; ++k)
        if (formula->ingredients[k].itemKey == element)
            return true;
    return false;
}

// Writes the costs of a quantity into the child frames without judging whether they can be paid.
// Without a usable formula the gold is 0, the skill points are hidden and the material list is
// emptied.
void VnCraftItem::ShowCosts(uint32_t pieces) {
    uint32_t count = 0;
    const ConstItemFormula* formula = VnCraftItemFormula(m_itemId, &count);
    // Gold and skill points are per piece and are not multiplied by count; the materials are. At a
    // cost of 50 and 3 pieces the gold is 150.
    const uint32_t gold = formula ? VnMul(pieces, formula->cost) : 0;
    const uint32_t points = formula ? VnMul(pieces, formula->data) : 0;
    if (unsigned g = FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_GOLD))
        FrameSendMessage(g, GM_GOLD_MSG_SET_AMOUNT, gold, 0);
    if (unsigned p = FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_SKILL_POINT)) {
        if (points)
            FrameSendMessage(p, VN_CRAFT_SKILL_POINT_MSG_SET, points, 0);
        FrameShow(p, points != 0);
    }
    // ITEM_FORMULAS lies one past the last index and so stands for "no formula".
    const VnCraftFormulaShow show = {formula ? ItemCliGetItemFormula(m_itemId) : (uint32_t)ITEM_FORMULAS, count,
                                     pieces};
    if (unsigned f = FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_FORMULA))
        FrameSendMessage(f, VN_CRAFT_FORMULA_MSG_SET, reinterpret_cast<uintptr_t>(&show), 0);
}

// Recomputes how many pieces are affordable, then adjusts the edit, the costs and the marks in
// that order. With reset the quantity starts again at 1; otherwise the player's choice is kept as
// far as the new limit allows.
void VnCraftItem::UpdateAvailability(bool reset) {
    if (!m_itemId)
        return;
    uint32_t count = 0;
    const ConstItemFormula* formula = VnCraftItemFormula(m_itemId, &count);
    const uint32_t flags = ItemCliValidate(m_itemId) ? ItemCliGetData(m_itemId).flags : 0;
    const uint32_t most =
        formula ? VnCraftAvailable(formula, count, VnGoldCarried(), CharCliGetStat(VNCRAFT_STAT_SKILL_POINTS), flags) : 0;
    uint32_t pieces = 1;
    if (IsDetail()) {
        if (unsigned edit = FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_QUANTITY)) {
            // The limit is set before the value is read below. It is at least 1, so the edit keeps
            // a usable range even when nothing can be crafted.
            CtlSetValue72(edit, most ? most : 1);
            // With one piece or none affordable there is nothing to choose, so the edit is hidden.
            FrameShow(edit, most > 1);
            if (reset)
                CtlSetValue73(edit, 1);
            else
                pieces = VnQuantityGetValue(edit);
            // An edit left at 0 would show every cost as 0, so it counts as one piece.
            if (!pieces)
                pieces = 1;
        }
    }
    ShowCosts(pieces);
    const bool craftable = most != 0;
    // A reset reports even an unchanged state. The page disables "BtnCraft" on deselection without
    // telling the detail, so going by m_craftable alone could leave the button disabled for the
    // next craftable item.
    if (reset || craftable != m_craftable) {
        m_craftable = craftable;
        UpdatePictureMarks();
        if (IsDetail())
            FrameNotify(m_frameId, VN_CRAFT_ITEM_NOTIFY_CRAFTABLE, craftable, 0);
    }
}

void VnCraftItem::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    // Only the costs depend on the chosen quantity; what is affordable does not, so no new
    // availability is worked out here.
    if (n && n->childId == VN_CRAFT_ITEM_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_CHANGED && m_itemId)
        ShowCosts((uint32_t)n->param1 ? (uint32_t)n->param1 : 1);
}

bool VnCraftItem::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_CRAFT_ITEM_MSG_QUANTITY: {
        uint32_t* quantity = reinterpret_cast<uint32_t*>(param2);
        const unsigned edit = FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_QUANTITY);
        // Rows have no edit and end up here as well if asked. *quantity is then left as the caller
        // set it, which is why Craft starts it at 1.
        if (!m_itemId || !quantity || !edit) {
            AssertFail(!m_itemId ? "m_itemId" : !quantity ? "quantity" : "quantityFrame", __FILE__, __LINE__);
            return true;
        }
        *quantity = VnQuantityGetValue(edit);
        if (!*quantity)
            *quantity = 1;
        return true;
    }
    case VN_CRAFT_ITEM_MSG_ELEMENT:
        // VN_ELEMENT_ANY reaches each entry that has an item; any other value is matched against
        // the formula. The quantity is kept, since the item has not changed.
        if (m_itemId && (param1 == VN_ELEMENT_ANY || UsesElement((unsigned)param1)))
            UpdateAvailability(false);
        return true;
    case CHAR_UI_STAT_CHANGED:
        // The message comes for other stats too; only skill points enter the cost.
        if (param1 == VNCRAFT_STAT_SKILL_POINTS)
            UpdateAvailability(false);
        return true;
    case ITEM_UI_GOLD:
        if (IsDetail())
            UpdateAvailability(false);
        return true;
    default:
        return VnItemEntry::OnClassMessage(hdr, param1, param2);
    }
}

// ---- the page ----

class VnCraftPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnDestroy() override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    unsigned List() const;
    void Craft();
    void BagMessage(unsigned msgId, const uint32_t* record);
    void ElementChanged(unsigned element);
    void ListNotify(const FrameNotifyRecord* n);

    VnPageTransaction m_protocol;
    // True only in the page that created the cache, so that a refused second page does not destroy
    // the first one's cache when it closes.
    bool m_ownsCache = false;
};

unsigned VnCraftPage::List() const {
    const unsigned view = Child(VN_CRAFT_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

void VnCraftPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_CRAFT, VN_CRAFT_CHILD_ERROR, VN_CRAFT_SOUND_DONE))
        return;
    // One material cache: a second crafter page while one lives is refused.
    if (!VnElementCacheCreate()) {
        LogMsg(LOG_SEVERITY_WARNING, "VnCraftPageProc: a crafter page exists already, this one stays empty");
        return;
    }
    m_ownsCache = true;
    FrameRegisterMessage(id, ITEM_UI_ITEM_PLACED);
    FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
    FrameRegisterMessage(id, ITEM_UI_ITEM_CHANGED);
    FrameCreate(id, VNCRAFT_HELP_STYLES, VN_CRAFT_CHILD_HELP, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(VNCRAFT_TEXT_HELP)), L"TxtHelp");
    FrameCreate(id, VNCRAFT_GOLD_STYLES, VN_CRAFT_CHILD_GOLD, GmGoldProc, nullptr, L"GoldInv");
    if (unsigned label = FrameCreate(id, VNCRAFT_GOLD_LABEL_STYLES, VN_CRAFT_CHILD_GOLD_LABEL, CtlTextProc,
                                     const_cast<wchar_t*>(TextEncodeId(VNCRAFT_TEXT_GOLD)), L"TxtGold"))
        CtlTextSetColor(label, VNCRAFT_LABEL_COLOR);
    CtlViewCreate content = {VNCRAFT_LIST_CONTENT_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, VNCRAFT_LIST_STYLES, VN_CRAFT_CHILD_LIST, UiCtlViewProc, &content, L"ListItems"))
        FramePushClass(view, UiArtPanelProc, 0);
    // Created without an item; ListNotify supplies it.
    FrameCreate(id, VNCRAFT_DETAIL_STYLES, VN_CRAFT_CHILD_DETAIL, VnCraftItemProc, nullptr, L"Detail");
    if (unsigned craft = FrameCreate(id, VNCRAFT_CRAFT_STYLES, VN_CRAFT_CHILD_CRAFT, UiCtlBtnProc, nullptr, L"BtnCraft"))
        CtlBtnSetCodedText(craft, TextEncodeId(VNCRAFT_TEXT_CRAFT));
    if (unsigned exit = FrameCreate(id, VNCRAFT_EXIT_STYLES, VN_CRAFT_CHILD_EXIT, UiCtlBtnProc, nullptr, L"BtnExit"))
        CtlBtnSetCodedText(exit, TextEncodeId(VNCRAFT_TEXT_EXIT));
    if (const unsigned list = List()) {
        for (uint32_t i = 0; record->factor.values && i < record->factor.count; ++i) {
            const uint32_t item = record->factor.values[i];
            // The item id is the row's code, so null and repeated ids cannot be added. An item the
            // client does not know is dropped as well, because its formula could not be looked up.
            if (!item || CtlFrameListGetItemFrameId(list, item) || !ItemCliValidate(item)) {
                LogMsg(LOG_SEVERITY_WARNING, "VnCraftPageProc: item %u unknown or listed twice, left out", item);
                continue;
            }
            VnItemInfo info = {item};
            CtlFrameListAddItem(list, 0, item, VnCraftItemProc, &info);
        }
    }
    FrameApplyForm(id, L"VnCraft");
}

// Clearing the flag afterwards makes a repeated call harmless.
void VnCraftPage::OnDestroy() {
    if (m_ownsCache)
        VnElementCacheDestroy();
    m_ownsCache = false;
}

// Tells the detail and then every row that the total of one element has changed. The cache must
// already hold the new total, because the entries read it while handling the message.
void VnCraftPage::ElementChanged(unsigned element) {
    if (unsigned detail = Child(VN_CRAFT_CHILD_DETAIL))
        FrameSendMessage(detail, VN_CRAFT_ITEM_MSG_ELEMENT, element, 0);
    const unsigned list = List();
    unsigned row = 0, code = 0;
    if (list)
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &row, &code);
    while (row) {
        FrameSendMessage(row, VN_CRAFT_ITEM_MSG_ELEMENT, element, 0);
        // The code is both the starting point and an output of the next call, so it is copied
        // first.
        const unsigned at = code;
        // Reset before each step: the loop ends when the list writes no further row.
        row = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &row, &code);
    }
}

// Brings the cache up to date first and informs the entries second, and only when the cache
// reports a real change. Without ownership of the cache the message is ignored.
void VnCraftPage::BagMessage(unsigned msgId, const uint32_t* record) {
    if (!record || !m_ownsCache)
        return;
    // A changed item stands in record[0]; a placed or removed one in record[1], after the
    // inventory and before the bag in record[2].
    const uint32_t item = msgId == ITEM_UI_ITEM_CHANGED ? record[0] : record[1];
    bool changed = false;
    if (msgId == ITEM_UI_ITEM_CHANGED) {
        changed = VnElementCacheUpdateItem(item);
    } else {
        if (!ItemCliHasLocalInventory() || record[0] != ItemCliGetLocalInventoryId() || record[2] >= VNCRAFT_BAGS)
            return;
        changed = msgId == ITEM_UI_ITEM_PLACED ? VnElementCacheAddItem(item) : VnElementCacheRemoveItem(item);
    }
    if (changed)
        ElementChanged(VnElementOfItem(item));
}

// Gathers the stacks for the detail's item and quantity and sends one transaction. All checks that
// can refuse come before Transact, so a refused craft has sent nothing.
void VnCraftPage::Craft() {
    if (m_protocol.IsPending()) {
        LogMsg(LOG_SEVERITY_NOTE, "VnCraftPageProc: a craft is pending, nothing sent");
        return;
    }
    const unsigned detail = Child(VN_CRAFT_CHILD_DETAIL);
    const uint32_t item = detail ? VnItemGetItemId(detail) : 0;
    if (!item) {
        AssertFail("itemId", __FILE__, __LINE__);
        return;
    }
    // Starts at 1 because the entry leaves the value alone when it has no quantity to give.
    uint32_t pieces = 1, count = 0;
    FrameSendMessage(detail, VN_CRAFT_ITEM_MSG_QUANTITY, 0, reinterpret_cast<uintptr_t>(&pieces));
    const ConstItemFormula* formula = VnCraftItemFormula(item, &count);
    if (!formula)
        return;
    // count multiplies the materials alone, as in ShowCosts: with a count of 5, 3 pieces and an
    // ingredient amount of 2, need below is 15 x 2 = 30, while the gold is 3 x cost.
    const uint32_t batches = VnMul(count, pieces), gold = VnMul(pieces, formula->cost);
    uint32_t give[VN_MAX_TRANSACT_ITEMS];
    unsigned given = 0;
    for (uint32_t k = 0; k < formula->count; ++k) {
        const uint32_t need = VnMul(batches, formula->ingredients[k].count);
        if (!need)
            continue;
        uint32_t ids[VN_MAX_TRANSACT_ITEMS + 1];
        // n may be larger than the array, since VnCraftChooseStacks goes on counting past its
        // limit.
        const unsigned n = VnCraftChooseStacks(formula->ingredients[k].itemKey, need, ids, VN_MAX_TRANSACT_ITEMS + 1);
        for (unsigned i = 0; i < n; ++i) {
            // Tested before ids[i] is read. Because given grows with i, the loop leaves here
            // before i could pass the end of ids, and the total over all materials stays within
            // give.
            if (given == VN_MAX_TRANSACT_ITEMS) {
                m_protocol.ShowError(VN_CRAFT_TEXT_TOO_MANY);
                return;
            }
            give[given++] = ids[i];
        }
    }
    // No amounts are passed for the materials, as stacks are given whole; pieces is the quantity
    // of the one item received.
    const uint32_t result = m_protocol.Transact(gold, given, give, nullptr, 0, 1, &item, &pieces);
    if (result != 0)
        LogMsg(LOG_SEVERITY_NOTE, "VnCraftPageProc: the craft of %u x %u was not sent (%u)", pieces, item, result);
}

// Keeps the detail in step with the selection. Selecting does not enable the button here: that is
// left to the detail, which reports whether its item is craftable.
void VnCraftPage::ListNotify(const FrameNotifyRecord* n) {
    const unsigned detail = Child(VN_CRAFT_CHILD_DETAIL);
    switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_DESELECTED:
        if (detail) {
            FrameSendMessage(detail, VN_ITEM_MSG_FORGET, 0, 0);
            FrameShow(detail, 0);
        }
        // The detail sends no word of its own in this branch, so the page disables the button
        // itself.
        FrameEnable(Child(VN_CRAFT_CHILD_CRAFT), 0);
        break;
    case CTL_FRAMELIST_NOTIFY_SELECTED: {
        const unsigned list = List();
        const unsigned row = list ? CtlFrameListGetItemFrameId(list, (unsigned)n->param1) : 0;
        if (!row || !detail)
            return;
        VnItemInfo info = {0};
        VnItemGetItemInfo(row, &info);
        // The item is set before the detail is shown, so the previous one does not appear first.
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&info), 0);
        FrameShow(detail, 1);
        break;
    }
    case CTL_FRAMELIST_NOTIFY_ITEM: {
        const FrameNotifyRecord* row = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        // A double click is sent to the button's frame, so crafting still starts from the button's
        // own notification.
        if (row && row->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICKED)
            CtlSend70(Child(VN_CRAFT_CHILD_CRAFT));
        break;
    }
    default:
        break;
    }
}

void VnCraftPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_CRAFT_CHILD_CRAFT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Craft();
        break;
    case VN_CRAFT_CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_CRAFT_CHILD_LIST:
        ListNotify(n);
        break;
    case VN_CRAFT_CHILD_DETAIL:
        // The one place where "BtnCraft" gets enabled.
        if (n->notifyId == VN_CRAFT_ITEM_NOTIFY_CRAFTABLE)
            FrameEnable(Child(VN_CRAFT_CHILD_CRAFT), n->param1 != 0);
        break;
    default:
        break;
    }
}

bool VnCraftPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        m_protocol.OnMessage(hdr->msgId, param1);
        return true;
    case ITEM_UI_ITEM_PLACED:
    case ITEM_UI_ITEM_REMOVED:
    case ITEM_UI_ITEM_CHANGED:
        BagMessage(hdr->msgId, reinterpret_cast<const uint32_t*>(param1));
        return true;
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The common gate to formula data. On success the count is at least 1, the ingredients exist and
// each element lies below VN_ELEMENTS, so callers index and divide without testing again. On
// failure it returns null with *count at 0.
const ConstItemFormula* VnCraftItemFormula(uint32_t item, uint32_t* count) {
    *count = 0;
    // A missing item is an ordinary state and is not logged; the failures below point to bad data
    // and are.
    if (!item || !ItemCliValidate(item))
        return nullptr;
    const unsigned index = ItemCliGetItemFormula(item);
    if (index >= ITEM_FORMULAS) {
        LogMsg(LOG_SEVERITY_WARNING, "VnCraft: item %u has no formula (%u)", item, index);
        return nullptr;
    }
    const ConstItemFormula* formula = VnCraftFormulaRecord(index);
    // How many times the ingredient amounts are taken per piece. A 0 would make the materials free
    // and the quotients in VnCraftAvailable undefined, so it is refused.
    const uint32_t b = ItemCliGetItemField(item);
    if (!formula || !b) {
        LogMsg(LOG_SEVERITY_WARNING, "VnCraft: item %u formula %u with count %u, not craftable", item, index, b);
        return nullptr;
    }
    for (uint32_t k = 0; k < formula->count; ++k) {
        if (!formula->ingredients || formula->ingredients[k].itemKey >= VN_ELEMENTS) {
            LogMsg(LOG_SEVERITY_WARNING, "VnCraft: formula %u needs element %u past the table, not craftable", index,
                   formula->ingredients ? formula->ingredients[k].itemKey : 0);
            return nullptr;
        }
    }
    *count = b;
    return formula;
}

// Takes the smallest of the quotients and then the cap. With 1000 gold at 300, 10 points at 2 and
// a total of 40 against 5 x 4 = 20 per piece, the quotients are 3, 5 and 2, so 2 pieces are
// possible.
uint32_t VnCraftAvailable(const ConstItemFormula* formula, uint32_t count, uint32_t gold, uint32_t skillPoints,
                          uint32_t itemFlags) {
    if (!formula || !count)
        return 0;
    // A cost of 0 sets no limit, so the search starts at "unlimited" and not at 0.
    uint32_t most = VN_CRAFT_UNLIMITED;
    if (formula->cost)
        most = gold / formula->cost;
    // The test for a cost of 0 stands first and thereby protects the division.
    if (formula->data && skillPoints / formula->data < most)
        most = skillPoints / formula->data;
    for (uint32_t k = 0; k < formula->count; ++k) {
        const uint32_t element = formula->ingredients[k].itemKey;
        const uint32_t cost = VnMul(count, formula->ingredients[k].count);
        // A material cost of 0 would divide by zero below; it is taken as bad data and not as a
        // free material.
        if (element >= VN_ELEMENTS || !cost) {
            LogMsg(LOG_SEVERITY_WARNING, "VnCraft: requirement of element %u costs %u, not craftable", element, cost);
            return 0;
        }
        const uint32_t pieces = VnElementCacheGetTotal(element) / cost;
        if (pieces < most)
            most = pieces;
    }
    // The single flag outranks the stacking flag when an item has both.
    const uint32_t cap = (itemFlags & VN_CRAFT_ITEM_FLAG_SINGLE)   ? 1u
                         : (itemFlags & VN_CRAFT_ITEM_FLAG_STACKS) ? 250u
                                                                   : 10u;
    return most < cap ? most : cap;
}

// Follows the cache's order and takes whole stacks, so the sum may exceed the need: 30 from stacks
// of 5, 10 and 250 takes all three, 265 in all. The return value counts every stack used, even
// those beyond max that were not stored. A need of 0 returns 0, and when the stacks run out it
// returns those found.
unsigned VnCraftChooseStacks(unsigned element, uint32_t need, uint32_t* ids, unsigned max) {
    unsigned n = 0;
    // 64 bits wide, so adding up quantities cannot wrap and keep the loop going.
    uint64_t sum = 0;
    int cursor = 0;
    while (sum < need) {
        const uint32_t item = VnElementCacheEnum(element, &cursor);
        if (!item)
            break;
        if (n < max)
            ids[n] = item;
        ++n;
        sum += ItemCliGetItemQuantity(item);
        // A negative cursor marks the item just returned as the last, so it is tested after that
        // item has been counted.
        if (cursor < 0)
            break;
    }
    return n;
}

// The pictures of elements 38 and 40 are swapped in the art; the others stand at their own number.
// The cell is written in any case and is meaningful only when the result is true.
bool VnCraftElementCell(unsigned element, unsigned* cell) {
    *cell = element == 38 ? 40u : element == 40 ? 38u : element;
    return element < VN_ELEMENTS;
}

// Passing null goes back to the constant table.
void VnCraftSetFormulaSource(const ConstItemFormula* (*source)(unsigned formula)) {
    s_vnCraftFormulaSource = source;
}

int VnCraftPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnCraftPage>(hdr, param1, param2);
}

int VnCraftItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnCraftItem>(hdr, param1, param2);
}

int VnCraftFormulaProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnCraftFormula>(hdr, param1, param2);
}

// Besides serving its instances, this procedure manages the image list for the whole class.
// Registration must come before the first cell, whose OnCreate and Show use the list. Both class
// messages are still passed on to UiCtlInstance.
int VnCraftElementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        // An existing list is kept; overwriting it would lose the only handle to it.
        if (s_elementImageList) {
            AssertFail("!s_elementImageList", __FILE__, __LINE__);
            break;
        }
        s_elementImageList = VnCraftMakeList(VN_CRAFT_ELEMENT_ART, 128, VNCRAFT_ELEMENT_CELLS);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_elementImageList) {
            HandleClose(s_elementImageList);
            // Cleared so that a later registration passes the test above and loads the art again.
            s_elementImageList = nullptr;
        }
        break;
    default:
        break;
    }
    return UiCtlInstance<VnCraftElement>(hdr, param1, param2);
}

int VnCraftSkillPointProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnCraftSkillPoint>(hdr, param1, param2);
}
