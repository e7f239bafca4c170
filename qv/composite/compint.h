// Composite models, module internals: the texture cache and the blits that
// paint component textures into a model's blit textures.
#pragma once
#include <stdint.h>

#include "engine/gr/img/imgfmt.h"   // Coord2u, Rect2u
#include "qv/composite/composite.h"
#include "qv/const/constcolor.h"
#include "base/rtl/handle.h"
#include "qv/item/cli/itemcli.h"

struct HModel__;
typedef HModel__* HModel;

enum : unsigned {
    // Cache flags: bit 0 half resolution (the reduced file read directly);
    // bit 1 a missing full file may be stood in for by a provisional texture
    // (with bit 0: the full file with its largest level dropped).
    COMPOSITE_CACHE_HALF = 1,
    COMPOSITE_CACHE_PROVISIONAL = 2,
    COMPOSITE_RESOLUTIONS = 2,
    COMPOSITE_BLIT_SKIN = 0,
    COMPOSITE_BLIT_ARMOR = 1,
    COMPOSITE_BLIT_EMBLEM = 2,
    COMPOSITE_TABARD_FINISHES = 13,
};

// A colour transform of the renderer's five parameters, applied to a
// texture with GrTextureAdjustColors.
class CompositeColorTransform {
public:
    explicit CompositeColorTransform(const ConstColorTransform& params) : m_params(params) {}
    virtual ~CompositeColorTransform() {}
    virtual void Apply(HGrTexture texture) const;
    const ConstColorTransform& Params() const { return m_params; }
private:
    ConstColorTransform m_params;
};

// ---- texture cache (compcache.cpp) ----

// A texture of the file (a reference of the caller's); *provisional (may be
// null) tells whether it stands in for a full file not yet arrived.
HGrTexture CompositeCacheGetTexture(unsigned fileId, unsigned cacheFlags, bool* provisional);
// Releases every cached texture.
void CompositeCacheClear();
unsigned CompositeCacheCount();

// ---- blits (compblit.cpp) ----

// The divisor of sizes and coordinates at a resolution (0 full, 1 half).
unsigned CompositeScale(unsigned resolution);
// An empty texture of a blit id's format and size at a resolution.  Null
// for the blit ids that are not painted.
HGrTexture CompositeCreateBlitTexture(unsigned blitId, unsigned resolution, unsigned textureFlags);
// The bounding rectangle (full resolution) of a component's rectangles in a
// blit texture; a component texture holds exactly this area.  An empty
// list gives an invalid rectangle (x0 > x1).
Rect2u CompositeBlitBounds(unsigned profession, unsigned sex, unsigned blitId, unsigned component);
// Copies a component texture into the model's blit texture, rectangle by
// rectangle, with a blit mode of GrTextureBltTexture.
void CompositePlainBlit(HModel model, HGrTexture source, unsigned profession, unsigned sex, unsigned blitId,
                        unsigned component, unsigned resolution, unsigned mode);
// The component (0-7) a composite type shows in; 8 for the skeletons and
// types past the table.
unsigned CompositeComponentOfType(unsigned type);
// Paints the tabard design (null: the team colour alone) into an emblem
// texture.
void CompositeApplyTabard(HGrTexture dest, unsigned resolution, unsigned teamColorId, const uint32_t* tabard);

namespace Composite {
// As CompositePlainBlit with the source tinted by a colour transform,
// through its mask when one is given.
void ITextureBlit(HModel model, HGrTexture source, unsigned profession, unsigned sex, unsigned blitId,
                  unsigned component, unsigned resolution, unsigned mode, const CompositeColorTransform& color,
                  HGrTexture mask);
// The size of the work texture of a tinted blit with a mask over bounds
// of the given size: each side raised to a power of two, the width the
// larger of both.
Coord2u MaskWorkSize(unsigned width, unsigned height);
}  // namespace Composite

struct ConstColorEntry;

// ---- components (compcomp.cpp) ----

// One component of a composite (face, hair, a body part, the emblem): the
// geometry file and the four textures of a composite id for a sex, and the
// colours its skin and armour textures are tinted with.
class CCompositeComponent {
public:
    enum : uint32_t {
        FLAG_ARMOR_COLOR = 0x1,     // texture 0 takes the armour colour
        FLAG_SKIN_COLOR = 0x2,      // texture 2 takes the skin colour
        FLAG_HALF = 0x8,            // half resolution
        FLAG_OVERLAY = 0x10,        // geometry added to the base part's
        FLAG_PROVISIONAL_SHIFT = 5, // bits 5-8: textures 0-3 provisional
        FLAG_PROVISIONAL = 0xF << 5,
    };
    enum : unsigned { TEXTURE_ARMOR, TEXTURE_ARMOR_MASK, TEXTURE_SKIN, TEXTURE_SKIN_MASK, TEXTURES };

