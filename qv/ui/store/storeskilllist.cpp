// The skill-unlock list of the item details page.
//
// Class message 70 rebuilds the list for a product: one group per
// (chapter, profession) with a header and one row per two skills.  Skill
// names are asked of the text system (FrameDecodeText with the skill's
// decode id as slot) and arrive as frame message 54; a group's rows are
// filled, sorted by name, once every name of the group is known.  Icons
// appear as the skills' art files finish downloading (rows look on every
// tick until then).
#include "qv/ui/store/storeskilllist.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constskill.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uiicon.h"

namespace {

// Layout, art and text ids for the list, its group headers and its rows. A group index is chapter
// * STORE_SKILL_PROFESSIONS + profession, so STORE_SKILL_GROUPS sizes both per-group arrays of the
// list.
enum : unsigned {
    STORE_SKILL_GROUPS = STORE_SKILL_CHAPTERS * STORE_SKILL_PROFESSIONS,
    STORE_SKILL_TEXT_TITLE = 353,
    STORE_SKILL_TEXT_PROFESSION0 = 57818,
    STORE_SKILL_TEXT_PROFESSION1 = 2041,
    STORE_SKILL_TEXT_PROFESSION9 = 31548,
    STORE_SKILL_TEXT_PROFESSION10 = 31549,
    STORE_SKILL_ART_DIVIDER = 200559,
    STORE_SKILL_ART_OVERLAYS = 104946,
    STORE_SKILL_OVERLAY_FRAME = 0,
    STORE_SKILL_OVERLAY_ELITE = 2,
    STORE_SKILL_OVERLAY_COUNT = 4,
    STORE_SKILL_OVERLAY_MODE = 2,
    // Edge of the icon square as laid out in a row; the overlay images themselves are created at
    // STORE_SKILL_ICON_IMAGE.
    STORE_SKILL_ICON = 32,
    STORE_SKILL_ICON_IMAGE = 56,
    STORE_SKILL_ITEM_STYLES = 0x300,
    STORE_SKILL_STYLE_VIEW = 0x20300,
    STORE_SKILL_ICON_LAYER = 1,
    // Either bit is enough to keep a skill out of the list.
    STORE_SKILL_HIDDEN_FLAGS = 0x80000 | 0x2000000,
    STORE_SKILL_ELITE_FLAG = 0x4,
    STORE_SKILL_ELITE_COLOUR = 0xFFE6B932u,
    STORE_SKILL_NAME_COLOUR = 0xFFF0F0F0u,
    STORE_SKILL_TITLE_COLOUR = 0xFFFFEAB8u,
};

const unsigned STORE_SKILL_ENUM_START = (unsigned)-1;   // the enumeration pre-increments

// Shared by all lists and replaceable through StoreSkillListSetEnumProc; it must stay non-null
// because AppendSkills calls it unchecked.
StoreSkillEnumProc s_storeSkillEnum = CharCliEnumSkillsMatching;
HFrameImageList s_storeSkillOverlays;
// Counts registrations of the row class; the overlay list above is created at the first and closed
// at the last release.
unsigned s_storeSkillRowClassRefs;

// Professions 1 to 8 have consecutive text ids, so 3 gives 2041 + 3 - 1 = 2043. The others have
// ids of their own, and a value above 9 ends at the text of 10.
unsigned StoreSkillProfessionText(unsigned profession) {
    if (profession == 0)
        return STORE_SKILL_TEXT_PROFESSION0;
    if (profession <= 8)
        return STORE_SKILL_TEXT_PROFESSION1 + profession - 1;
    return profession == 9 ? STORE_SKILL_TEXT_PROFESSION9 : STORE_SKILL_TEXT_PROFESSION10;
}

// Ignores frame 0, so callers can pass the result of a failed child lookup. Negative sizes, which
// arise when the client area is smaller than the margins, become 0.
void StoreSkillPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
    FrameSetPlacement(frameId, &at, &size);
}

