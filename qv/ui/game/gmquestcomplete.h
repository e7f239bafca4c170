// The completion dialog: the game view's child 8, created on the character
// client's completion messages 0x10000150-0x10000154 (CharUiCompletion).
// It plays a reward animation over the whole view, shows the completion
// notes near the top and a rewards blurb near the bottom, posts them to
// the chat, and removes itself once everything has faded.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct CharUiCompletion;

enum : unsigned {
    QUEST_COMPLETE_CHILD_NOTES = 0,
    QUEST_COMPLETE_CHILD_REWARDS = 1,
    QUEST_COMPLETE_STYLE = 0x80,
    QUEST_COMPLETE_LAYER = 6,

    QUEST_COMPLETE_UI_FIRST = 0x10000150,
    QUEST_COMPLETE_UI_MEDAL = 0x10000152,
    QUEST_COMPLETE_UI_MISSION = 0x10000153,
    QUEST_COMPLETE_UI_LAST = 0x10000154,

    QUEST_COMPLETE_COMM_CHANNEL = 10,
    QUEST_COMPLETE_REWARD_SIMPLE = 4,
    CHAR_MISSION_MEDALS = 4,
    COMPLETION_FLAG_PRIMARY = 1,
    COMPLETION_FLAG_SECONDARY = 2,
};

// The model file and sequence a completion message shows; false when it
// shows none (a medal of 4 or more, or a mission completion that gained
// neither primary nor secondary: logged).
struct QuestCompleteModel {
    uint32_t fileId;
    uint32_t sequence;
};
bool GmQuestCompleteChooseModel(unsigned msg, const CharUiCompletion* record, unsigned missionKind, bool partyFlag,
                                QuestCompleteModel* out);

// The rewards blurb of a message's rewards (coded; empty when none is left
// after the faulty ones are logged and left out).
const wchar_t* GmQuestCompleteBlurb(const CharUiCompletion* record);

int GmQuestCompleteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
