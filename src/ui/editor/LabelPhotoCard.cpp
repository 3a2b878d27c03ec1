/*
 * Builds an editor card that shows the last State given to render(), and the dialog in which its
 * part number is edited. The constructor makes the lasting widgets once and ties their taps to
 * signals; render() makes or deletes the thumbnail and shows, hides and recolours the rest. A tap
 * changes nothing in the card itself: the owner hears the signal and calls render() with a new
 * State. editPartNumberDialog() is a free coroutine that shares no state with the card and hands
 * the typed text back to its caller.
 */
#include "ui/editor/LabelPhotoCard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/DisplayText.h"
#include "ui/overlays/Overlays.h"
#include "ui/photos/AddPhotoTile.h"
#include "ui/photos/PhotoThumbnail.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PressScaleButton.h"
#include "ui/widgets/TintedBox.h"

namespace {

// Side of both the "Add" tile and the thumbnail, which take each other's place in the slot, so the
// title beside them keeps its width.
constexpr int kTile = 64;

// The button has no text, so the label serves as both tooltip and accessible name. The glyph is
// rendered for the pixel ratio the parent has at this moment.
QPushButton* iconButton(char32_t icon, QRgb color, const QString& name, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIcon(phosphorGlyphIcon(icon, 20, 18, color, parent->devicePixelRatioF()));
    button->setFixedSize(32, 32);
    return button;
}

} // namespace

LabelPhotoCard::LabelPhotoCard(PhotoTile::Services tiles, const QString& title, const QString& hint,
    const QString& prefix, QWidget* parent, bool shrinkOnPress)
    : QWidget(parent)
    , m_tiles(std::move(tiles))
    , m_prefix(prefix)
{
    setObjectName(prefix + QStringLiteral("_label_card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, this);
    card->setBorderWidth(1);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* badge = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 10, card);
    badge->setFixedSize(44, 44);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new PhosphorIcon(AppIcons::tag, 22, AppColors::gold, badge), 0, Qt::AlignCenter);
    top->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new PlainLabel(title,
        AppTextStyles::bodySecondary().withSize(15).withWeight(600).withColor(AppColors::textPrimary), card));
    auto* hintLabel = new PlainLabel(hint, AppTextStyles::bodySecondary().withSize(13), card);
    hintLabel->setWordWrap(true);
    titles->addWidget(hintLabel);
    titles->addStretch(1);
    top->addLayout(titles, 1);
    m_slot = new QHBoxLayout;
    m_slot->setContentsMargins(0, 0, 0, 0);
    const QString addLabel = QStringLiteral("Add %1 photo").arg(title);
    const QString addName = prefix + QStringLiteral("_label_add");
    // Either way m_add is the widget that stands in the slot, so render() can hide or focus it
    // without knowing which kind was made.
    if (shrinkOnPress) {
        m_add = makePressScaledAddPhotoTile(
            kTile, addLabel, addName, [this] { Q_EMIT addRequested(); }, card);
    } else {
        auto* add = new AddPhotoTile(kTile, addLabel, card);
        add->setObjectName(addName);
        connect(add, &TintedBox::tapped, this, &LabelPhotoCard::addRequested);
        m_add = add;
    }
    m_slot->addWidget(m_add);
    top->addLayout(m_slot);
    column->addLayout(top);

    m_strip = new TintedBox(QColor(AppColors::background), QColor(AppColors::border), 8, card);
    m_strip->setObjectName(prefix + QStringLiteral("_part_number"));
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(12, 8, 6, 8);
    strip->setSpacing(8);
    m_spinner = new InlineSpinner(14, 2, m_strip);
    strip->addWidget(m_spinner);
    m_icon = new PhosphorIcon(AppIcons::tag, 16, AppColors::textSecondary, m_strip);
    strip->addWidget(m_icon);
    m_text = new PlainLabel(QString(), AppTextStyles::bodySecondary().withSize(14), m_strip);
    m_text->setObjectName(prefix + QStringLiteral("_part_number_text"));
    m_text->setWordWrap(true);
    // As high as the 32 px icon buttons, so a one-line strip keeps its height when they come and
    // go.
    m_text->setMinimumHeight(32);
    strip->addWidget(m_text, 1);
    m_retry = iconButton(AppIcons::refresh, AppColors::gold, prefix + QStringLiteral("_label_retry"),
        QStringLiteral("Read the label again"), m_strip);
    strip->addWidget(m_retry);
    m_editIcon = new PhosphorIcon(AppIcons::edit, 18, AppColors::textSecondary, m_strip);
    strip->addWidget(m_editIcon);
    m_edit = iconButton(AppIcons::edit, AppColors::textSecondary,
        prefix + QStringLiteral("_part_number_edit_button"), QStringLiteral("Edit part number"), m_strip);
    strip->addWidget(m_edit);
    m_clear = iconButton(AppIcons::close, AppColors::error, prefix + QStringLiteral("_part_number_clear"),
        QStringLiteral("Clear part number"), m_strip);
    strip->addWidget(m_clear);
    // Shared by the strip and its edit button. It reads m_state at the time of the tap, so a tap
    // during a reading is dropped whichever of the two it lands on.
    const auto edit = [this] {
        if (!m_state.analyzing)
            Q_EMIT editRequested();
    };
    connect(m_strip, &TintedBox::tapped, this, edit);
    connect(m_edit, &QPushButton::clicked, this, edit);
    connect(m_clear, &QPushButton::clicked, this, &LabelPhotoCard::clearRequested);
    connect(m_retry, &QPushButton::clicked, this, &LabelPhotoCard::retryRequested);
    column->addWidget(m_strip);
    // The empty state shows the "Add" tile and hides the strip. It comes last because render()
    // touches the widgets made above.
    render({});
}

