#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "model/Area.h"
#include "ui/photos/PhotoTile.h"

class PlainLabel;
class QScrollArea;
class QVBoxLayout;

// An electrical panel's page: its header, ratings (voltage, amperage, phase), photos, breakers and notes.
// It shows what it is given and says what was asked for; the area screen does the rest.
class PanelView : public QWidget
{
    Q_OBJECT

public:
    PanelView(PhotoTile::Services tiles, QWidget* parent = nullptr);

    // Redraws the cards when what they show has changed; the scroll position stays.
    void setArea(const Area& area, bool isReadOnly);

Q_SIGNALS:
    void backRequested();
    void editRequested();
    void addPhotosRequested();
    void removePhotoRequested(int index);
    void photoOpened(const QString& photo);

private:
    QWidget* buildHeader(QWidget* parent) const;
    QWidget* buildRatings(QWidget* parent) const;
    QWidget* buildPhotos(QWidget* parent);
    QWidget* textCard(
        char32_t icon, const QString& heading, const QString& text, const char* name, QWidget* parent) const;

    PhotoTile::Services m_tiles;
    std::optional<Area> m_area;
    bool m_isReadOnly = false;
    PlainLabel* m_title = nullptr;
    QWidget* m_edit = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_content;
};
