/*
 * Shows three text fields with Cancel and Create, and turns what was typed into a Project on
 * request. Create and the return key in the name field take the same path: the handler emits
 * submitted() only when draft() yields an audit. The signal carries no data, so its receiver calls
 * draft() for the content. The form neither clears its fields nor closes itself.
 */
#include "screens/home/NewAuditForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
// Adds a caption and its field to the column. The object name comes from the caption, "Client"
// giving "new_audit_client", so a changed caption also changes the name by which the field is
// found.
QLineEdit* field(const QString& name, const QString& placeholder, QVBoxLayout* column, QWidget* parent)
{
    column->addWidget(makePlainLabel(name, AppFonts::sansFont(12, 500), AppColors::textSecondary, parent));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("new_audit_") + name.toLower());
    edit->setPlaceholderText(placeholder);
    edit->setFont(AppFonts::sansFont(15));
    edit->setMinimumHeight(42);
    column->addWidget(edit);
    column->addSpacing(6);
    return edit;
}
} // namespace

NewAuditForm::NewAuditForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("new_audit_form"));
    setMaximumWidth(460);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedBox(AppColors::card, AppColors::border, 16, this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(4);
    column->addWidget(makePlainLabel(
        QStringLiteral("New Audit"), AppFonts::sansFont(18, 600), AppColors::textPrimary, panel));
    column->addSpacing(12);
    m_name = field(QStringLiteral("Name"), QStringLiteral("Audit name"), column, panel);
    m_address = field(QStringLiteral("Address"), QStringLiteral("Street and number"), column, panel);
    m_client = field(QStringLiteral("Client"), QStringLiteral("Client name"), column, panel);
    column->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    TintedBox* cancel = makeBoxButton(QStringLiteral("Cancel"), AppIcons::none,
        {QColor(0x2A, 0x2A, 0x2A), AppColors::border, AppColors::textPrimary, 10, 15, 600, 16, 12}, panel);
    cancel->setObjectName(QStringLiteral("new_audit_cancel"));
    TintedBox* create = makeBoxButton(QStringLiteral("Create"), AppIcons::none,
        {AppColors::gold, AppColors::gold, AppColors::background, 10, 15, 600, 16, 12}, panel);
    create->setObjectName(QStringLiteral("new_audit_create"));
    m_create = create;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(create, 1);
    column->addLayout(buttons);

    connect(cancel, &TintedBox::tapped, this, &NewAuditForm::cancelled);
    connect(create, &TintedBox::tapped, this, [this] {
        // Only asks whether there is a name; if not, the focus goes to the field that has to be
        // filled in.
        if (draft()) {
            Q_EMIT submitted();
        } else {
            m_name->setFocus();
        }
    });
    // Raises the button's own signal, so the name is checked here as it is for a tap.
    connect(m_name, &QLineEdit::returnPressed, create, &TintedBox::tapped);
}

std::optional<Project> NewAuditForm::draft() const
{
    // Trimmed first, so a name of spaces only counts as blank.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // A blank field becomes no value, not an empty string, so that "not given" has one form in the
    // Project.
    auto optionalText = [](const QLineEdit* edit) -> std::optional<QString> {
        const QString value = edit->text().trimmed();
        return value.isEmpty() ? std::nullopt : std::optional(value);
    };
    Project project;
    project.name = name;
    project.address = optionalText(m_address);
    project.clientName = optionalText(m_client);
    return project;
}

void NewAuditForm::setBusy(bool busy)
{
    // Cancel and the fields stay enabled meanwhile.
    m_create->setEnabled(!busy);
}
