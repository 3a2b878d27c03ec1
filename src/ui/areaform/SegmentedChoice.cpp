/*
 * Builds a row of equally wide, tappable boxes and reports a tap by its index through chosen,
 * without selecting anything itself; the owner answers with setSelected. That call records the old
 * and the new index, and tint blends the gold fill and border of the boxes between the two, driven
 * by one shared animation. Icon and text colours do not fade: they change as soon as setSelected
 * runs.
 */
#include "ui/areaform/SegmentedChoice.h"

#include <QHBoxLayout>
#include <QVariantAnimation>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

SegmentedChoice::SegmentedChoice(const QList<Segment>& segments, QWidget* parent)
    : QWidget(parent)
{
    auto* frame = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 10, this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    for (int i = 0; i < segments.size(); ++i) {
        const Segment& segment = segments.at(i);
        auto* box = new TintedBox(Qt::transparent, Qt::transparent, 8, frame);
        box->setObjectName(segment.objectName);
        box->setTappable(true);
        box->setAccessibleName(segment.label);
        box->setMinimumHeight(40);
        auto* content = new QHBoxLayout(box);
        content->setContentsMargins(10, 6, 10, 6);
        content->setSpacing(6);
        content->addStretch(1);
        if (segment.icon) {
            auto* icon = new PhosphorIcon(segment.icon, 16, AppColors::textSecondary, box);
            // setSelected finds the icon, the leading text and the label again by their object
            // names, so a name changed here has to change there too.
            icon->setObjectName(QStringLiteral("icon"));
            content->addWidget(icon);
        }
        if (!segment.leading.isEmpty()) {
            auto* leading = new PlainLabel(segment.leading, AppTextStyles::sectionTitle().withSize(15), box);
            leading->setObjectName(QStringLiteral("leading"));
            content->addWidget(leading);
        }
        auto* label = new PlainLabel(segment.label, AppTextStyles::optionLabel().withSize(13), box);
        label->setObjectName(QStringLiteral("label"));
        content->addWidget(label);
        content->addStretch(1);
        // i is captured by value and is also the box's place in m_segments, so the owner can pass
        // it straight back to setSelected.
        connect(box, &TintedBox::tapped, this, [this, i] { Q_EMIT chosen(i); });
        row->addWidget(box, 1);
        m_segments.append(box);
    }
    m_change = new QVariantAnimation(this);
    m_change->setDuration(150);
    m_change->setStartValue(0.0);
    m_change->setEndValue(1.0);
    connect(m_change, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { tint(m_previous, value.toReal()); });
    // Not a selection, so that the first setSelected styles every segment.
    m_selected = -2;
    setSelected(-1);
}

void SegmentedChoice::tint(int from, qreal progress)
{
    const auto mixed = [progress](qreal was, qreal now, QRgb rgb) {
        return AppColors::withAlpha(rgb, was + (now - was) * progress);
    };
    for (int i = 0; i < m_segments.size(); ++i) {
        const qreal was = i == from ? 1.0 : 0.0;
        const qreal now = i == m_selected ? 1.0 : 0.0;
        m_segments.at(i)->setColors(
            mixed(0.15 * was, 0.15 * now, AppColors::gold), mixed(0.40 * was, 0.40 * now, AppColors::gold));
    }
}

void SegmentedChoice::setSelected(int index)
{
    // The form sets its choices again on every change: the same one leaves a running fade alone.
    if (index == m_selected)
        return;
    // A change the user sees fades over 150 ms; the first state and an unseen one are set at once.
    const bool fade = isVisible() && m_selected != -2;
    // Without a fade both ends are the new index, so tint has nothing to blend. tint reads
    // m_selected, which is why both members are set before it is called.
    m_previous = fade ? m_selected : index;
    m_selected = index;
    m_change->stop();
    tint(m_previous, fade ? 0.0 : 1.0);
    if (fade)
        m_change->start();
    for (int i = 0; i < m_segments.size(); ++i) {
        TintedBox* box = m_segments.at(i);
        const bool on = i == index;
        const QRgb color = on ? AppColors::gold : AppColors::textSecondary;
        // A segment built without an icon or leading text has no such child; findChild then gives
        // null and the step is skipped.
        if (auto* icon = box->findChild<PhosphorIcon*>(QStringLiteral("icon")))
            icon->setColor(color);
        for (const char* name : {"label", "leading"}) {
            if (auto* label = box->findChild<PlainLabel*>(QString::fromLatin1(name)))
                AppTextStyles::optionLabel()
                    .withSize(QLatin1String(name) == QLatin1String("leading") ? 15 : 13)
                    .withWeight(on ? 600 : 500)
                    .withColor(color)
                    .applyTo(label);
        }
    }
}
