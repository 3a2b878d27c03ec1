#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include "support/places/LoopbackHttpServer.h"

// A strict stand-in of the chat-completions service as the utility lookup and the label-photo analysis
// speak it. It checks the method, path, headers (Content-Type before Authorization) and the exact shape of
// the body; a request that breaks a rule is answered 400 and listed in violations(). Utility answers are
// scripted by the location text of the prompt, vision answers in the order the requests come. It also
// serves files by GET under /files/, for the downloads of cloud and web images.
class ChatStandIn : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* key = "chat-test-key";

    explicit ChatStandIn(QObject* parent = nullptr);

    bool start() { return m_server.start(); }
    QString baseUrl() const { return m_server.baseUrl(); }

    // The model's message content for a location text ("62704, Springfield, IL").
    void setContent(const QString& location, const QString& content);
    // A whole scripted answer (status, raw body, delay) for a location text.
    void scriptAnswer(const QString& location, LoopbackHttpServer::Answer answer);
    // Wraps a content text in a chat-completions answer body.
    static QByteArray answerBody(const QString& content);

    // One vision request as the stand-in read it: the instruction text and the image of its data address.
    struct VisionRequest
    {
        QString instruction;
        QString mimeType;
        QByteArray image;
    };

    // The two instruction texts the analysis may send, as the service's users agreed them.
    static QString fixtureInstruction();
    static QString poleInstruction();
    // The answers to the next vision requests, one each in order; past them the default answers.
    void scriptVision(const QList<LoopbackHttpServer::Answer>& answers) { m_visionAnswers = answers; }
    void setVisionDefault(const LoopbackHttpServer::Answer& answer) { m_visionDefault = answer; }
    const QList<VisionRequest>& visionRequests() const { return m_visionRequests; }
    // Served at GET /files/<path>; any other file is 404.
    void serveFile(const QString& path, const LoopbackHttpServer::Answer& answer)
    {
        m_files.insert(path, answer);
    }

    const QList<LoopbackHttpServer::Request>& requests() const { return m_server.requests(); }
    // The location texts asked for, in order.
    const QStringList& askedLocations() const { return m_locations; }
    const QStringList& violations() const { return m_violations; }
    LoopbackHttpServer& server() { return m_server; }

private:
    LoopbackHttpServer::Answer handle(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Answer refuse(const QString& why);
    LoopbackHttpServer::Answer handleVision(
        const LoopbackHttpServer::Request& request, const QJsonObject& body);

    LoopbackHttpServer m_server;
    QHash<QString, QString> m_contents;
    QHash<QString, LoopbackHttpServer::Answer> m_scripted;
    QStringList m_locations;
    QList<LoopbackHttpServer::Answer> m_visionAnswers;
    LoopbackHttpServer::Answer m_visionDefault{200, answerBody(QStringLiteral("{}"))};
    QList<VisionRequest> m_visionRequests;
    QHash<QString, LoopbackHttpServer::Answer> m_files;
    QStringList m_violations;
};
