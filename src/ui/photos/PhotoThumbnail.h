#pragma once

#include <QWidget>

#include "ui/photos/PhotoTile.h"

class TintedBox;

// A square photo of an editor's photo row or label card: a tap (or Enter) asks for the preview, the small
// round badge in its top right corner asks to remove it. Tab reaches the photo, then its badge.
class PhotoThumbnail : public QWidget
{
    Q_OBJECT

public:
    PhotoThumbnail(PhotoTile::Services services, const QString& reference, int size,
        const QString& accessibleName, QWidget* parent);

    const QString& reference() const { return m_reference; }
    TintedBox* removeBadge() const { return m_remove; }

Q_SIGNALS:
    void tapped();
    void removeRequested();

private:
    QString m_reference;
    TintedBox* m_remove = nullptr;
};
