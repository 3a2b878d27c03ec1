#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

#include "core/models/KeyedListModel.h"

// What a keyed list model told its views, one entry a row in order: "changed KEY", "inserted KEY",
// "removed KEY", "moved KEY", and "reset" or "layout" for the whole list.
//   RowChanges poles(controller->poleRows());
//   ...
//   QCOMPARE(poles.take(), QStringList{"changed " + id});
class RowChanges
{
public:
    explicit RowChanges(const QAbstractItemModel* model)
        : m_model(model)
    {
        const auto each = [this](const char* what, const QModelIndex& parent, int first, int last) {
            for (int row = first; row <= last; ++row)
                m_seen << QString::fromLatin1(what) + QLatin1Char(' ')
                        + keyAt(m_model->index(row, 0, parent));
        };
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
            [each](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                each("changed", topLeft.parent(), topLeft.row(), bottomRight.row());
            });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context,
            [each](
                const QModelIndex& parent, int first, int last) { each("inserted", parent, first, last); });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &m_context,
            [each](const QModelIndex& parent, int first, int last) { each("removed", parent, first, last); });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, &m_context,
            [each](const QModelIndex& parent, int first, int last) { each("moved", parent, first, last); });
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, [this] { m_seen << "reset"; });
        QObject::connect(
            model, &QAbstractItemModel::layoutChanged, &m_context, [this] { m_seen << "layout"; });
    }

    // What was told since the last take.
    QStringList take() { return std::exchange(m_seen, {}); }

private:
    static QString keyAt(const QModelIndex& index)
    {
        return index.data(KeyedListModelBase::KeyRole).toString();
    }

    const QAbstractItemModel* m_model;
    QObject m_context;
    QStringList m_seen;
};
