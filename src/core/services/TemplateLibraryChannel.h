#pragma once

// The company's templates channel as the library's controller holds it: one slot, replaced by each
// subscribe, saying `templatesChanged` for every change on either company template table.
//   auto channel = providers.read(templateLibraryChannelFactoryProvider)();
//   connect(channel.get(), &TemplateLibraryChannel::templatesChanged, this, &Controller::scheduleRefresh);

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "core/providers/Provider.h"

class TemplateLibraryChannel : public QObject
{
    Q_OBJECT

public:
    // Leaves the channel held so far, then opens the one of this company schema.
    virtual QCoro::Task<> subscribe(QString schema) = 0;
    // Leaves the channel held; nothing is said after this.
    virtual QCoro::Task<> unsubscribe() = 0;

Q_SIGNALS:
    void templatesChanged();
};

// A device without a backend: nothing is ever said.
class UnconfiguredTemplateLibraryChannel : public TemplateLibraryChannel
{
    Q_OBJECT

public:
    QCoro::Task<> subscribe(QString schema) override;
    QCoro::Task<> unsubscribe() override;
};

using TemplateLibraryChannelFactory = std::function<std::shared_ptr<TemplateLibraryChannel>()>;

// Makes one channel slot per library controller; the unconfigured one until the composition supplies
// the realtime one.
extern const Provider<TemplateLibraryChannelFactory> templateLibraryChannelFactoryProvider;
