// Character models, items and attachments: the composite and model of the
// view (and of a transformation), its name and colours, the team tint and
// the glow, the voice and its lip sync, the ghosts a view asks for (waiting
// for their files when needed), the linked models (auras, markers, the
// weapons of forms), the held items with the stance they give, the attach
// flags of the equipment slots and the item views dropping from a
// character.
//
// Items reach the view as ids of the item client; a hand shows its item in
// the composite's slot (0 main, 1 off) unless a form (status bits 16-30) or
// status bit 0x8000 replaces it with a linked weapon model.  The stance the
// items give chooses the animations (avcharanim.cpp).
#include <math.h>
#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/const/constcolor.h"
#include "qv/const/constfx.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/pref/prapi.h"

namespace {

// Both pools hold raw blocks: records are built with placement new, so each must have its
// destructor run by hand before BlockPoolFree. CharModelFreeLink and CharModelFreePending do this
// and also take the record off its list.
CBlockPool s_charModelLinkPool;
CBlockPool s_charModelGhostPool;
// One list for the records of all views. A record stands here only while its file is not loaded,
// and then it has a fileId and no filename. Its view is a plain pointer, so
// CharViewDestroyPendingGhosts has to run before that view goes away.
TList<IAgentView::PendingGhost> s_charModelPending(LINK_OFFSET(IAgentView::PendingGhost, link));

// Keys name attach points for ModelLink. A pair of linked models uses RIGHT for its first and LEFT
// for its second model, and DEFAULT stands in when the animation set lacks the wanted point.
const uint32_t CHAR_MODEL_KEY_LEFT = 0x5F19EA9Bu;
const uint32_t CHAR_MODEL_KEY_RIGHT = 0x0932B878u;
const uint32_t CHAR_MODEL_KEY_DEFAULT = 0x8EBFu;
const uint32_t CHAR_MODEL_KEY_PAIRED = 0x1D0CF4FEu;
const unsigned CHAR_MODEL_MISSION_LINK = 14930;
const uint32_t CHAR_MODEL_PREVIEW_SEQUENCE = 0x8985FC38u;
const uint32_t CHAR_MODEL_LIP_SEQUENCE = 0x339EC012u;
const unsigned CHAR_MODEL_ANIM_TRANSFORM = 15;
const unsigned CHAR_MODEL_LINK_KEPT = 11;     // the link kind a new model keeps
// The form code of the status (bits 16-30) and the off-hand form bit.
const uint32_t CHAR_MODEL_FORM_MASK = 0x7FFF0000u;
const uint32_t CHAR_MODEL_OFF_FORM = 0x8000u;
// The play flag that makes a voice the lip-sync sound.
const uint32_t CHAR_MODEL_SOUND_LIP_SYNC = 0x10000u;
// Item types the stance table names.
const unsigned CHAR_MODEL_TYPE_SHIELD = 24;

// The scale of a composite comes from the server's appearance byte: one
// the model cannot take is logged and 1 used.
float CharModelCheckedScale(float scale, const char* where, unsigned agentId) {
    // Both bounds are exclusive, and a NaN fails both comparisons, so it also ends up as 1.
    if (scale > 0.05f && scale < 20.0f)
        return scale;
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): scale %g out of range, 1 used", where, agentId, (double)scale);
    return 1.0f;
}

// A player in a mission of type 3 or 19 carries the mission's model.
void CharModelAttachMissionLink(IAgentView::CCharView* view) {
    // BuildCharModel and EndTransform call this after the new model is in place, because they have
    // just dropped the old links. Option 3 means no second copy under the same kind and key, and
    // no wait for a preload.
    const uint32_t missionType = AvMapGetMissionType();
    if (missionType != 3 && missionType != 19)
        return;
    wchar_t path[4];
    ArchiveFileIdToPath(CHAR_MODEL_MISSION_LINK, path);
    view->AttachLinkObject(2, 0, path, 1.0f, 3);
}

// The key is 0 for every file, so two files of the same kind count as duplicates and the second is
// ignored while the first is not fading. The form code therefore fades kinds 7 to 10 before it
// attaches new weapons.
void CharModelAttachFile(IAgentView::CCharView* view, unsigned kind, unsigned fileId) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    view->AttachLinkObject(kind, 0, path, 1.0f, 3);
}

// Item views announced as dropping from their owner.
struct CharModelItemView {
    unsigned itemAgent;
    unsigned ownerAgent;
};
// The order of entries means nothing: ReleaseItemViews removes one by moving the last entry into
// its place.
TArray<CharModelItemView> s_charModelItemViews;

// Also used on records that were never put on the list, as SubmitPendingGhost does when the file
// is ready at once, so the unlink must accept an unlinked node.
void CharModelFreePending(IAgentView::PendingGhost* pending) {
    pending->link.Unlink();
    delete[] pending->filename;
    pending->~PendingGhost();
    BlockPoolFree(&s_charModelGhostPool, pending);
}

// Copies the terminator too. The caller owns the array and frees it with delete[]; a failed
// allocation gives null.
wchar_t* CharModelCopyName(const wchar_t* name) {
    const size_t n = wcslen(name) + 1;
    wchar_t* copy = new (std::nothrow) wchar_t[n];
    if (copy)
        memcpy(copy, name, n * sizeof(wchar_t));
    return copy;
}

// Unlinking needs the same key the attach used, and LinkObjectKey works it out again from the
// kind, the model and the current animation set. Links must therefore be freed while the view
// still has its old model and set, which is why the model changes below detach links before
// anything else.
void CharModelFreeLink(IAgentView::LinkObject* link, const IAgentView::CCharView* view) {
    HModel parent = view->Model();
    for (unsigned i = 0; i < 2; ++i) {
        HModel& model = link->models[i];
        if (!model)
            continue;
        if (parent)
            ModelUnlink(parent, model, view->LinkObjectKey(link->kind, model, i));
        CharViewCloseHandle(model);
    }
    link->link.Unlink();
    link->~LinkObject();
    BlockPoolFree(&s_charModelLinkPool, link);
}

