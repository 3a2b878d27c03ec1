#pragma once

#include <QWidget>

#include "model/SessionEnums.h"

class QVariantAnimation;

// The header's cloud icon: one glyph and colour per sync status, turning while a sync runs.
// A tap while the status is error asks for a sync run.
class SyncStatusIndicator : public QWidget
{
    Q_OBJECT

public:
    // `spin` is the home screen's 800-ms turn; it runs only while the status is syncing.
    SyncStatusIndicator(SyncStatus status, QVariantAnimation* spin, QWidget* parent);

    static QString tooltipFor(SyncStatus status);
    static QColor colorFor(SyncStatus status);
    static char32_t glyphFor(SyncStatus status);

    QSize sizeHint() const override { return {36, 36}; }

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SyncStatus m_status;
    QVariantAnimation* m_spin;
};