    CCompositeComponent() {}
    ~CCompositeComponent() { Clear(); }
    CCompositeComponent(const CCompositeComponent&) = delete;
    CCompositeComponent& operator=(const CCompositeComponent&) = delete;

    // Loads the component of a composite id (1 up to the entry count) for
    // a sex at a resolution; *provisional (may be null) tells whether a
    // texture stands in for a file still downloading.
    void SetId(unsigned id, unsigned sex, unsigned resolution, bool* provisional);
    // The geometry file id, and whether it is an overlay.
    unsigned GetGeometry(bool* overlay) const;
    // Paints the skin and armour textures into the model's blit textures.
    void Blit(HModel model, unsigned profession, unsigned sex, unsigned component, unsigned resolution) const;
    // Asks again for provisional textures; *stillPending tells whether any
    // remain.
    void RefreshTextures(bool* stillPending);
    void SetArmorColor(const ConstColorEntry* color);
    void SetSkinColor(const ConstColorEntry* color);
    void SetColors(const ConstColorTransform& color);
    void Clear();

    unsigned Id() const { return m_id; }
    uint32_t Flags() const { return m_flags; }
    HGrTexture Texture(unsigned index) const { return index < TEXTURES ? m_texture[index] : nullptr; }
    const CompositeColorTransform* ArmorColor() const { return m_armorColor; }
    const CompositeColorTransform* SkinColor() const { return m_skinColor; }

private:
    uint32_t m_flags = 0;
    uint32_t m_fileBase = 0;
    uint32_t m_id = 0;
    uint32_t m_geometry = 0;
    HGrTexture m_texture[TEXTURES] = {};
    CompositeColorTransform* m_armorColor = nullptr;
    CompositeColorTransform* m_skinColor = nullptr;
};

// ---- monster models (compmonster.cpp) ----

// A model of a character class for an agent: the class's model, its skin
// hue-shifted once per class by the agent's appearance and shared through
// the monster cache.
HModel MonsterModelCacheGet(uint32_t agentId, uint32_t classId, const MathVec3* position);
// A model of a file, with an extra geometry file combined over its
// skeleton when extraGeometryId is not 0.
HModel CompositeCreateMonsterModel(unsigned fileId, unsigned extraGeometryId, const MathVec3* position);
// Empties the monster cache (CompositeCacheClear does both).
void MonsterCacheClear();
unsigned MonsterCacheCount();
// The archive pseudo-path of a file id.
void CompositeFilePath(unsigned fileId, wchar_t path[4]);
// Whether a model file is in the archive (stored or expanded).
bool CompositeModelFilePresent(unsigned fileId);

// ---- composites (composite.cpp) ----

enum : unsigned {
    COMPOSITE_LINKS = 4,
    COMPOSITE_LINK_NONE = 9,        // m_linkSlot of an unused link
    COMPOSITE_COSTUME_FLAGS = 0x20000006,
    COMPOSITE_ACCESS_KEY = HandleKey("comp"),
};

class CIComposite;

// A place in one of the two global lists of composites.
struct CompositeLink {
    CIComposite* owner = nullptr;
    CompositeLink* prev = nullptr;
    CompositeLink* next = nullptr;
    bool Linked() const { return prev != nullptr; }
};

// A composite: a main model, up to four link models attached at action
// points for held items, and nine item slots.
class CIComposite : public CRefObject {
public:
    CIComposite();
    ~CIComposite() override;

    virtual uint32_t GetSlotClassFlags(unsigned slot);
    virtual void ApplySlot(unsigned slot);
    virtual void ApplySlotColors(unsigned slot);
    virtual void RemoveSlot(unsigned slot);
    // Rebuilds what changed; true when complete.
    virtual bool Update();
    virtual bool AcceptLinkModel(HModel model);
    virtual unsigned GetProfession();
    virtual bool IsPlayer() const { return false; }

    void SetSlotItem(unsigned slot, unsigned itemId, unsigned colour);
    void RefreshCostumeSlots(unsigned slot);
    void MarkForUpdate();
    bool RebuildLinks();
    const ItemCliData& GetSlotItemData(unsigned slot) const { return m_slotItemData[slot]; }
    // The links a slot's item type takes: a bit mask of links 0-3.
    unsigned GetSlotLinks(unsigned slot) const;

    HModel m_model = nullptr;
    uint32_t m_linkInvalid = 0;
    HModel m_linkModels[COMPOSITE_LINKS] = {};
    uint8_t m_linkSlot[COMPOSITE_LINKS];
    ItemCliData m_slotItemData[COMPOSITE_SLOTS] = {};
    uint32_t m_slotItemId[COMPOSITE_SLOTS] = {};
    uint32_t m_slotCostumeFileId[COMPOSITE_SLOTS] = {};
    CompositeLink m_allLink;
    CompositeLink m_updateLink;
};

