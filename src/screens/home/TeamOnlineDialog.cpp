/*
 * Builds a dialog panel with a header count and either an empty message or a scrolling list with
 * one row per member. The list is read in the constructor and not kept, so the rows do not follow
 * later changes. The Dismiss button and the Escape key both end in finished(); closing the dialog
 * is left to whoever listens to that signal.
 */
#include "screens/home/TeamOnlineDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/AvatarPalette.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/EmptyMessage.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PresenceParts.h"
#include "ui/widgets/TintedBox.h"

// The colour follows the row's place, not the person, and repeats after eight rows: position 9
// gives 9 % 8 = 1, the second entry. The position must not be negative, because the remainder
// would stay negative and at() would throw.
QColor TeamOnlineDialog::rowColor(int position)
{
    static constexpr std::array<QRgb, 8> palette{
        0xFF4CAF50, 0xFF2196F3, 0xFFF44336, 0xFFFF9800, 0xFF9C27B0, 0xFF00BCD4, 0xFFE91E63, 0xFF795548};
    return QColor::fromRgba(palette.at(static_cast<std::size_t>(position % 8)));
}

TeamOnlineDialog::TeamOnlineDialog(const QList<Member>& members, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("team_online_dialog"));
    QVBoxLayout* column
        = makeDialogPanel(this, {.maxWidth = 400, .radius = 12, .margins = {20, 20, 20, 20}, .spacing = 14});
    // The panel, not the dialog, is the parent of the contents, so they belong to the box drawn by
    // it.
    QWidget* panel = column->parentWidget();

    QHBoxLayout* header = makeDialogHeader(AppIcons::team, QStringLiteral("Team Online"), panel);
    header->addWidget(liveCountPill(members.size(), QStringLiteral("team_online_count"), panel));
    column->addLayout(header);

    if (members.isEmpty()) {
        auto* empty = new QVBoxLayout;
        empty->setSpacing(6);
        empty->addSpacing(12);
        addEmptyMessage(empty, AppIcons::team, 36, QStringLiteral("No team members online"), 15,
            QStringLiteral("You're the only one here right now"), 13, panel);
        empty->addSpacing(12);
        column->addLayout(empty);
    } else {
        // The rows are layouts and their labels are children of this one widget, so the scroll
        // area can move them together.
        auto* list = new QWidget(panel);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(10);
        for (int i = 0; i < members.size(); ++i) {
            const Member& member = members.at(i);
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(
                new OnlineAvatar(AvatarPalette::initialLetter(member.name), rowColor(i), {38, 15, 11}, list));
            auto* texts = new QVBoxLayout;
            // Name and state form a tight pair; the stretch given to this column below lets it
            // fill the width beside the avatar.
            texts->setSpacing(2);
            PlainLabel* name
                = makePlainLabel(member.name, AppFonts::sansFont(14, 600), AppColors::textPrimary, list, 1);
            name->setObjectName(QStringLiteral("member_name"));
            texts->addWidget(name);
            texts->addWidget(makePlainLabel(
                member.viewingAudit ? QStringLiteral("Viewing an audit") : QStringLiteral("Online"),
                AppFonts::sansFont(12), AppColors::live, list));
            row->addLayout(texts, 1);
            rows->addLayout(row);
        }
        // The list asks for 50 px per member, so 3 members make 150. A change to the avatar size,
        // 38, or the row spacing, 10, needs this figure checked.
        column->addWidget(peopleScrollArea(list, static_cast<int>(members.size()) * 50, panel));
    }

    TintedBox* dismiss = makeBoxButton(QStringLiteral("Dismiss"), AppIcons::none,
        {QColor(0x2A, 0x2A, 0x2A), AppColors::border, AppColors::textPrimary, 10, 14, 600, 16, 12}, panel);
    dismiss->setObjectName(QStringLiteral("team_online_dismiss"));
    column->addWidget(dismiss);
    // Signal to signal: the tap is passed straight on, with no slot between.
    connect(dismiss, &TintedBox::tapped, this, &TeamOnlineDialog::finished);
}

void TeamOnlineDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is the keyboard's Dismiss; a tap outside still leaves the dialog open.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps this Escape from travelling on to the parent widgets.
        event->accept();
        Q_EMIT finished();
        return;
    }
    QWidget::keyPressEvent(event);
}
