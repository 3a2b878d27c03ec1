#pragma once

// A column of rows keyed by id inside a scroll area, for lists that change while they are looked at.
// setKeys keeps the row of every key that stays and hands it to `update`, moves rows into the new
// order, and drops the rows of keys that are gone; so a live event or a reload neither moves the
// scroll position nor takes the keyboard focus away. Rows are made only as they come near the
// visible part, so a long list opens as fast as a short one.
//   auto* list = new KeyedList({.make = [](const QString& id, QWidget* p) { return new Card(id, p); },
//                               .update = [](QWidget* row, const QString& id) { ... }}, scroll);
//   scroll->setWidget(list);
//   list->setKeys(ids);
// Or driven by a model whose rows say their key in KeyedListModelBase::KeyRole: rows inserted, removed or
// moved reorder the list, and a dataChanged hands only the changed rows to `update`.
//   list->setModel(controller->areaRows());

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QLayoutItem;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

class KeyedList : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QWidget*(const QString& key, QWidget* parent)> make;
        // Brings a made row up to date with its key's current value; it decides itself what changed.
        std::function<void(QWidget* row, const QString& key)> update;
        int spacing = 8;
        // Space kept below the last row.
        int bottomMargin = 0;
        // How far beyond the visible part rows are made ahead, in viewport heights.
        double lookAhead = 1.0;
    };

    explicit KeyedList(Options options, QWidget* parent = nullptr);
    ~KeyedList() override;

    void setKeys(const QStringList& keys);
    // Follows `model` from now on, in place of setKeys.
    void setModel(QAbstractItemModel* model);
    // The space kept below the last row, as what floats over the list's end grows or shrinks.
    void setBottomMargin(int margin);
    const QStringList& keys() const { return m_keys; }
    // The made row of a key; null when the key is unknown or its row not made yet.
    QWidget* row(const QString& key) const;
    int madeCount() const { return m_madeCount; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row not made yet holds its place with a spacer of the estimated height: a widget per row would
    // be polished and laid out for every key of a long list before the first frame.
    struct Slot
    {
        QSpacerItem* spacer = nullptr;
        QPointer<QWidget> row;
    };

    void applyKeys(const QStringList& keys, bool updateKept);
    void followModel();
    void updateRows(int first, int last);
    // Up and Down move the focus to the row above or below, onto its control of the same name when it
    // has one; at either end it stays.
    bool focusNeighbour(int step);
    void watchScrollArea();
    void scheduleFill();
    void makeRowsInView(double lookAhead);
    void makeRow(int index, const QString& key, Slot& slot);
    int estimatedRowHeight() const;
    int placeholderHeight() const;
    QSpacerItem* placeholder() const;

    Options m_options;
    QPointer<QAbstractItemModel> m_model;
    QVBoxLayout* m_layout;
    QStringList m_keys;
    QHash<QString, Slot> m_slots;
    // The space below the rows, so that a short list stays at the top.
    QLayoutItem* m_stretch = nullptr;
    QPointer<QScrollArea> m_scroll;
    int m_madeCount = 0;
    int m_rowHeight = 0;
    bool m_fillScheduled = false;
    // Until the list's first frame only the rows in view are made: the rows ahead, made before it,
    // delayed it by as many rows again.
    bool m_painted = false;
};
