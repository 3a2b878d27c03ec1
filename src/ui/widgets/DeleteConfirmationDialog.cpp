/*
 * Asks the user to confirm a deletion and hands the choice back as the result of a coroutine.
 * showDeleteConfirmation opens the dialog over a dimmed barrier and waits; the two buttons dismiss
 * it with true or false, and that answer becomes the result. The dialog paints its own panel and
 * shadow, so the widget is larger than the panel, and its layout, its painting and the dialog
 * options all reckon with the same shadow margins.
 */
#include "ui/widgets/DeleteConfirmationDialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/DialogActionButton.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// Room around the panel for its shadow, which falls 8 below and blurs over 24.
constexpr int kShadowSide = 16;
constexpr int kShadowTop = 8;
// The shadow is moved down, so it needs more room below than above: its widest layer ends 14 px
// under the panel.
constexpr int kShadowBottom = 28;

// The grey card holding the item, with its gold icon box.
class ItemCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(AppColors::border), 0.5));
        p.setBrush(QColor(AppColors::surface));
        // The inset is half the 0.5 px pen, which keeps the whole outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 12, 12);
    }
};

// Paints only the rounded tint; the glyph is a child widget, so Qt draws it on top afterwards.
class IconBox : public QWidget
{
public:
    IconBox(char32_t icon, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(44, 44);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* glyph = new PhosphorIcon(icon, 22, AppColors::gold, this);
        glyph->setObjectName(QStringLiteral("delete_confirmation_icon"));
        layout->addWidget(glyph);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withAlpha(AppColors::gold, 0.10));
        p.drawRoundedRect(rect(), 10, 10);
    }
};

} // namespace

char32_t DeleteConfirmationDialog::iconForKind(const QString& kind)
{
    // Only the case is evened out: "Area" finds the map icon, while "areas" matches nothing and
    // gets the trash can.
    const QString k = kind.toLower();
    if (k == QLatin1String("project")) {
        return AppIcons::buildings;
    }
    if (k == QLatin1String("area")) {
        return AppIcons::mapTrifold;
    }
    if (k == QLatin1String("fixture")) {
        return AppIcons::lamp;
    }
    if (k == QLatin1String("pole")) {
        return AppIcons::columnsPlusRight;
    }
    if (k == QLatin1String("template")) {
        return AppIcons::templates;
    }
    if (k == QLatin1String("photo")) {
        return AppIcons::image;
    }
    return AppIcons::trash;
}