// The frame's wanted size under a width limit w, or a zero size for frame 0, so that a missing
// child takes no room in the layout sums.
FrameSizeF StoreSkillNatural(unsigned frameId, float w = 0) {
    if (!frameId)
        return FrameSizeF{0, 0};
    FrameSizeF limits = {w, 0};
    return FrameCalcDims(frameId, &limits);
}

// ---- the list ----

class CStoreSkillList : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnTextDecoded(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned List() const { return FrameGetChild(m_frameId, STORE_SKILL_LIST_CHILD_VIEW); }
    void ShowProduct(unsigned product, uint32_t counts[2]);
    unsigned AddGroup(unsigned chapter, unsigned profession, bool withCore, unsigned* coreCount);
    void AppendSkills(TArray<StoreSkillEntry>* group, unsigned enumChapter, unsigned chapter, unsigned profession);
    void FillRows();

    // Code of the next list item, header or row; restarts at 0 whenever the list is cleared.
    unsigned m_nextCode = 0;
    // Nonzero for a group whose header was added. FillRows needs it because an empty group still
    // uses up a header code.
    uint32_t m_added[STORE_SKILL_GROUPS] = {};
    TArray<StoreSkillEntry> m_groups[STORE_SKILL_GROUPS];
};

void CStoreSkillList::OnCreate(uintptr_t) {
    if (unsigned title = FrameCreate(m_frameId, STORE_SKILL_ITEM_STYLES, STORE_SKILL_LIST_CHILD_TITLE, CtlTextProc,
                                     (void*)TextEncodeId(STORE_SKILL_TEXT_TITLE), nullptr)) {
        CtlSetValue74(title, STORE_SKILL_TITLE_COLOUR);
        CtlSetValue75(title, 16);
        FrameSetTextStyle(title, 8);
    }
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    FrameCreate(m_frameId, STORE_SKILL_STYLE_VIEW, STORE_SKILL_LIST_CHILD_VIEW, UiCtlViewProc, &content, nullptr);
}

// The y coordinate grows upwards, so the title at clientHeight - t.h sits at the top and the list
// fills the rest from 0. With a height of 300, a title of 20 and u = 8, the title is at y 280 and
// the list is 272 high, leaving a gap of 8.
void CStoreSkillList::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const unsigned title = FrameGetChild(m_frameId, STORE_SKILL_LIST_CHILD_TITLE);
    const FrameSizeF t = StoreSkillNatural(title, r->clientWidth);
    StoreSkillPlace(title, 0, r->clientHeight - t.h, t.w, t.h);
    StoreSkillPlace(List(), 0, 0, r->clientWidth, r->clientHeight - t.h - u);
}

// Runs one enumeration to its end and appends what it yields. enumChapter selects the skills,
// while chapter is what the entries carry: core skills are enumerated with 0 but stored under the
// product's chapter, so their decoded names find the way back to this group.
void CStoreSkillList::AppendSkills(TArray<StoreSkillEntry>* group, unsigned enumChapter, unsigned chapter,
                                   unsigned profession) {
    unsigned cursor = STORE_SKILL_ENUM_START;
    uint32_t skill = 0;
    while (s_storeSkillEnum(enumChapter, profession, &cursor, &skill)) {
        // Skills without a record are dropped here, which is why AddGroup can later use the record
        // of an entry without a null check.
        const ConstSkill* record = ConstSkillGet(skill);
        if (!record || (record->flags & STORE_SKILL_HIDDEN_FLAGS))
            continue;
        StoreSkillEntry entry = {};
        entry.chapter = chapter;
        entry.profession = profession;
        entry.skillId = skill;
        group->Add(entry);
    }
}

