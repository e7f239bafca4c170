// The character view (interims while it is being built).
#include "qv/agentview/avcharview.h"

#include <math.h>

#include "base/rtl/log.h"

static void CharViewNotBuilt(const char* name) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", name);
}

IAgentView::CCharView::CCharView(unsigned agentId, uint32_t charId, unsigned allegiance, uint32_t playerId)
    : IAgentView(agentId, AGENT_VIEW_TYPE_CHAR), m_animation(CHAR_ANIMATIONS), m_animScale(1.0f), m_animSet(nullptr),
      m_animSetAlt(nullptr), m_attackInterval(0.0f), m_attackModifier(1.0f), m_charId(charId), m_transformKind(0),
      m_composite(nullptr), m_compositeAlt(nullptr), m_data(nullptr), m_dataVisible(), m_alpha(1.0f),
      m_alphaRate(0.0f), m_alphaTarget(1.0f), m_triggerBits(0), m_charFlags(0), m_healthBar{nullptr, nullptr, nullptr, 1.0f, 0},
      m_lipSyncSound(nullptr), m_playerId(playerId), m_seqDuration(0.0f), m_seqId(0), m_seqIndex(SEQ_INDEX_UNDEFINED),
      m_shadow(nullptr), m_voiceSound(nullptr), m_comboState(0), m_allegiance((uint8_t)allegiance),
      m_weaponSoundClass(0), m_streakClass(0), m_skillId(0), m_weaponSet(0), m_mainItemType(CHAR_ITEM_TYPE_NONE),
      m_offItemType(CHAR_ITEM_TYPE_NONE), m_mainItem(0), m_offItem(0) {
    m_actionQueue.SetLinkOffset(LINK_OFFSET(ActionChar, queueLink));
    m_actionSidelineQueue.SetLinkOffset(LINK_OFFSET(ActionChar, queueLink));
    m_effectQueue.SetLinkOffset(LINK_OFFSET(EffectChar, queueLink));
    m_linkObjects.SetLinkOffset(LINK_OFFSET(LinkObject, link));
    m_triggerList.SetLinkOffset(LINK_OFFSET(CTrigger, ownerLink));
    CharViewNotBuilt("CCharView");
}

IAgentView::CCharView::~CCharView() {}

