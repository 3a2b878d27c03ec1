#pragma once

// One titled section of the pole editor's form: it owns its fields, renders what the editor's controller
// holds, and says what the auditor changed by its signals; the screen hands that to the controller.
// Each widget is made where it stays: one moved into place after it was styled is styled again.

#include <QComboBox>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "core/controllers/PoleEditorController.h"
#include "screens/pole/CaptionedBox.h"
#include "screens/pole/PoleFormFields.h"

class PlainLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace PoleForm {
// One change of the form's choices, switches or lists.
using Change = std::function<void(Pole&)>;
} // namespace PoleForm

class PoleFormSection : public CaptionedBox
{
    Q_OBJECT

public:
    using Text = PoleEditorController::Text;

    PoleFormSection(
        const PoleEditorController& controller, const QString& title, const QString& name, QWidget* parent);

    // Shows what the controller holds: texts, choices, messages, and the fields shown only for some.
    virtual void render();

Q_SIGNALS:
    void textEdited(PoleEditorController::Text field, const QString& text);
    void changeRequested(const PoleForm::Change& change);

protected:
    struct TextField
    {
        CaptionedBox* box;
        QLineEdit* edit; // none yet for a field made hidden
    };
    // A captioned line edit; with `shownWhen` it is shown only while that holds, and made when first shown.
    TextField addText(QVBoxLayout* into, Text field, const QString& name, const QString& label,
        const QString& hint, const QString& unit = {},
        PoleFormFields::Filter filter = PoleFormFields::Filter::none,
        const std::function<bool()>& shownWhen = {});
    QPlainTextEdit* addLongText(
        QVBoxLayout* into, Text field, const QString& name, const QString& hint, int lines);
    template <typename E>
    QWidget* addDropdown(const QString& name, const QString& label, E Pole::*member, QString (*labelOf)(E))
    {
        QWidget* box = nullptr;
        QComboBox* combo
            = PoleFormFields::dropdown(name, label, PoleFormFields::labelsOf<E>(labelOf), this, &box);
        connect(combo, &QComboBox::activated, this, [this, member](int index) {
            Q_EMIT changeRequested([member, index](Pole& p) { p.*member = static_cast<E>(index); });
        });
        m_renderers.push_back([this, combo, member] {
            const int index = static_cast<int>(m_controller.form().*member);
            if (combo->currentIndex() != index) {
                combo->setCurrentIndex(index);
            }
        });
        return box;
    }
    QWidget* addSwitch(QVBoxLayout* into, const QString& name, const QString& label, bool Pole::*member);
    // A toggle tile: a tap calls onTap unless the editor is read-only.
    QWidget* addToggleTile(const QString& name, const QString& title, char32_t onIcon, char32_t offIcon,
        QRgb color, const std::function<bool()>& isOn, const std::function<QString()>& text,
        const std::function<void()>& onTap);
    void showWhen(QWidget* widget, const std::function<bool()>& condition);
    // A note in small grey italics, wrapped: what a section says of itself, or that it holds nothing yet.
    static PlainLabel* italicNote(const QString& text, QWidget* parent);
    // An outlined button with a plus, centred at the foot of the section: what adds to its list.
    QPushButton* addListButton(const QString& text, const QString& name);
    // Something this section shows besides its fields, brought up to date on each render.
    void onRender(std::function<void()> renderer) { m_renderers.push_back(std::move(renderer)); }
    const Pole& form() const { return m_controller.form(); }

    const PoleEditorController& m_controller;

private:
    void placeInTabOrder(QWidget* made);

    std::vector<std::function<void()>> m_renderers;
    bool m_rendering = false;
};
