#include "screens/project/ProjectNotesView.h"

#include <QResizeEvent>

#include <algorithm>

#include "ui/theme/AppColors.h"
#include "ui/widgets/PlainLabel.h"

namespace {
// A constant border, only coloured while focused: the text does not move when the ring comes.
constexpr int kRing = 2;
} // namespace

ProjectNotesView::ProjectNotesView(const QString& text, const TextStyle& style, int maxLines, QWidget* parent)
    : QScrollArea(parent)
    , m_label(new PlainLabel(text, style))
    , m_maxLines(std::max(1, maxLines))
{
    setObjectName(QStringLiteral("project_notes_text"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(
        QStringLiteral("#project_notes_text { background: transparent; border: %1px solid transparent;"
                       " border-radius: 4px; }"
                       "#project_notes_text:focus { border-color: %2; }")
            .arg(kRing)
            .arg(QColor(AppColors::gold).name()));
    m_label->setObjectName(QStringLiteral("project_notes_label"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setAutoFillBackground(false);
    setWidget(m_label);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
}

int ProjectNotesView::tallestViewport() const
{
    return m_maxLines * m_label->fontMetrics().lineSpacing();
}

int ProjectNotesView::heightForWidth(int width) const
{
    const int frame = 2 * frameWidth();
    return std::min(m_label->heightForWidth(std::max(1, width - frame)), tallestViewport()) + frame;
}

QSize ProjectNotesView::sizeHint() const
{
    const int width = m_label->sizeHint().width() + 2 * frameWidth();
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize ProjectNotesView::minimumSizeHint() const
{
    return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

void ProjectNotesView::setText(const QString& text)
{
    if (text == m_label->fullText())
        return;
    m_label->setText(text);
    if (width() > 0)
        fitToWidth();
    updateGeometry();
}

void ProjectNotesView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (event->oldSize().width() == event->size().width())
        return;
    fitToWidth();
}

void ProjectNotesView::fitToWidth()
{
    // Decided from the width alone: a bar left on from a narrower moment would wrap a short note onto a
    // second line and keep itself on.
    const bool scrolls = m_label->heightForWidth(std::max(1, width() - 2 * frameWidth())) > tallestViewport();
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A stop for the keys only when there is something to scroll to.
    setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    updateGeometry();
}
