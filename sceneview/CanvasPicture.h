#pragma once

#include "platform/graphics/PictureLoader.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace zem {

// A picture an element shows, shared by every element that shows the same file or the same bytes.
// It is either decoded already or decoded when first asked for (a picture whose size was read from
// its header at build time). Copies share one decoded image.
class CanvasPicture {
public:
    CanvasPicture() = default;
    static CanvasPicture decoded(const QImage& image);
    // Decoded on first use from source; size is the natural size its header gave.
    static CanvasPicture deferred(const PictureSource& source, const QSize& size);

    bool isNull() const { return !d; }
    bool isPending() const;
    // The natural size, known without decoding.
    QSize size() const;
    // Decodes a pending picture now. Null when the picture turned out unreadable after all.
    QImage image() const;

    // What a pending picture is decoded from.
    PictureSource source() const;
    // Lets a batch already decoding on worker threads deliver this picture when it is asked for.
    void decodeFrom(std::shared_ptr<PictureBatch> batch, int index) const;

    bool operator==(const CanvasPicture& other) const { return d == other.d; }

    // The pixel format painting is fastest with: premultiplied alpha, or none.
    static QImage forDisplay(const QImage& image);

private:
    struct Data;
    std::shared_ptr<Data> d;
};

} // namespace zem
