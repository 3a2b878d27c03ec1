#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include "core/models/KeyedListModel.h"

// The keys of a keyed list model's rows, in order.
inline QStringList rowKeys(const QAbstractItemModel* model)
{
    QStringList keys;
    for (int row = 0; row < model->rowCount(); ++row)
        keys << model->index(row, 0).data(KeyedListModelBase::KeyRole).toString();
    return keys;
}
