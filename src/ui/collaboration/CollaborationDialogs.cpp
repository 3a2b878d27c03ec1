#include "ui/collaboration/CollaborationDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
QVBoxLayout* dialogPanel(QWidget* dialog)
{
    dialog->setMaximumWidth(420);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedBox(AppColors::card, AppColors::border, 16, dialog);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);
    return column;
}

QWidget* centredTitle(const QString& title, const QString& line, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* titleLabel = makePlainLabel(title, AppFonts::sansFont(18, 600), AppColors::textPrimary, block);
    titleLabel->setAlignment(Qt::AlignCenter);
    QLabel* lineLabel = makePlainLabel(line, AppFonts::sansFont(14), AppColors::textSecondary, block);
    lineLabel->setAlignment(Qt::AlignCenter);
    lineLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(lineLabel);
    return block;
}

// A box naming the audit with an icon in front and a coloured line under the name.
QWidget* auditBox(char32_t glyph, const QColor& iconColor, const QString& name, const QString& line,
    const QColor& lineColor, int lineMaxLines, QWidget* parent)
{
    auto* box = new TintedBox(AppColors::surface, AppColors::border, 12, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* tile = new TintedBox(AppColors::withAlpha(iconColor, 0.12), Qt::transparent, 10, box);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(makeGlyphLabel(glyph, 20, iconColor, tile));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    PlainLabel* nameLabel = makePlainLabel(name, AppFonts::sansFont(15, 600), AppColors::textPrimary, box, 2);
    nameLabel->setObjectName(QStringLiteral("audit_name"));
    texts->addWidget(nameLabel);
    PlainLabel* lineLabel = makePlainLabel(line, AppFonts::sansFont(12, 500), lineColor, box, lineMaxLines);
    texts->addWidget(lineLabel);
    row->addLayout(texts, 1);
    return box;
}
} // namespace

CollaborationStartedDialog::CollaborationStartedDialog(const QString& auditName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("collaboration_started_dialog"));
    QVBoxLayout* column = dialogPanel(this);
    QWidget* panel = column->parentWidget();

    auto* badge = new TintedBox(
        AppColors::withAlpha(AppColors::live, 0.15), AppColors::withAlpha(AppColors::live, 0.3), 28, panel);
    badge->setFixedSize(56, 56);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(makeGlyphLabel(AppIcons::broadcast, 28, AppColors::live, badge));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(centredTitle(QStringLiteral("Collaboration Started"),
        QStringLiteral("Your team can now collaborate in real-time"), panel));
    column->addSpacing(20);
    column->addWidget(auditBox(AppIcons::clipboard, AppColors::gold, auditName,
        QStringLiteral("Live session is now active"), AppColors::live, 1, panel));
    column->addSpacing(24);

    TintedBox* gotIt = makeBoxButton(QStringLiteral("Got it"), AppIcons::none,
        {AppColors::live, AppColors::live, QColor(0xFF, 0xFF, 0xFF), 12, 15, 600, 16, 14}, panel);
    gotIt->setObjectName(QStringLiteral("collaboration_started_ok"));
    column->addWidget(gotIt);
    connect(gotIt, &TintedBox::tapped, this, &CollaborationStartedDialog::finished);
}

EndCollaborationDialog::EndCollaborationDialog(const QString& auditName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("end_collaboration_dialog"));
    QVBoxLayout* column = dialogPanel(this);
    QWidget* panel = column->parentWidget();

    column->addWidget(centredTitle(
        QStringLiteral("End Collaboration?"), QStringLiteral("This will stop the live session"), panel));
    column->addSpacing(20);
    const QString name = auditName.isEmpty() ? QStringLiteral("this audit") : auditName;
    column->addWidget(auditBox(AppIcons::warning, AppColors::warning, name,
        QStringLiteral("Team members will no longer see live updates"), AppColors::textSecondary, 2, panel));
    column->addSpacing(24);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    TintedBox* cancel = makeBoxButton(QStringLiteral("Cancel"), AppIcons::none,
        {QColor(0x2A, 0x2A, 0x2A), AppColors::border, AppColors::textPrimary, 12, 15, 600, 16, 14}, panel);
    cancel->setObjectName(QStringLiteral("end_collaboration_cancel"));
    TintedBox* end = makeBoxButton(QStringLiteral("End Session"), AppIcons::none,
        {AppColors::withAlpha(AppColors::error, 0.15), AppColors::withAlpha(AppColors::error, 0.5),
            AppColors::error, 12, 15, 600, 16, 14},
        panel);
    end->setObjectName(QStringLiteral("end_collaboration_confirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(end, 1);
    column->addLayout(buttons);
    connect(cancel, &TintedBox::tapped, this, [this] { Q_EMIT finished(false); });
    connect(end, &TintedBox::tapped, this, [this] { Q_EMIT finished(true); });
}
