#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

// A column of cards that makes its cards only as they come near the visible part of the page,
// so that a list of a thousand audits opens as fast as a list of twenty. Each card has a key (its
// audit's id): setRows() keeps the cards that still show the same thing and replaces only the others,
// so the page does not jump and the keyboard focus stays where it was.
class LazyCardList : public QWidget
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget*(int index, QWidget* parent)>;
    // Whether the made card still shows row `index` as it now is.
    using Fits = std::function<bool(int index, QWidget* card)>;
    // A card that has left the list; by default it is deleted.
    using Release = std::function<void(QWidget* card)>;

    LazyCardList(int count, Factory factory, QWidget* parent);
    LazyCardList(QStringList keys, Factory factory, Fits fits, Release release, QWidget* parent);

    int count() const { return static_cast<int>(m_keys.size()); }
    int madeCount() const { return static_cast<int>(m_cards.size()); }

    void setRows(QStringList keys, Factory factory, Fits fits);

    // Makes cards until the column reaches `bottom` (in this widget's coordinates) plus one batch.
    void fillTo(int bottom);

    static constexpr int kBatch = 8;

private:
    void makeBatch();
    int madeBottom() const;
    void release(QWidget* card);

    QStringList m_keys;
    Factory m_factory;
    Fits m_fits;
    Release m_release;
    std::vector<QPointer<QWidget>> m_cards;
    QVBoxLayout* m_layout;
};
