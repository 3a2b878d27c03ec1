#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "ui/photos/PhotoTile.h"

class InlineSpinner;
class PhosphorIcon;
class PhotoThumbnail;
class PlainLabel;
class QHBoxLayout;
class QPushButton;
class TintedBox;

// An editor's label-photo card: title and hint, the "Add" tile or the photo with its remove badge, and
// under a photo the part number read from it: "Analyzing image...", the number in green with edit and
// clear, or a way to type one (with a retry, where the editor offers one). It renders what it is given and
// asks for everything else through its signals. Object names start with the prefix given. With
// `shrinkOnPress` the "Add" tile shrinks while it is pressed.
class LabelPhotoCard : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        std::optional<QString> photo;
        std::optional<QString> partNumber;
        bool analyzing = false;
        bool failed = false;
        // Whether the card offers to read its photo again (a pole label is read once).
        bool retry = true;
        // False without a label-reading service: the card says so and offers only typing the number.
        bool readingSetUp = true;
    };

    LabelPhotoCard(PhotoTile::Services tiles, const QString& title, const QString& hint,
        const QString& prefix, QWidget* parent, bool shrinkOnPress = false);

    void render(const State& state);

Q_SIGNALS:
    void addRequested();
    void previewRequested(const QString& reference);
    void removeRequested();
    // Open the part-number dialog with the current number (none when there is none).
    void editRequested();
    void clearRequested();
    void retryRequested();

private:
    PhotoTile::Services m_tiles;
    QString m_prefix;
    State m_state;
    QWidget* m_add = nullptr; // the "Add" stop: the tile, or the button it shrinks in
    QPointer<PhotoThumbnail> m_thumb;
    QHBoxLayout* m_slot = nullptr;
    TintedBox* m_strip = nullptr;
    InlineSpinner* m_spinner = nullptr;
    PhosphorIcon* m_icon = nullptr;
    PlainLabel* m_text = nullptr;
    QPushButton* m_retry = nullptr;
    PhosphorIcon* m_editIcon = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_clear = nullptr;
};

// "Edit Part Number" with the current number; the typed text as it stands (empty when cleared), or none
// when cancelled. Object names start with the prefix given.
QCoro::Task<std::optional<QString>> editPartNumberDialog(QWidget* from, QString current, QString prefix);
