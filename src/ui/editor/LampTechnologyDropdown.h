#pragma once

// A wrap of chips choosing one lamp technology. A tap emits changed() with the chip's value, also when
// it is already the chosen one; the owner answers with setValue().

#include <QList>
#include <QWidget>

#include "model/FixtureEnums.h"

class SelectableChip;

class LampTechnologyDropdown : public QWidget
{
    Q_OBJECT

public:
    LampTechnologyDropdown(
        const QList<LampTechnology>& options, LampTechnology value, QWidget* parent = nullptr);

    LampTechnology value() const { return m_value; }
    // A value that is not offered leaves every chip unchosen.
    void setValue(LampTechnology value);
    SelectableChip* chip(LampTechnology value) const;

Q_SIGNALS:
    void changed(LampTechnology value);

private:
    QList<LampTechnology> m_options;
    QList<SelectableChip*> m_chips;
    LampTechnology m_value;
};
