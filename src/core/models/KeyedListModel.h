#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

// Rows of records with an `id` each, for lists that change while they are looked at. setRows compares
// the new rows with those shown by id: rows that went are removed, new ones inserted, rows that moved
// are moved and rows whose record changed report dataChanged, never a reset; so a view keeps its
// scroll position, its current row and the keyboard focus through a live change.
class KeyedListModelBase : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, RecordRole };

    using QAbstractListModel::QAbstractListModel;

    QHash<int, QByteArray> roleNames() const override;
};

template <typename T> class KeyedListModel : public KeyedListModelBase
{
public:
    using KeyedListModelBase::KeyedListModelBase;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        const T& row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            if constexpr (requires { row.name; })
                return row.name;
            else
                return row.id;
        case KeyRole:
            return row.id;
        case RecordRole:
            return QVariant::fromValue(row);
        default:
            return {};
        }
    }

    const QList<T>& rows() const { return m_rows; }
    const T& at(int row) const { return m_rows.at(row); }
    // The row of an id; null when there is none.
    const T* find(const QString& id) const
    {
        for (const T& row : m_rows) {
            if (row.id == id) {
                return &row;
            }
        }
        return nullptr;
    }

    // The row of `row.id` replaced in its place and told as its dataChanged; false when no row has that
    // id. Whoever holds a copy of rows() lets it go first, or every row is copied.
    bool replaceRow(const T& row)
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).id != row.id) {
                continue;
            }
            if (!(m_rows.at(i) == row)) {
                m_rows[i] = row;
                Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
            }
            return true;
        }
        return false;
    }

    // A row whose id came before in `given` is left out.
    void setRows(const QList<T>& given)
    {
        // The very list shown: nothing can have changed.
        if (given.isSharedWith(m_rows)) {
            return;
        }
        QSet<QString> next;
        next.reserve(given.size());
        for (const T& row : given) {
            next.insert(row.id);
        }
        const QList<T> rows = next.size() == given.size() ? given : withoutRepeatedIds(given);
        if (m_rows.isEmpty() || rows.isEmpty()) {
            // All new or all gone: one signal, and the list is shared rather than copied row by row.
            replaceAll(rows);
            return;
        }
        removeRowsNotIn(next);
        QSet<QString> shown;
        shown.reserve(m_rows.size());
        for (const T& row : std::as_const(m_rows)) {
            shown.insert(row.id);
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const T& wanted = rows.at(i);
            if (!shown.contains(wanted.id)) {
                // A run of new rows goes in with one signal.
                qsizetype end = i + 1;
                while (end < rows.size() && !shown.contains(rows.at(end).id)) {
                    ++end;
                }
                beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
                for (qsizetype j = i; j < end; ++j) {
                    m_rows.insert(j, rows.at(j));
                    shown.insert(rows.at(j).id);
                }
                endInsertRows();
                i = end - 1;
                continue;
            }
            if (m_rows.at(i).id != wanted.id) {
                qsizetype from = i + 1;
                while (from < m_rows.size() && m_rows.at(from).id != wanted.id) {
                    ++from;
                }
                beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(i));
                m_rows.move(from, i);
                endMoveRows();
            }
            if (!(m_rows.at(i) == wanted)) {
                m_rows[i] = wanted;
                Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
            }
        }
    }

private:
    static QList<T> withoutRepeatedIds(const QList<T>& rows)
    {
        QList<T> unique;
        QSet<QString> seen;
        for (const T& row : rows) {
            if (!seen.contains(row.id)) {
                seen.insert(row.id);
                unique.append(row);
            }
        }
        return unique;
    }

    void replaceAll(const QList<T>& rows)
    {
        if (!m_rows.isEmpty()) {
            beginRemoveRows({}, 0, static_cast<int>(m_rows.size() - 1));
            m_rows.clear();
            endRemoveRows();
        }
        if (!rows.isEmpty()) {
            beginInsertRows({}, 0, static_cast<int>(rows.size() - 1));
            m_rows = rows;
            endInsertRows();
        }
    }

    void removeRowsNotIn(const QSet<QString>& next)
    {
        // From the end, a run of gone rows at a time, so that the rows before keep their numbers.
        for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
            if (next.contains(m_rows.at(last).id)) {
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !next.contains(m_rows.at(first - 1).id)) {
                --first;
            }
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }
    }

    QList<T> m_rows;
};