void IAgentView::CCharView::GetSelectStyle(bool targeted, SelectStyle* style) {
    IAgentView::GetSelectStyle(targeted, style);
}
void IAgentView::CCharView::GetLabel(Label* primary, Label* secondary) {
    IAgentView::GetLabel(primary, secondary);
}
void IAgentView::CCharView::Update(float elapsed) {
    IAgentView::Update(elapsed);
}
void IAgentView::CCharView::FlushActions() {
    CharViewNotBuilt("CCharView::FlushActions");
}
bool IAgentView::CCharView::IntersectRay(const float*, const float*, float*) {
    return false;
}
bool IAgentView::CCharView::CollectModels(bool, float, TArray<HGrModel>*) {
    return false;
}
unsigned IAgentView::CCharView::TestFlags(unsigned, float*) {
    return 0;
}
void IAgentView::CCharView::OnTrigger(CTrigger*) {}
void IAgentView::CCharView::SetFade(float, unsigned) {
    CharViewNotBuilt("CCharView::SetFade");
}
void IAgentView::CCharView::SetFocus(bool on) {
    m_charFlags = on ? (m_charFlags | CHAR_VIEW_FLAG_FOCUS) : (m_charFlags & ~CHAR_VIEW_FLAG_FOCUS);
}
void IAgentView::CCharView::RefreshCounted() {
    CharViewNotBuilt("CCharView::RefreshCounted");
}
IAgentView::ActionChar* IAgentView::CCharView::QueueAction(unsigned) {
    CharViewNotBuilt("CCharView::QueueAction");
    return nullptr;
}
IAgentView::EffectChar* IAgentView::CCharView::QueueEffect(unsigned) {
    CharViewNotBuilt("CCharView::QueueEffect");
    return nullptr;
}
void IAgentView::CCharView::ServiceActions() {}
void IAgentView::CCharView::PlayEffects() {}
void IAgentView::CCharView::FreeAction(ActionChar*) {}
void IAgentView::CCharView::SidelineAction(ActionChar*, bool) {}
IAgentView::CTrigger* IAgentView::CCharView::CreateViewTrigger(float, unsigned, uint32_t, void*) {
    CharViewNotBuilt("CCharView::CreateViewTrigger");
    return nullptr;
}
void IAgentView::CCharView::CancelViewTriggers(unsigned) {}
void IAgentView::CCharView::CancelFirstViewTrigger(unsigned) {}
IAgentView::CTrigger* IAgentView::CCharView::FindPendingTrigger(unsigned, const CTrigger*) const {
    return nullptr;
}
void IAgentView::CCharView::ReleaseActionEffects(ActionChar*) {}
void IAgentView::CCharView::ReleaseNullViewAction(uint32_t) {}
void IAgentView::CCharView::AttachActionToTrigger(CTrigger*, ActionChar*) {}
void IAgentView::CCharView::RunAfterActions(void (*procedure)()) {
    procedure();
}
void IAgentView::CCharView::BuildCharModel() {}
const wchar_t* IAgentView::CCharView::GetDisplayName() const {
    return nullptr;
}
uint32_t IAgentView::CCharView::GetNameColor(bool) const {
    return 0;
}
void IAgentView::CCharView::ApplyTint() {}
IAgentView::PendingGhost* IAgentView::CCharView::NewPendingGhost(const wchar_t*, uint32_t, float, uint32_t) {
    return nullptr;
}
void IAgentView::CCharView::SubmitPendingGhost(PendingGhost*) {}
void IAgentView::CCharView::RetryPendingGhosts() {}
void IAgentView::CCharView::PlayViewGhost(unsigned, unsigned) {}
void IAgentView::CCharView::PlayViewGhostFile(const wchar_t*, unsigned) {}
void IAgentView::CCharView::AttachLinkObject(unsigned, uint32_t, const wchar_t*, float, uint32_t) {}
void IAgentView::CCharView::DetachLinkObject(unsigned, uint32_t) {}
void IAgentView::CCharView::DetachLinkObjects(bool, unsigned) {}
uint32_t IAgentView::CCharView::LinkObjectKey(unsigned, HModel, unsigned) const {
    return 0;
}
void IAgentView::CCharView::SetItems(unsigned, unsigned) {}
uint32_t IAgentView::CCharView::AttachFlags(unsigned) const {
    return 8;
}
void IAgentView::CCharView::ShowHealthChange(unsigned, float, float, unsigned, unsigned) {}
void IAgentView::CCharView::PlayHealthEffect(EffectChar*) {}

void CharViewInitialize() {
    CharViewNotBuilt("CharViewInitialize");
}
void CharViewShutdown() {
    CharViewNotBuilt("CharViewShutdown");
}
IAgentView::CCharView* CharViewNull() {
    return nullptr;
}
IAgentView* CharViewCreate(unsigned, unsigned, unsigned, unsigned) {
    return nullptr;
}
bool CharViewSequenceCongested() {
    return false;
}
void CharViewFlushNull() {}
unsigned CharViewSequenceCount() {
    return 0;
}
void CharViewSetAnchor(unsigned, unsigned) {}
void CharViewGetAnchor(unsigned* kind, unsigned* agentId) {
    *kind = 0;
    *agentId = 0;
}
void CharViewSetCritical(uint32_t) {}
uint32_t CharViewTakeCritical() {
    return 0;
}
void CharViewSetActivationOverride(float) {}
float CharViewGetActivationOverride() {
    return INFINITY;
}
unsigned CharActionAnchorRule(unsigned) {
    return CHAR_ANCHOR_KEEPS;
}
uint32_t CharActionKindFlags(unsigned) {
    return 0;
}
void CharViewRetryPendingGhosts() {}
void CharViewCollectStep(float) {}
float CharViewPointerPhase() {
    return 0.0f;
}
HGrMaterial CharViewBarMaterial() {
    return nullptr;
}
HGrModel CharViewPointerModel() {
    return nullptr;
}
const IAgentView::CCharData* CharViewGetVisibleData(IAgentView*) {
    CharViewNotBuilt("CharViewGetVisibleData");
    return nullptr;
}
unsigned CharViewGetStateByte(IAgentView*) {
    return 0;
}
uint32_t CharViewGetNameColor(IAgentView*, unsigned) {
    return 0;
}
uint32_t CharViewGetPlayerId(IAgentView*) {
    return 0;
}
unsigned CharViewGetAllegiance(IAgentView*) {
    return 7;
}
uint32_t CharViewGetCharFlags(IAgentView*) {
    return 0;
}
void CharViewSetFocus(IAgentView*, bool) {}
