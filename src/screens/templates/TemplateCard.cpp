#include "screens/templates/TemplateCard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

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
    holder->setFixedSize(48, 48);
    TintedBox* tile = makeIconTile(
        glyph, tint, AppColors::withAlpha(tint, 0.12), AppColors::withAlpha(tint, 0.3), 44, 10, holder);
    tile->move(0, 4);
    if (model.isGlobal) {
        TintedBox* badge = makeIconTile(AppIcons::globe, QColor(AppColors::background), QColor(AppColors::gold),
            QColor(AppColors::card), 18, 9, holder);
        badge->setObjectName(QStringLiteral("template_globe_badge"));
        badge->move(30, 0);
        badge->raise();
    }
    return holder;
}

QWidget* chip(const TemplateSpecChip& spec, QWidget* parent)
{
    const QColor fill = spec.highlighted ? AppColors::withAlpha(AppColors::gold, 0.12) : QColor(AppColors::surface);
    const QColor edge = spec.highlighted ? AppColors::withAlpha(AppColors::gold, 0.35) : QColor(AppColors::border);
    auto* box = new TintedBox(fill, edge, 8, parent);
    box->setObjectName(QStringLiteral("template_chip"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    PlainLabel* text = makePlainLabel(spec.text, AppFonts::sansFont(12, 600),
        spec.highlighted ? QColor(AppColors::gold) : QColor(AppColors::textPrimary), box, 2);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return box;
}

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
    const bool redraw = !sameLook(m_model, model);
    m_model = model;
    if (!redraw)
        return;
    QString focusName;
    if (QWidget* focused = QApplication::focusWidget(); focused && m_content->isAncestorOf(focused))
        focusName = focused->objectName();
    QWidget* fresh = buildContent();
    m_layout->replaceWidget(m_content, fresh);
    m_content->hide();
    m_content->deleteLater();
    m_content = fresh;
    if (!focusName.isEmpty())
        if (auto* target = fresh->findChild<QWidget*>(focusName))
            target->setFocus(Qt::OtherFocusReason);
    update();
}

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
    PlainLabel* name
        = makePlainLabel(m_model.name, AppFonts::sansFont(15, 600), QColor(AppColors::textPrimary), content, 2);
    name->setObjectName(QStringLiteral("template_name"));
    texts->addWidget(name);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    auto* pill = new TintedBox(AppColors::withAlpha(AppColors::goldDeep, 0.15),
        AppColors::withAlpha(AppColors::goldDeep, 0.4), 6, content);
    auto* pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(8, 2, 8, 2);
    PlainLabel* code = makePlainLabel(m_model.summaryCode, AppFonts::monoFont(11, 700), QColor(AppColors::goldDeep), pill);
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
    for (const TemplateSpecChip& spec : m_model.chips)
        chips->addWidget(chip(spec, content), 1);
    column->addLayout(chips);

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
        TintedBox* local = action(QStringLiteral("Make Local"), AppIcons::cloudDownload, AppColors::textSecondary,
            QStringLiteral("template_make_local"), content);
        connect(local, &TintedBox::tapped, this, &TemplateCard::makeLocalRequested);
        actions->addWidget(local);
    }
    if (m_model.canDelete) {
        TintedBox* remove = action(
            QStringLiteral("Delete"), AppIcons::trash, AppColors::error, QStringLiteral("template_delete"), content);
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
    const QColor edge = m_model.isGlobal ? AppColors::withAlpha(AppColors::gold, 0.45) : QColor(AppColors::border);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(QColor(AppColors::card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}
