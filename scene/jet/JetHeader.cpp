/*
 * Recognises a Jet file by bytes in its first page and works out its page layout from one version
 * byte and the file size. hasJetSignature() needs just the leading bytes, while inspectJetHeader()
 * needs a view of the whole file, because it counts pages from its size.
 */
#include "scene/jet/JetHeader.h"

using namespace Qt::StringLiterals;

namespace zem::jet {

namespace {
constexpr char kSignature[] = "Standard Jet DB";
constexpr int kSignatureOffset = 4;
constexpr int kVersionOffset = 0x14;
// Page 0 is the header, page 2 the table of objects: a file with fewer pages cannot be whole.
constexpr int kMinimumPages = 3;
} // namespace

bool hasJetSignature(QByteArrayView leadingBytes)
{
    // sizeof counts the terminating zero, so one is taken off: the signature has 15 characters,
    // and a match needs at least 19 bytes.
    const QByteArrayView signature(kSignature, sizeof(kSignature) - 1);
    return leadingBytes.size() >= kSignatureOffset + signature.size() &&
           leadingBytes.sliced(kSignatureOffset, signature.size()) == signature;
}

std::optional<JetHeader> inspectJetHeader(QByteArrayView file, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (file.isEmpty())
        return fail(u"the file is empty"_s);
    if (!hasJetSignature(file) || file[0] != '\0')
        return fail(u"it is not a Jet database"_s);
    // A matching signature guarantees 19 bytes, but reading the version byte at 0x14 needs 21.
    if (file.size() <= kVersionOffset)
        return fail(u"it is too short to be a Jet database"_s);

    JetHeader header;
    switch (static_cast<unsigned char>(file[kVersionOffset])) {
    case 0:
        header.version = 3;
        header.pageSize = 2048;
        break;
    case 1:
        header.version = 4;
        header.pageSize = 4096;
        break;
    default:
        return fail(u"it is in a Jet format other than Jet 3 (Access 97) or Jet 4 (Access 2000 to 2003)"_s);
    }
    // For example, version byte 0 with 6144 bytes gives 3 pages and passes; 5000 bytes leave 904
    // over and are refused.
    if (file.size() % header.pageSize != 0)
        return fail(u"it is incomplete: its size (%1 bytes) is not a whole number of %2-byte pages"_s.arg(file.size())
                        .arg(header.pageSize));
    header.pageCount = file.size() / header.pageSize;
    if (header.pageCount < kMinimumPages)
        return fail(u"it is too short to be a Jet database"_s);
    return header;
}

} // namespace zem::jet
