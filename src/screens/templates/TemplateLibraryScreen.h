#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <array>
#include <memory>

#include "core/records/TemplateLibraryCards.h"
#include "core/records/TemplateLibraryState.h"
#include "ui/router/Screen.h"

class KeyedList;
class PlainLabel;
class QStackedWidget;
class TemplateLibraryController;
class TemplateTabButton;
struct TemplateActionResult;

// The template library of one audit: its local templates and the company's global ones, fixtures and
// poles on two tabs, with the actions each card's rights allow. It shows what the audit's
// TemplateLibraryController publishes and keeps nothing of its own beyond the selected tab. Its
// connection to the controller ends with it, so a late refresh never reaches a closed library; a
// refresh after the first keeps the lists, their scroll position and the keyboard focus.
class TemplateLibraryScreen : public Screen
{
    Q_OBJECT

public:
    enum Tab { fixturesTab = 0, polesTab = 1 };

    TemplateLibraryScreen(const ScreenContext& context, QString projectId, QWidget* parent = nullptr);
    ~TemplateLibraryScreen() override;

    static QWidget* build(const ScreenContext& context);

    const TemplateLibraryState& state() const { return m_state; }
    // Whether the first state has arrived and the tabs are shown.
    bool isShowingLibrary() const;
    int selectedTab() const { return m_selectedTab; }
    void selectTab(int tab);
    const TemplateTab& tab(int index) const { return m_tabs[static_cast<size_t>(index)]; }

    QCoro::Task<> refresh();
    QCoro::Task<> deleteTemplate(TemplateCardModel card);
    QCoro::Task<> makeGlobal(TemplateCardModel card);
    QCoro::Task<> makeLocal(TemplateCardModel card);

Q_SIGNALS:
    // A state of the controller is on screen.
    void stateShown();
    // A card action has ended, whatever its outcome.
    void actionFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Held while one template's action runs; a second press on that template meanwhile is dropped, so
    // a double click does not make it global, or local, twice.
    class ActionHold
    {
    public:
        ActionHold(TemplateLibraryScreen* screen, QString key);
        ~ActionHold();
        ActionHold(const ActionHold&) = delete;
        ActionHold& operator=(const ActionHold&) = delete;

    private:
        QPointer<TemplateLibraryScreen> m_screen;
        QString m_key;
    };
    // None while an action on the same template is running.
    std::unique_ptr<ActionHold> holdAction(const TemplateCardModel& card);

    QCoro::Task<> load();
    void onLibraryStateChanged(const TemplateLibraryState& state);
    QCoro::Task<> report(TemplateActionResult result, QString failureText);
    void start(QCoro::Task<> task, const char* what);

    QWidget* buildLibrary();
    QWidget* buildTabPage(int index);
    QWidget* makeRow(int index, const QString& key, QWidget* parent);
    void updateRow(int index, QWidget* row, const QString& key);
    void render();
    void showTabPage(int index, bool fade);

    QString m_projectId;
    std::shared_ptr<TemplateLibraryController> m_controller;
    TemplateLibraryState m_state;
    std::array<TemplateTab, 2> m_tabs;
    int m_selectedTab = fixturesTab;
    bool m_loadFailed = false;
    QSet<QString> m_acting;

    QStackedWidget* m_body = nullptr;
    QPointer<QWidget> m_library;
    QPointer<QWidget> m_failureView;
    std::array<QPointer<TemplateTabButton>, 2> m_tabButtons;
    QPointer<QStackedWidget> m_tabPages;
    QPointer<PlainLabel> m_cloudFailedLine;
    std::array<QPointer<QStackedWidget>, 2> m_pageStates; // the empty state or the list
    std::array<QPointer<KeyedList>, 2> m_lists;
};
