/*
 * Shows one pole or fixture as a card with a thumbnail, a title, two detail lines and a row of
 * actions. The two overloads of RecordCard::of reduce a record to a Content, so the rest of the
 * class needs to know little about which kind it has. The constructor makes the widgets once, and
 * setValues then changes them in place, which keeps the keyboard focus and the loaded picture.
 * Both go through showPhoto for the thumbnail and showActions for the buttons, so first display
 * and later updates follow the same rules.
 */
#include "screens/area/RecordCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/Fixture.h"
#include "model/Pole.h"
#include "screens/area/AreaTexts.h"
#include "screens/area/CardActionButton.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

constexpr QRgb kDamage = 0xFFFFA726;

// Returns nullopt for an empty list, which showPhoto takes as the sign to show the icon.
std::optional<QString> firstPhoto(const QStringList& photos)
{
    return photos.isEmpty() ? std::nullopt : std::optional<QString>(photos.first());
}

} // namespace

// Any one of the three defects is enough to mark the pole as damaged. The values are matched to
// Content's fields by position, so a change in the order of the fields has to be made in both
// overloads.
RecordCard::Content RecordCard::of(const Pole& pole)
{
    return {pole.id, pole.spaceName, pole.quantity,
        pole.hasCorrosion || pole.missingHandholeCover || pole.missingBaseCover,
        AreaTexts::poleKindLine(pole), AreaTexts::poleHeadsLine(pole), firstPhoto(pole.photoUrls),
        AppIcons::pole, true};
}

// Fixtures never show the damage mark; their flag is always false.
RecordCard::Content RecordCard::of(const Fixture& fixture)
{
    return {fixture.id, fixture.roomName, fixture.quantity, false, AreaTexts::fixtureKindLine(fixture),
        AreaTexts::fixtureLampsLine(fixture), firstPhoto(fixture.photoUrls), AppIcons::fixture, false};
}

RecordCard::RecordCard(
    const Content& content, bool isReadOnly, bool compact, PhotoTile::Services tiles, QWidget* parent)
    : TintedBox(QColor(AppColors::card), QColor(AppColors::border), 10, parent)
    , m_content(content)
    , m_isReadOnly(isReadOnly)
    , m_compact(compact)
    , m_tiles(std::move(tiles))
{
    // Set once, from the first content. setValues does not rename the card, so it should go on
    // showing the record with this id.
    setObjectName(QStringLiteral("record_card_") + content.id);
    setTappable(true);
    connect(this, &TintedBox::tapped, this, &RecordCard::openRequested);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* thumbnail = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 8, this);
    thumbnail->setObjectName(QStringLiteral("record_card_thumbnail"));
    thumbnail->setFixedSize(48, 48);
    auto* thumbLayout = new QHBoxLayout(thumbnail);
    thumbLayout->setContentsMargins(0, 0, 0, 0);
    m_fallbackIcon = new PhosphorIcon(content.fallbackIcon, 22, AppColors::gold, thumbnail);
    thumbLayout->addWidget(m_fallbackIcon, 0, Qt::AlignCenter);
    // showPhoto uses both m_thumbnail and m_fallbackIcon, so the two have to be set before it is
    // called.
    m_thumbnail = thumbnail;
    showPhoto(content.photo);
    header->addWidget(thumbnail, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_title = new PlainLabel(content.title, AppTextStyles::sectionTitle(), this);
    m_title->setObjectName(QStringLiteral("record_card_title"));
    m_title->setWordWrap(true);
    m_title->setMaxLines(2);
    // The title gives up its own width wish, so a long name wraps within the room left by the
    // badges and does not widen the card.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1);
    auto* badge = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.12), Qt::transparent, 4, this);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(6, 2, 6, 2);
    m_badge = new PlainLabel(QStringLiteral("×") + QString::number(content.quantity),
        AppTextStyles::meta().withSize(12).withWeight(600).withColor(AppColors::gold), badge);
    m_badge->setObjectName(QStringLiteral("record_card_quantity"));
    badgeLayout->addWidget(m_badge);
    titleRow->addWidget(badge, 0, Qt::AlignTop);
    auto* damage = new TintedBox(AppColors::withAlpha(kDamage, 0.15), Qt::transparent, 4, this);
    damage->setObjectName(QStringLiteral("record_card_damage"));
    damage->setToolTip(QStringLiteral("Damage recorded"));
    auto* damageLayout = new QHBoxLayout(damage);
    damageLayout->setContentsMargins(4, 2, 4, 2);
    damageLayout->addWidget(new PhosphorIcon(AppIcons::warning, 13, kDamage, damage));
    damage->setVisible(content.damaged);
    m_damage = damage;
    titleRow->addWidget(damage, 0, Qt::AlignTop);
    texts->addLayout(titleRow);
    texts->addSpacing(2);
    m_firstLine = new PlainLabel(content.firstLine, AppTextStyles::smallLabel(), this);
    m_firstLine->setObjectName(QStringLiteral("record_card_first_line"));
    texts->addWidget(m_firstLine);
    texts->addSpacing(4);
    m_secondLine = new PlainLabel(content.secondLine, AppTextStyles::meta(), this);
    m_secondLine->setObjectName(QStringLiteral("record_card_second_line"));
    m_secondLine->setWordWrap(true);
    m_secondLine->setMaxLines(2);
    texts->addWidget(m_secondLine);
    header->addLayout(texts, 1);
    column->addLayout(header);
    // Comes last because it appends the row to the card's layout, which must exist by then.
    buildActions();
}

