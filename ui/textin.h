// The one-line text field: typing and editing a short text at the cursor, with
// overwrite and insert modes, word moves, and keys that clear the field or put
// the original text back.
#pragma once

#include <string>

// Edits text in a field of maximumLength cells that starts at the cursor.
// digitsOnly refuses everything but 0-9 (with the error tune); capitals turns
// a-z into A-Z as they are typed. exitCode: 0 left forward (Enter, Tab, Down,
// Right or typing past the end), 1 left backward (Up, Shift+Tab, Left at the
// start), 2 cancelled with Escape. On return text holds the field as edited (also
// after Escape) and the cursor is off. A text longer than the field returns at
// once with exit code 0, unchanged and not shown.
void TextIn(std::string& text, int maximumLength, bool digitsOnly, bool capitals, int& exitCode, int attribute);
