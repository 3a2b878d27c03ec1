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
    struct Texts
    {
        QString name;
        QString title;
        QString body;
        QString confirm;
    };

    ReplaceAuditsDialog(int changes, int photos, QWidget* parent = nullptr);
    // The same question in other words; the object names are name + "_dialog", "_cancel" and "_confirm".
    explicit ReplaceAuditsDialog(const Texts& texts, QWidget* parent = nullptr);
};

// "3 changes and 1 photo"; the parts that are 0 are left out.
QString unsyncedWorkText(int changes, int photos);

QCoro::Task<bool> confirmReplacingAudits(QWidget* from, int changes, int photos);

// Asks before a real login removes the audits of demo mode, audits of which the user made or changed;
// they never go to a real company. True only for "Remove and Sign In".
QCoro::Task<bool> confirmRemovingDemoWork(QWidget* from, int audits);
