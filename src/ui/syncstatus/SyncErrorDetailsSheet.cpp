/*
 * Lays out one sync failure as a column of labels, a scrollable detail view and a close button,
 * and opens it as a bottom sheet. openSyncErrorDetails() builds the sheet from the window's size
 * and hands it to the overlay code. All texts are filled in by the constructor, so an open sheet
 * does not follow later changes of the error.
 */
#include "ui/syncstatus/SyncErrorDetailsSheet.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/controllers/SyncStatusSectionController.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

SyncErrorDetailsSheet::SyncErrorDetailsSheet(const SyncError& error, const QSize& window, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sync_error_details_sheet"));
    setFixedWidth(bottomSheetWidth(window));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(makeGlyphLabel(AppIcons::warning, 22, AppColors::error, this));
    header->addWidget(makePlainLabel(QStringLiteral("Error Details"), AppFonts::sansFont(18, 600),
                          AppColors::textPrimary, this),
        1);
    column->addLayout(header);

    PlainLabel* message = makePlainLabel(error.message, AppFonts::sansFont(14, 500), AppColors::error, this);
    message->setObjectName(QStringLiteral("sync_details_message"));
    message->setWordWrap(true);
    column->addWidget(message);
    // Appends to the column, so the order of the calls is the order on the sheet: table and record
    // come above the detail, the time below it.
    const auto addLine = [this, column](const QString& text, const QString& name) {
        PlainLabel* line = makePlainLabel(text, AppFonts::sansFont(13), AppColors::textSecondary, this);
        line->setObjectName(name);
        line->setWordWrap(true);
        column->addWidget(line);
    };
    // Table and record are tested for being set, not for being non-empty; an unset one leaves no
    // row or gap behind.
    if (error.tableName)
        addLine(QStringLiteral("Table: ") + *error.tableName, QStringLiteral("sync_details_table"));
    if (error.recordId)
        addLine(QStringLiteral("Record: ") + *error.recordId, QStringLiteral("sync_details_record"));

    column->addWidget(makePlainLabel(
        QStringLiteral("Details:"), AppFonts::sansFont(13, 600), AppColors::textPrimary, this));
    // A text view, not a label: the detail can be a whole error page, and is read-only plain text.
    auto* detail = new QPlainTextEdit(this);
    // The style sheet below selects the view by this name, so the two must change together.
    detail->setObjectName(QStringLiteral("sync_details_text"));
    detail->setReadOnly(true);
    detail->setPlainText(error.detail);
    // Must follow setReadOnly(), which sets the interaction flags itself and would replace these.
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    detail->setFont(AppFonts::monoFont(12));
    detail->setFrameShape(QFrame::NoFrame);
    detail->setStyleSheet(QStringLiteral("QPlainTextEdit#sync_details_text { background: %1; color: %2;"
                                         " border: 1px solid %3; border-radius: 8px; padding: 8px; }")
                              .arg(QColor(AppColors::background).name(),
                                  QColor(AppColors::textPrimary).name(), QColor(AppColors::border).name()));
    // Sizes the view by its line breaks: none gives 0 + 2, raised to 3 lines; 4 give 6; 20 are
    // capped at 8 and the rest scrolls. Wrapped lines are not counted.
    const int lines = std::clamp(static_cast<int>(error.detail.count(QLatin1Char('\n'))) + 2, 3, 8);
    // Reads the metrics of the font set above. The 24 covers padding and border, 2 * (8 + 1) = 18,
    // with 6 left over.
    detail->setFixedHeight(lines * detail->fontMetrics().lineSpacing() + 24);
    column->addWidget(detail);

    addLine(QStringLiteral("Time: ") + SyncStatusSectionController::detailsTime(error.timestamp),
        QStringLiteral("sync_details_time"));

    BoxButtonStyle style;
    style.fill = QColor(AppColors::border);
    style.border = Qt::transparent;
    style.foreground = QColor(AppColors::textPrimary);
    style.paddingY = 12;
    TintedBox* close = makeBoxButton(QStringLiteral("Close"), AppIcons::none, style, this);
    close->setObjectName(QStringLiteral("sync_details_close"));
    connect(close, &TintedBox::tapped, this, [this] { dismissRoute(this); });
    column->addSpacing(4);
    column->addWidget(close);
}

ModalRoute* openSyncErrorDetails(QWidget* from, const SyncError& error)
{
    auto* sheet = new SyncErrorDetailsSheet(error, from->window()->size(), nullptr);
    BottomSheetOptions options;
    options.isScrollControlled = true;
    return openBottomSheet(from, sheet, options);
}
