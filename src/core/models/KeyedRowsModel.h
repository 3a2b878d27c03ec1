#pragma once

// A list of records keyed by id, as an item model: setRows brings it to a new list by removing the rows
// of keys that are gone, moving the rows that changed place and inserting the new ones, and announces
// as dataChanged only the kept rows whose value differs. A view keeps the widgets, the focus and the
// scroll position of every row that stays.
//   KeyedRecordModel<AreaRow> rows([](const AreaRow& row) { return row.area.id; });
//   rows.setRows(list);
//   const AreaRow* row = rows.find(id);

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

class KeyedRowsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row's key; also its display text.
    static constexpr int KeyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList& keys() const { return m_keys; }

protected:
    // Brings the rows to `keys` (without duplicates), then says dataChanged for the rows of `changed`
    // that stay.
    void applyKeys(const QStringList& keys, const QSet<QString>& changed);

private:
    void removeGone(const QSet<QString>& wanted);
    void placeInOrder(const QStringList& keys);

    QStringList m_keys;
};

template <typename Record> class KeyedRecordModel : public KeyedRowsModel
{
public:
    using KeyOf = std::function<QString(const Record&)>;

    explicit KeyedRecordModel(KeyOf keyOf, QObject* parent = nullptr)
        : KeyedRowsModel(parent)
        , m_keyOf(std::move(keyOf))
    { }

    // The first record of a key wins.
    void setRows(const QList<Record>& rows)
    {
        QStringList order;
        order.reserve(rows.size());
        QHash<QString, Record> values;
        values.reserve(rows.size());
        QSet<QString> changed;
        for (const Record& row : rows) {
            const QString key = m_keyOf(row);
            if (values.contains(key))
                continue;
            order.append(key);
            values.insert(key, row);
            if (const auto old = m_values.constFind(key); old != m_values.cend() && !(*old == row))
                changed.insert(key);
        }
        m_values = std::move(values);
        applyKeys(order, changed);
    }

    // The record of a key; null when there is none.
    const Record* find(const QString& key) const
    {
        const auto found = m_values.constFind(key);
        return found == m_values.cend() ? nullptr : &*found;
    }

private:
    KeyOf m_keyOf;
    QHash<QString, Record> m_values;
};
