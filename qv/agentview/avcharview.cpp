// The character view: construction and destruction, the per-frame update,
// model collection, label, selection style, ray and flag tests, trigger
// dispatch, and the class statics (the health bar's material, the pointer
// model and the null view).
#include "qv/agentview/avcharview.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/map/map.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avfootprint.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avshadow.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"

namespace {

// File ids of the art: the bar texture is laid on in two layers, the pointer texture in one, and
// the third is a model attached to agents whose status has bit 0x200.
const unsigned CHAR_VIEW_BAR_TEXTURE = 95099;
const unsigned CHAR_VIEW_POINTER_TEXTURE = 104587;
const unsigned CHAR_VIEW_STATUS_MODEL = 195371;
// Sequence ids played on the wake ghost. UpdateWater picks the one to start with, and Update
// switches between them as the character starts and stops moving.
const uint32_t CHAR_VIEW_WAKE_MOVING = 0x58EF8DB8u;
const uint32_t CHAR_VIEW_WAKE_STILL = 0xC45A93E0u;
const uint32_t CHAR_VIEW_LIP_SEQUENCE = 0x339EC012u;
// Measured along z, which grows downwards here: a character whose z exceeds the water height by
// more than this counts as in deep water.
const float CHAR_VIEW_DEEP_WATER = 24.0f;
// Distances from the eye between which the health bar is drawn, both ends included.
const float CHAR_VIEW_BAR_NEAR = 100.0f;
const float CHAR_VIEW_BAR_FAR = 3000.0f;
// With any of these flags set the health bar is kept current and drawn even at full health.
const unsigned CHAR_VIEW_HIGHLIGHT_FLAGS = AV_FLAG_HOVER | AV_FLAG_TARGETED | AV_FLAG_SECONDARY;   // 0x190
// This and the next three are bits of word 4 of the character record, the word that
// CharViewRecordFlags returns.
const uint32_t CHAR_RECORD_FLAG_HIDDEN = 0x10000;
const uint32_t CHAR_RECORD_FLAG_HERO = 0x10;
const uint32_t CHAR_RECORD_FLAG_HENCHMAN = 0x20;
const uint32_t CHAR_RECORD_FLAG_DEAD_TARGET = 0x8;

// CharViewInitialize fills these statics and CharViewShutdown closes them. The view constructor
// reads the material and the pointer, so both must exist before the first view is made.
HGrMaterial s_charViewMaterial;
HGrModel s_charViewPointer;
HGrDynaset s_charViewPointerGeometry;
IAgentView::CCharView* s_charViewNull;
float s_charViewPointerPhase;

// The water ghost files by water kind (0..3): entry splash and wake.
const unsigned CHAR_VIEW_ENTRY_GHOST[4] = {0, 43043, 74047, 0};
// Zero stands for no ghost: kind 0 gets neither splash nor wake, and kind 3 gets a wake without a
// splash.
const unsigned CHAR_VIEW_WAKE_GHOST[4] = {0, 42631, 74046, 143790};

// The bytes are copied raw into a dynaset made with AV_HEALTH_BAR_FVF, so the order and size of
// the fields (seven floats, 28 bytes) must stay in step with that format.
struct CharViewPointerVertex {
    float x, y, z;
    float u0, v0;
    float u1, v1;
};

// The caller owns the handle returned and has to close it.
HGrTexture CharViewLoadTexture(unsigned fileId) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    return GrTextureCreateFromFile(path, 0);
}

// One or two layers of the texture, blended over the frame and tinted by
// the model's colour.
HGrMaterial CharViewMakeMaterial(unsigned fileId, unsigned layers) {
    // Without the texture the result is null, which callers must check.
    HGrTexture texture = CharViewLoadTexture(fileId);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Character view: texture %u could not be made", fileId);
        return nullptr;
    }
    // Both layers show the same texture and differ in blend operation, flags and texture
    // coordinate set. The tables hold two entries, so layers must not exceed 2.
    const HGrTexture textures[2] = {texture, texture};
    const unsigned ops[2] = {7, 13};
    const uint32_t flags[2] = {0x62, 0};
    const int arrays[2] = {0, 1};
    const int transforms[2] = {-1, -1};
    HGrMaterial material = GrMaterialCreate(layers, textures, ops, flags, arrays, transforms, 0, GR_SORT_TRANSLUCENT);
    // Only the local handle is closed here; the material goes to the caller, who owns it.
    HandleCloseSafe(texture);
    return material;
}

// Builds the shared pointer model that each view clones: a square of 8 by 8 units in the plane x =
// 0, centred on the origin. If the geometry or the material can't be made the result is null;
// geometry already made stays in its static until CharViewShutdown closes it.
HGrModel CharViewMakePointer() {
    static const CharViewPointerVertex vertices[4] = {
        {0.0f, -4.0f, 4.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0.0f, 4.0f, 4.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, -4.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 4.0f, -4.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    };
    // Two triangles that share the edge between vertices 1 and 2.
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    s_charViewPointerGeometry = GrDynasetCreate(AV_HEALTH_BAR_FVF, 0);
    if (!s_charViewPointerGeometry)
        return nullptr;
    GrDynasetSetIndices(s_charViewPointerGeometry, 6, indices);
    if (void* out = GrDynasetLockVertices(s_charViewPointerGeometry, 4))
        memcpy(out, vertices, sizeof(vertices));
    // The bounds repeat the extremes of the vertex table, so a change to the table must be made
    // here too.
    const MathVec3 lo = {0.0f, -4.0f, -4.0f}, hi = {0.0f, 4.0f, 4.0f};
    GrDynasetUnlockVertices(s_charViewPointerGeometry, &lo, &hi);
    HGrMaterial material = CharViewMakeMaterial(CHAR_VIEW_POINTER_TEXTURE, 1);
    if (!material)
        return nullptr;
    const void* geometry = s_charViewPointerGeometry;
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    HandleCloseSafe(material);
    return model;
}

}  // namespace

