#pragma once

#include "ui/widgets/TintedBox.h"

// A small rounded button of an area card: an icon and a label, red when it destroys something.
class AreaCardActionButton : public TintedBox
{
    Q_OBJECT

public:
    AreaCardActionButton(char32_t icon, const QString& label, bool destructive, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isDestructive() const { return m_destructive; }

private:
    QString m_label;
    bool m_destructive;
};
