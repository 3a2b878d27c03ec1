#pragma once

// Groups the digits of a number field by thousands as the user types ("12a345" -> "12,345").
//   ThousandsSeparatorInputFormatter::attach(sizEdit);
// formatEditUpdate() is the pure step; attach() applies it to a line edit on every edit.

#include <QString>

class QLineEdit;

struct EditingValue
{
    QString text;
    int selectionBase = -1; // -1: no selection
    int selectionExtent = -1;
    int composingStart = -1; // -1: no composing range
    int composingEnd = -1;

    bool operator==(const EditingValue&) const = default;
};

class ThousandsSeparatorInputFormatter
{
public:
    static EditingValue formatEditUpdate(const EditingValue& oldValue, const EditingValue& newValue);
    static void attach(QLineEdit* edit);
};
