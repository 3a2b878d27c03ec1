#pragma once

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "core/records/AreaDetailState.h"
#include "model/Result.h"
#include "screens/area/PanelView.h"
#include "screens/area/RecordCard.h"
#include "ui/photos/PhotoSourceSheet.h"
#include "ui/photos/PhotoTile.h"
#include "ui/widgets/DetailPage.h"
#include "ui/widgets/DetailScreen.h"

class AreaDetailController;
class KeyedList;
class NoticeSlot;
class PlainLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The area screen: an interior area's fixtures, an exterior area's fixtures and poles on two tabs, with
// quantity totals and the add menu; an electrical panel's own page. It shows what the area's
// AreaDetailController publishes, asks for what a flow needs (a confirmation, a picker) and hands the
// rest to the controller. Its lists follow the controller's pole and fixture models, and keep their
// rows: a change updates the rows it touches, so the scroll position and the keyboard focus stay.
class AreaDetailScreen : public DetailScreen
{
    Q_OBJECT

public:
    enum class Tab { fixtures = 0, poles = 1 };

    AreaDetailScreen(const ScreenContext& context, QString projectId, QString areaId, bool isCloud,
        QWidget* parent = nullptr);
    ~AreaDetailScreen() override;

    static QWidget* build(const ScreenContext& context);

    const AreaDetailState& state() const;
    std::shared_ptr<AreaDetailController> controller() const { return m_controller; }
    bool isReadOnly() const { return state().isReadOnly(); }
    Tab selectedTab() const { return m_tab; }
    void selectTab(Tab tab);
    // The add menu's two labels, template button first; empty while it is hidden.
    QStringList addMenuLabels() const;
    // The made card of a pole or fixture; null while it is not made.
    RecordCard* card(const QString& recordId) const;
    QScrollArea* listScroll(Tab tab) const;

    QCoro::Task<> refresh() override;
    QCoro::Task<> openPole(std::optional<QString> poleId);
    QCoro::Task<> openFixture(std::optional<QString> fixtureId);
    QCoro::Task<> openNewItem();
    QCoro::Task<> confirmDeletePole(Pole pole);
    QCoro::Task<> confirmDeleteFixture(Fixture fixture);
    QCoro::Task<> duplicatePole(Pole pole);
    QCoro::Task<> duplicateFixture(Fixture fixture);
    void savePoleAsTemplate(const Pole& pole);
    void saveFixtureAsTemplate(const Fixture& fixture);
    QCoro::Task<> showTemplatePicker(bool isPole);
    QCoro::Task<> editArea();
    QCoro::Task<> onBack();

    // An electrical panel's photos: the source sheet, the photos of the chosen source stored one after
    // the other, a removal after its confirmation, and the photo on its own.
    QCoro::Task<> showPanelPhotoSources();
    QCoro::Task<> addPanelPhotos(PhotoSource source);
    QCoro::Task<> confirmRemovePanelPhoto(int index);
    QCoro::Task<> showPanelPhotoViewer(QString photo);
    // Where panel photos come from; the camera screen and the gallery unless a test says otherwise.
    void setPhotoSources(PhotoSources sources) { m_photoSources = std::move(sources); }
    PanelView* panelView() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The area's own pages.
    enum class Page { lists, panel };

    QCoro::Task<> load();
    // Warms the photo addresses of an area that others see, so that the tiles scrolled to are ready.
    void precachePhotos();
    void refuse();
    void showNotice(const QString& text, bool isError);
    // Writes the edited area for the form; false, with a notice, when the database refused it.
    bool writeEditedArea(const Area& area);
    QCoro::Task<> openEditor(QString location, bool isPole, std::optional<QString> id);
    QCoro::Task<> confirmDelete(
        QString name, int quantity, QString kind, std::function<QCoro::Task<>(AreaDetailController&)> remove);
    QCoro::Task<> duplicate(std::function<QCoro::Task<QString>(AreaDetailController&)> copy);
    void saveAsTemplate(const std::function<Result<QString>(AreaDetailController&)>& save);
    QCoro::Task<> createFromTemplate(bool isPole, QString templateData);
    bool isCompact() const;

    void render() override;
    std::function<void()> leave() override;
    QWidget* buildListsPage();
    QWidget* buildPanelPage();
    void updateListsPage();
    void updateNotice();
    void updateStats();
    QWidget* buildAppBar(QWidget* parent);
    QWidget* buildSummary(QWidget* parent);
    QWidget* buildTabBar(QWidget* parent);
    QWidget* buildList(Tab tab, QWidget* parent);
    // The card of a listed record as its list's model holds it; empty when it is not listed.
    std::optional<RecordCard::Content> cardContent(Tab tab, const QString& id) const;
    QWidget* makeCard(Tab tab, const QString& id, QWidget* parent);
    void updateCard(Tab tab, QWidget* row, const QString& id);
    // Every made card again, after read-only or compact changed: its record did not.
    void updateMadeCards();
    void updateAddMenu();
    void placeAddMenu();

    QString m_projectId;
    QString m_areaId;
    std::shared_ptr<AreaDetailController> m_controller;
    Tab m_tab = Tab::fixtures;

    // The parts of the lists page, updated in place.
    QPointer<PlainLabel> m_title;
    QPointer<QWidget> m_floorChip;
    QPointer<PlainLabel> m_floorText;
    QList<QPointer<PlainLabel>> m_statValues;
    QList<QPointer<PlainLabel>> m_statLabels;
    QPointer<QPushButton> m_fixturesTab;
    QPointer<QPushButton> m_polesTab;
    QPointer<PlainLabel> m_caption;
    QPointer<NoticeSlot> m_noticeSlot;
    QPointer<QStackedWidget> m_pages;
    struct ListParts
    {
        QPointer<QStackedWidget> stack;
        QPointer<QScrollArea> scroll;
        QPointer<KeyedList> list;
    };
    ListParts m_lists[2];
    QPointer<PanelView> m_panel;
    PhotoSources m_photoSources = PhotoSources::system();
    PhotoTile::Services m_tiles;
    DetailPage::FloatingCorner m_addMenu;
    bool m_compactShown = false;
    bool m_readOnlyShown = false;
    // A template picker is being read, shown or acted on.
    bool m_pickingTemplate = false;
};
