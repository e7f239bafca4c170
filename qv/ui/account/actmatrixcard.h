// The security matrix card dialog "MatrixCard" (child 12 of the login
// frame): draws the player's card as a 10 x 10 grid with lettered columns
// and numbered rows, marks the three cells the server asks for with 1, 2
// and 3, and takes the answer from the keyboard or an on-screen digit pad
// whose keys change places at every layout.
//
// Create parameter: the address of the three challenge cells (numbers
// 0-80 of the 9 x 9 value area: row n / 9, column n % 9).  Notifications to
// the owner: 6 cancelled; 7 the answer, param1 the text (zero-terminated
// UTF-16, valid during the notification).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_MATRIX_CARD_CHALLENGES = 3,
    ACT_MATRIX_CARD_VALUE_CELLS = 81,   // challenge numbers are below this
    ACT_MATRIX_ROW_COUNT = 10,
    ACT_MATRIX_COLUMN_COUNT = 10,
    ACT_MATRIX_ANSWER_CHARS = 32,       // the answer field's buffer

    ACT_MATRIX_CARD_CHILD_TITLE = 0,
    ACT_MATRIX_CARD_CHILD_CANCEL = 1,
    ACT_MATRIX_CARD_CHILD_SUBMIT = 2,
    ACT_MATRIX_CARD_CHILD_ANSWER = 3,   // masked edit box
    ACT_MATRIX_CARD_CHILD_LABEL = 4,
    ACT_MATRIX_CARD_CHILD_CARD = 5,     // the grid
    ACT_MATRIX_CARD_CHILD_PAD = 6,      // the digit pad

    ACT_MATRIX_CARD_NOTIFY_CANCEL = 6,
    ACT_MATRIX_CARD_NOTIFY_ANSWER = 7,  // param1: const wchar_t*

    // Cells of the grid (child id = index, 10 x row + column).
    ACT_MATRIX_CELL_MSG_SET_HEADER = 70,    // param1: the character
    ACT_MATRIX_CELL_MSG_SET_CHALLENGE = 71, // param1: the character
    ACT_MATRIX_CELL_MSG_GET_TYPE = 72,      // returns the cell type
    ACT_MATRIX_CELL_TYPE_PLAIN = 0,
    ACT_MATRIX_CELL_TYPE_HEADER = 1,
    ACT_MATRIX_CELL_TYPE_CHALLENGE = 2,
    ACT_MATRIX_CELL_CHILD_TEXT = 0,

    // Digit pad: buttons 0-9 are the digits, 10 clears.
    ACT_MATRIX_PAD_CHILD_CLEAR = 10,
    ACT_MATRIX_PAD_NOTIFY_DIGIT = 6,    // param1: the digit
    ACT_MATRIX_PAD_NOTIFY_CLEAR = 7,
};

int ActMatrixCardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The grid (create parameter: the challenge), its cells and the digit pad.
int ActMatrixCardGridProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActMatrixCardCellProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActMatrixCardPadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
