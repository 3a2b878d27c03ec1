/*
 * Regroups the digits in a line edit after each edit by the user, so that 1234567 reads 1,234,567.
 * The handler listens to textEdited, which setText() does not send, so writing the result back
 * does not set it off again.
 */
#include "ui/widgets/ThousandsSeparatorInputFormatter.h"

#include <QLineEdit>
#include <QLocale>

namespace {

const QLocale& numberFormat()
{
    // "#,###" in English: groups of three joined with ",".
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

EditingValue ThousandsSeparatorInputFormatter::formatEditUpdate(
    const EditingValue&, const EditingValue& newValue)
{
    if (newValue.text.isEmpty()) {
        return newValue;
    }
    // Only the digits 0 to 9 are kept, so the old separators drop out before regrouping: "1,2345"
    // becomes 12345.
    QString digits;
    for (QChar c : newValue.text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        }
    }
    if (digits.isEmpty()) {
        return {};
    }
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    // A number above 9223372036854775807 does not fit and stays as it was typed.
    if (!ok) {
        return newValue;
    }
    EditingValue formatted;
    // Going through a number also drops leading zeros: "007" becomes "7".
    formatted.text = numberFormat().toString(number);
    formatted.selectionBase = formatted.selectionExtent = static_cast<int>(formatted.text.size());
    return formatted;
}

void ThousandsSeparatorInputFormatter::attach(QLineEdit* edit)
{
    // The handler holds this value, so it lasts as long as the connection, which ends with the
    // edit.
    auto last = std::make_shared<EditingValue>(EditingValue{edit->text()});
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, last](const QString& text) {
        EditingValue typed{text, edit->cursorPosition(), edit->cursorPosition()};
        const EditingValue result = formatEditUpdate(*last, typed);
        if (result.text != text) {
            edit->setText(result.text);
        }
        if (result.selectionBase >= 0) {
            edit->setCursorPosition(result.selectionExtent);
        }
        *last = result;
    });
}
