#pragma once

#include <QAbstractButton>

// One tab of the library: its kind's icon, its label and, when there is any, the count of its templates.
// The selected tab is framed and drawn in the accent colour; a tab reached by keyboard also shows a ring
// inside its frame, so that the focus and the selection never look alike.
class TemplateTabButton : public QAbstractButton
{
    Q_OBJECT

public:
    TemplateTabButton(char32_t icon, const QString& label, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    char32_t m_icon;
    int m_count = 0;
    bool m_selected = false;
    bool m_keyboardFocus = false;
};