// The ghost of a pending record whose file name is ready.
void CharModelCreateGhost(const IAgentView::PendingGhost& pending) {
    if (!pending.filename) {
        AssertFail("pending.filename", __FILE__, __LINE__);
        return;
    }
    IAgentView::CCharView* view = pending.view;
    // Ghost flag 0x4 turns the base model flags 0x2 into 0xA; flags the caller put in modelFlags
    // are added on top.
    const unsigned flags = pending.modelFlags | ((pending.ghostFlags & 0x4) ? 0xAu : 0x2u);
    HModel model = ModelCreate(pending.filename, &pending.point, flags, nullptr);
    if (!model) {
        LogMsg(LOG_SEVERITY_WARNING, "Pending ghost: model %ls could not be made", pending.filename);
        return;
    }
    ModelSetGrParam(model, 2);
    const uint32_t key = ModelGetFileKey(model);
    const uint32_t dataFlags = ModelGetDataFlags(model);
    HModel parent = view ? view->Model() : nullptr;
    // With the link option, a file that has a key and lacks data flag 0x200 hangs on the view's
    // model and no ghost is made. Sequence, duration, target and team colour play no part on this
    // path. Without a parent model the request falls through to an ordinary ghost.
    if ((pending.options & PENDING_GHOST_OPTION_LINK) && key && !(dataFlags & 0x200) && parent) {
        // One file serves both sides here: a second instance goes to the left point and the first
        // to the right. If the second cannot be made, the right one is still linked.
        if (key == CHAR_MODEL_KEY_PAIRED) {
            HModel second = ModelCreate(pending.filename, &pending.point, flags, nullptr);
            if (second) {
                ModelSetGrParam(second, 2);
                ModelLink(parent, second, CHAR_MODEL_KEY_LEFT, 3);
                HandleCloseSafe(second);
            }
            ModelLink(parent, model, CHAR_MODEL_KEY_RIGHT, 3);
        } else {
            ModelLink(parent, model, key, 3);
        }
        HandleCloseSafe(model);
        return;
    }
    const uint32_t ghostFlags = pending.ghostFlags | 2;
    const unsigned agentId = view ? view->AgentId() : 0;
    // An agent id of 0 leaves nobody to place the ghost at, so the point stored at request time is
    // used, just as with the at-point option.
    ViewGhost* ghost = (pending.options & PENDING_GHOST_OPTION_AT_POINT) || !agentId
                           ? AvGhostCreateFromModel(model, pending.sequenceId, pending.duration, &pending.point,
                                                    ghostFlags)
                           : AvGhostCreateAtAgent(model, pending.sequenceId, pending.duration, agentId, ghostFlags);
    if (!ghost) {
        LogMsg(LOG_SEVERITY_WARNING, "Pending ghost: ghost of %ls could not be made", pending.filename);
        HandleCloseSafe(model);
        return;
    }
    const uint32_t fileFlags = ModelGetFileFlags(model);
    // Following is asked for either by the request (option or ghost flag 0x8) or by the file
    // itself (file flag 0x10 or data flag 0x200); one of them is enough.
    if (agentId && ((pending.options & PENDING_GHOST_OPTION_FOLLOW) || (fileFlags & 0x10) ||
                    (pending.ghostFlags & 0x8) || (dataFlags & 0x200)))
        AvGhostFollowAgent(ghost, agentId);
    // The target is checked now and not at request time, because it may have become inactive while
    // the file was loading. Data flag 0x200 takes precedence over file flag 0x20, so a ghost is
    // either linked between the agents or turned to the target.
    if (pending.targetAgent && AgentIsActive(pending.targetAgent)) {
        if (dataFlags & 0x200)
            AvGhostLinkAgents(ghost, pending.targetAgent);
        else if (fileFlags & 0x20)
            AvGhostFaceAgent(ghost, pending.targetAgent);
    }
    if (pending.teamColor)
        AvGhostSetTeamColor(ghost, pending.teamColor);
    // A radius of 14 is scale 1, so a view of radius 28 doubles the ghost.
    if ((pending.options & PENDING_GHOST_OPTION_SCALE) && view)
        AvGhostSetScale(ghost, view->Radius() / 14.0f);
    HandleCloseSafe(model);
}

}  // namespace

// ---- effects' files ----

bool CharViewEffectPath(unsigned effectId, wchar_t path[4]) {
    // The path is emptied first, so a caller that ignores the result still finds an empty string
    // after a failure.
    path[0] = 0;
    if (effectId >= EFFECTS) {
        // An id equal to EFFECTS is accepted quietly as no effect; only larger ones are logged.
        if (effectId != EFFECTS)
            LogMsg(LOG_SEVERITY_WARNING, "Effect %u: no such effect", effectId);
        return false;
    }
    const uint32_t fileId = ConstEffectGet(effectId)->fileId;
    if (!fileId)
        return false;
    ArchiveFileIdToPath(fileId, path);
    return path[0] != 0;
}

// ---- the model ----

unsigned CharViewCompositeResolution(bool controlled) {
    // The conditional applies to the whole chain: 1 comes out only for a character that is not
    // controlled, outside a game map, with the preference off. In every other case the result is
    // 0.
    return !controlled && AvMapGetKind() != MISSION_MAP_GAME && !PrefGetFlag(PREF_FLAG_PLAYER_RESOLUTION) ? 1 : 0;
}

// Makes the character's own composite anew from one of three sources: the agent's packed
// appearance with its item entries, the record of a player class, or the plain class. Links go
// first, since freeing them needs the old model and animation set. Held items, tint and animation
// are not restored here; RebuildCharModel does that.
void IAgentView::CCharView::BuildCharModel() {
    DetachLinkObjects(true, CHAR_MODEL_LINK_KEPT);
    if (m_animSet) {
        AvAnimCacheRelease(m_animSet);
        m_animSet = nullptr;
    }
    CharViewCloseHandle(m_composite);
    const bool controlled = (m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) != 0;
    const unsigned resolution = CharViewCompositeResolution(controlled);
    const unsigned createFlags = controlled ? (unsigned)COMPOSITE_CREATE_MODEL_FLAG_10 : 0u;
    const float position[3] = {m_position.x, m_position.y, m_position.z};
    HModel model = nullptr;
    float scale = 1.0f;
    const uint32_t value0 = CharCliGetAgentValue0(m_agentId);
    if (value0) {
        m_composite = CompositePlayerCreate(createFlags, resolution, value0, position, &model, &scale);
        // The loop also stops when no composite could be made, as CompositeSetItem needs one.
        for (unsigned group = 0; group < 5 && m_composite; ++group) {
            const uint32_t d = CharCliGetAgentEntryValueA(m_agentId, group);
            const uint32_t e = CharCliGetAgentEntryValueB(m_agentId, group);
            if (!d)
                continue;
            // The upper 16 bits of the entry are the tint and the lower 16 the item; with nothing
            // in the upper half the tint is 43. So 0x00050012 is item 0x12 with tint 5, and 0x12
            // alone is item 0x12 with tint 43.
            const unsigned tint = d > 0xFFFF ? d >> 16 : 43;
            // Entry 2 is first tried as a file id, using the whole value. If that gives a model
            // that is ready, it is linked to the character and the composite gets no item;
            // otherwise the value is split like the others.
            if (group == 2 && model) {
                wchar_t path[4];
                ArchiveFileIdToPath(d, path);
                HModel item = path[0] ? ModelCreate(path, &m_position, 2, nullptr) : nullptr;
                if (item && ModelIsReady(item)) {
                    ModelLink(model, item, ModelGetFileKey(item), 2);
                    HandleCloseSafe(item);
                    continue;
                }
                HandleCloseSafe(item);
            }
            CompositeSetItem(m_composite, d & 0xFFFF, e, tint);
        }
    } else if (IsPlayer()) {
        // A player's record holds the packed appearance word in word 3
        // (word 2 is the monsters' and stays 0 for a player).
        const uint32_t* record = CharCliGetCharByClassId(m_charId);
        m_composite = CompositePlayerCreate(createFlags, resolution, record ? record[3] : 0, position, &model, &scale);
    } else {
        m_composite = CompositeCreateForClass(m_agentId, m_charId, &m_position, &model, &scale);
    }
    if (model) {
        // The main model's set, also while a transformation shows another
        // model: the end of the transformation goes back to it.
        if (!m_transformKind)
            SetModel(model);
        // The old set was released above, so without a model the view is left with no set of its
        // own. Each set taken from the cache has to be given back with AvAnimCacheRelease.
        m_animSet = AvAnimCacheGet(model, (CharViewRecordFlags(m_charId) & 0x200) != 0);
    }
    HandleCloseSafe(model);
    if (IsPlayer())
        CharModelAttachMissionLink(this);
    if (controlled && m_composite)
        CompositeSetControlledPlayer(m_composite);
    SetScale(CharModelCheckedScale(scale, "BuildCharModel", m_agentId), false);
}

