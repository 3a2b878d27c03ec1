#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Rows of records with a key each, for lists that change while they are looked at. setRows compares
// the new rows with those shown by key: rows that went are removed, new ones inserted, rows that moved
// are moved and rows whose record changed report dataChanged, never a reset; so a view keeps its
// scroll position, its current row and the keyboard focus through a live change. The key is the
// record's `id` unless the model is given another:
//   KeyedListModel<AreaRow> rows([](const AreaRow& row) { return row.area.id; });
//   rows.setRows(list);
//   const AreaRow* row = rows.find(id);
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
    using KeyOf = std::function<QString(const T&)>;

    using KeyedListModelBase::KeyedListModelBase;

    explicit KeyedListModel(KeyOf keyOf, QObject* parent = nullptr)
        : KeyedListModelBase(parent)
        , m_keyOf(std::move(keyOf))
    { }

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
            if constexpr (requires { row.name; }) {
                return row.name;
            } else {
                return keyOf(row);
            }
        case KeyRole:
            return keyOf(row);
        case RecordRole:
            return QVariant::fromValue(row);
        default:
            return {};
        }
    }

    const QList<T>& rows() const { return m_rows; }
    const T& at(int row) const { return m_rows.at(row); }
    // The row of `row`'s key replaced in its place and told as its dataChanged; false when no row has
    // that key. Whoever holds a copy of rows() lets it go first, or every row is copied.
    bool replaceRow(const T& row)
    {
        const T* held = find(keyOf(row));
        if (!held) {
            return false;
        }
        const qsizetype i = held - m_rows.constData();
        if (!(*held == row)) {
            m_rows[i] = row;
            Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
        }
        return true;
    }

    // The row of `key` taken out and told as its removal; false when no row has that key. As with
    // replaceRow, whoever holds a copy of rows() lets it go first.
    bool removeRow(const QString& key)
    {
        const T* held = find(key);
        if (!held) {
            return false;
        }
        const int i = static_cast<int>(held - m_rows.constData());
        beginRemoveRows({}, i, i);
        m_rows.remove(i);
        m_rowOfKey.clear();
        endRemoveRows();
        return true;
    }

    // A change of a few rows of a long list, taken without comparing or visiting the others: the rows
    // at `changedAt` (every row held of a changed key, all among the first `within`) leave, and each row
    // of `placed`, with its index once all of them are placed, comes there or moves there from where it
    // was, and reports dataChanged when its record changed. The other rows stay in their order. The
    // keys of `placed` are among the changed ones, and `within` holds every row that ends before the
    // last index of `placed`. As with setRows, a row that stays is never removed, so a view keeps its
    // focus.
    void placeRows(int within, std::vector<int> changedAt, QList<std::pair<int, T>> placed)
    {
        QSet<QString> staying;
        for (const auto& entry : std::as_const(placed)) {
            staying.insert(keyOf(entry.second));
        }
        // From the last row up, so that each row still to look at keeps its number: the changed rows
        // that go are removed, and those that stay gather after the others of the first `within`. One
        // alone moves straight to its place instead: the others are then in their order already.
        const bool gather = staying.size() > 1;
        int end = std::min(within, rowCount());
        int gathered = end;
        int alone = -1;
        std::sort(changedAt.begin(), changedAt.end(), std::greater<>());
        changedAt.erase(std::unique(changedAt.begin(), changedAt.end()), changedAt.end());
        for (const int i : changedAt) {
            if (i < 0 || i >= end) {
                continue;
            }
            const QString key = keyOf(m_rows.at(i));
            if (!staying.contains(key)) {
                beginRemoveRows({}, i, i);
                m_rows.remove(i);
                m_rowOfKey.clear();
                endRemoveRows();
                --end;
                --gathered;
                alone -= alone > i ? 1 : 0;
                continue;
            }
            if (!gather) {
                alone = i;
                continue;
            }
            if (i != gathered - 1) {
                beginMoveRows({}, i, i, {}, gathered);
                moveHeld(i, gathered - 1);
                m_rowOfKey.clear();
                endMoveRows();
            }
            --gathered;
        }
        // Each at its index, from the first: the rows before it are then the ones it ends after.
        std::sort(
            placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [wanted, row] : std::as_const(placed)) {
            // Where the row is (`end`: not held), and the last index it can take.
            int from = alone;
            int last = rowCount() - 1;
            if (alone < 0) {
                from = gathered;
                while (from < end && keyOf(m_rows.at(from)) != keyOf(row)) {
                    ++from;
                }
                last = gathered;
            }
            const int at = std::clamp(wanted, 0, last);
            if (from == end) {
                beginInsertRows({}, at, at);
                m_rows.insert(at, row);
                m_rowOfKey.clear();
                endInsertRows();
                ++end;
            } else if (from != at) {
                beginMoveRows({}, from, from, {}, at > from ? at + 1 : at);
                moveHeld(from, at);
                m_rowOfKey.clear();
                endMoveRows();
            }
            ++gathered;
            if (!(m_rows.at(at) == row)) {
                m_rows[at] = row;
                Q_EMIT dataChanged(index(at), index(at));
            }
        }
    }

    // The record of a key; null when there is none. It stays valid until the next setRows.
    const T* find(const QString& id) const
    {
        if (m_rowOfKey.isEmpty() && !m_rows.isEmpty()) {
            m_rowOfKey.reserve(m_rows.size());
            for (qsizetype i = 0; i < m_rows.size(); ++i) {
                m_rowOfKey.insert(keyOf(m_rows.at(i)), i);
            }
        }
        const auto found = m_rowOfKey.constFind(id);
        return found == m_rowOfKey.cend() ? nullptr : &m_rows.at(*found);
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
            next.insert(keyOf(row));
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
            shown.insert(keyOf(row));
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const T& wanted = rows.at(i);
            const QString wantedKey = keyOf(wanted);
            if (!shown.contains(wantedKey)) {
                // A run of new rows goes in with one signal.
                qsizetype end = i + 1;
                while (end < rows.size() && !shown.contains(keyOf(rows.at(end)))) {
                    ++end;
                }
                beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
                for (qsizetype j = i; j < end; ++j) {
                    m_rows.insert(j, rows.at(j));
                    shown.insert(keyOf(rows.at(j)));
                }
                m_rowOfKey.clear();
                endInsertRows();
                i = end - 1;
                continue;
            }
            if (keyOf(m_rows.at(i)) != wantedKey) {
                qsizetype from = i + 1;
                while (from < m_rows.size() && keyOf(m_rows.at(from)) != wantedKey) {
                    ++from;
                }
                beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(i));
                m_rows.move(from, i);
                m_rowOfKey.clear();
                endMoveRows();
            }
            if (!(m_rows.at(i) == wanted)) {
                m_rows[i] = wanted;
                Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
            }
        }
    }

