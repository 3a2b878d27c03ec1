#pragma once

#include <QWidget>

#include "core/controllers/AreaDetailController.h"

class PlainLabel;
class QScrollArea;

// The "Add from Template" sheet: the audit's own templates, then the company's, each a row that closes
// the sheet with its place in local-then-global order. It opens on the device's templates; the company's
// join the list when the cloud answers, and a line says while they are read or that they could not be.
class TemplatePickerSheet : public QWidget
{
    Q_OBJECT

public:
    enum class CompanyTemplates { reading, read, failed };

    TemplatePickerSheet(const TemplateChoices& choices, bool isPole, int maxListHeight,
        QWidget* parent = nullptr, CompanyTemplates company = CompanyTemplates::read);

    // The list again, with the company's templates as they came (or the line that says they did not).
    void setChoices(const TemplateChoices& choices, CompanyTemplates company);

    // The template a result of the sheet stands for; none for any other result.
    static std::optional<TemplateChoice> chosen(const TemplateChoices& choices, const QVariant& result);

private:
    bool m_isPole;
    int m_maxListHeight;
    PlainLabel* m_count = nullptr;
    QScrollArea* m_scroll = nullptr;
};

// The notice shown when there is nothing to pick.
QWidget* makeNoTemplatesDialog(const QString& message);