// The slot items are read before BuildCharModel closes the composite that holds them, then written
// into the new one. The tint follows because the emblem belongs to the composite, and an animation
// is started because the model may be a new one.
void IAgentView::CCharView::RebuildCharModel() {
    unsigned items[COMPOSITE_SLOTS] = {};
    for (unsigned slot = 0; slot < COMPOSITE_SLOTS && m_composite; ++slot)
        items[slot] = CompositeGetSlotItem(m_composite, slot);
    BuildCharModel();
    for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot)
        SetViewSlotItem(slot, items[slot]);
    ApplyTint();
    PlayAnimationById(this, 6);
}

// The character's own composite and animation set stay alive beneath the transformation, so
// EndTransform can return to them without building anything. A second call while transformed
// replaces the earlier alternative composite and set.
void IAgentView::CCharView::BeginTransform(unsigned compositeKind) {
    // The kind is the server's class override: the character client knows
    // only monster and player classes.
    const uint32_t base = compositeKind & CHAR_CLASS_BASE_MASK;
    if (base != CHAR_CLASS_MONSTER_BASE && base != CHAR_CLASS_PLAYER_BASE) {
        LogMsg(LOG_SEVERITY_WARNING, "BeginTransform(agent %u): kind 0x%x is no character class", m_agentId,
               compositeKind);
        return;
    }
    DetachLinkObjects(true, CHAR_MODEL_LINK_KEPT);
    if (m_animSetAlt) {
        AvAnimCacheRelease(m_animSetAlt);
        m_animSetAlt = nullptr;
    }
    CharViewCloseHandle(m_compositeAlt);
    // The flash effect sits on the model about to be replaced, so it is removed while m_model
    // still points there, and the flag is cleared so that it does not describe the new model.
    if (m_charFlags & CHAR_VIEW_FLAG_HIT_FLASH) {
        m_charFlags &= ~CHAR_VIEW_FLAG_HIT_FLASH;
        if (m_model)
            ModelRemoveEffect(m_model, 8);
    }
    HModel model = nullptr;
    float scale = 1.0f;
    m_compositeAlt = CompositeCreateForClass(m_agentId, compositeKind, &m_position, &model, &scale);
    if (!m_compositeAlt || !model) {
        // A kind the composites cannot show: the character keeps its own
        // model (the links it had are gone with the transformation's start).
        LogMsg(LOG_SEVERITY_WARNING, "BeginTransform(agent %u): no composite of kind 0x%x", m_agentId, compositeKind);
        HandleCloseSafe(model);
        CharViewCloseHandle(m_compositeAlt);
        m_transformKind = 0;
        return;
    }
    // Set only once both composite and model exist, since BuildCharModel and
    // CreatePreviewComposite take a nonzero kind to mean that the transformation is what the view
    // shows.
    m_transformKind = compositeKind;
    SetModel(model);
    // The flag comes from the record of the character's own class, not from that of the
    // transformation.
    m_animSetAlt = AvAnimCacheGet(model, (CharViewRecordFlags(m_charId) & 0x200) != 0);
    HandleCloseSafe(model);
    SetScale(CharModelCheckedScale(scale, "BeginTransform", m_agentId), false);
    // The alternative composite starts without the held items. They are put in both hands first,
    // and the form calls at the end may then replace them with linked weapons.
    CompositeSetSlotItem(m_compositeAlt, 0, m_mainItem, 0);
    CompositeSetSlotItem(m_compositeAlt, 1, m_offItem, 0);
    uint32_t id = 0, index = SEQ_INDEX_UNDEFINED;
    // If the set has no transformation animation for the current stance, the character goes
    // straight to an idle one.
    if (AnimSet() && AvAnimChoose(AnimSet(), m_weaponSet, CHAR_MODEL_ANIM_TRANSFORM, &id, &index))
        PlayAnimation(this, CHAR_MODEL_ANIM_TRANSFORM, id, index, INFINITY);
    else
        PlayAnimationById(this, ChooseIdleAnimation(this));
    // The order matters: without a form code the first call puts the items back in the hands, and
    // the second may then swap the main one. With a form code the second returns at once and
    // leaves the form's weapons in place.
    ApplyFormWeapons();
    ApplyOffFormWeapons();
}

// Drops the alternative composite and set and shows the own composite's model again. Links are
// detached before the set is released, because their keys are worked out from it.
void IAgentView::CCharView::EndTransform() {
    if (!m_transformKind && !m_compositeAlt)
        return;     // nothing to end: the links stay
    DetachLinkObjects(true, CHAR_MODEL_LINK_KEPT);
    if (m_animSetAlt) {
        AvAnimCacheRelease(m_animSetAlt);
        m_animSetAlt = nullptr;
    }
    CharViewCloseHandle(m_compositeAlt);
    m_transformKind = 0;
    if (!m_composite) {
        // The character's own composite could not be made: it shows nothing
        // rather than the transformation's model.
        LogMsg(LOG_SEVERITY_WARNING, "EndTransform(agent %u): no composite of its own", m_agentId);
        SetModel(nullptr);
        return;
    }
    // This returns a handle that has to be closed here once the view has been given the model.
    HModel model = CompositeGetModel(m_composite);
    SetModel(model);
    if (IsPlayer())
        CharModelAttachMissionLink(this);
    // The scale computed at build time is not stored, so it is read back from the model.
    SetScale(model ? ModelGetScale(model) : 1.0f, false);
    HandleCloseSafe(model);
    PlayAnimationById(this, ChooseIdleAnimation(this));
    ApplyFormWeapons();
    ApplyOffFormWeapons();
}