// Adds the header and rows of a group and asks for its names; answers the
// group's number of chapter skills.
unsigned CStoreSkillList::AddGroup(unsigned chapter, unsigned profession, bool withCore, unsigned* coreCount) {
    const unsigned index = chapter * STORE_SKILL_PROFESSIONS + profession;
    if (chapter >= STORE_SKILL_CHAPTERS || profession >= STORE_SKILL_PROFESSIONS)
        return 0;
    const unsigned view = List();
    // Taken before the rows so the header comes first; a group of 5 skills starting at code 0 gets
    // header 0 and rows 1 to 3, and the next header is 4.
    const unsigned headerCode = m_nextCode++;
    if (view)
        CtlFrameListAddItem(view, STORE_SKILL_ITEM_STYLES, headerCode, StoreSkillGroupHeaderProc,
                            (void*)(uintptr_t)profession);
    // Must be set before the names are requested, since an immediate answer can lead to FillRows,
    // which skips groups not marked.
    m_added[index] = 1;
    TArray<StoreSkillEntry>& group = m_groups[index];
    unsigned core = 0;
    if (withCore) {
        // Core skills go in first, so the count at this point is exactly their number and the
        // chapter's share is the difference at the end. Sorting later mixes the two but leaves the
        // counts alone.
        AppendSkills(&group, 0, chapter, profession);
        core = group.Count();
        *coreCount += core;
    }
    AppendSkills(&group, chapter, chapter, profession);
    // Rounded up, so an odd last skill gets a row with an empty right half: 5 skills give 3 rows.
    const unsigned rows = (group.Count() + 1) / 2;
    for (unsigned i = 0; i < rows; ++i)
        if (view)
            CtlFrameListAddItem(view, STORE_SKILL_ITEM_STYLES, m_nextCode++, StoreSkillRowProc, nullptr);
    // Ask for the names; the answers may come at once (cached texts).
    TArray<uint32_t> ids;
    // The ids are collected before any request is made. An answer that comes at once runs
    // OnTextDecoded, which may sort this very group; walking the entries while asking could then
    // skip some names and ask for others twice.
    for (const StoreSkillEntry& entry : group) {
        uint32_t id = 0;
        if (StoreSkillDecodeId(entry.chapter, entry.profession, entry.skillId, &id))
            ids.Add(id);
    }
    for (uint32_t id : ids) {
        const ConstSkill* record = ConstSkillGet(id & 0xFFFF);
        FrameDecodeText(m_frameId, TextEncodeId(record->nameTextId), id);
    }
    // A group without skills loses its header, unless the product includes core skills. The item
    // is hidden, not removed, so the codes of later groups keep matching the count in FillRows.
    if (!group.Count() && !withCore && view) {
        const CtlPairArg hide = {headerCode, 0};
        FrameSendMessage(view, CTL_FRAMELIST_MSG_SHOW, (uintptr_t)&hide, 0);
    }
    return group.Count() - core;
}

