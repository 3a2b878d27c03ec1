#pragma once

#include <QDateTime>
#include <QPointer>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/state/ProjectDetailState.h"
#include "core/state/services/CollaborationState.h"
#include "ui/router/Screen.h"

class ProjectDetailController;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The audit screen: the audit's card, its areas, and the actions that add areas, complete the audit
// and edit its details. It shows what the audit's ProjectDetailController produces and keeps nothing
// of its own beyond that state and the people viewing the audit.
class ProjectScreen : public Screen
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    };

    ProjectScreen(const ScreenContext& context, QString projectId, bool isCloud, Options options,
        QWidget* parent = nullptr);
    ProjectScreen(const ScreenContext& context, QString projectId, bool isCloud, QWidget* parent = nullptr);
    ~ProjectScreen() override;

    static QWidget* build(const ScreenContext& context);

    const ProjectDetailState& state() const { return m_state; }
    const QList<Collaborator>& collaborators() const { return m_collaborators; }
    bool isReadOnly() const { return m_state.isReadOnly(); }
    bool canEditProject() const { return m_state.canEditProject(); }
    // "Complete Changes" and "Add Area", "Complete" and "Add Area", "Add Area" alone, or nothing.
    QStringList floatingActionLabels() const;

    QCoro::Task<> refreshAreas();
    QCoro::Task<> addArea();
    QCoro::Task<> confirmComplete();
    QCoro::Task<> completeAudit();
    QCoro::Task<> deleteArea(Area area);
    QCoro::Task<> editProject();
    QCoro::Task<> openArea(Area area);
    QCoro::Task<> openTemplates();
    QCoro::Task<> onBack();
    void onLifecycleResumed();

    // Live sessions: the banner for every team audit and for this device's audit while a session runs;
    // the badge while someone views a shared audit.
    bool showCollaborationBanner() const;
    bool showLiveBadge() const;
    QCoro::Task<> startLiveSession();
    QCoro::Task<> endCollaboration();
    QCoro::Task<> showLiveSessionSheet();

Q_SIGNALS:
    // The state on screen has been replaced (a load, a refresh or a live update).
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> load();
    void applyControllerUpdate(const std::function<ProjectDetailState(const ProjectDetailState&)>& change);
    void onCollaborationState(const CollaborationState& state);
    void disposeControllerOnce();
    QCoro::Task<> clearPresenceMarker();
    QString ownerName() const;
    bool isShared() const;
    QCoro::Task<> pushAfterChange();
    void refuse(const QString& text);
    void setState(ProjectDetailState state);

    void render();
    QWidget* buildAppBar();
    QWidget* buildCollaborationBanner();
    QWidget* buildLiveBadge();
    QWidget* buildProjectCard();
    QWidget* buildAreaList();
    QWidget* buildEmptyAreas();
    QWidget* buildFloatingActions();
    QWidget* buildCompleteDialog(bool changes);
    QWidget* buildMessagePage(const QString& text, bool withBackButton);
    void placeFloatingActions();

    QString m_projectId;
    bool m_isCloud;
    Options m_options;
    ProjectDetailState m_state;
    std::shared_ptr<ProjectDetailController> m_controller;
    bool m_controllerDisposed = false;
    QList<Collaborator> m_collaborators;
    QMetaObject::Connection m_collaborationSubscription;
    std::optional<QString> m_loadError;

    QVBoxLayout* m_root = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_floating;
    QString m_floatingForm;
};
