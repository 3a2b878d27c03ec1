#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QListWidget;

// A list of suggestions shown under a text field, above the rest of the window, without taking the
// keyboard from the field: Up and Down move, Enter picks, Escape closes.
class SuggestionList : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int maxHeight = 200;
        int maxWidth = 0; // 0: as wide as the field
        QString objectName;
        QString rowPrefix; // drawn before every selectable row (an icon glyph)
    };

    SuggestionList(QLineEdit* anchor, Options options);
    ~SuggestionList() override;

    // Selectable rows, or one row that cannot be picked (a "nothing found" note) when `note` is set.
    void open(const QStringList& rows, const QString& note = {});
    void close();
    bool isOpen() const;
    QStringList rows() const;

Q_SIGNALS:
    void picked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> m_anchor;
    Options m_options;
    QPointer<QListWidget> m_list;
    int m_selectable = 0;
};
