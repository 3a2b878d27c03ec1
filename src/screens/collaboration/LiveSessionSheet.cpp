/*
 * Builds the whole sheet in its constructor from one input: a header with the viewer count, a row
 * for each viewer, and the buttons at the bottom. sessionActive picks the title, the status text
 * and its icon, and together with isOwner decides whether the session can be ended from here. The
 * sheet neither closes itself nor ends the session: taps leave as signals, and the receiver does
 * the work.
 */
#include "screens/collaboration/LiveSessionSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "screens/collaboration/LiveViewerStack.h"
#include "screens/home/AvatarPalette.h"
#include "screens/home/BoxButton.h"
#include "screens/home/ClampedLabel.h"
#include "screens/home/HomeStyle.h"
#include "screens/home/TintedBox.h"

using namespace HomeStyle;

namespace {
// The longest list that is laid out whole: five viewers get no scroll area, the sixth brings one.
constexpr int kRowsWithoutScrolling = 5;

// Draws one viewer's round avatar with the status dot at its lower right. The disc is 44 pixels
// wide, but the dot's outline is centred on an edge at 44 and is 2 pixels wide, so it reaches 45;
// the widget is 46 pixels so that this outline is not cut off.
class ViewerAvatar : public QWidget
{
public:
    ViewerAvatar(const QString& letter, const QColor& colour, QWidget* parent)
        : QWidget(parent)
        , m_letter(letter)
        , m_colour(colour)
    {
        setFixedSize(46, 46);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(0, 0, 44, 44));
        painter.setPen(QColor(0xFF, 0xFF, 0xFF));
        painter.setFont(textFont(17, 700));
        painter.drawText(QRectF(0, 0, 44, 44), Qt::AlignCenter, m_letter);
        // The outline has the panel's own fill colour, so the dot looks cut out of the disc
        // instead of touching it.
        painter.setPen(QPen(raisedSurface, 2));
        painter.setBrush(live);
        painter.drawEllipse(QRectF(32, 32, 12, 12));
    }

private:
    QString m_letter;
    QColor m_colour;
};
} // namespace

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
    auto* pill = new TintedBox(withAlpha(live, 0.15), Qt::transparent, 10, panel);
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(8, 3, 10, 3);
    pillRow->setSpacing(5);
    // A radius of 3 on a 6-pixel square makes the box a circle.
    auto* dot = new TintedBox(live, Qt::transparent, 3, pill);
    dot->setFixedSize(6, 6);
    pillRow->addWidget(dot);
    // The count is taken from the same list as the rows, so it includes this device when the list
    // does.
    pillRow->addWidget(label(QString::number(input.viewers.size()), monoFont(12, 600), live, pill));
    header->addWidget(pill);
    column->addLayout(header);

    auto* list = new QWidget(panel);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    for (int i = 0; i < input.viewers.size(); ++i) {
        const Viewer& viewer = input.viewers.at(i);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // The colour follows the row's position, not the user, so a viewer whose place in the list
        // changes can also change colour.
        row->addWidget(new ViewerAvatar(
            AvatarPalette::initialLetter(viewer.userName), LiveViewerStack::positionColor(i), list));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(8);
        auto* name = new ClampedLabel(viewer.userName, 1, list);
        name->setFont(textFont(15, 600));
        name->setObjectName(QStringLiteral("viewer_name"));
        nameRow->addWidget(name);
        // The badge goes by device, not by user: the same person on a second device is not marked.
        // A viewer without a device id is not marked either, and the id must be tested before it
        // is dereferenced.
        if (viewer.deviceId && *viewer.deviceId == input.thisDeviceId) {
            auto* you = new TintedBox(withAlpha(gold, 0.15), Qt::transparent, 6, list);
            you->setObjectName(QStringLiteral("viewer_you"));
            auto* youRow = new QHBoxLayout(you);
            youRow->setContentsMargins(7, 2, 7, 2);
            youRow->addWidget(label(QStringLiteral("You"), textFont(11, 700), gold, you));
            nameRow->addWidget(you);
        }
        // Takes up the spare width, so the badge stays beside the name instead of moving to the
        // far edge.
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
    // A short list is laid out whole; only a long one scrolls, within 360 pixels. A scroll area sized
    // up front misjudges the wrapped names' height and cuts the last row.
    list->setAutoFillBackground(false);
    if (input.viewers.size() <= kRowsWithoutScrolling) {
        column->addWidget(list);
    } else {
        auto* scroll = new QScrollArea(panel);
        scroll->setFrameShape(QFrame::NoFrame);
        // Makes the list follow the viewport's width. Horizontal scrolling is off, so at a fixed
        // width of its own a wide row would be out of reach.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area becomes the list's parent and owner here, in place of the panel.
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setFixedHeight(360);
        column->addWidget(scroll);
    }

    // A viewer who is not the owner, or an owner outside a live session, gets the Dismiss button
    // alone.
    if (input.sessionActive && input.isOwner) {
        TintedBox* end = makeBoxButton(QStringLiteral("End Live Session"), Icon::stop,
            {Qt::transparent, errorRed, errorRed, 10, 14, 600, 16, 12}, panel);
        end->setObjectName(QStringLiteral("live_sheet_end"));
        end->setBorderWidth(1);
        column->addWidget(end);
        // The order is fixed: directly connected receivers of the dismissal run before the end of
        // the session is announced. They must leave the sheet alive until this handler returns,
        // because the second signal is still sent from it.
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
    // Forwards the tap as the signal itself. Unlike the button above, it leaves the session
    // running.
    connect(dismiss, &TintedBox::tapped, this, &LiveSessionSheet::dismissRequested);
}
