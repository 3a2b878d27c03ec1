#pragma once

// The window's content: the dark loading page while the bootstrap runs (it starts once that page has
// been drawn), the error page when readiness itself could not be computed, then the application view
// (the navigator on the route table at "/") for the rest of the process, whatever the bootstrap's result.

#include <QPointer>
#include <QWidget>

#include "app/AppReadiness.h"
#include "core/providers/ProviderContainer.h"
#include "ui/router/Navigator.h"

class AppRoot : public QWidget
{
    Q_OBJECT

public:
    explicit AppRoot(ProviderContainer& providers, QList<RouteDefinition> routes, QWidget* parent = nullptr);

    enum class Stage { loading, initError, app };
    Stage stage() const { return m_stage; }
    Navigator* navigator() const { return m_navigator; }
    QWidget* currentPage() const { return m_page; }
    // The orientations the last run of the rule asked for (desktop windows ignore them).
    int orientationRuleRuns() const { return m_orientationRuns; }

    // How long a shown window that is never drawn waits before starting the bootstrap anyway.
    static constexpr int undrawnStartDelayMs = 500;

Q_SIGNALS:
    void stageChanged(AppRoot::Stage stage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startBootstrap();
    void showReadiness(AppReadiness::State state);
    void showStage(Stage stage);
    void scheduleOrientationRule();
    void applyOrientationRule();

    ProviderContainer& m_providers;
    QList<RouteDefinition> m_routes;
    QPointer<AppReadiness> m_readiness;
    QPointer<QWidget> m_page;
    QPointer<Navigator> m_navigator;
    Stage m_stage = Stage::loading;
    bool m_bootstrapStarted = false;
    int m_orientationRuns = 0;
};

// The page shown while the bootstrap runs: the dark background and a gold progress ring.
QWidget* buildLoadingPage(QWidget* parent = nullptr);
// The page shown when readiness could not be computed: the error icon and "Failed to initialize app".
QWidget* buildInitErrorPage(QWidget* parent = nullptr);
