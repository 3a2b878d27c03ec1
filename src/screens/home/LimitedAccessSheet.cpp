#include "screens/home/LimitedAccessSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/HomeStyle.h"
#include "ui/widgets/TintedBox.h"

using namespace HomeStyle;

LimitedAccessSheet::LimitedAccessSheet(int allowedProjects, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("limited_access_sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 28);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(icon(Icon::lock, 26, warningOrange, this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Limited Access"), textFont(18, 600), text, this));
    titles->addWidget(label(
        QStringLiteral("Your account has restricted project access"), textFont(13), secondaryText, this));
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Inset on the sheet, as the framed boxes of the dialogs are.
    auto* card = new TintedBox(cardSurface, border, 12, this);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    cardColumn->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(icon(Icon::folderOpen, 18, gold, card));
    row->addWidget(label(QStringLiteral("Accessible Projects"), textFont(14, 600), text, card));
    row->addStretch();
    QLabel* count = label(QString::number(allowedProjects), monoFont(16, 600), gold, card);
    count->setObjectName(QStringLiteral("accessible_count"));
    row->addWidget(count);
    cardColumn->addLayout(row);
    QLabel* explanation
        = label(QStringLiteral("You can only view and edit projects that have been specifically "
                               "assigned to you. Contact your company administrator if you need "
                               "access to additional projects."),
            textFont(13), secondaryText, card);
    explanation->setWordWrap(true);
    cardColumn->addWidget(explanation);
    column->addWidget(card);
}
