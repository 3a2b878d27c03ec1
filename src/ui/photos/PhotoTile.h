#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class PhotoImageCache;
class PhotoUrlResolver;
class ProviderContainer;
class SkeletonBox;
struct Area;
struct Fixture;
struct Pole;

// One photo in a photo grid, from any reference a record holds: a web URL, a storage path or a local
// file. A local file is shown at once, and its uploaded copy once it has one; a photo that cannot be
// shown ends in an icon, never in an endless placeholder. Nothing is reported to the user.
class PhotoTile : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { cover, contain };
    enum class Shows { skeleton, brokenImage, imageOff, localImage, networkImage };
    Q_ENUM(Shows)

    struct Services
    {
        std::shared_ptr<PhotoUrlResolver> resolver;
        std::shared_ptr<PhotoImageCache> images;
    };

    // Network photos are decoded at three times the tile's size, local files at twice.
    static constexpr int kNetworkDecodeScale = 3;
    static constexpr int kLocalDecodeScale = 2;
    static constexpr int kMaxRetries = 3;

    PhotoTile(Services services, int width, int height, QWidget* parent);
    ~PhotoTile() override;

    void setPath(const QString& path);
    const QString& path() const { return m_path; }
    void setFit(Fit fit);
    void setBorderRadius(int radius);

    // What the tile decided, for its tests and its parents.
    Shows shows() const;
    const std::optional<QString>& url() const { return m_url; }
    bool isLoading() const { return m_isLoading; }
    bool localFileExists() const { return m_localFileExists; }
    int retryCount() const { return m_retryCount; }

    // Asks again for an address about to expire (after a cache hit and on return to the foreground).
    void refreshIfStale();

Q_SIGNALS:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void showLocalFile();
    void showNetworkImage();
    void networkImageFailed();
    void changed();
    QSize decodeSize(int scale) const;

    Services m_services;
    QString m_path;
    Fit m_fit = Fit::cover;
    int m_radius = 8;
    // Bumped by every new path, so that an answer for the old one is dropped.
    int m_generation = 0;

    std::optional<QString> m_url;
    bool m_isLoading = true;
    bool m_localFileExists = false;
    bool m_localUndecodable = false;
    bool m_localDecoding = false;
    int m_retryCount = 0;
    bool m_networkLoading = false;
    bool m_networkFailed = false;
    QImage m_localImage;
    QImage m_networkImage;
    SkeletonBox* m_skeleton = nullptr;
};

// The run's resolver and image cache, as every tile of a screen shares them.
PhotoTile::Services photoTileServices(ProviderContainer& providers);

// For an area seen by others (opened from the cloud, or under a live session): fills the address cache
// with the public URLs of the area's, fixtures' and poles' photo lists and starts loading the first ten,
// so that the tiles the auditor scrolls to are ready. Anything else does nothing.
void precacheAreaPhotos(const PhotoTile::Services& services, bool sharedWithOthers, const Area& area,
    const QList<Fixture>& fixtures, const QList<Pole>& poles);
