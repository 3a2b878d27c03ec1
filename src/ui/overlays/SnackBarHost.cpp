/*
 * Queues the snack bars of one window and shows them one after another. A message goes into the
 * queue, showNext builds a bar from its front and starts the timer, and hideCurrent removes that
 * bar and moves on to the next, whether the timer, the action button or a caller asked for it.
 * m_current is the mark that a bar is up, so it must be cleared before showNext runs. The host
 * also filters the window's events to place the bar again on a resize.
 */
#include "ui/overlays/SnackBarHost.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/theme/AppFonts.h"

namespace {

constexpr QRgb kSurface = 0xFF1E1E1E;
constexpr QRgb kText = 0xFFF5F5F5;

} // namespace

SnackBarHost::SnackBarHost(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("snack_bar_host"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::hideCurrent);
    window->installEventFilter(this);
}

SnackBarHost* SnackBarHost::of(QWidget* widget)
{
    QWidget* window = widget->window();
    // The host is a direct child of its window, which is how it is found again and why it is
    // destroyed with the window.
    if (auto* host = window->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) {
        return host;
    }
    return new SnackBarHost(window);
}

void SnackBarHost::show(const QString& text, SnackBarOptions options)
{
    m_queue.push_back({text, std::move(options)});
    if (!m_current) {
        showNext();
    }
}

void SnackBarHost::hideCurrent()
{
    // Stopped first so that a bar closed early leaves no timeout behind when the queue is empty.
    m_timer.stop();
    if (m_current) {
        m_current->hide();
        // Deletion is deferred because this may run inside the clicked signal of the bar's own
        // button.
        m_current->deleteLater();
        m_current = nullptr;
    }
    showNext();
}

QString SnackBarHost::currentText() const
{
    if (!m_current) {
        return {};
    }
    auto* label = m_current->findChild<QLabel*>(QStringLiteral("snack_bar_text"));
    return label ? label->text() : QString();
}

void SnackBarHost::showNext()
{
    if (m_queue.empty()) {
        return;
    }
    Pending next = std::move(m_queue.front());
    m_queue.pop_front();

    auto* bar = new QFrame(m_window);
    bar->setObjectName(QStringLiteral("snack_bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#snack_bar { background: %1; border-radius: 8px; }")
                           .arg(QColor(kSurface).name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 14, 8, 14);
    row->setSpacing(8);
    auto* label = new QLabel(next.text, bar);
    label->setObjectName(QStringLiteral("snack_bar_text"));
    // Message text may hold characters that look like markup; they are shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font(AppFonts::sans);
    font.setPixelSize(14);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(
        QPalette::WindowText, next.options.textColor.isValid() ? next.options.textColor : QColor(kText));
    label->setPalette(palette);
    row->addWidget(label, 1);
    if (!next.options.actionLabel.isEmpty()) {
        auto* action = new QPushButton(next.options.actionLabel, bar);
        action->setObjectName(QStringLiteral("snack_bar_action"));
        action->setProperty("variant", QStringLiteral("text"));
        auto onAction = next.options.onAction;
        // The callback runs while m_current is still set, so a snack bar it requests is queued and
        // then shown by hideCurrent.
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            if (onAction) {
                onAction();
            }
            hideCurrent();
        });
        row->addWidget(action);
    }
    // Must be set before place(), which returns at once without a current bar.
    m_current = bar;
    place();
    bar->show();
    bar->raise();
    m_timer.start(std::max(0, next.options.durationMs));
}

void SnackBarHost::place()
{
    if (!m_current) {
        return;
    }
    // Floating: inset from the window's sides and bottom, as tall as its text needs, and above every
    // shown control that must stay pressable.
    const int width = std::max(0, m_window->width() - 30);
    // The width comes first because the wrapped text's height depends on it. A window 400 wide
    // gives a bar 370 wide, starting at x = 15.
    m_current->setFixedWidth(width);
    const int height = m_current->heightForWidth(width) > 0 ? m_current->heightForWidth(width)
                                                            : m_current->sizeHint().height();
    int bottom = m_window->height() - 10;
    for (QWidget* control : m_window->findChildren<QWidget*>()) {
        if (!control->property(kKeepClear).toBool() || !control->isVisible())
            continue;
        const QRect area(control->mapTo(m_window, QPoint(0, 0)), control->size());
        // In a window 800 high, bottom starts at 790 and a bar 48 high would begin at 742. A
        // marked control from 730 to 769 reaches into that, so bottom becomes 722 and the bar
        // starts at 674.
        if (area.bottom() >= bottom - height)
            bottom = std::min(bottom, area.top() - 8);
    }
    m_current->setGeometry(15, std::max(0, bottom - height), width, height);
}

void keepClearOfSnackBars(QWidget* control)
{
    // The mark is read when a bar is placed: when it is shown and when the window is resized.
    control->setProperty(SnackBarHost::kKeepClear, true);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        place();
    }
    // The resize is observed, not consumed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}
