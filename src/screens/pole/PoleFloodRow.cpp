/*
 * Draws one flood of a pole as a row that opens: a painted header with title, summary and buttons,
 * and below it a body of real fields made on first expand. The header's parts are not widgets;
 * partRect() lays them out, and hit testing, painting, tooltips and the focus ring go by it. The
 * row works on its own copy of the flood. Once the body exists the fields hold the current values,
 * and emitChange() copies them back and sends out the whole record. Duplicate and remove are mere
 * requests carrying the flood's id, for the owner of the list to carry out.
 */
#include "screens/pole/PoleFloodRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/records/EditorRules.h"
#include "model/Fixture.h"
#include "model/Labels.h"
#include "model/Pole.h"
#include "screens/pole/PoleFormFields.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"

namespace {

using PoleFormFields::labelsOf;

// Shared by partRect(), headerHeight() and paintEvent(), which keeps the clickable areas and the
// drawn glyphs in the same place.
constexpr int padLeft = 16;
constexpr int padRight = 8;
constexpr int padV = 12;
constexpr int iconSide = 20;
constexpr int gap = 12;
constexpr int buttonSide = 34;

QString voltageText(PoleVoltage v)
{
    return voltageLabel(v);
}

const QFont& titleFont()
{
    // Built once, on first use, since both the height calculation and each repaint ask for it.
    static const QFont font = AppTextStyles::bodySecondary().withSize(15).withWeight(600).font();
    return font;
}

const QFont& summaryFont()
{
    static const QFont font = AppTextStyles::bodySecondary().withSize(13).font();
    return font;
}

} // namespace

PoleFloodRow::PoleFloodRow(const PoleFlood& flood, int index, bool readOnly, QWidget* parent)
    : PaintedParts(parent)
    , m_flood(flood)
    , m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("pole_flood_row"));
    auto* column = new QVBoxLayout(this);
    // The top margin reserves the strip that paintEvent() draws the header in. With no visible
    // body the margin is the whole height of the row.
    column->setContentsMargins(0, headerHeight(), 0, 0);
    column->setSpacing(0);
    setIndex(index);
    showSummary();
}

int PoleFloodRow::headerHeight() const
{
    const int texts = QFontMetrics(titleFont()).height() + 2 + QFontMetrics(summaryFont()).height();
    // The taller of the two text lines and the buttons decides: lines of 18 and 16 make 36 with
    // their gap, more than 34, so the header is 60; lines of 15 and 13 make only 30, and the
    // buttons set it to 58.
    return padV + std::max(texts, buttonSide) + padV;
}

QList<int> PoleFloodRow::tabParts() const
{
    if (m_readOnly) {
        // A read-only row can still be opened and closed from the keyboard, so the header stays a
        // stop while the two buttons drop out.
        return {static_cast<int>(Part::header)};
    }
    return {
        static_cast<int>(Part::header), static_cast<int>(Part::duplicate), static_cast<int>(Part::remove)};
}

QRect PoleFloodRow::partRect(Part part) const
{
    // Buttons are counted from the right edge, 46 apart (34 plus the gap of 12). In a row 400 wide
    // the caret starts at 358, remove at 312 and duplicate at 266. The caret is no part of its
    // own: it lies in the header, and a press there toggles the row. Read-only gives the two
    // buttons an empty rectangle, which contains no point, so the mouse cannot hit them.
    const int header = headerHeight();
    const int top = (header - buttonSide) / 2;
    const QRect expand(width() - padRight - buttonSide, top, buttonSide, buttonSide);
    switch (part) {
    case Part::header:
        return {0, 0, width(), header};
    case Part::remove:
        return m_readOnly ? QRect() : expand.translated(-(buttonSide + gap), 0);
    case Part::duplicate:
        return m_readOnly ? QRect() : expand.translated(-2 * (buttonSide + gap), 0);
    case Part::none:
        break;
    }
    return {};
}

int PoleFloodRow::partAt(const QPoint& at) const
{
    return static_cast<int>(partUnder(at));
}

PoleFloodRow::Part PoleFloodRow::partUnder(const QPoint& at) const
{
    // The buttons are tried before the header, whose rectangle covers them too; the other way
    // round they could never be hit.
    for (Part part : {Part::duplicate, Part::remove, Part::header}) {
        if (partRect(part).contains(at)) {
            return part;
        }
    }
    return Part::none;
}

