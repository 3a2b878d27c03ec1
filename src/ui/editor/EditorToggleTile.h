#pragma once

#include <QColor>

#include "ui/widgets/TintedBox.h"

class PhosphorIcon;
class PlainLabel;
class QVariantAnimation;

// A tile that is on or off ("Emergency", "Sensors"): on, it is tinted with its colour and shows its
// on-icon; off, it is dark with a grey icon and title. It holds no state of its own: a tap emits
// tapped() and the owner answers with setState(). A shown tile eases into its new look over 150 ms.
class EditorToggleTile : public TintedBox
{
    Q_OBJECT

public:
    EditorToggleTile(const QString& title, char32_t onIcon, char32_t offIcon, QRgb color, QWidget* parent);

    // The text is the title, or the title with a count ("Sensors (2)").
    void setState(bool on, const QString& text);
    bool isOn() const { return m_on; }
    QString text() const;
    // 0 is the off look, 1 the on one; between them while easing.
    qreal onProgress() const { return m_progress; }

private:
    void paintLook(qreal t);

    PhosphorIcon* m_icon;
    PlainLabel* m_label;
    char32_t m_onIcon;
    char32_t m_offIcon;
    QRgb m_color;
    bool m_on = false;
    bool m_shown = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation;
};
