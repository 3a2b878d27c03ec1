#include "screens/home/LazyCardList.h"

#include <QHash>
#include <QVBoxLayout>

#include "screens/home/FocusHandover.h"

namespace {
QStringList numbered(int count)
{
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) {
        keys << QString::number(i);
    }
    return keys;
}
} // namespace

LazyCardList::LazyCardList(int count, Factory factory, QWidget* parent)
    : LazyCardList(numbered(count), std::move(factory), {}, {}, parent)
{ }

LazyCardList::LazyCardList(QStringList keys, Factory factory, Fits fits, Release release, QWidget* parent)
    : QWidget(parent)
    , m_keys(std::move(keys))
    , m_factory(std::move(factory))
    , m_fits(std::move(fits))
    , m_release(std::move(release))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    makeBatch();
}

void LazyCardList::setRows(QStringList keys, Factory factory, Fits fits)
{
    m_factory = std::move(factory);
    m_fits = std::move(fits);
    QHash<QString, QWidget*> made;
    for (qsizetype i = 0; i < m_keys.size() && i < static_cast<qsizetype>(m_cards.size()); ++i) {
        if (m_cards[static_cast<size_t>(i)]) {
            made.insert(m_keys.at(i), m_cards[static_cast<size_t>(i)]);
        }
    }
    // Cards up to the last one that stays within the part made before stay made, so what is in view
    // keeps its place through a live change; a list that now shows other rows starts with one batch, as
    // a new list would.
    const qsizetype madeBefore = static_cast<qsizetype>(m_cards.size());
    qsizetype lastKept = -1;
    for (qsizetype i = 0; i < std::min(keys.size(), madeBefore); ++i) {
        if (made.contains(keys.at(i))) {
            lastKept = i;
        }
    }
    const int target
        = static_cast<int>(std::min<qsizetype>(keys.size(), std::max<qsizetype>(lastKept + 1, kBatch)));
    m_keys = std::move(keys);
    std::vector<QPointer<QWidget>> cards;
    cards.reserve(static_cast<size_t>(target));
    std::vector<QWidget*> replaced;
    for (int i = 0; i < target; ++i) {
        QWidget* card = made.take(m_keys.at(i));
        if (card && (!m_fits || !m_fits(i, card))) {
            replaced.push_back(card);
            QWidget* fresh = m_factory(i, this);
            m_layout->insertWidget(i, fresh);
            handOverFocus(card, fresh);
            card = fresh;
        } else if (!card) {
            card = m_factory(i, this);
        }
        cards.emplace_back(card);
    }
    for (QWidget* card : replaced) {
        release(card);
    }
    for (QWidget* card : std::as_const(made)) {
        release(card);
    }
    // The layout holds the cards in the new order; a kept card keeps its place until the next pass.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item;
    }
    for (const QPointer<QWidget>& card : cards) {
        m_layout->addWidget(card);
    }
    m_cards = std::move(cards);
}

void LazyCardList::release(QWidget* card)
{
    m_layout->removeWidget(card);
    if (m_release) {
        m_release(card);
    } else {
        retireRow(card);
    }
}

void LazyCardList::makeBatch()
{
    const int end = std::min(count(), madeCount() + kBatch);
    while (madeCount() < end) {
        QWidget* card = m_factory(madeCount(), this);
        m_cards.emplace_back(card);
        m_layout->addWidget(card);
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
    while (madeCount() < count() && madeBottom() <= bottom) {
        makeBatch();
    }
}
