/*
 * Supplies the building blocks of a detail page: its bars, its loading and message pages, its
 * scrolling list and the buttons floating in its corner. It keeps no state of its own: the page on
 * show lives in the caller's pointer and the buttons in the caller's FloatingCorner. A page is
 * swapped by removePage and then showPage. Buttons are set by setFloatingActions, after which
 * placeFloating sizes and positions them and tells how much room the content must leave beneath
 * it.
 */
#include "ui/widgets/DetailPage.h"

#include <QColor>
#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/BarButtons.h"
#include "ui/widgets/BlitScrollArea.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/FocusInView.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PulsingLogo.h"
#include "ui/widgets/TintedBox.h"

namespace DetailPage {

namespace {

constexpr int kCornerInset = 20;

// Qt orders Tab by when widgets were made, so a page or a button made after the others would be out of
// place: the buttons, which sit below the page's content, are put after every other stop of the host.
void putLastInTabChain(QWidget* host, QWidget* column)
{
    QWidget* previous = nullptr;
    // The focus chain is a ring, so one walk from the host back to itself meets each stop once;
    // the last match is the stop the buttons must follow.
    for (QWidget* w = host->nextInFocusChain(); w != host; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && host->isAncestorOf(w) && !column->isAncestorOf(w))
            previous = w;
    }
    const QLayout* buttons = column->layout();
    for (int i = 0; i < buttons->count(); ++i) {
        QWidget* button = buttons->itemAt(i)->widget();
        if (!button)
            continue;
        // With a last stop X and buttons A and B this gives X, A, B. Without any other stop the
        // first button stays where it is and the rest follow it.
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

QVBoxLayout* pageColumn(QWidget* page, const QString& name)
{
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// The animation deletes itself at its end, and as a child of the widget it also goes when the
// widget is destroyed halfway. The effect stays on the widget at full opacity.
void fadeIn(QWidget* widget)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(180);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void removePage(QBoxLayout* column, QPointer<QWidget>& current)
{
    if (!current)
        return;
    column->removeWidget(current);
    // Deletion waits for the event loop, so that a button on the page may call this from its own
    // click; hiding takes the page off the screen at once.
    current->hide();
    current->deleteLater();
    current = nullptr;
}

// Does not take down the page before it: without removePage first, the old one would stay in the
// column with `current` no longer pointing to it.
void showPage(QBoxLayout* column, QPointer<QWidget>& current, QWidget* fresh)
{
    column->addWidget(fresh);
    fresh->show();
    current = fresh;
}

QHBoxLayout* appBar(QWidget* bar, const QString& prefix, const std::function<void()>& back)
{
    bar->setObjectName(prefix + QStringLiteral("_app_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(4);
    auto* arrow = barBackButton(prefix + QStringLiteral("_back"), bar);
    // Called unchecked on a click, so `back` must hold a function; messagePage alone accepts an
    // empty one and then leaves out the bar.
    QObject::connect(arrow, &QToolButton::clicked, bar, back);
    row->addWidget(arrow);
    return row;
}

PlainLabel* appBarTitle(const QString& prefix, const QString& text, QWidget* bar)
{
    auto* title = new PlainLabel(text, AppTextStyles::sectionTitle(), bar);
    title->setObjectName(prefix + QStringLiteral("_title"));
    title->setMaxLines(1);
    // A long title takes the width the bar has left instead of forcing the page wider.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return title;
}

QWidget* backBar(const QString& prefix, const std::function<void()>& back, bool focusBack, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    auto* arrow = barBackButton(prefix + QStringLiteral("_back"), bar);
    QObject::connect(arrow, &QToolButton::clicked, bar, back);
    row->addWidget(arrow);
    row->addStretch(1);
    // The bar may not be on screen yet; Qt then gives the arrow the focus once it is shown.
    if (focusBack)
        arrow->setFocus(Qt::OtherFocusReason);
    return bar;
}

QWidget* loadingPage(
    const QString& prefix, const std::function<void()>& back, bool focusBack, QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* column = pageColumn(page, prefix + QStringLiteral("_loading_page"));
    column->addWidget(backBar(prefix, back, focusBack, page));
    column->addWidget(loadingLogoView(page), 1);
    return page;
}

QWidget* messagePage(const QString& prefix, const QString& text, const std::function<void()>& back,
    bool focusBack, const std::function<void()>& retry, QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* column = pageColumn(page, prefix + QStringLiteral("_message_page"));
    if (back)
        column->addWidget(backBar(prefix, back, focusBack, page));
    // This stretch and the one at the end centre the message and its button in the height below
    // the bar.
    column->addStretch(1);
    auto* label = new PlainLabel(text, AppTextStyles::bodySecondary().withSize(16), page);
    label->setObjectName(prefix + QStringLiteral("_message"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    if (retry) {
        TintedBox* button = makeBoxButton(
            QStringLiteral("Retry"), AppIcons::none, DialogButtonStyles::solid(AppColors::gold), page);
        button->setObjectName(prefix + QStringLiteral("_retry"));
        QObject::connect(button, &TintedBox::tapped, page, retry);
        column->addSpacing(16);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

QPushButton* floatingButton(
    const QString& label, char32_t icon, const FloatingButtonStyle& style, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    if (style.themeFab)
        button->setProperty("variant", "fab");
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(style.minimumHeight);
    button->setIcon(phosphorGlyphIcon(icon, 18, 17, style.text, 2));
    button->setIconSize(QSize(18, 18));
    QFont font(AppFonts::sans);
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    const QString border = style.border ? QStringLiteral("1px solid %1").arg(QColor(*style.border).name())
                                        : QStringLiteral("none");
    // The hover colour is derived from the fill: a hoverPercent of 110 makes it 10 % brighter, and
    // a value under 100 darkens it.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: %4; border-radius: 16px;"
                       " padding: 0 22px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { outline: none; }")
            .arg(QColor(style.fill).name(), QColor(style.text).name(),
                QColor(style.fill).lighter(style.hoverPercent).name(), border));
    new KeyboardFocusRing(
        button, QColor(style.fill), style.border ? QColor(*style.border) : QColor(Qt::transparent), 16);
    return button;
}

QScrollArea* listScroll(const QString& name, const FloatingCorner& corner, QWidget* parent)
{
    // The cards move as pixels as the list scrolls: only the strip that comes into view is painted.
    auto* scroll = new BlitScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The corner is captured by reference, so that buttons set later are found too. It must
    // therefore outlive the scroll area, and be the same object that setFloatingActions is given.
    keepFocusInView(scroll, [&corner] { return corner.shown.data(); });
    return scroll;
}

void setList(QScrollArea* scroll, KeyedList* list)
{
    scroll->setWidget(list);
    // Both calls must follow setWidget, which turns the list's background fill on. With the
    // viewport's off as well, BlitScrollArea looks for its background among the ancestors.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
}

void placeInCorner(QWidget* corner)
{
    const QList<QPushButton*> buttons = corner->findChildren<QPushButton*>();
    int width = 0;
    // All buttons take the width of the widest: hints of 120 and 150 make both 150. The hint does
    // not depend on the fixed width set last time, so they can also shrink again.
    for (QPushButton* button : buttons)
        width = std::max(width, button->sizeHint().width());
    for (QPushButton* button : buttons)
        button->setFixedWidth(width);
    // Kept buttons whose labels changed: the column's size, as the corner's layout holds it, is stale.
    if (!buttons.isEmpty())
        buttons.first()->parentWidget()->updateGeometry();
    // The size has to be settled before the move, which counts back from the far corner: a 150 x
    // 48 corner in an 800 x 600 host goes to (630, 532).
    corner->adjustSize();
    const QWidget* host = corner->parentWidget();
    corner->move(
        host->width() - corner->width() - kCornerInset, host->height() - corner->height() - kCornerInset);
}

int cornerClearance(int cornerHeight)
{
    // The corner's inset and a gap of 12 px above it.
    return cornerHeight + kCornerInset + 12;
}

// Matches the actions to the existing buttons by name, so a button that stays is neither rebuilt
// nor faded in again. Names must be unique within the list: of two alike, the map below would keep
// only one. placeFloating has to follow, since nothing here sets the position.
void setFloatingActions(
    QWidget* host, FloatingCorner& corner, const QString& name, const QList<FloatingAction>& actions)
{
    if (actions.isEmpty()) {
        if (corner.shown) {
            corner.shown->hide();
            corner.shown->deleteLater();
        }
        // Clears the pointers at once, before the deletion takes place, so that the next call with
        // actions builds a new column.
        corner = {};
        return;
    }
    const bool appearing = !corner.shown;
    if (appearing) {
        corner.column = new QWidget(host);
        corner.column->setObjectName(name);
        keepClearOfSnackBars(corner.column);
        auto* column = new QVBoxLayout(corner.column);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
    }
    auto* column = static_cast<QVBoxLayout*>(corner.column->layout());
    QHash<QString, QPushButton*> before;
    for (auto* button : corner.column->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Every button leaves the layout first, so that adding them again below puts them in the
        // order of the actions.
        column->removeWidget(button);
        before.insert(button->objectName(), button);
    }
    for (const FloatingAction& action : actions) {
        QPushButton* button = before.take(action.name);
        if (button) {
            // A kept button gets only the new label and handler; its icon and style stay as first
            // made, so changing those takes another name.
            button->setText(action.label);
            // Drops every receiver of the click, or a press would run the earlier action along
            // with the new one.
            QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        } else {
            button = floatingButton(action.label, action.icon, action.style, corner.column);
            button->setObjectName(action.name);
            // On first appearance the whole corner fades in through FadeInOnMount, so only a
            // button joining a visible column needs its own fade.
            if (!appearing)
                fadeIn(button);
        }
        QObject::connect(button, &QPushButton::clicked, host, action.pressed);
        column->addWidget(button);
        button->show();
    }
    for (QPushButton* gone : std::as_const(before)) {
        // Out of the column at once, so that the widest-button rule no longer counts it.
        gone->hide();
        gone->setParent(nullptr);
        // Deferred, as the click of this very button may have led here.
        gone->deleteLater();
    }
    if (appearing) {
        corner.shown = new FadeInOnMount(corner.column, host);
        corner.shown->show();
    }
}

// Returns the height to keep free at the bottom: with a corner 48 high and a minimum of 24 it is
// 48 + 20 + 12 = 80. Call it again when the host changes size, as the position is worked out from
// the host's size at that moment.
int placeFloating(const FloatingCorner& corner, int minimum)
{
    if (!corner.shown)
        return minimum;
    placeInCorner(corner.shown);
    // Pages added to the host since the corner was made would otherwise lie over it.
    corner.shown->raise();
    // After buttons set anew, or lists made since they were, the buttons come last by Tab. The rows a
    // list makes later go after the rows before them, so before the buttons.
    putLastInTabChain(corner.shown->parentWidget(), corner.column);
    return std::max(minimum, cornerClearance(corner.shown->height()));
}

} // namespace DetailPage
