#pragma once

// The rules the pole and fixture editors share for their text fields and for who may save.

#include <QString>
#include <QStringList>

#include <optional>

struct Project;

// Digits with at most one point; no sign, comma, exponent or blank inside.
std::optional<double> parseDecimal(const QString& text);
// Digits only.
std::optional<int> parseWhole(const QString& text);
// "32.0" for 32: how a stored number reads in its field.
QString decimalText(const std::optional<double>& value);
std::optional<QString> trimmedOrNone(const QString& text);
// A stored text as its field shows it and a save writes it back: a teammate's text without the
// bidirectional controls that would make it read as something else (see displayText). What the field
// shows is all a save can write, so no hidden control rides along unseen.
QString fieldText(const QString& stored);
QStringList fieldTexts(QStringList stored);

// The custom text of a choice counts only while the choice is "other".
template <typename E> std::optional<QString> customRule(E choice, const QString& text)
{
    return choice == E::other ? trimmedOrNone(text) : std::nullopt;
}

// An editor of an audit opened from the cloud saves only with the edit permission; when the permission
// cannot be told (settings or audit unreadable) it refuses rather than write into someone else's audit.
bool editorIsReadOnly(bool isCloud, bool permissionUnknown, const std::optional<Project>& project,
    const std::optional<QString>& deviceTag);
// "Collaboration must be active to save changes. Ask ... to start a live session."
QString saveRefusalText(const std::optional<Project>& project);