void PoleFloodRow::ensureBody()
{
    if (m_body) {
        return;
    }
    // Made on first expand: rows start collapsed, and a pole with many floods opens without their fields.
    const PoleFlood& flood = m_flood;
    // Relies on the constructor having installed a QVBoxLayout on the row.
    auto* column = static_cast<QVBoxLayout*>(layout());
    m_body = new QWidget(this);
    m_body->setCursor(Qt::ArrowCursor);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    // Receives the captioned box around each new field and is reused from call to call, so it has
    // to go into a layout before the next call overwrites it. The custom voltage keeps its box in
    // a member because showSummary() shows and hides it.
    QWidget* box = nullptr;
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    m_technology = PoleFormFields::dropdown(QStringLiteral("pole_flood_technology"),
        QStringLiteral("Technology"), labelsOf<PoleLightTechnology>(&Pole::technologyLabel), m_body, &box);
    first->addWidget(box, 1);
    m_voltage = PoleFormFields::dropdown(QStringLiteral("pole_flood_voltage"), QStringLiteral("Voltage"),
        labelsOf<PoleVoltage>(&voltageText), m_body, &box);
    first->addWidget(box, 1);
    body->addLayout(first);
    m_customVoltage = PoleFormFields::textField(QStringLiteral("pole_flood_custom_voltage"),
        QStringLiteral("Custom Voltage"), QStringLiteral("Enter voltage..."), QString(),
        PoleFormFields::Filter::none, m_body, &m_customVoltageBox);
    body->addWidget(m_customVoltageBox);
    auto* last = new QHBoxLayout;
    last->setSpacing(12);
    m_wattage = PoleFormFields::textField(QStringLiteral("pole_flood_wattage"), QStringLiteral("Wattage"),
        QString(), QStringLiteral("W"), PoleFormFields::Filter::decimal, m_body, &box);
    last->addWidget(box, 1, Qt::AlignTop);
    m_colorTemp
        = PoleFormFields::dropdown(QStringLiteral("pole_flood_color_temp"), QStringLiteral("Color Temp"),
            labelsOf<ColorTemperature>(&Fixture::colorTemperatureLabel), m_body, &box);
    last->addWidget(box, 1, Qt::AlignTop);
    body->addLayout(last);
    column->addWidget(m_body);

    // Index and enum value are treated as the same number here and in emitChange(), so the labels
    // must stand in enum order starting at 0: picking the third entry stores the value 2.
    m_technology->setCurrentIndex(static_cast<int>(flood.technology));
    m_voltage->setCurrentIndex(static_cast<int>(flood.voltage));
    m_colorTemp->setCurrentIndex(static_cast<int>(flood.colorTemp));
    m_wattage->setText(decimalText(flood.wattage));
    m_customVoltage->setText(flood.customVoltage.value_or(QString()));
    enableFields();
    // The fields are filled before this, and activated and textEdited fire only for user input, so
    // loading values does not report a change.
    connect(m_technology, &QComboBox::activated, this, &PoleFloodRow::emitChange);
    connect(m_voltage, &QComboBox::activated, this, &PoleFloodRow::emitChange);
    connect(m_colorTemp, &QComboBox::activated, this, &PoleFloodRow::emitChange);
    connect(m_wattage, &QLineEdit::textEdited, this, &PoleFloodRow::emitChange);
    connect(m_customVoltage, &QLineEdit::textEdited, this, &PoleFloodRow::emitChange);

    // Made after the whole form, the fields would join the end of the window's Tab chain.
    const QList<QWidget*> stops = focusStops();
    // Chains each stop behind the one before it, starting at the row itself, so Tab goes from the
    // header into the fields.
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
    // Now that the body exists, this call also hides the custom voltage box unless the voltage is
    // "other".
    showSummary();
}

void PoleFloodRow::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    // A button that went away cannot keep the focus.
    if (readOnly && focusPart() != static_cast<int>(Part::header) && focusPart() != 0)
        setFocusPart(static_cast<int>(Part::header));
    enableFields();
    update();
}

void PoleFloodRow::enableFields()
{
    // Without a body there is nothing to switch yet. ensureBody() calls this again, so a row made
    // read-only while collapsed still opens with disabled fields.
    if (!m_body)
        return;
    for (QWidget* w :
        std::initializer_list<QWidget*>{m_technology, m_voltage, m_colorTemp, m_wattage, m_customVoltage})
        w->setEnabled(!m_readOnly);
}

