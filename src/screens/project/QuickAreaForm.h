#pragma once

#include <QWidget>
#include <QCoroTask>

#include <optional>

#include "model/Area.h"

class QLineEdit;
class TintedBox;

// The smallest form that names and types a new area, until the full area form is built.
class QuickAreaForm : public QWidget
{
    Q_OBJECT

public:
    QuickAreaForm(QString projectId, std::optional<QString> projectName, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    AreaType areaType() const { return m_type; }
    void setAreaType(AreaType type);
    // The new area, or none while the name is blank.
    std::optional<Area> result() const;

private:
    void save();

    QString m_projectId;
    QLineEdit* m_name = nullptr;
    QList<QPair<TintedBox*, AreaType>> m_types;
    AreaType m_type = AreaType::interior;
};

// Shows the form as a sheet; the new area, or none when it was closed.
QCoro::Task<std::optional<Area>> showQuickAreaForm(
    QWidget* from, QString projectId, std::optional<QString> projectName);