// Discards the old product completely before looking up the new one, so an unknown product leaves
// an empty list and both counts 0. On success counts[0] is the number of core skills and counts[1]
// that of chapter skills, summed over the professions.
void CStoreSkillList::ShowProduct(unsigned product, uint32_t counts[2]) {
    counts[0] = counts[1] = 0;
    if (unsigned view = List())
        FrameSendMessage(view, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    m_nextCode = 0;
    for (unsigned i = 0; i < STORE_SKILL_GROUPS; ++i) {
        m_groups[i].Clear();
        m_added[i] = 0;
    }
    StoreSkillProductRow row;
    if (!StoreSkillListProductRow(product, &row))
        return;
    unsigned core = 0, chapterSkills = 0;
    // Groups must be added in ascending group index, because FillRows derives the item codes by
    // walking the indices upwards.
    for (unsigned profession = 0; profession < row.professions; ++profession)
        chapterSkills += AddGroup(row.chapter, profession, row.withCore, &core);
    counts[0] = core;
    counts[1] = chapterSkills;
}

// Stores one arrived name and, once its group is complete, sorts and shows it. The slot is the id
// packed by StoreSkillDecodeId: 0x010301F4 means chapter 1, profession 3, skill 500. A late answer
// for a product no longer shown normally matches no entry and stores nothing.
void CStoreSkillList::OnTextDecoded(uintptr_t param) {
    const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param);
    if (!decoded || !decoded->text)
        return;
    const unsigned chapter = decoded->slot >> 24, profession = (decoded->slot >> 16) & 0xFF;
    const unsigned skill = decoded->slot & 0xFFFF;
    if (chapter >= STORE_SKILL_CHAPTERS || profession >= STORE_SKILL_PROFESSIONS)
        return;
    TArray<StoreSkillEntry>& group = m_groups[chapter * STORE_SKILL_PROFESSIONS + profession];
    // No stop at the first match: a skill listed twice in the group needs its name in both
    // entries.
    for (StoreSkillEntry& entry : group)
        if (entry.skillId == skill) {
            // wcsncpy writes no terminator when the name fills the space, so the next statement
            // sets it; longer names are cut.
            wcsncpy(entry.name, decoded->text, STORE_SKILL_NAME_CHARS - 1);
            entry.name[STORE_SKILL_NAME_CHARS - 1] = 0;
        }
    // An empty name is the mark for "still waiting", so one such entry postpones both the sort and
    // the rows.
    for (const StoreSkillEntry& entry : group)
        if (!entry.name[0])
            return;
    // Every name of the group is known: sort it by name.
    const unsigned n = group.Count();
    // Insertion sort by neighbour swaps. wcscmp compares character values, not language order, and
    // the strict > keeps equal names in their order.
    for (unsigned i = 1; i < n; ++i)
        for (unsigned j = i; j > 0 && wcscmp(group[j - 1].name, group[j].name) > 0; --j) {
            const StoreSkillEntry t = group[j - 1];
            group[j - 1] = group[j];
            group[j] = t;
        }
    FillRows();
}

// Walks the groups in the order their items were added and fills the rows
// of every group (a group still waiting for names shows its rows empty).
void CStoreSkillList::FillRows() {
    const unsigned view = List();
    if (!view)
        return;
    unsigned code = 0;
    for (unsigned chapter = 0; chapter < STORE_SKILL_CHAPTERS; ++chapter)
        for (unsigned profession = 0; profession < STORE_SKILL_PROFESSIONS; ++profession) {
            const unsigned index = chapter * STORE_SKILL_PROFESSIONS + profession;
            if (!m_added[index])
                continue;
            ++code;     // the header
            const TArray<StoreSkillEntry>& group = m_groups[index];
            bool complete = true;
            for (const StoreSkillEntry& entry : group)
                complete = complete && entry.name[0] != 0;
            // The code advances with every pair, even for a group that is skipped as incomplete;
            // otherwise all later groups would write into the wrong rows.
            for (unsigned i = 0; i < group.Count(); i += 2, ++code) {
                if (!complete)
                    continue;
                // Zeroed so that an odd last skill leaves pair[1] with skillId 0, which the row
                // takes as an empty half. The pair lives on the stack, so the receiver has to take
                // what it needs during the message.
                StoreSkillEntry pair[2] = {};
                pair[0] = group[i];
                if (i + 1 < group.Count())
                    pair[1] = group[i + 1];
                unsigned row = 0;
                FrameSendMessage(view, CTL_FRAMELIST_MSG_ITEM_FRAME, code, (uintptr_t)&row);
                if (row)
                    FrameSendMessage(row, STORE_SKILL_ROW_MSG_SHOW, (uintptr_t)pair, 0);
            }
        }
}

// param1 is the product; param2 may be null or point to two uint32_t that receive the core and
// chapter skill counts.
bool CStoreSkillList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId != STORE_SKILL_LIST_MSG_SHOW)
        return false;
    uint32_t counts[2] = {0, 0};
    ShowProduct((unsigned)param1, counts);
    if (param2)
        memcpy(reinterpret_cast<uint32_t*>(param2), counts, sizeof(counts));
    return true;
}

// ---- group header ----

class CStoreSkillGroupHeader : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
};

