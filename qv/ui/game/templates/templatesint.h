// What the template windows share inside this folder: their buttons, the
// red warning line shown when a hero went away, and the chat report.
#pragma once
#include <stdint.h>

#include <string>

#include "engine/frame/frame.h"

// A button of the client's look with a coded text id.
unsigned TemplatesButton(unsigned parent, unsigned styles, unsigned child, unsigned textId);
// The warning line (text control with the tip look, red, over the window's
// content): created once as the child.
unsigned TemplatesWarningLine(unsigned parent, unsigned child, const wchar_t* codedText);
// The store's form of a folder path of the list: the list writes "\" for
// the root and "\Sub\" for a folder, the store "" and "Sub\".
std::wstring TemplatesStorePath(const wchar_t* folder);
// Whether a store name lies directly under a folder in the store's form
// (the store's own search also takes names that hold the folder deeper
// down).
bool TemplatesDirectlyUnder(const wchar_t* name, const std::wstring& storeFolder);
// The relative path of a typed name in a folder of the list (a path that
// begins and ends with a backslash).  False when the name would leave the
// folder or is no name: empty, a component that is empty or dots alone ("." and ".."), a
// drive (":"), a forward slash, or a result longer than a store path.
// The result is in the store's form.
bool TemplatesJoinName(const wchar_t* folder, const wchar_t* name, std::wstring* out);
// A coded text posted to the chat log's template channel.
void TemplatesPostChat(const wchar_t* codedText);
// An edit's text (at most limit characters).
std::wstring TemplatesEditText(unsigned edit, unsigned limit);
// Width and height of a child laid out at a width; 0 when absent or hidden.
float TemplatesWidthAt(unsigned frame, float width);
float TemplatesHeightAt(unsigned frame, float width);
