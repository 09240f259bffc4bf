// Input rules and small helpers that the windows of both programs use: the key filters of the
// number edits and hex boxes, the clamp of a number edit, hex text and pop-up menu construction.
#pragma once

#include <QString>

#include <cstdint>

#include "Vcl.h"

// Digits and backspace pass; any other key is dropped.
void DigitKey(char &Key);

// Hex digits and backspace pass, a-f become upper case, any other key is dropped.
void HexKey(char &Key);

// A number edit's change rule: a value above limit becomes tooLarge, a text that is no number
// (the empty text included) notANumber, without an error box. The test is signed, so a negative
// number stays. Setting the text runs the rule again, which then finds it in range.
void ClampNumberEdit(TObject *sender, int limit, const QString &tooLarge, const QString &notANumber);

// One byte as two upper-case hex digits, high nibble first.
QString ByteToHex(uint8_t value);
// The first count bytes as hex; spaced puts two blanks after every byte, the last one too.
QString BytesToHex(const uint8_t *bytes, int count, bool spaced);

// A pop-up menu owned by owner, and one item of it running onClick. Both carry the object names
// the layout would give them, so that tests can find them.
TPopupMenu *NewPopupMenu(QWidget *owner, const QString &name);
TMenuItem *AddMenuItem(TPopupMenu *menu, const QString &name, const QString &caption, TNotifyEvent onClick);
