#include "ui/editor/ReadOnlyForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/editor/EditorToggleTile.h"
#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/photos/AddPhotoTile.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PressScaleButton.h"

void makeFormReadOnly(QWidget* form)
{
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        edit->setReadOnly(true);
    for (QPlainTextEdit* edit : form->findChildren<QPlainTextEdit*>())
        edit->setReadOnly(true);
    for (QTextEdit* edit : form->findChildren<QTextEdit*>())
        edit->setReadOnly(true);
    const auto disable = [](const auto& widgets) {
        for (QWidget* widget : widgets)
            widget->setEnabled(false);
    };
    disable(form->findChildren<QComboBox*>());
    disable(form->findChildren<QAbstractSpinBox*>());
    disable(form->findChildren<QAbstractButton*>());
    disable(form->findChildren<MultiSelectChipGroup*>());
    disable(form->findChildren<EditorToggleTile*>());
    disable(form->findChildren<AddPhotoTile*>());
    disable(form->findChildren<PressScaleButton*>());
}

PlainLabel* makeReadOnlyNote(const QString& objectName, QWidget* parent)
{
    PlainLabel* note = makePlainLabel(QString(), AppFonts::sansFont(13, 500), AppColors::warning, parent, 3);
    note->setObjectName(objectName);
    note->setContentsMargins(16, 8, 16, 8);
    note->hide();
    return note;
}
