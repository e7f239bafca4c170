// Player composites: a skeleton chosen by race, sex and profession whose
// geometry is combined from up to eight components (face, a head piece,
// hair, four body parts, the emblem), each a base part taken from the
// appearance word and an optional item part taken from worn composite
// items, and whose skin, armour and emblem textures are painted from the
// components' textures.
//
// Changes mark components dirty (geometry, textures) and list the
// composite; its update combines the geometry only when a geometry bit is
// set and blits only the components whose texture bit is set.
#include "qv/composite/compint.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grtex.h"
#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdltex.h"
#include "qv/char/chardata.h"
#include "qv/const/constchar.h"
#include "qv/const/constcostume.h"
#include "qv/const/constitemcolor.h"

namespace {

enum : unsigned {
    // Component i is bit 1 << i in the visibility, dirty and pending masks alike, so 0x7 covers
    // components 0 to 2 and 0x80 is component 7.
    COMPONENTS = 8,
    // Written into the class index array by memset, byte by byte, so it has to stay a value that
    // fits one byte. It also lies above GEOMETRY_MAX, so it can't be mistaken for a position in
    // the geometry list.
    CLASS_INDEX_NONE = 255,
    // Room for one base and one item geometry for each of the eight components: 8 * 2 = 16.
    // Raising COMPONENTS means raising this too.
    GEOMETRY_MAX = 16,
    RACES = CHAR_APPEARANCE_CHAPTERS,   // 3
    SEXES = CHAR_APPEARANCE_SEXES,      // 2
    PROFESSIONS = CHAR_PROFESSIONS,     // 11
    SKELETON_MODEL_FLAGS = 0x100,
    SKELETON_MODEL_FLAG_10 = 0x10,
    BLIT_TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION,
    CUBE_MAP_FILE = 296939,
    SLOT_HAT = 4,
    SLOT_COSTUME_BODY = 7,
    SLOT_COSTUME_HAT = 8,
    FILE_HOOD = 2801,
    TYPE_EMBLEM = 9,
    // Reported as the tint of an item that has the custom colour flag set but no material of its
    // own.
    SUMMARY_NO_TINT = 43,
    // Appearance changes (bit = field).
    CHANGE_FACE = 0x01,
    CHANGE_HAIR_COLOR = 0x02,
    CHANGE_HAIR_STYLE = 0x04,
    CHANGE_HEIGHT = 0x20,
    CHANGE_RECREATE = 0x58,         // profession, race, sex
    CHANGE_SKIN_COLOR = 0x80,
};

// Files of slot-8 items that hide the face.
const uint32_t s_faceHidingHats[] = {2784, 2795, 2804, 3548, 3668};
// Height scale per profession.
const float s_scaleBase[PROFESSIONS] = {1.0f, 1.05f, 1.0f, 0.95f, 1.03f, 1.05f, 1.05f, 1.0f, 1.03f, 1.0f, 1.0f};
// The order of the summary's pieces.
const unsigned s_summarySlots[] = {4, 2, 6, 3, 5};

bool HidesFace(uint32_t fileId) {
    for (uint32_t id : s_faceHidingHats)
        if (id == fileId)
            return true;
    return false;
}

const char* const s_logFormat = "Composite: %s [race %u, sex %u, profession %u]";

// The first composite id of a type, 0 when there is none.
unsigned FirstId(unsigned type, unsigned race, unsigned profession) {
    unsigned count = 0;
    const uint16_t* ids = CompositeDataGetFiles(type, race, profession, &count);
    return ids && count ? ids[0] : 0;
}

// Index into an entry's file array for the model file of a sex: 5 for sex 1, 0 for anything else.
unsigned SexFile(unsigned sex) {
    return sex == 1 ? 5u : 0u;
}

// Tells whether a race, sex and profession can be shown at all: a skeleton, a face, a hair style,
// both colour lists and the four body parts must exist. The else-if chain stops at the first gap,
// so the log names that one. The constructor logs only for the combination that was asked for and
// stays quiet while it probes substitutes.
bool HasCompositeAssets(unsigned createFlags, unsigned race, unsigned sex, unsigned profession, bool log) {
    const char* missing = nullptr;
    const unsigned skeletonType = (createFlags & COMPOSITE_CREATE_SKELETON_2) ? 2 : 1;
    unsigned count = 0;
    const uint16_t* ids = CompositeDataGetFiles(skeletonType, race, profession, &count);
    bool skeleton = false;
    for (unsigned i = 0; ids && i < count && !skeleton; ++i)
        skeleton = CompositeDataGetEntry(ids[i])->file[SexFile(sex)] != 0;
    unsigned colours = 0;
    if (!skeleton)
        missing = "Missing skeleton";
    else if (!FirstId(sex ? 10 : 11, race, profession))
        missing = "Missing face";
    else if (!FirstId(sex ? 12 : 13, race, profession))
        missing = "Missing hair";
    else if (ConstColorSkinGet(race, sex, profession, &colours), !colours)
        missing = "Missing skin color";
    else if (ConstColorHairGet(race, sex, profession, &colours), !colours)
        missing = "Missing hair color";
    // The body part checks run only when everything above was found. The second loop reads the
    // entry of the first id, so it has to follow the loop that proves each of those ids is not 0.
    if (!missing) {
        static const unsigned s_baseTypes[] = {3, 4, 5, 6};
        for (unsigned type : s_baseTypes)
            if (!FirstId(type, race, profession))
                missing = "Missing base composite";
        for (unsigned type : s_baseTypes)
            if (!missing && !CompositeDataGetEntry(FirstId(type, race, profession))->file[SexFile(sex)])
                missing = "Missing base geometry";
    }
    if (missing && log)
        LogMsg(LOG_SEVERITY_NOTE, s_logFormat, missing, race, sex, profession);
    return !missing;
}

}  // namespace

