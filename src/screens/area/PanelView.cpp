/*
 * Draws an electrical panel's page as a fixed top bar over a scrolling column of cards. The
 * constructor makes the parts that stay, and setArea stores the area and the read-only state, then
 * has the card builders make the whole column anew from them. The builders read m_area without a
 * check, so they may run only after setArea has filled it. Taps leave as signals, and the page
 * itself changes no data: a new state comes back through another setArea. Controls in the cards
 * are found again by object name, which is how focus and the photo strip survive a rebuild.
 */
#include "screens/area/PanelView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/IconLabelChip.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

constexpr QRgb kSurge = 0xFF4CAF50;

// The shared frame of the page's cards; the caller adds the layout. The name must be plain Latin-1
// text.
TintedBox* card(const char* name, QWidget* parent)
{
    auto* box = new TintedBox(QColor(AppColors::card), QColor(AppColors::border), 12, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QWidget* sectionHeading(char32_t icon, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new PhosphorIcon(icon, 15, AppColors::gold, row));
    layout->addWidget(new PlainLabel(text, AppTextStyles::sectionHeader().withLetterSpacing(1.2), row));
    layout->addStretch(1);
    return row;
}

// An empty label makes an icon-only button, where the glyph is the button's text in the icon font.
// With a label, the text takes the sans font, so the glyph has to be drawn as a separate icon
// beside it.
QToolButton* barButton(char32_t icon, const QString& label, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    // A glyph alone gives a screen reader nothing to say, so an icon-only button is announced as
    // "Back" whatever its icon is. Another icon-only button would need a name of its own.
    button->setAccessibleName(label.isEmpty() ? QStringLiteral("Back") : label);
    if (label.isEmpty()) {
        QFont iconFont(AppFonts::icon);
        iconFont.setPixelSize(20);
        button->setFont(iconFont);
        button->setText(AppFonts::iconText(icon));
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setText(label);
        button->setIcon(phosphorGlyphIcon(icon, 16, 15, AppColors::gold, 2));
        QFont font(AppFonts::sans);
        font.setPixelSize(14);
        font.setWeight(QFont::Medium);
        button->setFont(font);
    }
    button->setAutoRaise(true);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; padding: 8px 10px; border-radius: 8px; }"
                       "QToolButton:hover, QToolButton:focus { background: %2; }")
            .arg(QColor(label.isEmpty() ? AppColors::textPrimary : AppColors::gold).name(),
                QColor(AppColors::border).name()));
    return button;
}

} // namespace