DeleteConfirmationDialog::DeleteConfirmationDialog(const QString& itemName, const QString& kind,
    const std::optional<QString>& subtitle, std::optional<char32_t> icon, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon.value_or(iconForKind(kind)))
{
    setObjectName(QStringLiteral("delete_confirmation"));
    // Keeps Qt from filling the widget's rectangle, so the margin around the panel shows what lies
    // behind and the shadow blends into it.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // The same four margins bound the panel in paintEvent; changed in one place only, the content
    // would no longer sit inside the painted panel.
    column->setContentsMargins(kShadowSide, kShadowTop, kShadowSide, kShadowBottom);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(28, 28, 28, 20);
    header->setSpacing(6);
    // The kind is shown just as it was passed, so "area" reads "Delete area?"; only the icon
    // lookup lowers its case.
    auto* title = new PlainLabel(tr("Delete ") + kind + QLatin1Char('?'),
        TextStyle{AppFonts::sans, 19, 600, AppColors::textPrimary, -0.2}, this);
    title->setObjectName(QStringLiteral("delete_confirmation_title"));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title);
    auto* warning = new PlainLabel(
        tr("This action cannot be undone"), TextStyle{AppFonts::sans, 14, 400, AppColors::textHint}, this);
    warning->setObjectName(QStringLiteral("delete_confirmation_warning"));
    warning->setAlignment(Qt::AlignCenter);
    header->addWidget(warning);
    column->addLayout(header);

    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(28, 0, 28, 0);
    auto* card = new ItemCard(this);
    card->setObjectName(QStringLiteral("delete_confirmation_item"));
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(14);
    cardLayout->addWidget(new IconBox(m_icon, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->setContentsMargins(0, 0, 0, 0);
    auto* name = new PlainLabel(itemName, TextStyle{AppFonts::sans, 16, 500, AppColors::textPrimary}, card);
    name->setObjectName(QStringLiteral("delete_confirmation_name"));
    name->setMaxLines(2);
    // Ignored keeps the length of the name out of the width the layout asks for, so a long name
    // cannot widen the dialog; it gets what is left beside the icon.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    // This tests whether a subtitle was given, not whether it has text: an empty string still
    // makes its row.
    if (subtitle) {
        auto* sub
            = new PlainLabel(*subtitle, TextStyle{AppFonts::sans, 13, 400, AppColors::textSecondary}, card);
        sub->setObjectName(QStringLiteral("delete_confirmation_subtitle"));
        sub->setMaxLines(1);
        sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(sub);
    }
    cardLayout->addLayout(texts, 1);
    cardRow->addWidget(card);
    column->addLayout(cardRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(28, 28, 28, 28);
    buttons->setSpacing(14);
    auto* cancel = new DialogActionButton(tr("Cancel"), false, this);
    cancel->setObjectName(QStringLiteral("delete_confirmation_cancel"));
    auto* confirm = new DialogActionButton(tr("Delete"), true, this);
    confirm->setObjectName(QStringLiteral("delete_confirmation_delete"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { dismissWithFalse(this); });
    connect(confirm, &QAbstractButton::clicked, this, [this] { dismissWithTrue(this); });
    // Equal stretches give both buttons the same share of the row, however long their labels are.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
}

void DeleteConfirmationDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra 0.25 keeps the outline on whole edges of the panel's area, as in the item card.
    const QRectF panel = QRectF(rect()).adjusted(
        kShadowSide + 0.25, kShadowTop + 0.25, -kShadowSide - 0.25, -kShadowBottom - 0.25);
    // A soft shadow under the panel, black at 40 % at its core, 8 down, fading out over 24.
    p.setPen(Qt::NoPen);
    constexpr int steps = 12;
    for (int i = steps; i > 0; --i) {
        // The two adjustments below leave half of `grow` on each side: 6 px for the first layer (i
        // = 12), 0.5 px for the last (i = 1). The translucent layers pile up towards the middle,
        // so the rim, covered by the widest one alone, is the faintest.
        const qreal grow = 12.0 * i / steps;
        p.setBrush(QColor(0, 0, 0, qRound(0.40 * 255 / steps)));
        p.drawRoundedRect(panel.translated(0, 8)
                              .adjusted(-grow, -grow, grow, grow)
                              .adjusted(grow / 2, grow / 2, -grow / 2, -grow / 2),
            16 + grow / 2, 16 + grow / 2);
    }
    // The panel comes after the shadow, to cover the part of it that lies underneath.
    p.setPen(QPen(QColor(AppColors::border), 0.5));
    p.setBrush(QColor(AppColors::card));
    p.drawRoundedRect(panel, 16, 16);
}

// The name and the kind come by reference and are read before the first co_await. Keep it so: a
// caller's temporary may be gone by the time the coroutine resumes.
QCoro::Task<bool> showDeleteConfirmation(QWidget* from, const QString& itemName, const QString& kind,
    std::optional<QString> subtitle, std::optional<char32_t> icon)
{
    DialogOptions options;
    options.barrierColor = QColor(0, 0, 0, qRound(0.70 * 255));
    options.barrierDismissible = true;
    options.transitionMs = 200;
    options.transition = scaleFadeDialogTransition;
    // The widget is wider than its panel by the shadow room, so both measures allow for it: a
    // margin of 24 - 16 = 8 leaves 24 beside the panel, and a width of 420 + 32 = 452 leaves 420
    // for it.
    options.horizontalMargin = 24 - kShadowSide;
    options.maxWidth = 420 + 2 * kShadowSide;
    options.drawSurface = false;
    auto asking
        = showDialog(from, new DeleteConfirmationDialog(itemName, kind, subtitle, icon), std::move(options));
    const QVariant answer = co_await asking;
    // An invalid answer counts as a no, so nothing but an explicit true confirms the deletion.
    co_return answer.isValid() && answer.toBool();
}
