// Test support: the interface data a start of the client reads once its
// download is done, written in the system's own formats by the fixture
// writers of the formats' own tests.  A whole start (tools/ and the
// whole-start tests) serves these files from the test file server; a test
// of UiStartup writes them straight into its archive.
//
// What a start reads: the string files of its languages, the form file
// (UI_FORM_FILE, with the forms "SCREEN" and "UiRoot" that place the root
// frame, the Game frame and the title-bar buttons), the glyph
// pages of the UI fonts (every page any font record names), the mark-up
// control's inline image sheet, the model effects file, the sound
// category and reverb files and the body art of the dialog frames.  Each
// file is small and shows a distinct pattern, so a wrong file id shows as a
// wrong picture or a failed parse.
#pragma once
#include <stdint.h>

#include <functional>
#include <map>
#include <vector>

#include "base/rtl/file.h"

// Archive file id -> the file's bytes.
typedef std::map<unsigned, std::vector<uint8_t>> TestUiFiles;

struct TestUiDataOptions {
    // Text languages whose string files are written (all 99 of each).
    std::vector<unsigned> languages = {0};
    // Strings per string file actually written (the rest of a file's ids
    // decode to nothing); each string reads "Text <id>".  The strings of
    // the client's own boxes (buttons, network wait, time-out, login
    // errors) are written besides, with a wording of their own.
    unsigned stringsPerFile = 4;
    // Further strings the screens of a start show (the login's wait and
    // error boxes, the loading screen's lines, the countdown); a file is
    // written up to the highest of its ids.  Those taking parameters carry
    // their placeholders after "Text <id>".  The name and display texts of
    // the keys and key actions are always written, numbered ones with
    // their "%num1%" (and "%num2%").
    std::vector<unsigned> shownStrings = {8,   23,  24,  342, 680,  681,  682,  683,
                                          684, 685, 686, 1130, 1240, 1241, 1253, 1272,
                                          // the login screen's
                                          171, 172, 173, 174, 177, 1276, 1345, 33250, 47364,
                                          82770, 89049, 89050, 89051, 89218,
                                          // the guild window's
                                          4, 510, 511, 512, 526, 527, 533, 534, 535, 536, 537, 31242,
                                          // re-authentication, the appearance pickers, the offer
                                          343, 344, 345, 415, 416, 417, 419,
                                          81865, 81866, 81867, 81868, 81869,
                                          // the account wizards' (titles, pages, buttons, lists)
                                          27, 28, 31, 33, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
                                          55, 56, 57, 76, 78, 79, 80, 91, 92, 110, 111, 118, 120, 123, 124,
                                          125, 126, 127, 129, 136, 137, 138, 140, 146, 147, 148, 149, 150,
                                          151, 152, 153, 154, 160, 162, 297, 298, 314, 323, 339, 341, 447,
                                          // the start menu's items, the world map's caption and
                                          // buttons
                                          843, 844, 846, 847, 848, 849, 850, 851, 852, 853, 854, 855, 856,
                                          1151, 40, 688, 689, 698, 699};
    // The names and descriptions of the development character's skills and
    // of the development missions (TestDevDataTexts, testdevdata.h), with
    // their own wording; a file is written up to the highest of its ids.
    bool gameTexts = true;
    bool form = true;    // false: the form file is left out
    bool fonts = true;   // false: the glyph pages are left out
    // Legible data, the development data set's (DevData.exe): the glyph
    // pages are real glyphs, every character of each range that the font
    // has, rasterised from DejaVu Sans (its bold face for the emphasis,
    // header and banner fonts) at each font record's cell
    // (testuiglyphs.h), in place of the bars; and every string written reads
    // as English: the table of TestUiEnglishTexts (testuitexts.h) is written
    // besides (a file up to the highest of its ids), and an id that neither
    // it nor the wordings above name reads as a short neutral text with its
    // placeholders, never "Text <id>".  TestUiDataBuild answers no files
    // when the font cannot be drawn.
    bool legible = false;
};

