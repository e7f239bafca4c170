// Character models, items and attachments: the composite and model of the
// view, its name and colours, the team tint, the ghosts a view asks for
// (waiting for their files when needed), the linked models and the attach
// flags of the equipment slots.  Items of hands, form weapons,
// transformations, glows, voices and the item views dropping from a
// character are not built yet.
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
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/const/constcolor.h"
#include "qv/const/constfx.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/pref/prapi.h"

namespace {

CBlockPool s_charModelLinkPool;
CBlockPool s_charModelGhostPool;
TList<IAgentView::PendingGhost> s_charModelPending(LINK_OFFSET(IAgentView::PendingGhost, link));

const uint32_t CHAR_MODEL_KEY_LEFT = 0x5F19EA9Bu;
const uint32_t CHAR_MODEL_KEY_RIGHT = 0x0932B878u;
const uint32_t CHAR_MODEL_KEY_DEFAULT = 0x8EBFu;
const uint32_t CHAR_MODEL_KEY_PAIRED = 0x1D0CF4FEu;
const unsigned CHAR_MODEL_MISSION_LINK = 14930;
const unsigned CHAR_MODEL_PREF_HALF_RESOLUTION = 82;

void CharModelNotBuilt(const char* what, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): not built", what, agentId);
}

void CharModelFreePending(IAgentView::PendingGhost* pending) {
    pending->link.Unlink();
    delete[] pending->filename;
    pending->~PendingGhost();
    BlockPoolFree(&s_charModelGhostPool, pending);
}

wchar_t* CharModelCopyName(const wchar_t* name) {
    const size_t n = wcslen(name) + 1;
    wchar_t* copy = new (std::nothrow) wchar_t[n];
    if (copy)
        memcpy(copy, name, n * sizeof(wchar_t));
    return copy;
}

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
    if ((pending.options & PENDING_GHOST_OPTION_LINK) && key && !(dataFlags & 0x200) && parent) {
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
    if (agentId && ((pending.options & PENDING_GHOST_OPTION_FOLLOW) || (fileFlags & 0x10) ||
                    (pending.ghostFlags & 0x8) || (dataFlags & 0x200)))
        AvGhostFollowAgent(ghost, agentId);
    if (pending.targetAgent && AgentIsActive(pending.targetAgent)) {
        if (dataFlags & 0x200)
            AvGhostLinkAgents(ghost, pending.targetAgent);
        else if (fileFlags & 0x20)
            AvGhostFaceAgent(ghost, pending.targetAgent);
    }
    if (pending.teamColor)
        AvGhostSetTeamColor(ghost, pending.teamColor);
    if ((pending.options & PENDING_GHOST_OPTION_SCALE) && view)
        AvGhostSetScale(ghost, view->Radius() / 14.0f);
    HandleCloseSafe(model);
}

}  // namespace

// ---- effects' files ----