float CompositeComputeHeightScale(uint32_t appearance, unsigned sex, unsigned profession) {
    if (profession >= PROFESSIONS) {
        AssertFail("profession < arrsize(s_scaleBase)", __FILE__, __LINE__);
        return 1.0f;
    }
    const float base = s_scaleBase[profession];
    float low = base - 0.08f, high = base + 0.08f;
    if (sex == 1) {
        low -= 0.06f;
        high -= 0.06f;
    }
    // The field is a signed four-bit number: 0 to 7 stand for themselves and 8 to 15 for -8 to -1.
    // Adding 8 afterwards gives a step from 0 to 15, so field 8 is the shortest and field 7 the
    // tallest.
    int field = (int)CharDataAppearanceGet(CHAR_SLOT_HEIGHT, appearance) & 0xF;
    if (field & 0x8)
        field -= 16;
    const float h = (float)(field + 8);
    return low + h * (high - low) / 15.0f;
}

namespace {

// Appearance fields the server may send out of range: read as 0.
unsigned SafeField(uint32_t appearance, unsigned slot, unsigned limit, const char* what) {
    const unsigned v = CharDataAppearanceGet(slot, appearance);
    if (v < limit)
        return v;
    LogMsg(LOG_SEVERITY_WARNING, "Composite: appearance 0x%08x has %s %u; 0 used", appearance, what, v);
    return 0;
}

}  // namespace

// Settles on a race, sex and profession that have assets, creates the skeleton model, then fills
// the base components and asks for an update. The geometry is combined later, in Update. m_race,
// m_sex and m_profession may end up different from the fields in m_appearance, so later code has
// to use the members.
CICompositePlayer::CICompositePlayer(unsigned createFlags, unsigned resolution, uint32_t appearance,
                                     const float position[3])
    : m_appearance(appearance), m_createFlags(createFlags), m_resolution(resolution) {
    memset(m_componentClassIndex, 0, sizeof(m_componentClassIndex));
    m_race = SafeField(appearance, CHAR_SLOT_RACE, RACES, "race");
    m_sex = SafeField(appearance, CHAR_SLOT_SEX, SEXES, "sex");
    m_profession = SafeField(appearance, CHAR_SLOT_PROFESSION, PROFESSIONS, "profession");

    // Missing assets: the next race, then the other sex, then the next
    // profession.
    const unsigned race0 = m_race, sex0 = m_sex, profession0 = m_profession;
    bool found = HasCompositeAssets(createFlags, m_race, m_sex, m_profession, true);
    // Walks the combinations like an odometer, race fastest and profession slowest. From race 1 it
    // tries races 2 and 0, then race 1 with the other sex, and so on. Each digit carries when it
    // returns to its starting value, so at most 3 * 2 * 11 = 66 combinations are looked at before
    // the profession wraps and the loop breaks.
    while (!found) {
        m_race = (m_race + 1) % RACES;
        if (m_race == race0) {
            m_sex ^= 1;
            if (m_sex == sex0) {
                m_profession = (m_profession + 1) % PROFESSIONS;
                if (m_profession == profession0)
                    break;
            }
        }
        found = HasCompositeAssets(createFlags, m_race, m_sex, m_profession, false);
        if (found)
            LogMsg(LOG_SEVERITY_NOTE, s_logFormat, "Substituting", m_race, m_sex, m_profession);
    }
    const MathVec3 at = {position ? position[0] : 0.0f, position ? position[1] : 0.0f,
                         position ? position[2] : 0.0f};
    if (!found) {
        // Nothing of this kind can be shown: an empty model, so that every
        // caller still has one.
        LogMsg(LOG_SEVERITY_WARNING, "Failed to find any composite assets (appearance 0x%08x)", appearance);
        // The components stay empty on this path, so the dirty masks are cleared as well: there is
        // nothing to combine or blit.
        m_model = ModelCreateBasic(L"", &at);
        m_dirtyGeometry = m_dirtyTextures = 0;
        return;
    }
    const unsigned skeletonId = FirstId((createFlags & COMPOSITE_CREATE_SKELETON_2) ? 2 : 1, m_race, m_profession);
    const unsigned skeletonFile = CompositeDataGetEntry(skeletonId)->file[SexFile(m_sex)];
    CreateSkeletonModel(skeletonFile, position,
                        SKELETON_MODEL_FLAGS |
                            ((createFlags & COMPOSITE_CREATE_MODEL_FLAG_10) ? (unsigned)SKELETON_MODEL_FLAG_10 : 0u));
    if (m_model)
        ModelSetScale(m_model, CompositeComputeHeightScale(m_appearance, m_sex, m_profession));
    BuildBaseComponents();
    MarkForUpdate();
}

CICompositePlayer::~CICompositePlayer() {
    for (unsigned i = COMPONENTS; i-- > 0;)
        m_componentItem[i].Clear();
    for (unsigned i = COMPONENTS; i-- > 0;)
        m_componentBase[i].Clear();
}

void CICompositePlayer::CreateSkeletonModel(unsigned fileId, const float position[3], unsigned modelFlags) {
    m_model = CompositeCreateSkeletonModel(fileId, m_resolution, position, modelFlags);
}