// Builds a separate composite at the origin that shows what the view shows: the transformation,
// the player or the plain class. The caller gets both handles and has to close them; either may be
// null on failure.
void IAgentView::CCharView::CreatePreviewComposite(HModel* model, HComposite* composite) {
    *model = nullptr;
    *composite = nullptr;
    const MathVec3 origin = {0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    if (m_transformKind) {
        *composite = CompositeCreateForClass(m_agentId, m_transformKind, &origin, model, &scale);
    } else if (IsPlayer()) {
        const uint32_t* record = CharCliGetCharByClassId(m_charId);
        const float at[3] = {0.0f, 0.0f, 0.0f};
        *composite = CompositePlayerCreate(0, 0, record ? record[3] : 0, at, model, &scale);
        // Only an untransformed player gets the slot items copied, and only if both composites
        // exist.
        for (unsigned slot = 0; slot < COMPOSITE_SLOTS && *composite && m_composite; ++slot)
            CompositeSetSlotItem(*composite, slot, CompositeGetSlotItem(m_composite, slot), 0);
    } else {
        *composite = CompositeCreateForClass(m_agentId, m_charId, &origin, model, &scale);
    }
    if (*model)
        ModelPlaySequence(*model, CHAR_MODEL_PREVIEW_SEQUENCE, 0);
}

// ---- names and colours ----

const wchar_t* IAgentView::CCharView::GetDisplayName() const {
    const wchar_t* name = CharCliGetAgentName(m_agentId);
    if (!name)
        return nullptr;
    if (IsPlayer()) {
        // The controlled character counts as such only if the client also has a name for it; its
        // name is then shown without a guild tag.
        const bool controlled = (m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) && CharCliGetControlledName();
        const unsigned guild = m_data ? m_data->guild : m_dataVisible.guild;
        const wchar_t* tag = guild && !controlled ? GuildCliGetTag(guild) : nullptr;
        if (!tag)
            return name;
        // Text 2067 is the usual form of name and tag. On an outpost map the own guild gets 2068,
        // and another guild gets 32577 if its flag is set and its entry value is above 1.
        unsigned id = 2067;
        if (AvMapGetKind() == MISSION_MAP_OUTPOST) {
            if (guild == GuildCliGetOwnGuildIndex())
                id = 2068;
            else if (GuildCliIsGuildFlagSet(guild) && GuildCliGetGuildEntryValue(guild) > 1)
                id = 32577;
        }
        // The name goes in as text that is already coded and the tag as a plain string in the
        // second parameter; the closing 0 ends the argument list.
        return TextEncodeIdArgs(id, (unsigned)TEXT_PARAM_CODED1, name, (unsigned)TEXT_PARAM_STR1 + 1, tag, 0u);
    }
    // Only characters that are not players reach this point, so a dead player keeps the ordinary
    // name.
    if (IsDead())
        return TextEncodeIdArgs(2027, (unsigned)TEXT_PARAM_CODED1, name, 0u);
    return name;
}

// The base colour comes from death first and allegiance second. Outpost players get their own
// colours whatever that base is, and team colours apply only on game maps whose mission has flag
// 0x40000.
uint32_t IAgentView::CCharView::GetNameColor(bool light) const {
    uint32_t base;
    if (IsDead())
        base = 0xFFA0A0A0u;
    else if (m_allegiance == CHAR_ALLEGIANCE_FOE)
        base = 0xFFFF0000u;
    else if (m_allegiance == CHAR_ALLEGIANCE_NEUTRAL)
        base = 0xFFA0FF00u;
    else
        base = 0xFF00FF00u;
    const uint32_t kind = AvMapGetKind();
    if (IsPlayer() && kind == MISSION_MAP_OUTPOST) {
        if (m_charFlags & CHAR_VIEW_FLAG_CONTROLLED)
            return 0xFF40FF40u;
        // The server may name a player it never described: no entry, the
        // plain colour.
        const PlayerEntry* entry =
            m_playerId < CharCliGetContext()->players.size() ? CharCliGetPlayerEntry(m_playerId) : nullptr;
        // Without an entry, or with a value of 0 or 1, the lighter blue is used; from 2 upwards
        // the stronger one.
        return !entry || entry->value14 <= 1 ? 0xFF9BBEFFu : 0xFF6060FFu;
    }
    if (kind != MISSION_MAP_GAME || !(AvMapGetMissionFlags() & 0x40000))
        return base;
    const unsigned team = m_data ? m_data->teamColor : m_dataVisible.teamColor;
    if (team) {
        uint32_t color = 0;
        if (light)
            ConstColorGetTeamArgbLight(&color, team);
        else
            ConstColorGetTeamArgb(&color, team);
        if (IsDead()) {
            uint32_t dim = color & 0xFF000000u;
            // Takes each of the three colour bytes to three quarters and keeps alpha. For example
            // 0xFFFF8000 becomes 0xFFBF6000: 255 gives 191 and 128 gives 96.
            for (unsigned shift = 0; shift < 24; shift += 8)
                dim |= ((((color >> shift) & 0xFF) * 3 / 4) & 0xFF) << shift;
            color = dim;
        }
        return color;
    }
    const MsnTeamTable* parties = MissionCliGetGamePartyTable();
    // A foe without a team colour is grey instead of red when the mission has more than one party.
    if (parties && parties->m_count > 1 && m_allegiance == CHAR_ALLEGIANCE_FOE)
        return 0xFFA0A0A0u;
    return base;
}

void IAgentView::CCharView::ApplyTint() {
    if (!(m_flags & AV_FLAG_PICKABLE))
        return;
    const bool teams = (AvMapGetMissionFlags() & 0x40000) != 0;
    const unsigned b = m_data ? m_data->teamColor : 0;
    // In a team mission a team colour overrides the switch that turns the tint off. With team 3
    // there, active is true and n is 3 even with the switch set; outside such a mission the switch
    // makes active false and n 0.
    const bool active = (teams && b) || !(m_charFlags & CHAR_VIEW_FLAG_NO_TEAM_TINT);
    const unsigned n = active ? b : 0;
    if (IsPlayer()) {
        if (m_composite) {
            // Cleared on each call, so a player whose tint is inactive, or whose guild has no
            // tabard, does not keep an old emblem.
            CompositeClearEmblem(m_composite);
            if (active) {
                const unsigned guild = m_data ? m_data->guild : 0;
                const GuildTabard* tabard = guild ? GuildCliGetGuildTabard(guild) : nullptr;
                // A tabard wins over the plain team colour. The team is passed along with it only
                // in team missions, and a guild without a tabard falls back to the team colour
                // alone.
                if (tabard)
                    CompositeSetEmblem(m_composite, (const uint32_t*)tabard, teams ? n : 0);
                else if (n && teams)
                    CompositeSetTeamColor(m_composite, n);
            }
        }
    } else if (n && teams) {
        if (m_model) {
            // The flag records that effect 10 is on the model, so repeated calls add it once and
            // only renew its colour.
            if (!(m_charFlags & CHAR_VIEW_FLAG_TINT)) {
                ModelAddEffect(m_model, 10);
                m_charFlags |= CHAR_VIEW_FLAG_TINT;
            }
            uint32_t argb = 0;
            ConstColorGetTeamArgb(&argb, n);
            // The packed colour is spread into red, green, blue, alpha from 0 to 1: 0xFFFF8000
            // gives 1.0, about 0.502, 0.0 and 1.0.
            const float parts[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                                    (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f};
            uint32_t words[4];
            // The texture parameter takes 32-bit words, so the bits of the floats are copied as
            // they are and not converted to integers.
            memcpy(words, parts, sizeof(words));
            ModelSetTextureParam(m_model, 0, words);
        }
    } else if ((m_charFlags & CHAR_VIEW_FLAG_TINT) && !(m_charFlags & CHAR_VIEW_FLAG_GLOW)) {
        // Reached only without a glow, because SetGlow uses the same effect 10 and taking it away
        // would remove the glow too. The flag is cleared even when there is no model.
        if (m_model)
            ModelRemoveEffect(m_model, 10);
        m_charFlags &= ~CHAR_VIEW_FLAG_TINT;
    }
    // A visible label is refreshed because its name colour depends on the same team data.
    if (m_flags & (AV_FLAG_LABEL_MASK | AV_FLAG_HOVER | AV_FLAG_TARGETED))
        RefreshLabel(m_flags, m_flags, true);
}

// ---- pending ghosts ----

IAgentView::PendingGhost* IAgentView::CCharView::NewPendingGhost(const wchar_t* file, uint32_t sequenceId,
                                                                 float duration, uint32_t options) {
    // The record is not on the list yet. The caller fills in the remaining fields and hands it to
    // SubmitPendingGhost, which takes ownership and frees it or queues it.
    void* block = BlockPoolAlloc(&s_charModelGhostPool, sizeof(PendingGhost), "IAgentView::PendingGhost");
    if (!block)
        return nullptr;
    PendingGhost* pending = new (block) PendingGhost();
    pending->view = this;
    pending->duration = duration;
    pending->fileId = 0;
    pending->filename = file ? CharModelCopyName(file) : nullptr;
    pending->options = options;
    pending->sequenceId = sequenceId;
    pending->teamColor = 0;
    pending->ghostFlags = 0;
    pending->modelFlags = 0;
    // The position is taken at request time, so a ghost placed at its point appears where the view
    // was then, even if the file loads much later.
    pending->point = m_position;
    pending->targetAgent = 0;
    return pending;
}

void IAgentView::CCharView::SubmitPendingGhost(PendingGhost* pending) {
    // Only a name that carries an archive file id can wait. Any other name gives 0 and goes
    // straight to creation.
    const unsigned fileId = pending->filename ? ExtractArchiveFileId(pending->filename, nullptr) : 0;
    if (fileId && !ModelPreload(pending->filename)) {
        // The queued record keeps just the id, and the retry makes the path from it again. A
        // nonzero fileId is what RetryPendingGhosts requires of each record.
        delete[] pending->filename;
        pending->filename = nullptr;
        pending->fileId = fileId;
        s_charModelPending.LinkTail(pending);
        return;
    }
    CharModelCreateGhost(*pending);
    CharModelFreePending(pending);
}

void IAgentView::CCharView::RetryPendingGhosts() {
    PendingGhost* pending = s_charModelPending.Head();
    while (pending) {
        // The successor is read first, since the current record may be freed in this pass. Records
        // whose file is still loading stay queued for the next call.
        PendingGhost* next = s_charModelPending.Next(pending);
        if (!pending->fileId) {
            AssertFail("curr->fileId", __FILE__, __LINE__);
            CharModelFreePending(pending);
        } else {
            wchar_t path[4];
            ArchiveFileIdToPath(pending->fileId, path);
            if (ModelPreload(path)) {
                // Once the file is ready the record is freed whether or not a ghost came of it, so
                // a failed creation is not tried again.
                pending->filename = CharModelCopyName(path);
                if (pending->filename)
                    CharModelCreateGhost(*pending);
                CharModelFreePending(pending);
            }
        }
        pending = next;
    }
}

void CharViewRetryPendingGhosts() {
    IAgentView::CCharView::RetryPendingGhosts();
}

void IAgentView::CCharView::PlayViewGhost(unsigned fileId, unsigned targetAgent) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    if (path[0])
        PlayViewGhostFile(path, targetAgent);
}

void IAgentView::CCharView::PlayViewGhostFile(const wchar_t* file, unsigned targetAgent) {
    PendingGhost* pending = NewPendingGhost(file, 0, 0.0f, PENDING_GHOST_OPTION_LINK);
    if (!pending)
        return;
    // Sequence and duration stay 0 here. Given the link option, the file itself decides whether it
    // is hung on the model or played as a ghost.
    pending->modelFlags = IsFocus() ? 8 : 0;
    pending->targetAgent = targetAgent;
    SubmitPendingGhost(pending);
}

// Drops waiting ghosts that this view asked for or that aim at its agent.
void CharViewDestroyPendingGhosts(const IAgentView::CCharView* view) {
    IAgentView::PendingGhost* pending = s_charModelPending.Head();
    while (pending) {
        IAgentView::PendingGhost* next = s_charModelPending.Next(pending);
        // The id is tested first because 0 also means no target: a view without an agent would
        // otherwise match every record that has none.
        if (pending->view == view || (view->AgentId() && pending->targetAgent == view->AgentId()))
            CharModelFreePending(pending);
        pending = next;
    }
}

void CharViewFreePendingGhosts() {
    while (IAgentView::PendingGhost* pending = s_charModelPending.Head())
        CharModelFreePending(pending);
}

unsigned CharViewPendingGhostCount() {
    return s_charModelPending.Count();
}

void CharViewClearModelPools() {
    // The records go before their pool, since they own file names from the heap and are still on
    // the list. The link pool is cleared without visiting any view, so views must have given up
    // their links by then.
    CharViewFreePendingGhosts();
    CharViewClearDances();
    s_charModelItemViews.Clear();
    BlockPoolClear(&s_charModelLinkPool);
    BlockPoolClear(&s_charModelGhostPool);
}

// ---- link objects ----

uint32_t IAgentView::CCharView::LinkObjectKey(unsigned kind, HModel model, unsigned index) const {
    // Kinds 4, 5 and 7 are pairs, with index 0 on the right and 1 on the left. Kinds without a
    // fixed point use the key of the model's file.
    uint32_t key;
    switch (kind) {
        case 0: case 9: key = CHAR_MODEL_KEY_LEFT; break;
        case 2: key = 0x9A20u; break;
        case 3: key = 0x8EBFu; break;
        case 4: case 5: case 7: key = index ? CHAR_MODEL_KEY_LEFT : CHAR_MODEL_KEY_RIGHT; break;
        case 8: key = CHAR_MODEL_KEY_RIGHT; break;
        case 10: key = 0x2AE38Fu; break;
        default: key = model ? ModelGetFileKey(model) : 0; break;
    }
    // A key the animation set has no point for falls back to the default, so the result depends on
    // the set in use when this is called.
    if (!key || !AvAnimHasAttachPoint(AnimSet(), key))
        key = CHAR_MODEL_KEY_DEFAULT;
    return key;
}

// Option 0x1 refuses a second copy of a kind and key, and option 0x2 attaches without asking
// whether the file is loaded. Without 0x2 an unloaded file attaches nothing and nothing is queued,
// so the caller has to ask again.
void IAgentView::CCharView::AttachLinkObject(unsigned kind, uint32_t key, const wchar_t* file, float scale,
                                             uint32_t options) {
    if (IsDead() || !m_model || !file)
        return;
    if (!(options & 0x2) && !ModelPreload(file))
        return;
    if (options & 0x1)
        for (LinkObject* o = m_linkObjects.Head(); o; o = m_linkObjects.Next(o))
            if (o->kind == kind && o->key == key && !o->fading)
                return;
    // A file scale other than 1 on the character's model replaces the scale that was passed: with
    // 1.5 there, a request for 1.0 is linked at 1.5.
    const float fileScale = ModelGetFileScale(m_model);
    if (fileScale != 1.0f)
        scale = fileScale;
    void* block = BlockPoolAlloc(&s_charModelLinkPool, sizeof(LinkObject), "IAgentView::LinkObject");
    if (!block)
        return;
    LinkObject* link = new (block) LinkObject();
    link->kind = kind;
    link->key = key;
    link->fading = 0;
    link->models[0] = link->models[1] = nullptr;
    m_linkObjects.LinkTail(link);
    const unsigned count = kind == 4 || kind == 5 || kind == 7 ? 2 : 1;
    for (unsigned i = 0; i < count; ++i) {
        HModel model = ModelCreate(file, &m_position, 2, nullptr);
        if (!model)
            continue;
        if (scale != 0.0f && scale != 1.0f)
            ModelSetScale(model, scale);
        ModelSetGrParam(model, 2);
        ModelLink(m_model, model, LinkObjectKey(kind, model, i), 2);
        // The record keeps the handle until CharModelFreeLink closes it. A model that could not be
        // made leaves null here, which the detach code skips.
        link->models[i] = model;
    }
}

// Stops the emitters and keeps the models until the last particles are gone. The longest time of
// the pair counts: 0.4 and 0.9 wait 0.9. If nothing remains to fade, the record is freed at once.
void IAgentView::CCharView::DetachLinkObject(unsigned kind, uint32_t key) {
    LinkObject* o = m_linkObjects.Head();
    while (o) {
        LinkObject* next = m_linkObjects.Next(o);
        if (o->kind == kind && o->key == key && !o->fading) {
            float t = 0.0f;
            for (HModel model : o->models)
                if (model)
                    t = fmaxf(t, ModelStopEmitters(model, true));
            if (t <= 0.0f) {
                CharModelFreeLink(o, this);
            } else {
                o->fading = 1;
                // The trigger carries kind and key and not the record, because DetachLinkObjects
                // may free the record before the time is up. OnLinkFadeEnd then simply finds no
                // match.
                CreateViewTrigger(t, TRIGGER_TYPE_LINK_FADE_END, kind, (void*)(uintptr_t)key);
            }
        }
        o = next;
    }
}

// Searches from the head after each detach, since that call may free several records. It ends
// because each record found is either freed or marked as fading, and fading ones are passed over.
void IAgentView::CCharView::FadeLinkObjectsOfKind(unsigned kind) {
    for (;;) {
        LinkObject* found = nullptr;
        for (LinkObject* o = m_linkObjects.Head(); o && !found; o = m_linkObjects.Next(o))
            if (o->kind == kind && !o->fading)
                found = o;
        if (!found)
            return;
        DetachLinkObject(kind, found->key);
    }
}

// With now set, records are freed at once, including those already fading; otherwise they only
// begin to fade. Records of keptKind are left alone in both cases.
void IAgentView::CCharView::DetachLinkObjects(bool now, unsigned keptKind) {
    LinkObject* o = m_linkObjects.Head();
    while (o) {
        LinkObject* next = m_linkObjects.Next(o);
        if (o->kind != keptKind) {
            if (now) {
                CharModelFreeLink(o, this);
            } else if (!o->fading) {
                DetachLinkObject(o->kind, o->key);
                // The detach may have freed records after this one.
                next = m_linkObjects.Head();
                // Starting again from the head, the records that need nothing more are skipped, so
                // each turn of the outer loop detaches something new.
                while (next && (next->kind == keptKind || next->fading))
                    next = m_linkObjects.Next(next);
            }
        }
        o = next;
    }
}

void IAgentView::CCharView::OnLinkFadeEnd(CTrigger* trigger) {
    const unsigned kind = trigger->value;
    const uint32_t key = (uint32_t)(uintptr_t)trigger->object;
    LinkObject* o = m_linkObjects.Head();
    while (o) {
        LinkObject* next = m_linkObjects.Next(o);
        // Only fading records are taken, so a link attached anew under the same kind and key lives
        // on.
        if (o->kind == kind && o->key == key && o->fading)
            CharModelFreeLink(o, this);
        o = next;
    }
}

// ---- items and equipment slots ----

namespace {

// The stance and weapon sound class a main-hand item of a type gives.
void CharModelStanceOfType(unsigned type, unsigned item, unsigned* stance, unsigned* soundClass) {
    *soundClass = 0;
    // Type 6 gives stance 3 or 6 depending on a value of the item itself, and types 22 and 26 take
    // their sound class from the item's modifier. Types not listed, including that of an empty
    // hand, give stance 0 and sound class 0.
    switch (type) {
        case 2: *stance = 2; *soundClass = 2; break;
        case 5: *stance = 4; *soundClass = 1; break;
        case 6: *stance = ItemCliGetItemArgbC(item) ? 3 : 6; break;
        case 15: *stance = 3; *soundClass = 3; break;
        case 22: *stance = 7; *soundClass = AvSoundMaterialOfType(ItemCliGetModifierB(item)); break;
        case 26: *stance = 8; *soundClass = AvSoundMaterialOfType(ItemCliGetModifierB(item)); break;
        case 27: *stance = 2; *soundClass = 7; break;
        case 28: case 42: *stance = 5; break;
        case 32: *stance = 9; *soundClass = 4; break;
        case 35: *stance = 10; *soundClass = 5; break;
        case 36: *stance = 11; *soundClass = 6; break;
        default: *stance = 0; break;
    }
}

void CharModelLogUnreported(const IAgentView::CCharView* view, unsigned item) {
    const wchar_t* name = view->GetDisplayName();
    LogMsgW(LOG_SEVERITY_WARNING, L"(AgentId=%d) equipped unreported item #%d %ls", (int)view->AgentId(), (int)item,
            name ? name : L"");
}

// An item's type, 46 for none; an item the item client does not know
// (the server named it before describing it) is held as none.
unsigned CharModelItemType(const IAgentView::CCharView* view, unsigned* item) {
    if (!*item)
        return CHAR_ITEM_TYPE_NONE;
    // The caller's id is cleared through the pointer, so SetItems stores 0 for an unknown item and
    // does not look it up again.
    if (!ItemCliValidate(*item)) {
        CharModelLogUnreported(view, *item);
        *item = 0;
        return CHAR_ITEM_TYPE_NONE;
    }
    return ItemCliGetData(*item).type;
}

}  // namespace

// Updates only the record of what is held, the sound class and the stance. What the hands show is
// changed separately, by ShowHand or SetViewSlotItem.
void IAgentView::CCharView::SetItems(unsigned mainItem, unsigned offItem) {
    const unsigned mainType = CharModelItemType(this, &mainItem);
    const unsigned offType = CharModelItemType(this, &offItem);
    m_mainItem = (uint16_t)mainItem;
    m_offItem = (uint16_t)offItem;
    m_mainItemType = (uint8_t)mainType;
    m_offItemType = (uint8_t)offType;
    unsigned stance = 0, soundClass = 0;
    CharModelStanceOfType(mainType, mainItem, &stance, &soundClass);
    // A shield gives stance 1 but leaves the sound class of the main item: type 2 with a shield
    // has stance 1 and sound class 2. Types 22 and 36 keep their own stances 7 and 11.
    if (offType == CHAR_MODEL_TYPE_SHIELD && mainType != 22 && mainType != 36)
        stance = 1;
    m_weaponSoundClass = (uint8_t)soundClass;
    SetStance(stance);
}

void IAgentView::CCharView::SetStance(unsigned stance) {
    // An unchanged stance returns early, so equipping a similar item does not restart the idle
    // animation.
    if (stance == m_weaponSet)
        return;
    m_weaponSet = (uint8_t)stance;
    // Only the two idle animations are chosen again. Any other runs on, and the new stance is
    // there for the next choice.
    if (m_animation == CHAR_ANIM_IDLE || m_animation == CHAR_ANIM_COMBAT_IDLE)
        PlayAnimationById(this, ChooseAnimation(this));
}

void IAgentView::CCharView::SetViewSlotItem(unsigned slot, unsigned item) {
    if (slot >= COMPOSITE_SLOTS)
        return;
    // A null composite names the controlled character's to the composites:
    // a view without one has no slots.
    if (m_composite)
        CompositeSetSlotItem(m_composite, slot, item, 0);
    // The alternative composite takes only the two hands. Writing both composites keeps the own
    // one up to date during a transformation, so its hands are right when it ends.
    if (slot < 2 && m_compositeAlt)
        CompositeSetSlotItem(m_compositeAlt, slot, item, 0);
}

// Kinds 0 and 1 are the hands; kinds 2-8 are the worn slots (armour and
// costumes), which go to the composite's slot of that kind and leave the
// hands, their stance and the form weapons alone.
void IAgentView::CCharView::EquipItem(unsigned hand, unsigned item) {
    if (hand >= COMPOSITE_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "(AgentId=%d) equipped item #%d in hand %u", (int)m_agentId, (int)item, hand);
        return;
    }
    if (!ItemCliValidate(item)) {
        CharModelLogUnreported(this, item);
        return;
    }
    if (hand > 1) {
        SetViewSlotItem(hand, item);
        return;
    }
    // The items are stored before ShowHand, because the form functions it may call read
    // m_mainItem, m_offItem and the type.
    SetItems(hand == 0 ? item : m_mainItem, hand == 1 ? item : m_offItem);
    ShowHand(hand, item);
}

