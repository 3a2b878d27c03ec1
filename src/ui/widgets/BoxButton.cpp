#include "ui/widgets/BoxButton.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/theme/HomeStyle.h"
#include "ui/widgets/TintedBox.h"

TintedBox* makeBoxButton(const QString& label, QChar icon, const BoxButtonStyle& style, QWidget* parent)
{
    auto* box = new TintedBox(style.fill, style.border, style.radius, parent);
    box->setTappable(true);
    box->setAccessibleName(label);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(style.paddingX, style.paddingY, style.paddingX, style.paddingY);
    row->setSpacing(6);
    row->addStretch();
    if (!icon.isNull()) {
        row->addWidget(HomeStyle::icon(icon, style.fontSize + 2, style.foreground, box));
    }
    QLabel* text
        = HomeStyle::label(label, HomeStyle::textFont(style.fontSize, style.weight), style.foreground, box);
    text->setObjectName(QStringLiteral("label"));
    row->addWidget(text);
    row->addStretch();
    return box;
}
