/*
 * Adds names for the two own roles to Qt's default ones, which stay available.
 */
#include "core/models/KeyedListModel.h"

QHash<int, QByteArray> KeyedListModelBase::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(RecordRole, "record");
    return names;
}
