/*
 * Holds one warning dialog used for two questions: replacing the device's audits with demo ones,
 * and removing demo audits at a real login. The public constructor with counts only composes the
 * wording and delegates to the one that takes Texts, which builds the widgets. Each confirm
 * function shows its dialog, waits and returns true only for a positive answer.
 */
#include "screens/settings/ReplaceAuditsDialog.h"

#include <QVBoxLayout>

#include "ui/collaboration/CollaborationPrompts.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// Only exactly 1 takes the singular, so 0 gives "0 audits".
QString counted(int count, const char* one, const char* many)
{
    return QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

} // namespace

// Counts of 0 or less are left out, and "and" appears only between two parts: 0 and 2 give "2
// photos". With nothing to count the text is empty.
QString unsyncedWorkText(int changes, int photos)
{
    QStringList parts;
    if (changes > 0) {
        parts << counted(changes, "change", "changes");
    }
    if (photos > 0) {
        parts << counted(photos, "photo", "photos");
    }
    return parts.join(QStringLiteral(" and "));
}

// The verb follows the sum of both counts: 1 change and 0 photos make 1, so "1 change has", while
// 1 and 1 make 2, so "1 change and 1 photo have".
ReplaceAuditsDialog::ReplaceAuditsDialog(int changes, int photos, QWidget* parent)
    : ReplaceAuditsDialog(
        Texts{QStringLiteral("replace_audits"), QStringLiteral("Replace the audits on this device?"),
            QStringLiteral("Demo mode replaces every audit on this device with the demo audits. ")
                + unsyncedWorkText(changes, photos)
                + (changes + photos == 1 ? QStringLiteral(" has") : QStringLiteral(" have"))
                + QStringLiteral(" not reached the cloud yet and would be lost."),
            QStringLiteral("Replace Audits")},
        parent)
{ }

ReplaceAuditsDialog::ReplaceAuditsDialog(const Texts& texts, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(texts.name + QStringLiteral("_dialog"));
    QVBoxLayout* column = makeDialogPanel(this);
    // The panel behind the returned layout becomes the parent of the badge, the title and the
    // buttons.
    QWidget* panel = column->parentWidget();
    column->addWidget(
        makeDialogBadge(AppIcons::warning, QColor(AppColors::warning), panel), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    addDialogTitle(column, texts.title, texts.body, panel);
    column->addSpacing(24);
    auto [cancel, replace]
        = addConfirmActions(column, {QStringLiteral("Cancel"), texts.name + QStringLiteral("_cancel")},
            {texts.confirm, texts.name + QStringLiteral("_confirm")}, QColor(AppColors::warning), panel);
    connect(cancel, &TintedBox::tapped, this, [this] { dismissWithFalse(this); });
    connect(replace, &TintedBox::tapped, this, [this] { dismissWithTrue(this); });
}

QCoro::Task<bool> confirmReplacingAudits(QWidget* from, int changes, int photos)
{
    QCoro::Task<QVariant> shown
        = showDialog(from, new ReplaceAuditsDialog(changes, photos), panelDialogOptions());
    // The dialog closes with true or false from its buttons; an answer without a value is read as
    // false.
    const QVariant answer = co_await shown;
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<bool> confirmRemovingDemoWork(QWidget* from, int audits)
{
    // The four strings in braces form a Texts, which selects the general constructor. With audits
    // at 1 the body reads "1 audit you made or changed in demo mode among them".
    auto* dialog = new ReplaceAuditsDialog(
        {QStringLiteral("remove_demo_work"), QStringLiteral("Remove the demo audits?"),
            QStringLiteral("Signing in to your company removes the audits of demo mode from this device, ")
                + counted(audits, "audit", "audits")
                + QStringLiteral(
                    " you made or changed in demo mode among them. Demo audits never go to your company."),
            QStringLiteral("Remove and Sign In")});
    QCoro::Task<QVariant> shown = showDialog(from, dialog, panelDialogOptions());
    const QVariant answer = co_await shown;
    co_return answer.isValid() && answer.toBool();
}
