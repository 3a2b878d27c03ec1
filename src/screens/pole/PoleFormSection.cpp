/*
 * Builds a section's fields and keeps them in step with the controller. Each add method makes its
 * widget, connects the auditor's input to a signal and stores a renderer; render() runs the
 * renderers in the order they were added. The controller is only read here, so an edit goes out as
 * textEdited or changeRequested and the widgets follow at the next render(). A field with a
 * condition gets its line edit in the first render where the condition holds.
 */
#include "screens/pole/PoleFormSection.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <memory>

#include "ui/editor/EditorToggleTile.h"
#include "ui/projectform/ToggleSwitch.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TextAreaHeight.h"

// The controller is held by reference and read by the renderers, so it has to outlive the section.
PoleFormSection::PoleFormSection(
    const PoleEditorController& controller, const QString& title, const QString& name, QWidget* parent)
    : CaptionedBox(title, AppTextStyles::sectionTitle(), 12, parent)
    , m_controller(controller)
{
    setObjectName(name);
}

void PoleFormSection::render()
{
    // Lets a long text tell the section's own writing from typing, as QPlainTextEdit reports both
    // by the same signal.
    m_rendering = true;
    for (const auto& renderer : m_renderers) {
        renderer();
    }
    m_rendering = false;
}

void PoleFormSection::showWhen(QWidget* widget, const std::function<bool()>& condition)
{
    // The condition is kept and asked again at each render, so whatever it captures must live as
    // long as the section.
    m_renderers.push_back([widget, condition] { widget->setVisible(condition()); });
}

PlainLabel* PoleFormSection::italicNote(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(
        text, AppTextStyles::bodySecondary().withSize(13).withColor(AppColors::textSecondary), parent);
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

QPushButton* PoleFormSection::addListButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setProperty("variant", "outlined");
    button->setMaximumWidth(320);
    button->setIcon(phosphorGlyphIcon(AppIcons::plus, 18, 16, AppColors::textPrimary, devicePixelRatioF()));
    // Added after what the column holds at the time of the call, so it is the foot of the section
    // only if it is called last.
    column()->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

// The box takes its parent from the layout, so `into` must already belong to a widget. With
// `shownWhen` the returned edit is null even if the condition holds already, because it is first
// asked in render().
PoleFormSection::TextField PoleFormSection::addText(QVBoxLayout* into, Text field, const QString& name,
    const QString& label, const QString& hint, const QString& unit, PoleFormFields::Filter filter,
    const std::function<bool()>& shownWhen)
{
    CaptionedBox* box = PoleFormFields::fieldBox(label, unit, into->parentWidget());
    into->addWidget(box);
    // Captured by value: for a hidden field this runs long after addText() has returned.
    const auto make = [this, box, field, name, hint, filter] {
        QLineEdit* edit = PoleFormFields::lineEditIn(box, name, hint, filter);
        // The field's text: what a number field refused never reaches it.
        connect(edit, &QLineEdit::textEdited, this,
            [this, field, edit] { Q_EMIT textEdited(field, edit->text()); });
        return edit;
    };
    // A field that starts hidden (an "Other" detail, a shape's measure: half the form's fields) is made
    // when it is first shown, a line edit being as dear to make and style as the rest of its field.
    auto edit = std::make_shared<QLineEdit*>(shownWhen ? nullptr : make());
    // The shared pointer lets the stored renderer keep the edit it makes later. Once made, the
    // edit stays while its box is hidden and still follows the controller's text.
    m_renderers.push_back([this, edit, box, name, field, make, shownWhen] {
        if (shownWhen) {
            const bool shown = shownWhen();
            box->setVisible(shown);
            if (shown && !*edit) {
                *edit = make();
                placeInTabOrder(*edit);
            }
        }
        // Set before the check for an edit, so a hidden field may get its error label first;
        // lineEditIn() inserts the edit at the top for that case.
        const QString message = m_controller.error(field);
        PoleFormFields::setFieldError(box, name, message);
        QLineEdit* e = *edit;
        if (!e) {
            return;
        }
        // A style sheet rule on a property is matched when the widget is polished, so a change has
        // to polish it again. A property never set reads as false, which spares new fields without
        // an error.
        if (e->property("error").toBool() != !message.isEmpty()) {
            e->setProperty("error", !message.isEmpty());
            e->style()->unpolish(e);
            e->style()->polish(e);
        }
        // The controller may change a text itself (a late space name): show it, cursor at the end.
        if (e->text() != m_controller.text(field)) {
            // setText() does not emit textEdited, so this is not reported as an edit. Skipping
            // equal texts leaves the cursor in place while the auditor types mid-text.
            e->setText(m_controller.text(field));
            e->setCursorPosition(e->text().size());
        }
    });
    return {box, *edit};
}

void PoleFormSection::placeInTabOrder(QWidget* made)
{
    // Made after the form, it would come last on Tab: it goes after the nearest stop before its place.
    QWidget* before = made->parentWidget()->previousInFocusChain();
    // The focus chain is a ring, so the walk ends at `made` itself if there is no other stop. Only
    // the focus policy is looked at: StrongFocus includes the TabFocus bit, ClickFocus does not.
    while (before != made && !(before->focusPolicy() & Qt::TabFocus)) {
        before = before->previousInFocusChain();
    }
    if (before != made) {
        QWidget::setTabOrder(before, made);
    }
}

QPlainTextEdit* PoleFormSection::addLongText(
    QVBoxLayout* into, Text field, const QString& name, const QString& hint, int lines)
{
    auto* edit = new QPlainTextEdit(into->parentWidget());
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setTabChangesFocus(true);
    fixTextAreaLines(edit, lines);
    into->addWidget(edit);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (!m_rendering) {
            Q_EMIT textEdited(field, edit->toPlainText());
        }
    });
    m_renderers.push_back([this, edit, field] {
        // Setting the same text again would lose the cursor and the undo history.
        if (edit->toPlainText() != m_controller.text(field)) {
            edit->setPlainText(m_controller.text(field));
        }
    });
    return edit;
}