// Builds the model around a set of blit textures, which are the surfaces the components are later
// painted on. Bit 0x1 of the model flags leaves out the emblem and skin textures. A null position
// means the origin.
HModel CompositeCreateSkeletonModel(unsigned fileId, unsigned resolution, const float position[3],
                                    unsigned modelFlags) {
    // Starts out all null, so the closing loop at the end can tell the entries that were filled
    // from those that were not.
    HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    blits[COMPOSITE_BLIT_ARMOR] = CompositeCreateBlitTexture(COMPOSITE_BLIT_ARMOR, resolution, BLIT_TEXTURE_FLAGS);
    if (!(modelFlags & 0x1)) {
        blits[COMPOSITE_BLIT_EMBLEM] =
            CompositeCreateBlitTexture(COMPOSITE_BLIT_EMBLEM, resolution, BLIT_TEXTURE_FLAGS);
        blits[COMPOSITE_BLIT_SKIN] = CompositeCreateBlitTexture(COMPOSITE_BLIT_SKIN, resolution, BLIT_TEXTURE_FLAGS);
    }
    // The map's cube texture is preferred; the fixed file is loaded only when the map gives none.
    // Either way the handle goes into the array and is closed with the others.
    HGrTextureCube cube = MapGetCubeMapTexture(1);
    if (!cube) {
        wchar_t path[4];
        CompositeFilePath(CUBE_MAP_FILE, path);
        cube = GrTextureCubeCreateFromFile(path, 0);
    }
    blits[4] = (HGrTexture)cube;
    wchar_t path[4];
    CompositeFilePath(fileId, path);
    const MathVec3 at = {position ? position[0] : 0.0f, position ? position[1] : 0.0f,
                         position ? position[2] : 0.0f};
    HModel model = ModelCreateFromSkeleton(path, &at, modelFlags, blits);
    if (!model)
        AssertFail("model", __FILE__, __LINE__);
    // The local handles are released once the creation call has returned, whether or not it gave a
    // model. Anyone who needs a blit texture later gets it from the model, as SetEmblem does.
    for (HGrTexture t : blits)
        if (t)
            HandleClose(t);
    return model;
}

// The face field is one running number over the faces of all race groups. With counts of 10, 8 and
// 6, number 12 lies in group 1 and becomes index 2 there. A number past the total keeps the
// player's own race and is wrapped by the modulo at the end. Returns 0 only when neither the group
// nor the own race has faces.
unsigned CICompositePlayer::SelectFace(uint32_t appearance) const {
    unsigned n = CharDataAppearanceGet(CHAR_SLOT_FACE, appearance);
    unsigned counts[RACES];
    // Profession 0 counts as having no faces in any group, so the number is never split and the
    // player's own race is used.
    for (unsigned g = 0; g < RACES; ++g)
        counts[g] = m_profession ? ConstCharGetAppearanceCount(0, g, m_profession, m_sex) : 0;
    unsigned group = m_race;
    if (n < counts[0]) {
        group = 0;
    } else if (n < counts[0] + counts[1]) {
        group = 1;
        n -= counts[0];
    } else if (n < counts[0] + counts[1] + counts[2]) {
        group = 2;
        n -= counts[0] + counts[1];
    }
    unsigned count = 0;
    const unsigned type = m_sex ? 10 : 11;
    // A group without files for this profession falls back to the player's own race. The index is
    // kept and wrapped to the new list's length: index 7 in a list of 5 picks entry 2.
    const uint16_t* ids = CompositeDataGetFiles(type, group, m_profession, &count);
    if (!ids || !count)
        ids = CompositeDataGetFiles(type, m_race, m_profession, &count);
    if (!ids || !count) {
        AssertFail(!ids ? "ids" : "count", __FILE__, __LINE__);
        return 0;
    }
    return ids[n % count];
}

// Follows the pattern of SelectFace, but the split of the field into a group and an index is done
// by ConstCharUnmapHairStyle. The group's list is tried first, then the own race's, and the index
// wraps to the length of the list that was found.
unsigned CICompositePlayer::SelectHairStyle(uint32_t appearance) const {
    unsigned index = 0, group = 0;
    ConstCharUnmapHairStyle(CharDataAppearanceGet(CHAR_SLOT_HAIR_STYLE, appearance), m_profession, m_sex, &index,
                            &group);
    unsigned count = 0;
    const unsigned type = m_sex ? 12 : 13;
    const uint16_t* ids = CompositeDataGetFiles(type, group, m_profession, &count);
    if (!ids || !count)
        ids = CompositeDataGetFiles(type, m_race, m_profession, &count);
    if (!ids || !count) {
        AssertFail(!ids ? "ids" : "count", __FILE__, __LINE__);
        return 0;
    }
    return ids[index % count];
}

// Returns a pointer into the constant colour table, not a copy, so nobody frees it. The group from
// the appearance is tried before the player's own race; null comes back only after the assertion
// that both lists are empty.
const ConstColorEntry* CICompositePlayer::HairColor(uint32_t appearance) const {
    unsigned index = 0, group = 0, count = 0;
    ConstCharUnmapHairColor(CharDataAppearanceGet(CHAR_SLOT_HAIR_COLOR, appearance), m_profession, &index, &group);
    const ConstColorEntry* list = ConstColorHairGet(group, m_sex, m_profession, &count);
    if (!list || !count)
        list = ConstColorHairGet(m_race, m_sex, m_profession, &count);
    if (!list || !count) {
        AssertFail(!list ? "ptr" : "count", __FILE__, __LINE__);
        return nullptr;
    }
    return &list[index % count];
}

