#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/photos/PhotoTile.h"

class PlainLabel;
class QHBoxLayout;

// An editor's "Additional Photos": the heading with the count, then a row that scrolls sideways: the
// "Add" tile and one removable photo per entry. The keyboard stays where it was when the row changes.
// Object names start with the prefix given: PREFIX_add_photo, PREFIX_photo_N, PREFIX_photo_count. With
// `shrinkOnPress` the "Add" tile shrinks while it is pressed.
class EditorPhotoRow : public QWidget
{
    Q_OBJECT

public:
    EditorPhotoRow(PhotoTile::Services tiles, int tileSize, const QString& prefix, QWidget* parent,
        bool shrinkOnPress = false);

    void render(const QStringList& photos);

Q_SIGNALS:
    void addRequested();
    void previewRequested(const QString& reference);
    void removeRequested(int index);

private:
    PhotoTile::Services m_tiles;
    int m_tileSize;
    QString m_prefix;
    PlainLabel* m_count = nullptr;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_add = nullptr; // the "Add" stop: the tile, or the button it shrinks in
    QStringList m_shown{QStringLiteral("-")};
};
