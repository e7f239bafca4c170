// Test support: the English wording of the development data set's strings
// (TestUiDataOptions::legible, testuidata.h): string id -> text, each
// written from the role the code's constant gives the id on the screens a
// player meets on the way into the game and in it (the login screen and its
// dialogs, character select and creation, the game view, the inventory,
// the merchant, trade, the store, the options and the message boxes),
// with the placeholders (%str1%, %num1%, ...) of the ids that take them.
#pragma once
#include <map>
#include <string>

const std::map<unsigned, std::wstring>& TestUiEnglishTexts();
// The text of an id whose role nothing names: a short neutral word and
// the id's placeholders (placeholders: " %str1%" and the like, or empty).
std::wstring TestUiNeutralText(const std::wstring& placeholders);