QList<QWidget*> PoleFloodRow::focusStops() const
{
    QList<QWidget*> stops{const_cast<PoleFloodRow*>(this)};
    if (m_body) {
        // Follows the fields as laid out, left to right and top to bottom. A new field has to be
        // added here as well to get its place in the Tab chain.
        stops << m_technology << m_voltage << m_customVoltage << m_wattage << m_colorTemp;
    }
    return stops;
}

void PoleFloodRow::setIndex(int index)
{
    // The index counts from 0 and the title from 1, so index 0 reads "Flood 1". An unchanged title
    // skips the update, which keeps repeated calls cheap.
    const QString title = QStringLiteral("Flood %1").arg(index + 1);
    if (title != m_title) {
        m_title = title;
        setProperty("shownTexts", QStringList{m_title, m_summary});
        focusPartChanged(); // the accessible name carries the title
        update();
    }
}

void PoleFloodRow::setExpanded(bool expanded)
{
    if (expanded) {
        ensureBody();
    }
    m_expanded = expanded;
    // Collapsing hides the body but keeps it, with whatever was typed. A row that was never
    // expanded has none to hide.
    if (m_body) {
        m_body->setVisible(expanded);
    }
    update();
}

void PoleFloodRow::showSummary()
{
    // With a body the combo boxes are the source, not m_flood. emitChange() depends on this, as it
    // calls here before it has updated m_flood.
    const auto technology
        = m_body ? static_cast<PoleLightTechnology>(m_technology->currentIndex()) : m_flood.technology;
    const auto voltage = m_body ? static_cast<PoleVoltage>(m_voltage->currentIndex()) : m_flood.voltage;
    const auto colorTemp
        = m_body ? static_cast<ColorTemperature>(m_colorTemp->currentIndex()) : m_flood.colorTemp;
    m_summary = Pole::technologyLabel(technology) + QStringLiteral(" • ") + voltageLabel(voltage)
        + QStringLiteral(" • ") + Fixture::colorTemperatureLabel(colorTemp);
    // The header texts are painted, so no child widget carries them; the property makes them
    // readable from outside.
    setProperty("shownTexts", QStringList{m_title, m_summary});
    focusPartChanged();
    if (m_body) {
        m_customVoltageBox->setVisible(voltage == PoleVoltage::other);
    }
    update(partRect(Part::header));
}

void PoleFloodRow::emitChange()
{
    showSummary();
    m_flood.technology = static_cast<PoleLightTechnology>(m_technology->currentIndex());
    m_flood.voltage = static_cast<PoleVoltage>(m_voltage->currentIndex());
    m_flood.colorTemp = static_cast<ColorTemperature>(m_colorTemp->currentIndex());
    const QString custom = m_customVoltage->text().trimmed();
    // Custom text is kept only for the voltage "other" and only if something is left after
    // trimming: " 347 " is stored as "347", blanks as no value. With another voltage the record
    // loses the text but the hidden field keeps it, so going back to "other" restores it.
    m_flood.customVoltage = m_flood.voltage == PoleVoltage::other && !custom.isEmpty()
        ? std::optional<QString>(custom)
        : std::nullopt;
    // The field refuses what does not read; a point alone (the start of ".5") is none.
    m_flood.wattage = parseDecimal(m_wattage->text());
    // Stamped for each edit, which for the text fields means each keystroke.
    m_flood.updatedAt = QDateTime::currentDateTime();
    Q_EMIT changed(m_flood);
}

void PoleFloodRow::focusPartChanged()
{
    // Where the ring is drawn, for whoever checks that the focus can be seen (a small button's ring is
    // plain to see though it changes little of the whole row).
    setProperty("focusedPartRect", partRect(static_cast<Part>(focusPart())));
    switch (static_cast<Part>(focusPart())) {
    case Part::duplicate:
        setAccessibleName(QStringLiteral("Duplicate flood"));
        break;
    case Part::remove:
        setAccessibleName(QStringLiteral("Remove flood"));
        break;
    // Covers the header as well as no focused part, so the row is announced by title and summary
    // unless a button has the focus.
    default:
        setAccessibleName(m_title + QStringLiteral(", ") + m_summary);
        break;
    }
}

void PoleFloodRow::press(int part)
{
    // Duplicate and remove may end with this row taken off the form: emit last.
    switch (static_cast<Part>(part)) {
    case Part::header:
        setExpanded(!m_expanded);
        break;
    case Part::duplicate:
        Q_EMIT duplicateRequested(m_flood.id);
        break;
    case Part::remove:
        Q_EMIT removeRequested(m_flood.id);
        break;
    case Part::none:
        break;
    }
}

