#pragma once

#include "ui/widgets/TintedBox.h"

class PhosphorIcon;
class PlainLabel;

// A small rounded button of an area card: an icon and a label, red when it destroys something.
class AreaCardActionButton : public TintedBox
{
    Q_OBJECT

public:
    AreaCardActionButton(char32_t icon, const QString& label, bool destructive, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isDestructive() const { return m_destructive; }
    // The same button, and the keyboard focus on it, with another icon and label ("Edit" to "View").
    void setContent(char32_t icon, const QString& label);

private:
    QString m_label;
    bool m_destructive;
    PhosphorIcon* m_icon = nullptr;
    PlainLabel* m_text = nullptr;
};
