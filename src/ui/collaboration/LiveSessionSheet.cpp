#include "ui/collaboration/LiveSessionSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"
#include "ui/collaboration/LiveViewerStack.h"
#include "ui/widgets/AvatarPalette.h"
#include "ui/widgets/BoxButton.h"
#include "ui/theme/HomeStyle.h"
#include "ui/widgets/PresenceParts.h"
#include "ui/widgets/TintedBox.h"

using namespace HomeStyle;

LiveSessionSheet::LiveSessionSheet(const Input& input, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("live_session_sheet"));
    setMaximumWidth(420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedBox(raisedSurface, border, 16, this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(icon(Icon::broadcast, 22, live, panel));
    QLabel* title
        = label(input.sessionActive ? QStringLiteral("Live Session") : QStringLiteral("Viewing This Audit"),
            textFont(18, 600), text, panel);
    title->setObjectName(QStringLiteral("live_sheet_title"));
    header->addWidget(title);
    header->addStretch();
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
        row->addWidget(new OnlineAvatar(AvatarPalette::initialLetter(viewer.userName),
            LiveViewerStack::positionColor(i), {44, 17, 12}, list));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(8);
        PlainLabel* name = label(viewer.userName, textFont(15, 600), text, list, 1);
        name->setObjectName(QStringLiteral("viewer_name"));
        nameRow->addWidget(name);
        if (viewer.deviceId && *viewer.deviceId == input.thisDeviceId) {
            auto* you = new TintedBox(withAlpha(gold, 0.15), Qt::transparent, 6, list);
            you->setObjectName(QStringLiteral("viewer_you"));
            auto* youRow = new QHBoxLayout(you);
            youRow->setContentsMargins(7, 2, 7, 2);
            youRow->addWidget(label(QStringLiteral("You"), textFont(11, 700), gold, you));
            nameRow->addWidget(you);
        }
        nameRow->addStretch(1);
        texts->addLayout(nameRow);
        auto* status = new QHBoxLayout;
        status->setSpacing(5);
        status->addWidget(icon(input.sessionActive ? Icon::edit : Icon::eye, 12, live, list));
        status->addWidget(
            label(input.sessionActive ? QStringLiteral("Editing live") : QStringLiteral("Viewing this audit"),
                textFont(12), live, list));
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
        column->addWidget(peopleScrollArea(list, static_cast<int>(input.viewers.size()) * 58, panel));
    }

    if (input.sessionActive && input.isOwner) {
        TintedBox* end = makeBoxButton(QStringLiteral("End Live Session"), Icon::stop,
            {Qt::transparent, errorRed, errorRed, 10, 14, 600, 16, 12}, panel);
        end->setObjectName(QStringLiteral("live_sheet_end"));
        end->setBorderWidth(1);
        column->addWidget(end);
        connect(end, &TintedBox::tapped, this, [this] {
            Q_EMIT dismissRequested();
            Q_EMIT endSessionRequested();
        });
    }
    TintedBox* dismiss = makeBoxButton(QStringLiteral("Dismiss"), QChar(),
        {Qt::transparent, QColor(0x61, 0x61, 0x61), secondaryText, 10, 14, 600, 16, 12}, panel);
    dismiss->setObjectName(QStringLiteral("live_sheet_dismiss"));
    dismiss->setBorderWidth(1);
    column->addWidget(dismiss);
    connect(dismiss, &TintedBox::tapped, this, &LiveSessionSheet::dismissRequested);
}
