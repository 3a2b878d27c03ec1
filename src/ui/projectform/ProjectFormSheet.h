#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "model/Project.h"
#include "ui/projectform/AddressSearchField.h"

class CurrentCompany;
class InlineSpinner;
class PhosphorIcon;
class PlainLabel;
class ProjectFormController;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class SettingsStore;
class SuggestionList;
class TintedBox;
class ToggleSwitch;
class UtilityLookup;

// The bottom sheet in which an audit is created ("New Audit") or its details edited ("Edit Project").
// It writes nothing: a save closes the sheet with the Project record for the caller to store.
class ProjectFormSheet : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        QPointer<PlacesClient> places;
        QPointer<UtilityLookup> utilities;
        SettingsStore* settings = nullptr;
        const CurrentCompany* company = nullptr;
    };

    struct Options
    {
        AddressSearchField::Options address;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        int revealDelayMs = 100;
        // The look change of a building-type chip and the fade of the client and notes block; 0 switches
        // at once.
        int chipLookMs = 150;
        int detailsFadeMs = 200;
        // Keeps the saved record before the sheet closes; when it answers false the sheet stays open
        // with what was typed. None: the sheet closes with the record for the caller to store.
        std::function<QCoro::Task<bool>(Project)> store;
    };

    ProjectFormSheet(
        Services services, std::optional<Project> project, Options options, QWidget* parent = nullptr);
    ProjectFormSheet(Services services, std::optional<Project> project, QWidget* parent = nullptr);

    ProjectFormController* controller() const { return m_controller; }
    AddressSearchField* addressField() const { return m_address; }

    // The date picker's range; an audit date outside it opens the picker at the nearest end.
    static QDate firstPickableDate();
    QDate lastPickableDate() const;
    QDate pickerStartDate() const;

    // The sheet's width and its least and greatest height for a window size.
    static QSize sheetWidthAndMaxHeight(const QSize& window);
    static int sheetMinHeight(const QSize& window);

Q_SIGNALS:
    void saved(const Project& project);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildBottomBar();
    QWidget* sectionHeader(char32_t icon, const QString& label, QWidget* parent);
    QLineEdit* textField(const QString& objectName, const QString& hint, QWidget* parent);
    void bindField(QLineEdit* edit, int field);
    void refresh();
    void openUtilitySuggestions();
    QCoro::Task<> pickAuditDate();
    void toggleDetails();
    void showDetailsToggle();
    void save();
    QCoro::Task<> storeAndClose(Project project);
    void closeWithoutResult();

    Services m_services;
    Options m_options;
    ProjectFormController* m_controller;
    QScrollArea* m_scroll = nullptr;
    AddressSearchField* m_address = nullptr;
    QList<QPair<QLineEdit*, int>> m_lineFields;
    QLineEdit* m_name = nullptr;
    QToolButton* m_nameClear = nullptr;
    PlainLabel* m_nameError = nullptr;
    QLineEdit* m_squareFeet = nullptr;
    QLineEdit* m_utility = nullptr;
    InlineSpinner* m_utilitySpinner = nullptr;
    PhosphorIcon* m_utilityCaret = nullptr;
    SuggestionList* m_utilitySuggestions = nullptr;
    struct ChipLook
    {
        QColor fill;
        QColor border;
        QColor content;
        qreal borderWidth = 0.5;
    };
    void setChipSelected(TintedBox* chip, bool selected);
    void paintChip(TintedBox* chip, const ChipLook& look);
    void showDetails(bool expanded);

    QList<QPair<TintedBox*, int>> m_buildingChips;
    QHash<TintedBox*, ChipLook> m_chipLooks;
    // Off while the sheet is first filled, so it opens in its final look.
    bool m_animateLooks = false;
    PlainLabel* m_dateText = nullptr;
    QWidget* m_todayChip = nullptr;
    PhosphorIcon* m_detailsCaret = nullptr;
    PlainLabel* m_detailsLead = nullptr;
    PlainLabel* m_detailsTail = nullptr;
    QWidget* m_details = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    TintedBox* m_teamRow = nullptr;
    PhosphorIcon* m_teamIcon = nullptr;
    PlainLabel* m_teamText = nullptr;
    ToggleSwitch* m_teamSwitch = nullptr;
    QPushButton* m_save = nullptr;
};

class ProviderContainer;

// The sheet's services as the application holds them.
ProjectFormSheet::Services projectFormServices(ProviderContainer& providers);

// Shows the sheet over the caller's window; returns the saved record, or none when it was closed.
// With `store`, the sheet closes only once the record has been kept (see Options::store).
QCoro::Task<std::optional<Project>> showProjectFormSheet(QWidget* from, ProjectFormSheet::Services services,
    std::optional<Project> project, std::function<QCoro::Task<bool>(Project)> store = {});