// Leaves the title empty and the scroll area without cards; both are filled by the first setArea.
PanelView::PanelView(PhotoTile::Services tiles, QWidget* parent)
    : QWidget(parent)
    , m_tiles(std::move(tiles))
{
    setObjectName(QStringLiteral("area_panel_page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("area_app_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(8);
    auto* back = barButton(AppIcons::arrowLeft, QString(), "area_back", bar);
    connect(back, &QToolButton::clicked, this, &PanelView::backRequested);
    row->addWidget(back);
    auto* badge = makeIconTile(AppIcons::lightning, AppColors::gold,
        AppColors::withAlpha(AppColors::gold, 0.12), Qt::transparent, 28, 6, bar);
    row->addWidget(badge);
    m_title = new PlainLabel(QString(), AppTextStyles::sectionTitle(), bar);
    m_title->setObjectName(QStringLiteral("area_title"));
    m_title->setMaxLines(1);
    // With its width hint ignored, a long panel name cannot push the Edit button out or widen the
    // page; the title takes just the room the stretch leaves it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    auto* edit = barButton(AppIcons::edit, QStringLiteral("Edit"), "area_edit", bar);
    connect(edit, &QToolButton::clicked, this, &PanelView::editRequested);
    row->addWidget(edit);
    m_edit = edit;
    column->addWidget(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("area_panel_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Tab goes from control to control; the page follows the focus and is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The signal comes from the whole application, so focus moves outside the current cards are
    // ignored, as are all of them before the first setArea. Passing this as context ends the
    // connection together with the view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !m_content || !m_content->isAncestorOf(now))
            return;
        // Two scroll areas are nested here: the strip is moved first, sideways to the photo, then
        // the page, up or down to the strip. The strip is looked up each time because a rebuild
        // replaces it, and an area without photos has none.
        if (auto* strip = m_content->findChild<QScrollArea*>(QStringLiteral("area_panel_photo_strip"));
            strip && strip->widget()->isAncestorOf(now))
            strip->ensureWidgetVisible(now, 0, 0);
        // The 24 pixels keep some space above or below the focused control instead of leaving it
        // flush with the edge.
        m_scroll->ensureWidgetVisible(now, 0, 24);
    });
    column->addWidget(m_scroll, 1);
}

// Does nothing when the area and the read-only state are the ones already drawn. Otherwise it
// notes the scroll position and the focused control, builds the new cards, swaps them in and
// restores both. The notes must be taken before the swap, since the old controls no longer exist
// after it.
void PanelView::setArea(const Area& area, bool isReadOnly)
{
    // On the first call m_area is empty and compares unequal to a given area, so the cards are
    // made even for a default one.
    if (m_area == area && m_isReadOnly == isReadOnly && m_content)
        return;
    // Stored ahead of the build calls, which take their values from these members and not from
    // arguments.
    m_area = area;
    m_isReadOnly = isReadOnly;
    m_title->setText(area.name);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The cards are made anew; the keyboard focus moves to the same control in them, or to the photos'
    // Add chip when that control went with a removed photo.
    QString focusName;
    // Focus elsewhere, in the top bar for example, leaves focusName empty and is not touched
    // later. The same goes for a focused control that has no object name.
    if (QWidget* focused = QApplication::focusWidget();
        m_content && focused && m_content->isAncestorOf(focused))
        focusName = focused->objectName();
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(buildHeader(content));
    column->addWidget(buildRatings(content));
    column->addWidget(buildPhotos(content));
    // A breakers or notes card is made only when there is text for it; unset and empty are treated
    // alike.
    if (area.breakers && !area.breakers->isEmpty())
        column->addWidget(textCard(
            AppIcons::lightning, QStringLiteral("BREAKERS"), *area.breakers, "area_panel_breakers", content));
    if (area.panelNotes && !area.panelNotes->isEmpty())
        column->addWidget(textCard(
            AppIcons::notes, QStringLiteral("NOTES"), *area.panelNotes, "area_panel_notes", content));
    column->addStretch(1);
    // The old cards go with the widget the scroll area hands back.
    m_scroll->setWidget(content);
    // Set before the focus is restored: the focusChanged handler checks against m_content, and
    // would otherwise not bring the newly focused control into view.
    m_content = content;
    // The bar limits the value to its range, so a page that has become shorter does not scroll
    // past its end.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    if (!focusName.isEmpty()) {
        // Photo controls are named by position. With three photos and the focus on
        // "area_panel_remove_photo_1", removing that photo puts the focus on the button of the one
        // that moved up to index 1. Removing the last, index 2, leaves no such name, so the Add
        // chip is tried next. In read-only mode that chip does not exist either, and the page
        // itself takes the focus.
        QWidget* target = content->findChild<QWidget*>(focusName);
        if (!target)
            target = content->findChild<QWidget*>(QStringLiteral("area_panel_add_photo"));
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
}

QWidget* PanelView::buildHeader(QWidget* parent) const
{
    auto* box = card("area_panel_header", parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(makeIconTile(AppIcons::lightning, AppColors::gold,
        AppColors::withAlpha(AppColors::gold, 0.12), Qt::transparent, 64, 14, box));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new PlainLabel(m_area->name, AppTextStyles::title(), box);
    name->setWordWrap(true);
    texts->addWidget(name);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(m_area->panelIsInterior
            ? new IconLabelChip(AppIcons::door, QStringLiteral("Interior"), AppColors::textSecondary, box)
            : new IconLabelChip(AppIcons::tree, QStringLiteral("Exterior"), AppColors::textSecondary, box));
    if (m_area->hasSurgeProtection)
        chips->addWidget(
            new IconLabelChip(AppIcons::checkCircle, QStringLiteral("Surge Protected"), kSurge, box));
    chips->addStretch(1);
    texts->addLayout(chips);
    row->addLayout(texts, 1);
    return box;
}

// Lays out three cells of equal width. Each has stretch 1, while the dividers between them have
// none and keep their single pixel.
QWidget* PanelView::buildRatings(QWidget* parent) const
{
    auto* box = card("area_panel_ratings", parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(new PlainLabel(
        QStringLiteral("PANEL RATINGS"), AppTextStyles::sectionHeader().withLetterSpacing(1.2), box));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    const QList<std::tuple<char32_t, QString, QString>> ratings{
        {AppIcons::lightning, m_area->panelVoltageLabel(), QStringLiteral("Voltage")},
        {AppIcons::sparkle, m_area->panelAmperageLabel(), QStringLiteral("Amperage")},
        {AppIcons::columnsPlusRight, m_area->panelPhaseLabel(), QStringLiteral("Phase")}};
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        // A divider goes before every cell but the first, so three ratings get two dividers and
        // none at the outer edges.
        if (i > 0) {
            auto* divider = new QWidget(box);
            divider->setFixedSize(1, 48);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(AppColors::border).name()));
            row->addWidget(divider, 0, Qt::AlignVCenter);
        }
        const auto& [icon, value, label] = ratings.at(i);
        auto* cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(new PhosphorIcon(icon, 18, AppColors::gold, box), 0, Qt::AlignHCenter);
        auto* valueLabel = new PlainLabel(value, AppTextStyles::sectionTitle().withSize(18), box);
        // Numbered in list order: 0 is the voltage, 1 the amperage, 2 the phase. Reordering the
        // ratings changes which value a name finds.
        valueLabel->setObjectName(QStringLiteral("area_panel_value_%1").arg(i));
        valueLabel->setAlignment(Qt::AlignCenter);
        cell->addWidget(valueLabel);
        auto* caption = new PlainLabel(label, AppTextStyles::meta().withSize(12), box);
        caption->setAlignment(Qt::AlignCenter);
        cell->addWidget(caption);
        row->addLayout(cell, 1);
    }
    column->addLayout(row);
    return box;
}

// Not const like the other builders, because its handlers emit the view's signals. Read-only mode
// leaves out whatever changes the photos, the Add chip, the hint and the remove buttons, but a
// photo can still be opened.
QWidget* PanelView::buildPhotos(QWidget* parent)
{
    auto* box = card("area_panel_photos", parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* heading = new QHBoxLayout;
    heading->addWidget(sectionHeading(AppIcons::camera, QStringLiteral("PHOTOS"), box), 1);
    if (!m_isReadOnly) {
        auto* add = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.12), Qt::transparent, 8, box);
        add->setObjectName(QStringLiteral("area_panel_add_photo"));
        add->setTappable(true);
        add->setAccessibleName(QStringLiteral("Add panel photo"));
        auto* addRow = new QHBoxLayout(add);
        addRow->setContentsMargins(10, 5, 12, 5);
        addRow->setSpacing(6);
        addRow->addWidget(new PhosphorIcon(AppIcons::plus, 14, AppColors::gold, add));
        addRow->addWidget(new PlainLabel(QStringLiteral("Add"),
            AppTextStyles::optionLabel().withColor(AppColors::gold).withWeight(600), add));
        connect(add, &TintedBox::tapped, this, &PanelView::addPhotosRequested);
        heading->addWidget(add);
    }
    column->addLayout(heading);
    // A reference into m_area, good for the time of this build only; the handlers below must not
    // hold on to it, as the next setArea may replace the list.
    const QStringList& photos = m_area->panelPhotoUrls;
    if (photos.isEmpty()) {
        auto* empty = new QVBoxLayout;
        empty->setContentsMargins(0, 24, 0, 24);
        empty->setSpacing(8);
        empty->addWidget(
            new PhosphorIcon(AppIcons::image, 40, AppColors::withAlpha(AppColors::textHint, 0.6).rgba(), box),
            0, Qt::AlignHCenter);
        auto* none = new PlainLabel(QStringLiteral("No photos yet"), AppTextStyles::bodySecondary(), box);
        none->setAlignment(Qt::AlignCenter);
        empty->addWidget(none);
        // The hint names the Add chip, so it is shown only when the chip is.
        if (!m_isReadOnly) {
            auto* hint = new PlainLabel(
                QStringLiteral("Tap + Add to capture panel photos"), AppTextStyles::meta().withSize(12), box);
            hint->setAlignment(Qt::AlignCenter);
            empty->addWidget(hint);
        }
        column->addLayout(empty);
        // Returning here means that no strip exists for an empty list, which the focus handler in
        // the constructor allows for.
        return box;
    }
    auto* strip = new QScrollArea(box);
    strip->setObjectName(QStringLiteral("area_panel_photo_strip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(100);
    // As with the page, Tab is to stop at the photos and not at the strip around them.
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    // The card shows through the strip.
    strip->setStyleSheet(QStringLiteral("#area_panel_photo_strip, #area_panel_photo_strip > QWidget,"
                                        " #area_panel_photo_row { background: transparent; }"));
    auto* row = new QWidget(strip);
    row->setObjectName(QStringLiteral("area_panel_photo_row"));
    row->setAutoFillBackground(false);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    for (int i = 0; i < photos.size(); ++i) {
        auto* holder = new TintedBox(Qt::transparent, Qt::transparent, 8, row);
        holder->setObjectName(QStringLiteral("area_panel_photo_%1").arg(i));
        holder->setTappable(true);
        // Spoken numbers start at 1 while object names and signal arguments start at 0: the first
        // photo is "Panel Photo 1" but area_panel_photo_0.
        holder->setAccessibleName(QStringLiteral("Panel Photo %1").arg(i + 1));
        holder->setFixedSize(100, 100);
        auto* tile = new PhotoTile(m_tiles, 100, 100, holder);
        tile->setBorderRadius(8);
        tile->setPath(photos.at(i));
        tile->setGeometry(0, 0, 100, 100);
        // Presses pass through the picture to the holder beneath, which is the widget with the tap
        // handler.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The handler captures its own copy of the string, so it does not depend on m_area staying
        // as it is.
        const QString photo = photos.at(i);
        connect(holder, &TintedBox::tapped, this, [this, photo] { Q_EMIT photoOpened(photo); });
        if (!m_isReadOnly) {
            auto* remove = new TintedBox(QColor(0, 0, 0, 153), Qt::transparent, 11, holder);
            remove->setObjectName(QStringLiteral("area_panel_remove_photo_%1").arg(i));
            remove->setTappable(true);
            remove->setAccessibleName(QStringLiteral("Remove Panel Photo %1").arg(i + 1));
            // Sits 4 pixels from the top and right edges of the 100 pixel tile: 100 - 22 - 4 = 74.
            // Being made after the tile, it is stacked above it, and its radius of 11, half its
            // size, makes it round.
            remove->setGeometry(74, 4, 22, 22);
            auto* cross = new QHBoxLayout(remove);
            cross->setContentsMargins(0, 0, 0, 0);
            cross->addWidget(new PhosphorIcon(AppIcons::close, 12, 0xFFFFFFFF, remove), 0, Qt::AlignCenter);
            // Sends the position, not the photo, so a receiver has to apply it to the same list
            // that was last given to setArea.
            connect(remove, &TintedBox::tapped, this, [this, i] { Q_EMIT removePhotoRequested(i); });
        }
        rowLayout->addWidget(holder);
    }
    // Takes up the spare width, keeping a few photos at the left instead of spread out. Four
    // photos need 4 × 100 + 3 × 12 = 436 pixels; in a narrower strip the row scrolls.
    rowLayout->addStretch(1);
    strip->setWidget(row);
    column->addWidget(strip);
    return box;
}

// Draws text as it is given, even when empty; leaving out an empty card is up to setArea.
QWidget* PanelView::textCard(
    char32_t icon, const QString& heading, const QString& text, const char* name, QWidget* parent) const
{
    auto* box = card(name, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(sectionHeading(icon, heading, box));
    auto* body = new PlainLabel(text, AppTextStyles::bodySecondary(), box);
    body->setWordWrap(true);
    column->addWidget(body);
    return box;
}
