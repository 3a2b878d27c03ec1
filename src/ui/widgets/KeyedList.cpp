#include "ui/widgets/KeyedList.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Before the first row has been measured, a guess that keeps the scroll bar near its final length.
constexpr int kFirstGuess = 120;

} // namespace

KeyedList::KeyedList(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, m_options.bottomMargin);
    m_layout->setSpacing(m_options.spacing);
    m_layout->addStretch(1);
}

KeyedList::~KeyedList() = default;

void KeyedList::setKeys(const QStringList& keys)
{
    QHash<QString, Slot> kept;
    kept.reserve(keys.size());
    for (const QString& key : keys) {
        if (kept.contains(key))
            continue;
        if (auto found = m_slots.find(key); found != m_slots.end()) {
            const Slot slot = *found;
            m_slots.erase(found);
            kept.insert(key, slot);
            if (slot.row && m_options.update)
                m_options.update(slot.row, key);
        } else {
            auto* box = new QWidget(this);
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(0, 0, 0, 0);
            box->setMinimumHeight(estimatedRowHeight());
            kept.insert(key, Slot{box, {}});
        }
    }
    // The rows of keys that are gone; when the focus was in one, it goes to the row now in its place.
    QWidget* focused = QApplication::focusWidget();
    int focusIndex = -1;
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (focused && it->box->isAncestorOf(focused))
            focusIndex = int(m_keys.indexOf(it.key()));
        if (it->row)
            --m_madeCount;
        it->box->hide();
        it->box->deleteLater();
    }
    m_slots = std::move(kept);

    QStringList order = keys;
    order.removeDuplicates();
    if (order != m_keys) {
        // Taken out and put back in order: a widget that stays in its parent keeps its focus.
        while (m_layout->count() > 0)
            delete m_layout->takeAt(0);
        for (const QString& key : order) {
            QWidget* box = m_slots.value(key).box;
            m_layout->addWidget(box);
            box->show();
        }
        m_layout->addStretch(1);
        m_keys = order;
    }
    if (focusIndex >= 0 && !m_keys.isEmpty()) {
        const Slot next = m_slots.value(m_keys.at(qMin(focusIndex, int(m_keys.size()) - 1)));
        if (next.row)
            next.row->setFocus(Qt::OtherFocusReason);
    }
    // The rows in view at once, so that what changed is on screen when this returns; those ahead of
    // the view after the next layout pass.
    makeRowsInView(0.0);
    scheduleFill();
}

QWidget* KeyedList::row(const QString& key) const
{
    return m_slots.value(key).row;
}

int KeyedList::estimatedRowHeight() const
{
    return m_rowHeight > 0 ? m_rowHeight : kFirstGuess;
}

void KeyedList::makeRow(const QString& key, Slot& slot)
{
    QWidget* made = m_options.make(key, slot.box);
    slot.box->layout()->addWidget(made);
    made->show();
    slot.box->setMinimumHeight(0);
    slot.row = made;
    ++m_madeCount;
    if (m_rowHeight == 0) {
        const int width = slot.box->width() > 0 ? slot.box->width() : this->width();
        m_rowHeight = made->hasHeightForWidth() ? made->heightForWidth(width) : made->sizeHint().height();
        for (Slot& other : m_slots) {
            if (!other.row)
                other.box->setMinimumHeight(estimatedRowHeight());
        }
    }
}

void KeyedList::watchScrollArea()
{
    if (m_scroll)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            m_scroll = scroll;
            scroll->viewport()->installEventFilter(this);
            connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &KeyedList::scheduleFill);
            return;
        }
    }
}

void KeyedList::scheduleFill()
{
    if (m_fillScheduled)
        return;
    m_fillScheduled = true;
    // After the next layout pass, when the boxes have their places.
    QTimer::singleShot(0, this, [this] {
        m_fillScheduled = false;
        makeRowsInView(m_options.lookAhead);
    });
}

void KeyedList::makeRowsInView(double lookAhead)
{
    watchScrollArea();
    if (!isVisible())
        return;
    QRect visible = rect();
    if (m_scroll) {
        const QWidget* viewport = m_scroll->viewport();
        // Before its first layout pass the viewport has no height yet; the window's bounds what it will get.
        const int height = std::max(viewport->height(), viewport->window()->height());
        visible = QRect(mapFrom(viewport, QPoint(0, 0)), QSize(viewport->width(), height));
    }
    const int ahead = int(visible.height() * lookAhead);
    const int top = visible.top() - ahead;
    const int bottom = visible.bottom() + ahead;
    // Places are counted from the rows' own heights: before a layout pass the boxes' geometry is stale.
    bool madeAny = false;
    int y = 0;
    for (const QString& key : std::as_const(m_keys)) {
        Slot& slot = m_slots[key];
        if (y > bottom)
            break;
        int height = slot.row ? slot.box->sizeHint().height() : estimatedRowHeight();
        if (y + height >= top && !slot.row) {
            makeRow(key, slot);
            height = slot.box->sizeHint().height();
            madeAny = true;
        }
        y += height + m_layout->spacing();
    }
    // Made rows may be shorter than the guess, which brings further boxes into view.
    if (madeAny)
        scheduleFill();
}

bool KeyedList::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    // Shown: the rows in view before the first frame is drawn.
    if (event->type() == QEvent::Show)
        makeRowsInView(0.0);
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize || event->type() == QEvent::ParentChange)
        scheduleFill();
    return result;
}

bool KeyedList::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        scheduleFill();
    return QWidget::eventFilter(watched, event);
}
