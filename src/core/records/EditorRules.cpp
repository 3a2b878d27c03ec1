/*
 * Converts between the editors' text fields and stored values, and decides whether an editor may
 * save. Parsing gives none for text it cannot take, and decimalText writes the form that
 * parseDecimal accepts back.
 */
#include "core/records/EditorRules.h"

#include <QLocale>
#include <QRegularExpression>

#include "core/records/ProjectDetailState.h"
#include "model/DisplayText.h"
#include "model/Project.h"

std::optional<double> parseDecimal(const QString& text)
{
    // Takes "5", "5." and ".5", but not "." or an empty text.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    // So "0.30000000000000004" is accepted, being just what decimalText writes, while
    // "0.1000000000000000" is refused because its value is written "0.1".
    const double value = trimmed.toDouble();
    // Fifteen digits are all a double keeps, so a longer number would not read back as typed; unless it
    // is the very text decimalText writes for a stored number, which needs up to seventeen.
    if (trimmed.count(QRegularExpression(QStringLiteral("\\d"))) > 15 && decimalText(value) != trimmed) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> parseWhole(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    // The pattern does not limit the length, so toInt must still catch overflow: "2147483648"
    // gives none.
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString decimalText(const std::optional<double>& value)
{
    if (!value) {
        return {};
    }
    // The 'f' format avoids an exponent, which parseDecimal would refuse; the shortest form still
    // reads back as the same double.
    QString text = QString::number(*value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString fieldText(const QString& stored)
{
    return displayText(stored);
}

QStringList fieldTexts(QStringList stored)
{
    for (QString& text : stored)
        text = fieldText(text);
    return stored;
}

bool editorIsReadOnly(bool isCloud, bool permissionUnknown, const std::optional<Project>& project,
    const std::optional<QString>& deviceTag)
{
    // Checked first, so an unknown permission does not lock a local audit.
    if (!isCloud) {
        return false;
    }
    if (permissionUnknown || !project) {
        return true;
    }
    return !projectCanEdit(*project, deviceTag);
}

QString saveRefusalText(const std::optional<Project>& project)
{
    // A missing project, a missing name and an empty name all read as "the owner".
    const QString creator = project && project->creatorName && !project->creatorName->isEmpty()
        ? *project->creatorName
        : QStringLiteral("the owner");
    return QStringLiteral("Collaboration must be active to save changes. Ask ") + creator
        + QStringLiteral(" to start a live session.");
}
