/*
 * Lets the user tick fixtures for a pole and returns the ticked ids through dismissRoute(). The
 * constructor starts the selection from the assigned fixtures and keeps a copy of it for
 * comparison. A tap on a row goes through toggle(), which changes the selection and the
 * unsaved-input flag, and the row then redraws its tick from the selection. The set m_selected is
 * thus the one source of truth; the check marks only mirror it. Nothing is assigned here: the
 * caller acts on the returned ids.
 */
#include "screens/pole/AssignFixturesSheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/overlays/Overlays.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// The check box of a row, drawn in the row's state.
class CheckMark : public QWidget
{
public:
    explicit CheckMark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(20, 20);
        // The mark takes no mouse input, so a tap on it reaches the row, which does the toggling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setChecked(bool checked)
    {
        m_checked = checked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_checked) {
            p.setPen(QPen(QColor(AppColors::gold), 2));
            p.setBrush(QColor(AppColors::gold));
            // The inset is half the pen's width, here 1 of 2 and below 0.75 of 1.5, so both
            // outlines end exactly at the 20 px edge and are not clipped.
            p.drawRoundedRect(QRectF(1, 1, 18, 18), 6, 6);
            p.setFont(AppFonts::iconFont(12));
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter, AppFonts::iconText(AppIcons::check));
        } else {
            p.setPen(QPen(QColor(AppColors::border), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(0.75, 0.75, 18.5, 18.5), 6, 6);
        }
    }

private:
    bool m_checked = false;
};

} // namespace

