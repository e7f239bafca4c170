// Character models in interface views: the light they share and the idle
// pose for what they hold.
#pragma once
#include <stdint.h>

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HModel__;
typedef HModel__* HModel;
struct HGrLightZone__;
typedef HGrLightZone__* HGrLightZone;

// The light of the interface's character models, made by the first view
// that acquires it and destroyed when the last releases it.
void UiCharModelLightAcquire();
void UiCharModelLightRelease();
// Binds the light to the models of a view (a light must be held).
void UiCharModelLightApply(unsigned count, const HGrModel* models);
// The light's zone while one is held, else null.
HGrLightZone UiCharModelLightGetZone();
// One view parameter kept for the interface's model views.
void UiCharModelSetViewParam(uint32_t value);
uint32_t UiCharModelGetViewParam();

// Plays the idle pose for the held item (0: none); loop: keep repeating it.
void UiCharModelPlayIdle(HModel model, unsigned itemId, bool loop);
// The idle sequence id of the letter of a pose ('a' to 'z').
uint32_t UiCharModelIdleSequenceId(char letter);
// The order in which the idle poses are tried for an item type.
const char* UiCharModelIdleOrder(unsigned itemType);