// Every file a start reads after the download, by archive file id.
TestUiFiles TestUiDataBuild(const TestUiDataOptions& options = TestUiDataOptions());
// Writes the files into an open archive; false when one cannot be written.
bool TestUiDataWrite(HArchive archive, const TestUiFiles& files);
// The form file's text (profile text, without its byte-order mark).
const wchar_t* TestUiForms();
// The forms of the account creation and edit wizards and their pages.
const wchar_t* TestUiAccountWizardForms();
// The forms of the character-creation frame and its pages.
const wchar_t* TestUiCharCreateForms();
// The gold editor's form ("GmGoldEdit").
const wchar_t* TestUiGoldForms();
// The inventory window's form "Inventory-Bags"; its art (slot backgrounds
// 157726 and 157728 in 20 cells of the 260 x 256 page, on a 256 x 256
// picture, the trash, the cursors and use
// pictures), each file a distinct solid colour per cell, written with
// the writer given (the screen harness's TestWriteCellArt, or an archive's).
const wchar_t* TestUiInventoryForms();
uint32_t TestUiInventoryColour(unsigned fileId, unsigned cell);
bool TestUiWriteInventoryArt(const std::function<bool(unsigned, unsigned, unsigned, unsigned, unsigned,
                                                      const std::function<uint32_t(unsigned)>&)>& writeCells);
// The mission heads-up art: the score boxes' icons (332780, 18 cells of
// 52 x 52 on a 512 x 128 page), each cell a distinct light colour, written
// with the writer given (as TestUiWriteInventoryArt).
uint32_t TestUiMissionHudColour(unsigned cell);
bool TestUiWriteMissionHudArt(const std::function<bool(unsigned, unsigned, unsigned, unsigned, unsigned,
                                                       const std::function<uint32_t(unsigned)>&)>& writeCells);
// The score chart's form ("ScoreChart": the drop list above the graph,
// the scroll bar below it) and its label glyphs (file 111770: '(' to '>',
// solid cells 7 high).
const wchar_t* TestUiScoreChartForms();
std::vector<uint8_t> TestUiScoreChartGlyphs();
// The merchant window's forms ("GmView-Vendor", "GmView-Vendor-Big",
// "VnItem", "VnItem-Detail", "VnQuantity").
const wchar_t* TestUiVendorForms();
// The forms of the dye window, the stylist and the mercenary roster
// ("GmView-Dye", "GmView-Hair", "GmView-StylistOptions",
// "GmView-MercenaryRoster"; part of the development data set) and their
// places as game-view windows ("GmView-Dialog").
const wchar_t* TestUiStyleWindowForms();
const wchar_t* TestUiStyleWindowPlaces();
// The chat window's forms ("GmChat", "GmChat-MessageOnly",
// "GmChat-NameAndMessage") and the party window's place ("GmView-Party").
const wchar_t* TestUiChatPartyForms();
// The form of the game's group header ("UiCtlGroupHeader"), for the
// screens that stack groups (friends, party search).
const wchar_t* TestUiGroupHeaderForm();
// The merchant pages' forms ("VnBuy", "VnBuy-Item", "VnBuy-Item-Detail",
// "VnSell", "VnSell-Item", "VnSell-Item-Detail", "VnPlayerInventory", "VnLearnSkill" and
// the other pages of the merchant window).
const wchar_t* TestUiVendorPageForms();
// The trade window's places ("GmView-Trade", "GmView-Trade-Prompt") and the
// split dialogs' forms ("GmItemSplit", "GmGoldSplit").
const wchar_t* TestUiTradeForms();
// The skill place dialog's forms ("GmSkillPlace", "GmSkillPlace-NotOwned").
const wchar_t* TestUiSkillPlaceForms();
// A true-colour TGA with alpha, top row first: colour(x, y) gives each
// pixel as 0xAARRGGBB.
std::vector<uint8_t> TestUiTga(unsigned width, unsigned height,
                               const std::function<uint32_t(unsigned x, unsigned y)>& colour);