void IAgentView::CCharView::UnequipItem(unsigned hand) {
    if (hand >= COMPOSITE_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "(AgentId=%d) unequipped hand %u", (int)m_agentId, hand);
        return;
    }
    if (hand > 1) {
        SetViewSlotItem(hand, 0);
        return;
    }
    // An already empty hand returns here, so linked form weapons are not faded and attached again
    // for nothing.
    if ((hand == 0 ? m_mainItemType : m_offItemType) == CHAR_ITEM_TYPE_NONE)
        return;
    SetItems(hand == 0 ? 0 : m_mainItem, hand == 1 ? 0 : m_offItem);
    ShowHand(hand, 0);
}

// A form can replace both hands, so a change in either one applies it again. The off-hand form bit
// acts on the main hand only, and a change of the other hand then goes straight to its slot.
void IAgentView::CCharView::ShowHand(unsigned hand, unsigned item) {
    const uint32_t status = m_dataVisible.status;
    if (status & CHAR_MODEL_FORM_MASK)
        ApplyFormWeapons();
    else if (hand == 0 && (status & CHAR_MODEL_OFF_FORM))
        ApplyOffFormWeapons();
    else
        SetViewSlotItem(hand, item);
}

// Empties the slots and then the record, which also sets the stance to 0.
void IAgentView::CCharView::DropHeldItems() {
    SetViewSlotItem(0, 0);
    SetViewSlotItem(1, 0);
    SetItems(0, 0);
}