class CICompositeMonster : public CIComposite {};

enum : unsigned {
    COMPOSITE_PLAYER_COMPONENTS = 8,
    COMPOSITE_GEOMETRY_MAX = 16,
};

// A player character's composite: a skeleton of the race, sex and
// profession, its geometry and textures combined from eight components,
// each a base part (from the appearance) and an item part (from worn
// composite items).
class CICompositePlayer : public CIComposite {
public:
    CICompositePlayer(unsigned createFlags, unsigned resolution, uint32_t appearance, const float position[3]);
    ~CICompositePlayer() override;

    uint32_t GetSlotClassFlags(unsigned slot) override;
    void ApplySlot(unsigned slot) override;
    void ApplySlotColors(unsigned slot) override;
    void RemoveSlot(unsigned slot) override;
    bool Update() override;
    bool AcceptLinkModel(HModel model) override;
    unsigned GetProfession() override { return m_profession; }
    bool IsPlayer() const override { return true; }

    void SetItem(unsigned id, unsigned colour, unsigned flags, unsigned tint);
    void SetEmblem(unsigned teamColorId, const uint32_t* tabard);
    void SetComponentVisibility(unsigned setBase, unsigned clearBase, unsigned setItem, unsigned clearItem);
    int SetAppearance(uint32_t appearance, float* scale);
    void ClearComponents();
    void ClearEmblem();
    void FillSummary(CompositeSummary* out) const;

    // A stand-alone model of a composite item (the item data's file id is
    // its composite id) for the sex of the composite (null: sex 0); an
    // item that cannot be built gives the empty model, logged.
    static HModel CreateItemModel(CIComposite* composite, unsigned itemId, const MathVec3* position);
    // The geometry file of an item composite for the sex of the composite
    // (null: sex 0), 0 (logged) when there is none: no other sex is tried.
    static unsigned GetCompositeGeometry(unsigned id, CIComposite* composite);

    uint32_t m_appearance;
    CCompositeComponent m_componentBase[COMPOSITE_PLAYER_COMPONENTS];
    uint32_t m_geometryClassFlags[COMPOSITE_GEOMETRY_MAX] = {};
    uint8_t m_componentClassIndex[COMPOSITE_PLAYER_COMPONENTS];
    CCompositeComponent m_componentItem[COMPOSITE_PLAYER_COMPONENTS];
    uint16_t m_dirtyGeometry = 0xFFFF, m_dirtyTextures = 0xFFFF;
    uint32_t m_pendingTextures = 0;
    uint16_t m_baseVisible = 0xFFFF, m_itemVisible = 0xFFFF;
    uint32_t m_createFlags;
    uint32_t m_profession = 0, m_resolution, m_race = 0, m_sex = 0;

private:
    void CreateSkeletonModel(unsigned fileId, const float position[3], unsigned modelFlags);
    void BuildBaseComponents();
    unsigned SelectFace(uint32_t appearance) const;
    unsigned SelectHairStyle(uint32_t appearance) const;
    const ConstColorEntry* HairColor(uint32_t appearance) const;
    const ConstColorEntry* SkinColor(uint32_t appearance) const;
    void SetHood(bool hood, bool faceHidden);
    void EmptyItem(unsigned component);
};

// A new model over a skeleton file with the blit textures of a resolution
// (model flag 0x1: only the armour texture); asserts "model".
HModel CompositeCreateSkeletonModel(unsigned fileId, unsigned resolution, const float position[3],
                                    unsigned modelFlags);

// The composite of a handle (null: the controlled character's when
// orControlled); asserts "composite" or "ptr" and gives null.
CIComposite* CompositeResolve(HComposite composite, bool orControlled);
// The same, for functions that need a player composite.
CICompositePlayer* CompositeResolvePlayer(HComposite composite, bool orControlled);
// The controlled character's composite, or null.
CIComposite* CompositeControlledPlayer();
// Reads up to max composite ids of an agent's character.
unsigned CompositeReadCharacterIds(uint32_t agentId, unsigned* ids, unsigned max);
// The model scale of a player's height (appearance field 5) for a sex and
// profession, in single precision.
float CompositeComputeHeightScale(uint32_t appearance, unsigned sex, unsigned profession);
// A handle of a new composite (it takes the composite's first reference).
HComposite CompositeMakeHandle(CIComposite* composite);
// Whether the composite is in the update list.
inline bool CompositeIsPending(const CIComposite* composite) { return composite->m_updateLink.Linked(); }
