/*
 * Builds the sheet's frame once and fills its list afresh on each setChoices. Rows are numbered
 * with one running index, the audit's own templates first and the company's after them; a tap
 * dismisses the sheet with that number and chosen turns it back into a template. This works only
 * while both sides use the same lists in the same order. The number is also part of a row's object
 * name, which is how the keyboard focus finds its row again after a rebuild.
 */
#include "screens/area/TemplatePickerSheet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "model/Fixture.h"
#include "model/Pole.h"
#include "screens/area/AreaTexts.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

constexpr QRgb kCodeColor = 0xFFE89830;

// The code and summary of a template, for display only; none when its data is not a record.
std::optional<std::pair<QString, QString>> describe(const QString& data, bool isPole)
{
    // The data is read only as the kind the sheet was opened for; a template of the other kind is
    // never tried as a fallback.
    if (isPole) {
        const Result<Pole> pole = AreaDetailController::poleOfTemplate(data);
        if (!pole)
            return std::nullopt;
        return std::make_pair(pole->shortCode(), AreaTexts::templateSummary(*pole));
    }
    const Result<Fixture> fixture = AreaDetailController::fixtureOfTemplate(data);
    if (!fixture)
        return std::nullopt;
    return std::make_pair(fixture->shortCode(), AreaTexts::templateSummary(*fixture));
}

// Count goes into the text beside the title, so "Local" with 3 templates reads "Local (3)".
QWidget* sectionHeading(const QString& title, qsizetype count, char32_t icon, QRgb color, QWidget* parent)
{
    auto* heading = new QWidget(parent);
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(20, 8, 20, 4);
    row->setSpacing(6);
    row->addWidget(new PhosphorIcon(icon, 13, color, heading));
    row->addWidget(new PlainLabel(title + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'),
        AppTextStyles::smallLabel().withColor(color), heading));
    // The stretch takes the spare width, which keeps the icon and the text together at the left.
    row->addStretch(1);
    return heading;
}

// The row belongs to parent, the list that is thrown away on a rebuild, while sheet is what a tap
// dismisses. They are passed separately because the list is not the route being closed.
TintedBox* templateRow(const TemplateChoice& choice, bool isPole, int index, QWidget* sheet, QWidget* parent)
{
    auto* box = new TintedBox(Qt::transparent, Qt::transparent, 10, parent);
    // setChoices looks this name up to give the focus back, so it must stay unique within the list
    // and depend on the index alone.
    box->setObjectName(QStringLiteral("template_row_%1").arg(index));
    box->setTappable(true);
    box->setAccessibleName(choice.name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(12);
    const char32_t icon = isPole ? AppIcons::pole : AppIcons::fixture;
    auto* tile = choice.isGlobal ? makeIconTile(icon, AppColors::gold,
                     AppColors::withAlpha(AppColors::gold, 0.12), Qt::transparent, 40, 10, box)
                                 : makeIconTile(icon, AppColors::textSecondary, QColor(AppColors::surface),
                                     QColor(AppColors::border), 40, 10, box);
    if (choice.isGlobal) {
        // Placed by hand over the tile's own glyph: at a label's default size it lay outside the tile,
        // cut away.
        auto* globe = new PhosphorIcon(AppIcons::globe, 11, AppColors::gold, tile);
        // A 14 px globe moved to 26 ends at 26 + 14 = 40, flush with the lower right corner of the
        // 40 px tile. Changing the tile's size means changing these two numbers with it.
        globe->setFixedSize(14, 14);
        globe->move(26, 26);
    }
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new PlainLabel(choice.name, AppTextStyles::sectionTitle().withSize(14), box);
    name->setWordWrap(true);
    name->setMaxLines(2);
    texts->addWidget(name);
    // A template whose data cannot be read still gets a row with its name and can still be picked;
    // only the line with code and summary is left out.
    if (const auto described = describe(choice.data, isPole)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* code = new TintedBox(AppColors::withAlpha(kCodeColor, 0.15), Qt::transparent, 4, box);
        auto* codeLayout = new QHBoxLayout(code);
        codeLayout->setContentsMargins(6, 2, 6, 2);
        codeLayout->addWidget(
            new PlainLabel(described->first, AppTextStyles::meta().withSize(11).withColor(kCodeColor), code));
        line->addWidget(code);
        auto* summary = new PlainLabel(described->second, AppTextStyles::meta().withSize(12), box);
        summary->setMaxLines(1);
        // With the Ignored policy the summary's own width counts for nothing in the layout: it
        // takes what the code leaves. Otherwise a long summary would ask for a wider row than the
        // list, which has no horizontal scroll bar, can show.
        summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(summary, 1);
        texts->addLayout(line);
    }
    row->addLayout(texts, 1);
    row->addWidget(new PhosphorIcon(AppIcons::plus, 18, AppColors::gold, box));
    // The index is captured by value, so each row keeps its own number although the caller's
    // counter moves on.
    QObject::connect(box, &TintedBox::tapped, sheet, [sheet, index] { dismissRoute(sheet, index); });
    return box;
}

} // namespace

