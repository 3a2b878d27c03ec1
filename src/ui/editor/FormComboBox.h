#pragma once

#include <QComboBox>

// An editor's choice: it changes only when the auditor means it. A wheel turned over a form scrolls the
// form, as long as the choice does not have the keyboard focus; a focused choice still takes the wheel.
// Tab and a click give it the focus, the wheel alone does not. Its popup list is made when it is first
// opened. Its least width is capped, so that a long entry never makes a form wider than a phone-wide
// window; below its natural width the chosen entry is cut with an ellipsis. The open list is at most
// 300 px high and marks the chosen entry in gold.
class FormComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit FormComboBox(QWidget* parent);
    void showPopup() override;
    QSize minimumSizeHint() const override;

    // The least width a long list of entries asks for.
    static constexpr int kLeastWidth = 120;
    // The open list's greatest height.
    static constexpr int kMaxPopupHeight = 300;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_settingFont = false;
};
