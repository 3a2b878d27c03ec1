/*
 * Builds the card's widgets once, empty, and fills them on each setProject call. The constructor
 * lays out the chips, the location grid, the facts, the completion line and the notes box;
 * setProject writes the values into those same widgets and hides the parts that have none. The
 * status icon and label are the exception: they are made on the first setProject call and again
 * when the status changes. The last project and day shown are kept, so a call that would show the
 * same thing ends at once.
 */
#include "screens/project/ProjectCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/EnumTable.h"
#include "model/Labels.h"
#include "screens/project/ProjectNotesView.h"
#include "screens/project/ProjectTexts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// The notes show this many lines and scroll beyond, so the area list keeps the page.
constexpr int kNoteLines = 6;

TextStyle chipText(QRgb color)
{
    return AppTextStyles::meta().withSize(11).withWeight(600).withColor(color);
}

} // namespace

ProjectCard::ProjectCard(QWidget* parent)
    : TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, parent)
{
    setObjectName(QStringLiteral("project_card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The chip gets its layout here but no icon or label; setProject adds both, and also replaces
    // the transparent fill with a tint of the status colour.
    m_status = new TintedBox(Qt::transparent, Qt::transparent, 6, this);
    m_status->setObjectName(QStringLiteral("project_status_chip"));
    auto* statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(8, 4, 10, 4);
    statusRow->setSpacing(5);
    chips->addWidget(m_status);
    auto* type = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 6, this);
    type->setObjectName(QStringLiteral("project_building_chip"));
    auto* typeRow = new QHBoxLayout(type);
    typeRow->setContentsMargins(8, 4, 10, 4);
    typeRow->setSpacing(5);
    m_buildingIcon = new PhosphorIcon(AppIcons::none, 12, AppColors::gold, type);
    typeRow->addWidget(m_buildingIcon);
    m_buildingLabel = new PlainLabel(QString(), chipText(AppColors::gold), type);
    typeRow->addWidget(m_buildingLabel);
    chips->addWidget(type);
    chips->addStretch(1);
    column->addLayout(chips);

    m_location = new QWidget(this);
    // The pin stays in column 0 of row 0, and column 1 takes the spare width for the texts.
    // setProject moves the locality between rows 1 and 0 of this grid.
    m_locationGrid = new QGridLayout(m_location);
    m_locationGrid->setContentsMargins(0, 0, 0, 0);
    m_locationGrid->setHorizontalSpacing(8);
    m_locationGrid->setVerticalSpacing(2);
    m_locationGrid->addWidget(
        new PhosphorIcon(AppIcons::mapPin, 15, AppColors::textSecondary, m_location), 0, 0, Qt::AlignTop);
    m_address = new PlainLabel(
        QString(), AppTextStyles::bodySecondary().withColor(AppColors::textPrimary), m_location);
    m_address->setObjectName(QStringLiteral("project_address"));
    m_locality = new PlainLabel(QString(), AppTextStyles::optionLabel().withSize(13), m_location);
    m_locality->setObjectName(QStringLiteral("project_locality"));
    for (PlainLabel* line : {m_address, m_locality}) {
        line->setWordWrap(true);
        line->setMaxLines(2);
    }
    m_locationGrid->addWidget(m_address, 0, 1);
    m_locationGrid->addWidget(m_locality, 1, 1);
    m_locationGrid->setColumnStretch(1, 1);
    column->addWidget(m_location);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("project_details"));
    auto* flow = new FlowLayout(16, 8, m_details);
    const TextStyle factStyle = AppTextStyles::optionLabel();
    m_size = makeFact(AppIcons::ruler, factStyle, AppColors::textSecondary, m_details);
    m_utility = makeFact(AppIcons::lightning, factStyle, AppColors::textSecondary, m_details);
    m_client = makeFact(AppIcons::person, factStyle, AppColors::textSecondary, m_details);
    // Fact holds two plain pointers, so the copies made by this list still point to the same rows.
    for (const Fact& fact : {m_size, m_utility, m_client})
        flow->addWidget(fact.row);
    column->addWidget(m_details);

    m_completed = makeFact(AppIcons::checkCircle,
        AppTextStyles::optionLabel().withColor(AppColors::statusCompleted).withWeight(500),
        AppColors::statusCompleted, this);
    m_completed.row->setObjectName(QStringLiteral("project_completed"));
    column->addWidget(m_completed.row);

    m_notes = new TintedBox(QColor(AppColors::background), Qt::transparent, 8, this);
    m_notes->setObjectName(QStringLiteral("project_notes"));
    auto* notesLayout = new QVBoxLayout(m_notes);
    notesLayout->setContentsMargins(10, 8, 10, 8); // and the notes' 2 px ring
    m_notesView = new ProjectNotesView(QString(), AppTextStyles::meta().withSize(12), kNoteLines, m_notes);
    notesLayout->addWidget(m_notesView);
    column->addWidget(m_notes);
}

