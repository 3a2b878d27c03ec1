#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

// Where and with which key the address and utility services are reached. These belong to the
// deployment, so they come from a configuration file or the environment, never from the program.
struct OutsideServiceEndpoint
{
    QUrl baseUrl;
    QString apiKey;
    // 0 leaves the request without a time-out of its own.
    int timeoutMs = 0;

    bool isUsable() const { return baseUrl.isValid() && !baseUrl.isEmpty() && !apiKey.isEmpty(); }
};

// Neither address is built in: a service is reached only where the deployment names it and its key.
struct OutsideServiceSettings
{
    OutsideServiceEndpoint places{{}, {}, 0};
    OutsideServiceEndpoint chatCompletions{{}, {}, 20000};
    // The label-photo analysis uses the chat-completions endpoint with a time-out of its own, for each
    // model call and each image download.
    int imageAnalysisTimeoutMs = 30000;

    // Members of the JSON object override these: "placesBaseUrl", "placesApiKey",
    // "placesTimeoutMs", "chatBaseUrl", "chatApiKey", "chatTimeoutMs", "imageAnalysisTimeoutMs".
    static OutsideServiceSettings fromJson(const QJsonObject& object, OutsideServiceSettings base);
    // The environment overrides the file: VORDA_PLACES_BASE_URL, VORDA_PLACES_API_KEY,
    // VORDA_PLACES_TIMEOUT_MS, VORDA_CHAT_BASE_URL, VORDA_CHAT_API_KEY, VORDA_CHAT_TIMEOUT_MS,
    // VORDA_IMAGE_ANALYSIS_TIMEOUT_MS.
    static OutsideServiceSettings fromEnvironment(OutsideServiceSettings base);
    // "outside_services.json" in the user's configuration folder, then the environment.
    static OutsideServiceSettings load();
};
