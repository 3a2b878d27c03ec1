#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "cloud/lookup/ChatCompletionsClient.h"
#include "core/photos/PhotoSourceCheck.h"
#include "core/services/ImageAnalysisService.h"
#include "model/Result.h"

// The image prepared for one request: the file's bytes unchanged and their media type.
struct AnalysisImage
{
    QByteArray bytes;
    QString mimeType;
};

// An image ready to send, or why there is none.
using LoadedImage = Result<AnalysisImage>;

// Sends a label photograph with a fixed instruction to the vision model of the chat-completions service
// and reads the model's answer. Holds no state between calls: every attempt loads the image again.
class ImageAnalysis : public ImageAnalysisService
{
    Q_OBJECT

public:
    struct Options
    {
        // The file a local reference names when it lies in the application's own photo folders, or none:
        // a path from a record or a cloud row must never make the application read an arbitrary file.
        std::function<std::optional<QString>(const QString&)> ownedLocalPath;
        // A signed download address of a storage path in the photo bucket, or none.
        std::function<QCoro::Task<std::optional<QUrl>>(QString)> signedUrl;
        // For downloads of cloud and web images.
        QPointer<QNetworkAccessManager> network;
        // Model calls and downloads, each.
        int timeoutMs = 30000;
        int retryPauseMs = 500;
        // A larger file is refused before anything is sent.
        qint64 maxImageBytes = kMaxPhotoBytes;
    };

    static constexpr int kFixtureAttempts = 10;

    ImageAnalysis(ChatCompletionsClient client, Options options, QObject* parent = nullptr);

    QCoro::Task<PartNumberResult> analyzeWithRetries(QString reference) override;
    QCoro::Task<PartNumberResult> analyzeFixtureImage(QString reference) override;
    QCoro::Task<PartNumberResult> analyzePoleImage(QString reference) override;

    QCoro::Task<PartNumberResult> analyzeImage(QString reference, QString instruction);
    QCoro::Task<LoadedImage> loadImage(QString reference);
    QCoro::Task<LoadedImage> loadLocalImage(QString path);
    QCoro::Task<LoadedImage> loadCloudImage(QString storagePath);
    QCoro::Task<LoadedImage> loadWebImage(QUrl address);

    static const QString& fixtureInstruction();
    static const QString& poleInstruction();
    // The request body, its keys in the service's documented order.
    static QByteArray requestBody(
        const QString& instruction, const QString& mimeType, const QByteArray& bytes);
    // The model's answer text; an answer without a readable object is a value without numbers.
    static PartNumberResult parseResponse(const QString& answer);
    static std::optional<QString> cleanAnalysisValue(const QJsonValue& value);
    static bool isStoragePath(const QString& reference);
    static bool isWebAddress(const QString& reference);

private:
    QCoro::Task<LoadedImage> download(QUrl address);
    LoadedImage checked(QByteArray bytes) const;

    ChatCompletionsClient m_client;
    Options m_options;
};