// Works as HairColor does, on the skin colour field and the skin table. The result depends on
// m_sex and m_profession, which may be substitutes, while the field itself is read from the
// appearance passed in.
const ConstColorEntry* CICompositePlayer::SkinColor(uint32_t appearance) const {
    unsigned index = 0, group = 0, count = 0;
    ConstCharUnmapSkinColor(CharDataAppearanceGet(CHAR_SLOT_SKIN_COLOR, appearance), m_profession, &index, &group);
    const ConstColorEntry* list = ConstColorSkinGet(group, m_sex, m_profession, &count);
    if (!list || !count)
        list = ConstColorSkinGet(m_race, m_sex, m_profession, &count);
    if (!list || !count) {
        AssertFail(!list ? "ptr" : "count", __FILE__, __LINE__);
        return nullptr;
    }
    return &list[index % count];
}

// Fills the base parts from the appearance. Components 1 and 7 get none here: 1 is filled only by
// items and 7 only by SetEmblem.
void CICompositePlayer::BuildBaseComponents() {
    const ConstColorEntry* hair = HairColor(m_appearance);
    const ConstColorEntry* skin = SkinColor(m_appearance);
    struct Base {
        unsigned component, id;
    };
    // Component and composite type are numbered differently: component 4 takes type 5, component 5
    // takes type 6 and component 6 takes type 4.
    const Base bases[] = {
        {0, SelectFace(m_appearance)},
        {2, SelectHairStyle(m_appearance)},
        {3, FirstId(3, m_race, m_profession)},
        {4, FirstId(5, m_race, m_profession)},
        {5, FirstId(6, m_race, m_profession)},
        {6, FirstId(4, m_race, m_profession)},
    };
    for (const Base& b : bases) {
        if (!b.id)
            continue;
        CCompositeComponent& c = m_componentBase[b.component];
        bool provisional = false;
        c.SetId(b.id, m_sex, m_resolution, &provisional);
        // Textures that are only provisional set the component's pending bit. Update polls that
        // bit and repaints the component once the final ones have arrived.
        if (provisional)
            m_pendingTextures |= 1u << b.component;
        // The face takes both colours: the hair colour goes in as its armour colour, next to the
        // skin colour. Hair takes the hair colour alone and the body parts the skin colour alone.
        // SetAppearance has to keep to the same split.
        if (b.component == 0 || b.component == 2)
            c.SetArmorColor(hair);
        if (b.component != 2)
            c.SetSkinColor(skin);
    }
}

// Clears first and sets second, so a bit given in both masks ends up visible. Only components
// whose base or item visibility really flips become dirty. With m_baseVisible at 0x7F, clearing
// 0x1 gives 0x7E and marks just component 0.
void CICompositePlayer::SetComponentVisibility(unsigned setBase, unsigned clearBase, unsigned setItem,
                                               unsigned clearItem) {
    const uint16_t base = (uint16_t)((m_baseVisible & ~clearBase) | setBase);
    const uint16_t item = (uint16_t)((m_itemVisible & ~clearItem) | setItem);
    const uint16_t changed = (uint16_t)((base ^ m_baseVisible) | (item ^ m_itemVisible));
    m_baseVisible = base;
    m_itemVisible = item;
    m_dirtyGeometry |= changed;
    m_dirtyTextures |= changed;
    MarkForUpdate();
}

// The hood of slot 7 hides face, head piece and hair; a slot-8 hat of
// the face-hiding kind hides the face.
void CICompositePlayer::SetHood(bool hood, bool faceHidden) {
    if (hood) {
        SetComponentVisibility(0, 0x7, 0, 0x7);
        return;
    }
    // Everything on the head is shown first and the face hidden after it; the other order would
    // bring the face back.
    SetComponentVisibility(0x7, 0, 0x7, 0);
    if (faceHidden)
        SetComponentVisibility(0, 0x1, 0, 0x1);
}

// Only marks the component. The caller has to ask for the update, either with MarkForUpdate or
// through SetComponentVisibility.
void CICompositePlayer::EmptyItem(unsigned component) {
    m_componentItem[component].Clear();
    m_dirtyGeometry |= 1u << component;
    m_dirtyTextures |= 1u << component;
}

void CICompositePlayer::ApplySlot(unsigned slot) {
    // Head piece and hair items are both dropped here. The SetHood call below then asks for the
    // update that EmptyItem leaves to its caller.
    if (slot == SLOT_COSTUME_HAT) {
        EmptyItem(1);
        EmptyItem(2);
    }
    if (slot == SLOT_COSTUME_HAT || slot == SLOT_COSTUME_BODY) {
        // Visibility depends on both costume slots together, so a change in either one evaluates
        // the two again. Nothing else is applied for these slots.
        SetHood(m_slotItemData[SLOT_COSTUME_BODY].fileId == FILE_HOOD,
                HidesFace(m_slotItemData[SLOT_COSTUME_HAT].fileId));
        return;
    }
    const ItemCliData& data = m_slotItemData[slot];
    if (!data.fileId) {
        AssertFail("itemData.fileId", __FILE__, __LINE__);
        return;
    }
    // For a composite item the fileId is a composite id and goes to the components. Any other item
    // is left to the base class.
    if (data.flags & ITEM_FLAG_COMPOSITE)
        SetItem(data.fileId, data.dyeColor, data.flags, data.material);
    else
        CIComposite::ApplySlot(slot);
}