bool CharViewEffectPath(unsigned effectId, wchar_t path[4]) {
    path[0] = 0;
    if (effectId >= EFFECTS) {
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

void IAgentView::CCharView::BuildCharModel() {
    DetachLinkObjects(true, 11);
    if (m_animSet) {
        AvAnimCacheRelease(m_animSet);
        m_animSet = nullptr;
    }
    CharViewCloseHandle(m_composite);
    const bool controlled = (m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) != 0;
    const unsigned resolution =
        !controlled && AvMapGetKind() != MISSION_MAP_GAME && !PrefGetFlag(CHAR_MODEL_PREF_HALF_RESOLUTION) ? 1 : 0;
    const float position[3] = {m_position.x, m_position.y, m_position.z};
    HModel model = nullptr;
    float scale = 1.0f;
    const uint32_t value0 = CharCliGetAgentValue0(m_agentId);
    if (value0) {
        m_composite = CompositePlayerCreate(controlled ? (unsigned)COMPOSITE_CREATE_MODEL_FLAG_10 : 0u, resolution, value0,
                                            position, &model, &scale);
        for (unsigned group = 0; group < 5 && m_composite; ++group) {
            const uint32_t d = CharCliGetAgentEntryValueA(m_agentId, group);
            const uint32_t e = CharCliGetAgentEntryValueB(m_agentId, group);
            if (!d)
                continue;
            const unsigned tint = d > 0xFFFF ? d >> 16 : 43;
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
        const uint32_t* record = CharCliGetCharByClassId(m_charId);
        m_composite = CompositePlayerCreate(controlled ? (unsigned)COMPOSITE_CREATE_MODEL_FLAG_10 : 0u, resolution,
                                            record ? record[2] : 0, position, &model, &scale);
    } else {
        m_composite = CompositeCreateForClass(m_agentId, m_charId, &m_position, &model, &scale);
    }
    if (!m_transformKind && model) {
        SetModel(model);
        m_animSet = AvAnimCacheGet(m_model, (CharViewRecordFlags(m_charId) & 0x200) != 0);
    }
    HandleCloseSafe(model);
    if (IsPlayer()) {
        const uint32_t missionType = AvMapGetMissionType();
        if (missionType == 3 || missionType == 19) {
            wchar_t path[4];
            ArchiveFileIdToPath(CHAR_MODEL_MISSION_LINK, path);
            AttachLinkObject(2, 0, path, 1.0f, 3);
        }
    }
    if (controlled && m_composite)
        CompositeSetControlledPlayer(m_composite);
    if (!(scale > 0.05f && scale < 20.0f)) {
        LogMsg(LOG_SEVERITY_WARNING, "BuildCharModel(agent %u): scale %g out of range, 1 used", m_agentId,
               (double)scale);
        scale = 1.0f;
    }
    SetScale(scale, false);
}

void IAgentView::CCharView::RebuildCharModel() {
    unsigned items[COMPOSITE_SLOTS] = {};
    if (m_composite)
        for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot)
            items[slot] = CompositeGetSlotItem(m_composite, slot);
    BuildCharModel();
    for (unsigned slot = 0; slot < COMPOSITE_SLOTS && m_composite; ++slot) {
        if (!items[slot])
            continue;
        CompositeSetSlotItem(m_composite, slot, items[slot], 0);
        if (slot < 2 && m_compositeAlt)
            CompositeSetSlotItem(m_compositeAlt, slot, items[slot], 0);
    }
    ApplyTint();
    PlayAnimationById(this, 6);
}

// ---- names and colours ----

const wchar_t* IAgentView::CCharView::GetDisplayName() const {
    const wchar_t* name = CharCliGetAgentName(m_agentId);
    if (!name)
        return nullptr;
    if (IsPlayer()) {
        const bool controlled = (m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) && CharCliGetControlledName();
        const unsigned guild = m_data ? m_data->guild : m_dataVisible.guild;
        const wchar_t* tag = guild && !controlled ? GuildCliGetTag(guild) : nullptr;
        if (!tag)
            return name;
        unsigned id = 2067;
        if (AvMapGetKind() == MISSION_MAP_OUTPOST) {
            if (guild == GuildCliGetOwnGuildIndex())
                id = 2068;
            else if (GuildCliIsGuildFlagSet(guild) && GuildCliGetGuildEntryValue(guild) > 1)
                id = 32577;
        }
        return TextEncodeIdArgs(id, (unsigned)TEXT_PARAM_CODED1, name, (unsigned)TEXT_PARAM_STR1 + 1, tag, 0u);
    }
    if (IsDead())
        return TextEncodeIdArgs(2027, (unsigned)TEXT_PARAM_CODED1, name, 0u);
    return name;
}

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
        const PlayerEntry* entry = CharCliGetPlayerEntry(m_playerId);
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
            for (unsigned shift = 0; shift < 24; shift += 8)
                dim |= ((((color >> shift) & 0xFF) * 3 / 4) & 0xFF) << shift;
            color = dim;
        }
        return color;
    }
    const MsnTeamTable* parties = MissionCliGetGamePartyTable();
    if (parties && parties->m_count > 1 && m_allegiance == CHAR_ALLEGIANCE_FOE)
        return 0xFFA0A0A0u;
    return base;
}