// A zero id or an unknown character gives 0, so callers can test bits without checking for a
// record first.
uint32_t CharViewRecordFlags(uint32_t charId) {
    const uint32_t* record = charId ? CharCliGetCharByClassId(charId) : nullptr;
    return record ? record[4] : 0;
}

// ---- construction and destruction ----

IAgentView::CCharView::CCharView(unsigned agentId, uint32_t charId, unsigned allegiance, uint32_t playerId)
    : IAgentView(agentId, AGENT_VIEW_TYPE_CHAR), m_animation(CHAR_ANIMATIONS), m_animScale(1.0f), m_animSet(nullptr),
      m_animSetAlt(nullptr), m_attackInterval(0.0f), m_attackModifier(1.0f), m_charId(charId), m_transformKind(0),
      m_composite(nullptr), m_compositeAlt(nullptr), m_data(nullptr), m_dataVisible(), m_alpha(1.0f),
      m_alphaRate(0.0f), m_alphaTarget(1.0f), m_triggerBits(0), m_charFlags(0),
      m_healthBar{nullptr, nullptr, nullptr, 1.0f, 0}, m_lipSyncSound(nullptr), m_playerId(playerId),
      m_seqDuration(0.0f), m_seqId(0), m_seqIndex(SEQ_INDEX_UNDEFINED), m_shadow(nullptr), m_voiceSound(nullptr),
      m_comboState(0), m_allegiance((uint8_t)allegiance), m_weaponSoundClass(0), m_streakClass(0), m_skillId(0),
      m_weaponSet(0), m_mainItemType(CHAR_ITEM_TYPE_NONE), m_offItemType(CHAR_ITEM_TYPE_NONE), m_mainItem(0),
      m_offItem(0) {
    // The offsets must be set before anything is queued. Both action queues link through the same
    // field of ActionChar, so an action can be in only one of them at a time.
    m_actionQueue.SetLinkOffset(LINK_OFFSET(ActionChar, queueLink));
    m_actionSidelineQueue.SetLinkOffset(LINK_OFFSET(ActionChar, queueLink));
    m_effectQueue.SetLinkOffset(LINK_OFFSET(EffectChar, queueLink));
    m_linkObjects.SetLinkOffset(LINK_OFFSET(LinkObject, link));
    m_triggerList.SetLinkOffset(LINK_OFFSET(CTrigger, ownerLink));
    CharDataReset(&m_dataVisible);

    // Health bar and pointer.
    m_healthBar.geometry = GrDynasetCreate(AV_HEALTH_BAR_FVF, 0);
    // The bar starts full, in agreement with the fill of 1.0 in the initialiser list; Update
    // compares against that fill to decide on a rebuild.
    AvHealthBarWrite(m_healthBar.geometry, 1.0f, 0, true);
    if (!s_charViewMaterial) {
        AssertFail("s_material", __FILE__, __LINE__);
    } else if (m_healthBar.geometry) {
        const void* geometry = m_healthBar.geometry;
        m_healthBar.bar = GrModelCreate(1, &geometry, &s_charViewMaterial, nullptr, nullptr);
    }
    // Each view takes a clone, because the pointer is tinted below with the colour of its own
    // character.
    if (!s_charViewPointer)
        AssertFail("s_modelPointer", __FILE__, __LINE__);
    else
        m_healthBar.pointer = GrModelClone(s_charViewPointer);
    // Agent 0 is the null view of CharViewInitialize. It gets a bar and a pointer but no model,
    // data, items or animation.
    if (!agentId)
        return;

    // The first test keeps a character without a player from matching while the mission's own
    // player id is still 0.
    if (m_playerId && m_playerId == MissionCliGetPlayerId())
        m_charFlags |= CHAR_VIEW_FLAG_CONTROLLED;
    BuildCharModel();
    const uint32_t* record = CharCliGetCharByClassId(m_charId);
    if (record && CharDataGetSlotValue(6, record[3]) == 1)
        m_charFlags |= CHAR_VIEW_FLAG_SLOT6;
    m_data = CharDataGet(agentId);
    if (m_data) {
        // A level of 255 is taken as not yet known and replaced from the record. This happens
        // before the copy below, so the shared data and the visible copy agree.
        if (m_data->level == 255 && record)
            m_data->level = (uint8_t)record[5];
        // From here the view works on its own copy: Update advances the stats of m_dataVisible and
        // leaves m_data alone.
        m_dataVisible = *m_data;
    }
    SetItems(0, 0);
    ScheduleIdleVariation(this);
    m_skillId = 0;
    m_streakClass = 0;
    const uint32_t color = GetNameColor(false);
    if (m_healthBar.bar)
        GrModelSetSubmodelColor(m_healthBar.bar, 0, &color);
    if (m_healthBar.pointer)
        GrModelSetSubmodelColor(m_healthBar.pointer, 0, &color);

    // The agent may have been dead or in another lasting state before this view was made, so the
    // look is derived from the status bits and not from an event.
    const uint32_t status = m_dataVisible.status;
    if ((status & 0x4) && m_model)
        ModelAddEffect(m_model, 3);
    if (status & CHAR_STATUS_DEAD) {
        m_charFlags |= CHAR_VIEW_FLAG_DEAD;
        SetGroundAligned(true);
    }
    // Status bit 0x1000 replaces the idle animation with a held pose; CollectModels also gives
    // such a character no shadow.
    if (status & 0x1000)
        HoldPose16(this);
    else
        PlayAnimationById(this, ChooseIdleAnimation(this));
    if (status & 0x200) {
        wchar_t path[4];
        ArchiveFileIdToPath(CHAR_VIEW_STATUS_MODEL, path);
        AttachLinkObject(6, 0, path, 1.0f, 3);
    }
    // The counted flag decides whether a fight of this view holds a manager alert and whether its
    // shared data outlives the view.
    if (ComputeCounted())
        m_charFlags |= CHAR_VIEW_FLAG_COUNTED;
}

