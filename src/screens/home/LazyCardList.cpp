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

void LazyCardList::fillTo(int bottom)
{
    while (m_made < m_count) {
        QWidget* last = m_layout->itemAt(m_layout->count() - 1)->widget();
        // Before the first layout pass the cards have no geometry yet; the size hints tell the height.
        const int madeBottom = last->geometry().isValid() && last->y() > 0 ? last->geometry().bottom()
                                                                           : m_layout->sizeHint().height();
        if (madeBottom > bottom) {
            break;
        }
        makeBatch();
    }
}
