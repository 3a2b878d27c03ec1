/*
 * Provides the default image analysis, which answers each request with the same usage Error and
 * ignores the image argument.
 */
#include "core/services/ImageAnalysisService.h"

namespace {

PartNumberResult notConfigured()
{
    return Error::usage(QStringLiteral("Image analysis is not configured"));
}

} // namespace

// Nothing is awaited and no retry takes place: the refusal is the final answer.
QCoro::Task<PartNumberResult> UnconfiguredImageAnalysis::analyzeWithRetries(QString)
{
    co_return notConfigured();
}

QCoro::Task<PartNumberResult> UnconfiguredImageAnalysis::analyzeFixtureImage(QString)
{
    co_return notConfigured();
}

QCoro::Task<PartNumberResult> UnconfiguredImageAnalysis::analyzePoleImage(QString)
{
    co_return notConfigured();
}

// The default is a real object, so callers get an Error result to handle rather than a null
// pointer.
const Provider<std::shared_ptr<ImageAnalysisService>> imageAnalysisProvider(
    "imageAnalysisProvider", ProviderLifetime::Kept, [](Ref&) -> std::shared_ptr<ImageAnalysisService> {
        return std::make_shared<UnconfiguredImageAnalysis>();
    });
