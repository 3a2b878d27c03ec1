#include "core/models/KeyedRowsModel.h"

int KeyedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == KeyRole || role == Qt::DisplayRole)
        return m_keys.at(index.row());
    return {};
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    return names;
}

void KeyedRowsModel::applyKeys(const QStringList& keys, const QSet<QString>& changed)
{
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    removeGone(wanted);
    placeInOrder(keys);
    // Neighbouring changed rows are told together.
    for (int row = 0; row < m_keys.size();) {
        if (!changed.contains(m_keys.at(row))) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < m_keys.size() && changed.contains(m_keys.at(last + 1)))
            ++last;
        Q_EMIT dataChanged(index(row), index(last));
        row = last + 1;
    }
}

void KeyedRowsModel::removeGone(const QSet<QString>& wanted)
{
    // From the end, a run of neighbouring rows at a time, so the rows before keep their numbers.
    for (int last = int(m_keys.size()) - 1; last >= 0;) {
        if (wanted.contains(m_keys.at(last))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(m_keys.at(first - 1)))
            --first;
        beginRemoveRows({}, first, last);
        m_keys.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

void KeyedRowsModel::placeInOrder(const QStringList& keys)
{
    // What is left is in `keys`; each place is filled in turn by a move of a row further down, or by the
    // run of new keys that starts there.
    QSet<QString> present(m_keys.cbegin(), m_keys.cend());
    for (int at = 0; at < keys.size(); ++at) {
        const QString& key = keys.at(at);
        if (at < m_keys.size() && m_keys.at(at) == key)
            continue;
        if (present.contains(key)) {
            const int from = int(m_keys.indexOf(key, at + 1));
            beginMoveRows({}, from, from, {}, at);
            m_keys.move(from, at);
            endMoveRows();
            continue;
        }
        int end = at + 1;
        while (end < keys.size() && !present.contains(keys.at(end)))
            ++end;
        beginInsertRows({}, at, end - 1);
        for (int i = at; i < end; ++i)
            m_keys.insert(i, keys.at(i));
        endInsertRows();
        at = end - 1;
    }
}
