#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

// The rows of several parts one after the other, for a view that shows lists with headers between
// them: a part is one row of its own (a header, a note) or every row of a list model. The rows of a
// part's list come in, go and move as that list reports them, and setParts compares the parts by key,
// so a part that stays keeps its rows; a view of it never sees a reset.
class JoinedRowsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The key of a row: a row of its own is keyed by its part, a list's row by its part and its own key.
    static constexpr int KeyRole = Qt::UserRole + 1;
    // The key of the part a row belongs to.
    static constexpr int PartRole = Qt::UserRole + 20;
    // What a row of its own shows; it reports dataChanged when that changes.
    static constexpr int SignatureRole = Qt::UserRole + 21;

    struct Part
    {
        QString key;
        // None: one row of its own.
        QAbstractItemModel* rows = nullptr;
        QString signature;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setParts(const QList<Part>& parts);
    // The row of the part's list that a row shows; invalid for a row of its own.
    QModelIndex sourceIndex(const QModelIndex& index) const;

private:
    struct Held
    {
        Part part;
        QPointer<QAbstractItemModel> rows;
        std::vector<QMetaObject::Connection> connections;
    };

    int sizeOf(const Held& held) const;
    int offsetOf(const QAbstractItemModel* rows) const;
    int offsetAt(qsizetype part) const;
    // The part of a row and the row inside it.
    std::pair<qsizetype, int> locate(int row) const;
    void insertPart(qsizetype at, const Part& part);
    void removePart(qsizetype at);
    void follow(Held& held);

    std::vector<Held> m_parts;
};