void LabelPhotoCard::render(const State& state)
{
    // Kept for the edit handler, which needs to know later whether a reading is running.
    m_state = state;
    const std::optional<QString>& photo = state.photo;
    // A thumbnail stays with the reference it was made for. A render with the same photo keeps it,
    // so news about the part number alone does not rebuild it; another photo, or none, deletes it.
    if (m_thumb && (!photo || m_thumb->reference() != *photo)) {
        // Asked before the delete, while the thumbnail can still be searched for the focused
        // widget.
        const bool hadFocus = m_thumb->isAncestorOf(focusWidget());
        delete m_thumb;
        if (hadFocus)
            m_add->setFocus(Qt::OtherFocusReason);
    }
    // m_thumb is a QPointer and reads null after the delete above, so a changed photo gets its new
    // thumbnail in this same call.
    if (photo && !m_thumb) {
        m_thumb = new PhotoThumbnail(
            m_tiles, *photo, kTile, QStringLiteral("Label photo"), m_add->parentWidget());
        m_thumb->setObjectName(m_prefix + QStringLiteral("_label_photo"));
        // A copy for the handler, which outlives this call; `photo` refers into the caller's
        // state.
        const QString reference = *photo;
        connect(m_thumb, &PhotoThumbnail::tapped, this,
            [this, reference] { Q_EMIT previewRequested(reference); });
        connect(m_thumb, &PhotoThumbnail::removeRequested, this, &LabelPhotoCard::removeRequested);
        m_slot->addWidget(m_thumb);
        // A child made under a parent that is already visible starts hidden.
        m_thumb->show();
    }
    m_add->setVisible(!photo);
    m_strip->setVisible(photo.has_value());
    // The hidden strip keeps its old content; the next render with a photo sets all of it again.
    if (!photo)
        return;

    // A running reading outranks a number, and a number outranks a failure: with a number and
    // `failed` both set, the strip shows the number in green. A number that is present but empty
    // still counts as found.
    const bool found = state.partNumber && !state.analyzing;
    const bool failed = !found && !state.analyzing && state.failed;
    m_strip->setTappable(!state.analyzing);
    m_strip->setAccessibleName(
        found ? QStringLiteral("Edit part number") : QStringLiteral("Add part number"));
    m_strip->setColors(found ? AppColors::withAlpha(AppColors::live, 0.10) : QColor(AppColors::background),
        found ? AppColors::withAlpha(AppColors::live, 0.30) : QColor(AppColors::border));
    m_spinner->setVisible(state.analyzing);
    m_icon->setVisible(!state.analyzing);
    m_icon->setCodePoint(found ? AppIcons::check : failed ? AppIcons::warning : AppIcons::tag);
    m_icon->setColor(found ? AppColors::live : failed ? AppColors::warning : AppColors::textSecondary);
    // Offered after a failure and also when no result has come yet, but not once there is a
    // number.
    m_retry->setVisible(state.retry && state.readingSetUp && !state.analyzing && !found);
    // With no number the plain icon hints that the strip can be tapped; with one, the real edit
    // button takes its place. During a reading neither shows.
    m_editIcon->setVisible(!state.analyzing && !found);
    m_edit->setVisible(found);
    m_clear->setVisible(found);
    // Stands when there is a photo but no number, no reading under way and no failure. Below, a
    // missing reading service is tested before a failure, so with both the text asks for typing
    // instead of another photo.
    QString text = QStringLiteral("Tap to add part number");
    TextStyle style = AppTextStyles::bodySecondary().withSize(14).withColor(AppColors::textSecondary);
    if (state.analyzing) {
        text = QStringLiteral("Analyzing image...");
    } else if (found) {
        text = *state.partNumber;
        style = style.withWeight(600).withColor(AppColors::live);
    } else if (!state.readingSetUp) {
        text = QStringLiteral("Label reading is not set up, tap to type the part number");
    } else if (failed) {
        text = QStringLiteral("Could not extract part number, try a different photo");
        style = style.withColor(AppColors::warning);
    }
    m_text->setText(text);
    style.applyTo(m_text);
    // Italic goes on top of the font the style leaves, and is set both ways so that the text turns
    // upright again when the reading ends.
    QFont font = m_text->font();
    font.setItalic(state.analyzing);
    m_text->setFont(font);
}

