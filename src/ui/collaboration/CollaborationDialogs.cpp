#include "ui/collaboration/CollaborationDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/BoxButton.h"
#include "ui/theme/HomeStyle.h"
#include "ui/widgets/TintedBox.h"

using namespace HomeStyle;

namespace {
QVBoxLayout* dialogPanel(QWidget* dialog)
{
    dialog->setMaximumWidth(420);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedBox(raisedSurface, border, 16, dialog);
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
    QLabel* titleLabel = label(title, textFont(18, 600), text, block);
    titleLabel->setAlignment(Qt::AlignCenter);
    QLabel* lineLabel = label(line, textFont(14), secondaryText, block);
    lineLabel->setAlignment(Qt::AlignCenter);
    lineLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(lineLabel);
    return block;
}

// A box naming the audit with an icon in front and a coloured line under the name.
QWidget* auditBox(QChar glyph, const QColor& iconColor, const QString& name, const QString& line,
    const QColor& lineColor, int lineMaxLines, QWidget* parent)
{
    auto* box = new TintedBox(cardSurface, border, 12, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* tile = new TintedBox(withAlpha(iconColor, 0.12), Qt::transparent, 10, box);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(icon(glyph, 20, iconColor, tile));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    PlainLabel* nameLabel = label(name, textFont(15, 600), text, box, 2);
    nameLabel->setObjectName(QStringLiteral("audit_name"));
    texts->addWidget(nameLabel);
    PlainLabel* lineLabel = label(line, textFont(12, 500), lineColor, box, lineMaxLines);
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

    auto* badge = new TintedBox(withAlpha(live, 0.15), withAlpha(live, 0.3), 28, panel);
    badge->setFixedSize(56, 56);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(icon(Icon::broadcast, 28, live, badge));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(centredTitle(QStringLiteral("Collaboration Started"),
        QStringLiteral("Your team can now collaborate in real-time"), panel));
    column->addSpacing(20);
    column->addWidget(auditBox(
        Icon::clipboard, gold, auditName, QStringLiteral("Live session is now active"), live, 1, panel));
    column->addSpacing(24);

    TintedBox* gotIt = makeBoxButton(QStringLiteral("Got it"), QChar(),
        {live, live, QColor(0xFF, 0xFF, 0xFF), 12, 15, 600, 16, 14}, panel);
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
    column->addWidget(auditBox(Icon::warning, warningOrange, name,
        QStringLiteral("Team members will no longer see live updates"), secondaryText, 2, panel));
    column->addSpacing(24);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    TintedBox* cancel = makeBoxButton(QStringLiteral("Cancel"), QChar(),
        {QColor(0x2A, 0x2A, 0x2A), border, text, 12, 15, 600, 16, 14}, panel);
    cancel->setObjectName(QStringLiteral("end_collaboration_cancel"));
    TintedBox* end = makeBoxButton(QStringLiteral("End Session"), QChar(),
        {withAlpha(errorRed, 0.15), withAlpha(errorRed, 0.5), errorRed, 12, 15, 600, 16, 14}, panel);
    end->setObjectName(QStringLiteral("end_collaboration_confirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(end, 1);
    column->addLayout(buttons);
    connect(cancel, &TintedBox::tapped, this, [this] { Q_EMIT finished(false); });
    connect(end, &TintedBox::tapped, this, [this] { Q_EMIT finished(true); });
}
