// The chat edit line (the line the player types into): what the chat log
// calls of it.  Not built yet: each logs "not built" and does nothing.
#pragma once

// Resets the edit line's state: recent whisper names, history and both
// fragments (at shutdown the fragments are emptied, their flags kept).
void ChatEditResetState(bool shutdown);
// Sets (true) or removes (false) the edit line's event handler.
void ChatEditSetEventHandler(bool set);
// Adds a name to the recent whisper names.
void ChatEditAddWhisperName(const wchar_t* name);