void CICompositePlayer::ApplySlotColors(unsigned slot) {
    const ItemCliData& data = m_slotItemData[slot];
    // Sending the same id through SetItem again marks only the textures, so a new dye repaints the
    // component without combining the geometry anew.
    if (data.fileId && (data.flags & ITEM_FLAG_COMPOSITE))
        SetItem(data.fileId, data.dyeColor, data.flags, data.material);
    else
        CIComposite::ApplySlotColors(slot);
}

// Reads m_slotItemData for the item being taken off, so the slot's data must still be in place
// when this is called.
void CICompositePlayer::RemoveSlot(unsigned slot) {
    if (slot == SLOT_COSTUME_BODY) {
        // Taking off the hood shows the whole head again, so a face-hiding hat that is still worn
        // must hide the face afterwards.
        if (m_slotItemData[SLOT_COSTUME_BODY].fileId == FILE_HOOD)
            SetComponentVisibility(0x7, 0, 0x7, 0);
        if (HidesFace(m_slotItemData[SLOT_COSTUME_HAT].fileId))
            SetComponentVisibility(0, 0x1, 0, 0x1);
        return;
    }
    if (slot == SLOT_COSTUME_HAT) {
        // The mirror case: the face comes back with the hat's removal, but a hood still worn in
        // slot 7 hides the head again. Swapping these two steps would leave the face showing under
        // the hood.
        if (HidesFace(m_slotItemData[SLOT_COSTUME_HAT].fileId))
            SetComponentVisibility(0x1, 0, 0x1, 0);
        if (m_slotItemData[SLOT_COSTUME_BODY].fileId == FILE_HOOD)
            SetComponentVisibility(0, 0x7, 0, 0x7);
        return;
    }
    const ItemCliData& data = m_slotItemData[slot];
    if (!(data.flags & ITEM_FLAG_COMPOSITE)) {
        CIComposite::RemoveSlot(slot);
        return;
    }
    const unsigned component = CompositeComponentOfType(CompositeDataGetType(data.fileId));
    if (component >= COMPONENTS) {
        LogMsg(LOG_SEVERITY_WARNING, "CICompositePlayer::RemoveItem(): Undefined component for composite item %u.",
               data.fileId);
        return;
    }
    EmptyItem(component);
    // Components 1 and 2 are emptied as a pair, whichever of them the item belonged to. The base
    // hair in component 2 is not touched and can show again.
    if (component == 2)
        EmptyItem(1);
    else if (component == 1)
        EmptyItem(2);
    MarkForUpdate();
}

// Goes from the slot's item to its type, from there to the component, and then to the position its
// geometry took in the last combined list. m_geometryClassFlags is indexed by that position, not
// by component. An item at list position 2 is answered from m_geometryClassFlags[2], and one that
// added no geometry gives 0.
uint32_t CICompositePlayer::GetSlotClassFlags(unsigned slot) {
    if (slot >= COMPOSITE_SLOTS || !m_slotItemData[slot].fileId)
        return 0;
    const ItemCliData& data = m_slotItemData[slot];
    if (!(data.flags & ITEM_FLAG_COMPOSITE))
        return CIComposite::GetSlotClassFlags(slot);
    const unsigned component = CompositeComponentOfType(CompositeDataGetType(data.fileId));
    if (component >= COMPONENTS) {
        LogMsg(LOG_SEVERITY_WARNING,
               "CICompositePlayer::GetItemClassFlags(): Undefined component for composite item %u.", data.fileId);
        return 0;
    }
    const unsigned index = m_componentClassIndex[component];
    return index == CLASS_INDEX_NONE || index >= GEOMETRY_MAX ? 0 : m_geometryClassFlags[index];
}

// Without the ready-links creation flag every model is accepted at once; with it, only a model
// that reports itself ready.
bool CICompositePlayer::AcceptLinkModel(HModel model) {
    return !(m_createFlags & COMPOSITE_CREATE_READY_LINKS) || ModelIsReady(model);
}