// The strings are taken by value because the coroutine is suspended while the dialog is open, and
// references could outlive what they refer to. `from` is used only to open the dialog, before that
// wait.
QCoro::Task<std::optional<QString>> editPartNumberDialog(QWidget* from, QString current, QString prefix)
{
    auto* content = new QWidget;
    content->setObjectName(prefix + QStringLiteral("_part_number_dialog"));
    QVBoxLayout* column = makeDialogPanel(content);
    QWidget* panel = column->parentWidget();
    column->addWidget(
        new PlainLabel(QStringLiteral("Edit Part Number"), AppTextStyles::sectionTitle(), panel));
    column->addSpacing(16);
    // A teammate's number as it reads, without controls that would reorder it; Save writes what is shown.
    current = displayText(current);
    auto* edit = new QLineEdit(current, panel);
    edit->setObjectName(prefix + QStringLiteral("_part_number_edit"));
    edit->setPlaceholderText(QStringLiteral("Enter part/serial number"));
    edit->setAccessibleName(QStringLiteral("Part number"));
    column->addWidget(edit);
    column->addSpacing(20);
    auto [cancel, save] = addConfirmActions(column,
        {QStringLiteral("Cancel"), prefix + QStringLiteral("_part_number_cancel")},
        {QStringLiteral("Save"), prefix + QStringLiteral("_part_number_save")}, QColor(AppColors::gold),
        panel);
    QObject::connect(cancel, &TintedBox::tapped, content, [content] { dismissRoute(content); });
    // Save and Return both close the dialog with the text of the field; Cancel closes it without a
    // value, and that difference decides the result below.
    QObject::connect(
        save, &TintedBox::tapped, content, [content, edit] { dismissRoute(content, edit->text()); });
    QObject::connect(
        edit, &QLineEdit::returnPressed, content, [content, edit] { dismissRoute(content, edit->text()); });
    // A number typed over would be lost to a stray Escape: the route asks first.
    QObject::connect(edit, &QLineEdit::textEdited, content, [content, current](const QString& text) {
        // Compared with the starting text, so undoing an edit by hand lifts the mark: from "A1",
        // typing "A12" sets it and going back to "A1" clears it.
        content->setProperty(Navigator::kUnsavedInput, text != current);
    });
    DialogOptions options;
    options.barrierColor = QColor(0, 0, 0, 178);
    options.drawSurface = false;
    options.maxWidth = 420;
    options.horizontalMargin = 24;
    auto task = showDialog(from, content, options);
    const QVariant result = co_await task;
    // No value means cancelled. A field emptied and saved gives a valid value holding empty text,
    // so the caller can tell "clear the number" from "leave it".
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}
