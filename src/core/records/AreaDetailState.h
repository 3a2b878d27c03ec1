#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/database/AreaTotals.h"
#include "core/records/CloudRead.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"

// One tile of an area's summary row: a quantity-weighted total with its label and unit.
struct AreaStat
{
    QString label;
    qint64 value = 0;
    QString unit;

    bool operator==(const AreaStat&) const = default;
};

// What the area screen shows: the area, its audit, its fixtures and poles (newest first). Replaced whole;
// the copy changes the first five fields but never clears the area or the audit.
struct AreaDetailState
{
    std::optional<Area> area;
    std::optional<Project> project;
    QList<Fixture> fixtures;
    QList<Pole> poles;
    bool isLoading = true;
    // A shared area's read of the cloud is under way: the rows shown are the device's until it answers.
    bool isReadingCloud = false;
    // How the last read of the cloud went; a team area never stored here says so instead of loading on.
    CloudRead cloudRead = CloudRead::answered;
    std::optional<QString> deviceTag;
    std::optional<QString> companyUserId;
    bool isCloud = false;
    // Set while the lists hold only their first rows and the rest is being read: the whole area's counts
    // and sums, so that the tabs and the summary are right meanwhile.
    std::optional<AreaTotals> totals;

    struct Changes
    {
        std::optional<Area> area{};
        std::optional<Project> project{};
        std::optional<QList<Fixture>> fixtures{};
        std::optional<QList<Pole>> poles{};
        std::optional<bool> isLoading{};
    };
    AreaDetailState copyWith(Changes changes) const;

    // A local audit may always be edited. A team audit only when its owner is known: by its owner, or by
    // anyone while a live session runs on an audit open to team edits. A team audit whose row or owner
    // is unknown is read-only.
    bool canEditAreaDetail() const;
    bool isReadOnly() const { return isCloud && !canEditAreaDetail(); }

    // The three tiles of the summary row for the area's type, over every record of the area.
    QList<AreaStat> summary() const;
    // How many poles and fixtures the area holds, listed or not yet.
    qsizetype poleCount() const { return totals ? totals->poles : poles.size(); }
    qsizetype fixtureCount() const { return totals ? totals->fixtures : fixtures.size(); }
    bool isPartial() const { return totals.has_value(); }
};