QWidget* PoleFormSection::addSwitch(
    QVBoxLayout* into, const QString& name, const QString& label, bool Pole::*member)
{
    auto* row = new CaptionedBox(label,
        AppTextStyles::bodySecondary().withSize(15).withColor(AppColors::textPrimary), 8,
        into->parentWidget(), CaptionedBox::Placement::beside);
    row->column()->setContentsMargins(0, 4, 0, 4);
    auto* toggle = new ToggleSwitch(AppColors::gold, row);
    toggle->setObjectName(name);
    toggle->setAccessibleName(label);
    toggle->setFocusPolicy(Qt::StrongFocus);
    row->column()->addWidget(toggle, 0, Qt::AlignRight);
    into->addWidget(row);
    // The change carries the new value rather than a flip, so applying it twice gives the same
    // form.
    connect(toggle, &ToggleSwitch::clicked, this,
        [this, member](bool on) { Q_EMIT changeRequested([member, on](Pole& p) { p.*member = on; }); });
    m_renderers.push_back([this, toggle, member] {
        // Keeps the switch quiet while it takes its state from the form, so showing a value cannot
        // come back as a change request.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(m_controller.form().*member);
    });
    return row;
}

// The tile is not put in any layout here: the caller places the returned widget. Read-only is
// checked at the tap, so a switch to read-only while the form is open takes effect at once.
QWidget* PoleFormSection::addToggleTile(const QString& name, const QString& title, char32_t onIcon,
    char32_t offIcon, QRgb color, const std::function<bool()>& isOn, const std::function<QString()>& text,
    const std::function<void()>& onTap)
{
    auto* tile = new EditorToggleTile(title, onIcon, offIcon, color, this);
    tile->setObjectName(name);
    connect(tile, &EditorToggleTile::tapped, this, [this, onTap] {
        if (!m_controller.isReadOnly()) {
            onTap();
        }
    });
    m_renderers.push_back([tile, isOn, text] { tile->setState(isOn(), text()); });
    return tile;
}
