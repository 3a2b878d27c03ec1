/*
 * Builds the list of people in the audit once, from the Input it is given; there is no way to
 * update it, so a new state needs a new sheet. sessionActive switches the title and the status
 * line of the rows between editing and viewing, and together with isOwner decides whether the end
 * button exists. The sheet neither closes itself nor ends the session: its buttons only emit
 * signals for the caller to act on.
 */
#include "ui/collaboration/LiveSessionSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/collaboration/LiveViewerStack.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/AvatarPalette.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PresenceParts.h"
#include "ui/widgets/TintedBox.h"

LiveSessionSheet::LiveSessionSheet(const Input& input, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("live_session_sheet"));
    QVBoxLayout* column
        = makeDialogPanel(this, {.maxWidth = 420, .radius = 16, .margins = {20, 20, 20, 20}, .spacing = 14});
    QWidget* panel = column->parentWidget();

    QHBoxLayout* header = makeDialogHeader(AppIcons::broadcast,
        input.sessionActive ? QStringLiteral("Live Session") : QStringLiteral("Viewing This Audit"), panel,
        QStringLiteral("live_sheet_title"));
    header->addWidget(liveCountPill(input.viewers.size(), QStringLiteral("live_sheet_count"), panel));
    column->addLayout(header);

    auto* list = new QWidget(panel);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    for (int i = 0; i < input.viewers.size(); ++i) {
        const Viewer& viewer = input.viewers.at(i);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // The colour follows the place in the list, as in the LIVE badge, so a viewer has the same
        // colour in both as long as both get the viewers in the same order.
        row->addWidget(new OnlineAvatar(AvatarPalette::initialLetter(viewer.userName),
            LiveViewerStack::positionColor(i), {44, 17, 12}, list));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(8);
        PlainLabel* name
            = makePlainLabel(viewer.userName, AppFonts::sansFont(15, 600), AppColors::textPrimary, list, 1);
        name->setObjectName(QStringLiteral("viewer_name"));
        nameRow->addWidget(name);
        // The device is compared, not the name, so the same person on a second device is not
        // marked "You". A viewer without a deviceId never matches.
        if (viewer.deviceId && *viewer.deviceId == input.thisDeviceId) {
            auto* you = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.15), Qt::transparent, 6, list);
            you->setObjectName(QStringLiteral("viewer_you"));
            auto* youRow = new QHBoxLayout(you);
            youRow->setContentsMargins(7, 2, 7, 2);
            youRow->addWidget(
                makePlainLabel(QStringLiteral("You"), AppFonts::sansFont(11, 700), AppColors::gold, you));
            nameRow->addWidget(you);
        }
        // The stretch takes up the spare width, so "You" stays right beside the name.
        nameRow->addStretch(1);
        texts->addLayout(nameRow);
        auto* status = new QHBoxLayout;
        status->setSpacing(5);
        // The status depends on the session alone, not on the viewer, so the rows all read the
        // same.
        status->addWidget(
            makeGlyphLabel(input.sessionActive ? AppIcons::edit : AppIcons::eye, 12, AppColors::live, list));
        status->addWidget(makePlainLabel(
            input.sessionActive ? QStringLiteral("Editing live") : QStringLiteral("Viewing this audit"),
            AppFonts::sansFont(12), AppColors::live, list));
        status->addStretch();
        texts->addLayout(status);
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    // A short list is laid out whole: a scroll area sized up front misjudges the wrapped names' height
    // and cuts the last row. Only a long list scrolls.
    constexpr int kRowsWithoutScrolling = 5;
    if (input.viewers.size() <= kRowsWithoutScrolling) {
        list->setAutoFillBackground(false);
        column->addWidget(list);
    } else {
        // Six viewers pass 6 * 58 = 348, a figure that grows with the list and is not measured
        // from the rows.
        column->addWidget(peopleScrollArea(list, static_cast<int>(input.viewers.size()) * 58, panel));
    }

    // Both conditions are needed: an owner without a session has nothing to end, and other viewers
    // may only dismiss the sheet.
    if (input.sessionActive && input.isOwner) {
        TintedBox* end = makeBoxButton(QStringLiteral("End Live Session"), AppIcons::stop,
            {Qt::transparent, AppColors::error, AppColors::error, 10, 14, 600, 16, 12}, panel);
        end->setObjectName(QStringLiteral("live_sheet_end"));
        end->setBorderWidth(1);
        column->addWidget(end);
        // The order matters: the sheet is asked to close before the end of the session is
        // requested. Both signals come from this object, so it has to outlive the handlers of the
        // first.
        connect(end, &TintedBox::tapped, this, [this] {
            Q_EMIT dismissRequested();
            Q_EMIT endSessionRequested();
        });
    }
    TintedBox* dismiss = makeBoxButton(QStringLiteral("Dismiss"), AppIcons::none,
        {Qt::transparent, QColor(0x61, 0x61, 0x61), AppColors::textSecondary, 10, 14, 600, 16, 12}, panel);
    dismiss->setObjectName(QStringLiteral("live_sheet_dismiss"));
    dismiss->setBorderWidth(1);
    column->addWidget(dismiss);
    // Forwards the tap directly; the end button emits this same signal, so the caller needs one
    // handler for closing.
    connect(dismiss, &TintedBox::tapped, this, &LiveSessionSheet::dismissRequested);
}
