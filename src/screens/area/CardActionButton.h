#pragma once

#include "ui/widgets/TintedBox.h"

class PhosphorIcon;
class PlainLabel;

// A button of a pole or fixture card: icon and label, or the icon alone when compact; red when it
// destroys something.
class CardActionButton : public TintedBox
{
    Q_OBJECT

public:
    CardActionButton(
        char32_t icon, const QString& label, bool destructive, bool compact, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    bool isCompact() const { return m_compact; }
    // The same button, and the keyboard focus on it, with another icon, label or width.
    void setContent(char32_t icon, const QString& label, bool compact);

private:
    QString m_label;
    bool m_compact;
    PhosphorIcon* m_icon = nullptr;
    PlainLabel* m_text = nullptr;
};