void CStoreSkillGroupHeader::OnCreate(uintptr_t param) {
    // param is the address of the creation argument, not the argument itself; AddGroup passed the
    // profession as that pointer-sized value. Null falls back to profession 0.
    const uintptr_t profession = param ? *reinterpret_cast<const uintptr_t*>(param) : 0;
    if (unsigned title = FrameCreate(m_frameId, 0, 0, CtlTextProc,
                                     (void*)TextEncodeId(StoreSkillProfessionText((unsigned)profession)), nullptr))
        FrameSetTextStyle(title, 8);
    const unsigned img = FrameCreate(m_frameId, 0, 1, CtlImgProc, nullptr, nullptr);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(STORE_SKILL_ART_DIVIDER, path);
    if (HGrMaterial material = img ? StoreArtMaterial(path, false) : nullptr) {
        CtlImgImage image = {};
        image.texSize = FramePointF{1, 1};
        image.imageSize = FrameSizeF{16, 16};
        image.material = material;
        FrameSendMessage(img, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
        // The handle obtained here belongs to this function, so it is closed once the image
        // message has been sent.
        HandleClose(material);
    }
}

// Stacks downwards from the top: a margin of 2u, the title, then the divider. With u = 8, a title
// of 20 and a divider of 16, the queried height is 84, the title lands at y 48 and the divider at
// 32, which leaves the 4u of space below.
void CStoreSkillGroupHeader::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const unsigned title = FrameGetChild(m_frameId, 0), divider = FrameGetChild(m_frameId, 1);
    const FrameSizeF t = StoreSkillNatural(title);
    const float top = r->clientHeight - 2 * u;
    StoreSkillPlace(title, (r->clientWidth - t.w) / 2, top - t.h, t.w, t.h);
    const float dh = StoreSkillNatural(divider).h;
    StoreSkillPlace(divider, u, top - t.h - dh, r->clientWidth - 2 * u, dh);
}

void CStoreSkillGroupHeader::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    *query->result = FrameSizeF{query->availWidth, 2 * u + StoreSkillNatural(FrameGetChild(m_frameId, 0)).h +
                                                       StoreSkillNatural(FrameGetChild(m_frameId, 1)).h + 4 * u};
}

// ---- skill row ----

struct StoreSkillSlot {
    uint32_t skillId = 0;
    HFrameImageList icon = nullptr;
    bool artReady = false;
};

// Shows up to two skills side by side. Slot i, text child i and half i of the width always belong
// together.
class CStoreSkillRow : public CUiCtl {
public:
    ~CStoreSkillRow() {
        for (StoreSkillSlot& slot : m_slots)
            if (slot.icon)
                HandleClose(slot.icon);
    }
    void OnCreate(uintptr_t) override;
    void OnTick(uintptr_t) override;
    void OnBuildContent(uintptr_t) override;
    void OnResized(uintptr_t) override;
    void OnSizeQuery(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    StoreSkillSlot m_slots[2];
};

void CStoreSkillRow::OnCreate(uintptr_t) {
    for (unsigned i = 0; i < 2; ++i) {
        m_slots[i].icon = UiIconFrameCreate(nullptr, 1);
        FrameCreate(m_frameId, STORE_SKILL_ITEM_STYLES, i, CtlTextProc, nullptr, nullptr);
    }
    // Ticks are needed because art may finish loading long after the skills were set; OnTick asks
    // again until then.
    FrameRegisterMessage(m_frameId, FRAME_MSG_TICK);
}

// Takes over a pair of entries from FillRows. It keeps just the skill ids and hands the names to
// the text children, so the pair need not outlive the call. A null pair counts as handled and
// changes nothing.
bool CStoreSkillRow::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != STORE_SKILL_ROW_MSG_SHOW)
        return false;
    const StoreSkillEntry* pair = reinterpret_cast<const StoreSkillEntry*>(param1);
    if (!pair)
        return true;
    for (unsigned i = 0; i < 2; ++i) {
        StoreSkillSlot& slot = m_slots[i];
        slot.skillId = pair[i].skillId;
        // Reset first, or the new skill would count as loaded on the strength of the previous
        // one's art.
        slot.artReady = false;
        if (slot.skillId && StoreArtRequest(UiSkillGetArtFileId(slot.skillId), true)) {
            slot.artReady = true;
            FrameInvalidate(m_frameId);
        }
        const unsigned text = FrameGetChild(m_frameId, i);
        if (!text)
            continue;
        FrameSendMessage(text, CTLTEXT_MSG_SET_TEXT, (uintptr_t)pair[i].name, 0);
        const ConstSkill* record = slot.skillId ? ConstSkillGet(slot.skillId) : nullptr;
        CtlSetValue74(text, record && (record->flags & STORE_SKILL_ELITE_FLAG) ? STORE_SKILL_ELITE_COLOUR
                                                                                : STORE_SKILL_NAME_COLOUR);
    }
    // Text placement depends on the names and on which halves are in use, so the layout has to run
    // again after both are set.
    FrameRelayout(m_frameId);
    return true;
}