// Puts a composite item on the component its type belongs to. The id, the profession, the
// development mark and the component are checked first, and each failed check logs and returns
// before any state has changed.
void CICompositePlayer::SetItem(unsigned id, unsigned colour, unsigned flags, unsigned tint) {
    // The type lookup doubles as the range check on the id and has to come before the entry is
    // read.
    if (CompositeDataGetType(id) >= COMPOSITE_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "CICompositePlayer::SetItem(): composite item %u is not in the data", id);
        return;
    }
    const uint32_t header = CompositeDataGetEntry(id)->header;
    // Header bits 18-21 name the profession the item fits.
    if (((header >> COMPOSITE_HEADER_PROFESSION_SHIFT) & 0xF) != m_profession) {
        LogMsg(LOG_SEVERITY_WARNING, "Composite item %u is not compatible with character profession %u", id,
               m_profession);
        return;
    }
    if (header & COMPOSITE_HEADER_DEVELOPMENT) {
        LogMsg(LOG_SEVERITY_WARNING,
               "Composite::ValidateComposite(): Composite item %u marked with DEV flag used in LIVE build", id);
        return;
    }
    const unsigned component = CompositeComponentOfType(header >> COMPOSITE_HEADER_TYPE_SHIFT);
    if (component >= COMPONENTS) {
        LogMsg(LOG_SEVERITY_WARNING, "CICompositePlayer::SetItem(): Undefined component for composite item %u.", id);
        return;
    }
    CCompositeComponent& item = m_componentItem[component];
    // Geometry and files are reloaded only for a different id. A repeated call with the same id is
    // a recolour and leaves the geometry bit alone.
    if (item.Id() != id) {
        bool provisional = false;
        item.SetId(id, m_sex, m_resolution, &provisional);
        if (provisional)
            m_pendingTextures |= 1u << component;
        m_dirtyGeometry |= 1u << component;
    }
    if (!ConstItemColorIsIdentity(colour, flags)) {
        ConstColorTransform t;
        ConstItemColorGetTransform(colour, flags, tint, &t);
        item.SetColors(t);
    }
    // The costume lookups take the profession counted from 0, hence the - 1; profession 0 has no
    // costumes to look up. One body costume hides the whole head and some hats hide the face, for
    // base and item parts alike.
    if (m_profession > 0 && m_profession < PROFESSIONS) {
        if (ConstCostumeBodyFind(id, m_profession - 1) == 15)
            SetComponentVisibility(0, 0x7, 0, 0x7);
        const unsigned hat = ConstCostumeHatFind(id, m_profession - 1);
        if (hat == 10 || hat == 12 || hat == 13 || hat == 16 || hat == 17)
            SetComponentVisibility(0, 0x1, 0, 0x1);
    }
    // Marked on each call that gets this far, since the colours may have changed even when the id
    // did not.
    m_dirtyTextures |= 1u << component;
    MarkForUpdate();
}

// Paints the tabard or team colour straight into the model's emblem texture, then makes the emblem
// part component 7. With neither a team colour nor a tabard the texture keeps its content and only
// the component is set.
void CICompositePlayer::SetEmblem(unsigned teamColorId, const uint32_t* tabard) {
    const unsigned emblem = FirstId(TYPE_EMBLEM, m_race, m_profession);
    if (!emblem) {
        LogMsg(LOG_SEVERITY_WARNING, "Composite: no emblems found for profession %u", m_profession);
        return;
    }
    HGrTexture texture = nullptr, mask = nullptr;
    // Both handles belong to this method once they are returned, so each path below closes them.
    // Without a model the texture stays null and the method leaves here, which is why the later
    // calls can use m_model unchecked.
    if (m_model)
        ModelGetBlitTexture(m_model, COMPOSITE_BLIT_EMBLEM, &texture, &mask);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Composite: emblem texture not found in model for profession %u", m_profession);
        if (mask)
            HandleClose(mask);
        return;
    }
    if (teamColorId || tabard)
        CompositeApplyTabard(texture, m_resolution, teamColorId, tabard);
    HandleClose(texture);
    if (mask)
        HandleClose(mask);
    if (teamColorId) {
        uint32_t argb = 0;
        ConstColorGetTeamArgb(&argb, teamColorId);
        // Colour bytes become floats from 0 to 1: 0xFF8000 gives 1.0, about 0.502 and 0.0. The
        // fourth value is fixed at 0.
        const float rgb[4] = {(float)((argb >> 16) & 0xFF) / 255.0f, (float)((argb >> 8) & 0xFF) / 255.0f,
                              (float)(argb & 0xFF) / 255.0f, 0.0f};
        // The parameter call takes 32-bit words, so the bit patterns of the floats are copied, not
        // their values converted.
        uint32_t words[4];
        memcpy(words, rgb, sizeof(words));
        ModelSetTextureParam(m_model, 3, words);
    }
    CCompositeComponent& c = m_componentBase[7];
    if (c.Id() != emblem)
        m_dirtyGeometry |= 0x80;
    c.SetId(emblem, m_sex, m_resolution, nullptr);
    m_dirtyTextures |= 0x80;
    MarkForUpdate();
}

// Takes off all items but leaves the base parts and the emblem, which is a base part. Everything
// is marked dirty because base geometry that an item had replaced must return to the list.
void CICompositePlayer::ClearComponents() {
    for (CCompositeComponent& c : m_componentItem)
        c.Clear();
    m_dirtyGeometry = m_dirtyTextures = 0xFFFF;
    MarkForUpdate();
}

void CICompositePlayer::ClearEmblem() {
    m_componentBase[7].Clear();
    m_dirtyGeometry |= 0x80;
    m_dirtyTextures |= 0x80;
    MarkForUpdate();
}

