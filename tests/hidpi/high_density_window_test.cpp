#include "colour_table.h"
#include "window_rig.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int scale = 2;

QImage asset(const char* name) {
    return QImage(QStringLiteral(KORVELIN_ASSETS_DIR "/") + QLatin1String(name))
        .convertToFormat(QImage::Format_ARGB32);
}

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// How many pixels of the box differ by more than the tolerance in some channel; the images are
// read at the same coordinates.
int pixelsApart(const QImage& a, const QImage& b, const QRect& box, int tolerance) {
    int apart = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (channelDifference(a.pixel(x, y), b.pixel(x, y)) > tolerance)
                ++apart;
    return apart;
}

QRect device(const QRect& logical) {
    return {logical.topLeft() * scale, logical.size() * scale};
}

// The main window as a screen of twice the density shows it, grabbed once it has started.
class HighDensityWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started);
        const QPixmap grabbed = rig.window->grab();
        ratio = grabbed.devicePixelRatio();
        shot = grabbed.toImage().convertToFormat(QImage::Format_ARGB32);
    }

    QRgb colourAt(int x, int y) const { return shot.pixel(x, y) & 0xffffff; }

    WindowRig rig;
    QImage shot;
    qreal ratio = 0;
};

TEST_F(HighDensityWindow, IsTwiceItsLogicalSizeInDevicePixels) {
    ASSERT_EQ(qApp->devicePixelRatio(), scale) << "the platform did not take the scale factor";
    EXPECT_EQ(rig.window->size(), QSize(425, 371));
    EXPECT_EQ(ratio, scale);
    EXPECT_EQ(shot.size(), QSize(850, 742));
}

TEST_F(HighDensityWindow, SquaresLieAtTwiceTheirPlacesInTheirDimColours) {
    struct Square {
        QRect logical;
        QRgb dim;
    };
    const Square squares[] = {
        {{152, 16, 113, 105}, packed(dimColour(0))},
        {{264, 120, 113, 105}, packed(dimColour(1))},
        {{152, 224, 113, 105}, packed(dimColour(2))},
        {{40, 120, 113, 105}, packed(dimColour(3))},
    };
    for (const Square& square : squares) {
        const QRect box = device(square.logical);
        const QPoint centre = box.center();
        SCOPED_TRACE(testing::Message()
                     << "square at " << square.logical.x() << "," << square.logical.y());
        // Its edges fall on twice the logical ones, give or take a device pixel.
        const QPoint inside[] = {centre,
                                 {box.left() + 1, centre.y()},
                                 {box.right() - 1, centre.y()},
                                 {centre.x(), box.top() + 1},
                                 {centre.x(), box.bottom() - 1}};
        for (const QPoint& point : inside)
            EXPECT_EQ(colourAt(point.x(), point.y()), square.dim)
                << "inside at " << point.x() << "," << point.y();
        const QPoint outside[] = {{box.left() - 2, centre.y()},
                                  {box.right() + 2, centre.y()},
                                  {centre.x(), box.top() - 2},
                                  {centre.x(), box.bottom() + 2}};
        for (const QPoint& point : outside)
            EXPECT_NE(colourAt(point.x(), point.y()), square.dim)
                << "outside at " << point.x() << "," << point.y();
    }
}

TEST_F(HighDensityWindow, RestartButtonLiesAtTwiceItsPlace) {
    const QPixmap button = rig.window->Command1->grab();
    ASSERT_EQ(button.size(), QSize(98, 82));
    const QImage drawn = button.toImage().convertToFormat(QImage::Format_ARGB32);
    // The button as the window shows it, its rounded corners left out: they lie on the
    // background.
    const QRect box = device({184, 152, 49, 41});
    const QImage seen = shot.copy(box);
    const QRect face = drawn.rect().adjusted(6, 6, -6, -6);
    EXPECT_EQ(pixelsApart(seen, drawn, face, 0), 0);
    EXPECT_GT(pixelsApart(seen, asset("background@2x.png").copy(box), face, 8), face.width())
        << "nothing drawn over the background there";
}

// A patch of bare background below the right square: crisp means the 2x picture pixel for
// pixel, not the 1x picture scaled up. The picture is soft, so the two differ only slightly:
// the comparison is exact.
TEST_F(HighDensityWindow, BackgroundIsTheSharpPicture) {
    const QRect patch = device({280, 236, 140, 94});
    const QImage sharp = asset("background@2x.png");
    const QImage plain = asset("background.png");
    ASSERT_EQ(sharp.size(), plain.size() * scale);
    const QImage doubled =
        plain.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage smoothed =
        plain.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int area = patch.width() * patch.height();
    // The patch tells the two pictures apart, or this test could not fail.
    ASSERT_GT(pixelsApart(sharp, doubled, patch, 0), area / 4);
    ASSERT_GT(pixelsApart(sharp, smoothed, patch, 0), area / 4);

    EXPECT_EQ(pixelsApart(shot, sharp, patch, 0), 0);
}

TEST_F(HighDensityWindow, IconOffersItsSharpPicture) {
    const QIcon icon = rig.window->windowIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(64, 64)));
    const QPixmap pixmap = icon.pixmap(QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), scale);
    ASSERT_EQ(pixmap.size(), QSize(64, 64));
    const QImage sharp = asset("icon@2x.png");
    const QImage doubled =
        asset("icon.png").scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The sharp icon is the plain one doubled but for a few pixels; those tell them apart.
    ASSERT_GT(pixelsApart(sharp, doubled, sharp.rect(), 0), 0);
    EXPECT_EQ(pixelsApart(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), sharp,
                          sharp.rect(), 0),
              0);
}

} // namespace
