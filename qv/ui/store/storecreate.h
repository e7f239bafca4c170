// The store account creation pages (storecreate.cpp), their requirement
// indicator (storeerror.cpp) and the phone payment page (storephone.cpp).
//
// CreateNew (personal details) and CreateLogin (account name, password)
// check their fields as they are typed: one rule bit per requirement, one
// indicator per rule.  After every rule update a page raises notification 6
// with 1 when its rule word is complete (CreateNew 31, CreateLogin 7); the
// CreateLogin page reports only while it is enabled.  Class message 70
// (param2: the zeroed StoreAccountRecord of storeapi.h) writes a page's
// fields into the record.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Children of CreateNew.
enum : unsigned {
    STORE_NEW_CHILD_BACKDROP = 0,
    STORE_NEW_CHILD_COUNTRY = 1,
    STORE_NEW_CHILD_MONTH = 2,
    STORE_NEW_CHILD_DAY = 3,
    STORE_NEW_CHILD_YEAR = 4,
    STORE_NEW_CHILD_STATE = 5,
    STORE_NEW_CHILD_OPTION1 = 6,
    STORE_NEW_CHILD_OPTION2 = 7,
    STORE_NEW_CHILD_NAME1 = 8,
    STORE_NEW_CHILD_NAME2 = 9,
    STORE_NEW_CHILD_ADDRESS1 = 10,
    STORE_NEW_CHILD_ADDRESS2 = 11,
    STORE_NEW_CHILD_CITY = 12,
    STORE_NEW_CHILD_POSTAL = 13,
    STORE_NEW_CHILD_OTHER_STATE = 14,
    STORE_NEW_CHILD_PHONE = 15,
    STORE_NEW_CHILD_FURTHER_NAME = 16,
    STORE_NEW_CHILD_COUNTRY_LABEL = 17,
    STORE_NEW_CHILD_BIRTH_LABEL = 18,
    STORE_NEW_CHILD_TEXT = 19,
    STORE_NEW_CHILD_HEADING = 20,
    STORE_NEW_CHILD_OPTION_LABEL = 21,
    STORE_NEW_CHILD_STATE_LABEL = 22,
    STORE_NEW_CHILD_INDICATOR = 23,     // 23 + i: rule bit 1 << i
    STORE_NEW_RULES = 5,
    STORE_NEW_COMPLETE = 31,
};

// Rule bits of CreateNew.
enum : unsigned {
    STORE_NEW_RULE_NAMES = 0x1,
    STORE_NEW_RULE_AGE = 0x2,
    STORE_NEW_RULE_ADDRESS = 0x4,
    STORE_NEW_RULE_PHONE = 0x8,
    STORE_NEW_RULE_FURTHER_NAME = 0x10,
};

// Children of CreateLogin.
enum : unsigned {
    STORE_LOGIN_CHILD_BACKDROP = 0,
    STORE_LOGIN_CHILD_CHECK = 1,
    STORE_LOGIN_CHILD_ACCOUNT = 2,
    STORE_LOGIN_CHILD_PASSWORD = 3,
    STORE_LOGIN_CHILD_REPEAT = 4,
    STORE_LOGIN_CHILD_TEXT5 = 5,
    STORE_LOGIN_CHILD_TEXT6 = 6,
    STORE_LOGIN_CHILD_INDICATOR = 11,   // 11 + i: rule bit 1 << i
    STORE_LOGIN_RULES = 3,
    STORE_LOGIN_COMPLETE = 7,
};

// Rule bits of CreateLogin.
enum : unsigned {
    STORE_LOGIN_RULE_ACCOUNT = 0x1,
    STORE_LOGIN_RULE_PASSWORD = 0x2,
    STORE_LOGIN_RULE_TEXTS = 0x4,
};

// The age in whole years on the day (year, month, day) of someone born on
// (birthYear, birthMonth, birthDay); 0 for a birth date after that day.
unsigned StoreCreateAge(unsigned year, unsigned month, unsigned day, unsigned birthYear, unsigned birthMonth,
                        unsigned birthDay);
// Whether a telephone character may stay: a digit, a space, one of
// "()+-/\" or the letter x in either case.
bool StoreCreatePhoneCharAllowed(wchar_t c);

// Requirement indicator: create parameter the string id of its text
// ((void*)(uintptr_t)id).  Class message 70 with 1 shows the indicator's
// not-met image (3 of the shared image list), with 0 the met image (1).
enum : unsigned {
    STORE_REQUIREMENT_CHILD_IMAGE = 0,
    STORE_REQUIREMENT_CHILD_TEXT = 1,
    STORE_REQUIREMENT_MSG_SET = 70,
    STORE_REQUIREMENT_IMAGE_UNMET = 3,
    STORE_REQUIREMENT_IMAGE_MET = 1,
    STORE_REQUIREMENT_ART = 157942,
};
int StoreRequirementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- phone payment page ----
enum : unsigned {
    STORE_PHONE_CHILD_TILE0 = 0,
    STORE_PHONE_CHILD_TILE1 = 1,
    STORE_PHONE_CHILD_PANEL0 = 2,       // option 0 (never offered)
    STORE_PHONE_CHILD_PANEL1 = 3,       // option 1
    STORE_PHONE_CHILD_WAIT = 4,
    STORE_PHONE_PANEL_WIDTH = 575,
    STORE_PHONE_PANEL_HEIGHT = 406,
};

// Children of a number panel.
enum : unsigned {
    STORE_PHONE_PANEL_CHILD_SUBMIT = 0,
    STORE_PHONE_PANEL_CHILD_DIVIDER1 = 1,
    STORE_PHONE_PANEL_CHILD_DIVIDER2 = 2,
    STORE_PHONE_PANEL_CHILD_PICTURE3 = 3,
    STORE_PHONE_PANEL_CHILD_PICTURE4 = 4,
    STORE_PHONE_PANEL_CHILD_PICTURE5 = 5,
    STORE_PHONE_PANEL_CHILD_NUMBER = 6,
    STORE_PHONE_PANEL_CHILD_PRICE = 7,
    STORE_PHONE_PANEL_CHILD_NAME = 8,
    STORE_PHONE_PANEL_CHILD_DETAILS = 9,
    STORE_PHONE_PANEL_CHILD_TEXT10 = 10,
    STORE_PHONE_PANEL_CHILD_TEXT11 = 11,
    STORE_PHONE_PANEL_CHILD_TEXT12 = 12,
    STORE_PHONE_PANEL_CHILD_LINK0 = 13,     // 13, 14, 15: the three link tables
    STORE_PHONE_NUMBER_CHARS = 18,          // 17 digits and the terminator
    STORE_PHONE_LINK_TABLES = 3,
    STORE_PHONE_LINK_ENTRIES = 24,
};

// The web address of a link (table 0-2: children 13-15) for the phone
// product, the country index (1: "DE") and the option; null for a product
// outside the link table and for an empty entry.  The addresses are the
// fixed table of storephone.cpp, never anything an answer carries.
const char* StorePhoneLinkAddress(unsigned table, unsigned product, unsigned countryIndex, unsigned option);
