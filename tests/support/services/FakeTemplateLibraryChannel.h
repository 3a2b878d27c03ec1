#pragma once

#include <QStringList>

#include "core/services/TemplateLibraryChannel.h"

// Records what the controller asks of its channel; `change()` stands for a change on a template table.
class FakeTemplateLibraryChannel : public TemplateLibraryChannel
{
public:
    QStringList subscribed;
    int unsubscribed = 0;

    QCoro::Task<> subscribe(QString schema) override;
    QCoro::Task<> unsubscribe() override;
    void change() { Q_EMIT templatesChanged(); }
};
