#pragma once

#include <QObject>

// What every notifier publishes: `changed` once for each new state, read back with state(). A listener
// connects with a context object (connect(&notifier, &NotifierBase::changed, this, ...)) and holds the
// notifier alive with ProviderContainer::hold() while it listens.
class NotifierBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};
