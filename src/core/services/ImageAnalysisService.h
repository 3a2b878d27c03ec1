#pragma once

// Reading part, serial and model numbers and the manufacturer from a label photograph
// (imageAnalysisProvider). No call throws: a failure is the result's Error, and a label the model found
// nothing on is a value without numbers.
//   auto analysis = ref.read(imageAnalysisProvider);
//   auto task = analysis->analyzeWithRetries(photoPath);
//   const PartNumberResult result = co_await task;

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

#include "core/providers/Provider.h"
#include "core/services/PartNumberResult.h"

class ImageAnalysisService : public QObject
{
    Q_OBJECT

public:
    // Fixture and lamp labels: up to 10 attempts, the first with any value wins.
    virtual QCoro::Task<PartNumberResult> analyzeWithRetries(QString reference) = 0;
    // Fixture and lamp labels, one attempt.
    virtual QCoro::Task<PartNumberResult> analyzeFixtureImage(QString reference) = 0;
    // Pole labels, one attempt.
    virtual QCoro::Task<PartNumberResult> analyzePoleImage(QString reference) = 0;
    // False when no model service is set up: the editors then say so instead of asking.
    virtual bool isConfigured() const { return true; }
};

// No model service configured: every call answers at once with a usage Error that says so.
class UnconfiguredImageAnalysis : public ImageAnalysisService
{
    Q_OBJECT

public:
    QCoro::Task<PartNumberResult> analyzeWithRetries(QString reference) override;
    QCoro::Task<PartNumberResult> analyzeFixtureImage(QString reference) override;
    QCoro::Task<PartNumberResult> analyzePoleImage(QString reference) override;
    bool isConfigured() const override { return false; }
};

extern const Provider<std::shared_ptr<ImageAnalysisService>> imageAnalysisProvider;
