/*
 * Lays out a page's top row and decides what its leading button does. The constructor builds the
 * button hidden; showEvent() reveals it if the Navigator has a page below this one, whereas
 * setCloseAction() shows it for good. A click runs the stored close function if there is one and
 * otherwise asks the Navigator to pop the bar's page. m_close is thus the switch between both
 * modes.
 */
#include "ui/widgets/AppBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(title, this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("app_bar"));
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    m_back->setObjectName(QStringLiteral("app_bar_back"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setToolTip(tr("Back"));
    QFont iconFont(AppFonts::icon);
    iconFont.setPixelSize(20);
    m_back->setFont(iconFont);
    m_back->setText(AppFonts::iconText(AppIcons::arrowLeft));
    m_back->setFixedSize(40, 40);
    // The radius of 20px is half the button's fixed 40, which makes the hover and focus shapes
    // circles.
    m_back->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; padding: 0; background: transparent; }"
                       "QToolButton:hover { background: %2; border-radius: 20px; }"
                       "QToolButton:focus { border: 2px solid %3; border-radius: 20px; }")
            .arg(QColor(AppColors::textPrimary).name(), QColor(AppColors::card).name(),
                QColor(AppColors::gold).name()));
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        // Tested on each click, so setCloseAction() takes effect without a new connection.
        if (m_close) {
            m_close();
        } else if (auto* navigator = Navigator::of(this)) {
            navigator->popPageOf(this);
        }
    });
    row->addWidget(m_back);

    m_title->setObjectName(QStringLiteral("app_bar_title"));
    // Shows markup in a title literally instead of interpreting it.
    m_title->setTextFormat(Qt::PlainText);
    AppTextStyles::title().applyTo(m_title);
    // The stretch of 1 gives the title the spare width and pushes the actions to the right edge.
    row->addWidget(m_title, 1);
    m_actions->setSpacing(4);
    row->addLayout(m_actions);
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::addAction(QWidget* action)
{
    m_actions->addWidget(action);
}

// Expects a callable function: an empty one counts as no close action in both the click handler
// and showEvent(). It also changes the button's object name, so a lookup by "app_bar_back" no
// longer finds it.
void AppBar::setCloseAction(std::function<void()> close)
{
    m_close = std::move(close);
    m_back->setObjectName(QStringLiteral("app_bar_close"));
    m_back->setToolTip(tr("Close"));
    m_back->setAccessibleName(tr("Close"));
    m_back->setText(AppFonts::iconText(AppIcons::close));
    m_back->show();
}

void AppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_close) {
        return;
    }
    // Looked up at each show rather than in the constructor, when the bar may not yet sit inside a
    // Navigator. The bottom page has index 0 and gets no button.
    auto* navigator = Navigator::of(this);
    // A page below this one is the only place "back" can lead.
    m_back->setVisible(navigator && navigator->indexOfPage(this) > 0);
}

void AppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(AppColors::background));
}