// artReady ends the polling for a slot, so each icon causes one redraw when its art arrives.
void CStoreSkillRow::OnTick(uintptr_t) {
    for (StoreSkillSlot& slot : m_slots)
        if (slot.skillId && !slot.artReady && StoreArtRequest(UiSkillGetArtFileId(slot.skillId), true)) {
            slot.artReady = true;
            FrameInvalidate(m_frameId);
        }
}

// Composes each icon in the slot's own image list and adds it to the icon layer. The order
// matters: the skill texture goes down first, then the frame overlay, then the elite overlay, each
// over the one before.
void CStoreSkillRow::OnBuildContent(uintptr_t param) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param);
    if (!record || !(record->layerMask & (1u << STORE_SKILL_ICON_LAYER)))
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const FrameRectF& c = record->clientRect;
    const float w = c.x1 - c.x0;
    for (unsigned i = 0; i < 2; ++i) {
        StoreSkillSlot& slot = m_slots[i];
        if (!slot.skillId || !slot.artReady || !slot.icon)
            continue;
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(UiSkillGetArtFileId(slot.skillId), path);
        if (HGrTexture texture = GrTextureCreateFromFile(path, 48)) {
            FrameImageListDraw(slot.icon, 0, texture, Coord2u{0, 0}, 0, 0);
            HandleClose(texture);
        }
        if (s_storeSkillOverlays) {
            FrameImageListCopy(slot.icon, 0, s_storeSkillOverlays, STORE_SKILL_OVERLAY_FRAME,
                               STORE_SKILL_OVERLAY_MODE);
            const ConstSkill* skill = ConstSkillGet(slot.skillId);
            if (skill && (skill->flags & STORE_SKILL_ELITE_FLAG))
                FrameImageListCopy(slot.icon, 0, s_storeSkillOverlays, STORE_SKILL_OVERLAY_ELITE,
                                   STORE_SKILL_OVERLAY_MODE);
        }
        // The icon's corner u below the top of its half.
        const float x0 = c.x0 + i * w / 2;
        // With a client area 400 wide and 60 high and u = 8, the icons start at x 0 and 200 and
        // span y 20 to 52.
        const FrameRectF square = {x0, c.y1 - u - STORE_SKILL_ICON, x0 + STORE_SKILL_ICON, c.y1 - u};
        FrameAddContentModel(m_frameId, &square, slot.icon, 0, STORE_SKILL_ICON_LAYER, nullptr);
    }
}

// Texts start u to the right of the icon and are centred vertically. At a width of 400 with u = 8
// they start at x 40 and 240 and are 160 wide. The text of an empty half shrinks to nothing.
void CStoreSkillRow::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    const float half = r->clientWidth / 2;
    for (unsigned i = 0; i < 2; ++i) {
        const unsigned text = FrameGetChild(m_frameId, i);
        if (!m_slots[i].skillId) {
            StoreSkillPlace(text, 0, 0, 0, 0);
            continue;
        }
        const float x = i * half + u + STORE_SKILL_ICON;
        const float th = StoreSkillNatural(text, half - u - STORE_SKILL_ICON).h;
        StoreSkillPlace(text, x, (r->clientHeight - th) / 2, half - u - STORE_SKILL_ICON, th);
    }
}

