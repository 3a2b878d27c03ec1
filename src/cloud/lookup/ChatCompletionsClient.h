#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include "cloud/lookup/OutsideServiceSettings.h"
#include "model/Result.h"

// The status and body of an answer of the chat-completions service, whatever the status.
struct ChatCompletionsAnswer
{
    int status = 0;
    QByteArray body;
};

// One call of the chat-completions service: its answer, or an Error saying why none arrived: kind Network
// when it was sent and went unanswered (unreachable, timed out, too large) or no network access was
// given, kind Usage when no address and key are set up. The key never appears in it.
using ChatCompletionsReply = Result<ChatCompletionsAnswer>;

// The one way to the chat-completions service, for the utility lookup and the image analysis: the
// deployment's address and key, POST to /v1/chat/completions with the bearer key, and a deadline for the
// whole call, body included.
class ChatCompletionsClient
{
public:
    ChatCompletionsClient(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint);

    const OutsideServiceEndpoint& endpoint() const { return m_endpoint; }
    bool isUsable() const { return m_network && m_endpoint.isUsable(); }

    // `body` is sent as it stands. `timeoutMs` 0 takes the endpoint's own time-out (0 there: none).
    QCoro::Task<ChatCompletionsReply> post(QByteArray body, int timeoutMs = 0) const;

    // The "content" of the first choice's message in an answer body; empty where "choices", its first
    // element, "message" or "content" is missing or null. An Error of this device (kind Local) for a body
    // that is not a JSON object, an empty or non-list "choices", or a content that is not a text.
    static Result<QString> firstChoiceContent(const QByteArray& body);

private:
    QPointer<QNetworkAccessManager> m_network;
    OutsideServiceEndpoint m_endpoint;
};