// Applies a new appearance in place. Returns 1 when it was applied or nothing differs, and 0 when
// profession, race or sex changed; the caller then has to build a new composite, and this one
// stays as it was. The optional scale receives the model's current scale first and the new one
// once the change goes ahead.
int CICompositePlayer::SetAppearance(uint32_t appearance, float* scale) {
    if (scale)
        *scale = m_model ? ModelGetScale(m_model) : 1.0f;
    unsigned changed = 0;
    // Builds one bit per differing field, in the numbering of the CHANGE_ constants: a change in
    // field 5 alone gives 0x20, the height.
    for (unsigned f = 0; f < CHAR_SLOTS; ++f)
        if (CharDataAppearanceGet(f, appearance) != CharDataAppearanceGet(f, m_appearance))
            changed |= 1u << f;
    if (!changed)
        return 1;
    if (changed & CHANGE_RECREATE)
        return 0;
    const float newScale = CompositeComputeHeightScale(appearance, m_sex, m_profession);
    if ((changed & CHANGE_HEIGHT) && m_model)
        ModelSetScale(m_model, newScale);
    if (scale)
        *scale = newScale;
    const ConstColorEntry* hair = HairColor(appearance);
    const ConstColorEntry* skin = SkinColor(appearance);
    if (changed & CHANGE_SKIN_COLOR) {
        // The components that carry skin in BuildBaseComponents: all of its parts except the hair.
        static const unsigned s_skinned[] = {0, 3, 4, 5, 6};
        for (unsigned i : s_skinned)
            m_componentBase[i].SetSkinColor(skin);
        m_dirtyTextures = 0xFFFF;
    }
    // The face part holds both the hair and the skin colour, so a change of either one repaints
    // it. Its geometry is marked only when the face itself changed.
    if (changed & (CHANGE_FACE | CHANGE_HAIR_COLOR | CHANGE_SKIN_COLOR)) {
        if (const unsigned face = SelectFace(appearance)) {
            m_componentBase[0].SetId(face, m_sex, m_resolution, nullptr);
            m_componentBase[0].SetArmorColor(hair);
            m_componentBase[0].SetSkinColor(skin);
        }
        m_dirtyTextures |= 0x1;
        if (changed & CHANGE_FACE)
            m_dirtyGeometry |= 0x1;
    }
    if (changed & (CHANGE_HAIR_COLOR | CHANGE_HAIR_STYLE)) {
        if (const unsigned style = SelectHairStyle(appearance)) {
            m_componentBase[2].SetId(style, m_sex, m_resolution, nullptr);
            m_componentBase[2].SetArmorColor(hair);
        }
        m_dirtyTextures |= 0x4;
        if (changed & CHANGE_HAIR_STYLE)
            m_dirtyGeometry |= 0x4;
    }
    // Testing the texture mask is enough, because each geometry bit set above comes with a texture
    // bit. A change of height alone was already applied to the model and needs no update.
    if (m_dirtyTextures)
        MarkForUpdate();
    // Stored last, since the comparison at the top needs the old value. The helpers above get the
    // new one as an argument.
    m_appearance = appearance;
    return 1;
}

// Brings the model in line with the components: links first, then textures that have arrived, then
// geometry and blits. Returns true when no component is waiting for textures, so false means
// another call is needed even though the present state has been applied.
bool CICompositePlayer::Update() {
    // A texture mark on any of components 0 to 2 is widened to all three, so face, head piece and
    // hair are painted again together.
    if (m_dirtyTextures & 0x7)
        m_dirtyTextures |= 0x7;
    if (!RebuildLinks())
        AssertFail("rv", __FILE__, __LINE__);
    for (unsigned i = 0; i < COMPONENTS; ++i) {
        const uint32_t bit = 1u << i;
        if (!(m_pendingTextures & bit))
            continue;
        // Base and item share one pending bit, so it is dropped only when neither is waiting any
        // longer. The component is then marked for both kinds of work, because what was combined
        // and blitted before came from provisional textures.
        bool basePending = false, itemPending = false;
        m_componentBase[i].RefreshTextures(&basePending);
        m_componentItem[i].RefreshTextures(&itemPending);
        if (!basePending && !itemPending) {
            m_pendingTextures &= ~bit;
            m_dirtyGeometry |= bit;
            m_dirtyTextures |= bit;
        }
    }
    if (!m_dirtyGeometry && !m_dirtyTextures)
        return m_pendingTextures == 0;
    if (!m_model) {
        m_dirtyGeometry = m_dirtyTextures = 0;
        return m_pendingTextures == 0;
    }
    // Positions in the geometry list are assigned anew on each pass. Items that add no geometry
    // this time keep CLASS_INDEX_NONE.
    memset(m_componentClassIndex, CLASS_INDEX_NONE, sizeof(m_componentClassIndex));
    unsigned geometry[GEOMETRY_MAX];
    unsigned n = 0;
    // Geometry is gathered from all visible components, clean ones included, because the model is
    // given the complete list. Only the blits are limited to dirty components.
    for (unsigned i = 0; i < COMPONENTS; ++i) {
        const uint32_t b = 1u << i;
        CCompositeComponent& base = m_componentBase[i];
        CCompositeComponent& item = m_componentItem[i];
        const bool baseShown = (m_baseVisible & b) && base.Id();
        const bool itemShown = (m_itemVisible & b) && item.Id();
        bool itemOverlay = false;
        const unsigned itemGeometry = itemShown ? item.GetGeometry(&itemOverlay) : 0;
        if (baseShown) {
            bool overlay = false;
            const unsigned baseGeometry = base.GetGeometry(&overlay);
            // Item geometry takes the place of the base geometry unless it is an overlay. With
            // base 100 and item 200 in an otherwise empty list, a plain item gives {200} at
            // position 0 and an overlay gives {100, 200} with the item at position 1.
            const bool replaced = itemShown && itemGeometry && !itemOverlay;
            if (!replaced && baseGeometry && n < GEOMETRY_MAX)
                geometry[n++] = baseGeometry;
            // The base is painted even when its geometry was replaced, and before the item, so the
            // item's textures go on top.
            if (m_dirtyTextures & b)
                base.Blit(m_model, m_profession, m_sex, i, m_resolution);
        }
        if (itemShown) {
            if (itemGeometry && n < GEOMETRY_MAX) {
                m_componentClassIndex[i] = (uint8_t)n;
                geometry[n++] = itemGeometry;
            }
            if (m_dirtyTextures & b)
                item.Blit(m_model, m_profession, m_sex, i, m_resolution);
        }
    }
    // A pass with texture marks alone skips the combine and keeps the class flags of the last one.
    if (n && m_dirtyGeometry)
        ModelSetGeometryFileIds(m_model, n, geometry, m_geometryClassFlags);
    m_dirtyGeometry = m_dirtyTextures = 0;
    return m_pendingTextures == 0;
}

