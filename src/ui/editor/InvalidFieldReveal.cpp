#include "ui/editor/InvalidFieldReveal.h"

#include <QScrollArea>

#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"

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
    showSnackBar(scroll, QStringLiteral("Not saved: ") + first->why, options);
    return first->field;
}
