/*
 * Keeps a picture in one record shared by its copies, so the first image() call on any copy
 * decodes it for all of them. A deferred picture starts pending and may be given a batch by
 * decodeFrom; image() then takes the result from that batch, or loads the source itself when there
 * is none.
 */
#include "sceneview/CanvasPicture.h"

namespace zem {

// A null d is the null picture. The const methods can change this record because only the pointer
// to it is const.
struct CanvasPicture::Data {
    QImage image;
    QSize size;
    bool pending = false;
    PictureSource source;
    std::shared_ptr<PictureBatch> batch;
    int batchIndex = -1;
};

CanvasPicture CanvasPicture::decoded(const QImage& image)
{
    CanvasPicture picture;
    if (image.isNull())
        return picture;
    picture.d = std::make_shared<Data>();
    picture.d->image = image;
    // In device-independent pixels: 200 by 100 at a ratio of 2 counts as 100 by 50.
    picture.d->size = image.deviceIndependentSize().toSize();
    return picture;
}

CanvasPicture CanvasPicture::deferred(const PictureSource& source, const QSize& size)
{
    CanvasPicture picture;
    picture.d = std::make_shared<Data>();
    picture.d->size = size;
    picture.d->pending = true;
    picture.d->source = source;
    return picture;
}

bool CanvasPicture::isPending() const
{
    return d && d->pending;
}

QSize CanvasPicture::size() const
{
    return d ? d->size : QSize();
}

QImage CanvasPicture::image() const
{
    if (!d)
        return {};
    if (d->pending) {
        const Picture picture = d->batch           ? d->batch->take(d->batchIndex)
                                : d->source.isFile ? loadPictureFile(d->source.path)
                                                   : loadPictureBytes(d->source.bytes);
        // Cleared whatever the outcome, so a failed load is not tried again and later calls return
        // the null image. The batch and source are let go because nothing needs them any more.
        d->pending = false;
        d->batch.reset();
        d->source = {};
        // The header promised a picture; damaged pixel data leaves an empty element, as a failed load does.
        if (picture.loaded())
            d->image = forDisplay(picture.image);
    }
    return d->image;
}

PictureSource CanvasPicture::source() const
{
    return d ? d->source : PictureSource{};
}

void CanvasPicture::decodeFrom(std::shared_ptr<PictureBatch> batch, int index) const
{
    // A picture already decoded, or a null one, ignores the batch.
    if (!isPending())
        return;
    d->batch = std::move(batch);
    d->batchIndex = index;
}

QImage CanvasPicture::forDisplay(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    }
}

} // namespace zem
