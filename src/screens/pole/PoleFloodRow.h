#pragma once

// One flood of the pole editor: a card whose header names the flood and sums up its settings, and whose
// body (shown when expanded) edits technology, voltage, wattage and colour temperature. It is made for
// one flood id and keeps editing that flood wherever the list moves it; every change is reported with
// changed() as the whole new flood.

#include <QWidget>

#include "model/PoleFlood.h"

class PlainLabel;
class QComboBox;
class QLineEdit;
class QToolButton;

class PoleFloodRow : public QWidget
{
    Q_OBJECT

public:
    PoleFloodRow(const PoleFlood& flood, int index, bool readOnly, QWidget* parent = nullptr);

    const QString& floodId() const { return m_flood.id; }
    void setIndex(int index);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void changed(const PoleFlood& flood);
    void duplicateRequested(const QString& floodId);
    void removeRequested(const QString& floodId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ensureBody();
    void emitChange();
    void showSummary();

    PoleFlood m_flood;
    bool m_expanded = false;
    QWidget* m_header;
    PlainLabel* m_title;
    PlainLabel* m_summary;
    QToolButton* m_expand;
    bool m_readOnly = false;
    QWidget* m_body = nullptr;
    QComboBox* m_technology = nullptr;
    QComboBox* m_voltage = nullptr;
    QComboBox* m_colorTemp = nullptr;
    QLineEdit* m_wattage = nullptr;
    QLineEdit* m_customVoltage = nullptr;
    QWidget* m_customVoltageBox = nullptr;
};
