/*
 * Shows who uses the device: the account's name while connected, and the e-mail either as a
 * read-only row with an Edit chip or as a field to type in. The controller holds the state:
 * typing, Edit and Cancel go straight to it, and render copies its answers back into widgets that
 * were all created once and are merely shown or hidden. Saving is left to the screen, which the
 * card asks by signal when the field is left or Enter is pressed.
 */
#include "screens/settings/SettingsUserCard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/controllers/SettingsScreenController.h"
#include "screens/settings/SettingsParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/PlainLabel.h"

namespace {

constexpr QRgb kGreen = 0xFF4CAF50;

// A read-only value in the shape of a field: icon, text and what ends the row.
TintedBox* valueRow(char32_t icon, PlainLabel* text, QWidget* parent)
{
    auto* row = new TintedBox(AppColors::surface, AppColors::border, 8, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(makeGlyphLabel(icon, 16, QColor(AppColors::textSecondary), row));
    // The label arrives with another parent; from here on the row owns it and hides it along with
    // itself.
    text->setParent(row);
    // Keeps a long name or address from widening the card: the label gets the width left over and
    // shows one line of it.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->setMaxLines(1);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

SettingsUserCard::SettingsUserCard(SettingsScreenController* controller, QWidget* parent)
    : TintedBox(AppColors::card, AppColors::border, 12, parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("settings_user_card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(
        SettingsParts::roundIcon(AppIcons::person, AppColors::background, QColor(AppColors::gold), 40, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makePlainLabel(QStringLiteral("Your Information"), AppFonts::sansFont(16, 600),
        QColor(AppColors::textPrimary), this));
    m_subtitle = makePlainLabel({}, AppFonts::sansFont(13), QColor(AppColors::textSecondary), this);
    m_subtitle->setObjectName(QStringLiteral("settings_user_subtitle"));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addSpacing(8);

    // Wraps the label and its row, so that render can hide both, and the space below them, with
    // one call.
    m_nameBlock = new QWidget(this);
    auto* nameColumn = new QVBoxLayout(m_nameBlock);
    nameColumn->setContentsMargins(0, 0, 0, 8);
    nameColumn->setSpacing(8);
    nameColumn->addWidget(SettingsParts::fieldLabel(QStringLiteral("Full Name"), m_nameBlock));
    // The name comes from the account, written by whoever runs the company's portal.
    m_name = makePlainLabel({}, AppFonts::sansFont(15), QColor(AppColors::textPrimary), m_nameBlock);
    m_name->setObjectName(QStringLiteral("settings_full_name"));
    TintedBox* nameRow = valueRow(AppIcons::person, m_name, m_nameBlock);
    QFont noNameFont = AppFonts::sansFont(15);
    noNameFont.setItalic(true);
    m_noName = makePlainLabel(
        QStringLiteral("Not set in account"), noNameFont, QColor(AppColors::textHint), nameRow);
    m_noName->setObjectName(QStringLiteral("settings_full_name_unset"));
    // The cast relies on valueRow giving its row a QHBoxLayout; the plain QLayout interface cannot
    // take a stretch. The hint shares the row with the name, and render shows just one of the two.
    static_cast<QHBoxLayout*>(nameRow->layout())->addWidget(m_noName, 1);
    m_nameCheck = makeGlyphLabel(AppIcons::checkCircle, 18, QColor(kGreen), nameRow);
    nameRow->layout()->addWidget(m_nameCheck);
    nameColumn->addWidget(nameRow);
    column->addWidget(m_nameBlock);

    auto* emailHeader = new QHBoxLayout;
    emailHeader->setSpacing(8);
    emailHeader->addWidget(SettingsParts::fieldLabel(QStringLiteral("Email"), this));
    m_required = SettingsParts::badge(QStringLiteral("Required"), AppColors::warning, this);
    m_required->setObjectName(QStringLiteral("settings_email_required"));
    emailHeader->addWidget(m_required);
    emailHeader->addStretch(1);
    m_cancel = SettingsParts::link(QStringLiteral("Cancel"), 0, this, AppColors::textSecondary);
    m_cancel->setObjectName(QStringLiteral("settings_email_cancel"));
    // A click must leave the keyboard in the field: leaving it would store the edit being cancelled.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_controller) {
            m_controller->cancelEditEmail();
        }
    });
    emailHeader->addWidget(m_cancel);
    column->addLayout(emailHeader);

    m_emailText = makePlainLabel({}, AppFonts::sansFont(15), QColor(AppColors::textSecondary), this);
    m_emailText->setObjectName(QStringLiteral("settings_email_text"));
    TintedBox* emailRow = valueRow(AppIcons::envelope, m_emailText, this);
    m_emailRow = emailRow;
    m_emailRow->setObjectName(QStringLiteral("settings_email_row"));
    emailRow->layout()->addWidget(makeGlyphLabel(AppIcons::checkCircle, 18, QColor(kGreen), emailRow));
    m_editChip = SettingsParts::badge(QStringLiteral("Edit"), AppColors::gold, emailRow);
    m_editChip->setObjectName(QStringLiteral("settings_email_edit"));
    m_editChip->setTappable(true);
    m_editChip->setAccessibleName(QStringLiteral("Edit email"));
    // Starting the edit is what makes the field appear in place of this row, so the focus is
    // requested with a short delay instead of at once.
    connect(m_editChip, &TintedBox::tapped, this, [this] {
        if (m_controller) {
            m_controller->startEditEmail();
            focusEmailSoon();
        }
    });
    emailRow->layout()->addWidget(m_editChip);
    column->addWidget(m_emailRow);

    m_emailField = SettingsParts::textField(
        QStringLiteral("settings_email_field"), QStringLiteral("Enter your email"), AppIcons::envelope, this);
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // A child of the field that sits in no layout: it lies over the field's right end, where
    // render places it.
    m_spinner = new InlineSpinner(16, 2, m_emailField);
    m_spinner->hide();
    // textEdited reports the user's typing only. The setText in render does not raise it, so a
    // value coming from the controller is not sent back to it as an edit.
    connect(m_emailField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_controller) {
            m_controller->setEmail(text);
        }
    });
    // Fired on Enter and when the field loses the focus; a field with nothing new saves nothing.
    connect(m_emailField, &QLineEdit::editingFinished, this, [this] {
        // Only a field that is on show and enabled asks for a save. Render disables it while the
        // controller is busy and hides it when the row takes its place, and a signal from either
        // state is dropped.
        if (m_emailField->isVisible() && m_emailField->isEnabled()) {
            Q_EMIT saveEmailRequested();
        }
    });
    connect(m_emailField, &QLineEdit::returnPressed, this, &SettingsUserCard::emailSubmitted);
    // Key presses reach the field before the card, so Escape has to be caught on its way there.
    m_emailField->installEventFilter(this);
    column->addWidget(m_emailField);
}

