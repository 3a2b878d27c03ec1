#include "ui/widgets/PresenceParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

OnlineAvatar::OnlineAvatar(const QString& letter, const QColor& colour, Metrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_letter(letter)
    , m_colour(colour)
    , m_metrics(metrics)
{
    // Two spare pixels keep the dot's ring inside the widget.
    setFixedSize(metrics.diameter + 2, metrics.diameter + 2);
}

void OnlineAvatar::paintEvent(QPaintEvent*)
{
    const QRectF circle(0, 0, m_metrics.diameter, m_metrics.diameter);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(circle);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.setFont(AppFonts::sansFont(m_metrics.letterSize, 700));
    painter.drawText(circle, Qt::AlignCenter, m_letter);
    painter.setPen(QPen(QColor(AppColors::card), 2));
    painter.setBrush(QColor(AppColors::live));
    const qreal dotStart = m_metrics.diameter - m_metrics.dotSize;
    painter.drawEllipse(QRectF(dotStart, dotStart, m_metrics.dotSize, m_metrics.dotSize));
}

TintedBox* liveCountPill(qsizetype count, const QString& countName, QWidget* parent)
{
    auto* pill = new TintedBox(AppColors::withAlpha(AppColors::live, 0.15), Qt::transparent, 10, parent);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(5);
    auto* dot = new TintedBox(AppColors::live, Qt::transparent, 3, pill);
    dot->setFixedSize(6, 6);
    row->addWidget(dot);
    QLabel* number
        = makePlainLabel(QString::number(count), AppFonts::monoFont(12, 600), AppColors::live, pill);
    number->setObjectName(countName);
    row->addWidget(number);
    return pill;
}

QScrollArea* peopleScrollArea(QWidget* list, int naturalHeight, QWidget* parent)
{
    constexpr int kMaxHeight = 360;
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    scroll->setMinimumHeight(std::min(kMaxHeight, naturalHeight));
    scroll->setMaximumHeight(kMaxHeight);
    return scroll;
}
