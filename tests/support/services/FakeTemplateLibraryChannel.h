#pragma once

#include <QStringList>

#include "core/services/TemplateLibraryChannel.h"

// Records what the controller asks of its channel; `change()` stands for a change on a template table.
class FakeTemplateLibraryChannel : public TemplateLibraryChannel
{
public:
    QStringList subscribed;
    int unsubscribed = 0;
    // While set, a subscribe waits, as one on a slow network does.
    bool holdSubscribe = false;

    QCoro::Task<> subscribe(QString schema) override;
    QCoro::Task<> unsubscribe() override;
    void change() { Q_EMIT templatesChanged(); }
};
