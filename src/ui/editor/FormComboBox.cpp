#include "ui/editor/FormComboBox.h"

#include <QAbstractItemView>
#include <QWheelEvent>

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
    QComboBox::showPopup();
}

void FormComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
