#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

// A column of cards that makes its cards only as they come near the visible part of the page,
// so that a list of a thousand audits opens as fast as a list of twenty.
class LazyCardList : public QWidget
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget*(int index, QWidget* parent)>;

    LazyCardList(int count, Factory factory, QWidget* parent);

    int count() const { return m_count; }
    int madeCount() const { return m_made; }

    // Makes cards until the column reaches `bottom` (in this widget's coordinates) plus one batch.
    void fillTo(int bottom);

    static constexpr int kBatch = 8;

private:
    void makeBatch();
    int madeBottom() const;

    int m_count;
    int m_made = 0;
    Factory m_factory;
    QVBoxLayout* m_layout;
};