void IAgentView::CCharView::ApplyTint() {
    if (!(m_flags & AV_FLAG_PICKABLE))
        return;
    const bool teams = (AvMapGetMissionFlags() & 0x40000) != 0;
    const unsigned b = m_data ? m_data->teamColor : 0;
    const bool active = (teams && b) || !(m_charFlags & CHAR_VIEW_FLAG_NO_TEAM_TINT);
    const unsigned n = active ? b : 0;
    if (IsPlayer()) {
        if (m_composite) {
            CompositeClearEmblem(m_composite);
            if (active) {
                const unsigned guild = m_data ? m_data->guild : 0;
                const GuildTabard* tabard = guild ? GuildCliGetGuildTabard(guild) : nullptr;
                if (tabard)
                    CompositeSetEmblem(m_composite, (const uint32_t*)tabard, teams ? n : 0);
                else if (n && teams)
                    CompositeSetTeamColor(m_composite, n);
            }
        }
    } else if (n && teams) {
        if (m_model) {
            if (!(m_charFlags & CHAR_VIEW_FLAG_TINT)) {
                ModelAddEffect(m_model, 10);
                m_charFlags |= CHAR_VIEW_FLAG_TINT;
            }
            uint32_t argb = 0;
            ConstColorGetTeamArgb(&argb, n);
            const float parts[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                                    (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f};
            uint32_t words[4];
            memcpy(words, parts, sizeof(words));
            ModelSetTextureParam(m_model, 0, words);
        }
    } else if ((m_charFlags & CHAR_VIEW_FLAG_TINT) && !(m_charFlags & CHAR_VIEW_FLAG_GLOW)) {
        if (m_model)
            ModelRemoveEffect(m_model, 10);
        m_charFlags &= ~CHAR_VIEW_FLAG_TINT;
    }
    if (m_flags & (AV_FLAG_LABEL_MASK | AV_FLAG_HOVER | AV_FLAG_TARGETED))
        RefreshLabel(m_flags, m_flags, true);
}

// ---- pending ghosts ----

IAgentView::PendingGhost* IAgentView::CCharView::NewPendingGhost(const wchar_t* file, uint32_t sequenceId,
                                                                 float duration, uint32_t options) {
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
    pending->point = m_position;
    pending->targetAgent = 0;
    return pending;
}

void IAgentView::CCharView::SubmitPendingGhost(PendingGhost* pending) {
    const unsigned fileId = pending->filename ? ExtractArchiveFileId(pending->filename, nullptr) : 0;
    if (fileId && !ModelPreload(pending->filename)) {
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
        PendingGhost* next = s_charModelPending.Next(pending);
        if (!pending->fileId) {
            AssertFail("curr->fileId", __FILE__, __LINE__);
            CharModelFreePending(pending);
        } else {
            wchar_t path[4];
            ArchiveFileIdToPath(pending->fileId, path);
            if (ModelPreload(path)) {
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
    pending->modelFlags = IsFocus() ? 8 : 0;
    pending->targetAgent = targetAgent;
    SubmitPendingGhost(pending);
}

void CharViewDestroyPendingGhosts(const IAgentView::CCharView* view) {
    IAgentView::PendingGhost* pending = s_charModelPending.Head();
    while (pending) {
        IAgentView::PendingGhost* next = s_charModelPending.Next(pending);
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
    CharViewFreePendingGhosts();
    BlockPoolClear(&s_charModelLinkPool);
    BlockPoolClear(&s_charModelGhostPool);
}

// ---- link objects ----

uint32_t IAgentView::CCharView::LinkObjectKey(unsigned kind, HModel model, unsigned index) const {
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
    if (!key || !AvAnimHasAttachPoint(AnimSet(), key))
        key = CHAR_MODEL_KEY_DEFAULT;
    return key;
}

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
        link->models[i] = model;
    }
}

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
                CreateViewTrigger(t, TRIGGER_TYPE_LINK_FADE_END, kind, (void*)(uintptr_t)key);
            }
        }
        o = next;
    }
}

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
        if (o->kind == kind && o->key == key && o->fading)
            CharModelFreeLink(o, this);
        o = next;
    }
}

