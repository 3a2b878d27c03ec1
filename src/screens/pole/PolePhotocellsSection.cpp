/*
 * Shows a switch for having a photocell and a row of two buttons, one of them lit, for individual
 * or circuit. A tap recolours nothing itself: it emits changeRequested with an edit of the pole,
 * and the render callbacks colour both buttons from the controller's form.
 */
#include "screens/pole/PolePhotocellsSection.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/TintedBox.h"

PolePhotocellsSection::PolePhotocellsSection(const PoleEditorController& controller, QWidget* parent)
    : PoleFormSection(
        controller, QStringLiteral("Photocells"), QStringLiteral("pole_section_photocells"), parent)
{
    const auto f = [this]() -> const Pole& { return form(); };
    QVBoxLayout* photocells = column();
    addSwitch(photocells, QStringLiteral("pole_form_photocell"), QStringLiteral("Has Photocell"),
        &Pole::hasPhotocell);
    auto* selector = new QWidget(this);
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The bool tells the buttons apart and is also the value they write: the first pass makes
    // Individual (true), the second Circuit (false).
    for (bool individual : {true, false}) {
        const QString label = individual ? QStringLiteral("Individual") : QStringLiteral("Circuit");
        auto* part = makeBoxButton(label, AppIcons::none,
            {QColor(AppColors::surface), QColor(AppColors::border), QColor(AppColors::textSecondary), 8, 14,
                600, 16, 12},
            selector);
        part->setObjectName(individual ? QStringLiteral("pole_form_photocell_individual")
                                       : QStringLiteral("pole_form_photocell_circuit"));
        connect(part, &TintedBox::tapped, this, [this, individual] {
            Q_EMIT changeRequested([individual](Pole& p) { p.photocellIndividual = individual; });
        });
        auto* text = part->findChild<QLabel*>(QStringLiteral("label"));
        // Each button compares its own value with photocellIndividual, so exactly one matches:
        // when the form holds true, Individual turns gold and Circuit takes the plain colours.
        onRender([this, part, text, individual] {
            const bool on = m_controller.form().photocellIndividual == individual;
            part->setColors(on ? AppColors::withAlpha(AppColors::gold, 0.15) : QColor(AppColors::surface),
                on ? QColor(AppColors::gold) : QColor(AppColors::border));
            QPalette palette = text->palette();
            palette.setColor(
                QPalette::WindowText, on ? QColor(AppColors::gold) : QColor(AppColors::textSecondary));
            text->setPalette(palette);
        });
        row->addWidget(part, 1);
        // Overwritten on each pass, so after the loop it points to Circuit, the last button in the
        // row.
        m_lastStop = part;
    }
    photocells->addWidget(selector);
    showWhen(selector, [f] { return f().hasPhotocell; });
}