void IAgentView::CCharView::FadeFormWeapons() {
    for (unsigned kind = 7; kind <= 10; ++kind)
        FadeLinkObjectsOfKind(kind);
}

// Clears old form weapons, then decides for each hand whether it shows its item or a linked model.
// The slot of a hand with a linked model is emptied, so the two are not seen together.
void IAgentView::CCharView::ApplyFormWeapons() {
    FadeFormWeapons();
    const uint32_t status = m_dataVisible.status;
    // The form code has two parts: bits 16-23 choose the main form and bits 24-30 an off-hand
    // variant. Status 0x02010000 is form 1 with variant 2.
    const unsigned h = (status >> 16) & 0xFF;
    // With both hands empty nothing more is done, except for form 5, which shows its weapon even
    // then.
    if (!m_mainItem && !m_offItem && h != 5)
        return;
    if (m_mainItemType == 6 || !(status & CHAR_MODEL_FORM_MASK)) {
        SetViewSlotItem(0, m_mainItem);
        SetViewSlotItem(1, m_offItem);
        // Storing the items again works out the stance from their types, which undoes a stance set
        // by an earlier form.
        SetItems(m_mainItem, m_offItem);
        return;
    }
    unsigned stance = 0, mainModel = 0, offModel = 0, offKind = 0;
    switch (h) {
        case 1: stance = 11; mainModel = 369360; break;
        case 2: stance = 1; mainModel = 369359; offModel = 369356; offKind = 10; break;
        case 3:
            if (m_mainItemType != 2 && m_mainItemType != 27)
                return;     // the hands keep their items
            stance = 1;
            mainModel = 14392;
            break;
        case 4: stance = 9; mainModel = 14392; offModel = 158394; offKind = 8; break;
        case 5: stance = 2; mainModel = 14392; break;
        default: break;
    }
    const unsigned off = (status >> 24) & 0x7F;
    // The variant is applied after the form and overrides it. Form 1 with variant 2 and a main
    // item of type 2 keeps main model 369360, but ends with stance 9 instead of 11 and model
    // 230701 of kind 8 in the off hand.
    if (off == 1) {
        offModel = 175885;
        offKind = 8;
    } else if (off == 2 && m_mainItemType == 2) {
        stance = 9;
        offModel = 230701;
        offKind = 8;
    }
    if (mainModel) {
        SetViewSlotItem(0, 0);
        CharModelAttachFile(this, 9, mainModel);
    } else {
        SetViewSlotItem(0, m_mainItem);
    }
    if (offModel) {
        SetViewSlotItem(1, 0);
        CharModelAttachFile(this, offKind, offModel);
    } else {
        SetViewSlotItem(1, m_offItem);
    }
    // A stance of 0 here means the form names none, and the one from the items stays.
    if (stance)
        SetStance(stance);
}

