#pragma once

#include <QHash>
#include <QStringList>

#include "core/services/ImageAnalysisService.h"

// Answers a label photo only when the test releases it, with the answer set for its reference (a result
// without values when none was set), so the test decides what happens while the reading runs.
class GatedImageAnalysis : public ImageAnalysisService
{
    Q_OBJECT

public:
    QStringList asked;
    QHash<QString, PartNumberResult> answers;

    void release(const QString& reference) { Q_EMIT released(reference); }

    QCoro::Task<PartNumberResult> analyzePoleImage(QString reference) override;
    QCoro::Task<PartNumberResult> analyzeWithRetries(QString reference) override;
    QCoro::Task<PartNumberResult> analyzeFixtureImage(QString reference) override;

Q_SIGNALS:
    void released(const QString& reference);
};
