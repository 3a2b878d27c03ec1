#include "screens/pole/PoleFloodRow.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/state/EditorRules.h"
#include "model/Fixture.h"
#include "model/Labels.h"
#include "model/Pole.h"
#include "screens/pole/PoleFormFields.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

using PoleFormFields::labelsOf;

QString voltageText(PoleVoltage v)
{
    return voltageLabel(v);
}

QToolButton* iconButton(char32_t icon, QRgb color, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(phosphorGlyphIcon(icon, 28, 18, color, parent->devicePixelRatioF()));
    button->setIconSize(QSize(28, 28));
    return button;
}

} // namespace

PoleFloodRow::PoleFloodRow(const PoleFlood& flood, int index, bool readOnly, QWidget* parent)
    : QWidget(parent)
    , m_flood(flood)
{
    setObjectName(QStringLiteral("pole_flood_row"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("pole_flood_header"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setFocusPolicy(Qt::StrongFocus);
    m_header->installEventFilter(this);
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(16, 12, 8, 12);
    head->setSpacing(12);
    head->addWidget(new PhosphorIcon(AppIcons::lamp, 20, AppColors::gold, m_header));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new PlainLabel(QString(), AppTextStyles::bodySecondary().withSize(15).withWeight(600).withColor(AppColors::textPrimary), m_header);
    m_title->setObjectName(QStringLiteral("pole_flood_title"));
    m_summary = new PlainLabel(QString(), AppTextStyles::bodySecondary().withSize(13).withColor(AppColors::textSecondary), m_header);
    m_summary->setObjectName(QStringLiteral("pole_flood_summary"));
    texts->addWidget(m_title);
    texts->addWidget(m_summary);
    head->addLayout(texts, 1);
    if (!readOnly) {
        auto* duplicate = iconButton(AppIcons::squares, AppColors::textSecondary, QStringLiteral("Duplicate flood"),
            QStringLiteral("pole_flood_duplicate"), m_header);
        connect(duplicate, &QToolButton::clicked, this, [this] { Q_EMIT duplicateRequested(m_flood.id); });
        head->addWidget(duplicate);
        auto* remove = iconButton(AppIcons::trash, AppColors::error, QStringLiteral("Remove flood"),
            QStringLiteral("pole_flood_remove"), m_header);
        connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(m_flood.id); });
        head->addWidget(remove);
    }
    m_expand = iconButton(AppIcons::caretDown, AppColors::textSecondary, QStringLiteral("Show flood settings"),
        QStringLiteral("pole_flood_expand"), m_header);
    m_expand->setFocusPolicy(Qt::NoFocus); // the header takes the focus and the keys
    connect(m_expand, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    head->addWidget(m_expand);
    column->addWidget(m_header);

    m_readOnly = readOnly;
    setIndex(index);
    showSummary();
}

void PoleFloodRow::ensureBody()
{
    if (m_body) {
        return;
    }
    // Made on first expand: rows start collapsed, and a pole with many floods opens without their fields.
    const PoleFlood& flood = m_flood;
    const bool readOnly = m_readOnly;
    auto* column = static_cast<QVBoxLayout*>(layout());
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    QWidget* box = nullptr;
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    m_technology = PoleFormFields::dropdown(QStringLiteral("pole_flood_technology"), QStringLiteral("Technology"),
        labelsOf<PoleLightTechnology>(&Pole::technologyLabel), m_body, &box);
    first->addWidget(box, 1);
    m_voltage = PoleFormFields::dropdown(
        QStringLiteral("pole_flood_voltage"), QStringLiteral("Voltage"), labelsOf<PoleVoltage>(&voltageText), m_body, &box);
    first->addWidget(box, 1);
    body->addLayout(first);
    m_customVoltage = PoleFormFields::textField(QStringLiteral("pole_flood_custom_voltage"), QStringLiteral("Custom Voltage"),
        QStringLiteral("Enter voltage..."), QString(), PoleFormFields::Filter::none, m_body, &m_customVoltageBox);
    body->addWidget(m_customVoltageBox);
    auto* last = new QHBoxLayout;
    last->setSpacing(12);
    m_wattage = PoleFormFields::textField(QStringLiteral("pole_flood_wattage"), QStringLiteral("Wattage"), QString(),
        QStringLiteral("W"), PoleFormFields::Filter::decimal, m_body, &box);
    last->addWidget(box, 1, Qt::AlignTop);
    m_colorTemp = PoleFormFields::dropdown(QStringLiteral("pole_flood_color_temp"), QStringLiteral("Color Temp"),
        labelsOf<ColorTemperature>(&Fixture::colorTemperatureLabel), m_body, &box);
    last->addWidget(box, 1, Qt::AlignTop);
    body->addLayout(last);
    column->addWidget(m_body);

    m_technology->setCurrentIndex(static_cast<int>(flood.technology));
    m_voltage->setCurrentIndex(static_cast<int>(flood.voltage));
    m_colorTemp->setCurrentIndex(static_cast<int>(flood.colorTemp));
    m_wattage->setText(decimalText(flood.wattage));
    m_customVoltage->setText(flood.customVoltage.value_or(QString()));
    for (QWidget* w : std::initializer_list<QWidget*> {m_technology, m_voltage, m_colorTemp, m_wattage, m_customVoltage}) {
        w->setEnabled(!readOnly);
    }
    connect(m_technology, &QComboBox::activated, this, &PoleFloodRow::emitChange);
    connect(m_voltage, &QComboBox::activated, this, &PoleFloodRow::emitChange);
    connect(m_colorTemp, &QComboBox::activated, this, &PoleFloodRow::emitChange);
    connect(m_wattage, &QLineEdit::textEdited, this, &PoleFloodRow::emitChange);
    connect(m_customVoltage, &QLineEdit::textEdited, this, &PoleFloodRow::emitChange);

    showSummary();
}

void PoleFloodRow::setIndex(int index)
{
    m_title->setText(QStringLiteral("Flood %1").arg(index + 1));
}

void PoleFloodRow::setExpanded(bool expanded)
{
    if (expanded) {
        ensureBody();
    }
    m_expanded = expanded;
    if (m_body) {
        m_body->setVisible(expanded);
    }
    m_expand->setIcon(phosphorGlyphIcon(expanded ? AppIcons::caretUp : AppIcons::caretDown, 28, 18,
        AppColors::textSecondary, devicePixelRatioF()));
    m_expand->setToolTip(expanded ? QStringLiteral("Hide flood settings") : QStringLiteral("Show flood settings"));
    update();
}

void PoleFloodRow::showSummary()
{
    const auto technology = m_body ? static_cast<PoleLightTechnology>(m_technology->currentIndex()) : m_flood.technology;
    const auto voltage = m_body ? static_cast<PoleVoltage>(m_voltage->currentIndex()) : m_flood.voltage;
    const auto colorTemp = m_body ? static_cast<ColorTemperature>(m_colorTemp->currentIndex()) : m_flood.colorTemp;
    m_summary->setText(Pole::technologyLabel(technology) + QStringLiteral(" • ") + voltageLabel(voltage)
        + QStringLiteral(" • ") + Fixture::colorTemperatureLabel(colorTemp));
    if (m_body) {
        m_customVoltageBox->setVisible(voltage == PoleVoltage::other);
    }
}

void PoleFloodRow::emitChange()
{
    showSummary();
    m_flood.technology = static_cast<PoleLightTechnology>(m_technology->currentIndex());
    m_flood.voltage = static_cast<PoleVoltage>(m_voltage->currentIndex());
    m_flood.colorTemp = static_cast<ColorTemperature>(m_colorTemp->currentIndex());
    const QString custom = m_customVoltage->text().trimmed();
    m_flood.customVoltage
        = m_flood.voltage == PoleVoltage::other && !custom.isEmpty() ? std::optional<QString>(custom) : std::nullopt;
    // A wattage that does not read (a point alone, two points) is none, as the row cannot refuse it.
    m_flood.wattage = parseDecimal(m_wattage->text());
    m_flood.updatedAt = QDateTime::currentDateTime();
    Q_EMIT changed(m_flood);
}

bool PoleFloodRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonRelease) {
            setExpanded(!m_expanded);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                setExpanded(!m_expanded);
                return true;
            }
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PoleFloodRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(AppColors::border), 1));
    p.setBrush(QColor(AppColors::card));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (m_expanded) {
        const int y = m_header->geometry().bottom() + 1;
        p.drawLine(QPointF(1, y), QPointF(width() - 1, y));
    }
    if (m_header->hasFocus()) {
        p.setPen(QPen(QColor(AppColors::gold), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(m_header->geometry()).adjusted(3, 3, -3, -3), 9, 9);
    }
}
