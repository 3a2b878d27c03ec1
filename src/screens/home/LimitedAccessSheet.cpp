/*
 * Builds a fixed sheet in its constructor: a header with a lock and two lines of text, and below
 * it a framed box with the number of accessible projects and an explanation. The number is written
 * into its label once; the sheet has no method to change it later. It connects no signals, so
 * closing it is up to the code that shows it.
 */
#include "screens/home/LimitedAccessSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

LimitedAccessSheet::LimitedAccessSheet(int allowedProjects, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("limited_access_sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 28);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // At the top, so that the lock stands beside the title and not halfway down both lines.
    header->addWidget(makeGlyphLabel(AppIcons::lock, 26, AppColors::warning, this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makePlainLabel(
        QStringLiteral("Limited Access"), AppFonts::sansFont(18, 600), AppColors::textPrimary, this));
    titles->addWidget(makePlainLabel(QStringLiteral("Your account has restricted project access"),
        AppFonts::sansFont(13), AppColors::textSecondary, this));
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Inset on the sheet, as the framed boxes of the dialogs are.
    auto* card = new TintedBox(AppColors::surface, AppColors::border, 12, this);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    cardColumn->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(makeGlyphLabel(AppIcons::folderOpen, 18, AppColors::gold, card));
    row->addWidget(makePlainLabel(
        QStringLiteral("Accessible Projects"), AppFonts::sansFont(14, 600), AppColors::textPrimary, card));
    // Takes the free width and so holds the number at the right edge.
    row->addStretch();
    QLabel* count = makePlainLabel(
        QString::number(allowedProjects), AppFonts::monoFont(16, 600), AppColors::gold, card);
    // The label is kept in no member; this name is the way to find it from outside.
    count->setObjectName(QStringLiteral("accessible_count"));
    row->addWidget(count);
    cardColumn->addLayout(row);
    QLabel* explanation
        = makePlainLabel(QStringLiteral("You can only view and edit projects that have been specifically "
                                        "assigned to you. Contact your company administrator if you need "
                                        "access to additional projects."),
            AppFonts::sansFont(13), AppColors::textSecondary, card);
    // Unwrapped, the text would be a single line and force the sheet to its full width.
    explanation->setWordWrap(true);
    cardColumn->addWidget(explanation);
    column->addWidget(card);
}
