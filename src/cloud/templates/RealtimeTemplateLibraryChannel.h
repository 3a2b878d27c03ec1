#pragma once

#include <QPointer>

#include <functional>
#include <memory>

#include "cloud/backend/RealtimeChannel.h"
#include "core/services/TemplateLibraryChannel.h"

class SupabaseClient;

// The company's templates channel on the backend client's realtime socket: every change on either
// company template table is said as templatesChanged. Without a backend client or a schema nothing is
// opened.
class RealtimeTemplateLibraryChannel : public TemplateLibraryChannel
{
    Q_OBJECT

public:
    // The backend client, or null when it has not been made yet.
    using ClientSource = std::function<std::shared_ptr<SupabaseClient>()>;

    explicit RealtimeTemplateLibraryChannel(ClientSource client = processClient());
    ~RealtimeTemplateLibraryChannel() override;

    // The process-wide client of BackendClient.
    static ClientSource processClient();

    QCoro::Task<> subscribe(QString schema) override;
    QCoro::Task<> unsubscribe() override;

    // The channel held now; null before a subscribe and after an unsubscribe.
    RealtimeChannel* channel() const { return m_channel; }

private:
    ClientSource m_clientSource;
    std::shared_ptr<SupabaseClient> m_client;
    QPointer<RealtimeChannel> m_channel;
};
