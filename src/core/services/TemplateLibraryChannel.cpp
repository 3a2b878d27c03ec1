/*
 * Supplies the silent channel and its default factory; each call of that factory makes a new
 * channel, so no two callers share a slot.
 */
#include "core/services/TemplateLibraryChannel.h"

QCoro::Task<> UnconfiguredTemplateLibraryChannel::subscribe(QString)
{
    co_return;
}

QCoro::Task<> UnconfiguredTemplateLibraryChannel::unsubscribe()
{
    co_return;
}

const Provider<TemplateLibraryChannelFactory> templateLibraryChannelFactoryProvider(
    "templateLibraryChannelFactoryProvider", ProviderLifetime::Kept,
    [](Ref&) -> TemplateLibraryChannelFactory {
        return [] { return std::make_shared<UnconfiguredTemplateLibraryChannel>(); };
    });