// Lists worn composite items in the fixed order of s_summarySlots, leaving out empty slots and
// other kinds of item. Entries are packed: with items only in slots 2 and 3, count is 2 and they
// take indices 0 and 1.
void CICompositePlayer::FillSummary(CompositeSummary* out) const {
    memset(out, 0, sizeof(*out));
    out->appearance = m_appearance;
    for (unsigned slot : s_summarySlots) {
        const ItemCliData& data = m_slotItemData[slot];
        if (!data.fileId || !(data.flags & ITEM_FLAG_COMPOSITE))
            continue;
        const unsigned i = out->count++;
        out->compositeId[i] = data.fileId;
        out->color[i] = data.dyeColor;
        out->tint[i] = data.material ? data.material
                                     : ((data.flags & ITEM_FLAG_CUSTOM_COLOR) ? (unsigned)SUMMARY_NO_TINT : 0u);
    }
}

// ---- handles ----

CICompositePlayer* CompositeResolvePlayer(HComposite composite, bool orControlled) {
    CIComposite* c = CompositeResolve(composite, orControlled);
    if (c && !c->IsPlayer()) {
        AssertFail("player composite", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<CICompositePlayer*>(c);
}

// Creates the composite and its handle. The model passed out is a duplicated handle, separate from
// the composite's own, so the caller has to close it. A resolution out of range asserts and
// continues as 0.
HComposite CompositePlayerCreate(unsigned createFlags, unsigned resolution, uint32_t appearance,
                                 const float position[3], HModel* model, float* heightScale) {
    if (resolution >= COMPOSITE_RESOLUTIONS) {
        AssertFail("resolution < arrsize(s_scaleR)", __FILE__, __LINE__);
        resolution = 0;
    }
    CICompositePlayer* c = new CICompositePlayer(createFlags, resolution, appearance, position);
    HComposite handle = CompositeMakeHandle(c);
    if (model)
        *model = c->m_model ? (HModel)HandleDuplicate(c->m_model) : nullptr;
    if (heightScale)
        *heightScale = c->m_model ? ModelGetScale(c->m_model) : 1.0f;
    return handle;
}

// A tint other than 0 is what marks the colour as custom; there is no slot data here to take the
// flags from.
void CompositeSetItem(HComposite composite, unsigned compositeId, unsigned colour, unsigned tint) {
    if (!compositeId) {
        AssertFail("id", __FILE__, __LINE__);
        return;
    }
    if (CICompositePlayer* c = CompositeResolvePlayer(composite, true))
        c->SetItem(compositeId, colour, tint ? (unsigned)ITEM_FLAG_CUSTOM_COLOR : 0u, tint);
}

void CompositeClearComponents(HComposite composite) {
    if (CICompositePlayer* c = CompositeResolvePlayer(composite, true))
        c->ClearComponents();
}

void CompositeClearEmblem(HComposite composite) {
    if (CICompositePlayer* c = CompositeResolvePlayer(composite, false))
        c->ClearEmblem();
}

void CompositeSetEmblem(HComposite composite, const uint32_t* tabard, unsigned teamColorId) {
    if (CICompositePlayer* c = CompositeResolvePlayer(composite, false))
        c->SetEmblem(teamColorId, tabard);
}

// Repaints the emblem with a team colour and no tabard. Zero is refused because SetEmblem would
// then have nothing to paint.
void CompositeSetTeamColor(HComposite composite, unsigned teamColorId) {
    if (!teamColorId) {
        AssertFail("teamColorId", __FILE__, __LINE__);
        return;
    }
    if (CICompositePlayer* c = CompositeResolvePlayer(composite, false))
        c->SetEmblem(teamColorId, nullptr);
}

void CompositeSetVisibility(HComposite composite, unsigned baseSet, unsigned baseClear, unsigned itemSet,
                            unsigned itemClear) {
    if (CICompositePlayer* c = CompositeResolvePlayer(composite, false))
        c->SetComponentVisibility(baseSet, baseClear, itemSet, itemClear);
}

// A null handle means the controlled player, and it is an error only when there is none. A result
// of 0 stands both for a composite that could not be resolved and for a change that needs a new
// one.
int CompositeSetAppearance(HComposite composite, uint32_t appearance, float* heightScale) {
    if (!composite && !CompositeControlledPlayer()) {
        AssertFail("composite || s_controlledPlayer", __FILE__, __LINE__);
        return 0;
    }
    CICompositePlayer* c = CompositeResolvePlayer(composite, true);
    return c ? c->SetAppearance(appearance, heightScale) : 0;
}

int CompositeGetSummary(HComposite composite, CompositeSummary* out) {
    if (!out) {
        AssertFail("summary", __FILE__, __LINE__);
        return 0;
    }
    // Cleared before the lookup, so a caller that ignores a result of 0 still reads an empty
    // summary.
    memset(out, 0, sizeof(*out));
    CIComposite* c = composite ? CompositeResolve(composite, false) : CompositeControlledPlayer();
    // Composites that are not players are an ordinary case here and give 0 without an assertion,
    // so CompositeResolvePlayer is not used.
    if (!c || !c->IsPlayer())
        return 0;
    static_cast<const CICompositePlayer*>(c)->FillSummary(out);
    return 1;
}
