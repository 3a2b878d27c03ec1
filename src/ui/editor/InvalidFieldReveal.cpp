#include "ui/editor/InvalidFieldReveal.h"

#include <QScrollArea>
#include <QScrollBar>

#include "model/DisplayText.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/theme/AppColors.h"

namespace {

// The bar floats over the bottom of the page, where a field of the last rows stands once scrolled into view:
// the field goes up clear of it, or, with no more to scroll, the bar goes up above the field.
void keepClearOfBar(QScrollArea* scroll, QWidget* field, const QString& text)
{
    SnackBarHost* host = SnackBarHost::of(scroll);
    QFrame* bar = host->current();
    if (!bar || host->currentText() != displayText(text))
        return;
    QWidget* window = bar->parentWidget();
    const auto fieldArea = [&] { return QRect(field->mapTo(window, QPoint(0, 0)), field->size()); };
    // Room under the field for its message.
    constexpr int kBelow = 24;
    const int overlap = fieldArea().bottom() + kBelow - bar->geometry().top() + 1;
    if (overlap > 0) {
        QScrollBar* vertical = scroll->verticalScrollBar();
        vertical->setValue(vertical->value() + overlap);
    }
    if (fieldArea().intersects(bar->geometry()))
        bar->move(bar->x(), std::max(0, fieldArea().top() - 8 - bar->height()));
}

} // namespace

QWidget* revealFirstInvalid(QScrollArea* scroll, const QList<InvalidField>& invalid)
{
    const InvalidField* first = nullptr;
    int firstY = 0;
    for (const InvalidField& entry : invalid) {
        if (!entry.field || !entry.field->isVisibleTo(scroll->widget())) {
            continue;
        }
        const int y = entry.field->mapTo(scroll->widget(), QPoint(0, 0)).y();
        if (!first || y < firstY) {
            first = &entry;
            firstY = y;
        }
    }
    if (!first) {
        return nullptr;
    }
    // Room above for its label, below for its message.
    scroll->ensureWidgetVisible(first->field, 24, 48);
    first->field->setFocus(Qt::OtherFocusReason);
    SnackBarOptions options;
    options.textColor = QColor(AppColors::error);
    const QString text = QStringLiteral("Not saved: ") + first->why;
    showSnackBar(scroll, text, options);
    keepClearOfBar(scroll, first->field, text);
    return first->field;
}