bool SettingsUserCard::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in an edit of the stored e-mail is its Cancel; otherwise it goes on to close the screen.
    if (watched == m_emailField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_controller
        && m_controller->isEditingEmail()) {
        m_controller->cancelEditEmail();
        // Returning true ends the key press here; passed on, the same Escape would also close the
        // screen.
        return true;
    }
    return TintedBox::eventFilter(watched, event);
}

// Moves the keyboard to the field after 100 ms. The edit can be cancelled within that time, hence
// the second look at whether the field is visible; with the card as the timer's context, nothing
// fires once the card is gone.
void SettingsUserCard::focusEmailSoon()
{
    QTimer::singleShot(100, this, [this] {
        if (m_emailField->isVisible()) {
            m_emailField->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Safe to repeat at any time, since it derives each widget's state from the controller and asks
// for nothing to be saved. Without a controller the card stays as it is.
void SettingsUserCard::render()
{
    if (!m_controller) {
        return;
    }
    const SettingsScreenController& c = *m_controller;
    const bool connected = c.isConnected();
    m_subtitle->setText(
        connected ? QStringLiteral("From your account") : QStringLiteral("Login to sync with cloud"));

    m_nameBlock->setVisible(connected);
    const bool hasName = !c.userNameText().isEmpty();
    m_name->setText(c.userNameText());
    m_name->setVisible(hasName);
    m_noName->setVisible(!hasName);
    m_nameCheck->setVisible(hasName);

    m_required->setVisible(c.showsRequiredBadge());
    m_cancel->setVisible(c.isEditingEmail());

    const bool row = c.showsEmailRow();
    // Connected, the row shows the stored address and not an edit in progress; the controller's
    // current text stands in when none is stored.
    m_emailText->setText(connected ? c.savedEmail().value_or(c.email()) : c.email());
    m_editChip->setVisible(c.canEditEmail());
    m_emailRow->setVisible(row);
    m_emailField->setVisible(!row);
    // Setting the text moves the cursor to the end, so it is done only when the two differ. A
    // render caused by typing finds them equal and leaves the cursor in the middle of the word.
    if (m_emailField->text() != c.email()) {
        m_emailField->setText(c.email());
    }
    m_emailField->setEnabled(!c.isBusy());
    m_spinner->setVisible(c.isBusy());
    // Right-aligned with a gap of 14 and centred in height: in a field of 300 by 40 a spinner of
    // 16 by 16 lands at x 270, y 12.
    m_spinner->move(
        m_emailField->width() - m_spinner->width() - 14, (m_emailField->height() - m_spinner->height()) / 2);
}
