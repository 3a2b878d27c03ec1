#pragma once

#include <QDateTime>
#include <QString>

#include "model/AreaEnums.h"

struct Area;

// Texts of the audit screen that depend only on values, kept apart so they can be checked alone.
namespace ProjectTexts {

// 950 -> "950", 1000 -> "1k", 1500 -> "1.5k", 1999 -> "2.0k".
QString compactNumber(qint64 n);
// "today", "yesterday", "3d ago", then month/day ("3/7").
QString relativeDate(const QDateTime& time, const QDateTime& now);
// "0 areas", "1 area", "3 areas".
QString countOf(qint64 count, const QString& noun);
// Under the areas header when some could not be read: "1 area could not be read and is not shown."
QString unreadableAreas(qint64 count);
// "1 pole will also be deleted"; empty for a count below 1.
QString deleteNote(qint64 count, const QString& kind);
// The creator's name, or "the owner" when none is known.
QString ownerName(const QString& creatorName);

QString addAreaRefusal(const QString& owner);
QString deleteAreaRefusal(const QString& owner);
QString editRefusal(const QString& owner);
QString ownerOnlyEditRefusal();

// The one-line summary of an area card: panel ratings, pole count, or floor and fixture count.
QString areaSubtitle(const Area& area, qint64 fixtureCount, qint64 poleCount);
// "Panel", "Exterior", "Interior".
QString areaTypeChipText(AreaType type);

} // namespace ProjectTexts
