/*
 * Words and builds the warning strip shown above an audit that may be out of date. The text and
 * the box are made apart, so a caller can pass a text of its own to makeCloudNotice; the box then
 * takes its place in the caller's layout as one widget.
 */
#include "ui/widgets/CloudNotice.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

QString cloudNoticeText(bool isCloud)
{
    return isCloud
        ? QStringLiteral("The cloud is not answering. This is the audit as this device last stored it, "
                         "and it may be out of date.")
        : QStringLiteral("The team's latest changes could not be read. This is the audit as this "
                         "device holds it.");
}

QWidget* makeCloudNotice(
    const QString& text, const QString& namePrefix, const std::function<void()>& retry, QWidget* parent)
{
    // The coloured box fills its whole widget, so the side margin needs this plain one around it.
    // Callers get the outer widget, while the name goes to the box inside.
    auto* outer = new QWidget(parent);
    auto* notice = new TintedBox(AppColors::withAlpha(AppColors::warning, 0.12),
        AppColors::withAlpha(AppColors::warning, 0.4), 10, outer);
    notice->setObjectName(namePrefix + QStringLiteral("_notice"));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    // Kept at the top, the icon stays beside the first line when the text wraps.
    row->addWidget(new PhosphorIcon(AppIcons::cloud, 16, AppColors::warning, notice), 0, Qt::AlignTop);
    auto* label = new PlainLabel(text, AppTextStyles::bodySecondary().withSize(13), notice);
    label->setObjectName(namePrefix + QStringLiteral("_notice_text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    // An empty function tests false, and the notice is then text only.
    if (retry) {
        TintedBox* button = makeBoxButton(
            QStringLiteral("Retry"), AppIcons::none, DialogButtonStyles::tinted(AppColors::warning), notice);
        button->setObjectName(namePrefix + QStringLiteral("_notice_retry"));
        // With the notice as context, the connection ends when the notice is destroyed.
        QObject::connect(button, &TintedBox::tapped, notice, retry);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    auto* margins = new QVBoxLayout(outer);
    margins->setContentsMargins(16, 0, 16, 4);
    margins->addWidget(notice);
    return outer;
}
