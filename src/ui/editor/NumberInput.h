#pragma once

// A number field that takes only what it can store as typed: digits (and one point for a decimal), no
// more digits than the number keeps. Any other keystroke or paste is refused whole: the field keeps
// what it had and a line under it says why, for a few seconds. Nothing is clamped, filtered or dropped
// unseen (a pasted "12,5" once became 125).
//   acceptNumbersOnly(quantity, NumberKind::whole);

#include <QString>

class QLineEdit;

// `grouped`: a whole number that may hold thousands separators ("12,345"), up to what a 64-bit count keeps.
enum class NumberKind { whole, decimal, grouped };

void acceptNumbersOnly(QLineEdit* field, NumberKind kind);

// The message a field shows after its last refusal, empty when none is shown.
QString numberRefusalOf(const QLineEdit* field);
