#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QRgb>

#include <functional>
#include <memory>
#include <optional>

#include "core/records/ProjectDetailState.h"
#include "core/services/CollaborationState.h"
#include "model/Result.h"
#include "ui/collaboration/CollaborationBanner.h"
#include "ui/widgets/DetailPage.h"
#include "ui/widgets/DetailScreen.h"

class KeyedList;
class LiveBadge;
class NoticeSlot;
class PhosphorIcon;
class PlainLabel;
class ProjectCard;
class ProjectDetailController;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The audit screen: the audit's card, its areas, and the actions that add areas, complete the audit
// and edit its details. It shows what the audit's ProjectDetailController publishes, asks for what a
// flow needs (a sheet, a confirmation) and hands the rest to the controller. It keeps nothing of its
// own beyond the people viewing the audit. A change updates the parts it touches: the area list keeps
// its rows, its scroll position and the keyboard focus.
class ProjectScreen : public DetailScreen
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

    const ProjectDetailState& state() const;
    const QList<Collaborator>& collaborators() const { return m_collaborators; }
    bool isReadOnly() const { return state().isReadOnly(); }
    bool canEditProject() const { return state().canEditProject(); }
    // "Complete Changes" and "Add Area", "Complete" and "Add Area", "Add Area" alone, or nothing.
    QStringList floatingActionLabels() const;

    // The audit and its areas read again.
    QCoro::Task<> refresh() override;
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A form's write; false, with the failure as a notice, when the database refused it.
    bool writeOrSay(
        const std::function<Result<std::monostate>(ProjectDetailController&)>& write, const QString& failure);

    QCoro::Task<> load();
    void onCollaborationState(const CollaborationState& state);
    void disposeControllerOnce();
    QCoro::Task<bool> clearPresenceMarker();
    QString ownerName() const;
    void refuse(const QString& text);

    void render() override;
    QWidget* buildAuditPage();
    void updateAuditPage();
    void updateAreaList();
    QWidget* buildAppBar();
    void updateAppBar();
    // Icon-only actions on a narrow window.
    void fitAppBarActions(QWidget* bar) const;
    QRgb cloudColor() const;
    QStringList viewerNames() const;
    CollaborationBanner::Input bannerInput() const;
    CollaborationBanner* buildCollaborationBanner();
    LiveBadge* buildLiveBadge();
    QWidget* buildAreaList();
    QWidget* makeAreaCard(const QString& areaId, QWidget* parent);
    QWidget* buildEmptyAreas();
    QList<DetailPage::FloatingAction> floatingActions();
    QWidget* buildCompleteDialog(bool changes);
    std::function<void()> leave() override;
    // The line under the app bar that says the cloud is not answering, or why a session stays open;
    // empty when there is nothing to say.
    QString noticeText() const;
    void placeFloatingActions();

    QString m_projectId;
    Options m_options;
    std::shared_ptr<ProjectDetailController> m_controller;
    bool m_controllerDisposed = false;
    QList<Collaborator> m_collaborators;
    QMetaObject::Connection m_collaborationSubscription;
    // A live session is being started or ended.
    bool m_sessionChanging = false;

    // The parts of the audit page, made with the page and brought up to date in place.
    QVBoxLayout* m_pageColumn = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPointer<PhosphorIcon> m_cloudIcon;
    QPointer<PlainLabel> m_title;
    QPointer<LiveBadge> m_liveBadge;
    QPointer<CollaborationBanner> m_banner;
    QPointer<NoticeSlot> m_notice;
    QPointer<ProjectCard> m_card;
    QPointer<PlainLabel> m_areaCount;
    QPointer<PlainLabel> m_unreadableAreas;
    QPointer<QStackedWidget> m_areaStack;
    QPointer<QScrollArea> m_areaScroll;
    QPointer<KeyedList> m_areaList;
    DetailPage::FloatingCorner m_floating;
};