bool PoleFloodRow::event(QEvent* event)
{
    // Painted parts have no tooltips of their own, so the tip is chosen from the pointer position.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Part part = partUnder(help->pos());
        QString tip;
        QRect area;
        if (part == Part::duplicate || part == Part::remove) {
            tip = part == Part::duplicate ? QStringLiteral("Duplicate flood")
                                          : QStringLiteral("Remove flood");
            // Bounds the tip to the button, so that it goes away once the pointer leaves it. The
            // caret's tip below passes an empty area instead.
            area = partRect(part);
        } else if (part == Part::header && help->pos().x() >= width() - padRight - buttonSide) {
            tip = m_expanded ? QStringLiteral("Hide flood settings") : QStringLiteral("Show flood settings");
        }
        if (tip.isEmpty()) {
            // Removes a tip left from a button when the pointer now rests on a spot without one.
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), tip, this, area);
        }
        return true;
    }
    return PaintedParts::event(event);
}

void PoleFloodRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(AppColors::border), 1));
    p.setBrush(QColor(AppColors::card));
    // The half pixel inset puts the one pixel border on whole pixels, so antialiasing does not
    // blur it or cut it at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const int header = headerHeight();
    if (m_expanded) {
        p.drawLine(QPointF(1, header), QPointF(width() - 1, header));
    }

    const auto lit = static_cast<Part>(litPart());
    // Only the two buttons light up under the pointer, stronger while held down; the header gets
    // no highlight although it can be clicked.
    if (lit == Part::duplicate || lit == Part::remove) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, isHeldDown() ? 22 : 12));
        p.drawRoundedRect(QRectF(partRect(lit)), 8, 8);
    }

    p.setFont(AppFonts::iconFont(iconSide));
    p.setPen(QColor(AppColors::gold));
    p.drawText(QRect(padLeft, 0, iconSide, header), Qt::AlignCenter, AppFonts::iconText(AppIcons::lamp));

    const int expandLeft = width() - padRight - buttonSide;
    // Without the buttons the text may run up to the caret. In a row 400 wide the text starts at
    // 48 and has 206 pixels when editable, 298 when read-only.
    const int buttonsLeft = m_readOnly ? expandLeft : partRect(Part::duplicate).left();
    const int textLeft = padLeft + iconSide + gap;
    // A very narrow row would make this negative; it stops at 0.
    const int textWidth = std::max(0, buttonsLeft - gap - textLeft);
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics summaryMetrics(summaryFont());
    const int top = (header - (titleMetrics.height() + 2 + summaryMetrics.height())) / 2;
    p.setFont(titleFont());
    p.setPen(QColor(AppColors::textPrimary));
    p.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    p.setFont(summaryFont());
    p.setPen(QColor(AppColors::textSecondary));
    p.drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, summaryMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        summaryMetrics.elidedText(m_summary, Qt::ElideRight, textWidth));

    p.setFont(AppFonts::iconFont(18));
    if (!m_readOnly) {
        p.setPen(QColor(AppColors::textSecondary));
        p.drawText(partRect(Part::duplicate), Qt::AlignCenter, AppFonts::iconText(AppIcons::squares));
        p.setPen(QColor(AppColors::error));
        p.drawText(partRect(Part::remove), Qt::AlignCenter, AppFonts::iconText(AppIcons::trash));
    }
    p.setPen(QColor(AppColors::textSecondary));
    p.drawText(QRect(expandLeft, (header - buttonSide) / 2, buttonSide, buttonSide), Qt::AlignCenter,
        AppFonts::iconText(m_expanded ? AppIcons::caretUp : AppIcons::caretDown));

    if (showsFocusRing()) {
        p.setPen(QPen(QColor(AppColors::gold), 2));
        p.setBrush(Qt::NoBrush);
        const auto focused = static_cast<Part>(focusPart());
        if (focused == Part::header) {
            // The ring is drawn inside its part so the row's edge does not clip it, and the corner
            // radius shrinks by the inset to stay parallel to the outline: 12 less 3 here, 8 less
            // 1 for a button.
            p.drawRoundedRect(QRectF(partRect(Part::header)).adjusted(3, 3, -3, -3), 9, 9);
        } else {
            p.drawRoundedRect(QRectF(partRect(focused)).adjusted(1, 1, -1, -1), 7, 7);
        }
    }
}