IAgentView::CCharView::~CCharView() {
    CharViewCloseHandle(m_lipSyncSound);
    CharViewCloseHandle(m_voiceSound);
    // The shared data of a counted character is left as it is when the view goes; for others it is
    // reset.
    if (m_data && !(m_charFlags & CHAR_VIEW_FLAG_COUNTED))
        CharDataReset(m_data);
    // This loop and the two after it end only because each free call takes the record out of its
    // queue.
    while (EffectChar* effect = m_effectQueue.Head())
        AvEffectCharFree(effect);
    while (ActionChar* action = m_actionQueue.Head())
        AvActionCharFree(action);
    while (ActionChar* action = m_actionSidelineQueue.Head())
        AvActionCharFree(action);
    CharViewDestroyPendingGhosts(this);
    if (IsPlayer() && (m_triggerBits & CHAR_TRIGGER_BIT_MUSIC))
        AvMusicUntrackCharacter(m_agentId);
    // A view that dies in combat must give back its alert, or the manager's count would stay too
    // high. Only a counted view holds one, the same rule RefreshCounted keeps.
    if (m_charFlags & CHAR_VIEW_FLAG_COMBAT) {
        m_charFlags &= ~CHAR_VIEW_FLAG_COMBAT;
        CancelViewTriggers(TRIGGER_TYPE_COMBAT_END);
        if (m_charFlags & CHAR_VIEW_FLAG_COUNTED)
            ManagerAlertRelease();
        if (m_animation == 3 || m_animation == 7)
            PlayAnimationById(this, CHAR_ANIM_IDLE);
    }
    if (m_charFlags & CHAR_VIEW_FLAG_DANCE_GHOST)
        RemoveDanceGhost();
    // The agent test leaves out the null view, which has no items.
    if (IsDead() && m_agentId)
        ReleaseItemViews();
    // The view's own triggers go with it.
    while (CTrigger* trigger = m_triggerList.Head())
        AvTriggerCancel(trigger);
    if (m_animSet)
        AvAnimCacheRelease(m_animSet);
    if (m_animSetAlt)
        AvAnimCacheRelease(m_animSetAlt);
    CharViewCloseHandle(m_composite);
    CharViewCloseHandle(m_compositeAlt);
    AvShadowClose(m_shadow);
    m_shadow = nullptr;
    DetachLinkObjects(true, 0xFFFFFFFFu);
    CharViewCloseHandle(m_healthBar.geometry);
    CharViewCloseHandle(m_healthBar.bar);
    CharViewCloseHandle(m_healthBar.pointer);
}

// Tells whether the character belongs with the player's side. Off a game map players and heroes
// count. On a game map the first matching kind decides: player, hero and henchman must each be
// found in their own list of the party, and others are looked up by agent. With no party (id 0)
// the first three fail, so a hero who counts in an outpost doesn't count on a game map.
bool IAgentView::CCharView::ComputeCounted() const {
    if (!m_agentId)
        return false;
    const uint32_t flags = CharViewRecordFlags(m_charId);
    if (AvMapGetKind() != MISSION_MAP_GAME)
        return IsPlayer() || (flags & CHAR_RECORD_FLAG_HERO);
    const unsigned party = PartyCliGetOwnPartyId();
    if (IsPlayer())
        return party && PartyCliFindPartyMember(party, m_playerId, nullptr);
    if (flags & CHAR_RECORD_FLAG_HERO)
        return party && PartyCliFindInPartyList2(party, m_agentId, nullptr);
    if (flags & CHAR_RECORD_FLAG_HENCHMAN)
        return party && PartyCliFindInPartyList3(party, m_agentId, nullptr);
    return CharCliIsAgentListed(m_agentId);
}