// The row widget is what gets hidden and shown; the returned pair points into the widget tree,
// which owns both through `parent`. The text stays empty until showFact sets it.
ProjectCard::Fact ProjectCard::makeFact(
    char32_t icon, const TextStyle& style, QRgb iconColor, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new PhosphorIcon(icon, 14, iconColor, item));
    auto* text = new PlainLabel(QString(), style, item);
    row->addWidget(text);
    // The text follows the icon; the room left over stays at the end of the line.
    row->addStretch(1);
    return {item, text};
}

// No value hides the whole row, icon included. The old text stays in the hidden label and is
// overwritten before the row shows again.
void ProjectCard::showFact(const Fact& fact, const std::optional<QString>& text)
{
    if (text)
        fact.text->setText(*text);
    fact.row->setVisible(text.has_value());
}

void ProjectCard::setProject(const Project& project, const QDateTime& now)
{
    // Equal data still needs a redraw on a new day: shown at 23:59 and again at 00:01, the project
    // is the same but the date differs, so the completion line is worked out again. On the first
    // call m_shown is empty and equals no project.
    if (m_shown == project && m_shownDay == now.date())
        return;
    m_shown = project;
    m_shownDay = now.date();

    // The null check matters on the first call: m_statusShown starts as draft, so a draft audit
    // would otherwise match it and leave the chip empty.
    if (!m_statusLabel || m_statusShown != project.status) {
        // The chip's glyph and word are made in the status colour: the application's style sheet puts
        // back the colour a label had when first shown, so a colour set later would not last.
        delete m_statusIcon;
        delete m_statusLabel;
        const QRgb statusColor = auditStatusColor(project.status);
        m_status->setColors(AppColors::withAlpha(statusColor, 0.12), Qt::transparent);
        m_statusIcon = new PhosphorIcon(AppIcons::auditStatus(project.status), 12, statusColor, m_status);
        m_statusLabel = new PlainLabel(enumLabel(project.status), chipText(statusColor), m_status);
        m_statusLabel->setObjectName(QStringLiteral("project_status_label"));
        // The deletes above emptied the row, so adding the icon first keeps it before the word.
        m_status->layout()->addWidget(m_statusIcon);
        m_status->layout()->addWidget(m_statusLabel);
        m_statusShown = project.status;
    }
    m_buildingIcon->setCodePoint(AppIcons::buildingType(project.buildingType));
    m_buildingLabel->setText(enumLabel(project.buildingType));

    if (project.address)
        m_address->setText(*project.address);
    m_address->setVisible(project.address.has_value());
    QStringList parts;
    // Missing parts are skipped, so no stray comma appears: city Austin and postal code 78701
    // without a state give "Austin, 78701".
    for (const auto& part : {project.city, project.state, project.postalCode}) {
        if (part)
            parts.append(*part);
    }
    m_locality->setText(parts.join(QStringLiteral(", ")));
    m_locality->setVisible(!parts.isEmpty());
    // The locality takes the first line, beside the pin, when there is no street address.
    const int localityRow = project.address ? 1 : 0;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    m_locationGrid->getItemPosition(m_locationGrid->indexOf(m_locality), &row, &column, &rows, &columns);
    // Moved only when the row has to change: when an address arrives for a card that had none, the
    // locality goes from row 0 to row 1.
    if (row != localityRow) {
        m_locationGrid->removeWidget(m_locality);
        m_locationGrid->addWidget(m_locality, localityRow, 1);
    }
    // Hides the pin as well when no part of the location is known.
    m_location->setVisible(project.address || project.city || project.state || project.postalCode);

    showFact(m_size,
        project.buildingSqFt
            ? std::optional(ProjectTexts::compactNumber(*project.buildingSqFt) + QStringLiteral(" sq ft"))
            : std::nullopt);
    showFact(m_utility, project.utilityCompany);
    showFact(m_client, project.clientName);
    // With its facts all hidden the container goes too, so the column's spacing is not spent on an
    // empty line.
    m_details->setVisible(project.buildingSqFt || project.utilityCompany || project.clientName);

    // Both are required: a completion date on an audit of any other status shows nothing.
    showFact(m_completed,
        project.status == AuditStatus::completed && project.completedAt ? std::optional(
            QStringLiteral("Completed ") + ProjectTexts::relativeDate(*project.completedAt, now))
                                                                        : std::nullopt);

    if (project.summaryNotes)
        m_notesView->setText(*project.summaryNotes);
    m_notes->setVisible(project.summaryNotes.has_value());
}
