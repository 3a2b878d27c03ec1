#pragma once

// One flood of the pole editor: a card whose header names the flood and sums up its settings, and whose
// body (shown when expanded) edits technology, voltage, wattage and colour temperature. It is made for
// one flood id and keeps editing that flood wherever the list moves it; every change is reported with
// changed() as the whole new flood.
//
// The header is painted by the row itself, buttons included (a header of labels and buttons made a pole
// with many floods slow to open). It has up to three Tab stops in the one widget: the header, where Enter
// or Space opens and closes the row, and its duplicate and remove buttons.

#include "model/PoleFlood.h"
#include "screens/pole/PaintedParts.h"

class QComboBox;
class QLineEdit;

class PoleFloodRow : public PaintedParts
{
    Q_OBJECT

public:
    enum class Part { none, header, duplicate, remove };

    PoleFloodRow(const PoleFlood& flood, int index, bool readOnly, QWidget* parent = nullptr);

    const QString& floodId() const { return m_flood.id; }
    void setIndex(int index);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Who may save changes while the editor is open: a read-only row has no duplicate or remove and
    // its fields take no input.
    void setReadOnly(bool readOnly);
    // The row's widgets that Tab stops at, in the order it reads: the row (its header and buttons), then
    // the fields of the body once it has been made.
    QList<QWidget*> focusStops() const;

    QString title() const { return m_title; }
    QString summary() const { return m_summary; }
    // Where a part of the header is drawn, in the row's coordinates; empty for a button a read-only row
    // does not have.
    QRect partRect(Part part) const;
    // The part of the header that has the keyboard focus (none while the row has no focus).
    Part focusedPart() const { return hasFocus() ? static_cast<Part>(focusPart()) : Part::none; }
    using PaintedParts::showsFocusRing;

Q_SIGNALS:
    void changed(const PoleFlood& flood);
    void duplicateRequested(const QString& floodId);
    void removeRequested(const QString& floodId);

protected:
    QList<int> tabParts() const override;
    int partAt(const QPoint& at) const override;
    void press(int part) override;
    void focusPartChanged() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ensureBody();
    void enableFields();
    void emitChange();
    void showSummary();
    int headerHeight() const;
    Part partUnder(const QPoint& at) const;

    PoleFlood m_flood;
    bool m_expanded = false;
    bool m_readOnly = false;
    QString m_title;
    QString m_summary;
    QWidget* m_body = nullptr;
    QComboBox* m_technology = nullptr;
    QComboBox* m_voltage = nullptr;
    QComboBox* m_colorTemp = nullptr;
    QLineEdit* m_wattage = nullptr;
    QLineEdit* m_customVoltage = nullptr;
    QWidget* m_customVoltageBox = nullptr;
};
