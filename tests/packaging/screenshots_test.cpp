/*
 * Holds the committed screenshots to two things: the metainfo that publishes them and what the
 * screenshot tool draws now. The first test parses the XML, loads the picture each URL ends in and
 * compares its size, then matches the names against the folder. The fixture runs the tool into a
 * temporary folder before its test body, which compares the fresh pictures with the committed
 * ones. A window at rest must match in every pixel, while the picture of a game in play is
 * measured against the one at rest.
 */
#include "colour_table.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

const QString committedFolder = QStringLiteral(KORVELIN_SOURCE_DIR "/packaging/screenshots");
const QString published = QStringLiteral("https://korvelin.example/screenshots/");

struct Screenshot {
    bool isDefault = false;
    QString caption;
    QString url;
    QSize size;
};

std::vector<Screenshot> metainfoScreenshots() {
    QFile file(QStringLiteral(KORVELIN_SOURCE_DIR
                              "/packaging/linux/example.korvelin.Korvelin.metainfo.xml"));
    // EXPECT and not ASSERT, here and below, because ASSERT can only be used in a function that
    // returns void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<Screenshot> found;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("screenshot")) {
            found.push_back(
                {xml.attributes().value("type") == QLatin1String("default"), {}, {}, {}});
        } else if (name == QLatin1String("caption") && !found.empty()) {
            found.back().caption = xml.readElementText();
        } else if (name == QLatin1String("image") && !found.empty()) {
            // The attributes belong to the start tag, so they are read before readElementText
            // moves the reader on to the end tag. A missing width or height reads as 0, which no
            // loaded picture matches.
            found.back().size = QSize(xml.attributes().value("width").toInt(),
                                      xml.attributes().value("height").toInt());
            found.back().url = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    return found;
}

// In name order, so that the result compares directly with another sorted list.
QStringList pictures(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

TEST(Screenshots, MetainfoNamesEachCommittedPictureAtItsSize) {
    const auto screenshots = metainfoScreenshots();
    ASSERT_GE(screenshots.size(), 2u);
    int defaults = 0;
    QStringList named;
    for (const Screenshot& shot : screenshots) {
        SCOPED_TRACE(qPrintable(shot.url));
        defaults += shot.isDefault;
        EXPECT_FALSE(shot.caption.trimmed().isEmpty()) << "no caption";
        // Checked before the cut below, which takes whatever follows the prefix's length as the
        // file name.
        ASSERT_TRUE(shot.url.startsWith(published));
        const QString name = shot.url.mid(published.size());
        named << name;
        const QImage picture(committedFolder + QLatin1Char('/') + name);
        ASSERT_FALSE(picture.isNull())
            << "packaging/screenshots/" << qPrintable(name) << " is not a picture";
        EXPECT_EQ(picture.width(), shot.size.width());
        EXPECT_EQ(picture.height(), shot.size.height());
    }
    EXPECT_EQ(defaults, 1) << "one screenshot is the default";
    named.sort();
    // The lists must match entry for entry, so a picture named twice fails as well as one left
    // out.
    EXPECT_EQ(named, pictures(committedFolder)) << "every committed picture is published";
}

// The middle of each square in the main window, and the squares themselves.
constexpr std::array<QPoint, 4> squareCentres{{{208, 68}, {320, 172}, {208, 276}, {96, 172}}};
// Index for index with the centres and the colour table: square 0 has its centre at 152 + 56 = 208
// and 16 + 52 = 68.
constexpr std::array<QRect, 4> squares{
    {{152, 16, 113, 105}, {264, 120, 113, 105}, {152, 224, 113, 105}, {40, 120, 113, 105}}};

// The one square shown lit while the others are dim, or -1.
int litSquare(const QImage& board) {
    int lit = -1;
    for (int square = 0; square < 4; ++square) {
        // The mask drops the alpha byte, leaving the colour alone to compare.
        const QRgb shown = board.pixel(squareCentres[square]) & 0xffffff;
        if (shown == packed(litColour(square)) && lit < 0)
            lit = square;
        else if (shown != packed(dimColour(square)))
            return -1;
    }
    // Still -1 when all four are dim. A second lit square has already returned -1 above, since it
    // is not dim and lit is taken.
    return lit;
}

// How many pixels differ, outside the area left out.
int differentPixels(const QImage& a, const QImage& b, const QRect& leftOut = {}) {
    // RGB32 carries no transparency, so only colour can differ. The loops run over the first
    // picture's size, so callers check that the sizes agree beforehand.
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            differ += !leftOut.contains(x, y) && first.pixel(x, y) != second.pixel(x, y);
    return differ;
}

class ScreenshotTool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fresh.isValid());
        QProcess tool;
        tool.start(QStringLiteral(KORVELIN_SCREENSHOTS), {fresh.path()});
        ASSERT_TRUE(tool.waitForFinished(60000)) << "the tool did not finish";
        const QString said = QString::fromLocal8Bit(tool.readAllStandardError());
        // Comes before the check for exit code 0, so that 77 skips the test instead of failing it.
        // The output ends in a newline, so field -1 is empty and -2 is the last line: "a\nb\n"
        // gives "b".
        if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 77)
            GTEST_SKIP() << qPrintable(said.section('\n', -2, -2));
        ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(tool.exitCode(), 0) << qPrintable(said);
    }

    QImage picture(const QString& folder, const char* name) const {
        return QImage(folder + QLatin1Char('/') + QLatin1String(name));
    }

    // Made anew for each test and deleted with its contents when the fixture goes.
    QTemporaryDir fresh;
};

TEST_F(ScreenshotTool, TakesTheCommittedPictures) {
    EXPECT_EQ(pictures(fresh.path()), pictures(committedFolder));
    // The window at rest and the help show the same pixels every time.
    for (const char* name : {"main-window.png", "help-window.png"}) {
        SCOPED_TRACE(name);
        const QImage now = picture(fresh.path(), name);
        const QImage committed = picture(committedFolder, name);
        ASSERT_EQ(now.size(), committed.size());
        EXPECT_EQ(differentPixels(now, committed), 0)
            << "run korvelin_screenshots packaging/screenshots and commit what it writes";
    }
    // The game seeds itself from the clock, so any one square may be lit; but one is, and
    // the rest of the window is the window at rest.
    const QImage atRest = picture(committedFolder, "main-window.png");
    // The lit square is found in each folder separately, as the two games may have lit different
    // ones.
    for (const QString& folder : {fresh.path(), committedFolder}) {
        SCOPED_TRACE(qPrintable(folder));
        const QImage playing = picture(folder, "playing.png");
        ASSERT_EQ(playing.size(), atRest.size());
        const int lit = litSquare(playing);
        // Must stop the test here, as -1 would index outside the squares below.
        ASSERT_GE(lit, 0) << "no one square is lit";
        EXPECT_EQ(differentPixels(playing, atRest, squares[lit]), 0);
    }
}

} // namespace
