#pragma once

// A column of rows keyed by id inside a scroll area, for lists that change while they are looked at.
// setKeys keeps the row of every key that stays and hands it to `update`, moves rows into the new
// order, and drops the rows of keys that are gone; so a live event or a reload neither moves the
// scroll position nor takes the keyboard focus away. Rows are made only as they come near the
// visible part, so a long list opens as fast as a short one. Tab and Shift+Tab walk the rows in the
// list's order, whatever order they were made in.
//   auto* list = new KeyedList({.make = [](const QString& id, QWidget* p) { return new Card(id, p); },
//                               .update = [](QWidget* row, const QString& id) { ... }}, scroll);
//   scroll->setWidget(list);
//   list->setKeys(ids);
// Or driven by a model whose rows say their key in KeyedListModelBase::KeyRole: rows inserted, removed or
// moved come in at their place, and a dataChanged hands only the changed rows to `update` (or, with
// `fits`, makes again the made rows that no longer show their model row). A model of tens of
// thousands of rows costs what its changed rows cost: the rows are placed by the list itself, not by a
// layout item for each.
//   list->setModel(controller->areaRows());

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;
class QScrollArea;

class KeyedList : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QWidget*(const QString& key, QWidget* parent)> make = {};
        // Brings a made row up to date with its key's current value; it decides itself what changed.
        // Driven by a model, the row's stops are put back in its place in the Tab chain after it, those of
        // parts it made again too.
        std::function<void(QWidget* row, const QString& key)> update = {};
        int spacing = 8;
        // Space kept below the last row.
        int bottomMargin = 0;
        // How far beyond the visible part rows are made ahead, in viewport heights.
        double lookAhead = 1.0;
        // Driven by a model, a row made from its model row, in place of `make`.
        std::function<QWidget*(const QModelIndex& index, QWidget* parent)> makeAt = {};
        // Whether a made row still shows its model row; one that does not is made again in its place,
        // the keyboard focus going to its control of the same name.
        std::function<bool(QWidget* row, const QModelIndex& index)> fits = {};
        // The rows Up and Down land on; none given: every row.
        std::function<bool(const QString& key)> arrowStop = {};
        // Space above a row beyond the spacing, as between one group of rows and the next.
        std::function<int(const QString& key)> spaceAbove = {};
        // Rows far out of view are let go (all but the focused one), so that scrolling through a long
        // list keeps as few made as a short one.
        bool releaseFar = false;
        // Up to this many rows of keys that went, or were let go, are kept hidden and taken again when
        // their key comes back and they still fit (or, without `fits`, brought up to date by
        // `update`): a filter typed and taken back finds its rows made.
        int keepAside = 0;
    };

    explicit KeyedList(Options options, QWidget* parent = nullptr);
    ~KeyedList() override;

    void setKeys(const QStringList& keys);
    // Follows `model` from now on, in place of setKeys.
    void setModel(QAbstractItemModel* model);
    // The made rows that no longer fit their model row (see Options::fits) are made again.
    void refit();
    // The space kept below the last row, as what floats over the list's end grows or shrinks.
    void setBottomMargin(int margin);
    const QStringList& keys() const { return m_keys; }
    // The made row of a key; null when the key is unknown or its row not made yet.
    QWidget* row(const QString& key) const;
    int madeCount() const { return m_madeCount; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // Rows were made, or made again in place; they are in their places in the Tab chain already. Once
    // for each pass that made any.
    void rowsMade();

private:
    struct Slot
    {
        QPointer<QWidget> row;
        // At the width last measured; 0: not measured, the average of those measured is taken.
        int height = 0;
        int above = 0;
        // The row's preferred and least widths, taken with its height.
        int hintWidth = 0;
        int minimumWidth = 0;
    };

    Slot newSlot(const QString& key) const;

    void applyKeys(const QStringList& keys, bool updateKept);
    void followModel();
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void moveRows(int start, int end, int destination);
    void updateRows(int first, int last);
    // Up and Down move the focus to the row above or below, onto its control of the same name when it
    // has one; at either end it stays.
    bool focusNeighbour(int step);
    void watchScrollArea();
    void scheduleFill();
    // Whether it made any row.
    bool makeRowsInView(double lookAhead);
    // The rows in view of a change at once; those ahead of the view after the frame that shows it.
    void showChange();
    void makeRow(int index);
    // The made row at `index` goes after the stops of the made row before it in the Tab chain, or after
    // the list's place in it for the first.
    void placeInTabChain(int index);
    void placeAllInTabChain();
    // The last Tab stop of the made rows before `index`; the list's place when they have none.
    QWidget* tabStopBefore(int index) const;
    // The row of `key` kept aside, taken out; null when there is none or it no longer fits.
    QWidget* takeAside(const QString& key, int index);
    // A row whose key went or that is let go: kept aside for its key's return, or dropped.
    void putAside(const QString& key, QWidget* row);
    // The caller says rowsMade once it has made again all it will.
    void remakeRow(int index);
    void dropRow(QWidget* row);
    // A removed row held the focus: it goes to the row now at `index`.
    void focusRowAt(int index);
    bool holdsFocus(const QWidget* row) const;
    void measure(Slot& slot) const;
    // All made rows, or (`onlyChanged`) those whose content changed since they were measured.
    void remeasure(bool onlyChanged = false);
    void relayout();
    void place();
    int heightOf(int index) const;
    int rowAt(int y) const;
    int contentWidth() const;
    void keepScrollThrough(int shift);

    Options m_options;
    QPointer<QAbstractItemModel> m_model;
    QStringList m_keys;
    std::vector<Slot> m_slots;
    QHash<QString, QWidget*> m_made;
    // Top of each row inside the margins, and the rows' height at the end.
    std::vector<int> m_tops;
    int m_average = 0;
    int m_hintWidth = 0;
    int m_minimumWidth = 0;
    int m_measuredWidth = -1;
    // Rows whose layout asked to be redone since they were measured, and the rows the list has shown
    // since its last layout request: a request that only follows those measures only them.
    QSet<const QObject*> m_changedRows;
    int m_rowsShown = 0;
    QPointer<QScrollArea> m_scroll;
    int m_madeCount = 0;
    bool m_fillScheduled = false;
    bool m_filling = false;
    // Until the list's first frame, and the first frame after a change that made rows in view, only the
    // rows in view are made: the rows ahead, made before it, delayed it by as many rows again.
    bool m_painted = false;
    // Once the list has been painted its viewport has its height; before, the window's bounds it.
    bool m_framed = false;
    // Rows kept aside (Options::keepAside), oldest first: hidden where they are, so neither painted nor
    // in the Tab walk. They stay the list's children: a row moved to another parent and back is matched
    // against the application's style sheet again, with each of its buttons, both ways, and that was
    // most of a search keystroke.
    std::vector<std::pair<QString, QPointer<QWidget>>> m_asideRows;
    // Where the rows start in the Tab chain. Qt places a widget in the chain when it is made, so rows
    // made as the view scrolls would come after everything else; each is put after the one before it.
    QWidget* m_tabPlace;
};
