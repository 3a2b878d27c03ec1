/*
 * Draws one template as a card: a head with tile, name and code, a row of chips, and a row of
 * action buttons if some apply. The card keeps a copy of its model and builds its children from it
 * in one go; a model that looks different replaces the whole content, one that looks the same is
 * only stored. Button taps leave as the card's own signals, so a listener stays connected when the
 * buttons are rebuilt. A chip works out its own line breaks from the width the layout gives it.
 */
#include "screens/templates/TemplateCard.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <optional>

#include "model/DisplayText.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(AppColors::border).name()));
    return line;
}

// The kind's tile; a global template's is tinted and carries a small globe at its corner.
QWidget* kindTile(const TemplateCardModel& model, QWidget* parent)
{
    const char32_t glyph = model.kind == TemplateKind::pole ? AppIcons::pole : AppIcons::fixture;
    const QColor tint = model.isGlobal ? QColor(AppColors::gold) : QColor(AppColors::textSecondary);
    auto* holder = new QWidget(parent);
    // The tile of 44 at (0, 4) and the badge of 18 at (30, 0) both end at the holder's edge, 4 +
    // 44 = 48 and 30 + 18 = 48, so the badge stands 4 pixels out of the tile's corner.
    holder->setFixedSize(48, 48);
    TintedBox* tile = makeIconTile(
        glyph, tint, AppColors::withAlpha(tint, 0.12), AppColors::withAlpha(tint, 0.3), 44, 10, holder);
    tile->move(0, 4);
    if (model.isGlobal) {
        TintedBox* badge = makeIconTile(AppIcons::globe, QColor(AppColors::background),
            QColor(AppColors::gold), QColor(AppColors::card), 18, 9, holder);
        badge->setObjectName(QStringLiteral("template_globe_badge"));
        badge->move(30, 0);
        badge->raise();
    }
    return holder;
}

