#pragma once

// A wrap of toggle chips for choosing a set of values of one enumeration. It holds no choice of its
// own: a tap emits changed() with the new list (the old one with the value removed, or with it appended
// at the end, so the list keeps the order of choosing) and the owner answers with setSelected().
//   auto* group = new MultiSelectChipGroup(8, 8, this);
//   group->setOptions(allMountingOptions, &Pole::mountingOptionLabel);
//   connect(group, &MultiSelectChipGroup::changed, this, [this](const QList<int>& values) {
//       m_controller->setMountingOptions(MultiSelectChipGroup::valuesAs<PoleMountingOption>(values)); });

#include <QList>
#include <QWidget>

#include <functional>

#include "ui/editor/SelectableChip.h"

class MultiSelectChipGroup : public QWidget
{
    Q_OBJECT

public:
    MultiSelectChipGroup(int spacing, int runSpacing, QWidget* parent = nullptr);

    // Values are carried as the enumeration's index.
    void setOptions(const QList<int>& options, const std::function<QString(int)>& labelOf);
    template <typename E> void setOptions(const QList<E>& options, QString (*labelOf)(E))
    {
        setOptions(indexesOf(options), [labelOf](int v) { return labelOf(static_cast<E>(v)); });
    }

    // For the chips made from now on and those already there.
    void setChipLook(SelectableChip::Look look);

    void setSelected(const QList<int>& selected);
    template <typename E> void setSelected(const QList<E>& selected) { setSelected(indexesOf(selected)); }
    QList<int> selected() const { return m_selected; }

    // The chip of a value, or null when the value is not offered.
    SelectableChip* chip(int value) const;
    template <typename E> SelectableChip* chip(E value) const { return chip(static_cast<int>(value)); }

    template <typename E> static QList<E> valuesAs(const QList<int>& values)
    {
        QList<E> out;
        out.reserve(values.size());
        for (int v : values) {
            out.append(static_cast<E>(v));
        }
        return out;
    }
    template <typename E> static QList<int> indexesOf(const QList<E>& values)
    {
        QList<int> out;
        out.reserve(values.size());
        for (E v : values) {
            out.append(static_cast<int>(v));
        }
        return out;
    }

Q_SIGNALS:
    void changed(const QList<int>& selected);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tap(int value);

    QList<int> m_options;
    QList<int> m_selected;
    QList<SelectableChip*> m_chips;
    SelectableChip::Look m_look = SelectableChip::Look::outlined;
};
