/*
 * Refuses an edit that would leave a number field with text it cannot store, and says why under
 * the field. A validator judges the whole resulting text; on a refusal it queues the message and
 * answers Invalid, which makes the line edit go back to its former text. The message line is a
 * child of the window, found again by a name built from the field's object name, both to reuse it
 * and to read it back.
 */
#include "ui/editor/NumberInput.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

#include <algorithm>

#include "core/records/EditorRules.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PlainLabel.h"

namespace {

constexpr int kShownMs = 3500;

// The name is the only link from a field to its line, so number fields in one window need object
// names that differ.
QString refusalName(const QLineEdit* field)
{
    return field->objectName() + QStringLiteral("_refused");
}

// Floats under the field in its window instead of taking a row in the form: a line that comes and
// goes must not move the fields below it under the pointer.
void showRefusal(QLineEdit* field, const QString& why)
{
    QWidget* window = field->window();
    auto* line = window->findChild<PlainLabel*>(refusalName(field), Qt::FindDirectChildrenOnly);
    if (!line) {
        line = new PlainLabel(
            QString(), AppTextStyles::bodySecondary().withSize(12).withColor(AppColors::error), window);
        line->setObjectName(refusalName(field));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* timer = new QTimer(line);
        timer->setObjectName(QStringLiteral("hide"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, line, &QWidget::hide);
        QObject::connect(field, &QLineEdit::textEdited, line, &QWidget::hide);
        // The window owns the line, so without this it would outlive a field that is removed
        // earlier.
        QObject::connect(field, &QObject::destroyed, line, &QObject::deleteLater);
    }
    line->setText(why);
    line->adjustSize();
    line->move(field->mapTo(window, QPoint(0, field->height() + 2)));
    line->show();
    line->raise();
    // Starting a running timer begins it anew, so a second refusal is also shown for the full
    // time.
    line->findChild<QTimer*>(QStringLiteral("hide"))->start(kShownMs);
    field->setAccessibleDescription(why);
}

class NumberValidator : public QValidator
{
public:
    NumberValidator(NumberKind kind, QLineEdit* field)
        : QValidator(field)
        , m_kind(kind)
        , m_field(field)
    { }

    State validate(QString& input, int&) const override
    {
        if (input.isEmpty()) {
            return Acceptable;
        }
        const QString why = refusal(input);
        if (why.isEmpty()) {
            // A lone point may stand while typing, as the first step towards ".5", but does not
            // count as finished input.
            return input == QLatin1String(".") ? Intermediate : Acceptable;
        }
        if (m_field) {
            // Told after the field has put its text back.
            QTimer::singleShot(0, m_field, [field = m_field, why] { showRefusal(field, why); });
        }
        return Invalid;
    }

private:
    QString refusal(const QString& input) const
    {
        if (m_kind == NumberKind::grouped) {
            // "12,345" is judged as 12345. The limit to ASCII matters because isDigit() also
            // accepts the digits of other scripts.
            QString digits = input;
            digits.remove(QLatin1Char(','));
            if (!std::all_of(
                    digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; })) {
                return QStringLiteral("Whole numbers only: digits 0-9");
            }
            // With no digits left there is nothing to overflow, and toLongLong() would report
            // failure for an empty string.
            bool ok = digits.isEmpty();
            if (!ok) {
                digits.toLongLong(&ok);
            }
            return ok ? QString() : QStringLiteral("Too many digits to keep");
        }
        int points = 0;
        for (const QChar c : input) {
            const bool digit = c.isDigit() && c.unicode() < 128;
            points += c == QLatin1Char('.') ? 1 : 0;
            if (!digit && (m_kind == NumberKind::whole || c != QLatin1Char('.'))) {
                return m_kind == NumberKind::whole ? QStringLiteral("Whole numbers only: digits 0-9")
                                                   : QStringLiteral("Numbers only: digits and one point");
            }
        }
        if (points > 1) {
            return QStringLiteral("Numbers only: digits and one point");
        }
        if (input == QLatin1String(".")) {
            return {};
        }
        // Only digits and at most one point get this far, so a failed parse is reported as too
        // many digits.
        const bool stored
            = m_kind == NumberKind::whole ? parseWhole(input).has_value() : parseDecimal(input).has_value();
        return stored ? QString() : QStringLiteral("Too many digits to keep");
    }

    NumberKind m_kind;
    QPointer<QLineEdit> m_field;
};

} // namespace

void acceptNumbersOnly(QLineEdit* field, NumberKind kind)
{
    field->setValidator(new NumberValidator(kind, field));
    field->setInputMethodHints(kind == NumberKind::decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
}

QString numberRefusalOf(const QLineEdit* field)
{
    const auto* line
        = field->window()->findChild<PlainLabel*>(refusalName(field), Qt::FindDirectChildrenOnly);
    return line && line->isVisible() ? line->text() : QString();
}