// A spec chip: its text on at most two lines, broken between words. In a narrow card the text first
// takes a smaller size; a word that still does not fit is split with a hyphen rather than at any letter,
// and the tooltip gives the text whole.
class SpecChip : public QWidget
{
public:
    SpecChip(const TemplateSpecChip& spec, QWidget* parent)
        : QWidget(parent)
        , m_spec{displayText(spec.text), spec.highlighted}
    {
        setObjectName(QStringLiteral("template_chip"));
        setProperty("shownTexts", QStringList{spec.text});
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The width is that of the whole text on one line at size 12, plus 6 pixels on each side. The
    // height is worked out for a chip 120 wide; heightForWidth gives the real one once the width
    // is known.
    QSize sizeHint() const override
    {
        return {
            QFontMetrics(fontAt(kSizes[0])).horizontalAdvance(m_spec.text) + 2 * kPad, heightForWidth(120)};
    }
    QSize minimumSizeHint() const override { return {2 * kPad + 8, heightForWidth(2 * kPad + 8)}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same fit as resizeEvent, so the height asked for matches the lines later drawn.
    // With a line height of 15, one line needs 15 + 12 = 27 pixels and two need 42; an empty text
    // has no lines and needs only the 12 of padding.
    int heightForWidth(int width) const override
    {
        const Fit fit = fitIn(width - 2 * kPad);
        return int(fit.lines.size()) * QFontMetrics(fit.font).height() + 2 * kPad;
    }

protected:
    // The text never changes after construction, so the font and the lines are worked out only
    // when the size does; paintEvent just reads them.
    void resizeEvent(QResizeEvent*) override
    {
        const Fit fit = fitIn(width() - 2 * kPad);
        m_font = fit.font;
        m_lines = fit.lines;
        setProperty("shownLines", m_lines);
        // Lines broken only between words join back to the text and need no tooltip. A hyphen or
        // an ellipsis makes the two differ: "Alu-" and "minium" join to "Alu- minium", so the
        // whole word goes into the tooltip.
        setToolTip(m_lines.join(QLatin1Char(' ')) == m_spec.text ? QString() : plainToolTip(m_spec.text));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill
            = m_spec.highlighted ? AppColors::withAlpha(AppColors::gold, 0.12) : QColor(AppColors::surface);
        const QColor edge
            = m_spec.highlighted ? AppColors::withAlpha(AppColors::gold, 0.35) : QColor(AppColors::border);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(m_spec.highlighted ? QColor(AppColors::gold) : QColor(AppColors::textPrimary));
        painter.setFont(m_font);
        const QFontMetrics metrics(m_font);
        const int block = int(m_lines.size()) * metrics.height();
        // A chip beside a taller one can be higher than its own text needs: a block of 15 in a
        // height of 42 starts at (42 - 15) / 2 = 13.
        int y = (height() - block) / 2;
        for (const QString& line : m_lines) {
            painter.drawText(QRect(kPad, y, width() - 2 * kPad, metrics.height()), Qt::AlignCenter, line);
            y += metrics.height();
        }
    }

private:
    static constexpr int kPad = 6;
    static constexpr int kSizes[] = {12, 11, 10};
    struct Fit
    {
        QFont font;
        QStringList lines;
    };

    static QFont fontAt(int size) { return AppFonts::sansFont(size, 600); }

    // The largest size at which the words fit whole on two lines; at the smallest, words too wide are
    // split with a hyphen, and a third line is cut with an ellipsis.
    Fit fitIn(int available) const
    {
        available = std::max(available, 1);
        for (int size : kSizes) {
            const QFont font = fontAt(size);
            const std::optional<QStringList> whole = wordLines(font, available);
            if (whole && whole->size() <= 2)
                return {font, *whole};
        }
        const QFont font = fontAt(kSizes[std::size(kSizes) - 1]);
        return {font, splitLines(font, available)};
    }

    // Words laid greedily on lines; none when a word alone is wider than the room.
    std::optional<QStringList> wordLines(const QFont& font, int available) const
    {
        const QFontMetrics metrics(font);
        QStringList lines;
        for (const QString& word : m_spec.text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (metrics.horizontalAdvance(word) > available)
                return std::nullopt;
            // The first word opens a line; a later one joins the last line if it fits there with
            // its space, else it opens the next. The number of lines is not limited here: fitIn
            // turns down more than two and tries a smaller size.
            const QString joined = lines.isEmpty() ? QString() : lines.last() + QLatin1Char(' ') + word;
            if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= available)
                lines.last() = joined;
            else
                lines << word;
        }
        return lines;
    }

    // Gives at most two lines: the first is cut at a space or with a hyphen, and the second takes
    // the rest, whole or with an ellipsis.
    QStringList splitLines(const QFont& font, int available) const
    {
        const QFontMetrics metrics(font);
        QStringList lines;
        QString rest = m_spec.text.simplified();
        while (!rest.isEmpty()) {
            if (metrics.horizontalAdvance(rest) <= available) {
                lines << rest;
                break;
            }
            if (!lines.isEmpty()) {
                lines << metrics.elidedText(rest, Qt::ElideRight, available);
                break;
            }
            // The most whole words that fit; else as much of the first word as fits before a hyphen.
            int cut = -1;
            // simplified() leaves no space at the front, so a found space is above 0 and a missing
            // one is -1, which ends the loop. cut ends up at the last space before which the text
            // still fits.
            for (int space = rest.indexOf(QLatin1Char(' ')); space > 0;
                 space = rest.indexOf(QLatin1Char(' '), space + 1)) {
                if (metrics.horizontalAdvance(rest.left(space)) > available)
                    break;
                cut = space;
            }
            if (cut > 0) {
                lines << rest.left(cut);
                rest = rest.mid(cut + 1);
                continue;
            }
            // At least three letters go on to the next line: a hyphen before one or two reads as a slip.
            const int word
                = rest.indexOf(QLatin1Char(' ')) < 0 ? int(rest.size()) : int(rest.indexOf(QLatin1Char(' ')));
            // One letter is taken even if it does not fit, so that rest gets shorter and the outer
            // loop ends. The limit of word - 3 splits the ten letters of "Floodlight" at most into
            // "Floodli-" and "ght".
            int letters = 1;
            while (letters + 1 <= word - 3
                && metrics.horizontalAdvance(rest.left(letters + 1) + QLatin1Char('-')) <= available)
                ++letters;
            lines << rest.left(letters) + QLatin1Char('-');
            rest = rest.mid(letters);
        }
        return lines;
    }

    TemplateSpecChip m_spec;
    QFont m_font = fontAt(kSizes[0]);
    QStringList m_lines;
};

QWidget* chip(const TemplateSpecChip& spec, QWidget* parent)
{
    return new SpecChip(spec, parent);
}

// The object name does real work: setModel uses it to find the same button after a rebuild, so it
// must differ between the buttons of a card and stay fixed for each.
TintedBox* action(const QString& label, char32_t icon, QRgb colour, const QString& name, QWidget* parent)
{
    BoxButtonStyle style;
    style.fill = AppColors::withAlpha(colour, 0.12);
    style.border = AppColors::withAlpha(colour, 0.35);
    style.foreground = QColor(colour);
    style.fontSize = 13;
    style.paddingX = 12;
    style.paddingY = 7;
    TintedBox* button = makeBoxButton(label, icon, style, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// Compares what the card draws, not what it only carries, such as the id and the rows its actions
// use. A field newly shown on the card must be added here, or setModel would store a change to it
// and leave the old drawing up.
bool sameLook(const TemplateCardModel& a, const TemplateCardModel& b)
{
    return a.kind == b.kind && a.isGlobal == b.isGlobal && a.name == b.name && a.summaryCode == b.summaryCode
        && a.creatorName == b.creatorName && a.chips == b.chips && a.canDelete == b.canDelete
        && a.canMakeGlobal == b.canMakeGlobal && a.isOwn == b.isOwn;
}

TemplateCard::TemplateCard(const TemplateCardModel& model, QWidget* parent)
    : QFrame(parent)
    , m_model(model)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("template_card"));
    m_layout->setContentsMargins(16, 14, 16, 12);
    m_content = buildContent();
    m_layout->addWidget(m_content);
}

void TemplateCard::setModel(const TemplateCardModel& model)
{
    // The looks are compared while m_model still holds the old model. The new one is stored in
    // either case, since the screen reads model() at a tap and must get the current values.
    const bool redraw = !sameLook(m_model, model);
    m_model = model;
    if (!redraw)
        return;
    // The name is noted before the old content is hidden, because hiding a focused widget takes
    // the focus from it.
    QString focusName;
    if (QWidget* focused = QApplication::focusWidget(); focused && m_content->isAncestorOf(focused))
        focusName = focused->objectName();
    QWidget* fresh = buildContent();
    m_layout->replaceWidget(m_content, fresh);
    m_content->hide();
    // Deletion waits for the event loop, as a tap on one of the old buttons may still be in
    // progress further up the stack.
    m_content->deleteLater();
    m_content = fresh;
    if (!focusName.isEmpty())
        if (auto* target = fresh->findChild<QWidget*>(focusName))
            target->setFocus(Qt::OtherFocusReason);
    // The frame's colour is drawn by paintEvent from isGlobal, not by the content, so it needs its
    // own repaint.
    update();
}

// Reads m_model, so the model must be set before the call. The caller puts the returned content
// into the layout.
QWidget* TemplateCard::buildContent()
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(kindTile(m_model, content), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    PlainLabel* name = makePlainLabel(
        m_model.name, AppFonts::sansFont(15, 600), QColor(AppColors::textPrimary), content, 2);
    name->setObjectName(QStringLiteral("template_name"));
    texts->addWidget(name);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    auto* pill = new TintedBox(AppColors::withAlpha(AppColors::goldDeep, 0.15),
        AppColors::withAlpha(AppColors::goldDeep, 0.4), 6, content);
    auto* pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(8, 2, 8, 2);
    PlainLabel* code
        = makePlainLabel(m_model.summaryCode, AppFonts::monoFont(11, 700), QColor(AppColors::goldDeep), pill);
    code->setObjectName(QStringLiteral("template_code"));
    pillLayout->addWidget(code);
    meta->addWidget(pill, 0);
    if (m_model.creatorName) {
        PlainLabel* by = makePlainLabel(QStringLiteral("by ") + *m_model.creatorName, AppFonts::sansFont(12),
            QColor(AppColors::textSecondary), content, 1);
        by->setObjectName(QStringLiteral("template_creator"));
        meta->addWidget(by, 1);
    } else {
        meta->addStretch(1);
    }
    texts->addLayout(meta);
    head->addLayout(texts, 1);
    column->addLayout(head);

    column->addWidget(divider(content));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The equal stretch shares the row evenly: with the 8 pixel gaps, three chips in 316 pixels
    // get 100 each.
    for (const TemplateSpecChip& spec : m_model.chips)
        chips->addWidget(chip(spec, content), 1);
    column->addLayout(chips);

    // A card without actions ends at its chips, with no divider over an empty row.
    if (!m_model.canMakeGlobal && !m_model.isOwn && !m_model.canDelete)
        return content;
    column->addWidget(divider(content));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    if (m_model.canMakeGlobal) {
        TintedBox* global = action(QStringLiteral("Make Global"), AppIcons::cloudUpload, AppColors::gold,
            QStringLiteral("template_make_global"), content);
        connect(global, &TintedBox::tapped, this, &TemplateCard::makeGlobalRequested);
        actions->addWidget(global);
    }
    if (m_model.isOwn) {
        TintedBox* local = action(QStringLiteral("Make Local"), AppIcons::cloudDownload,
            AppColors::textSecondary, QStringLiteral("template_make_local"), content);
        connect(local, &TintedBox::tapped, this, &TemplateCard::makeLocalRequested);
        actions->addWidget(local);
    }
    if (m_model.canDelete) {
        TintedBox* remove = action(QStringLiteral("Delete"), AppIcons::trash, AppColors::error,
            QStringLiteral("template_delete"), content);
        connect(remove, &TintedBox::tapped, this, &TemplateCard::deleteRequested);
        actions->addWidget(remove);
    }
    column->addLayout(actions);
    return content;
}

void TemplateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor edge
        = m_model.isGlobal ? AppColors::withAlpha(AppColors::gold, 0.45) : QColor(AppColors::border);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(QColor(AppColors::card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}
