#include "support/services/FakeTemplateLibraryChannel.h"

QCoro::Task<> FakeTemplateLibraryChannel::subscribe(QString schema)
{
    subscribed.append(schema);
    co_return;
}

QCoro::Task<> FakeTemplateLibraryChannel::unsubscribe()
{
    ++unsubscribed;
    co_return;
}
