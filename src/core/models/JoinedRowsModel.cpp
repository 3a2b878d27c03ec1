/*
 * Maps one flat run of rows onto parts by adding up their sizes: locate goes from a joined row to
 * its part, offsetAt and offsetOf from a part to its first joined row. setParts brings m_parts
 * into the wanted order by removing and inserting whole parts, and follow passes on the signals of
 * a part's list with its row numbers shifted. Sizes are read from the lists at the moment of use
 * and not stored, so each change of m_parts has to stand between the matching begin and end calls.
 */
#include "core/models/JoinedRowsModel.h"

#include <algorithm>

int JoinedRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    int rows = 0;
    for (const Held& held : m_parts) {
        rows += sizeOf(held);
    }
    return rows;
}

QVariant JoinedRowsModel::data(const QModelIndex& index, int role) const
{
    // Past this check the row lies inside some part, which locate relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const auto [part, row] = locate(index.row());
    const Held& held = m_parts[size_t(part)];
    if (role == PartRole) {
        return held.part.key;
    }
    if (!held.rows) {
        switch (role) {
        case KeyRole:
            return held.part.key;
        case SignatureRole:
            return held.part.signature;
        default:
            return {};
        }
    }
    const QModelIndex source = held.rows->index(row, 0);
    if (role == KeyRole) {
        // The part's key in front keeps rows apart when two lists hold the same record: "a/42" and
        // "b/42". The source is asked with this model's KeyRole, which has the same value as that
        // of KeyedListModelBase.
        return held.part.key + u'/' + source.data(KeyRole).toString();
    }
    return source.data(role);
}

QModelIndex JoinedRowsModel::sourceIndex(const QModelIndex& index) const
{
    // A row past the end is turned away here, as locate would still name the last part for it.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto [part, row] = locate(index.row());
    const Held& held = m_parts[size_t(part)];
    return held.rows ? held.rows->index(row, 0) : QModelIndex();
}

int JoinedRowsModel::sizeOf(const Held& held) const
{
    // part.rows tells whether the part was given a list, and the QPointer whether that list still
    // exists. A destroyed list therefore counts no rows instead of turning into a row of its own.
    if (!held.part.rows) {
        return 1;
    }
    return held.rows ? held.rows->rowCount() : 0;
}

int JoinedRowsModel::offsetAt(qsizetype part) const
{
    int offset = 0;
    for (qsizetype i = 0; i < part; ++i) {
        offset += sizeOf(m_parts[size_t(i)]);
    }
    return offset;
}

int JoinedRowsModel::offsetOf(const QAbstractItemModel* rows) const
{
    int offset = 0;
    for (const Held& held : m_parts) {
        if (held.rows == rows) {
            return offset;
        }
        offset += sizeOf(held);
    }
    return offset;
}

// With parts of 1, 3 and 1 rows, row 2 passes the first part, becomes 1 and is found in the
// second: {1, 1}. Empty parts are passed over, since no row is less than 0.
std::pair<qsizetype, int> JoinedRowsModel::locate(int row) const
{
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const int size = sizeOf(m_parts[i]);
        if (row < size) {
            return {qsizetype(i), row};
        }
        row -= size;
    }
    return {qsizetype(m_parts.size()) - 1, row};
}

void JoinedRowsModel::setParts(const QList<Part>& parts)
{
    // The signature is left out, so a header whose text changed keeps its row and is updated in
    // place. The same key with another list is a different part.
    const auto sameAs = [](const Part& a, const Part& b) { return a.key == b.key && a.rows == b.rows; };
    // The parts that went, from the end so that the rows before keep their numbers.
    for (qsizetype at = qsizetype(m_parts.size()) - 1; at >= 0; --at) {
        const Part& held = m_parts[size_t(at)].part;
        const bool stays
            = std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return sameAs(p, held); });
        if (!stays) {
            removePart(at);
        }
    }
    // After each step the places up to i hold the wanted parts. From A, B, C to C, A, B, only C is
    // removed and inserted at 0; A and B then match where they stand.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Part& wanted = parts.at(i);
        if (i < qsizetype(m_parts.size()) && sameAs(m_parts[size_t(i)].part, wanted)) {
            Held& held = m_parts[size_t(i)];
            // The rows of a list answer SignatureRole themselves, so only a row of its own needs
            // this update.
            if (!wanted.rows && held.part.signature != wanted.signature) {
                held.part.signature = wanted.signature;
                const QModelIndex changed = index(offsetAt(i));
                Q_EMIT dataChanged(changed, changed);
            }
            continue;
        }
        // Held further on, the order having changed: taken out there and put in here.
        for (qsizetype later = i + 1; later < qsizetype(m_parts.size()); ++later) {
            if (sameAs(m_parts[size_t(later)].part, wanted)) {
                removePart(later);
                break;
            }
        }
        insertPart(i, wanted);
    }
}