void IAgentView::CCharView::ApplyOffFormWeapons() {
    // A form shows its own weapons (ApplyFormWeapons): the off-hand form
    // bit counts only without one, and must not take them away.
    if (m_dataVisible.status & CHAR_MODEL_FORM_MASK)
        return;
    // From here only the main hand's slot is written; the off-hand item stays as it is.
    FadeFormWeapons();
    if (!m_mainItem)
        return;
    if (m_mainItemType == 6 || !(m_dataVisible.status & CHAR_MODEL_OFF_FORM)) {
        SetViewSlotItem(0, m_mainItem);
        return;
    }
    static const struct {
        uint8_t type;
        uint8_t kind;
        uint32_t file;
    } CHAR_MODEL_OFF_FORMS[] = {
        {2, 9, 153621},  {5, 8, 153624},  {15, 8, 153627}, {22, 9, 153630}, {26, 9, 153633},
        {27, 9, 153636}, {32, 7, 164529}, {35, 8, 265607}, {36, 9, 265608},
    };
    // Kind 7 attaches a pair, one model on each side, while 8 and 9 attach a single one on the
    // right or left. A type missing from the table leaves the slot untouched.
    for (const auto& row : CHAR_MODEL_OFF_FORMS) {
        if (row.type == m_mainItemType) {
            SetViewSlotItem(0, 0);
            CharModelAttachFile(this, row.kind, row.file);
            return;
        }
    }
}