// The candidates are copied because chosenIds() needs them long after the constructor has
// returned. The assigned fixtures are needed only for their ids.
AssignFixturesSheet::AssignFixturesSheet(
    const QList<Fixture>& candidates, const QList<Fixture>& assigned, QWidget* parent)
    : QWidget(parent)
    , m_candidates(candidates)
{
    setObjectName(QStringLiteral("assign_fixtures_sheet"));
    for (const Fixture& f : assigned) {
        m_selected.insert(f.id);
    }
    // Must be taken after the loop: it is the state that toggle() compares with to tell whether
    // anything has changed.
    m_opened = m_selected;
    DialogPanelStyle style;
    style.maxWidth = 420;
    // No side or bottom margin on the panel; the list and the buttons below bring their own 28 px.
    style.margins = QMargins(0, 28, 0, 0);
    QVBoxLayout* column = makeDialogPanel(this, style);
    QWidget* panel = column->parentWidget();
    column->addWidget(makeIconTile(AppIcons::lamp, AppColors::gold,
                          AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 56, 14, panel),
        0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title = new PlainLabel(QStringLiteral("Assign Fixtures"),
        TextStyle{AppTextStyles::title().family, 19, 600, AppColors::textPrimary, -0.2}, panel);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(6);
    auto* subtitle = new PlainLabel(QStringLiteral("Select fixtures to assign to this pole"),
        AppTextStyles::bodySecondary().withSize(14).withColor(AppColors::textSecondary), panel);
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    column->addSpacing(20);

    auto* listBox = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, panel);
    auto* listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(listBox);
    scroll->setObjectName(QStringLiteral("assign_fixtures_list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget(scroll);
    rows->setAutoFillBackground(false);
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 8, 0, 8);
    rowColumn->setSpacing(0);
    if (candidates.isEmpty()) {
        auto* none = new PlainLabel(QStringLiteral("No fixtures available"),
            AppTextStyles::bodySecondary().withSize(14).withColor(AppColors::textSecondary), rows);
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(24, 24, 24, 24);
        rowColumn->addWidget(none);
    }
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const Fixture& fixture = candidates[i];
        // The line goes before each row except the first, so the list neither starts nor ends with
        // one: 3 rows have 2 lines.
        if (i > 0) {
            auto* line = new QWidget(rows);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #2A2A2A; margin: 0 16px;"));
            rowColumn->addWidget(line);
        }
        auto* row = new TintedBox(Qt::transparent, Qt::transparent, 0, rows);
        // The fixture's id is part of the object name, which lets one row be found among the
        // others.
        row->setObjectName(QStringLiteral("assign_row_") + fixture.id);
        row->setTappable(true);
        row->setAccessibleName(fixture.roomName);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 12, 16, 12);
        rowLayout->setSpacing(0);
        auto* check = new CheckMark(row);
        rowLayout->addWidget(check);
        rowLayout->addSpacing(14);
        auto* icon = new PhosphorIcon(AppIcons::lamp, 20, AppColors::textSecondary, row);
        rowLayout->addWidget(icon);
        rowLayout->addSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new PlainLabel(fixture.roomName,
            AppTextStyles::bodySecondary().withSize(15).withWeight(500).withColor(AppColors::textPrimary),
            row);
        name->setMaxLines(1);
        texts->addWidget(name);
        texts->addWidget(new PlainLabel(Fixture::fixtureTypeLabel(fixture.fixtureType),
            AppTextStyles::bodySecondary().withSize(13).withColor(AppColors::textSecondary), row));
        rowLayout->addLayout(texts, 1);
        // The lambdas below outlive the caller's list, so they hold a copy of the id and not the
        // reference to the fixture.
        const QString id = fixture.id;
        // Brings tick and icon colour in line with the selection. It is copied into the tap
        // handler together with its pointers; both widgets are children of the row that sends the
        // tap, so they live as long as it does.
        auto show = [this, check, icon, id] {
            const bool on = m_selected.contains(id);
            check->setChecked(on);
            icon->setColor(on ? AppColors::gold : AppColors::textSecondary);
        };
        // The first call shows fixtures that are already assigned as ticked when the sheet opens.
        show();
        connect(row, &TintedBox::tapped, this, [this, id, show] {
            // The selection changes first, since show() reads it; the other way round the row
            // would stay one tap behind.
            toggle(id);
            show();
        });
        rowColumn->addWidget(row);
    }
    // Takes up spare height at the bottom, so the rows keep their own height and stay at the top.
    rowColumn->addStretch(1);
    scroll->setWidget(rows);
    // Measured only now, when all rows are in the layout; earlier the hint would miss some of
    // them.
    const int wanted = rows->sizeHint().height();
    // A short list gets just the height it needs, a long one stops at 400 px and scrolls: 180
    // stays 180, 900 becomes 400.
    scroll->setFixedHeight(std::min(400, wanted));
    listColumn->addWidget(scroll);
    // The extra layout exists only to give the list its side margins, as the panel has none.
    auto* listMargins = new QHBoxLayout;
    listMargins->setContentsMargins(28, 0, 28, 0);
    listMargins->addWidget(listBox);
    column->addLayout(listMargins);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(28, 28, 28, 28);
    buttons->setSpacing(14);
    TintedBox* cancel = makeBoxButton(QStringLiteral("Cancel"), AppIcons::none,
        {QColor(AppColors::surface), QColor(AppColors::border), QColor(AppColors::textPrimary), 12, 15, 600,
            16, 16},
        panel);
    cancel->setObjectName(QStringLiteral("assign_fixtures_cancel"));
    TintedBox* assign = makeBoxButton(
        QStringLiteral("Assign"), AppIcons::none, DialogButtonStyles::solid(AppColors::gold), panel);
    assign->setObjectName(QStringLiteral("assign_fixtures_assign"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(assign, 1);
    column->addLayout(buttons);
    // Cancel passes no result, whereas Assign with nothing ticked passes an empty list. A caller
    // can use that difference to tell "leave as it is" from "remove all".
    connect(cancel, &TintedBox::tapped, this, [this] { dismissRoute(this); });
    // The ids are collected at the tap, not when the connection is made, so they hold the latest
    // ticks.
    connect(assign, &TintedBox::tapped, this, [this] { dismissRoute(this, chosenIds()); });
}

// Walks the candidates instead of the set, because a set has no fixed order; the ids come out in
// the order of the rows. An assigned fixture that is not among the candidates is in the selection
// but is not returned.
QStringList AssignFixturesSheet::chosenIds() const
{
    QStringList ids;
    for (const Fixture& f : m_candidates) {
        if (m_selected.contains(f.id)) {
            ids.append(f.id);
        }
    }
    return ids;
}

// remove() reports whether the id was there, so one call both tests and unticks. Opened with {a},
// a tap on b gives {a, b} and sets the flag; a second tap on b returns to {a} and clears it, since
// the sets are compared by content and not by the number of taps.
void AssignFixturesSheet::toggle(const QString& fixtureId)
{
    if (!m_selected.remove(fixtureId)) {
        m_selected.insert(fixtureId);
    }
    // Ticks changed and not assigned yet are input like typed text: Escape asks before dropping them.
    setProperty(Navigator::kUnsavedInput, m_selected != m_opened);
}