private:
    // Taken out and put back: QList::move rotates the rows between by swaps, three moves of each, and
    // a record is large.
    void moveHeld(int from, int to)
    {
        T row = std::move(m_rows[from]);
        m_rows.remove(from);
        m_rows.insert(to, std::move(row));
    }

    QString keyOf(const T& row) const
    {
        if constexpr (requires { row.id; }) {
            if (!m_keyOf) {
                return row.id;
            }
        }
        return m_keyOf(row);
    }

    QList<T> withoutRepeatedIds(const QList<T>& rows) const
    {
        QList<T> unique;
        QSet<QString> seen;
        for (const T& row : rows) {
            const QString key = keyOf(row);
            if (!seen.contains(key)) {
                seen.insert(key);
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
            m_rowOfKey.clear();
            endRemoveRows();
        }
        if (!rows.isEmpty()) {
            beginInsertRows({}, 0, static_cast<int>(rows.size() - 1));
            m_rows = rows;
            m_rowOfKey.clear();
            endInsertRows();
        }
    }

    void removeRowsNotIn(const QSet<QString>& next)
    {
        // From the end, a run of gone rows at a time, so that the rows before keep their numbers.
        for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
            if (next.contains(keyOf(m_rows.at(last)))) {
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !next.contains(keyOf(m_rows.at(first - 1)))) {
                --first;
            }
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
            m_rows.remove(first, last - first + 1);
            m_rowOfKey.clear();
            endRemoveRows();
            last = first;
        }
    }

    KeyOf m_keyOf;
    QList<T> m_rows;
    // Where each key's row is, made at the first find after the rows moved.
    mutable QHash<QString, qsizetype> m_rowOfKey;
};
