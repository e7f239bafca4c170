// The chat window's input line: the class pushed on "EditMessage" and
// "EditName", and what the window does with the typed text (composing it
// with the tab's channel, sending it, local commands, the character check,
// texts inserted by other windows).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct GmChat;

// The input-line class, pushed on both edit lines.
int GmChatInputProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Checks the characters of the input text for the tab's channel (tab 6
// does nothing).
void GmChatUpdateTextCheck(GmChat* chat, int tab);
// UI message 0x10000189: a text another window puts into the input line.
void GmChatInsertText(GmChat* chat, const wchar_t* text);
// A notification of "EditMessage" or "EditName" to the chat frame; true
// when handled.
bool GmChatInputOnNotify(GmChat* chat, const FrameNotifyRecord* notify);
