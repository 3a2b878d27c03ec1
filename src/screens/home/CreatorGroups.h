#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// Audits grouped under a creator name: groups in the order in which their first audit appears,
// audits in list order.
template <typename Audit> struct CreatorGroup
{
    QString creatorName;
    QList<Audit> audits;
};

template <typename Audit, typename NameOf>
QList<CreatorGroup<Audit>> groupByCreator(const QList<Audit>& audits, NameOf nameOf)
{
    QList<CreatorGroup<Audit>> groups;
    for (const Audit& audit : audits) {
        const QString name = nameOf(audit);
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const CreatorGroup<Audit>& g) { return g.creatorName == name; });
        if (group == groups.end()) {
            groups.append({name, {audit}});
        } else {
            group->audits.append(audit);
        }
    }
    return groups;
}
