#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "model/Area.h"
#include "model/Result.h"

class PhotoFiles;

// The area form's values and rules: a new area or an edited one of the three kinds, its validation and
// the area it results in. The panel photos taken in the form are stored in the audit's photo folder at
// once; only their paths travel in the result. Says `changed` after every change.
class AreaFormController : public QObject
{
    Q_OBJECT

public:
    enum class Text { name, floor, description, customVoltage, customAmperage, breakers, notes };

    AreaFormController(QString projectId, std::optional<QString> projectName, std::optional<Area> editing,
        std::shared_ptr<PhotoFiles> files, QObject* parent = nullptr);

    bool isEditing() const { return m_editing.has_value(); }
    QString text(Text field) const;
    AreaType areaType() const { return m_type; }
    std::optional<PanelVoltage> panelVoltage() const { return m_voltage; }
    std::optional<PanelAmperage> panelAmperage() const { return m_amperage; }
    std::optional<PanelPhase> panelPhase() const { return m_phase; }
    bool hasSurgeProtection() const { return m_surge; }
    bool panelIsInterior() const { return m_panelIsInterior; }
    const QStringList& panelPhotoPaths() const { return m_photos; }
    bool isBusy() const { return m_busy; }
    // Something was typed, chosen or added since the form opened: a stray Escape must ask first.
    bool hasUnsavedInput() const;
    // Shown under the name once a submit found it empty; cleared by the next edit of the name.
    const std::optional<QString>& nameError() const { return m_nameError; }

    QString title() const;
    QString subtitle() const;
    QString nameLabel() const;
    QString nameHint() const;
    static std::optional<QString> areaNameValidator(const QString& text, AreaType type);

    void setText(Text field, const QString& value);
    void setAreaType(AreaType type);
    void setPanelVoltage(PanelVoltage voltage);
    void setPanelAmperage(PanelAmperage amperage);
    void setPanelPhase(PanelPhase phase);
    void setHasSurgeProtection(bool on);
    void setPanelIsInterior(bool interior);
    void setBusy(bool busy);

    // Copies the file into the audit's photo folder as the next panel photo; the error when it is refused.
    Result<QString> storePanelPhoto(const QString& sourceFile);
    // Drops the entry; the stored file stays where it is.
    void removePanelPhoto(int index);

    // The resulting area, or none (with the name's error set) while the name is empty.
    std::optional<Area> submit();

Q_SIGNALS:
    void changed();

private:
    struct Entered
    {
        QStringList texts;
        AreaType type;
        std::optional<PanelVoltage> voltage;
        std::optional<PanelAmperage> amperage;
        std::optional<PanelPhase> phase;
        bool surge;
        bool interior;
        QStringList photos;
        bool operator==(const Entered&) const = default;
    };
    Entered entered() const;
    QString trimmed(Text field) const;

    QString m_projectId;
    std::optional<QString> m_projectName;
    std::optional<Area> m_editing;
    std::shared_ptr<PhotoFiles> m_files;
    QString m_texts[7];
    AreaType m_type = AreaType::interior;
    std::optional<PanelVoltage> m_voltage;
    std::optional<PanelAmperage> m_amperage;
    std::optional<PanelPhase> m_phase;
    bool m_surge = false;
    bool m_panelIsInterior = true;
    QStringList m_photos;
    bool m_busy = false;
    std::optional<QString> m_nameError;
    Entered m_asOpened;
};
