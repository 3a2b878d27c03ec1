#pragma once

// One toggle chip of the editors' chip groups: gold when chosen, grey when not, dimmed when disabled.
// It does not toggle itself: a tap emits clicked() and the owner answers with setSelected().

#include <QAbstractButton>

class QVariantAnimation;

class SelectableChip : public QAbstractButton
{
    Q_OBJECT

public:
    // Outlined: a gold edge and gold text when chosen. Filled: solid gold with dark text when chosen, dark
    // with light text when not (the fixture editor's sensors).
    enum class Look { outlined, filled };

    explicit SelectableChip(const QString& label, bool selected = false, QWidget* parent = nullptr);

    void setLook(Look look);
    Look look() const { return m_look; }

    bool isSelected() const { return m_selected; }
    // Animates to the new look over 150 ms.
    void setSelected(bool selected);
    // 0 is the unchosen look, 1 the chosen one; between them while animating.
    qreal selectionProgress() const { return m_progress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    bool m_selected;
    Look m_look = Look::outlined;
    qreal m_progress;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_animation;
};