// The header, the count label and the scroll area are made here and stay for the sheet's life. The
// call to setChoices has to come last, as it writes to m_count and m_scroll.
TemplatePickerSheet::TemplatePickerSheet(
    const TemplateChoices& choices, bool isPole, int maxListHeight, QWidget* parent, CompanyTemplates company)
    : QWidget(parent)
    , m_isPole(isPole)
    , m_maxListHeight(maxListHeight)
{
    setObjectName(QStringLiteral("template_picker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 12);
    header->setSpacing(12);
    header->addWidget(makeIconTile(AppIcons::templates, AppColors::gold,
        AppColors::withAlpha(AppColors::gold, 0.12), Qt::transparent, 36, 8, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title
        = new PlainLabel(QStringLiteral("Add from Template"), AppTextStyles::title().withSize(17), this);
    title->setObjectName(QStringLiteral("template_picker_title"));
    titles->addWidget(title);
    // Left empty here; setChoices writes the number of templates, and does so again whenever the
    // lists change.
    m_count = new PlainLabel(QString(), AppTextStyles::optionLabel(), this);
    m_count->setObjectName(QStringLiteral("template_picker_count"));
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    auto* close = new TintedBox(Qt::transparent, Qt::transparent, 8, this);
    close->setObjectName(QStringLiteral("template_picker_close"));
    close->setTappable(true);
    close->setAccessibleName(QStringLiteral("Close"));
    auto* closeLayout = new QHBoxLayout(close);
    closeLayout->setContentsMargins(8, 8, 8, 8);
    closeLayout->addWidget(new PhosphorIcon(AppIcons::close, 18, AppColors::textSecondary, close));
    // No index is passed here, unlike a row's tap, so closing picks no template.
    connect(close, &TintedBox::tapped, this, [this] { dismissRoute(this); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(AppColors::border).name()));
    column->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("template_picker_list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the viewport, so long names wrap inside it instead of running
    // out to the side.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from row to row; as a stop of its own the list swallowed Enter with no ring to show it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll);
    setChoices(choices, company);
}

// Runs once from the constructor and again for each later answer, replacing every row rather than
// adding to those present. An open sheet can take new company templates without disturbing the
// numbers of the local rows, because the company's come after them.
void TemplatePickerSheet::setChoices(const TemplateChoices& choices, CompanyTemplates company)
{
    m_count->setText(AreaTexts::templatesAvailable(choices.size()));
    // The row that had the keyboard keeps it when the company's rows join below.
    QString focusName;
    // The name has to be taken before the old list is deleted below. Focus outside the list, on
    // the close button for instance, is left alone, since that widget survives the rebuild.
    if (QWidget* focused = focusWidget(); focused && m_scroll->isAncestorOf(focused))
        focusName = focused->objectName();
    auto* list = new QWidget(m_scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 0);
    rows->setSpacing(0);
    // One counter serves both sections: with 2 local and 3 global templates the local rows are 0
    // and 1, the global ones 2 to 4. Restarting it for the second section would make chosen return
    // local templates for global rows.
    int index = 0;
    if (!choices.local.isEmpty()) {
        rows->addWidget(sectionHeading(QStringLiteral("Local"), choices.local.size(), AppIcons::folderOpen,
            AppColors::textSecondary, list));
        for (const TemplateChoice& choice : choices.local)
            rows->addWidget(templateRow(choice, m_isPole, index++, this, list));
    }
    if (!choices.global.isEmpty()) {
        // The gap separates two sections, so it is left out when the global one stands alone.
        if (!choices.local.isEmpty())
            rows->addSpacing(8);
        rows->addWidget(sectionHeading(
            QStringLiteral("Global"), choices.global.size(), AppIcons::globe, AppColors::gold, list));
        for (const TemplateChoice& choice : choices.global)
            rows->addWidget(templateRow(choice, m_isPole, index++, this, list));
    }
    QString line;
    QRgb lineColor = AppColors::textSecondary;
    // Reading and failed are tested before emptiness, so an empty list says "nothing here" only
    // once the company's templates have been read. While they are still loading, the same empty
    // list shows the loading line.
    if (company == CompanyTemplates::reading) {
        line = QStringLiteral("Loading the company's templates...");
    } else if (company == CompanyTemplates::failed) {
        // A failed read can still come with global templates in choices; the text then speaks of
        // those as read earlier, instead of claiming that only the audit's own are shown.
        line = choices.global.isEmpty()
            ? QStringLiteral(
                "The company's templates could not be loaded. Only this audit's templates are shown.")
            : QStringLiteral("The company's templates could not be loaded. Those shown were read earlier.");
        lineColor = AppColors::warning;
    } else if (choices.isEmpty()) {
        line = AreaTexts::noTemplatesMessage(m_isPole);
    }
    if (!line.isEmpty()) {
        auto* status = new PlainLabel(line, AppTextStyles::meta().withSize(13).withColor(lineColor), list);
        status->setObjectName(QStringLiteral("template_picker_status"));
        status->setWordWrap(true);
        status->setContentsMargins(20, 12, 20, 8);
        rows->addWidget(status);
    }
    // Keeps the rows packed at the top when the list is given more height than they need.
    rows->addStretch(1);
    list->setAutoFillBackground(false);
    // takeWidget hands the old list over to the caller, so it is deleted here, rows included; on
    // the first call there is none and deleting null does nothing. The deletion is immediate, so
    // this method must not be called from a row's own tapped signal.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(list);
    list->adjustSize();
    // The list is as tall as its content up to the limit: with a limit of 400, content of 250
    // gives 250, and content of 900 gives 400 and scrolls.
    m_scroll->setFixedHeight(qMin(list->sizeHint().height(), m_maxListHeight));
    // Done last, when the new rows are in place. If the new list has no row of that name, the
    // focus is not moved.
    if (!focusName.isEmpty())
        if (auto* target = list->findChild<QWidget*>(focusName))
            target->setFocus(Qt::OtherFocusReason);
}

// Reverses the numbering of setChoices, so choices must be the lists the sheet was showing when it
// closed. With 2 local templates, result 3 is past the local ones and becomes global 3 - 2 = 1,
// the second of the company's.
std::optional<TemplateChoice> TemplatePickerSheet::chosen(
    const TemplateChoices& choices, const QVariant& result)
{
    // The type is checked first because toInt gives 0 for a result that holds no number, and 0
    // would pick the first template.
    if (result.typeId() != QMetaType::Int)
        return std::nullopt;
    const int index = result.toInt();
    if (index >= 0 && index < choices.local.size())
        return choices.local.at(index);
    // A negative index stays negative after the subtraction, so it fails the range check below and
    // ends as no choice.
    const int global = index - int(choices.local.size());
    if (global >= 0 && global < choices.global.size())
        return choices.global.at(global);
    return std::nullopt;
}

// The dialog is created without a parent, so whoever calls this has to show it or otherwise take
// charge of it.
QWidget* makeNoTemplatesDialog(const QString& message)
{
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("no_templates_dialog"));
    QVBoxLayout* column = makeDialogPanel(dialog);
    // The layout sits on a panel inside the dialog; the title and the button are made children of
    // that panel, not of the dialog itself.
    QWidget* panel = column->parentWidget();
    addDialogTitle(column, QStringLiteral("No Templates"), message, panel);
    column->addSpacing(20);
    TintedBox* ok = makeBoxButton(
        QStringLiteral("OK"), AppIcons::none, DialogButtonStyles::solid(AppColors::gold), panel);
    ok->setObjectName(QStringLiteral("no_templates_ok"));
    QObject::connect(ok, &TintedBox::tapped, dialog, [dialog] { dismissRoute(dialog); });
    column->addWidget(ok);
    return dialog;
}
