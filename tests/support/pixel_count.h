#ifndef KOLM_TEST_PIXEL_COUNT_H
#define KOLM_TEST_PIXEL_COUNT_H

// Pictures checked by their pixels.

#include <QColor>
#include <QImage>
#include <QRect>

// The number of pixels of exactly the colour in the area of the picture.
inline int pixelsOfColour(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Whether the picture holds more than one colour: something was drawn.
inline bool hasSeveralColours(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

#endif