void CStoreSkillRow::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const float u = FrameGetFontHeight(m_frameId) / 2;
    // Starting from the icon's height keeps the row tall enough for the icon even when both names
    // are short or empty: at least u + 32.
    float tallest = STORE_SKILL_ICON;
    for (unsigned i = 0; i < 2; ++i) {
        const float th = StoreSkillNatural(FrameGetChild(m_frameId, i), query->availWidth / 2).h;
        if (th > tallest)
            tallest = th;
    }
    *query->result = FrameSizeF{query->availWidth, u + tallest};
}

}  // namespace

// Null restores the default enumeration. The change affects later ShowProduct calls; groups
// already built stay as they are.
void StoreSkillListSetEnumProc(StoreSkillEnumProc proc) {
    s_storeSkillEnum = proc ? proc : CharCliEnumSkillsMatching;
}

// Maps a product to its chapter, the number of professions (counted from 0) and whether core
// skills are included. Products 27 and 50 both give chapter 1 with 7 professions, but 27 adds the
// core skills to each group. For a product not in the table, out is left untouched.
bool StoreSkillListProductRow(unsigned product, StoreSkillProductRow* out) {
    static const struct {
        unsigned product;
        StoreSkillProductRow row;
    } rows[] = {
        {27, {1, 7, true}},  {28, {2, 9, true}},  {29, {3, 11, true}}, {49, {0, 7, false}},
        {50, {1, 7, false}}, {51, {2, 9, false}}, {52, {3, 11, false}}, {53, {4, 11, false}},
    };
    for (const auto& r : rows)
        if (r.product == product) {
            *out = r.row;
            return true;
        }
    return false;
}

// Packs the key that travels with a name request: skill in bits 0-15, profession in 16-23, chapter
// in 24-31. Chapter 1, profession 3, skill 500 gives 0x010301F4. The limits keep the fields from
// overlapping, and a refused value leaves out unwritten. OnTextDecoded takes the key apart again,
// so both must change together.
bool StoreSkillDecodeId(unsigned chapter, unsigned profession, unsigned skillId, uint32_t* out) {
    if (!(chapter < 0xFF)) {
        AssertFail("chapter < 0xFF", __FILE__, __LINE__);
        return false;
    }
    if (!(profession < 0xFF)) {
        AssertFail("profession < 0xFF", __FILE__, __LINE__);
        return false;
    }
    if (!(skillId < 0xFFFF)) {
        AssertFail("skillId < 0xFFFF", __FILE__, __LINE__);
        return false;
    }
    *out = skillId | profession << 16 | chapter << 24;
    return true;
}

int StoreSkillListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreSkillList>(hdr, param1, param2);
}

int StoreSkillGroupHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CStoreSkillGroupHeader>(hdr, param1, param2);
}

int StoreSkillRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Class registration and release concern the shared overlays, not a single row, so they are
    // handled here and never reach an instance.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        if (!s_storeSkillRowClassRefs++) {
            if (s_storeSkillOverlays) {
                AssertFail("!s_overlaysSkills", __FILE__, __LINE__);
            } else {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArchiveFileIdToPath(STORE_SKILL_ART_OVERLAYS, path);
                s_storeSkillOverlays = FrameImageListCreate(
                    IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, 7, 18,
                    Coord2u{STORE_SKILL_ICON_IMAGE, STORE_SKILL_ICON_IMAGE}, Coord2u{256, 128}, path,
                    STORE_SKILL_OVERLAY_COUNT);
            }
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLASS_RELEASED:
        // The leading test keeps an unmatched release from wrapping the counter below 0. Clearing
        // the pointer after closing lets a later registration create the overlays anew, and rows
        // draw without overlays while it is null.
        if (s_storeSkillRowClassRefs && !--s_storeSkillRowClassRefs && s_storeSkillOverlays) {
            HandleClose(s_storeSkillOverlays);
            s_storeSkillOverlays = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        return UiCtlInstance<CStoreSkillRow>(hdr, param1, param2);
    }
}
