// Handlers of the character messages received from the game server, one per
// message (rows that share a handler share its arguments); the dispatch
// functions in qv/char/charclimsg.cpp call them by name with the fields
// reshaped as each handler takes them.  Texts and arrays are valid during
// the call only.  Each handler lives in the file of the records it feeds.
#pragma once
#include <stdint.h>

#include "engine/map/mapparams.h"
#include "qv/char/charclimsg.h"

// Gives the message dispatch its entry points into the client's records, each returning void, so a
// handler cannot report failure to its caller. The pet handlers show the path: control passes into
// the pet table's functions, which change a record and then broadcast to the windows, while an
// agent the table does not hold is logged or ignored there. Agent ids, counts and plain values
// share uint32_t, so the compiler accepts two swapped arguments and position alone carries the
// meaning. Order between messages matters too: a pet rename that arrives before the pet's add is
// logged and dropped.
void CharCliOnAcctNameDataCreate(const wchar_t* text, uint32_t value, uint32_t value2, uint32_t value3,
                                 uint32_t value4, uint32_t value5, uint32_t value6);
void CharCliOnAcctNameDataName(const wchar_t* text);
void CharCliOnAcctNameDataValues(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4, uint32_t value5,
                                 uint32_t value6);
void CharCliOnViewText(const wchar_t* text);
void CharCliOnPartyMemberList(uint32_t value, uint32_t agent);
void CharCliOnSpeedModifier(uint32_t agent, float value, float value2);
void CharCliOnAttribChangeAck(uint32_t agent, uint32_t value);
void CharCliOnAttribStateCreate(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnAttribPointsAvail(uint32_t agent, uint32_t value);
void CharCliOnAttribPointsTotal(uint32_t agent, uint32_t value);
// One count is the only length passed for the three arrays, so a caller cannot describe arrays of
// different sizes; each must hold at least as many entries as the handler reads by that count.
void CharCliOnAttribSetAll(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* values,
                           const uint32_t* values2);
void CharCliOnAttribSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnViewMessage(const wchar_t* text, const wchar_t* text2, uint32_t value, uint32_t value2);
void CharCliOnAgentRemove(uint32_t agent);
void CharCliOnBuffSourceAdd(uint32_t agent, uint32_t agent2, uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnBuffSourceRemove(uint32_t agent, uint32_t value);
void CharCliOnBuffTargetAdd(uint32_t agent, uint32_t agent2, uint32_t value, uint32_t value2, uint32_t value3);
// The second argument here is a value, where CharCliOnBuffTargetAdd takes a second agent in that
// place. Both are uint32_t, so a field list copied from one call to the other would compile with
// its fields shifted by one.
void CharCliOnBuffTargetAddTimed(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, float value4);
// Takes one integer fewer than CharCliOnBuffTargetAddTimed, which puts the float fourth instead of
// fifth.
void CharCliOnBuffTargetExtendTimed(uint32_t agent, uint32_t value, uint32_t value2, float value3);
void CharCliOnBuffTargetRemove(uint32_t agent, uint32_t value);
void CharCliOnScriptFloatPair(float value, float value2);
// The agent comes last, after the floats. An id passed in a float position would convert silently
// and lose precision above 2^24: 16777217 would arrive as 16777216.
void CharCliOnViewFloatTriple(float value, float value2, uint32_t agent);
// The point is a reference, so the caller must have a real MapPoint to bind; there is no null form
// to stand for "no point".
void CharCliOnFloatPointNotice(float value, float value2, const MapPoint& point);
void CharCliOnEmblemShown(uint32_t agent, uint32_t value);
// The three texts sit between the integers and share one type, so their order is the sole thing
// that tells them apart.
void CharCliOnChallengeSet(uint32_t value, const MapPoint& point, uint32_t value2, uint32_t value3,
                           const wchar_t* text, const wchar_t* text2, const wchar_t* text3, uint32_t value4);
void CharCliOnChallengeDone(uint32_t value);
// The length is named in bytes while the pointer steps in 32-bit words. Taken as a byte length, 16
// covers 4 elements, so it must not serve directly as a loop bound over values.
void CharCliOnMapTagBits(uint32_t bytes, const uint32_t* values);
void CharCliOnChallengeRewards(uint32_t value, const wchar_t* text, const wchar_t* text2);
void CharCliOnChallengePosition(uint32_t value, const MapPoint& point, uint32_t value2);
void CharCliOnCompletionNotice(uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnChallengeAdd(uint32_t value, uint32_t value2, const wchar_t* text, const wchar_t* text2,
                           const wchar_t* text3, uint32_t value3);
void CharCliOnChallengeMove(uint32_t value, const MapPoint& point, uint32_t value2);
void CharCliOnChallengeRemove(uint32_t value);
void CharCliOnChallengeCurrent(uint32_t value, const MapPoint& point, uint32_t value2);
void CharCliOnChallengeRewardMore(uint32_t value, const wchar_t* text);
// No length travels with record: caller and handler must agree on its number of words, and a
// change of layout has to be made on both sides at once.
void CharCliOnMonsterClass(uint32_t index, const uint32_t* record, const wchar_t* name);
void CharCliOnMonsterClassComposite(uint32_t agent, uint32_t count, const uint32_t* compositeIds);
void CharCliOnPlayerName(uint32_t value, const wchar_t* text);
void CharCliOnPlayerAdd(uint32_t playerId, uint32_t agent, const uint32_t* record, const wchar_t* name);
void CharCliOnPlayerRemove(uint32_t value);
void CharCliOnClientFlags(uint32_t value);
void CharCliOnTriggerNotify(uint32_t agent, uint32_t agent2, uint32_t value);
void CharCliOnCodedTextPart(const wchar_t* text);
void CharCliOnCodedTextFromPlayer(uint32_t value, uint32_t value2);
void CharCliOnCodedTextFromAgent(uint32_t agent, uint32_t value, const wchar_t* text);
void CharCliOnCodedTextFromName(uint32_t value, const wchar_t* text, const wchar_t* text2);
void CharCliOnCodedTextFromPlayerB(uint32_t value, uint32_t value2);
// Goes to the hero module and then to the pet table with the same arguments. On the pet side an
// agent without a record causes neither a log line nor a broadcast, so a mode that arrives before
// the pet's add is not kept for later.
void CharCliOnAiModeSet(uint32_t agent, uint32_t value);
// The pet table stores agent2 as a plain number in pairValue and does not check that it names an
// existing agent.
void CharCliOnPairValueSet(uint32_t agent, uint32_t agent2);
void CharCliOnSkillBarFlag(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnSkillBarFlags(uint32_t agent, uint32_t value);
void CharCliOnHeroMoveToPoint(uint32_t agent, const MapPoint& point);
void CharCliOnFlagPoint(const MapPoint& point);
void CharCliOnSkillBarActive(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnSkillBarActiveClear(uint32_t agent);
void CharCliOnFileNeeded(uint32_t value);
void CharCliOnScaledValue(uint32_t value, uint32_t value2);
void CharCliOnCompletionNoticeB(uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnEquipPair(uint32_t agent, uint32_t value, uint32_t value2);
// The nine values are separate parameters, not an array. Adding one changes the function's type,
// so declaration, definition and call must change together; an old definition would become a
// separate overload.
void CharCliOnEquipAll(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4,
                       uint32_t value5, uint32_t value6, uint32_t value7, uint32_t value8, uint32_t value9);
void CharCliOnEquipSlot(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnControlledValue(uint32_t value);
void CharCliOnListedAgentAdd(uint32_t agent);
void CharCliOnHeroActivate(uint32_t value, uint32_t agent, uint32_t value2, uint32_t value3);
// recordA and recordB have the same pointer type and no lengths, so swapping them compiles and
// neither can be bounds-checked from the arguments.
void CharCliOnHeroDataAdd(uint32_t heroId, uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4,
                          uint32_t value5, uint32_t value6, uint32_t value7, uint32_t value8, const uint32_t* recordA,
                          const uint32_t* recordB, const wchar_t* name);
void CharCliOnHeroDeactivate(uint32_t agent);
void CharCliOnHeroDisable(uint32_t value);
void CharCliOnHeroEnable(uint32_t value);
// Here count is in entries, not words: entries + 1 moves by a whole CharHeroUnlockEntry.
void CharCliOnHeroUnlockList(uint32_t value, uint32_t count, const CharHeroUnlockEntry* entries);
void CharCliOnHeroValue(uint32_t value, uint32_t value2);
void CharCliOnHint(uint32_t value, const wchar_t* text, uint32_t value2, uint32_t value3, uint32_t value4);
void CharCliOnViewValue(uint32_t value);
void CharCliOnPlayerUiState(uint32_t value);
void CharCliOnStoredValue(uint32_t value);
void CharCliOnDialogText(const CharDialogTextRecord& record);
void CharCliOnDialogTextPart(const wchar_t* text);
void CharCliOnDialogTextEnd(uint32_t agent);
void CharCliOnBitQuery(uint32_t agent, uint32_t value);
void CharCliOnAgentNotice(const CharAgentNoticeRecord& record);
void CharCliOnIntListAppend(uint32_t count, const uint32_t* values);
void CharCliOnUnlockItemList(uint32_t value);
void CharCliOnTraderQuoteList(uint32_t value);
// The names shorts and bytes do not give the element width: all three arrays are read as 32-bit
// words, so shorts[3] lies 12 bytes in, not 6. A packed array must be widened before it is passed.
void CharCliOnMannequinSetup(uint32_t index, uint32_t value, uint32_t value2, const uint32_t* values,
                             const uint32_t* shorts, const uint32_t* bytes);
void CharCliOnMannequinRemove(uint32_t value);
void CharCliOnMannequinValue(uint32_t value, const float* vec, const float* vec2);
void CharCliOnMapInitData(uint32_t count, const uint32_t* values);
void CharCliOnMapInitHeader(const uint32_t* dims, uint32_t value);
void CharCliOnMapRangeUpdate(const uint32_t* range);
void CharCliOnMarkerSet(uint32_t value, const MapPoint& point, uint32_t value2, uint32_t value3, uint32_t value4,
                        const wchar_t* text);
void CharCliOnMarkerRemove(uint32_t value);
void CharCliOnMarkerValueA(uint32_t value, uint32_t value2);
void CharCliOnMarkerValueB(uint32_t value, uint32_t value2);
void CharCliOnMinimapDraw(uint32_t value, uint32_t value2, uint32_t count, const CharKnot* knots);
void CharCliOnMinimapPing(const CharKnot& knot, uint32_t value);
void CharCliOnKeyValue(uint32_t agent, uint32_t value);
// Five length and array pairs, each array with its own length, so they may differ in size. The
// pairs have identical types, and passing them in another order would still compile.
void CharCliOnProgressBits(uint32_t bytes, const uint32_t* values, uint32_t bytes2, const uint32_t* values2,
                           uint32_t bytes3, const uint32_t* values3, uint32_t bytes4, const uint32_t* values4,
                           uint32_t bytes5, const uint32_t* values5);
void CharCliOnProgressBitPair(uint32_t value, uint32_t value2);
void CharCliOnCompletionNoticeC(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4, uint32_t value5);
void CharCliOnCompletionRecords(uint32_t value, const wchar_t* text);
void CharCliOnCompletionRecord(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4);
void CharCliOnProgressBit(uint32_t value, uint32_t value2);
void CharCliOnAgentAppearance(uint32_t agent, uint32_t value);
void CharCliOnAgentName(uint32_t agent, const wchar_t* text);
void CharCliOnMoraleValue(uint32_t agent, uint32_t value);
void CharCliOnAgentStatPair(uint32_t agent, float value, float value2);
void CharCliOnNamedText(uint32_t agent, const wchar_t* text, uint32_t value, const wchar_t* text2);
// The type leads and the agent comes second, unlike the many handlers here that start with the
// agent.
void CharCliOnAgentValue(uint32_t type, uint32_t agent, uint32_t source, uint32_t value);
void CharCliOnPointEffect(const MapPoint& point, uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
// Same order as CharCliOnAgentValue, with a float at the end. The caller must pass a real float:
// the raw bits 0x3f800000 given as an integer would convert to 1065353216.0 instead of 1.0.
void CharCliOnAgentFloat(uint32_t type, uint32_t agent, uint32_t source, float value);
void CharCliOnAgentPointAction(uint32_t agent, const MapPoint& point, float value, uint32_t value2, uint32_t value3,
                               uint32_t value4);
void CharCliOnAgentText(uint32_t agent, const wchar_t* text);
void CharCliOnAgentProfessions(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnAgentPairAction(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnSoundAtPoint(const MapPoint& point, uint32_t value);
void CharCliOnAgentSound(uint32_t agent, uint32_t value);
void CharCliOnNpcDisplayAdd(uint32_t agent, uint32_t value, uint32_t value2);
// Carries no fields, so the handler can work only from state the client already holds.
void CharCliOnMapReset();
void CharCliOnTargetSet(uint32_t agent, uint32_t value);
void CharCliOnTargetClear(uint32_t value, uint32_t value2);
void CharCliOnAgentClassOverride(uint32_t agent, uint32_t value);
void CharCliOnControlledName(const wchar_t* text);
void CharCliOnPlayerGroupValue(uint32_t value, uint32_t value2);
void CharCliOnPlayerLink(uint32_t value, uint32_t value2);
// The names shift on the way to the pet record: agent2 becomes owner, value becomes value3, value2
// becomes value4, and value3 becomes aiMode. A call with 7, 3, a name, 10, 20, 1 stores owner 3,
// value3 10, value4 20 and aiMode 1 for agent 7.
void CharCliOnPetAdd(uint32_t agent, uint32_t agent2, const wchar_t* text, uint32_t value, uint32_t value2,
                     uint32_t value3);
// Releasing an agent that has no pet record logs a warning and broadcasts nothing, so a repeated
// release does not notify the windows twice.
void CharCliOnPetRelease(uint32_t agent);
void CharCliOnPetRename(uint32_t agent, const wchar_t* text);
// The elements are single bytes, unlike the 32-bit arrays of the other handlers, so count equals
// the size in bytes.
void CharCliOnPrefBlob(uint32_t count, const uint8_t* data);
void CharCliOnProfessionBits(uint32_t agent, uint32_t value);
void CharCliOnProfessionSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnStatusNotice();
void CharCliOnValueTextAdd(const wchar_t* text, uint32_t value);
void CharCliOnValueTextClear();
void CharCliOnKeyedTextAdd(uint32_t value, uint32_t value2, const wchar_t* text);
void CharCliOnKeyedTextFlag(uint32_t value);
void CharCliOnKeyedTextSet(uint32_t value, const wchar_t* text);
void CharCliOnAgentState(uint32_t agent);
void CharCliOnScoreDataAppend(uint32_t count, const uint32_t* values);
void CharCliOnViewTexts(uint32_t value, uint32_t value2, uint32_t value3, const wchar_t* text, const wchar_t* text2);
void CharCliOnScoreHistory(uint32_t value, uint32_t value2);
void CharCliOnScoreHistoryUpdate(uint32_t value, uint32_t value2);
void CharCliOnMerchantOpen(uint32_t value, uint32_t value2);
void CharCliOnMerchantAgent(uint32_t agent);
void CharCliOnMerchantOpenList(uint32_t value, const wchar_t* text);
void CharCliOnMerchantValue(uint32_t value, uint32_t value2);
void CharCliOnMerchantOpenData(uint32_t value, uint32_t value2, uint32_t count, const uint32_t* values);
void CharCliOnMerchantOpenPair(uint32_t value, uint32_t value2, uint32_t value3);
// The parameters are full 32-bit integers whatever the name suggests: the type does not hold
// value2 to 0 through 255.
void CharCliOnMerchantOpenByte(uint32_t value, uint32_t value2);
void CharCliOnMerchantOpenFloat(uint32_t value, float value2);
void CharCliOnMerchantOpenFlagged(uint32_t value);
void CharCliOnMerchantCode(uint32_t value);
void CharCliOnMerchantOpenTyped(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4);
void CharCliOnMerchantService(uint32_t value, uint32_t value2);
void CharCliOnAdrenalineAdd(uint32_t agent, uint32_t value);
void CharCliOnAdrenalineClear(uint32_t agent);
void CharCliOnAdrenalineSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnAdrenalineSpend(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnSkillDataBlock(uint32_t bytes, const uint32_t* values);
void CharCliOnIntListPairs();
void CharCliOnSkillCaptureNotice();
void CharCliOnSkillCopiesReplace(uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnIntList2Append(uint32_t count, const uint32_t* values);
void CharCliOnSkillBarHotKey(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
// The single count comes before both arrays, and the scalar value after them is a separate field,
// not a length.
void CharCliOnSkillBarLoad(uint32_t agent, uint32_t count, const uint32_t* skills, const uint32_t* values,
                           uint32_t value);
void CharCliOnOwnedSkills(uint32_t count, const uint32_t* values);
void CharCliOnSkillCopiesAdd(uint32_t value, uint32_t value2);
void CharCliOnSkillCopiesSet(uint32_t value, uint32_t value2);
void CharCliOnSkillCopiesRemove(uint32_t value);
void CharCliOnSkillTemplatePrefs(uint32_t agent, uint32_t value);
// A selector comes before the count, where CharCliOnIntListAppend and CharCliOnIntList2Append
// start with the count. Swapping the two compiles and would make the selector the array's length.
void CharCliOnIntListAppendTo(uint32_t second, uint32_t count, const uint32_t* values);
void CharCliOnUnlockSkillList(uint32_t value);
void CharCliOnSkillPendingRemove(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnSkillPendingAdd(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnRechargeStart(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnRechargeClear(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnRechargeHold(uint32_t agent, uint32_t value, uint32_t value2);
void CharCliOnRechargeStartExact(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, float value4);
// No count is passed, so the number of words behind values is a fixed agreement with the caller.
void CharCliOnStats(const uint32_t* values);
void CharCliOnFactionValueA(uint32_t value);
void CharCliOnFactionValueB(uint32_t value);
void CharCliOnFactionValueC(uint32_t value);
void CharCliOnFactionValueD(uint32_t value);
// Both arguments are unsigned, so a negative amount could travel only in wrapped form: -5 is
// 4294967291, and adding that to 100 in 32 bits gives 95.
void CharCliOnStatDelta(uint32_t value, uint32_t value2);
void CharCliOnVisibilityFlags(uint32_t value, uint32_t value2);
void CharCliOnAgentSummaryFlags(uint32_t agent, uint32_t value);
void CharCliOnAgentSummaryFlagsNotify(uint32_t agent, uint32_t value);
void CharCliOnTeamToken(uint32_t value);
void CharCliOnTitleTierSet(uint32_t value, const uint32_t* pair, const wchar_t* text);
void CharCliOnPlayerTitle(uint32_t value, uint32_t value2);
void CharCliOnTitleValue(uint32_t value, uint32_t value2);
void CharCliOnTitleSet(uint32_t value, const uint32_t* record, const wchar_t* text, const wchar_t* text2);
void CharCliOnTraderValue(uint32_t value, uint32_t value2);
void CharCliOnAgentForget(uint32_t agent);
void CharCliOnMapTagBitsB(uint32_t bytes, const uint32_t* values);
// Takes three single values, where CharCliOnMapTagBitsB takes a length and an array.
void CharCliOnMapTagBitB(uint32_t value, uint32_t value2, uint32_t value3);
void CharCliOnEffectsValues(uint32_t value, uint32_t value2);
void CharCliOnNamedValue(const wchar_t* text, uint32_t value);