// For a player the flags come from the item class in the given slot; for others the slot is
// ignored and the model's data flags are used.
uint32_t IAgentView::CCharView::AttachFlags(unsigned slot) const {
    uint32_t f = 0;
    if (IsPlayer())
        f = m_composite ? CompositeGetSlotClassFlags(m_composite, slot) : 0;
    else
        f = m_model ? ModelGetDataFlags(m_model) : 0;
    static const uint32_t map[8][2] = {{0x1, 0x1},     {0x800, 0x2},  {0x400, 0x4},  {0x2000, 0x10},
                                       {0x10, 0x20},   {0x8, 0x40},   {0x80, 0x80},  {0x100, 0x100}};
    uint32_t result = 0;
    // The rows add up: 0x2400 gives 0x10 and 0x4, so 0x14. If no row matches, 0x4000 gives 0x200
    // alone, and without that bit the result is 8.
    for (const auto& row : map)
        if (f & row[0])
            result |= row[1];
    if (f & 0x4000)
        result |= 0x200;
    else if (!result)
        result = 8;
    return result;
}


// ---- glow and tint switch ----

void IAgentView::CCharView::SetGlow(unsigned glow) {
    if (glow >= CONST_GLOWS) {
        LogMsg(LOG_SEVERITY_WARNING, "SetGlow(agent %u): no glow %u", m_agentId, glow);
        return;
    }
    // Both flags are set even without a model. The glow shares effect 10 with the team tint, so
    // the tint flag says the effect is on, and the glow flag keeps ApplyTint from removing it.
    m_charFlags |= CHAR_VIEW_FLAG_TINT | CHAR_VIEW_FLAG_GLOW;
    if (!m_model)
        return;
    ModelAddEffect(m_model, 10);
    // The table keeps 0x00RRGGBB: red is bits 16-23.
    const uint32_t rgb = ConstGlowGet(glow)->rgb;
    const float parts[4] = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
                            1.0f};
    uint32_t words[4];
    memcpy(words, parts, sizeof(words));
    ModelSetTextureParam(m_model, 0, words);
}

void IAgentView::CCharView::SetTeamTintEnabled(bool on) {
    // The stored flag has the opposite sense of the argument: it is set while the tint is off.
    if (on)
        m_charFlags &= ~CHAR_VIEW_FLAG_NO_TEAM_TINT;
    else
        m_charFlags |= CHAR_VIEW_FLAG_NO_TEAM_TINT;
    ApplyTint();
}

// ---- voice and lip sync ----

void IAgentView::CCharView::PlayCharSound(const wchar_t* file, uint32_t flags) {
    // One voice at a time: a new request is dropped while the last one plays. A finished sound is
    // released here, at the next call.
    if (m_voiceSound) {
        if (SoundIsPlaying(m_voiceSound))
            return;
        CharViewCloseHandle(m_voiceSound);
    }
    if (!file)
        return;
    // The handle is needed to tell later whether the voice still plays and to drive the lip sync,
    // so the flag that would give none is cleared.
    flags &= ~(uint32_t)SND_FLAG_NO_HANDLE;
    if (IsPlayer())
        flags |= SND_FLAG_PRIORITY;
    const float position[3] = {m_position.x, m_position.y, m_position.z};
    m_voiceSound = SoundPlay3d(file, flags, position, 0.0f);
    if (m_voiceSound && (flags & CHAR_MODEL_SOUND_LIP_SYNC))
        StartLipSync(m_voiceSound);
}

void IAgentView::CCharView::StartLipSync(HSound sound) {
    if (m_lipSyncSound)
        StopLipSync();
    if (m_lipSyncSound) {
        AssertFail("!m_lipSyncSound", __FILE__, __LINE__);
        return;
    }
    if (!sound)
        return;
    // The lip sync holds its own handle, so it and the voice can be closed independently of each
    // other.
    m_lipSyncSound = (HSound)HandleDuplicate(sound);
    if (m_model)
        ModelPlaySequenceBlend(m_model, CHAR_MODEL_LIP_SEQUENCE, 1.0f, 0);
}

// Stops the sound itself as well as the mouth. The sequence is stopped even when no lip-sync sound
// is held.
void IAgentView::CCharView::StopLipSync() {
    if (m_lipSyncSound) {
        if (SoundIsPlaying(m_lipSyncSound))
            SoundStop(m_lipSyncSound, 0);
        CharViewCloseHandle(m_lipSyncSound);
    }
    if (m_model)
        ModelStopSequence(m_model, CHAR_MODEL_LIP_SEQUENCE);
}

// ---- the NPC marker ----

void IAgentView::CCharView::ShowNpcMarker(unsigned markerKind) {
    if (markerKind >= CONST_NPC_BANGS) {
        LogMsg(LOG_SEVERITY_WARNING, "ShowNpcMarker(agent %u): no marker kind %u", m_agentId, markerKind);
        return;
    }
    const ConstNpcBang* marker = ConstNpcBangGet(markerKind);
    const uint32_t recordFlags = CharViewRecordFlags(m_charId);
    // Record flag 0x40 is tested before 0x80, so with both set the second file is used; with
    // neither it is the first.
    const uint32_t fileId =
        (recordFlags & 0x40) ? marker->fileIds[1] : (recordFlags & 0x80) ? marker->fileIds[2] : marker->fileIds[0];
    // Fades markers of every other kind. One of the same kind stays, and option 0x1 in the attach
    // below then keeps it from being doubled.
    for (;;) {
        LinkObject* other = nullptr;
        for (LinkObject* o = m_linkObjects.Head(); o && !other; o = m_linkObjects.Next(o))
            if (o->kind == 3 && o->key != markerKind && !o->fading)
                other = o;
        if (!other)
            break;
        DetachLinkObject(3, other->key);
    }
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    AttachLinkObject(3, markerKind, path, 1.0f, 3);
    m_charFlags |= CHAR_VIEW_FLAG_NPC_MARKER;
    // The label masks are applied after the flag has changed, here and in HideNpcMarker.
    ManagerApplyLabelMasks(this);
}

void IAgentView::CCharView::HideNpcMarker() {
    FadeLinkObjectsOfKind(3);
    m_charFlags &= ~CHAR_VIEW_FLAG_NPC_MARKER;
    ManagerApplyLabelMasks(this);
}

// ---- item views dropping from a character ----

void IAgentView::CCharView::RegisterItemView(unsigned itemAgent, unsigned ownerAgent) {
    s_charModelItemViews.Add({itemAgent, ownerAgent});
}

// Starts the drop of each item view registered to this owner and forgets the pair, even if the
// item's view can no longer be found.
void IAgentView::CCharView::ReleaseItemViews() {
    for (unsigned i = 0; i < s_charModelItemViews.Count();) {
        const CharModelItemView pair = s_charModelItemViews[i];
        if (pair.ownerAgent != m_agentId) {
            ++i;
            continue;
        }
        if (IAgentView* itemView = ManagerFindItemAgent(pair.itemAgent))
            ItemViewStartDrop(itemView, true);
        // The last entry moves into the gap, so i is not advanced: the moved pair still has to be
        // looked at.
        s_charModelItemViews[i] = s_charModelItemViews[s_charModelItemViews.Count() - 1];
        s_charModelItemViews.Truncate(s_charModelItemViews.Count() - 1);
    }
}

unsigned CharViewRegisteredItemViews(unsigned ownerAgent) {
    unsigned count = 0;
    // An owner of 0 counts all pairs.
    for (const CharModelItemView& pair : s_charModelItemViews)
        if (!ownerAgent || pair.ownerAgent == ownerAgent)
            ++count;
    return count;
}
