#pragma once

// USER INFORMATION: the user's name from the account while connected, and the e-mail: a read-only row
// once it is stored, or the field it is typed into. It renders the settings screen's controller and
// hands the e-mail's saving to the screen, which runs it.

#include <QPointer>

#include "ui/widgets/TintedBox.h"

class InlineSpinner;
class PlainLabel;
class QLineEdit;
class QPushButton;
class SettingsScreenController;

class SettingsUserCard : public TintedBox
{
    Q_OBJECT

public:
    SettingsUserCard(SettingsScreenController* controller, QWidget* parent);

    void render();
    // Where an edit of the stored e-mail puts the keyboard, a moment after "Edit".
    void focusEmailSoon();
    QLineEdit* emailField() const { return m_emailField; }

Q_SIGNALS:
    // The e-mail field was submitted or left.
    void saveEmailRequested();
    // Enter in the e-mail field: the keyboard moves on to the next field.
    void emailSubmitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<SettingsScreenController> m_controller;
    PlainLabel* m_subtitle;
    QWidget* m_nameBlock;
    PlainLabel* m_name;
    PlainLabel* m_noName;
    QWidget* m_nameCheck;
    QWidget* m_required;
    QPushButton* m_cancel;
    QWidget* m_emailRow;
    PlainLabel* m_emailText;
    TintedBox* m_editChip;
    QLineEdit* m_emailField;
    InlineSpinner* m_spinner;
};
