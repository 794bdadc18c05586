// The number field: a decimal number edited in a fixed picture of integer and
// decimal digits, right-aligned like a calculator display.
#pragma once

// Edits value in a field at the cursor with integerDigits digits before the
// point (0 becomes 1 and is written back) and decimals after it (0: no point).
// A value below 1 in magnitude starts fresh: digits typed then enter the integer
// part from the right. exitCode: 0 left forward (Enter, Tab, Down, Right past
// the end), 1 left backward (Up, Shift+Tab), 2 Escape. On every exit value is
// read back from the field as shown; the cursor is off. The Caps Lock and Num
// Lock indicators are kept up to date while the field waits.
void NumIn(double& value, int& integerDigits, int decimals, int& exitCode, int attribute);
