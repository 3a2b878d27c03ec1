#pragma once

// The field kinds of the pole editor's form, made the same way everywhere on it.

#include <QComboBox>
#include <QList>
#include <QString>

#include <functional>

#include "model/EnumTable.h"
#include "ui/overlays/Overlays.h"

class CaptionedBox;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class QVBoxLayout;

namespace PoleFormFields {

// The labels of every value of an enumeration, in its order: the entries of its dropdown.
template <typename E> QStringList labelsOf(QString (*label)(E))
{
    QStringList out;
    for (E value : enumValues<E>()) {
        out.append(label(value));
    }
    return out;
}

enum class Filter { none, digits, decimal };

// A number field refuses, with a message at the field, any edit it could not store as typed.
void attachFilter(QLineEdit* edit, Filter filter);

// The box of a line edit: a small grey caption above it and `unit` after it.
CaptionedBox* fieldBox(const QString& label, const QString& unit, QWidget* parent);
// The line edit of `box`, named by its caption, the hint inside it.
QLineEdit* lineEditIn(CaptionedBox* box, const QString& objectName, const QString& hint, Filter filter);

// Both at once. Returns the edit; `box` receives the widget to place.
QLineEdit* textField(const QString& objectName, const QString& label, const QString& hint,
    const QString& unit, Filter filter, QWidget* parent, QWidget** box);

// A labelled dropdown over enum values shown by their labels; the current value is set by index.
QComboBox* dropdown(const QString& objectName, const QString& label, const QStringList& labels,
    QWidget* parent, QWidget** box);

// Two fields side by side, sharing the width.
QHBoxLayout* halves(QWidget* left, QWidget* right, Qt::Alignment align = Qt::AlignTop);

// The editor's dialogs: a darker barrier, a scale-and-fade entrance, a card at most 420 px wide.
DialogOptions editorDialog();

// Shows `message` under the field `box` holds (a box of textField), named `objectName` + "_error", or hides
// it when the message is empty. The label is made the first time there is a message: most fields never
// have one, and a pole with many fields opened slower for their empty labels.
void setFieldError(QWidget* box, const QString& objectName, const QString& message);

} // namespace PoleFormFields
