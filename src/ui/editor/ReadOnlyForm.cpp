/*
 * Locks and unlocks the inputs found at any depth under a form, one widget class after another.
 * Locking marks each widget it changes with a property, and unlocking acts on marked widgets
 * alone, so the mark is the whole memory of the lock. Text fields become read-only, other inputs
 * are disabled.
 */
#include "ui/editor/ReadOnlyForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "ui/editor/EditorToggleTile.h"
#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/photos/AddPhotoTile.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PressScaleButton.h"

namespace {

// Set on each widget this form lock changed, so that unlocking touches nothing else.
constexpr char kLocked[] = "vordaFormLocked";

// A field the form itself made read-only is not free, so it gets no mark and stays read-only after
// unlocking. Locking a second time skips marked widgets and takes only those added or freed since.
template <typename Widget, typename Lock, typename Unlock>
void toggle(QWidget* form, bool readOnly, Lock isFree, Unlock setFree)
{
    for (Widget* widget : form->findChildren<Widget*>()) {
        if (readOnly && isFree(widget) && !widget->property(kLocked).toBool()) {
            setFree(widget, false);
            widget->setProperty(kLocked, true);
        } else if (!readOnly && widget->property(kLocked).toBool()) {
            setFree(widget, true);
            // An invalid QVariant removes the dynamic property, so the widget can be locked again
            // later.
            widget->setProperty(kLocked, QVariant());
        }
    }
}

template <typename Edit> void toggleTyping(QWidget* form, bool readOnly)
{
    toggle<Edit>(
        form, readOnly, [](Edit* e) { return !e->isReadOnly(); },
        [](Edit* e, bool free) { e->setReadOnly(!free); });
}

template <typename Widget> void toggleInput(QWidget* form, bool readOnly)
{
    // Disabled by the form itself (explicitly, not through a disabled parent): not this lock's to undo.
    toggle<Widget>(
        form, readOnly, [](Widget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); },
        [](Widget* w, bool free) { w->setEnabled(free); });
}

} // namespace

void setFormReadOnly(QWidget* form, bool readOnly)
{
    toggleTyping<QLineEdit>(form, readOnly);
    toggleTyping<QPlainTextEdit>(form, readOnly);
    toggleTyping<QTextEdit>(form, readOnly);
    toggleInput<QComboBox>(form, readOnly);
    toggleInput<QAbstractSpinBox>(form, readOnly);
    // The chips inside a group are buttons too: they are marked here one by one, and their group
    // gets its own mark below.
    toggleInput<QAbstractButton>(form, readOnly);
    toggleInput<MultiSelectChipGroup>(form, readOnly);
    toggleInput<EditorToggleTile>(form, readOnly);
    toggleInput<AddPhotoTile>(form, readOnly);
    toggleInput<PressScaleButton>(form, readOnly);
}

PlainLabel* makeReadOnlyNote(const QString& objectName, QWidget* parent)
{
    PlainLabel* note = makePlainLabel(QString(), AppFonts::sansFont(13, 500), AppColors::warning, parent, 3);
    note->setObjectName(objectName);
    note->setContentsMargins(16, 8, 16, 8);
    note->hide();
    return note;
}