// Call this when party membership may have changed. A view holds one manager alert while it is
// both counted and in combat, so a change in the middle of a fight must add or release that alert
// along with the flag.
void IAgentView::CCharView::RefreshCounted() {
    const bool was = (m_charFlags & CHAR_VIEW_FLAG_COUNTED) != 0;
    const bool now = ComputeCounted();
    if (was == now)
        return;
    m_charFlags = now ? (m_charFlags | CHAR_VIEW_FLAG_COUNTED) : (m_charFlags & ~CHAR_VIEW_FLAG_COUNTED);
    if (m_charFlags & CHAR_VIEW_FLAG_COMBAT) {
        if (now)
            ManagerAlertAdd();
        else
            ManagerAlertRelease();
    }
}

// ---- selection and label ----

void IAgentView::CCharView::GetSelectStyle(bool targeted, SelectStyle* style) {
    // The name colour keeps its low 24 bits and gets a new alpha. For example, 0xFF80C040 becomes
    // 0xC080C040 when targeted and 0x6080C040 otherwise.
    style->color = (GetNameColor(false) & 0x00FFFFFFu) | ((targeted ? 192u : 96u) << 24);
    // The conditional covers the whole test: art is 0 only for a foe on a mission with flag
    // 0x40000, and 1 in all other cases.
    style->art = (AvMapGetMissionFlags() & 0x40000) && m_allegiance == CHAR_ALLEGIANCE_FOE ? 0 : 1;
}