// ---- items and equipment slots ----

void IAgentView::CCharView::SetItems(unsigned mainItem, unsigned offItem) {
    if (mainItem || offItem) {
        LogMsg(LOG_SEVERITY_WARNING, "SetItems(agent %u, %u, %u): items not built", m_agentId, mainItem, offItem);
        return;
    }
    m_mainItem = 0;
    m_offItem = 0;
    m_mainItemType = CHAR_ITEM_TYPE_NONE;
    m_offItemType = CHAR_ITEM_TYPE_NONE;
    m_weaponSet = 0;
    m_weaponSoundClass = 0;
}

uint32_t IAgentView::CCharView::AttachFlags(unsigned slot) const {
    uint32_t f = 0;
    if (IsPlayer())
        f = m_composite ? CompositeGetSlotClassFlags(m_composite, slot) : 0;
    else
        f = m_model ? ModelGetDataFlags(m_model) : 0;
    static const uint32_t map[8][2] = {{0x1, 0x1},     {0x800, 0x2},  {0x400, 0x4},  {0x2000, 0x10},
                                       {0x10, 0x20},   {0x8, 0x40},   {0x80, 0x80},  {0x100, 0x100}};
    uint32_t result = 0;
    for (const auto& row : map)
        if (f & row[0])
            result |= row[1];
    if (f & 0x4000)
        result |= 0x200;
    else if (!result)
        result = 8;
    return result;
}

// ---- not built yet ----

void IAgentView::CCharView::EquipItem(unsigned, unsigned) {
    CharModelNotBuilt("EquipItem", m_agentId);
}

void IAgentView::CCharView::UnequipItem(unsigned) {
    CharModelNotBuilt("UnequipItem", m_agentId);
}

void IAgentView::CCharView::ApplyFormWeapons() {
    CharModelNotBuilt("ApplyFormWeapons", m_agentId);
}

void IAgentView::CCharView::ApplyOffFormWeapons() {
    CharModelNotBuilt("ApplyOffFormWeapons", m_agentId);
}

void IAgentView::CCharView::DropHeldItems() {
    CharModelNotBuilt("DropHeldItems", m_agentId);
}

void IAgentView::CCharView::BeginTransform(unsigned) {
    CharModelNotBuilt("BeginTransform", m_agentId);
}

void IAgentView::CCharView::EndTransform() {
    CharModelNotBuilt("EndTransform", m_agentId);
}

void IAgentView::CCharView::SetGlow(unsigned) {
    CharModelNotBuilt("SetGlow", m_agentId);
}

void IAgentView::CCharView::SetTeamTintEnabled(bool) {
    CharModelNotBuilt("SetTeamTintEnabled", m_agentId);
}

void IAgentView::CCharView::PlayCharSound(const wchar_t*, uint32_t) {
    CharModelNotBuilt("PlayCharSound", m_agentId);
}

void IAgentView::CCharView::StartLipSync(HSound) {
    CharModelNotBuilt("StartLipSync", m_agentId);
}

void IAgentView::CCharView::StopLipSync() {
    CharModelNotBuilt("StopLipSync", m_agentId);
}

void IAgentView::CCharView::ShowNpcMarker(unsigned) {
    CharModelNotBuilt("ShowNpcMarker", m_agentId);
}

void IAgentView::CCharView::HideNpcMarker() {
    CharModelNotBuilt("HideNpcMarker", m_agentId);
}

void IAgentView::CCharView::ReleaseItemViews() {
    CharModelNotBuilt("ReleaseItemViews", m_agentId);
}

void IAgentView::CCharView::RegisterItemView(unsigned itemAgent, unsigned ownerAgent) {
    LogMsg(LOG_SEVERITY_WARNING, "RegisterItemView(item %u, owner %u): not built", itemAgent, ownerAgent);
}