// Brings the card to the new values while touching only what differs; identical input returns at
// once.
void RecordCard::setValues(const Content& content, bool isReadOnly, bool compact)
{
    if (content == m_content && isReadOnly == m_isReadOnly && compact == m_compact)
        return;
    // Worked out before the members are overwritten, as it compares old with new. The kind counts
    // too, since the template button's label depends on it.
    const bool reshape
        = isReadOnly != m_isReadOnly || compact != m_compact || content.isPole != m_content.isPole;
    m_content = content;
    m_isReadOnly = isReadOnly;
    m_compact = compact;
    // Compared with the full text, because a title cut to two lines may show less than it holds.
    if (m_title->fullText() != content.title)
        m_title->setText(content.title);
    const QString badge = QStringLiteral("×") + QString::number(content.quantity);
    if (m_badge->fullText() != badge)
        m_badge->setText(badge);
    m_damage->setVisible(content.damaged);
    if (m_firstLine->fullText() != content.firstLine)
        m_firstLine->setText(content.firstLine);
    if (m_secondLine->fullText() != content.secondLine)
        m_secondLine->setText(content.secondLine);
    showPhoto(content.photo);
    if (reshape) {
        showActions();
        // Laid out now, not at their next layout pass: the frame that shows the change would show the
        // buttons half reshaped. Only on a change: before the card has its width, this would squeeze them.
        for (CardActionButton* button : std::as_const(m_buttons))
            button->layout()->activate();
        // After the buttons, since the row divides its width by the sizes they ask for.
        m_actionRow->activate();
    }
}

// Asks whether the tile is visible relative to its box, so the answer is right even while the card
// itself is not on screen. Null when there is no tile or the record has no photo.
PhotoTile* RecordCard::thumbnail() const
{
    return m_photo && m_photo->isVisibleTo(m_thumbnail) ? m_photo.data() : nullptr;
}

void RecordCard::showPhoto(const std::optional<QString>& photo)
{
    // The tile is made when a first photo appears and kept, so that a change of another field does not
    // load the picture again.
    if (photo && !m_photo && m_tiles.resolver && m_tiles.images) {
        m_photo = new PhotoTile(m_tiles, 48, 48, m_thumbnail);
        m_photo->setBorderRadius(8);
        m_photo->setGeometry(0, 0, 48, 48);
        m_photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (m_photo) {
        // A removed photo only hides the tile, which keeps its path; if the same photo returns, it
        // is shown again without being set anew.
        if (photo && m_photo->path() != *photo)
            m_photo->setPath(*photo);
        m_photo->setVisible(photo.has_value());
    }
    m_fallbackIcon->setVisible(!m_photo || !photo);
}

// Makes all four buttons with empty labels and leaves the texts to showActions. The order of the
// add calls matters: showActions takes the first button as the open action and matches the other
// three by index.
void RecordCard::buildActions()
{
    auto* actions = new QWidget(this);
    m_actionRow = new QHBoxLayout(actions);
    m_actionRow->setContentsMargins(0, 0, 0, 0);
    m_actionRow->setSpacing(6);
    const auto add = [&](char32_t icon, bool destructive, const char* name, void (RecordCard::*signal)()) {
        auto* button = new CardActionButton(icon, QString(), destructive, false, actions);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &TintedBox::tapped, this, signal);
        m_actionRow->addWidget(button);
        m_buttons.append(button);
    };
    add(AppIcons::edit, false, "record_card_open", &RecordCard::openRequested);
    add(AppIcons::templates, false, "record_card_template", &RecordCard::templateRequested);
    add(AppIcons::copy, false, "record_card_copy", &RecordCard::copyRequested);
    add(AppIcons::trash, true, "record_card_delete", &RecordCard::deleteRequested);
    layout()->addWidget(actions);
    showActions();
}

// Read-only mode turns Edit into View and hides the rest. The open button keeps its label and
// stretch even when compact, so it fills the width that the icon-only buttons leave free.
void RecordCard::showActions()
{
    CardActionButton* open = m_buttons.at(0);
    if (m_isReadOnly)
        open->setContent(AppIcons::eye, QStringLiteral("View"), false);
    else
        open->setContent(AppIcons::edit, QStringLiteral("Edit"), false);
    m_actionRow->setStretch(0, 1);
    // Only a fixture card at full width gets the long label; a pole card or a compact one says
    // "Template". Compact buttons are given a label as well, for their tooltip and accessible
    // name.
    const QString templateLabel
        = m_content.isPole || m_compact ? QStringLiteral("Template") : QStringLiteral("Save as Template");
    const QString labels[] = {templateLabel, QStringLiteral("Copy"), QStringLiteral("Delete")};
    const char32_t icons[] = {AppIcons::templates, AppIcons::copy, AppIcons::trash};
    // Starts at 1 to skip the open button, hence the i - 1: button 2 takes labels[1], "Copy", and
    // the copy icon.
    for (int i = 1; i < m_buttons.size(); ++i) {
        CardActionButton* button = m_buttons.at(i);
        button->setContent(icons[i - 1], labels[i - 1], m_compact);
        m_actionRow->setStretch(i, m_compact ? 0 : 1);
        // Done before the button is hidden, because Qt would otherwise move the focus to the next
        // widget in the tab order, possibly off this card.
        if (m_isReadOnly && button->hasFocus())
            open->setFocus(handedFocusReason(open));
        button->setHidden(m_isReadOnly);
    }
}

// Tests isHidden and not isVisible, so the list is right before the card is first shown. An
// icon-only button counts as an empty string: a compact editable card gives "Edit" and three empty
// strings, a read-only one just "View".
QStringList RecordCard::actionLabels() const
{
    QStringList labels;
    for (const CardActionButton* button : m_buttons) {
        if (!button->isHidden())
            labels.append(button->isCompact() ? QString() : button->label());
    }
    return labels;
}