void IAgentView::CCharView::GetLabel(Label* primary, Label* secondary) {
    const uint32_t color = GetNameColor(true);
    *primary = Label{(uintptr_t)GetDisplayName(), 0, color, (color & 0x00FFFFFFu) | 0xC0000000u, 0};
    // Callers that want only the name may pass null for the second label.
    if (!secondary)
        return;
    // A zero text means there is no second line. On the early returns below only this field is
    // written, so callers must test it before using the colour.
    secondary->text = 0;
    if (!IsPlayer())
        return;
    const uint32_t titleId = CharCliGetPlayerTitleId(m_playerId);
    if (!titleId || MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return;
    const uint32_t* player = CharCliGetPlayerData(m_playerId);
    const unsigned slot6 = player ? CharDataGetSlotValue(6, player[3]) : 0;
    secondary->text = (uintptr_t)CharCliGetTitleText(titleId, slot6, true);
    uint32_t dim = color & 0xFF000000u;
    // Each colour channel drops to three quarters while alpha is kept: 0xFFC86432 becomes
    // 0xFF964B25, since 200, 100 and 50 turn into 150, 75 and 37.
    for (unsigned shift = 0; shift < 24; shift += 8)
        dim |= ((((color >> shift) & 0xFF) * 3 / 4) & 0xFF) << shift;
    secondary->color = dim;
    secondary->word = 0;
}

// ---- tests of the manager ----

bool IAgentView::CCharView::IntersectRay(const float origin[3], const float dir[3], float* distance) {
    // A character faded out completely can't be hit.
    if (!m_opacity)
        return false;
    const float h = Height();
    // A living character is hit between 20% and 80% of its height, a dead one from the ground up
    // to 20%. At height 100 the living cylinder starts 20 above the ground and is 60 tall, and the
    // dead one starts at the ground and is 20 tall.
    const float top = IsDead() ? h * 0.2f : h * 0.8f;
    const float bottom = IsDead() ? 0.0f : h * 0.2f;
    // The cylinder stands on (x, y, z - bottom) and reaches up to z - top.
    const MathVec3 foot = {m_position.x, m_position.y, m_position.z - bottom};
    return AvRayCylinder(foot, Radius(), top - bottom, MathVec3{origin[0], origin[1], origin[2]},
                         MathVec3{dir[0], dir[1], dir[2]}, distance);
}

// Returns 1 if the character passes the filter in mask, else 0. Low bits select whom to include,
// higher bits exclude groups, and two bits only ask for a weight. The weight may be null;
// otherwise it is 0 unless one of those two bits raises it to 1.
unsigned IAgentView::CCharView::TestFlags(unsigned mask, float* weight) {
    if (weight)
        *weight = 0.0f;
    const uint32_t recordFlags = CharViewRecordFlags(m_charId);
    if (recordFlags & CHAR_RECORD_FLAG_HIDDEN)
        return 0;
    // Players, heroes and marked characters can be let in by their own mask bits whatever their
    // allegiance. This skips only the allegiance test, so the exclusions below still apply.
    const bool special = ((mask & 0x100) && IsPlayer()) || ((mask & 0x20) && (recordFlags & CHAR_RECORD_FLAG_HERO)) ||
                         ((mask & 0x4) && (m_charFlags & CHAR_VIEW_FLAG_NPC_MARKER));
    // Indexed by allegiance, of which 1 to 6 are valid; entry 0 matches nothing.
    static const unsigned ALLEGIANCE_BITS[7] = {0, 0x1, 0x2, 0x8, 0x10, 0x40, 0x80};
    const unsigned allegiance = m_allegiance;
    if (!special) {
        if (allegiance < 1 || allegiance > 6)
            return 0;
        if (!(mask & AGENT_VIEW_TYPE_CHAR & ALLEGIANCE_BITS[allegiance]))
            return 0;
    }
    if (IsDead()) {
        if (!(recordFlags & CHAR_RECORD_FLAG_DEAD_TARGET))
            return 0;
        // Six exclusion bits for the dead, one per allegiance: allegiance 3 is shut out by 0x800
        // << 2 = 0x2000. The range is checked again because a special character gets here with any
        // allegiance, and the shift needs 1 to 6. The living have the same scheme from 0x40000 up,
        // where allegiance 3 is 0x100000.
        if ((mask & 0x1F800) && allegiance >= 1 && allegiance <= 6 && (mask & (0x800u << (allegiance - 1))))
            return 0;
        if ((m_dataVisible.status & 0x4) && (mask & 0x20000))
            return 0;
        if ((mask & 0x4000000) && weight)
            *weight = 1.0f;
    } else if ((mask & 0xFC0000) && allegiance >= 1 && allegiance <= 6 && (mask & (0x40000u << (allegiance - 1)))) {
        return 0;
    }
    if ((mask & 0x2000000) && IsFocus())
        return 0;
    if ((mask & 0x8000000) && allegiance == CHAR_ALLEGIANCE_NEUTRAL && weight)
        *weight = 1.0f;
    return 1;
}

// ---- the frame ----

void IAgentView::CCharView::UpdateWater() {
    // With z growing downwards, a z above the water height means the character is below the
    // surface. At water height 0, z = 10 is in water and z = 30 is in deep water.
    const float w = MapGetWaterHeight();
    const float z = m_position.z;
    if (z > w) {
        if (z > w + CHAR_VIEW_DEEP_WATER)
            m_charFlags |= CHAR_VIEW_FLAG_DEEP_WATER;
        else
            m_charFlags &= ~CHAR_VIEW_FLAG_DEEP_WATER;
        // The deep flag is renewed on each call, but the ghosts below belong to the moment of
        // entry, so a character already in the water stops here.
        if (m_charFlags & CHAR_VIEW_FLAG_IN_WATER)
            return;
        m_charFlags |= CHAR_VIEW_FLAG_IN_WATER;
        // Splash and wake are made only for the focus character; others just carry the flags.
        if (!IsFocus())
            return;
        const uint32_t kind = MapGetEnvironmentFlags();
        // The kind indexes tables of four entries, so larger values must be kept out.
        if (kind < 4 && CHAR_VIEW_ENTRY_GHOST[kind])
            PlayViewGhost(CHAR_VIEW_ENTRY_GHOST[kind], m_agentId);
        if (kind < 4 && CHAR_VIEW_WAKE_GHOST[kind]) {
            wchar_t path[4];
            ArchiveFileIdToPath(CHAR_VIEW_WAKE_GHOST[kind], path);
            const uint32_t sequence =
                (m_triggerBits & CHAR_TRIGGER_BIT_MOVING) ? CHAR_VIEW_WAKE_MOVING : CHAR_VIEW_WAKE_STILL;
            // If no record can be had, the character simply has no wake. Later code looks the wake
            // up by agent and copes with not finding one.
            if (PendingGhost* pending = NewPendingGhost(path, sequence, INFINITY, 0)) {
                pending->ghostFlags = 8;
                pending->modelFlags = 10;
                pending->targetAgent = m_agentId;
                SubmitPendingGhost(pending);
            }
        }
    } else if (m_charFlags & CHAR_VIEW_FLAG_IN_WATER) {
        // Both flags go together, so the deep flag is never left set on a character out of the
        // water.
        m_charFlags &= ~(CHAR_VIEW_FLAG_IN_WATER | CHAR_VIEW_FLAG_DEEP_WATER);
        if (ViewGhost* wake = AvGhostFindByAgent(m_agentId))
            AvGhostEnd(wake, 0.0f);
    }
}

// Runs one frame, with e in seconds. UpdateWater has to come before the movement code, which reads
// the water flag to choose the wake's sequence.
void IAgentView::CCharView::Update(float e) {
    IAgentView::Update(e);
    if (IsFocus())
        ManagerSetReferencePoint(m_position);
    UpdateWater();
    PlayEffects();
    ServiceActions();

    // The voice follows the character while it plays, and its handle is closed on the first frame
    // after it ends.
    if (m_voiceSound) {
        if (SoundIsPlaying(m_voiceSound)) {
            const float position[3] = {m_position.x, m_position.y, m_position.z};
            SoundSetPosition(m_voiceSound, position);
        } else {
            CharViewCloseHandle(m_voiceSound);
        }
    }

    const bool inWater = (m_charFlags & CHAR_VIEW_FLAG_IN_WATER) != 0;
    // CHAR_ANIMATIONS, one past the valid ids, serves as the answer that no movement animation
    // applies.
    const unsigned m = ChooseMovementAnimation(this);
    if (m != CHAR_ANIMATIONS) {
        // A movement animation replaces the current one only at equal or higher priority, so a
        // more important animation isn't cut short by walking.
        if (m != m_animation && CharAnimPriority(m) >= CharAnimPriority(m_animation)) {
            PlayAnimationById(this, m);
            if (inWater)
                if (ViewGhost* wake = AvGhostFindByAgent(m_agentId))
                    AvGhostPlaySequence(wake, CHAR_VIEW_WAKE_MOVING);
        }
        if ((m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) && !ManagerIsObserving())
            AvFootprintMarkTrail(m_position.x, m_position.y);
    } else {
        // If the moving bit is still set when no movement animation applies, the character has
        // just stopped, and this starts the idle. Without the test the idle would be started anew
        // each frame.
        if (m_triggerBits & CHAR_TRIGGER_BIT_MOVING) {
            if (IsPlayer())
                ScheduleIdleVariation(this);
            PlayAnimationById(this, ChooseIdleAnimation(this));
        }
        if (inWater)
            if (ViewGhost* wake = AvGhostFindByAgent(m_agentId))
                AvGhostPlaySequence(wake, CHAR_VIEW_WAKE_STILL);
    }

    if (m_lipSyncSound) {
        if (SoundIsPlaying(m_lipSyncSound)) {
            // The loudness, capped at 1, is used as the position in the lip sequence, so the mouth
            // follows the sound instead of running through the sequence.
            if (m_model)
                ModelSetSequenceTime(m_model, CHAR_VIEW_LIP_SEQUENCE, fminf(SoundGetLevel(m_lipSyncSound), 1.0f));
        } else {
            StopLipSync();
        }
    }

    if (m_alpha != m_alphaTarget) {
        m_alpha += m_alphaRate * e;
        // The sign of the rate tells which side of the target is an overshoot, and an overshoot
        // lands exactly on the target. A zero rate jumps there at once, as it would otherwise
        // never arrive.
        if ((m_alphaRate >= 0.0f && m_alpha > m_alphaTarget) || (m_alphaRate < 0.0f && m_alpha < m_alphaTarget) ||
            m_alphaRate == 0.0f)
            m_alpha = m_alphaTarget;
        const int opacity = (int)(m_alpha * 255.0f);
        SetMaxOpacity((uint8_t)(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity));
        SetCinematicFade(MaxOpacity() != 255);
    }

    // Animations 12 and 13 keep the skill links and the dance ghost alive. As soon as any other
    // animation is current both are removed, and the flags are cleared so this happens once.
    if ((m_charFlags & (CHAR_VIEW_FLAG_SKILL_LINKS | CHAR_VIEW_FLAG_DANCE_GHOST)) && m_animation != 12 &&
        m_animation != 13) {
        if (m_charFlags & CHAR_VIEW_FLAG_SKILL_LINKS) {
            FadeLinkObjectsOfKind(5);
            FadeLinkObjectsOfKind(1);
        }
        if (m_charFlags & CHAR_VIEW_FLAG_DANCE_GHOST)
            RemoveDanceGhost();
        m_charFlags &= ~(CHAR_VIEW_FLAG_SKILL_LINKS | CHAR_VIEW_FLAG_DANCE_GHOST);
    }

    // The dead have no health bar, and their stats stand still.
    if (IsDead())
        return;
    for (unsigned i = 0; i < AV_CHAR_STATS; ++i)
        StatAdvance(&m_dataVisible.stats[i], e);

    const CCharData::Stat& health = m_dataVisible.stats[AV_CHAR_STAT_HEALTH];
    const float shown = fminf(health.value, health.shown);
    // CollectModels uses the same test to leave the bar out, so a bar that won't be drawn isn't
    // rebuilt.
    if (!(m_flags & CHAR_VIEW_HIGHLIGHT_FLAGS) && shown >= 1.0f)
        return;
    const float f = shown < 0.0f ? 0.0f : shown > 1.0f ? 1.0f : shown;
    // Changes under half a percent aren't worth a rebuild, except on reaching zero: going from
    // 0.003 to 0 is too small for the first test, but the bar must still end up empty.
    if (fabsf(f - m_healthBar.fill) >= 0.005f || (f == 0.0f && m_healthBar.fill != 0.0f)) {
        m_healthBar.fill = f;
        CharViewRebuildHealthBar(this);
    }
}

// Advances the model and adds what is to be drawn to the list. Returns false for a culled view,
// which adds nothing.
bool IAgentView::CCharView::CollectModels(bool culled, float e, TArray<HGrModel>* models) {
    UpdateFade();
    // An animation scale of 0 is read as 1, so it doesn't freeze the model.
    float s = e * (m_animScale != 0.0f ? m_animScale : 1.0f);
    // Written as a negation so that NaN is caught as well; a plain s < 0 would let it through. A
    // bad step is logged and becomes 0.
    if (!(s >= 0.0f) || s >= 10000.0f) {
        LogMsg(LOG_SEVERITY_WARNING, "scale=%g elapsed=%g", (double)m_animScale, (double)e);
        AssertFail("scale and elapsed in range", __FILE__, __LINE__);
        s = 0.0f;
    }
    if (m_charFlags & (CHAR_VIEW_FLAG_SEQ_SCHEDULE | CHAR_VIEW_FLAG_SEQ_STARTED))
        ScheduleSequenceTriggers(this);

    const float distance = AvSelectDistanceToEye(m_position);
    // A culled view gives up its shadow, which is made again when it is next in view. The model is
    // still passed its time step, but with no list to add to.
    if (culled) {
        AvShadowClose(m_shadow);
        m_shadow = nullptr;
        if (m_model)
            ModelDraw(m_model, s, nullptr, 0);
        return false;
    }
    if (m_model) {
        const float shadowMax = PrefGetEnum(PREF_ENUM_SHADOW_QUALITY) == 4 ? 2500.0f : 1500.0f;
        bool still = false;
        // No shadow for models with data flag 0x20, for invisible or held-pose characters, or
        // beyond the distance set by the shadow quality. One that exists is closed as soon as a
        // condition applies.
        if ((ModelGetDataFlags(m_model) & 0x20) || !m_opacity || distance > shadowMax ||
            (m_dataVisible.status & 0x1000)) {
            AvShadowClose(m_shadow);
            m_shadow = nullptr;
        } else {
            if (!m_shadow)
                m_shadow = AvShadowCreate(m_model, m_position, IsFocus());
            if (m_shadow)
                still = AvShadowUpdate(m_shadow, m_model, m_position, m_plane, e, m_animScale, distance);
        }
        // When AvShadowUpdate returns true the model gets a time step of 0 for this frame instead
        // of s.
        ModelDraw(m_model, still ? 0.0f : s, models, 0);
    }

    if (!IsDead() && !(m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) && AvMapGetKind() != MISSION_MAP_OUTPOST &&
        distance >= CHAR_VIEW_BAR_NEAR && distance <= CHAR_VIEW_BAR_FAR && ManagerSelectionEnabled()) {
        const CCharData::Stat& health = m_dataVisible.stats[AV_CHAR_STAT_HEALTH];
        if ((m_flags & CHAR_VIEW_HIGHLIGHT_FLAGS) || fminf(health.value, health.shown) < 1.0f) {
            // The bar sits at the top of the character; subtracting the height moves up because z
            // grows downwards.
            const MathVec3 head = {m_position.x, m_position.y, m_position.z - Height()};
            CharViewDrawHealthBar(this, head, m_flags, models);
        }
    }
    // A view can be picked only once it has been collected unculled. The flag also keeps the tint
    // from being applied again each frame.
    if (!(m_flags & AV_FLAG_PICKABLE)) {
        SetFlags(AV_FLAG_PICKABLE, true);
        ApplyTint();
    }
    return true;
}

void IAgentView::CCharView::OnTrigger(CTrigger* trigger) {
    const unsigned type = trigger->type;
    // The type's bit stays set while another trigger of that type is pending, which relies on the
    // fired one being off the list already. Clearing comes before the dispatch, so a handler that
    // schedules the same type again keeps its bit.
    if (!FindPendingTrigger(type))
        m_triggerBits &= ~AvTriggerTypeBit(type);
    switch (type) {
        case TRIGGER_TYPE_COMBAT_END: LeaveCombat(this, true); break;
        case TRIGGER_TYPE_SEQUENCE_END: CharAnimOnSequenceEnd(this, trigger->value); break;
        case TRIGGER_TYPE_IDLE_VARIATION: CharAnimOnIdleVariation(this); break;
        case TRIGGER_TYPE_FOOTSTEP: CharAnimOnFootstep(this, trigger->value); break;
        case TRIGGER_TYPE_HIT_FLASH_END: OnHitFlashEnd(); break;
        case TRIGGER_TYPE_ATTACK_POSE_END: {
            float seconds;
            // The trigger's value carries the bits of a float here, so they are copied, not
            // converted: 0x3FC00000 means 1.5 seconds.
            memcpy(&seconds, &trigger->value, sizeof(seconds));
            CharAnimOnAttackPoseEnd(this, seconds);
            break;
        }
        case TRIGGER_TYPE_LINK_FADE_END: OnLinkFadeEnd(trigger); break;
        case TRIGGER_TYPE_PICKUP_DONE: ItemViewPickUpDone(m_agentId); break;
        case TRIGGER_TYPE_NOCK: OnNock(); break;
        case TRIGGER_TYPE_ATTACK_ANIMATION:
        case TRIGGER_TYPE_CAST_ANIMATION: OnDelayedAnimation(trigger); break;
        case TRIGGER_TYPE_IMPACT: OnImpact(trigger); break;
        case TRIGGER_TYPE_ATTACK_END: OnAttackEnd(trigger); break;
        case TRIGGER_TYPE_MELEE_IMPACT: OnMeleeImpact(trigger); break;
        case TRIGGER_TYPE_PROJECTILE_ARRIVAL: OnProjectileArrival(trigger); break;
        case TRIGGER_TYPE_SWING_SOUND: OnSwingSound(); break;
        default: break;
    }
}

// ---- operations of the API ----

void IAgentView::CCharView::SetFade(float target, unsigned ms) {
    m_alphaTarget = target;
    if (!ms) {
        m_alpha = target;
        m_alphaRate = 0.0f;
    } else {
        // The rate starts from the current alpha, so a new fade takes over from a running one
        // without a jump. From 1 to 0 in 500 ms gives -2 per second; after 0.25 s Update reaches
        // 0.5, an opacity of 127.
        m_alphaRate = (target - m_alpha) / ((float)ms / 1000.0f);
    }
    const int opacity = (int)(m_alpha * 255.0f);
    SetMaxOpacity((uint8_t)(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity));
    SetCinematicFade(MaxOpacity() != 255);
}

void IAgentView::CCharView::SetFocus(bool on) {
    if (on)
        m_charFlags |= CHAR_VIEW_FLAG_FOCUS;
    else
        m_charFlags &= ~CHAR_VIEW_FLAG_FOCUS;
}

// ---- the class statics ----

void CharViewInitialize() {
    CharViewSetAnchor(0, 0);
    // A second call without a shutdown between would leak the handles, so it stops here.
    if (s_charViewMaterial) {
        AssertFail("!s_material", __FILE__, __LINE__);
        return;
    }
    // Material and pointer come before the null view, whose constructor uses both and asserts if
    // one is missing.
    s_charViewMaterial = CharViewMakeMaterial(CHAR_VIEW_BAR_TEXTURE, 2);
    s_charViewPointer = CharViewMakePointer();
    s_charViewNull = new IAgentView::CCharView(0, 0, CHAR_ALLEGIANCE_FRIEND, 0);
    s_charViewPointerPhase = 0.0f;
    CharViewSetActivationOverride(INFINITY);
}

void CharViewShutdown() {
    if (!s_charViewMaterial)
        AssertFail("s_material", __FILE__, __LINE__);
    if (!s_charViewPointer)
        AssertFail("s_modelPointer", __FILE__, __LINE__);
    // The queued records of every character view go before their pools.
    CharViewDiscardQueues();
    // The null view closes its bar and pointer in its destructor, so it goes before the shared
    // material, model and geometry they were made from.
    delete s_charViewNull;
    s_charViewNull = nullptr;
    CharViewCloseHandle(s_charViewMaterial);
    CharViewCloseHandle(s_charViewPointer);
    CharViewCloseHandle(s_charViewPointerGeometry);
    CharViewFreePendingGhosts();
    CharViewClearModelPools();
    CharViewSetCritical(0);
}

// Null before CharViewInitialize and after CharViewShutdown. The view remains owned by this module
// and must not be deleted by callers.
IAgentView::CCharView* CharViewNull() {
    return s_charViewNull;
}

// The three loosely named arguments are, in order, the character id, the allegiance and the player
// id of the constructor. The caller owns the view.
IAgentView* CharViewCreate(unsigned agentId, unsigned value, unsigned prepared, unsigned extra) {
    if (!s_charViewMaterial) {
        LogMsg(LOG_SEVERITY_WARNING, "CharViewCreate(agent %u): the character views are not initialised", agentId);
        return nullptr;
    }
    return new IAgentView::CCharView(agentId, value, prepared, extra);
}

void CharViewCollectStep(float elapsed) {
    // One phase serves all pointers, so they move in step. It advances 8 radians per unit of time
    // and wraps at a full turn, which keeps it small and precise however long the program runs.
    s_charViewPointerPhase = fmodf(s_charViewPointerPhase + 8.0f * elapsed, 6.2831853f);
}

float CharViewPointerPhase() {
    return s_charViewPointerPhase;
}

// The handle is lent, not given: CharViewShutdown closes it, and the same holds for the pointer
// model below.
HGrMaterial CharViewBarMaterial() {
    return s_charViewMaterial;
}

HGrModel CharViewPointerModel() {
    return s_charViewPointer;
}

// ---- accessors of the API ----

IAgentView::CCharView* CharViewCast(IAgentView* view) {
    // Null and views of other types give null, which is why the accessors below can be called with
    // any view and fall back to a default.
    return view && view->ViewType() == AGENT_VIEW_TYPE_CHAR ? dynamic_cast<IAgentView::CCharView*>(view) : nullptr;
}

IAgentView::CCharView* CharViewFind(unsigned agentId) {
    return CharViewCast(ManagerFindCharAgent(agentId));
}

const IAgentView::CCharData* CharViewGetVisibleData(IAgentView* view) {
    IAgentView::CCharView* v = CharViewCast(view);
    // Points into the view itself, so it must not be kept after the view is deleted.
    return v ? &v->m_dataVisible : nullptr;
}

unsigned CharViewGetStateByte(IAgentView* view) {
    IAgentView::CCharView* v = CharViewCast(view);
    return v ? v->m_comboState : 0;
}

uint32_t CharViewGetNameColor(IAgentView* view, unsigned flag) {
    IAgentView::CCharView* v = CharViewCast(view);
    return v ? v->GetNameColor(flag != 0) : 0;
}

uint32_t CharViewGetPlayerId(IAgentView* view) {
    IAgentView::CCharView* v = CharViewCast(view);
    return v ? v->m_playerId : 0;
}

unsigned CharViewGetAllegiance(IAgentView* view) {
    IAgentView::CCharView* v = CharViewCast(view);
    return v ? (unsigned)v->m_allegiance : (unsigned)CHAR_ALLEGIANCE_NONE;
}

uint32_t CharViewGetCharFlags(IAgentView* view) {
    IAgentView::CCharView* v = CharViewCast(view);
    return v ? v->m_charFlags : 0;
}

uint32_t CharViewGetStatus(IAgentView* view) {
    IAgentView::CCharView* v = CharViewCast(view);
    if (!v)
        return 0;
    // The shared data is preferred, as the visible copy may lag behind it; the copy serves only
    // when the view has no shared data.
    return v->m_data ? v->m_data->status : v->m_dataVisible.status;
}

void CharViewSetFocus(IAgentView* view, bool on) {
    if (IAgentView::CCharView* v = CharViewCast(view))
        v->SetFocus(on);
}
