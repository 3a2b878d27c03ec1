/*
 * Shows a list widget under a line edit and steers it by filtering the edit's events, so typing
 * and choosing happen without a focus change. Each open() refills the one list, sets how many rows
 * can be picked and places it again; clicks and keys both check that count before emitting a row
 * index. Picking does not hide the list: that takes close(), Escape or the field losing focus.
 */
#include "ui/projectform/SuggestionList.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"

SuggestionList::SuggestionList(QLineEdit* anchor, Options options)
    : QObject(anchor)
    , m_anchor(anchor)
    , m_options(std::move(options))
{
    anchor->installEventFilter(this);
}

// The window may delete the list first; the QPointer is then null and the delete does nothing.
SuggestionList::~SuggestionList()
{
    // The list belongs to the window so that it can overlap what lies below the field.
    delete m_list.data();
}

void SuggestionList::open(const QStringList& rows, const QString& note)
{
    if (!m_anchor)
        return;
    QWidget* host = m_anchor->window();
    if (!m_list) {
        m_list = new QListWidget(host);
        m_list->setObjectName(m_options.objectName);
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setUniformItemSizes(true);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setTextElideMode(Qt::ElideRight);
        m_list->setMouseTracking(true);
        m_list->setCursor(Qt::PointingHandCursor);
        m_list->setStyleSheet(QStringLiteral(
            "QListWidget { background: %1; border: 1px solid %2; border-radius: 8px;"
            " padding: 4px; color: %3; font-family: '%6'; font-size: 14px; outline: 0; }"
            "QListWidget::item { padding: 8px 10px; border-radius: 6px; }"
            "QListWidget::item:hover, QListWidget::item:selected { background: %4; color: %3; }"
            "QListWidget::item:disabled { color: %5; }")
                                  .arg(QColor(AppColors::card).name(), QColor(AppColors::border).name(),
                                      QColor(AppColors::textPrimary).name(), QColor(AppColors::border).name(),
                                      QColor(AppColors::textHint).name(), AppFonts::sans));
        connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            const int row = m_list->row(item);
            if (row >= 0 && row < m_selectable)
                Q_EMIT picked(row);
        });
    }
    // Clearing also drops the current row, so arrow keys start afresh after each refill.
    m_list->clear();
    // A note wins over rows: the count becomes 0, which makes clicks, arrows and Enter pick
    // nothing.
    m_selectable = note.isEmpty() ? static_cast<int>(rows.size()) : 0;
    if (!note.isEmpty()) {
        auto* item = new QListWidgetItem(note, m_list);
        item->setFlags(Qt::NoItemFlags);
    } else {
        for (const QString& row : rows) {
            auto* item = new QListWidgetItem(
                m_options.rowPrefix.isEmpty() ? row : m_options.rowPrefix + row, m_list);
            // Keeps the text without its prefix, so that rows() can return it as it was passed in.
            item->setData(Qt::UserRole, row);
        }
    }
    // The first row's height stands for all, as item sizes are uniform; with no rows the hint is
    // -1, hence the floor of 1. With 36 px rows, a frame of 1 and the default limit of 200, three
    // rows give 108 + 2 + 10 = 120, while ten would give 372 and are cut to 200 and scroll.
    const int rowHeight = qMax(m_list->sizeHintForRow(0), 1);
    const int height = qMin(m_options.maxHeight, rowHeight * m_list->count() + 2 * m_list->frameWidth() + 10);
    const int width
        = m_options.maxWidth > 0 ? qMin(m_options.maxWidth, m_anchor->width()) : m_anchor->width();
    // The list is a child of the window, so the field's corner is mapped to window coordinates, 4
    // px lower.
    const QPoint below = m_anchor->mapTo(host, QPoint(0, m_anchor->height() + 4));
    m_list->setGeometry(below.x(), below.y(), width, height);
    m_list->show();
    m_list->raise();
}

void SuggestionList::close()
{
    if (m_list)
        m_list->hide();
}

bool SuggestionList::isOpen() const
{
    return m_list && m_list->isVisible();
}

QStringList SuggestionList::rows() const
{
    QStringList texts;
    // A hidden list still holds its old items, but they do not count as rows on show.
    if (!isOpen())
        return texts;
    for (int i = 0; i < m_list->count(); ++i) {
        const QVariant plain = m_list->item(i)->data(Qt::UserRole);
        texts.append(plain.isValid() ? plain.toString() : m_list->item(i)->text());
    }
    return texts;
}

bool SuggestionList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_anchor)
        return false;
    if (event->type() == QEvent::KeyPress && isOpen()) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (m_selectable > 0) {
                // Adding the count before the modulo keeps Up from going negative: with three
                // rows, Up from 0 gives (0 - 1 + 3) % 3 = 2, and Down from 2 gives 0.
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                const int current = m_list->currentRow();
                // From the field, with no row chosen yet, Up goes to the last row.
                const int next = current < 0 ? (step > 0 ? 0 : m_selectable - 1)
                                             : (current + step + m_selectable) % m_selectable;
                m_list->setCurrentRow(next);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_list->currentRow() >= 0 && m_list->currentRow() < m_selectable) {
                Q_EMIT picked(m_list->currentRow());
                return true;
            }
            // With no row chosen, Enter goes on to the field as usual.
            break;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Later, so that a click on a row still reaches the list before it closes.
        QTimer::singleShot(150, this, [this] {
            // Focus may have come back during the delay, in which case the list stays open.
            if (m_anchor && !m_anchor->hasFocus())
                close();
        });
    }
    return false;
}
