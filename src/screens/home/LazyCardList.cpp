#include "screens/home/LazyCardList.h"

#include <QVBoxLayout>

LazyCardList::LazyCardList(int count, Factory factory, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
    , m_factory(std::move(factory))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    makeBatch();
}

void LazyCardList::makeBatch()
{
    const int end = std::min(m_count, m_made + kBatch);
    for (; m_made < end; ++m_made) {
        m_layout->addWidget(m_factory(m_made, this));
    }
}

int LazyCardList::madeBottom() const
{
    // Cards made since the last layout pass are not shown or placed yet: count their own heights
    // on top of the last placed card.
    const int columnWidth = width() > 0 ? width() : sizeHint().width();
    int bottom = 0;
    for (int i = m_layout->count() - 1; i >= 0; --i) {
        const QWidget* card = m_layout->itemAt(i)->widget();
        if (card->isVisible() && (card->y() > 0 || i == 0)) {
            return bottom + card->geometry().bottom();
        }
        bottom += (card->hasHeightForWidth() ? card->heightForWidth(columnWidth) : card->sizeHint().height())
            + m_layout->spacing();
    }
    return bottom;
}

void LazyCardList::fillTo(int bottom)
{
    while (m_made < m_count && madeBottom() <= bottom) {
        makeBatch();
    }
}
