// Feeds arbitrary bytes to the picture decoder, which must refuse what it cannot show (and anything
// too large) without crashing or allocating the size a header claims.
#include "platform/graphics/PictureLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const zem::Picture picture = zem::loadPictureBytes(bytes);
    if (picture.loaded() && (picture.image.isNull() || picture.image.width() > 16384 || picture.image.height() > 16384))
        std::abort();
    return 0;
}
