#pragma once

#include <QWidget>

#include "core/controllers/SyncIndicatorController.h"

class QVariantAnimation;

// The header's cloud icon: one glyph and colour per state of the sync, turning while a sync runs.
// A tap while the last run failed asks for a sync run.
class SyncStatusIndicator : public QWidget
{
    Q_OBJECT

public:
    using Shown = SyncIndicatorController::Shown;

    // `spin` is the home screen's 800-ms turn; it runs only while a sync runs.
    SyncStatusIndicator(
        const SyncIndicatorController::Facts& facts, QVariantAnimation* spin, QWidget* parent);

    // The sync's new state, shown in place.
    void setFacts(const SyncIndicatorController::Facts& facts);

    static QString tooltipFor(Shown shown, int pendingCount);
    static QColor colorFor(Shown shown);
    static char32_t glyphFor(Shown shown);

    QSize sizeHint() const override { return {36, 36}; }

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Shown m_shown;
    QVariantAnimation* m_spin;
    bool m_ringMade = false;
};
