/*
 * Checks how photo files are named, where they are copied and which stored references may be
 * opened again. Free text becomes name parts, the parts become folders and a file name that must
 * fit a path limit, and PhotoFiles copies a source there and returns the new path or an error
 * code. Each test works in its own temporary tree, with one folder for outside sources and a path
 * for Documents that init() does not create. The clock is a member with a fixed value, so whole
 * paths can be compared.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "core/photos/PhotoFileNames.h"
#include "core/photos/PhotoFiles.h"
#include "core/photos/PhotoSourceCheck.h"

namespace {

const QByteArray kJpegBytes = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01", 18) + "rest";

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile does not create folders, so the parents come first. A failed write ends the whole test
    // program through qFatal, since later checks would otherwise run against a file that is not
    // there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList filesBelow(const QString& folder)
{
    // Lists folders as well as files, relative to the start: Site/Area/a.jpg gives "Site",
    // "Site/Area" and "Site/Area/a.jpg". An empty result therefore also proves that no folder was
    // made. A folder that does not exist gives an empty list too.
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        found << info.fileName();
        if (info.isDir())
            for (const QString& inner : filesBelow(info.filePath()))
                found << info.fileName() + QLatin1Char('/') + inner;
    }
    return found;
}

} // namespace

// The photo folders, the names built from what auditors type, and the files let in and kept out.
class TestPhotoFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_documents;
    QString m_outside;
    qint64 m_millis = 0;
    std::unique_ptr<PhotoFiles> m_files;

    QString root() const { return m_documents + QStringLiteral("/VORDA Audits"); }

private Q_SLOTS:
    void init()
    {
        // QTest calls init() before each test function and again for each of its data rows, so no
        // row sees files left by another.
        m_dir = std::make_unique<QTemporaryDir>();
        m_documents = m_dir->filePath(QStringLiteral("Documents"));
        m_outside = m_dir->filePath(QStringLiteral("Downloads"));
        QDir().mkpath(m_outside);
        // The lambda below reads m_millis at the time of the call, not when PhotoFiles is built.
        // The value turns up unchanged as the 13 digits in the expected file names.
        m_millis = 1765877415250;
        m_files = std::make_unique<PhotoFiles>(PhotoFiles::Options{m_documents, [this] { return m_millis; }});
    }

    void cleanup()
    {
        // The object that writes into the tree goes first; destroying the QTemporaryDir then
        // deletes the tree from disk.
        m_files.reset();
        m_dir.reset();
    }

    void sanitizedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The slash is dropped and the spaces on both sides of it count as one run, so a single
        // underscore joins Hall and East. Spaces at the ends are not trimmed; they become
        // underscores as well.
        QTest::newRow("slash and spaces") << "  Main Hall / East  "
                                          << "_Main_Hall_East_";
        QTest::newRow("kept marks") << "Lot-7_b"
                                    << "Lot-7_b";
        QTest::newRow("punctuation dropped") << "Site #1: North!"
                                             << "Site_1_North";
        // A part is capped at 30 characters, which bounds the full file name before any path limit
        // comes into play.
        QTest::newRow("forty characters") << QString(40, QLatin1Char('a')) << QString(30, QLatin1Char('a'));
        QTest::newRow("only slashes") << "///"
                                      << "Unnamed";
        QTest::newRow("empty") << ""
                               << "Unnamed";
        // Dots and slashes both disappear, so typed text cannot add folder levels or point to a
        // parent folder.
        QTest::newRow("path climbing") << "../../etc"
                                       << "etc";
        QTest::newRow("tabs and line feeds") << "a\t\tb\nc"
                                             << "a_b_c";
        QTest::newRow("no-break space") << QStringLiteral("a\u00a0b") << "a_b";
        QTest::newRow("other scripts")
            << QStringLiteral("Café Süd Площадка 東館") << QStringLiteral("Café_Süd_Площадка_東館");
        QTest::newRow("emoji dropped") << QStringLiteral("Hall \U0001F4A1") << "Hall_";
        // QStringLiteral takes its length from the literal, so the zero character really reaches
        // the function; a plain C string would end there and the row would test "ab".
        QTest::newRow("control characters") << QStringLiteral("a\u0001b\u0000c") << "abc";
        // Windows treats names such as CON and NUL as devices in whatever case they are written,
        // so the part gets an underscore appended and keeps its typed case.
        QTest::newRow("device name") << "CON"
                                     << "CON_";
        QTest::newRow("device name, lower case") << "nul"
                                                 << "nul_";
        QTest::newRow("serial port") << "Com1"
                                     << "Com1_";
        QTest::newRow("printer port, superscript")
            << QStringLiteral("LPT\u00b2") << QStringLiteral("LPT\u00b2_");
        // The dot is dropped before the device check matters: what remains is "auxjpg", an
        // ordinary name that needs no underscore.
        QTest::newRow("device name with an extension") << "aux.jpg"
                                                       << "auxjpg";
        QTest::newRow("device name among words") << "CON Room"
                                                 << "CON_Room";
        QTest::newRow("longer than a device name") << "CONSOLE"
                                                   << "CONSOLE";
    }
    void sanitizedNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeFileNamePart(text), expected);
    }

    void aLongNameInAnotherScriptIsCutBetweenCharacters()
    {
        // 29 letters, then one outside the basic plane: the cut must not split it.
        const QString text = QString(29, QLatin1Char('a')) + QStringLiteral("\U00020000bb");
        // The last character before "bb" takes two UTF-16 units, the 30th and 31st. A plain cut at
        // 30 would keep half of it, an invalid lone surrogate, so the whole character goes and the
        // result is 29 long, one below the cap.
        const QString cut = sanitizeFileNamePart(text);
        QCOMPARE(cut, QString(29, QLatin1Char('a')));
    }

    void reservedWindowsNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("CON") << "CON" << true;
        QTest::newRow("prn") << "prn" << true;
        QTest::newRow("Aux") << "Aux" << true;
        QTest::newRow("NUL with an extension") << "NUL.jpg" << true;
        // What counts is the text before the first dot, here "nul"; looking before the last dot
        // would give "nul.tar" and miss the device.
        QTest::newRow("two extensions") << "nul.tar.gz" << true;
        // Windows ignores spaces at the end of the base name, so "COM1 " still means the port.
        QTest::newRow("space before the dot") << "COM1 .jpg" << true;
        QTest::newRow("COM0") << "COM0" << true;
        QTest::newRow("LPT9") << "lpt9" << true;
        QTest::newRow("COM superscript three") << QStringLiteral("COM\u00b3") << true;
        // A port name has exactly one digit after COM or LPT. Two digits, or none as in the next
        // row, make an ordinary name.
        QTest::newRow("COM10") << "COM10" << false;
        QTest::newRow("COM without a digit") << "COM" << false;
        QTest::newRow("CONSOLE") << "CONSOLE" << false;
        QTest::newRow("renamed") << "CON_" << false;
        QTest::newRow("device name inside") << "a_CON" << false;
        QTest::newRow("empty") << "" << false;
    }
    void reservedWindowsNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, reserved);
        QCOMPARE(isReservedWindowsName(name), reserved);
    }

    // Windows-style Documents folders, as Qt spells them there and as typed with backslashes: the tree
    // below them keeps to what Windows opens, and every area of one audit shares one audit folder.
    void photoPathsFitWindows_data()
    {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<bool>("fits");
        QTest::newRow("drive letter") << "C:/Users/ana/Documents" << true;
        QTest::newRow("OneDrive with a comma")
            << "C:/Users/ana.lopez/OneDrive - Acme Lighting, Inc/Documents" << true;
        QTest::newRow("backslashes") << "C:\\Users\\ana\\OneDrive - Acme, Inc\\Documents" << true;
        QTest::newRow("UNC share") << "//fileserver/home$/ana/Documents" << true;
        QTest::newRow("deep, names shortened") << "D:/" + QString(150, QLatin1Char('d')) << true;
        // "D:/" and 190 letters are 193 characters. The audit root adds 13 and two one-letter
        // folders with their slashes add 4, which makes 210 and still fits. The next row starts at
        // 197, so even one-letter names reach 214, which is refused.
        QTest::newRow("deeper, a letter each") << "D:/" + QString(190, QLatin1Char('d')) << true;
        QTest::newRow("too deep for any name") << "D:/" + QString(194, QLatin1Char('d')) << false;
    }
    void photoPathsFitWindows()
    {
        QFETCH(QString, documents);
        QFETCH(bool, fits);
        const QString audit = QStringLiteral("Riverside Distribution Centre, Building 4");
        const std::optional<QString> auditFolder = photoAuditFolderPath(documents, audit);
        const std::optional<QString> hall
            = photoAreaFolderPath(documents, audit, QStringLiteral("Main Warehouse Hall North"));
        const std::optional<QString> office = photoAreaFolderPath(documents, audit, QStringLiteral("CON"));
        // Both areas have to agree. The short name "CON" gains nothing in a tree too deep for the
        // long one, because the names can already shrink to a letter.
        QCOMPARE(bool(hall), fits);
        QCOMPARE(bool(office), fits);
        if (!fits)
            return;
        // The two area names differ greatly in length. If the audit name were shortened to suit
        // each area, the areas would end up below different audit folders and one of these prefix
        // checks would fail.
        QVERIFY(auditFolder->startsWith(documents + QStringLiteral("/VORDA Audits/")));
        QVERIFY(hall->startsWith(*auditFolder + QLatin1Char('/')));
        QVERIFY(office->startsWith(*auditFolder + QLatin1Char('/')));
        // The last folder is tested after shortening, because both the typed "CON" and a name cut
        // down to a device name would be unusable on Windows.
        QVERIFY(!isReservedWindowsName(office->section(QLatin1Char('/'), -1)));
        for (const QString& folder : {*hall, *office}) {
            QVERIFY2(folder.size() <= kMaxPhotoFolderLength, qPrintable(folder));
            // The last argument is the room left for the name: the path limit less the folder and
            // one character for the slash between them.
            const std::optional<QString> name = auditPhotoFileName(audit,
                QStringLiteral("Main Warehouse Hall North"), QStringLiteral("Loading Dock Mezzanine Level 2"),
                QStringLiteral("HB-LED-400"), 12, 1765877415250, kMaxPhotoPathLength - folder.size() - 1);
            QVERIFY(name);
            QVERIFY2(folder.size() + 1 + name->size() <= kMaxPhotoPathLength, qPrintable(*name));
            // Index and time have to survive every shortening, as they tell the photos of one area
            // apart. Index 12 is padded to 012.
            QVERIFY(name->endsWith(QStringLiteral("_012_1765877415250.jpg")));
        }
    }

    void shortenedNamesCutTheLongestPartsFirst()
    {
        // The fixed tail "_001_1765877415250.jpg" takes 22 of the 42 characters and three
        // separators take 3, which leaves 17 for parts of 30, 4, 5 and 5. The longest shrinks to
        // 5, then ties go to the earlier part: the audit drops to 4 and "Panel" to "Pane", giving
        // 4 + 4 + 4 + 5 = 17.
        QCOMPARE(auditPhotoFileName(QString(30, QLatin1Char('a')), QStringLiteral("Hall"),
                     QStringLiteral("Panel"), QStringLiteral("PANEL"), 1, 1765877415250, 42),
            QStringLiteral("aaaa_Hall_Pane_PANEL_001_1765877415250.jpg"));
        // A cut that leaves a device name renames it within the same length.
        QCOMPARE(auditPhotoFileName(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("CONSTRUCTION"), 1, 1765877415250, 31),
            QStringLiteral("a_b_c_CO__001_1765877415250.jpg"));
        // With one letter in each part the name is 7 + 22 = 29 characters long. A limit of 28
        // cannot be met by cutting, so there is no name at all instead of one that is too long.
        QCOMPARE(auditPhotoFileName(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("d"), 1, 1765877415250, 28),
            std::nullopt);
    }

    void auditPhotoNames_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("third") << 3 << "Site_1_Panel_A_Panel_PANEL_003_1765877415250.jpg";
        // Three digits are a minimum width, not a maximum: 1234 is written in full, so large
        // indexes stay distinct.
        QTest::newRow("four digits") << 1234 << "Site_1_Panel_A_Panel_PANEL_1234_1765877415250.jpg";
    }
    void auditPhotoNames()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(auditPhotoFileName(QStringLiteral("Site 1"), QStringLiteral("Panel A"),
                     QStringLiteral("Panel"), QStringLiteral("PANEL"), index, 1765877415250),
            expected);
    }

    void anAuditPhotoIsCopiedIntoItsAreaFolder()
    {
        const QString source = writeFile(m_outside + QStringLiteral("/IMG_0001.JPG"), kJpegBytes);
        // The order differs from auditPhotoFileName(): here the area comes first and the audit
        // fourth. These arguments are all strings, so a swap compiles and shows up only as a wrong
        // folder or file name in the path below.
        const Result<QString> saved = m_files->saveAuditPhoto(QStringLiteral("Panel A"),
            QStringLiteral("PANEL"), 3, QStringLiteral("Site 1"), QStringLiteral("Panel"), source);
        QVERIFY2(saved.ok(), qPrintable(saved.ok() ? QString() : saved.error().message));
        QCOMPARE(*saved,
            root() + QStringLiteral("/Site_1/Panel_A/Site_1_Panel_A_Panel_PANEL_003_1765877415250.jpg"));
        QFile copy(*saved);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), kJpegBytes);
        QVERIFY(QFileInfo::exists(source));
    }

    void aPolePhotoGoesIntoTheDocumentsFolder()
    {
        // The source is a PNG, yet the saved name ends in .jpg: the extension is fixed and does
        // not follow the source.
        const QString source
            = writeFile(m_outside + QStringLiteral("/pick.png"), QByteArray("\x89PNG\r\n\x1A\n....", 12));
        const Result<QString> saved = m_files->savePolePhoto(source);
        QVERIFY(saved.ok());
        QCOMPARE(*saved, m_documents + QStringLiteral("/pole_1765877415250.jpg"));
        QVERIFY(QFileInfo::exists(source));
    }

    void photosTakenInOneMillisecondKeepTheirOwnFiles()
    {
        // A gallery pick copies many files at once; none may overwrite another.
        QSet<QString> paths;
        // Clock, index and names stay the same in all rounds, so the plain name would be identical
        // for each of the 20 pole photos and each of the 20 panel photos. Whatever sets them apart
        // must still pass hasTimestampedPhotoName(). The number appended to the bytes shows which
        // source a copy came from.
        for (int i = 0; i < 20; ++i) {
            const QString source = writeFile(
                m_outside + QStringLiteral("/p%1.jpg").arg(i), kJpegBytes + QByteArray::number(i));
            const Result<QString> pole = m_files->savePolePhoto(source);
            const Result<QString> panel = m_files->saveAuditPhoto(QStringLiteral("Panel A"),
                QStringLiteral("PANEL"), 1, QStringLiteral("Site"), QStringLiteral("Panel"), source);
            QVERIFY(pole.ok() && panel.ok());
            QVERIFY(hasTimestampedPhotoName(*pole) && hasTimestampedPhotoName(*panel));
            QFile copy(*pole);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), kJpegBytes + QByteArray::number(i));
            paths << *pole << *panel;
        }
        // 20 pole paths and 20 panel paths. A smaller set would mean that two saves returned the
        // same file, which the content check above cannot notice because it reads each copy right
        // after it is saved.
        QCOMPARE(paths.size(), 40);
    }

    void badSourcesAreRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The size column also selects the setup: -1 creates nothing, -2 makes a folder at the
        // path, -3 writes the file and takes its permissions away, 0 leaves the file as written,
        // and a positive value stretches it to that many bytes.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("code");
        QTest::newRow("missing") << "gone.jpg" << QByteArray() << qint64(-1) << "photo_missing";
        QTest::newRow("a folder") << "folder.jpg" << QByteArray() << qint64(-2) << "photo_missing";
        // The extension promises a photo but the bytes do not, so the refusal has to come from the
        // content.
        QTest::newRow("text named jpg")
            << "notes.jpg" << QByteArray("just some notes") << qint64(0) << "photo_not_image";
        QTest::newRow("empty") << "empty.jpg" << QByteArray() << qint64(0) << "photo_not_image";
        QTest::newRow("a pdf") << "scan.pdf" << QByteArray("%PDF-1.7 ...") << qint64(0) << "photo_not_image";
        QTest::newRow("50 MB") << "huge.jpg" << kJpegBytes << qint64(50) * 1024 * 1024 << "photo_too_large";
        QTest::newRow("unreadable") << "locked.jpg" << kJpegBytes << qint64(-3) << "photo_unreadable";
    }
    void badSourcesAreRefusedAndNothingIsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, code);
        const QString source = m_outside + QLatin1Char('/') + name;
        if (size == -2) {
            QDir().mkpath(source);
        } else if (size != -1) {
            writeFile(source, bytes);
            // Growing the file keeps its first bytes, so it still looks like a JPEG and size is
            // the one reason left to refuse it.
            if (size > 0)
                QVERIFY(QFile(source).resize(size));
        }
        if (size == -3) {
#ifdef Q_OS_UNIX
            // Permission bits do not stop the superuser, so the file would be readable and the
            // expected error would not occur.
            if (geteuid() == 0)
                QSKIP("the superuser reads every file");
#else
            QSKIP("Windows has no permission bit that keeps the owner from reading");
#endif
            QVERIFY(QFile::setPermissions(source, QFileDevice::Permissions{}));
        }

        // Both ways of saving get the same source and have to give the same code, so a check made
        // in one of them alone would fail here.
        const Result<QString> audit = m_files->saveAuditPhoto(QStringLiteral("Area"), QStringLiteral("PANEL"),
            1, QStringLiteral("Site"), QStringLiteral("Panel"), source);
        const Result<QString> pole = m_files->savePolePhoto(source);
        QVERIFY(!audit.ok() && !pole.ok());
        QCOMPARE(audit.error().code, code);
        QCOMPARE(pole.error().code, code);
        QVERIFY(!audit.error().message.isEmpty());
        // Documents did not exist before the calls, so the source has to be checked before any
        // target folder is created, not just before the copy.
        QCOMPARE(filesBelow(m_documents), QStringList{});
    }

    void aFolderThatCannotBeMadeIsAnError()
    {
        // A plain file takes the place of the audit root, so no folder can be created there or
        // below it. Unlike a permission bit, this also holds for the superuser.
        writeFile(m_documents + QStringLiteral("/VORDA Audits"), "a file where the folder belongs");
        const QString source = writeFile(m_outside + QStringLiteral("/a.jpg"), kJpegBytes);
        const Result<QString> saved = m_files->saveAuditPhoto(QStringLiteral("Area"), QStringLiteral("PANEL"),
            1, QStringLiteral("Site"), QStringLiteral("Panel"), source);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.error().code, QStringLiteral("folder"));
    }

    // A Documents folder deep below OneDrive: names are shortened on disk too, and a folder too deep for
    // any name refuses the photo rather than making a file Windows cannot open.
    void aDeepDocumentsFolderKeepsPhotoPathsShort_data()
    {
        QTest::addColumn<int>("documentsLength");
        QTest::addColumn<QString>("auditCode");
        QTest::addColumn<QString>("poleCode");
        QTest::newRow("shortened") << 190 << ""
                                   << "";
        // At 200 the audit root and two one-letter folders already come to 217 characters, while a
        // pole photo adds just a slash and 22 characters, 223 in all, and is still saved. At 240
        // the pole path would be 263 long, so both are refused.
        QTest::newRow("too deep for the audit tree") << 200 << "path_too_long"
                                                     << "";
        QTest::newRow("too deep for a pole photo") << 240 << "path_too_long"
                                                   << "path_too_long";
    }
    void aDeepDocumentsFolderKeepsPhotoPathsShort()
    {
        QFETCH(int, documentsLength);
        QFETCH(QString, auditCode);
        QFETCH(QString, poleCode);
        const QString base = m_dir->filePath(QStringLiteral("OneDrive - Acme, Inc "));
        // Padding with letters makes the path exactly documentsLength long wherever the temporary
        // folder lies, provided that base itself is shorter than that.
        const QString documents = base + QString(documentsLength - base.size(), QLatin1Char('d'));
        QDir().mkpath(documents);
        PhotoFiles files(PhotoFiles::Options{documents, [this] { return m_millis; }});
        const QString source = writeFile(m_outside + QStringLiteral("/a.jpg"), kJpegBytes);

        const Result<QString> audit = files.saveAuditPhoto(QStringLiteral("Main Warehouse Hall North"),
            QStringLiteral("HB-LED-400"), 1, QStringLiteral("Riverside Distribution Centre 4"),
            QStringLiteral("Loading Dock Mezzanine"), source);
        const Result<QString> pole = files.savePolePhoto(source);
        // Pointers are paired with the expected codes so that one loop can check both results
        // without copying them; an empty code stands for success.
        for (const auto& [saved, code] : {std::pair{&audit, auditCode}, std::pair{&pole, poleCode}}) {
            if (code.isEmpty()) {
                QVERIFY(saved->ok());
                QVERIFY2(saved->value().size() <= kMaxPhotoPathLength, qPrintable(saved->value()));
                QVERIFY(QFileInfo::exists(saved->value()));
            } else {
                QVERIFY(!saved->ok());
                QCOMPARE(saved->error().code, code);
            }
        }
        // A refused audit photo must not leave its root folder behind. In the 200 row the pole
        // photo is still saved beside it, so Documents itself is not empty.
        if (!auditCode.isEmpty())
            QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/VORDA Audits")));
    }

    void devicesNamedByAuditorsBecomeFolders()
    {
        const QString source = writeFile(m_outside + QStringLiteral("/a.jpg"), kJpegBytes);
        const Result<QString> saved = m_files->saveAuditPhoto(QStringLiteral("nul"), QStringLiteral("PANEL"),
            1, QStringLiteral("CON"), QStringLiteral("Panel"), source);
        QVERIFY(saved.ok());
        // Each renamed part keeps its own underscore and is then joined with another, which is
        // where the double underscores in the file name come from.
        QCOMPARE(*saved, root() + QStringLiteral("/CON_/nul_/CON__nul__Panel_PANEL_001_1765877415250.jpg"));
    }

    void validPhotoFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("valid");
        // The extension is accepted in capitals, so this row is refused for being empty.
        QTest::newRow("empty JPG in capitals") << "a.JPG" << 0 << false;
        QTest::newRow("pdf") << "a.pdf" << 100 << false;
        QTest::newRow("heic") << "a.heic" << 10 << true;
        QTest::newRow("jpeg in capitals") << "a.JPEG" << 10 << true;
        QTest::newRow("webp") << "a.webp" << 10 << true;
        QTest::newRow("no extension") << "jpg" << 10 << false;
    }
    void validPhotoFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, valid);
        // The bytes are plain letters and no image at all: this check goes by extension and size,
        // unlike saving, which looks at the content.
        const QString path = writeFile(m_outside + QLatin1Char('/') + name, QByteArray(size, 'x'));
        QCOMPARE(isValidPhotoFile(path), valid);
        QVERIFY(!isValidPhotoFile(m_outside + QStringLiteral("/absent.jpg")));
    }

    void onlyOwnPhotoPlacesAreOpened_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("owned");
        QTest::newRow("in an area folder") << "DOCS/VORDA Audits/Site/Area/a.jpg" << true;
        QTest::newRow("as a file URL") << "file://DOCS/VORDA Audits/Site/Area/a.jpg" << true;
        QTest::newRow("a pole photo") << "DOCS/pole_1765877415250.jpg" << true;
        // Directly in Documents the file name decides: a pole photo is accepted there, other files
        // are not.
        QTest::newRow("another file in Documents") << "DOCS/taxes.jpg" << false;
        QTest::newRow("a pole name below Documents") << "DOCS/private/pole_1.jpg" << false;
        QTest::newRow("climbing out") << "DOCS/VORDA Audits/../taxes.jpg" << false;
        // The first two steps up lead from Site to Documents and the third leaves it, ending in
        // the real Downloads folder. Comparing the text before resolving the dots would accept
        // this path, as it starts with the audit root.
        QTest::newRow("climbing far out") << "DOCS/VORDA Audits/Site/../../../Downloads/a.jpg" << false;
        // The root has to match as a whole folder name; a bare prefix comparison would let this
        // one through.
        QTest::newRow("a look-alike folder") << "DOCS/VORDA Audits2/a.jpg" << false;
        QTest::newRow("the root itself") << "DOCS/VORDA Audits" << false;
        QTest::newRow("elsewhere") << "/etc/passwd" << false;
        QTest::newRow("relative") << "VORDA Audits/Site/a.jpg" << false;
        QTest::newRow("bare name") << "a.jpg" << false;
        QTest::newRow("web URL") << "https://example.test/a.jpg" << false;
        QTest::newRow("storage path") << "acme/p1/a1/panel/a1/a.jpg" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyOwnPhotoPlacesAreOpened()
    {
        QFETCH(QString, reference);
        QFETCH(bool, owned);
        // The temporary folder is not known when the rows are built, so DOCS holds its place. No
        // file is created for these rows, so the accepted ones are judged by where they point and
        // not by whether they exist.
        reference.replace(QStringLiteral("DOCS"), m_documents);
        const std::optional<QString> path = m_files->ownedLocalPath(reference);
        QCOMPARE(path.has_value(), owned);
        // This also shows that the file URL comes back as a plain path, without its scheme.
        if (owned)
            QVERIFY(path->startsWith(m_documents + QLatin1Char('/')));
    }

    void aLinkOutOfThePhotoFoldersIsRefused()
    {
        const QString secret = writeFile(m_outside + QStringLiteral("/secret.jpg"), kJpegBytes);
        const QString kept = writeFile(root() + QStringLiteral("/Site/Area/kept.jpg"), kJpegBytes);
        const QString link = root() + QStringLiteral("/Site/Area/link.jpg");
        // Both links have an accepted place and name, and differ from kept.jpg just in leading to
        // Downloads. They are refused because the target counts, not the path of the link.
        QVERIFY(QFile::link(secret, link));
        QVERIFY(QFile::link(secret, m_documents + QStringLiteral("/pole_1.jpg")));
        QCOMPARE(m_files->ownedLocalPath(kept), std::optional<QString>(kept));
        QCOMPARE(m_files->ownedLocalPath(link), std::nullopt);
        QCOMPARE(m_files->ownedLocalPath(m_documents + QStringLiteral("/pole_1.jpg")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPhotoFiles)
#include "tst_photofiles.moc"
