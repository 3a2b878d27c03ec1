#pragma once

// Asks before the review login replaces this device's audits with the demo ones while some of their
// changes or photos have not reached the cloud.
//   auto asking = confirmReplacingAudits(this, changes, photos);
//   if (co_await asking) { ... }
// True only for "Replace Audits".

#include <QCoroTask>
#include <QWidget>

class ReplaceAuditsDialog : public QWidget
{
    Q_OBJECT

public:
    ReplaceAuditsDialog(int changes, int photos, QWidget* parent = nullptr);
};

// "3 changes and 1 photo"; the parts that are 0 are left out.
QString unsyncedWorkText(int changes, int photos);

QCoro::Task<bool> confirmReplacingAudits(QWidget* from, int changes, int photos);
