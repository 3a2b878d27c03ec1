#include "screens/pole/PoleFormFields.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "screens/pole/CaptionedBox.h"
#include "ui/editor/FormComboBox.h"
#include "ui/editor/NumberInput.h"
#include "ui/router/TransitionCurves.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PlainLabel.h"

namespace PoleFormFields {

namespace {

// A choice measures every one of its entries for its size; the form's twelve did so on each open, a tenth
// of it. The size only follows the entries and the font (the theme is set once), so it is measured once
// for each list.
class FormDropdown : public FormComboBox
{
public:
    using FormComboBox::FormComboBox;

    QSize sizeHint() const override { return remembered(false); }
    QSize minimumSizeHint() const override { return remembered(true); }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange) {
            m_keyEntries = -1;
        }
        FormComboBox::changeEvent(event);
    }

private:
    QSize remembered(bool minimum) const
    {
        // Layouts ask many times: the entries are named once for each of them.
        if (m_keyEntries != count()) {
            m_key = font().key();
            for (int i = 0; i < count(); ++i) {
                m_key += QLatin1Char('\n') + itemText(i);
            }
            m_keyEntries = count();
        }
        static QHash<QString, std::pair<QSize, QSize>> sizes;
        auto known = sizes.constFind(m_key);
        if (known == sizes.constEnd()) {
            known = sizes.insert(m_key, {FormComboBox::minimumSizeHint(), FormComboBox::sizeHint()});
        }
        return minimum ? known->first : known->second;
    }

    mutable QString m_key;
    mutable int m_keyEntries = -1;
};

} // namespace

QHBoxLayout* halves(QWidget* left, QWidget* right, Qt::Alignment align)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1, align);
    row->addWidget(right, 1, align);
    return row;
}

DialogOptions editorDialog()
{
    DialogOptions options;
    options.barrierColor = QColor(0, 0, 0, 178);
    options.transitionMs = 200;
    options.transition = scaleFadeDialogTransition;
    options.drawSurface = false;
    options.maxWidth = 420;
    options.horizontalMargin = 24;
    return options;
}

void attachFilter(QLineEdit* edit, Filter filter)
{
    if (filter == Filter::none) {
        return;
    }
    acceptNumbersOnly(edit, filter == Filter::decimal ? NumberKind::decimal : NumberKind::whole);
}

CaptionedBox* fieldBox(const QString& label, const QString& unit, QWidget* parent)
{
    // A label inside the field would vanish with the first keystroke; a filled field has to say what it
    // holds, so every label stands above and only the hint is inside.
    auto* box = new CaptionedBox(label, AppTextStyles::smallLabel(), 6, parent);
    if (!unit.isEmpty()) {
        box->setUnit(unit, AppTextStyles::bodySecondary());
    }
    return box;
}

QLineEdit* lineEditIn(CaptionedBox* box, const QString& objectName, const QString& hint, Filter filter)
{
    auto* edit = new QLineEdit(box);
    edit->setObjectName(objectName);
    edit->setAccessibleName(box->caption());
    edit->setPlaceholderText(hint);
    attachFilter(edit, filter);
    // Above the error line, if the field has one already.
    box->column()->insertWidget(0, edit);
    return edit;
}

QLineEdit* textField(const QString& objectName, const QString& label, const QString& hint,
    const QString& unit, Filter filter, QWidget* parent, QWidget** box)
{
    CaptionedBox* holder = fieldBox(label, unit, parent);
    *box = holder;
    return lineEditIn(holder, objectName, hint, filter);
}

QComboBox* dropdown(const QString& objectName, const QString& label, const QStringList& labels,
    QWidget* parent, QWidget** box)
{
    auto* holder = new CaptionedBox(label, AppTextStyles::smallLabel(), 6, parent);
    auto* combo = new FormDropdown(holder);
    combo->setObjectName(objectName);
    combo->setAccessibleName(label);
    combo->addItems(labels);
    combo->setMaxVisibleItems(7); // about 300 px of entries
    holder->column()->addWidget(combo);
    *box = holder;
    return combo;
}

void setFieldError(QWidget* box, const QString& objectName, const QString& message)
{
    const QString name = objectName + QStringLiteral("_error");
    auto* label = box->findChild<PlainLabel*>(name, Qt::FindDirectChildrenOnly);
    if (!label) {
        if (message.isEmpty()) {
            return;
        }
        label = new PlainLabel(
            QString(), AppTextStyles::bodySecondary().withSize(12).withColor(AppColors::error), box);
        label->setObjectName(name);
        box->layout()->addWidget(label);
    }
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

} // namespace PoleFormFields
