/*
 * Shows the controller's sync state as a card and passes taps back to it. The constructor builds
 * the fixed widgets once; render() then runs at its end and again on each changed signal,
 * rewriting texts, colours and visibility in place. The error content alone is rebuilt, by
 * renderErrors(), when the controller's list differs from m_shownErrors. showDetails() indexes
 * that same copy, so a row and its sheet agree. Taps call syncNow() or clearErrors() on the
 * controller, and the card catches up through changed.
 */
#include "ui/syncstatus/SyncStatusSection.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include "core/controllers/SyncStatusSectionController.h"
#include "core/tasks/Detached.h"
#include "ui/syncstatus/SyncErrorDetailsSheet.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/CircularProgressIndicator.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcSyncSection, "vorda.ui.syncstatus")

namespace {

constexpr QRgb kGreen = 0xFF4CAF50;
// Limits the rows, not the count: with 5 failures rows 0, 1 and 2 are built, while the title and
// moreErrorsText() are both given 5.
constexpr int kListedErrors = 3;

QColor statusColor(SyncStatus status)
{
    switch (status) {
    case SyncStatus::idle:
        return QColor(AppColors::textSecondary);
    case SyncStatus::syncing:
        return QColor(AppColors::gold);
    case SyncStatus::success:
        return QColor(kGreen);
    case SyncStatus::error:
        return QColor(AppColors::error);
    case SyncStatus::offline:
        return QColor(AppColors::warning);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new status is not handled; statusGlyph() is built the same way.
    return QColor(AppColors::textSecondary);
}

char32_t statusGlyph(SyncStatus status)
{
    switch (status) {
    case SyncStatus::idle:
        return AppIcons::checkCircle;
    case SyncStatus::syncing:
        return AppIcons::cloudSyncing;
    case SyncStatus::success:
        return AppIcons::cloudCheck;
    case SyncStatus::error:
        return AppIcons::cloudError;
    case SyncStatus::offline:
        return AppIcons::cloudOffline;
    }
    return AppIcons::cloud;
}

// One line of the card: an icon, the label, and the value at the right edge.
PlainLabel* addRow(QVBoxLayout* column, char32_t glyph, const QString& label, const QString& name,
    QWidget* parent, PlainLabel** icon = nullptr)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    PlainLabel* glyphLabel = makeGlyphLabel(glyph, 18, AppColors::textSecondary, parent);
    // One width for the glyphs keeps the labels of all rows starting at the same x, however wide
    // each icon is.
    glyphLabel->setFixedWidth(22);
    row->addWidget(glyphLabel);
    // The stretch of 1 gives the label the spare width, which pushes the value to the right edge.
    row->addWidget(makePlainLabel(label, AppFonts::sansFont(14), AppColors::textSecondary, parent), 1);
    PlainLabel* value
        = makePlainLabel(QString(), AppFonts::sansFont(14, 500), AppColors::textPrimary, parent);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    column->addLayout(row);
    // Handed out only on request: the Status row needs its icon later because render() changes
    // glyph and colour, while the other rows keep theirs.
    if (icon)
        *icon = glyphLabel;
    return value;
}

// A text link that Tab reaches and Enter or Space presses.
TintedBox* makeLink(const QString& text, const QColor& color, const QString& name, QWidget* parent)
{
    auto* box = new TintedBox(Qt::transparent, Qt::transparent, 4, parent);
    box->setObjectName(name);
    box->setTappable(true);
    box->setAccessibleName(text);
    // Maximum keeps the link from growing past its text, so empty space beside it does not react
    // to taps.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(makePlainLabel(text, AppFonts::sansFont(12, 500), color, box));
    return box;
}

// Works on a copy of the label's palette and changes one role, so the other colours stay as they
// are.
void setLabelColor(PlainLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

SyncStatusSection::SyncStatusSection(SyncStatusSectionController* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("sync_status_section"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new TintedBox(AppColors::card, AppColors::border, 8, this);
    outer->addWidget(m_card);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    m_lastSync = addRow(
        column, AppIcons::clock, QStringLiteral("Last Sync"), QStringLiteral("sync_last_sync"), m_card);
    m_pending = addRow(column, AppIcons::cloudUpload, QStringLiteral("Pending Changes"),
        QStringLiteral("sync_pending_count"), m_card);
    // The plain cloud is a placeholder that the first render() replaces with the glyph of the real
    // status.
    m_statusText = addRow(column, AppIcons::cloud, QStringLiteral("Status"),
        QStringLiteral("sync_status_text"), m_card, &m_statusIcon);

    // Starts without content: renderErrors() fills m_errorColumn the first time there are errors
    // to show.
    m_errorCard = new TintedBox(AppColors::withAlpha(AppColors::error, 0.10),
        AppColors::withAlpha(AppColors::error, 0.30), 8, m_card);
    m_errorCard->setObjectName(QStringLiteral("sync_error_card"));
    m_errorColumn = new QVBoxLayout(m_errorCard);
    m_errorColumn->setContentsMargins(12, 12, 12, 12);
    column->addWidget(m_errorCard);

    m_button = new TintedBox(AppColors::gold, Qt::transparent, 8, m_card);
    m_button->setObjectName(QStringLiteral("sync_now_button"));
    m_button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* buttonRow = new QHBoxLayout(m_button);
    buttonRow->setContentsMargins(16, 12, 16, 12);
    buttonRow->setSpacing(8);
    // This stretch and the one after the caption centre the icon, ring and text as a group.
    buttonRow->addStretch();
    m_buttonIcon = makeGlyphLabel(AppIcons::refresh, 18, AppColors::background, m_button);
    buttonRow->addWidget(m_buttonIcon);
    m_buttonRing = new CircularProgressIndicator(QColor(AppColors::background), m_button);
    m_buttonRing->setFixedSize(16, 16);
    buttonRow->addWidget(m_buttonRing);
    m_buttonText = makePlainLabel(QString(), AppFonts::sansFont(15, 600), AppColors::background, m_button);
    m_buttonText->setObjectName(QStringLiteral("label"));
    buttonRow->addWidget(m_buttonText);
    buttonRow->addStretch();
    column->addWidget(m_button);
    connect(m_button, &TintedBox::tapped, this, &SyncStatusSection::pressSyncNow);

    // Without a controller the card is still built, but nothing is connected and render() returns
    // at once, leaving the values and the button's caption empty.
    if (m_state)
        connect(m_state, &SyncStatusSectionController::changed, this, &SyncStatusSection::render);
    render();
}

void SyncStatusSection::render()
{
    // m_state is a QPointer, so it also reads null once the controller has been destroyed; the
    // card then keeps its last look.
    if (!m_state)
        return;
    m_lastSync->setText(SyncStatusSectionController::lastSyncText(m_state->lastSyncAt()));
    m_pending->setText(QString::number(m_state->pendingCount()));
    // The count turns to the warning colour from the first pending change; 0 keeps the normal text
    // colour.
    setLabelColor(m_pending,
        m_state->pendingCount() >= 1 ? QColor(AppColors::warning) : QColor(AppColors::textPrimary));

    const SyncStatus status = m_state->status();
    m_statusText->setText(SyncStatusSectionController::statusText(status));
    setLabelColor(m_statusText, statusColor(status));
    m_statusIcon->setText(AppFonts::iconText(statusGlyph(status)));
    setLabelColor(m_statusIcon, statusColor(status));

    const bool showErrors = m_state->showsErrorCard();
    // Errors are marked on the outer card as well: its border goes from 0.5 wide in the usual
    // colour to 1.0 wide in half-opaque red.
    m_card->setColors(QColor(AppColors::card),
        showErrors ? AppColors::withAlpha(AppColors::error, 0.50) : QColor(AppColors::border));
    m_card->setBorderWidth(showErrors ? 1.0 : 0.5);
    // Rebuilding destroys the links, and the keyboard focus with them, so an unchanged list keeps
    // its widgets. When the card was hidden and the same errors return, the old content is shown
    // again. The copy is compared by value, so a difference in one error is enough to rebuild.
    if (showErrors && (!m_errorContent || m_shownErrors != m_state->errors()))
        renderErrors();
    m_errorCard->setVisible(showErrors);

    // Syncing alone blocks the tap. A button that reads "Synced" can still be pressed and starts
    // another run.
    const SyncStatusSectionController::Button button = m_state->button();
    // Ring and icon take turns. The layout gives a hidden widget no room, so the caption stays
    // centred with whichever one shows.
    m_buttonRing->setVisible(button == SyncStatusSectionController::Button::syncing);
    m_buttonIcon->setVisible(button != SyncStatusSectionController::Button::syncing);
    m_buttonIcon->setText(AppFonts::iconText(
        button == SyncStatusSectionController::Button::synced ? AppIcons::check : AppIcons::refresh));
    const QString label = button == SyncStatusSectionController::Button::syncing
        ? QStringLiteral("Syncing...")
        : button == SyncStatusSectionController::Button::synced ? QStringLiteral("Synced")
                                                                : QStringLiteral("Sync Now");
    m_buttonText->setText(label);
    m_button->setAccessibleName(label);
    // While syncing the button has no action; the focus stays on it, so a keyboard user is not thrown out.
    m_button->setTappable(button != SyncStatusSectionController::Button::syncing);
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_button->setColors(button == SyncStatusSectionController::Button::syncing
            ? AppColors::withAlpha(AppColors::gold, 0.6)
            : QColor(AppColors::gold),
        Qt::transparent);
}

// Replaces the whole error content with widgets for the controller's current list. It needs a live
// m_state, which render() has checked before calling.
void SyncStatusSection::renderErrors()
{
    if (m_errorContent) {
        // The old content stays in the layout until the event loop deletes it. Hiding it frees its
        // space at once, and the deferred delete lets a link finish its tapped signal if that tap
        // led here.
        m_errorContent->hide();
        m_errorContent->deleteLater();
    }
    m_errorContent = new QWidget(m_errorCard);
    m_errorColumn->addWidget(m_errorContent);
    auto* column = new QVBoxLayout(m_errorContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QWidget* const box = m_errorContent;
    // Taken before the rows are built, because their indexes refer to this copy. The controller's
    // list may change afterwards without shifting what a row opens.
    m_shownErrors = m_state->errors();
    const int count = static_cast<int>(m_shownErrors.size());

    auto* headerBox = new QWidget(box);
    auto* header = new QHBoxLayout(headerBox);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(makeGlyphLabel(AppIcons::warning, 18, AppColors::error, headerBox));
    PlainLabel* title = makePlainLabel(SyncStatusSectionController::errorTitle(count),
        AppFonts::sansFont(14, 600), AppColors::error, headerBox);
    title->setObjectName(QStringLiteral("sync_error_title"));
    header->addWidget(title, 1);
    TintedBox* clear
        = makeLink(QStringLiteral("Clear"), AppColors::error, QStringLiteral("sync_errors_clear"), headerBox);
    // The controller may be gone by the time of the tap, so the pointer is tested then and not
    // when the link is made.
    connect(clear, &TintedBox::tapped, this, [this] {
        if (m_state)
            m_state->clearErrors();
    });
    header->addWidget(clear);
    column->addWidget(headerBox);

    for (int i = 0; i < std::min(count, kListedErrors); ++i) {
        // The reference stays valid through the loop since nothing in it alters m_shownErrors.
        const SyncError& error = m_shownErrors.at(i);
        auto* rowBox = new QWidget(box);
        rowBox->setObjectName(QStringLiteral("sync_error_row_%1").arg(i));
        auto* row = new QHBoxLayout(rowBox);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* dot = new TintedBox(AppColors::error, Qt::transparent, 3, rowBox);
        dot->setFixedSize(6, 6);
        row->addWidget(dot, 0, Qt::AlignTop);
        row->setAlignment(dot, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        PlainLabel* message
            = makePlainLabel(error.message, AppFonts::sansFont(13, 500), AppColors::textPrimary, rowBox, 2);
        message->setObjectName(QStringLiteral("sync_error_message"));
        texts->addWidget(message);
        const QString source = SyncStatusSectionController::errorSource(error);
        // An error without a source gets no second line, so the details link moves up directly
        // under the message.
        if (!source.isEmpty()) {
            PlainLabel* where
                = makePlainLabel(source, AppFonts::sansFont(12), AppColors::textSecondary, rowBox, 1);
            where->setObjectName(QStringLiteral("sync_error_source"));
            texts->addWidget(where);
        }
        TintedBox* details = makeLink(
            QStringLiteral("Tap for details"), AppColors::gold, QStringLiteral("sync_error_details"), rowBox);
        // Captures the index by value, as i changes with the next pass; showDetails() looks the
        // error up when the tap comes.
        connect(details, &TintedBox::tapped, this, [this, i] { showDetails(i); });
        texts->addWidget(details, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
        column->addWidget(rowBox);
    }
    const QString more = SyncStatusSectionController::moreErrorsText(count);
    if (!more.isEmpty()) {
        PlainLabel* moreLabel = makePlainLabel(more, AppFonts::sansFont(12), AppColors::textSecondary, box);
        moreLabel->setObjectName(QStringLiteral("sync_errors_more"));
        column->addWidget(moreLabel);
    }
}

// Public, so the index can come from outside: a negative one, or one past the copied list, does
// nothing. Errors beyond the listed rows can be opened too, for example index 4 of 5.
void SyncStatusSection::showDetails(int index)
{
    if (index < 0 || index >= m_shownErrors.size())
        return;
    openSyncErrorDetails(this, m_shownErrors.at(index));
}

// Asks the controller again instead of relying on the button's look, so a press during a run does
// not start a second one.
void SyncStatusSection::pressSyncNow()
{
    if (!m_state || m_state->isSyncing())
        return;
    // The result is not awaited here. The log category and prefix go along for reporting a
    // failure, and the card itself changes only through the controller's signal.
    runDetached(m_state->syncNow(), lcSyncSection, "[SyncStatus] Sync Now failed:");
}
