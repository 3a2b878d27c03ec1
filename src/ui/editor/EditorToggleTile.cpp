#include "ui/editor/EditorToggleTile.h"

#include <QHBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

EditorToggleTile::EditorToggleTile(const QString& title, char32_t onIcon, char32_t offIcon, QRgb color, QWidget* parent)
    : TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, parent)
    , m_onIcon(onIcon)
    , m_offIcon(offIcon)
    , m_color(color)
{
    setTappable(true);
    setAccessibleName(title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    m_icon = new PhosphorIcon(offIcon, 20, AppColors::textSecondary, this);
    m_label = new PlainLabel(title, AppTextStyles::bodySecondary().withSize(14).withWeight(600), this);
    // Two tiles share a row: on a phone-wide window the title is cut rather than the form made wider.
    m_label->setMaxLines(1);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
    setState(false, title);
}

void EditorToggleTile::setState(bool on, const QString& text)
{
    if (m_shown && on == m_on && text == m_label->text()) {
        return;
    }
    m_shown = true;
    m_on = on;
    setColors(on ? AppColors::withAlpha(m_color, 0.10) : QColor(AppColors::surface),
        on ? QColor(m_color) : QColor(AppColors::border));
    m_icon->setCodePoint(on ? m_onIcon : m_offIcon);
    m_icon->setColor(on ? m_color : AppColors::textSecondary);
    m_label->setText(text);
    AppTextStyles::bodySecondary().withSize(14).withWeight(600).withColor(on ? m_color : AppColors::textSecondary)
        .applyTo(m_label);
}

QString EditorToggleTile::text() const
{
    return m_label->text();
}