void JoinedRowsModel::insertPart(qsizetype at, const Part& part)
{
    Held held{part, part.rows, {}};
    const int size = sizeOf(held);
    const int offset = offsetAt(at);
    // An empty list has no range to announce, but its part is still stored and followed, so rows
    // it gets later appear at the right offset.
    if (size > 0) {
        beginInsertRows({}, offset, offset + size - 1);
    }
    m_parts.insert(m_parts.begin() + at, std::move(held));
    // Called on the element inside m_parts, so that the connections are kept where removePart
    // looks for them.
    follow(m_parts[size_t(at)]);
    if (size > 0) {
        endInsertRows();
    }
}

void JoinedRowsModel::removePart(qsizetype at)
{
    Held& held = m_parts[size_t(at)];
    // Disconnected first, so that a list no longer shown cannot announce rows here.
    for (const QMetaObject::Connection& connection : held.connections) {
        disconnect(connection);
    }
    // Size and offset are taken while the part is still in place; after the erase, held no longer
    // refers to it.
    const int size = sizeOf(held);
    const int offset = offsetAt(at);
    if (size > 0) {
        beginRemoveRows({}, offset, offset + size - 1);
    }
    m_parts.erase(m_parts.begin() + at);
    if (size > 0) {
        endRemoveRows();
    }
}

// The lambdas hold the list's pointer and not the Held, whose address changes as m_parts grows or
// shrinks. The offset is looked up at each signal, because the parts before may have changed size
// since.
void JoinedRowsModel::follow(Held& held)
{
    QAbstractItemModel* rows = held.rows;
    if (!rows) {
        return;
    }
    auto& connections = held.connections;
    connections.push_back(connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this, rows](const QModelIndex&, int first, int last) {
            // Only the parts before are counted, so the list's own change does not disturb the
            // offset. After one header, rows 2 to 3 of the list are announced as 3 to 4.
            const int offset = offsetOf(rows);
            beginInsertRows({}, offset + first, offset + last);
        }));
    connections.push_back(
        connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); }));
    connections.push_back(connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this, rows](const QModelIndex&, int first, int last) {
            const int offset = offsetOf(rows);
            beginRemoveRows({}, offset + first, offset + last);
        }));
    connections.push_back(connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); }));
    connections.push_back(connect(rows, &QAbstractItemModel::rowsAboutToBeMoved, this,
        [this, rows](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
            const int offset = offsetOf(rows);
            // The destination is numbered as before the move, in the list as here, so the same
            // offset fits it too.
            beginMoveRows({}, offset + start, offset + end, {}, offset + destination);
        }));
    connections.push_back(connect(rows, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); }));
    connections.push_back(connect(rows, &QAbstractItemModel::dataChanged, this,
        [this, rows](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            const int offset = offsetOf(rows);
            // No roles are passed on, which tells a view that any of them may have changed.
            Q_EMIT dataChanged(index(offset + topLeft.row()), index(offset + bottomRight.row()));
        }));
    // A reset does not tell which rows went or came, so the whole joined model has to reset along
    // with the list.
    connections.push_back(
        connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    connections.push_back(connect(rows, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); }));
    connections.push_back(connect(rows, &QAbstractItemModel::layoutAboutToBeChanged, this,
        [this] { Q_EMIT layoutAboutToBeChanged(); }));
    connections.push_back(
        connect(rows, &QAbstractItemModel::layoutChanged, this, [this] { Q_EMIT layoutChanged(); }));
}
