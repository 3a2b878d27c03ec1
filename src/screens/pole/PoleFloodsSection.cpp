/*
 * Shows the controller's floods as a column of rows and brings that column in line with the list
 * on each render. Rows are looked up by flood id, so ids have to be unique, and a row stays the
 * same widget when its flood moves. Nothing here edits the list: what a row or the button asks for
 * goes out as a signal, and the outcome shows at the next render().
 */
#include "screens/pole/PoleFloodsSection.h"

#include <QPushButton>

#include <algorithm>

#include "screens/pole/PoleFloodRow.h"
#include "ui/theme/AppColors.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

PoleFloodsSection::PoleFloodsSection(
    const PoleEditorController& controller, QWidget* focusBefore, QWidget* parent)
    : PoleFormSection(
        controller, QStringLiteral("Pole Floods"), QStringLiteral("pole_section_floods"), parent)
    , m_focusBefore(focusBefore)
{
    QVBoxLayout* floods = column();
    floods->addWidget(
        italicNote(QStringLiteral("Additional fixtures mounted partway up the pole (not at the top)"), this));
    // The rows have a layout of their own, so that once render() is done a position in it is also
    // the flood's index in the list.
    m_rowColumn = new QVBoxLayout;
    m_rowColumn->setSpacing(12);
    floods->addLayout(m_rowColumn);
    m_none = new TintedBox(Qt::transparent, QColor(AppColors::border), 12, this);
    m_none->setObjectName(QStringLiteral("pole_no_floods"));
    auto* inner = new QVBoxLayout(m_none);
    inner->setContentsMargins(16, 20, 16, 20);
    auto* none = italicNote(QStringLiteral("No floods added"), m_none);
    none->setAlignment(Qt::AlignCenter);
    inner->addWidget(none);
    floods->addWidget(m_none);
    m_add = addListButton(QStringLiteral("Add Flood"), QStringLiteral("pole_form_add_flood"));
    connect(m_add, &QPushButton::clicked, this, &PoleFloodsSection::addRequested);
}

void PoleFloodsSection::render()
{
    PoleFormSection::render();
    const QList<PoleFlood>& floods = m_controller.floods();
    const bool readOnly = m_controller.isReadOnly();
    // A row removed from the keyboard takes the focus with it: hand it to the row that takes its place.
    int focusedAt = -1;
    bool focusRing = false;
    // This has to come before any row is touched, as hiding a row already moves the focus on. With
    // rows A, B, C and the focused B gone from the list, focusedAt becomes 1, which is C's index
    // in the new list.
    for (int i = 0; i < m_rowColumn->count(); ++i) {
        if (auto* row = qobject_cast<PoleFloodRow*>(m_rowColumn->itemAt(i)->widget());
            row && row->hasFocus()) {
            const bool kept = std::any_of(
                floods.cbegin(), floods.cend(), [row](const PoleFlood& f) { return f.id == row->floodId(); });
            focusedAt = kept ? -1 : i;
            focusRing = row->showsFocusRing();
        }
    }
    QSet<QString> ids;
    bool moved = false;
    for (int i = 0; i < floods.size(); ++i) {
        const PoleFlood& flood = floods[i];
        ids.insert(flood.id);
        PoleFloodRow* row = m_rows.value(flood.id);
        if (!row) {
            row = new PoleFloodRow(flood, i, readOnly, this);
            connect(row, &PoleFloodRow::changed, this, &PoleFloodsSection::floodChanged);
            connect(row, &PoleFloodRow::duplicateRequested, this, &PoleFloodsSection::duplicateRequested);
            connect(row, &PoleFloodRow::removeRequested, this, &PoleFloodsSection::removeRequested);
            m_rows.insert(flood.id, row);
            moved = true;
        }
        row->setIndex(i);
        row->setReadOnly(readOnly);
        // A new row is not in the layout yet, so indexOf() gives -1 and it is inserted too. Going
        // from A, B to A, D, B puts D at 1 and pushes B to 2, where B needs no move.
        if (m_rowColumn->indexOf(row) != i) {
            m_rowColumn->removeWidget(row);
            m_rowColumn->insertWidget(i, row);
            moved = true;
        }
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!ids.contains(it.key())) {
            PoleFloodRow* row = it.value();
            // Hidden at once because deleteLater() waits for the event loop. The row may be the
            // one whose signal led here, so it must not be deleted on the spot.
            row->hide();
            row->deleteLater();
            m_rowColumn->removeWidget(row);
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    m_none->setVisible(floods.isEmpty());
    if (moved) {
        chainFocus();
    }
    if (focusedAt >= 0) {
        // When the row at the end went, its old index is past the new list and "Add Flood" takes
        // the focus.
        QWidget* next = focusedAt < floods.size() ? static_cast<QWidget*>(m_rows.value(floods[focusedAt].id))
                                                  : static_cast<QWidget*>(m_add);
        next->setFocus(focusRing ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    m_add->setEnabled(!readOnly);
}

void PoleFloodsSection::chainFocus()
{
    // Rows are made after the form and move when floods are duplicated or removed: put their stops
    // back between the stop before the section and "Add Flood", in list order.
    QWidget* previous = m_focusBefore;
    // Walked by the list, since a QHash keeps no order. With no floods the loop does nothing and
    // "Add Flood" follows m_focusBefore directly.
    for (const PoleFlood& flood : m_controller.floods()) {
        if (PoleFloodRow* row = m_rows.value(flood.id)) {
            for (QWidget* stop : row->focusStops()) {
                QWidget::setTabOrder(previous, stop);
                previous = stop;
            }
        }
    }
    QWidget::setTabOrder(previous, m_add);
}
