#include "ui/editor/FormComboBox.h"

#include <QAbstractItemView>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppTheme.h"

FormComboBox::FormComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The theme's style sheet gives every choice the fields' font when it is polished, and a choice whose
    // font changes builds its popup list there and then, long before anyone opens it. Given that font now,
    // while nothing has been measured or built, the polish finds the font as it is and the list is made
    // when it is first opened.
    m_settingFont = true;
    setFont(fieldFont(font()));
    m_settingFont = false;
}

void FormComboBox::changeEvent(QEvent* event)
{
    if (m_settingFont) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void FormComboBox::showPopup()
{
    // The list made now did not see the font given before it existed: hand it over as a font change would,
    // and to the list itself too, which the style sheet gave the font its box had when it was made.
    if (view()->font() != font()) {
        QEvent change(QEvent::FontChange);
        QComboBox::changeEvent(&change);
        view()->setFont(font());
    }
    // At most 300 px of entries, and the chosen one in gold and semi-bold, as the editors' lists show them.
    const int row = std::max(1, view()->sizeHintForRow(0));
    setMaxVisibleItems(std::max(1, (kMaxPopupHeight - 8) / row));
    QFont chosenFont = view()->font();
    chosenFont.setWeight(QFont::DemiBold);
    for (int i = 0; i < count(); ++i) {
        const bool chosen = i == currentIndex();
        setItemData(i, chosen ? QVariant(QColor(AppColors::gold)) : QVariant(), Qt::ForegroundRole);
        setItemData(i, chosen ? QVariant(chosenFont) : QVariant(), Qt::FontRole);
    }
    QComboBox::showPopup();
    // The style places the list over the chosen entry at whatever height it likes: held to the bound.
    QWidget* popup = view()->window();
    if (popup->height() > kMaxPopupHeight) {
        popup->resize(popup->width(), kMaxPopupHeight);
        view()->scrollTo(view()->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
}

void FormComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

QSize FormComboBox::minimumSizeHint() const
{
    QSize least = QComboBox::minimumSizeHint();
    least.setWidth(std::min(least.width(), kLeastWidth));
    return least;
}

// As the toolkit draws a choice, with the chosen entry cut to the field it has.
void FormComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    const QRect field
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
