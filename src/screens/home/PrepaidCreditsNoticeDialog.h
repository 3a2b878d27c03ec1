#pragma once

#include <QWidget>

// The notice shown before a new audit when the company's prepaid audit credits are used up.
// It only informs: Continue is always possible.
class PrepaidCreditsNoticeDialog : public QWidget
{
    Q_OBJECT

public:
    PrepaidCreditsNoticeDialog(double auditRate, QWidget* parent);

Q_SIGNALS:
    // true for Continue, false for Cancel.
    void finished(bool proceed);
};
